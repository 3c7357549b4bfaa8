#pragma once
// The handshake exports of one audio decoder plug-in: interface version 2, and the table of the
// six functions Load, Clear, Open, Close, Read and Restart that the library defines in an unnamed
// namespace before it uses the macro, once.
//
// A decoder may also export "SetAudioRefusalReport" (PlugInInterface.h) to say why its Load or
// Open refused a file; the engine logs what it reports.
#include "engine/core/PlugInInterface.h"

#define QEL_AUDIO_PLUGIN(intro)                                                             \
    QEL_PLUGIN_EXPORT uint32_t GetPlugInVersion() {                                         \
        return qel::kAudioInterfaceVersion;                                                 \
    }                                                                                       \
    QEL_PLUGIN_EXPORT const char16_t* GetPlugInIntro() {                                    \
        return intro;                                                                       \
    }                                                                                       \
    QEL_PLUGIN_EXPORT bool GetPlugInInterface(int32_t version, void* table) {               \
        if (version != qel::kAudioInterfaceVersion || table == nullptr) return false;       \
        *static_cast<qel::AudioPlugInInterface*>(table) = {Load, Clear, Open, Close, Read, Restart}; \
        return true;                                                                        \
    }
