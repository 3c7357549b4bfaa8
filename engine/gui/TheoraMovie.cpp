#include "engine/gui/TheoraMovie.h"

#include <GL/glew.h>

#include <utility>

#include "Source/OpenALEE/AudioPlayer.h"
#include "engine/core/Clock.h"
#include "engine/core/KAR.h"
#include "engine/core/LogFrontEnds.h"
#include "engine/core/Stream.h"
#include "engine/core/String.h"
#include "engine/graphics/Projection.h"
#include "engine/graphics/RenderState.h"
#include "engine/gui/MovieDecode.h"
#include "engine/gui/MovieFrameTextures.h"

namespace qel {

TheoraMovie::TheoraMovie(bool key, bool mouse) : skip_by_key(key), skip_by_mouse(mouse) {
    OnKeyDown = CodeClosure::Bind<&TheoraMovie::OnKey>(this);
    OnMouseLeftDown = MouseClosure::Bind<&TheoraMovie::OnMouse>(this);
    OnMouseRightDown = MouseClosure::Bind<&TheoraMovie::OnMouse>(this);
}

TheoraMovie::TheoraMovie(KAR* archive, const char16_t* base_name, bool key, bool mouse) : TheoraMovie(key, mouse) {
    String name(base_name);
    if (archive != nullptr) {
        String video = name + u".ogv";
        String sound = name + u".ogg";
        stream = archive->OpenFile(video.GetText(), false);
        if (archive->FileExists(sound.GetText()))
            audio = std::make_unique<AudioPlayer>(archive, sound.GetText(), AudioFileByName);
    }
    Open();
}

TheoraMovie::TheoraMovie(KAR* archive, const char16_t* video_name, const char16_t* audio_name, bool key, bool mouse)
    : TheoraMovie(key, mouse) {
    if (archive != nullptr && video_name != nullptr) stream = archive->OpenFile(video_name, false);
    audio = std::make_unique<AudioPlayer>(archive, audio_name, AudioFileByName);
    Open();
}

TheoraMovie::~TheoraMovie() {
    if (decode != nullptr) decode->StopDecoding();
    decode.reset();
    frames.reset();
    audio.reset();
    stream.reset();
}

void TheoraMovie::Open() {
    decode = std::make_unique<MovieDecode>();
    if (!decode->HasTable()) {
        LogError(u"未找到影片解码插件");
    } else if (decode->OpenMovie(stream.get())) {
        frames = std::make_unique<MovieFrameTextures>(decode->GetWidth(), decode->GetHeight());
        // The fragment program is compiled when the first frame comes (UploadFrame): its compile
        // is the slowest part of the opening, and nothing before the first picture needs it. Until
        // then the frames come as planes.
        shader_pending = MovieFrameTextures::CanUseShader();
        opened = shader_pending || decode->UseRGBFrames();
        frames->Fit(GetCanvasWidth(), GetCanvasHeight());
    }
    if (!opened) LogError(u"打开影片失败");
}

void TheoraMovie::SetSoundGain(float gain) {
    if (audio != nullptr) audio->SetGain(gain);
}

void TheoraMovie::SetNext(FlowObject* object) {
    // The successor held so far belongs to this movie: it is not lost.
    if (next_object != nullptr && next_object != object) delete next_object;
    next_object = object;
    next_maker = nullptr;
    end_state = fosReplace;
}

void TheoraMovie::SetNextMaker(std::function<FlowObject*()> maker) {
    SetNext(nullptr);
    next_maker = std::move(maker);
}

FlowObject* TheoraMovie::GetNextObject() {
    if (next_object == nullptr && next_maker) {
        // Made once: a maker that gives nothing leaves the movie without a successor.
        std::function<FlowObject*()> maker = std::move(next_maker);
        next_maker = nullptr;
        next_object = maker();
    }
    return FlowObject::GetNextObject();
}

void TheoraMovie::Update() {
    if (!opened) return;
    if (started) {
        // Frames go on without drawing (no focus, minimised): the movie's clock stands, and so
        // does its sound, until the picture is drawn again.
        if (!sound_held && !ended && audio != nullptr && GetDoubleTime() - last_drawn > MovieDecode::kHeldAfter &&
            audio->GetPlayerState() == AudioPlayerPlaying) {
            audio->Suspend();
            sound_held = true;
        }
        return;
    }
    if (audio != nullptr) audio->Play(false);
    // A thread that cannot start shows as a decoder that no longer runs at the next Draw.
    decode->StartDecoding();
    last_drawn = GetDoubleTime();
    started = true;
}

void TheoraMovie::End() {
    ended = true;
    flow_state = end_state;
}

bool TheoraMovie::UploadFrame(const MovieFrame& frame) {
    if (shader_pending) {
        shader_pending = false;
        // Under the decode thread's lock: a program that does not compile has the decoder convert
        // to RGB from its next frame on, and this frame, in planes, is not shown.
        if (!frames->PrepareShader()) {
            if (decode->UseRGBFrames()) return true;
            LogError(u"打开影片失败");
            return false;
        }
    }
    return frames->Upload(frame);
}

void TheoraMovie::Draw() {
    SetOrtho2D(float(GetWindowWidth()), float(GetWindowHeight()));
    glClear(GL_COLOR_BUFFER_BIT);
    DisableBlend();
    if (ended) return;
    if (!opened) return End();
    if (!started) return;
    if (decode->HasFinished()) {
        LogInfo(u"影片解码线程已退出！");
        return End();
    }
    if (!decode->IsDecoding()) {
        LogInfo(u"人为中断播放");
        return End();
    }
    last_drawn = GetDoubleTime();
    if (sound_held) {
        sound_held = false;
        if (audio->GetPlayerState() == AudioPlayerPaused) audio->Suspend();
    }
    switch (decode->TakeFrame(MovieDecode::FrameUpload::Bind<&TheoraMovie::UploadFrame>(this))) {
        case MovieDecode::FrameStep::Busy:
        case MovieDecode::FrameStep::Taken: break;
        case MovieDecode::FrameStep::Ended: LogInfo(u"影片解码结束!"); return End();
        case MovieDecode::FrameStep::Failed: return End();
    }
    frames->Draw();
}

bool TheoraMovie::OnKey(int) {
    if (!skip_by_key) return false;
    flow_state = end_state;
    return true;
}

bool TheoraMovie::OnMouse(int, int, uint32_t) {
    if (!skip_by_mouse) return false;
    flow_state = end_state;
    return true;
}

}  // namespace qel
