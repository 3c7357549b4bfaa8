/*
 * Maps audio file types to decoder plug-in names, resolves a type from a file name's ending, and
 * fetches decoder tables from the audio registry. The first time GetAudioPlugIn finds a decoder
 * name missing from the registry, it loads it and, if the module exports the entry, hands it a
 * callback that logs its refusals with the decoder's name as context. Those names live in a static
 * list that only grows, so the pointers given to decoders stay valid for the run.
 */
#include "Source/OpenALEE/AudioPlugIn.h"

#include <list>

#include "engine/core/LogFrontEnds.h"
#include "engine/core/PlugInRegistry.h"

namespace qel {

namespace {

const char16_t* const kDecoderNames[3] = {u"", u"Wav", u"VorbisOGG"};

// The names of the decoders told to report their refusals, each the context of its reports: it
// lasts for the run, as a decoder may be loaded again after the plug-ins were unloaded.
String* KeepReportName(const String& decoder_name) {
    // A list, because its elements never move as more are added; a name already stored returns its
    // existing entry, so each name is kept once.
    static std::list<String> names;
    for (String& name : names) {
        if (name == decoder_name) return &name;
    }
    names.push_back(decoder_name);
    return &names.back();
}

void ReportRefusal(void* context, const char16_t* why) {
    if (context != nullptr && why != nullptr) {
        LogInfo(u"音频解码器<%s>拒绝了文件：%s", *static_cast<const String*>(context), why);
    }
}

// Tells a decoder just loaded to report its refusals, when it can.
void ConnectRefusalReport(PlugInRegistry<AudioPlugInInterface>& registry, const String& decoder_name) {
    const int32_t known = registry.Find(decoder_name);
    if (known < 0) return;
    // Only an external plug-in has a module to look the entry up in; any other kind is left
    // unconnected.
    const auto* plug_in = dynamic_cast<const ExternalPlugIn*>(registry.GetItem(known)->plug_in);
    if (plug_in == nullptr) return;
    auto connect =
        reinterpret_cast<SetAudioRefusalReportFunction>(plug_in->module.FindFunction("SetAudioRefusalReport"));
    if (connect != nullptr) connect(ReportRefusal, KeepReportName(decoder_name));
}

bool EndsWithIgnoringCase(const char16_t* text, const char16_t* ending) {
    int text_length = 0;
    int ending_length = 0;
    while (text[text_length] != 0) ++text_length;
    while (ending[ending_length] != 0) ++ending_length;
    if (text_length < ending_length) return false;
    const char16_t* tail = text + text_length - ending_length;
    for (int i = 0; i < ending_length; ++i) {
        // Only ASCII capitals are folded, by adding 32 ('G' 71 becomes 'g' 103), so ".OGG"
        // matches; the ending must be given in lower case.
        char16_t c = tail[i] >= u'A' && tail[i] <= u'Z' ? tail[i] + 32 : tail[i];
        if (c != ending[i]) return false;
    }
    return true;
}

}  // namespace

const char16_t* GetAudioDecoderName(int32_t type) {
    // Any other type falls to entry 0, so the index never leaves the table.
    return type == AudioFileWave || type == AudioFileVorbisOGG ? kDecoderNames[type] : kDecoderNames[0];
}

int32_t ResolveAudioFileType(int32_t type, const char16_t* file_name, bool wave_allowed) {
    if (type == AudioFileWave || type == AudioFileVorbisOGG) return type;
    if (file_name == nullptr) return AudioFileByName;
    if (EndsWithIgnoringCase(file_name, u".ogg")) return AudioFileVorbisOGG;
    // Wave resolves only when the caller allows it, so without that ".wav" stays unresolved.
    if (wave_allowed && EndsWithIgnoringCase(file_name, u".wav")) return AudioFileWave;
    return AudioFileByName;
}

const AudioPlugInInterface* GetAudioPlugIn(const String& decoder_name) {
    PlugInRegistry<AudioPlugInInterface>& registry = GetAudioRegistry();
    // Checked before loading, so the report is connected only when this lookup brought the decoder
    // into the registry.
    const bool loaded_before = registry.Find(decoder_name) >= 0;
    const AudioPlugInInterface* table =
        LoadPlugInInterface(registry, u"Audio", static_cast<uint32_t>(kAudioInterfaceVersion), decoder_name);
    if (table != nullptr && !loaded_before) ConnectRefusalReport(registry, decoder_name);
    return table;
}

}  // namespace qel
