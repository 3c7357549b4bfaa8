/*
 * Binds the OpenAL library at run time and fills the four global entry tables from it. LoadOpenAL
 * finds and loads the library and resolves the context table. InitOpenAL then logs the devices,
 * opens one device and makes its context current. After that it fills the AL, X-RAM and EFX
 * tables, in that order, because the later tables are looked up through alGetProcAddress.
 * CloseOpenAL reverses every step and empties all four tables. The rest covers the information
 * dump, the AL error texts under the cross-thread OpenALScope lock, and the format arithmetic.
 */
#include "Source/OpenALEE/OpenAL.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/LogFrontEnds.h"
#include "engine/core/SystemPaths.h"
#include "engine/platform/DynamicLibrary.h"
#include "engine/platform/Files.h"
#include "engine/platform/HostPath.h"
#include "engine/platform/UserFolders.h"
#include "engine/platform/Utf8.h"

namespace qel {

// These sizes are the entry counts of the tables. Adding an entry to one of the entry lists means
// changing its count here; the AL count includes alGetProcAddress.
static_assert(sizeof(ALCTable) == 20 * sizeof(void (*)()));
static_assert(sizeof(ALTable) == 73 * sizeof(void (*)()));
static_assert(sizeof(EFXTable) == 33 * sizeof(void*));

ALCTable ALC;
ALTable AL;
EFXTable EFX;
XRAMTable XRAM;

namespace {

constexpr int kDeviceNameBytes = 256;
constexpr int kMaxSources = 256;
// The system's OpenAL, the library that both names of the Windows build stand for.
constexpr char16_t kSystemLibrary[] = u"libopenal.so.1";

// One binding per run, holding the loaded library, the opened device and context, the device name
// and the two extension flags.
struct Binding {
    platform::DynamicLibrary library;
    char device_name[kDeviceNameBytes] = {};
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool efx_supported = false;
    bool xram_supported = false;
};

Binding& GetBinding() {
    static Binding binding;
    return binding;
}

void LogLoadFailure() {
    LogError(u"加载OpenAL动态链接库失败！OpenAL动态链接库可能是: OpenAL32.DLL、wrap_oal.DLL、ct_oal.DLL、nvOpenAL.DLL\n"
             u"硬件实现的OpenAL32.DLL请到对应您声卡的厂商网站下载对应的驱动程序!\n"
             u"下载完成后可其放入Windows\\System32目录下或Plug-Ins目录下即可!");
}

std::u16string Utf8Text(const char* text) {
    return text != nullptr ? platform::DecodeUtf8(text) : std::u16string();
}

// Copies text into the device name, cut to whole UTF-8 characters within 255 bytes.
void SetDeviceName(const char* text) {
    char* name = GetBinding().device_name;
    std::size_t length = text != nullptr ? std::strlen(text) : 0;
    if (length >= kDeviceNameBytes) {
        length = kDeviceNameBytes - 1;
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
    }
    if (length > 0) std::memcpy(name, text, length);
    name[length] = '\0';
}

bool FileExists(const std::u16string& path) {
    platform::FileStatus status;
    return platform::GetFileStatus(path, &status) && !status.is_folder;
}

std::u16string JoinFolder(const std::u16string& folder, const std::u16string& name) {
    if (folder.empty()) return name;
    if (folder.back() == u'\\' || folder.back() == u'/') return folder + name;
    return folder + u"\\" + name;
}

bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Only ASCII letters are folded, which is enough for the library names compared here.
        char16_t x = a[i] >= u'A' && a[i] <= u'Z' ? a[i] + 32 : a[i];
        char16_t y = b[i] >= u'A' && b[i] <= u'Z' ? b[i] + 32 : b[i];
        if (x != y) return false;
    }
    return true;
}

