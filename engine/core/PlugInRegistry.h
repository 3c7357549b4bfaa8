#pragma once
// The registries of the plug-in kinds that the engine loads by method name ("Compress", "Audio",
// "Keyboard"): for each method, its operation table and the plug-in that gave it, or a remembered
// failure (no table) that is never tried again. A registry owns its tables; the plug-ins stay
// loaded until UnloadAllPlugIns, which first drops the tables they gave (their functions lie in
// the libraries about to go) and keeps the remembered failures. Main thread only.
#include <cstdint>

#include "engine/core/IndexObject.h"
#include "engine/core/LogFrontEnds.h"
#include "engine/core/PlugIn.h"
#include "engine/core/PlugInInterface.h"
#include "engine/core/String.h"

namespace qel {

// One registry entry: the method name without the kind, its table (null: a remembered failure),
// and the plug-in that supplied the table.
template <class K, class V>
struct PlugInFlagData {
    K key{};
    V value{};
    PlugIn* plug_in = nullptr;
};

template <class Interface>
using PlugInRegistry = _IndexObject<String, Interface, PlugInFlagData<String, Interface*>>;

PlugInRegistry<CompressPlugInInterface>& GetCompressRegistry();
PlugInRegistry<AudioPlugInInterface>& GetAudioRegistry();
PlugInRegistry<InputPlugInInterface>& GetKeyboardRegistry();
// Deletes every table of the three registries and forgets every method, failed ones too.
void ClearPlugInRegistries();
// Deletes the tables that plug-ins gave and forgets those methods; failed methods stay remembered.
void DropPlugInTables();

// The table of a method of a kind: the one remembered (null for a remembered failure, silently),
// else loaded from the plug-in "<kind>.<method>" when its version is at least the one asked and
// it fills a zeroed table for that version. Failures are logged and remembered; a library that
// is not there gets the host's own lines, not the version line.
template <class Interface>
Interface* LoadPlugInInterface(PlugInRegistry<Interface>& registry, const char16_t* kind, uint32_t version,
                               const String& method_name) {
    int32_t known = registry.Find(method_name);
    if (known >= 0) return registry.GetItem(known)->value;

    String plug_in_name(kind);
    plug_in_name += u".";
    plug_in_name += method_name;
    PlugIn* plug_in = LoadPlugIn(plug_in_name.GetText(), 0);
    if (!plug_in->IsPresent()) {
        // The host has logged the missing or refused file; its version says nothing.
    } else if (plug_in->version < version) {
        LogError(u"插件<%s>的版本太低！", method_name);
    } else {
        auto* table = new Interface{};
        if (plug_in->GetInterface(static_cast<int32_t>(version), table)) {
            registry.Add(method_name, table)->plug_in = plug_in;
            return table;
        }
        delete table;
        LogError(u"获取插件<%s>接口<ver:%d>失败!", method_name, version);
    }
    registry.Add(method_name, nullptr);
    ReleasePlugIn(plug_in);
    LogError(u"加载插件<%s>失败!", method_name);
    return nullptr;
}

}  // namespace qel
