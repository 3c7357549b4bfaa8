/*
 * Keeps the plug-ins in one owning list, built on first use, and four slots that point into it.
 * LoadPlugIn returns an existing plug-in by name with one more reference, or builds an
 * ExternalPlugIn. Its constructor checks the name, loads the library, binds the handshake exports
 * and calls the optional initialiser. ReleasePlugIn counts down and at zero empties the plug-in's
 * slot and deletes it through the list. UnloadAllPlugIns drops the registry tables and clears the
 * slots before deleting, so nothing still reachable points into freed libraries.
 */
#include "engine/core/PlugIn.h"

#include "engine/core/FileHelpers.h"
#include "engine/core/LogFrontEnds.h"
#include "engine/core/PlugInRegistry.h"
#include "engine/core/SystemPaths.h"

namespace qel {

namespace {

// Indexed by the slot number itself, so entry 0 is never set and a plug-in's slot of 0 means none.
PlugIn* plug_in_slots[kPlugInSlotCount + 1] = {};

bool IsSlot(int32_t slot) { return slot >= 1 && slot <= kPlugInSlotCount; }

// Example: "Compress.Zip" becomes the Plug-Ins folder joined with that name, with ".DLL" appended.
String PlugInFileName(const String& plug_in_name) {
    String file_name;
    char16_t* joined = JoinPath(GetSystemString(PlugInsFolder), plug_in_name.GetText());
    file_name.AttachPrivate(joined, GetStrLen(joined));
    file_name += u".DLL";
    return file_name;
}

}  // namespace

// ---- PlugIn ----------------------------------------------------------------------------------

PlugIn::PlugIn(const String& plug_in_name, const String& plug_in_file_name)
    : name(plug_in_name), file_name(plug_in_file_name) {}

PlugIn::~PlugIn() { LogInfo(u"释放插件<%s>:<%s>完成", name, file_name); }

int32_t PlugIn::AddRef() { return ++reference_count; }

int32_t PlugIn::Release() { return --reference_count; }

bool PlugIn::GetInterface(int32_t interface_version, void* table) const {
    return interface_function != nullptr && interface_function(interface_version, table);
}

// ---- ExternalModule --------------------------------------------------------------------------

bool ExternalModule::Load(const char16_t* path) {
    if (library_.Load(path != nullptr ? path : u"")) return true;
    LogError(u"加载模块<%s>失败！Windows 回报错误码: %d,%s", path, library_.ErrorCode(),
             library_.ErrorText().c_str());
    return false;
}

void ExternalModule::Free() { library_.Free(); }

void* ExternalModule::GetFunction(const char* function_name) const {
    if (!library_.IsLoaded()) {
        // The name is 8-bit text and is turned into a String as code page 936 for the UTF-16 log
        // line.
        LogError(u"在取得函数<%s>前没有加载外部模块！", String(936, function_name, -1));
        return nullptr;
    }
    void* function = library_.FindSymbol(function_name);
    // "没有找到函数<%s>！" in code page 936.
    if (function == nullptr) LogPrint(936, "\xc3\xbb\xd3\xd0\xd5\xd2\xb5\xbd\xba\xaf\xca\xfd<%s>\xa3\xa1", function_name);
    return function;
}

void* ExternalModule::FindFunction(const char* function_name) const { return library_.FindSymbol(function_name); }

// ---- ExternalPlugIn --------------------------------------------------------------------------

bool IsPlugInNameAllowed(const String& plug_in_name) {
    // Example: "Audio.Wav" passes, while "sub/x" and ".." are refused; only the whole name is
    // compared with "..".
    return plug_in_name.FindChar(u'\\') < 0 && plug_in_name.FindChar(u'/') < 0 && !(plug_in_name == u"..");
}

// Each failing step returns early and still leaves a built object, which LoadPlugIn lists and
// hands out. Callers tell failures apart by IsPresent and by a null interface function.
ExternalPlugIn::ExternalPlugIn(const String& plug_in_name) : PlugIn(plug_in_name, PlugInFileName(plug_in_name)) {
    if (!IsPlugInNameAllowed(name)) {
        LogError(u"插件名称<%s>无效!", name);
        LogInfo(u"加载插件<%s>:<%s>失败!", name, file_name);
        return;
    }
    if (!module.Load(file_name.GetText())) {
        LogInfo(u"加载插件<%s>:<%s>失败!", name, file_name);
        return;
    }
    if (!BindExports()) {
        LogInfo(u"插件<%s>:<%s>不正确!", name, file_name);
        return;
    }
    LogInfo(u"加载插件<%s>:<%s>完成", name, file_name);
    // Runs only once the required exports are bound; its result is ignored.
    if (auto init = reinterpret_cast<InitPlugInFunction>(module.FindFunction("InitPlugIn"))) init();
}

ExternalPlugIn::~ExternalPlugIn() {
    // ClosePlugIn is looked up silently, and only while the library is loaded.
    if (module.IsLoaded()) {
        if (auto close = reinterpret_cast<ClosePlugInFunction>(module.FindFunction("ClosePlugIn"))) close();
    }
    module.Free();
}

bool ExternalPlugIn::BindExports() {
    // Version and intro are required: GetFunction logs a missing one and the bind fails. The
    // interface export is fetched the same way, so its absence is logged but only leaves
    // interface_function null. SetPlugInInterface is optional and, when present, receives the
    // host's two lookup services.
    auto get_version = reinterpret_cast<GetPlugInVersionFunction>(module.GetFunction("GetPlugInVersion"));
    if (get_version == nullptr) return false;
    version = get_version();
    auto get_intro = reinterpret_cast<GetPlugInIntroFunction>(module.GetFunction("GetPlugInIntro"));
    if (get_intro == nullptr) return false;
    intro = get_intro();
    interface_function = reinterpret_cast<GetPlugInInterfaceFunction>(module.GetFunction("GetPlugInInterface"));
    if (auto set_interface = reinterpret_cast<SetPlugInInterfaceFunction>(module.FindFunction("SetPlugInInterface"))) {
        set_interface(&GetPlugInInterfaceByName, &GetPlugInInterfaceBySlot);
    }
    return true;
}

// ---- the host --------------------------------------------------------------------------------

ObjectList<PlugIn>& GetPlugInList() {
    static ObjectList<PlugIn> list;
    return list;
}

PlugIn* GetPlugInInSlot(int32_t slot) { return IsSlot(slot) ? plug_in_slots[slot] : nullptr; }

PlugIn* LoadPlugIn(const char16_t* plug_in_name, int32_t slot) {
    ObjectList<PlugIn>& list = GetPlugInList();
    String wanted(plug_in_name);
    // The search runs from the newest entry back; a match gains a reference and the slot argument
    // goes unused. A new plug-in starts at one reference, and a slot outside 1 to 4 is stored as
    // 0.
    for (int32_t i = list.GetCount() - 1; i >= 0; --i) {
        PlugIn* plug_in = list.GetObject(i);
        if (plug_in != nullptr && plug_in->name == wanted) {
            plug_in->AddRef();
            return plug_in;
        }
    }
    auto* plug_in = new ExternalPlugIn(wanted);
    list.Add(plug_in);
    if (IsSlot(slot)) plug_in_slots[slot] = plug_in;
    plug_in->slot = IsSlot(slot) ? slot : 0;
    return plug_in;
}

void ReleasePlugIn(PlugIn* plug_in) {
    // Example: a plug-in loaded twice holds 2; the first release leaves 1 and returns, and the
    // second reaches 0 and deletes it.
    if (plug_in == nullptr || plug_in->Release() > 0) return;
    // The slot is emptied only while it still holds this plug-in, since a later load or
    // registration may have put another there.
    if (IsSlot(plug_in->slot) && plug_in_slots[plug_in->slot] == plug_in) plug_in_slots[plug_in->slot] = nullptr;
    GetPlugInList().DeleteObject(plug_in);
}

void RegisterPlugIn(PlugIn* plug_in, int32_t slot) {
    if (plug_in == nullptr) return;
    if (IsSlot(slot)) plug_in_slots[slot] = plug_in;
    plug_in->slot = IsSlot(slot) ? slot : 0;
    ObjectList<PlugIn>& list = GetPlugInList();
    for (int32_t i = list.GetCount() - 1; i >= 0; --i) {
        if (list.GetObject(i) == plug_in) return;
    }
    list.Add(plug_in);
}

void ClearPlugInSlots() {
    for (auto& slot : plug_in_slots) slot = nullptr;
}

void UnloadAllPlugIns() {
    // No table into a library about to be unloaded may stay reachable; a failed method holds no
    // plug-in and stays remembered for the rest of the run.
    DropPlugInTables();
    // Every plug-in in a slot is in the list and is deleted here: a slot kept would point at a
    // deleted plug-in, so the slots are emptied too.
    ClearPlugInSlots();
    GetPlugInList().DeleteAll();
}

bool GetPlugInInterfaceByName(const char16_t* plug_in_name, int32_t interface_version, void* table) {
    // The reference taken here is kept: a plug-in reached this way stays loaded until shut-down.
    return LoadPlugIn(plug_in_name, 0)->GetInterface(interface_version, table);
}

bool GetPlugInInterfaceBySlot(int32_t slot, int32_t interface_version, void* table) {
    PlugIn* plug_in = GetPlugInInSlot(slot);
    return plug_in != nullptr && plug_in->GetInterface(interface_version, table);
}

void CallVantorPlugIn(void* data_block, uint8_t flag) {
    // A fresh load starts at one reference, so the release below deletes it and frees its library
    // unless another holder remains.
    PlugIn* plug_in = LoadPlugIn(u"Vantor", 0);
    VantorPlugInInterface table{};
    if (plug_in->GetInterface(kVantorInterfaceVersion, &table) && table.Start != nullptr) {
        table.Start(data_block, flag);
    }
    ReleasePlugIn(plug_in);
}

}  // namespace qel
