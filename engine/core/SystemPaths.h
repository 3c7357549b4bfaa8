#pragma once
// Where things are: the folders found at start-up, the global table of numbered system texts and
// the small global object table. Filled on the main thread while the application starts and read
// only afterwards.
#include <cstddef>
#include <cstdint>

namespace qel {

constexpr int kSystemPathUnits = 260;  // a path of up to 259 units and its terminator
constexpr int kSystemPathRows = 15;

// Rows of SystemPaths.
enum SystemPathRow {
    StartFolderRow = 0,
    WindowsFolderRow = 1,
    FontsFolderRow = 2,
    SystemFolderRow = 3,
    TempFolderRow = 4,
    AppDataFolderRow = 5,
    DocumentsFolderRow = 6,
    PicturesFolderRow = 7,
    MusicFolderRow = 8,
    VideoFolderRow = 9,
    StartMenuFolderRow = 10,
    DesktopFolderRow = 11,
    TALVOFolderRow = 12,
    GUIFolderRow = 13,
    PlugInsFolderRow = 14,
};

// The application's record of folders, in engine form. An empty row is a folder the system
// cannot give (or one too long for a row).
struct SystemPaths {
    char16_t rows[kSystemPathRows][kSystemPathUnits];
};

// The application's system data block, handed whole to the start-up plug-in: the folder record
// begins 496 units (992 bytes) in; what comes before it is not used by this system.
struct SystemDataBlock {
    char16_t reserved[496];
    SystemPaths paths;
};
static_assert(offsetof(SystemDataBlock, paths) == 992);

// Fills every row and writes them to the log.
void CollectSystemPaths(SystemPaths* paths);

// The temporary folder into destination (size units); false, destination untouched, when it
// cannot be read or does not fit.
bool ReadTempFolder(char16_t* destination, int size);
// The engine folder set by the environment value TALVO; false, destination untouched, when it is
// unset or does not fit.
bool ReadTALVOFolder(char16_t* destination, int size);
// The first of start, program and engine folder (each tried once) that holds the folder name,
// into destination (kSystemPathUnits units); empty, with three log lines, when none does.
void FindResourceFolder(char16_t* destination, const char16_t* start, const char16_t* program,
                        const char16_t* engine, const char16_t* name);

enum SystemStringIndex {
    EngineName = 1,
    EngineNameEnglish = 2,
    EngineVersion = 3,
    EngineAuthor = 4,
    TALVOFolder = 5,
    PlugInsFolder = 6,
    GUIFolder = 7,
    StartFolder = 8,
    WindowsFolder = 9,
    DesktopFolder = 10,
    TempFolder = 11,
    AppDataFolder = 12,
    DocumentsFolder = 13,
    PicturesFolder = 14,
    StartMenuFolder = 15,
    ProgramFile = 16,
};

// The constant texts for 1 to 4, the slot for 5 to 16 (null while unset), null otherwise.
const char16_t* GetSystemString(int index);
// Stores a copy of text in slot 5 to 16 (a null text empties it); other indexes are ignored.
void SetSystemString(int index, const char16_t* text);
// Empties slots 5 to 16 (their copies are freed).
void ClearSystemStrings();
void FreeSystemStrings();

// The program's full file name in engine form; empty when the host cannot tell.
const char16_t* GetProgramFileName();

enum GlobalObjectIndex {
    ApplicationObject = 1,
    DefaultFontObject = 2,
    FreeGlobalObject = 3,
};

// The pointer in slot 1 to 3, null otherwise.
void* GetGlobalObject(int index);
// Stores the pointer for 1 to 3 only; returns the index.
int SetGlobalObject(int index, void* object);
void ClearGlobalObjects();

}  // namespace qel
