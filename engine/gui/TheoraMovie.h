#pragma once
// qel::TheoraMovie: a flow object that plays one movie full-screen. The video is decoded by the
// movie plug-in on a thread of its own (MovieDecode), drawn scaled to fit and centred; the sound
// track is a separate Ogg Vorbis file played by a streaming audio player. The movie ends by
// itself at the end of the video, or at a key or a left or right button when skipping is allowed;
// it then returns to its caller (flow state 4) or hands over to the successor named by SetNext
// (flow state 5). SetNextMaker names a successor that is made only at the hand-over, so that
// nothing of it is loaded while the movie starts and plays.
//
// A movie that cannot be opened logs why and "打开影片失败", starts nothing, and ends at its first
// Draw. Main thread only (the decode thread is its own).
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/app/FlowObject.h"

namespace qel {

class AudioPlayer;
class KAR;
class MovieDecode;
class MovieFrameTextures;
class Stream;

class TheoraMovie : public FlowObject {
public:
    // The video is "<base_name>.ogv" of the archive, read from the archive as it plays; the sound
    // is "<base_name>.ogg" when the archive has it (none otherwise).
    TheoraMovie(KAR* archive, const char16_t* base_name, bool skip_by_key, bool skip_by_mouse);
    // The video and the sound by their file names; the sound player is made in any case and stays
    // silent when its file is missing.
    TheoraMovie(KAR* archive, const char16_t* video_name, const char16_t* audio_name, bool skip_by_key,
                bool skip_by_mouse);
    // Stops and joins the decode thread (at once, even while it sleeps), then deletes the decoder,
    // the sound and the stream.
    ~TheoraMovie() override;

    // The first call starts the sound and the decode thread.
    void Update() override;
    // Clears the canvas and draws the newest frame; ends the movie when decoding has ended.
    void Draw() override;

    // The sound track's gain (1 until set); nothing without a sound track.
    void SetSoundGain(float gain);

    // The successor, and the end hands over to it (flow state 5).
    void SetNext(FlowObject* object);
    // As SetNext, with the successor made by maker when it is handed over (or asked for).
    void SetNextMaker(std::function<FlowObject*()> maker);
    // The successor, made first when only its maker was named.
    FlowObject* GetNextObject() override;

    bool IsOpened() const { return opened; }
    bool IsStarted() const { return started; }
    int GetEndState() const { return end_state; }
    const AudioPlayer* GetAudio() const { return audio.get(); }
    const MovieDecode* GetDecode() const { return decode.get(); }
    const MovieFrameTextures* GetFrames() const { return frames.get(); }
    // The fragment program waits for the first frame, which compiles it.
    bool IsShaderPending() const { return shader_pending; }

private:
    TheoraMovie(bool skip_by_key, bool skip_by_mouse);
    void Open();
    void End();
    bool OnKey(int key);
    bool OnMouse(int x, int y, uint32_t state);
    bool UploadFrame(const struct MovieFrame& frame);

    std::unique_ptr<Stream> stream;
    std::unique_ptr<AudioPlayer> audio;
    std::unique_ptr<MovieDecode> decode;
    std::unique_ptr<MovieFrameTextures> frames;
    std::function<FlowObject*()> next_maker;
    bool opened = false;
    bool shader_pending = false;  // the fragment program is still to be compiled
    bool started = false;
    bool ended = false;
    // The sound track waits while the picture is not drawn, as the movie's clock does.
    double last_drawn = 0;
    bool sound_held = false;
    int end_state = fosReturn;
    bool skip_by_key = false;
    bool skip_by_mouse = false;
};

}  // namespace qel
