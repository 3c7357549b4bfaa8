#include "game/story/ScriptFile.h"

#include <vector>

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

bool IsDataScript(const qel::String& name) {
    static constexpr const char16_t* kDataScripts[] = {u"music", u"chapter", u"character", u"ending",
                                                       u"movie", u"shortcut", u"define"};
    qel::String lowered = name;
    lowered.MakeLower();
    for (const char16_t* data : kDataScripts)
        if (lowered.Compare(data) == 0) return true;
    return false;
}

namespace {

// The notes that say why a failed compile stopped: the last one, which ends it (a function left
// unclosed or defined twice, or one that failed of its own), and for the last the note just
// before it, of what failed it (an if's condition, a label twice, a character of no token). None
// when the engine kept no such last note (past the notes it keeps).
std::vector<size_t> CompileStopNotes(const std::vector<qel::VexaCompileNote>& notes) {
    using Kind = qel::VexaCompileNoteKind;
    if (notes.empty()) return {};
    const size_t last = notes.size() - 1;
    const Kind kind = notes[last].kind;
    if (kind != Kind::FunctionFailed && kind != Kind::FunctionUnclosed && kind != Kind::DuplicateFunction)
        return {};
    if (kind == Kind::FunctionFailed && last > 0) return {last - 1, last};
    return {last};
}

}  // namespace

void LogCompileNotes(const qel::VexaVM& vm, const qel::String& path, bool failed) {
    const auto* engine = dynamic_cast<const qel::VexaEngine*>(&vm);
    if (engine == nullptr) return;
    // Line i is the engine's note i (a last line may count the notes not kept).
    const std::vector<qel::String> lines = qel::DescribeCompileNotes(*engine, path);
    std::vector<bool> shown(lines.size(), false);
    if (failed && !lines.empty()) {
        shown[0] = true;
        for (size_t index : CompileStopNotes(engine->compile_notes))
            if (index < shown.size()) shown[index] = true;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        if (shown[i]) {
            qel::LogNotice(u"%s", lines[i]);
        } else {
            qel::LogInfo(u"%s", lines[i]);
        }
    }
}

bool RunScriptFile(qel::VexaVM& engine, const char16_t* name) {
    std::unique_ptr<char16_t[]> text;
    int32_t count = ReadScriptText(name, text);
    if (count < 1) return false;
    const bool compiled = engine.AddScript(text.get(), count);
    const qel::String path = u"Script\\" + qel::String(name);
    LogCompileNotes(engine, path, !compiled);
    if (!compiled) return false;
    auto* bounded = dynamic_cast<qel::VexaEngine*>(&engine);
    if (bounded == nullptr) return engine.Resume(u"main");
    // Bounded for this run only: a caller that keeps the engine gets it back as it gave it.
    const int64_t budget = bounded->run_budget;
    bounded->run_budget = kCommandsPerFrame;
    bounded->run_budget_spent = false;
    const bool ran = engine.Resume(u"main");
    bounded->run_budget = budget;
    if (!bounded->run_budget_spent) return ran;
    bounded->run_budget_spent = false;
    // The frame stands at the command it stopped before; nothing resumes the run.
    qel::String function;
    int index = 0;
    const int32_t at = engine.GetPosition(function, index) ? bounded->GetCommandLine(function, index) : 0;
    if (at > 0) {
        qel::LogError(u"数据脚本<%s>的%s在第%d行停下：运行了太多命令而没有运行完（没有出口的循环？），后面的命令不再运行",
                      path, function, at);
    } else {
        qel::LogError(u"数据脚本<%s>停下：运行了太多命令而没有运行完（没有出口的循环？），后面的命令不再运行", path);
    }
    engine.Stop();
    return false;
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
