/*
 * Collects the folders the engine needs at start-up into a SystemPaths record and writes them to
 * the log. It also keeps three global tables: fixed texts for indexes 1 to 4, owned heap copies
 * for indexes 5 to 16, and object pointers for indexes 1 to 3. CollectSystemPaths fills the start
 * folder first, because the TALVO row falls back to it. Both of those rows, together with the
 * program's folder, are then searched for the GUI and Plug-Ins folders.
 */
#include "engine/core/SystemPaths.h"

#include <memory>
#include <optional>
#include <string>

#include "engine/core/FileHelpers.h"
#include "engine/core/LogFrontEnds.h"
#include "engine/core/String.h"
#include "engine/platform/Files.h"
#include "engine/platform/UserFolders.h"

namespace qel {

namespace {

// Slots 5 to 16 hold copies. The array below has kLastSlot + 1 entries so an index addresses it
// directly, and entries 0 to 4 stay unused.
constexpr int kFirstSlot = 5;
constexpr int kLastSlot = 16;

// Entry 0 is null so that EngineName (1) to EngineAuthor (4) index this array directly.
const char16_t* const kConstantTexts[] = {nullptr, u"Kestrin 引擎", u"Kestrin Engine", u"18.43", u"Larkwood"};

std::unique_ptr<char16_t[]> system_strings[kLastSlot + 1];
// Four entries so that indexes 1 to 3 address it directly; entry 0 is never set.
void* global_objects[4] = {};

// Copies text into a row; a text that does not fit leaves the row empty, with a log line, rather
// than a cut path that names another folder.
void SetRow(char16_t* row, const std::u16string& text) {
    row[0] = 0;
    // A row holds 259 units plus the terminator, so a 260-unit text is rejected and a 259-unit one
    // fits.
    if (text.size() >= static_cast<std::size_t>(kSystemPathUnits)) {
        LogError(u"路径<%s>太长!", text.c_str());
        return;
    }
    CopyStr(row, text.c_str());
}

bool CopyIfFits(char16_t* destination, int size, const std::u16string& text) {
    // The terminator counts: with size 10, texts of up to 9 units are copied. On failure the
    // destination is not written.
    if (destination == nullptr || size <= 0 || text.size() + 1 > static_cast<std::size_t>(size)) return false;
    CopyStr(destination, text.c_str());
    return true;
}

bool TryResource(char16_t* destination, const char16_t* folder, const char16_t* name) {
    // IsFolder is only asked when the join succeeds, so a joined path that cannot be built counts
    // as not found.
    return JoinPathTo(destination, kSystemPathUnits, folder, name) && IsFolder(destination);
}

}  // namespace

bool ReadTempFolder(char16_t* destination, int size) {
    return CopyIfFits(destination, size, platform::GetTempFolder());
}

bool ReadTALVOFolder(char16_t* destination, int size) {
    std::optional<std::u16string> folder = platform::ReadEngineFolderSetting();
    return folder.has_value() && CopyIfFits(destination, size, *folder);
}

void FindResourceFolder(char16_t* destination, const char16_t* start, const char16_t* program,
                        const char16_t* engine, const char16_t* name) {
    if (TryResource(destination, start, name)) return;
    // A folder equal to the one tried just before it is skipped rather than searched twice.
    if (CompareStr(program, start) != 0 && TryResource(destination, program, name)) return;
    if (CompareStr(engine, program) != 0 && TryResource(destination, engine, name)) return;
    for (const char16_t* folder : {start, program, engine}) {
        LogInfo(u"找不到<%s>目录!已在以下目录做过查找:<%s>", name, folder);
    }
    // A failed try may have left a joined path here, so the row is emptied explicitly.
    destination[0] = 0;
}

void CollectSystemPaths(SystemPaths* paths) {
    auto& rows = paths->rows;
    // Rows start empty so that any source that fails, such as ReadTempFolder, leaves its row empty
    // rather than stale.
    for (auto& row : rows) row[0] = 0;
    SetRow(rows[StartFolderRow], platform::GetCurrentFolder());
    std::u16string program_file = GetProgramFileName();
    std::size_t slash = program_file.rfind(u'\\');
    // The folder keeps its trailing backslash: "C:\App\run.exe" gives "C:\App\". A name with no
    // backslash gives an empty folder.
    std::u16string program_folder = slash == std::u16string::npos ? std::u16string() : program_file.substr(0, slash + 1);

    // With no TALVO setting, or one too long, the engine folder is the start folder.
    if (!ReadTALVOFolder(rows[TALVOFolderRow], kSystemPathUnits)) {
        CopyStr(rows[TALVOFolderRow], rows[StartFolderRow]);
    }
    FindResourceFolder(rows[GUIFolderRow], rows[StartFolderRow], program_folder.c_str(), rows[TALVOFolderRow], u"GUI");
    FindResourceFolder(rows[PlugInsFolderRow], rows[StartFolderRow], program_folder.c_str(), rows[TALVOFolderRow],
                       u"Plug-Ins");

    SetRow(rows[WindowsFolderRow], platform::GetUserFolder(platform::UserFolder::Windows));
    SetRow(rows[SystemFolderRow], platform::GetUserFolder(platform::UserFolder::System));
    SetRow(rows[FontsFolderRow], platform::GetUserFolder(platform::UserFolder::Fonts));
    // The result is not needed: on failure the row keeps the empty text set above.
    ReadTempFolder(rows[TempFolderRow], kSystemPathUnits);
    const struct { SystemPathRow row; platform::UserFolder folder; } user_rows[] = {
        {AppDataFolderRow, platform::UserFolder::AppData},     {DocumentsFolderRow, platform::UserFolder::Documents},
        {PicturesFolderRow, platform::UserFolder::Pictures},   {MusicFolderRow, platform::UserFolder::Music},
        {VideoFolderRow, platform::UserFolder::Video},         {StartMenuFolderRow, platform::UserFolder::StartMenu},
        {DesktopFolderRow, platform::UserFolder::Desktop},
    };
    for (const auto& user_row : user_rows) SetRow(rows[user_row.row], platform::GetUserFolder(user_row.folder));

    LogInfo(u"　　程序启动路径:%s", rows[StartFolderRow]);
    LogNewLine();
    LogInfo(u"　　操作系统路径:%s", rows[WindowsFolderRow]);
    LogInfo(u"操作系统字库路径:%s", rows[FontsFolderRow]);
    LogInfo(u"操作系统系统路径:%s", rows[SystemFolderRow]);
    LogNewLine();
    LogInfo(u"　　临时文件路径:%s", rows[TempFolderRow]);
    LogInfo(u"“我的数据”路径:%s", rows[AppDataFolderRow]);
    LogInfo(u"“我的文档”路径:%s", rows[DocumentsFolderRow]);
    LogInfo(u"“我的图片”路径:%s", rows[PicturesFolderRow]);
    LogInfo(u"“我的音乐”路径:%s", rows[MusicFolderRow]);
    LogInfo(u"“我的视频”路径:%s", rows[VideoFolderRow]);
    LogInfo(u"“开始菜单”路径:%s", rows[StartMenuFolderRow]);
    LogInfo(u"　　“桌面”路径:%s", rows[DesktopFolderRow]);
    LogNewLine();
    LogInfo(u"　　　TALVO 路径:%s", rows[TALVOFolderRow]);
    LogInfo(u"　　 GUI资源路径:%s", rows[GUIFolderRow]);
    LogInfo(u"　　　　插件路径:%s", rows[PlugInsFolderRow]);
    LogNewLine();
}

const char16_t* GetSystemString(int index) {
    // Indexes 1 to 4 return the constant texts, which the caller must not free.
    if (index >= EngineName && index <= EngineAuthor) return kConstantTexts[index];
    if (index >= kFirstSlot && index <= kLastSlot) return system_strings[index].get();
    return nullptr;
}

void SetSystemString(int index, const char16_t* text) {
    if (index < kFirstSlot || index > kLastSlot) return;
    if (text == nullptr) {
        system_strings[index].reset();
        return;
    }
    int length = GetStrLen(text);
    // One extra unit for the terminator. reset frees the slot's previous copy.
    system_strings[index].reset(new char16_t[length + 1]);
    CopyStr(system_strings[index].get(), text);
}

void ClearSystemStrings() { FreeSystemStrings(); }

void FreeSystemStrings() {
    for (auto& slot : system_strings) slot.reset();
}

const char16_t* GetProgramFileName() {
    // Read on the first call only. The static keeps the returned pointer valid for the rest of the
    // program.
    static const std::u16string name = platform::GetProgramFile();
    return name.c_str();
}

void* GetGlobalObject(int index) {
    return index >= ApplicationObject && index <= FreeGlobalObject ? global_objects[index] : nullptr;
}

int SetGlobalObject(int index, void* object) {
    if (index >= ApplicationObject && index <= FreeGlobalObject) global_objects[index] = object;
    // The index is returned even when it is out of range and nothing was stored.
    return index;
}

void ClearGlobalObjects() {
    for (auto& slot : global_objects) slot = nullptr;
}

}  // namespace qel
