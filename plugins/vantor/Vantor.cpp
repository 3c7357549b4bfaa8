// The start-up plug-in. The engine calls it once while the application starts, with the
// application's data block and a flag; there is nothing for it to do on this system.
#include "engine/core/PlugInInterface.h"

namespace {

void Start(void* /*data_block*/, uint8_t /*flag*/) {}

}  // namespace

QEL_PLUGIN_EXPORT uint32_t GetPlugInVersion() { return 2; }

QEL_PLUGIN_EXPORT const char16_t* GetPlugInIntro() { return u"Kestrin start-up plug-in"; }

QEL_PLUGIN_EXPORT bool GetPlugInInterface(int32_t version, void* table) {
    if (version != qel::kVantorInterfaceVersion || table == nullptr) return false;
    static_cast<qel::VantorPlugInInterface*>(table)->Start = &Start;
    return true;
}
