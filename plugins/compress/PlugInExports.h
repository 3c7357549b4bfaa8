#pragma once
// The handshake exports of one compression plug-in: interface version 3, and the table that FILL
// writes into the host's zeroed table. Used once per plug-in library.
#include "engine/core/PlugInInterface.h"
#include "plugins/compress/Codecs.h"

#define QEL_COMPRESS_PLUGIN(intro, fill)                                                    \
    QEL_PLUGIN_EXPORT uint32_t GetPlugInVersion() {                                         \
        return qel::kCompressInterfaceVersion;                                              \
    }                                                                                       \
    QEL_PLUGIN_EXPORT const char16_t* GetPlugInIntro() {                                    \
        return intro;                                                                       \
    }                                                                                       \
    QEL_PLUGIN_EXPORT bool GetPlugInInterface(int32_t version, void* table) {               \
        if (version != qel::kCompressInterfaceVersion || table == nullptr) return false;    \
        fill(*static_cast<qel::CompressPlugInInterface*>(table));                           \
        return true;                                                                        \
    }
