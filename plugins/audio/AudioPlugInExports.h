#pragma once
// The handshake exports of one audio decoder plug-in: interface version 2, and the table that
// FILL writes into the host's zeroed table. Used once per plug-in library.
#include "engine/core/PlugInInterface.h"

#define QEL_AUDIO_PLUGIN(intro, fill)                                                       \
    QEL_PLUGIN_EXPORT uint32_t GetPlugInVersion() {                                         \
        return qel::kAudioInterfaceVersion;                                                 \
    }                                                                                       \
    QEL_PLUGIN_EXPORT const char16_t* GetPlugInIntro() {                                    \
        return intro;                                                                       \
    }                                                                                       \
    QEL_PLUGIN_EXPORT bool GetPlugInInterface(int32_t version, void* table) {               \
        if (version != qel::kAudioInterfaceVersion || table == nullptr) return false;       \
        fill(*static_cast<qel::AudioPlugInInterface*>(table));                              \
        return true;                                                                        \
    }
