#include "game/story/ScriptFile.h"

#include "engine/core/LogFrontEnds.h"
#include "engine/core/Stream.h"
#include "engine/core/String.h"
#include "engine/platform/HostPath.h"
#include "engine/script/VexaCompileReport.h"
#include "engine/script/VexaEngine.h"
#include "game/story/GameData.h"

namespace avg {

int32_t ReadScriptText(const char16_t* name, std::unique_ptr<char16_t[]>& text) {
    text.reset();
    if (name == nullptr || name[0] == 0 || LocalArchive == nullptr) return 0;
    if (!qel::platform::IsNameInsideFolder(name)) {
        qel::LogError(u"脚本名称<%s>不在脚本目录之内", name);
        return 0;
    }
    qel::String path(u"Script\\");
    path += name;
    std::unique_ptr<qel::Stream> stream = LocalArchive->OpenFile(path.GetText(), false);
    if (stream == nullptr) return 0;
    // Whole UTF-16 units, the mark included; the mark itself is not part of the text.
    int64_t units = stream->GetSize() / 2;
    if (units < 2 || units - 1 > INT32_MAX / 2) return 0;
    int32_t count = int32_t(units - 1);
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size_t(count) * 2]);
    stream->SetPosition(2);
    if (stream->GetPosition() != 2 || !stream->ReadAll(bytes.get(), int64_t(count) * 2)) {
        qel::LogError(u"读取脚本文件<%s>失败", path);
        return 0;
    }
    text.reset(new char16_t[size_t(count)]);
    for (int32_t i = 0; i < count; ++i) text[i] = char16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return count;
}

bool HasScriptTextMark(const char16_t* name) {
    if (name == nullptr || name[0] == 0 || LocalArchive == nullptr || !qel::platform::IsNameInsideFolder(name))
        return false;
    qel::String path(u"Script\\");
    path += name;
    std::unique_ptr<qel::Stream> stream = LocalArchive->OpenFile(path.GetText(), false);
    uint8_t mark[2] = {};
    return stream != nullptr && stream->GetSize() >= 2 && stream->ReadAll(mark, 2) && mark[0] == 0xFF &&
           mark[1] == 0xFE;
}

bool IsStoryScript(const qel::String& name) {
    if (name.IsEmpty()) return false;
    qel::String file = name;
    file.MakeLower();
    file += u".CPP";
    std::unique_ptr<char16_t[]> text;
    return ReadScriptText(file.GetText(), text) > 0;
}

void LogCompileNotes(const qel::VexaVM& vm, const qel::String& path, bool failed) {
    const auto* engine = dynamic_cast<const qel::VexaEngine*>(&vm);
    if (engine == nullptr) return;
    bool first = true;
    for (const qel::String& line : qel::DescribeCompileNotes(*engine, path)) {
        if (first && failed) {
            qel::LogNotice(u"%s", line);
        } else {
            qel::LogInfo(u"%s", line);
        }
        first = false;
    }
}

bool RunScriptFile(qel::VexaVM& engine, const char16_t* name) {
    std::unique_ptr<char16_t[]> text;
    int32_t count = ReadScriptText(name, text);
    if (count < 1) return false;
    const bool compiled = engine.AddScript(text.get(), count);
    LogCompileNotes(engine, u"Script\\" + qel::String(name), !compiled);
    if (!compiled) return false;
    return engine.Resume(u"main");
}

bool RunDataScript(const char16_t* name, DataScriptBinder bind) {
    std::unique_ptr<qel::VexaVM> engine(qel::CreateVexaEngine());
    if (engine == nullptr || bind == nullptr || !bind(*engine)) {
        qel::LogError(u"数据脚本<%s>的命令无法绑定", name);
        return false;
    }
    return RunScriptFile(*engine, name);
}

}  // namespace avg