// The library file a name stands for; empty for a name that is refused.
std::u16string GetLibraryFileName(const char16_t* library_name) {
    // A null or empty name selects the system library.
    if (library_name == nullptr || library_name[0] == 0) return kSystemLibrary;
    std::u16string name(library_name);
    if (EqualsIgnoringCase(name, u"OpenAL32.dll") || EqualsIgnoringCase(name, u"wrap_oal.dll")) {
        return kSystemLibrary;
    }
    // A name with a folder part could load a library from anywhere, the current folder too.
    if (name.find_first_of(u"\\/:") != std::u16string::npos || name == u"." || name == u"..") return {};
    return name;
}

// Every context entry must be there, or none is kept.
bool ResolveContextTable(const platform::DynamicLibrary& library) {
// On the first missing entry the whole table is cleared, so a context table is either complete or
// all null.
#define QEL_ALC_RESOLVE(result, name, parameters)                                                  \
    ALC.name = reinterpret_cast<result(*) parameters>(library.FindSymbol(#name));                  \
    if (ALC.name == nullptr) {                                                                     \
        LogError(u"OpenAL动态链接库缺少函数<%s>！", Utf8Text(#name).c_str());                               \
        ALC = ALCTable{};                                                                          \
        return false;                                                                              \
    }
    QEL_ALC_ENTRIES(QEL_ALC_RESOLVE)
#undef QEL_ALC_RESOLVE
    return true;
}

// Through the library's own lookup first, then from its exports.
void* FindALFunction(const char* name) {
    // alGetProcAddress must already be set here, which is why ResolveALTable looks it up first.
    void* address = AL.alGetProcAddress != nullptr ? AL.alGetProcAddress(name) : nullptr;
    return address != nullptr ? address : GetBinding().library.FindSymbol(name);
}

bool ResolveALTable() {
    // Only alGetProcAddress is required. Any other AL entry may stay null, and every caller tests
    // an entry before it calls it.
    AL.alGetProcAddress =
        reinterpret_cast<void* (*)(const ALchar*)>(GetBinding().library.FindSymbol("alGetProcAddress"));
    if (AL.alGetProcAddress == nullptr) {
        LogError(u"OpenAL动态链接库缺少函数<%s>！", u"alGetProcAddress");
        return false;
    }
#define QEL_AL_RESOLVE(result, name, parameters) \
    AL.name = reinterpret_cast<result(*) parameters>(FindALFunction(#name));
    QEL_AL_ENTRIES(QEL_AL_RESOLVE)
#undef QEL_AL_RESOLVE
    LogInfo(u"加载OpenAL函数完成！");
    return true;
}

bool CheckXRAM(ALCdevice* device) {
    // The extension is usable only when both entries, alGetEnumValue and all five enumeration
    // values are present and non-zero.
    if (!ALC.alcIsExtensionPresent(device, "EAX-RAM")) return false;
    XRAM.EAXSetBufferMode =
        reinterpret_cast<ALboolean (*)(ALsizei, const ALuint*, ALint)>(AL.alGetProcAddress("EAXSetBufferMode"));
    XRAM.EAXGetBufferMode = reinterpret_cast<ALenum (*)(ALuint, ALint*)>(AL.alGetProcAddress("EAXGetBufferMode"));
    if (XRAM.EAXSetBufferMode == nullptr || XRAM.EAXGetBufferMode == nullptr || AL.alGetEnumValue == nullptr) {
        return false;
    }
    XRAM.AL_EAX_RAM_SIZE = AL.alGetEnumValue("AL_EAX_RAM_SIZE");
    XRAM.AL_EAX_RAM_FREE = AL.alGetEnumValue("AL_EAX_RAM_FREE");
    XRAM.AL_STORAGE_AUTOMATIC = AL.alGetEnumValue("AL_STORAGE_AUTOMATIC");
    XRAM.AL_STORAGE_HARDWARE = AL.alGetEnumValue("AL_STORAGE_HARDWARE");
    XRAM.AL_STORAGE_ACCESSIBLE = AL.alGetEnumValue("AL_STORAGE_ACCESSIBLE");
    return XRAM.AL_EAX_RAM_SIZE != 0 && XRAM.AL_EAX_RAM_FREE != 0 && XRAM.AL_STORAGE_AUTOMATIC != 0 &&
           XRAM.AL_STORAGE_HARDWARE != 0 && XRAM.AL_STORAGE_ACCESSIBLE != 0;
}

bool CheckEFX(ALCdevice* device) {
    if (!ALC.alcIsExtensionPresent(device, "ALC_EXT_EFX")) return false;
    // Every EFX entry is looked up even after one is missing. The ones found stay set, but support
    // is reported only when all are present.
    bool all = true;
#define QEL_EFX_RESOLVE(name)                   \
    EFX.name = AL.alGetProcAddress(#name);      \
    all = all && EFX.name != nullptr;
    QEL_EFX_ENTRIES(QEL_EFX_RESOLVE)
#undef QEL_EFX_RESOLVE
    return all;
}

// Opens the device named in the binding, or the default one in its place.
bool OpenDevice(bool name_given) {
    Binding& binding = GetBinding();
    binding.device = ALC.alcOpenDevice(binding.device_name);
    if (binding.device != nullptr) return true;
    // When no name was given, the default device has already been tried, so there is nothing to
    // fall back to.
    if (!name_given) return false;
    binding.device = ALC.alcOpenDevice(nullptr);
    if (binding.device == nullptr) {
        LogError(u"使用指定设备和缺省设备均无法正常初始化音频设备！");
        return false;
    }
    // After the fallback, the stored name is the default device's name, no longer the requested
    // one.
    SetDeviceName(GetOpenALDefaultDevice());
    LogInfo(u"指定音频设备初始化失败，改用缺省设备！");
    return true;
}

bool OpenDeviceAndContext(const char* device_name) {
    Binding& binding = GetBinding();
    bool name_given = device_name != nullptr && device_name[0] != 0;
    if (name_given) {
        SetDeviceName(device_name);
    } else {
        const char* default_name = GetOpenALDefaultDevice();
        SetDeviceName(default_name);
        if (binding.device_name[0] != 0) {
            LogInfo(u"没有指定音频设备，按缺省设备<%s>初始化，可能不是最佳选择！", Utf8Text(binding.device_name).c_str());
        } else {
            LogInfo(u"没有指定音频设备，按缺省设备初始化，可能不是最佳选择！也有可能初始化失败！");
        }
    }
    if (!OpenDevice(name_given)) return false;
    binding.context = ALC.alcCreateContext(binding.device, nullptr);
    if (binding.context == nullptr) {
        LogError(u"关联音频设备上下文失败！");
        return false;
    }
    if (!ALC.alcMakeContextCurrent(binding.context)) {
        LogError(u"关联音频设备上下文与音频设备失败！");
        return false;
    }
    // The stored name is taken again from the opened device, so GetOpenALDeviceName reports the
    // device in actual use.
    SetDeviceName(ALC.alcGetString(binding.device, ALC_DEVICE_SPECIFIER));
    LogNotice(u"初始化音频设备<%s>完成！", Utf8Text(binding.device_name).c_str());
    return true;
}

// The texts separated by blanks or line feeds, empty pieces left out.
std::vector<std::string> SplitNames(const std::string& text) {
    // For example, "A B\n\nC" gives "A", "B" and "C". Runs of separators produce no empty names.
    std::vector<std::string> names;
    std::string name;
    for (char c : text) {
        if (c == ' ' || c == '\n' || c == '\r') {
            if (!name.empty()) names.push_back(name);
            name.clear();
        } else {
            name += c;
        }
    }
    if (!name.empty()) names.push_back(name);
    return names;
}

// A device text by the richer enumeration extension when present, else by the plain one.
const char* GetEnumerationString(ALCenum all_devices_text, ALCenum devices_text) {
    if (ALC.alcIsExtensionPresent == nullptr || ALC.alcGetString == nullptr) return nullptr;
    // Both texts are queried with a null device, which is how the enumeration extensions report
    // all devices.
    if (ALC.alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT")) return ALC.alcGetString(nullptr, all_devices_text);
    if (ALC.alcIsExtensionPresent(nullptr, "ALC_ENUMERATION_EXT")) return ALC.alcGetString(nullptr, devices_text);
    return nullptr;
}

}  // namespace

bool LoadOpenAL(const char16_t* library_name) {
    // Any earlier binding is released first, so loading twice never holds two libraries.
    CloseOpenAL();
    Binding& binding = GetBinding();
    std::u16string file = GetLibraryFileName(library_name);
    const char16_t* plug_ins = GetSystemString(PlugInsFolder);
    std::u16string folders[] = {platform::GetUserFolder(platform::UserFolder::System),
                                plug_ins != nullptr ? plug_ins : u""};
    std::u16string loaded;
    // The system's own library by the loader's search first (its configured paths, a package's
    // folder), then the C library's folder and the Plug-Ins folder.
    if (file == kSystemLibrary && binding.library.LoadSystem("libopenal.so.1")) {
        std::string path = binding.library.GetFilePath();
        loaded = path.empty() ? std::u16string(kSystemLibrary) : platform::ToEnginePath(path);
    }
    for (const std::u16string& folder : folders) {
        if (!loaded.empty()) break;
        // A refused name yields an empty file, which skips both folders and ends in the
        // load-failure log.
        if (file.empty() || folder.empty()) continue;
        std::u16string path = JoinFolder(folder, file);
        if (!FileExists(path)) continue;
        // A library that exists but does not load is not tried again from the other folder.
        if (binding.library.Load(path)) loaded = path;
        break;
    }
    if (loaded.empty()) {
        LogLoadFailure();
        return false;
    }
    // Without a complete context table the library is released again, and the failure counts the
    // same as a library that could not be loaded.
    if (!ResolveContextTable(binding.library)) {
        binding.library.Free();
        LogLoadFailure();
        return false;
    }
    LogInfo(u"加载OpenAL成功！使用动态链接库<%s>。", loaded.c_str());
    return true;
}

bool InitOpenAL(const char16_t* library_name, const char* device_name) {
    Binding& binding = GetBinding();
    // A library that is already loaded, for example by an earlier LoadOpenAL with another name, is
    // kept as it is.
    if (!binding.library.IsLoaded() && !LoadOpenAL(library_name)) {
        CloseOpenAL();
        return false;
    }
    // Listing the devices needs only the context table, so it runs before any device is opened.
    PutOpenALDeviceList();
    if (!OpenDeviceAndContext(device_name) || !ResolveALTable()) {
        CloseOpenAL();
        return false;
    }
    // The X-RAM and EFX checks use alGetProcAddress, so they must run after ResolveALTable.
    binding.xram_supported = CheckXRAM(binding.device);
    binding.efx_supported = CheckEFX(binding.device);
    // Clears any error left by start-up, so the first check afterwards sees only new errors.
    if (AL.alGetError != nullptr) AL.alGetError();
    LogInfo(u"初始化OpenAL完成！");
    return true;
}

void CloseOpenAL() {
    Binding& binding = GetBinding();
    if (binding.library.IsLoaded()) {
        // The order matters: the context is detached before it is destroyed, the device is closed
        // after its context, and the library is freed last, because every entry points into it.
        if (ALC.alcMakeContextCurrent != nullptr) ALC.alcMakeContextCurrent(nullptr);
        if (binding.context != nullptr && ALC.alcDestroyContext != nullptr) ALC.alcDestroyContext(binding.context);
        if (binding.device != nullptr && ALC.alcCloseDevice != nullptr) ALC.alcCloseDevice(binding.device);
        binding.library.Free();
        LogInfo(u"关闭OpenAL完成！");
    }
    binding.context = nullptr;
    binding.device = nullptr;
    binding.device_name[0] = 0;
    binding.efx_supported = false;
    binding.xram_supported = false;
    // With every table cleared, every presence test fails until the next load, so the sound
    // classes do nothing instead of calling into a freed library.
    ALC = ALCTable{};
    AL = ALTable{};
    EFX = EFXTable{};
    XRAM = XRAMTable{};
}

void PutOpenALInfo() {
    if (AL.alGetString == nullptr) return;
    Binding& binding = GetBinding();
    LogInfo(u"OpenAL 信息:");
    LogInfo(u"　　　音频芯片制造商: %s", Utf8Text(AL.alGetString(AL_VENDOR)).c_str());
    LogInfo(u"　　支持的OpenAL版本: %s", Utf8Text(AL.alGetString(AL_VERSION)).c_str());
    LogInfo(u"　　　　音频芯片名称: %s", Utf8Text(AL.alGetString(AL_RENDERER)).c_str());
    // Counting the sources creates and deletes up to 256 of them.
    LogInfo(u"　　　　　最大音源数: %d", GetMaxSourceCount());
    LogInfo(u"　　　　　   EFX支持: %c", binding.efx_supported ? u'是' : u'否');
    LogInfo(u"           X-RAM支持: %c", binding.xram_supported ? u'是' : u'否');
    if (binding.xram_supported && ALC.alcGetIntegerv != nullptr) {
        ALCint size = 0;
        ALC.alcGetIntegerv(binding.device, XRAM.AL_EAX_RAM_SIZE, 1, &size);
        LogInfo(u"           X-RAM容量: %d", size);
    }
    std::string extensions;
    if (const char* text = AL.alGetString(AL_EXTENSIONS)) extensions = text;
    // The space keeps the last AL extension from running into the first context extension.
    extensions += ' ';
    if (ALC.alcGetString != nullptr) {
        if (const char* text = ALC.alcGetString(binding.device, ALC_EXTENSIONS)) extensions += text;
    }
    std::vector<std::string> names = SplitNames(extensions);
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::u16string name = platform::DecodeUtf8(names[i]);
        if (i == 0) {
            LogInfo(u"　　支持的OpenAL扩展: %s", name.c_str());
        } else {
            LogInfo(u"                      %s", name.c_str());
        }
    }
}

const char* GetOpenALDeviceList() {
    return GetEnumerationString(ALC_ALL_DEVICES_SPECIFIER, ALC_DEVICE_SPECIFIER);
}

const char* GetOpenALDefaultDevice() {
    return GetEnumerationString(ALC_DEFAULT_ALL_DEVICES_SPECIFIER, ALC_DEFAULT_DEVICE_SPECIFIER);
}

void PutOpenALDeviceList() {
    const char* list = GetOpenALDeviceList();
    if (list == nullptr || ALC.alcOpenDevice == nullptr) {
        LogInfo(u"取得的OpenAL设备列表为空！");
        return;
    }
    // The list is a run of zero-terminated names ended by an empty one. Each device is opened only
    // long enough to read its version and name, then closed.
    for (const char* name = list; *name != 0; name += std::strlen(name) + 1) {
        ALCdevice* device = ALC.alcOpenDevice(name);
        if (device == nullptr) continue;
        ALCint major = 0;
        ALCint minor = 0;
        ALC.alcGetIntegerv(device, ALC_MAJOR_VERSION, 1, &major);
        // A major version of 0 means the device gave no version, so the minor version is not read.
        if (major != 0) ALC.alcGetIntegerv(device, ALC_MINOR_VERSION, 1, &minor);
        std::u16string specifier = Utf8Text(ALC.alcGetString(device, ALC_DEVICE_SPECIFIER));
        if (major != 0) {
            LogInfo(u"OpenAL设备: <%s>,支持OpenAL特性版本: %d.%d", specifier.c_str(), major, minor);
        } else {
            LogInfo(u"OpenAL设备: <%s>,不支持版本获取，按OpenAL 1.0标准执行", specifier.c_str());
        }
        ALC.alcCloseDevice(device);
    }
}

const char* GetOpenALDeviceName() { return GetBinding().device_name; }

bool IsEFXSupported() { return GetBinding().efx_supported; }

bool IsXRAMSupported() { return GetBinding().xram_supported; }

int GetMaxSourceCount() {
    if (AL.alGenSources == nullptr || AL.alDeleteSources == nullptr || AL.alGetError == nullptr) return 0;
    OpenALScope scope;
    ALuint sources[kMaxSources] = {};
    AL.alGetError();
    int count = 0;
    while (count < kMaxSources) {
        // Sources are made one at a time until the library reports an error or 256 exist. Count
        // ends as the number made.
        AL.alGenSources(1, &sources[count]);
        if (AL.alGetError() != AL_NO_ERROR) break;
        ++count;
    }
    AL.alDeleteSources(count, sources);
    // If deleting them together fails, each slot of the zero-filled array is deleted one by one,
    // and the error that leaves is cleared.
    if (AL.alGetError() != AL_NO_ERROR) {
        for (ALuint& source : sources) AL.alDeleteSources(1, &source);
        AL.alGetError();
    }
    return count;
}

namespace {

// A recursive lock lets one thread nest scopes, for example when Play calls SetLoop. scope_depth
// counts that nesting, and only the thread that holds the lock changes it.
std::recursive_mutex scope_lock;
int scope_depth = 0;  // guarded by scope_lock

}  // namespace

OpenALScope::OpenALScope() {
    scope_lock.lock();
    // What a call outside any scope left is nobody's to report.
    if (scope_depth++ == 0 && AL.alGetError != nullptr) AL.alGetError();
}

OpenALScope::~OpenALScope() {
    // An error that no check inside took would otherwise reach the next scope's check.
    if (--scope_depth == 0 && AL.alGetError != nullptr) AL.alGetError();
    scope_lock.unlock();
}

const char16_t* CheckOpenALError(const char* source_file, int line) {
    // Without OpenAL the function returns a text instead of null, so callers that test for null
    // treat it as a failure.
    if (AL.alGetError == nullptr) return u"OpenALEE/OpenAL 未初始化!";
    ALenum error = AL.alGetError();
    if (error == AL_NO_ERROR) return nullptr;
    const char16_t* text = u"未知错误！";
    switch (error) {
        case AL_INVALID_NAME: text = u"无效的名称"; break;
        case AL_INVALID_ENUM: text = u"无效的枚举"; break;
        case AL_INVALID_VALUE: text = u"无效的量"; break;
        case AL_INVALID_OPERATION: text = u"无效的操作"; break;
        case AL_OUT_OF_MEMORY: text = u"内存不足"; break;
        case -1: text = u"无效的值"; break;
        default: break;
    }
    // Players' workers check errors too, so each thread keeps its own copy of the text.
    thread_local char16_t buffer[16];
    std::size_t length = 0;
    // At most 15 characters are copied, followed by the terminator.
    while (text[length] != 0 && length + 1 < sizeof(buffer) / sizeof(buffer[0])) {
        buffer[length] = text[length];
        ++length;
    }
    buffer[length] = 0;
    LogInfo(u"OpenAL错误<%s><%d>:%s", Utf8Text(source_file).c_str(), line, buffer);
    // The pointer stays valid until this thread's next check, which overwrites the buffer.
    return buffer;
}

int GetAudioFrameSize(int format) {
    switch (format) {
        case AL_FORMAT_MONO8: return 1;
        case AL_FORMAT_MONO16: return 2;
        case AL_FORMAT_STEREO8: return 2;
        case AL_FORMAT_STEREO16: return 4;
        default: return 0;
    }
}

// For example, STEREO16 at 44100 Hz gives 44100 × 4 = 176400 bytes per second.
int GetAudioBytesPerSecond(int format, int frequency) { return frequency * GetAudioFrameSize(format); }

double GetAudioTime(int bytes, int format, int frequency) {
    int frame = GetAudioFrameSize(format);
    if (bytes == 0 || frequency == 0 || frame == 0) return 0.0;
    // For example, 88200 bytes of STEREO16 at 44100 Hz gives 88200 / 44100 / 4 = 0.5 s.
    return static_cast<double>(bytes) / frequency / frame;
}

}  // namespace qel
