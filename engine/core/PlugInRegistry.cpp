#include "engine/core/PlugInRegistry.h"

namespace qel {

PlugInRegistry<CompressPlugInInterface>& GetCompressRegistry() {
    static PlugInRegistry<CompressPlugInInterface> registry;
    return registry;
}

PlugInRegistry<AudioPlugInInterface>& GetAudioRegistry() {
    static PlugInRegistry<AudioPlugInInterface> registry;
    return registry;
}

PlugInRegistry<InputPlugInInterface>& GetKeyboardRegistry() {
    static PlugInRegistry<InputPlugInInterface> registry;
    return registry;
}

namespace {

// Drops the entries whose table a plug-in gave (from the last to the first); remembered failures
// hold no plug-in and stay.
template <class Interface>
void DropServedTables(PlugInRegistry<Interface>& registry) {
    for (int32_t i = registry.GetCount() - 1; i >= 0; --i) {
        if (registry.GetItem(i)->plug_in != nullptr) registry.DeleteAt(i);
    }
}

}  // namespace

void DropPlugInTables() {
    DropServedTables(GetCompressRegistry());
    DropServedTables(GetAudioRegistry());
    DropServedTables(GetKeyboardRegistry());
}

void ClearPlugInRegistries() {
    GetCompressRegistry().Clear();
    GetAudioRegistry().Clear();
    GetKeyboardRegistry().Clear();
}

}  // namespace qel
