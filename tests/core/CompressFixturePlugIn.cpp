// Compression plug-ins that misbehave, for the bridge's tests. FIXTURE_KIND picks one:
// 1: version 2 (too old); 2: refuses every interface version; 3: answers with more bytes than it
// was given room for.
#include "engine/core/PlugInInterface.h"

#ifndef FIXTURE_KIND
#error "FIXTURE_KIND must be set"
#endif

namespace {

int32_t OverCompress(const void*, int32_t, void*, int32_t capacity, uint32_t) {
    return capacity + 1;
}

int32_t OverDecompress(const void*, int32_t, void*, int32_t size) {
    return size + 1;
}

}  // namespace

QEL_PLUGIN_EXPORT uint32_t GetPlugInVersion() {
    return FIXTURE_KIND == 1 ? 2 : 3;
}

QEL_PLUGIN_EXPORT const char16_t* GetPlugInIntro() {
    return u"compression fixture";
}

QEL_PLUGIN_EXPORT bool GetPlugInInterface(int32_t version, void* table) {
    if (FIXTURE_KIND == 2 || version != 3) return false;
    auto* compress = static_cast<qel::CompressPlugInInterface*>(table);
    compress->Compress = OverCompress;
    compress->Decompress = OverDecompress;
    return true;
}
