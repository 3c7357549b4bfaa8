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

void ClearPlugInRegistries() {
    GetCompressRegistry().Clear();
    GetAudioRegistry().Clear();
    GetKeyboardRegistry().Clear();
}

}  // namespace qel
