#pragma once
// The plug-in host: plug-in libraries loaded by name from the "Plug-Ins" folder
// ("<Plug-Ins folder>\<name>.DLL"), counted references, operation tables by interface version,
// and built-in plug-ins reached the same way (the log, in slot 1).
//
// Not locked: plug-ins are loaded, released and unloaded on the main thread. Tables once handed
// out are only read.
#include <cstdint>

#include "engine/core/ObjectList.h"
#include "engine/core/PlugInInterface.h"
#include "engine/core/String.h"
#include "engine/platform/DynamicLibrary.h"

namespace qel {

constexpr int32_t kPlugInSlotCount = 4;  // slots 1 to 4

// One plug-in, built-in or in a library. Deleting it writes "释放插件<name>:<file>完成".
class PlugIn {
public:
    PlugIn(const String& plug_in_name, const String& plug_in_file_name);
    virtual ~PlugIn();
    PlugIn(const PlugIn&) = delete;
    PlugIn& operator=(const PlugIn&) = delete;

    virtual int32_t AddRef();
    // Returns the new count.
    virtual int32_t Release();

    // Fills the caller's table for an interface version; false without an interface function.
    bool GetInterface(int32_t interface_version, void* table) const;
    // False for a plug-in whose library is missing or did not load (the host logged why).
    virtual bool IsPresent() const { return true; }

    int32_t reference_count = 1;
    uint32_t version = 0;              // from "GetPlugInVersion"; 0 built-in or not loaded
    const char16_t* intro = nullptr;   // points into the library; null built-in
    int32_t slot = 0;                  // 1 to 4, 0 for none
    String name;                       // for a kind: the kind, "." and the method
    String file_name;
    GetPlugInInterfaceFunction interface_function = nullptr;
};

// One loaded dynamic library.
class ExternalModule {
public:
    ExternalModule() = default;
    virtual ~ExternalModule() { Free(); }
    ExternalModule(const ExternalModule&) = delete;
    ExternalModule& operator=(const ExternalModule&) = delete;

    // Frees any library held, then loads the file; false with an error line on failure.
    bool Load(const char16_t* path);
    void Free();
    // The export, or null with a log line (also when no library is loaded).
    void* GetFunction(const char* function_name) const;
    // The export, or null, silently.
    void* FindFunction(const char* function_name) const;
    bool IsLoaded() const { return library_.IsLoaded(); }

private:
    platform::DynamicLibrary library_;
};

// A plug-in that lives in a library file. A name that could leave the Plug-Ins folder (one with
// "\" or "/", or "..") is refused with a log line and loads nothing: names reach the host from
// data files.
class ExternalPlugIn : public PlugIn {
public:
    explicit ExternalPlugIn(const String& plug_in_name);
    // Calls "ClosePlugIn" when exported, then frees the library.
    ~ExternalPlugIn() override;
    bool IsPresent() const override { return module.IsLoaded(); }

    ExternalModule module;

private:
    bool BindExports();
};

// True when a plug-in name names a file directly inside the Plug-Ins folder.
bool IsPlugInNameAllowed(const String& plug_in_name);

// The loaded plug-in of that name with one more reference (the slot is then ignored), or a new
// ExternalPlugIn recorded in the slot (1 to 4). Never null: a library that failed to load comes
// back with version 0 and no interface function.
PlugIn* LoadPlugIn(const char16_t* plug_in_name, int32_t slot);
// Gives up one reference; at zero the plug-in leaves its slot and is deleted.
void ReleasePlugIn(PlugIn* plug_in);
// Enters a built-in plug-in in a slot (1 to 4) and in the list of plug-ins (once).
void RegisterPlugIn(PlugIn* plug_in, int32_t slot);
void ClearPlugInSlots();
// Deletes every plug-in, last loaded first, whatever its references; the kind registries and the
// slots are emptied first, so that no table or plug-in about to go stays reachable.
void UnloadAllPlugIns();

// The list of every plug-in object; it owns them.
ObjectList<PlugIn>& GetPlugInList();
PlugIn* GetPlugInInSlot(int32_t slot);

// The host services handed to plug-ins through "SetPlugInInterface".
bool GetPlugInInterfaceByName(const char16_t* plug_in_name, int32_t interface_version, void* table);
bool GetPlugInInterfaceBySlot(int32_t slot, int32_t interface_version, void* table);

// The one call of the start-up plug-in "Vantor", with the application's data block and a flag.
void CallVantorPlugIn(void* data_block, uint8_t flag);

}  // namespace qel
