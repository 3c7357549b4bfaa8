#include "Source/OpenALEE/AudioPlugIn.h"

#include "engine/core/LogFrontEnds.h"
#include "engine/core/PlugInRegistry.h"

namespace qel {

namespace {

const char16_t* const kDecoderNames[3] = {u"", u"Wav", u"VorbisOGG"};

// A decoder's optional export "GetAudioRefusal" (AudioPlugInExports.h).
using GetAudioRefusalFunction = const char16_t* (*)();

bool EndsWithIgnoringCase(const char16_t* text, const char16_t* ending) {
    int text_length = 0;
    int ending_length = 0;
    while (text[text_length] != 0) ++text_length;
    while (ending[ending_length] != 0) ++ending_length;
    if (text_length < ending_length) return false;
    const char16_t* tail = text + text_length - ending_length;
    for (int i = 0; i < ending_length; ++i) {
        char16_t c = tail[i] >= u'A' && tail[i] <= u'Z' ? tail[i] + 32 : tail[i];
        if (c != ending[i]) return false;
    }
    return true;
}

}  // namespace

const char16_t* GetAudioDecoderName(int32_t type) {
    return type == AudioFileWave || type == AudioFileVorbisOGG ? kDecoderNames[type] : kDecoderNames[0];
}

int32_t ResolveAudioFileType(int32_t type, const char16_t* file_name, bool wave_allowed) {
    if (type == AudioFileWave || type == AudioFileVorbisOGG) return type;
    if (file_name == nullptr) return AudioFileByName;
    if (EndsWithIgnoringCase(file_name, u".ogg")) return AudioFileVorbisOGG;
    if (wave_allowed && EndsWithIgnoringCase(file_name, u".wav")) return AudioFileWave;
    return AudioFileByName;
}

const AudioPlugInInterface* GetAudioPlugIn(const String& decoder_name) {
    return LoadPlugInInterface(GetAudioRegistry(), u"Audio", static_cast<uint32_t>(kAudioInterfaceVersion),
                               decoder_name);
}

void LogAudioRefusal(const String& decoder_name) {
    PlugInRegistry<AudioPlugInInterface>& registry = GetAudioRegistry();
    const int32_t known = registry.Find(decoder_name);
    if (known < 0) return;
    const auto* plug_in = dynamic_cast<const ExternalPlugIn*>(registry.GetItem(known)->plug_in);
    if (plug_in == nullptr) return;
    auto refusal = reinterpret_cast<GetAudioRefusalFunction>(plug_in->module.FindFunction("GetAudioRefusal"));
    const char16_t* why = refusal != nullptr ? refusal() : nullptr;
    if (why != nullptr) LogInfo(u"音频解码器<%s>拒绝了文件：%s", decoder_name, why);
}

}  // namespace qel
