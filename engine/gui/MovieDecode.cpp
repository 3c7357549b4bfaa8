#include "engine/gui/MovieDecode.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/core/Clock.h"
#include "engine/core/LogFrontEnds.h"
#include "engine/core/PlugIn.h"
#include "engine/core/Stream.h"

namespace qel {

namespace {

// A plane row is never longer than this: the widest frame plus a decoder's borders, with room.
constexpr int32_t kMaxPlaneStride = 2 * kMaxMovieSide;

// The stream callbacks handed to the plug-in; user is the movie's stream.
int32_t MovieSeek(void* user, int32_t position) {
    static_cast<Stream*>(user)->SetPosition(static_cast<int64_t>(position));
    return 0;
}

bool MovieIsStreamEnd(void* user) {
    const auto* stream = static_cast<const Stream*>(user);
    return stream->GetPosition() >= stream->GetSize();
}

int32_t MovieRead(void* user, void* buffer, int32_t size) { return static_cast<Stream*>(user)->Read(buffer, size); }

bool IsPlaneUsable(const MoviePlane& plane) {
    return plane.data != nullptr && plane.width > 0 && plane.height > 0 && plane.width <= kMaxPlaneStride &&
           plane.height <= kMaxPlaneStride && plane.stride >= plane.width && plane.stride <= kMaxPlaneStride;
}

bool SameRecord(const MoviePlane& a, const MoviePlane& b) {
    return a.width == b.width && a.height == b.height && a.stride == b.stride;
}

}  // namespace

MovieDecode::MovieDecode() {
    plugin = LoadPlugIn(u"Cinevra", 0);
    // The host hands back a plug-in also when its library did not load; it then has no version.
    if (plugin->version == 0) {
        LogError(u"加载影片解码插件失败！");
        return;
    }
    table = std::make_unique<MoviePlugInInterface>();
    if (!plugin->GetInterface(kMovieInterfaceVersion, table.get())) table.reset();
}

MovieDecode::~MovieDecode() {
    StopDecoding();
    if (table != nullptr && handle != nullptr) table->CloseMovie(handle);
    handle = nullptr;
    table.reset();
    ReleasePlugIn(plugin);
}

bool MovieDecode::OpenMovie(Stream* stream) {
    if (table == nullptr || stream == nullptr) return false;
    handle = table->OpenMovie(stream, MovieSeek, MovieIsStreamEnd, MovieRead);
    int32_t w = 0, h = 0, rate = 0;
    bool info = handle != nullptr && table->GetMovieInfo(handle, &w, &h, &rate);
    // The size decides every buffer and texture: nothing outside what the plug-in can decode.
    if (!info || w <= 0 || h <= 0 || w > kMaxMovieSide || h > kMaxMovieSide) {
        LogError(u"取得影片基本信息失败");
        return false;
    }
    width = w;
    height = h;
    frame_rate = rate;
    table->SetMovieReadSize(handle, 65536);
    auto* external = dynamic_cast<ExternalPlugIn*>(plugin);
    auto set_clock = external != nullptr
                         ? reinterpret_cast<SetMovieClockFunction>(external->module.FindFunction("SetMovieClock"))
                         : nullptr;
    if (set_clock != nullptr) set_clock(handle, &MovieDecode::ShownClock, this);
    return true;
}

double MovieDecode::ShownClock(void* user) { return static_cast<MovieDecode*>(user)->GetShownTime(); }

double MovieDecode::GetShownTime() {
    double now = GetDoubleTime();
    std::lock_guard<std::mutex> hold(clock_lock);
    if (now - last_drawn > kHeldAfter) now = last_drawn + kHeldAfter;
    return now - held_total;
}

void MovieDecode::NoteDrawn() {
    double now = GetDoubleTime();
    std::lock_guard<std::mutex> hold(clock_lock);
    if (now - last_drawn > kHeldAfter) held_total += now - last_drawn - kHeldAfter;
    last_drawn = now;
}

bool MovieDecode::UseRGBFrames() {
    size_t size = static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
    rgb_buffer.reset(new (std::nothrow) uint8_t[size]());
    if (rgb_buffer == nullptr) {
        LogError(u"分配影片画面缓冲<%d x %d>失败！", width, height);
        return false;
    }
    rgb_size = size;
    return true;
}

bool MovieDecode::StartDecoding() {
    if (handle == nullptr) return false;
    running = true;
    frame_ready = false;
    {
        std::lock_guard<std::mutex> hold(clock_lock);
        last_drawn = GetDoubleTime();
    }
    if (Start(ThreadPriority::Normal)) return true;
    running = false;
    return false;
}

void MovieDecode::StopDecoding() {
    running = false;
    Terminate();
}

void MovieDecode::Execute() {
    while (running.load() && !IsStopRequested()) {
        double t = table->UpdateMovie(handle);
        if (!(t >= 0)) {
            // The end: keep the plug-in's own word on it for the drawing side.
            if (TryLock()) {
                movie_end = table->IsMovieEnd(handle);
                Unlock();
            }
            break;
        }
        if (TryLock()) {
            bool fetched = FetchFrame();
            Unlock();
            if (!fetched) {
                bad_frame = true;
                break;
            }
            SleepFor(t, 0.01);
        } else {
            SleepFor(t * 0.5, 0.0);
        }
    }
    running = false;
    // Last: from here on nothing of this object is touched by the thread.
    finished = true;
}

void MovieDecode::SleepFor(double seconds, double early) {
    // Wakes the given time before the frame is due; with less left than that, it sleeps the rest,
    // so that the loop never spins on a frame that is about to go.
    double milliseconds = seconds > 0.01 ? (seconds - early) * 1000.0 : std::ceil(seconds * 1000.0);
    if (!(milliseconds >= 1.0)) return;
    Sleep(milliseconds >= 4294967295.0 ? 4294967295u : static_cast<uint32_t>(milliseconds));
}

bool MovieDecode::FetchFrame() {
    if (rgb_buffer != nullptr) {
        table->GetMovieFrameRGB(handle, rgb_buffer.get());
        frame_ready = true;
    } else {
        int32_t x = 0, y = 0;
        const MoviePlane* source = table->GetMovieFrameYUV(handle, &x, &y);
        if (source != nullptr) {
            if (!CopyPlanes(source, x, y)) return false;
            frame_ready = true;
        }
    }
    movie_end = table->IsMovieEnd(handle);
    return true;
}

bool MovieDecode::CheckPlanes(const MoviePlane* source, int32_t picture_x, int32_t picture_y) const {
    const MoviePlane& luma = source[0];
    for (int p = 0; p < 3; ++p) {
        if (!IsPlaneUsable(source[p])) return false;
    }
    // The picture lies inside the luma plane; chroma is half of it every way, so that one set of
    // texture coordinates addresses all three planes.
    if (picture_x < 0 || picture_y < 0 || picture_x > luma.width - width || picture_y > luma.height - height)
        return false;
    for (int p = 1; p < 3; ++p) {
        const MoviePlane& chroma = source[p];
        if (chroma.width * 2 != luma.width || chroma.height * 2 != luma.height || chroma.stride * 2 != luma.stride)
            return false;
    }
    if (!have_planes) return true;
    // A movie keeps its plane layout: the textures were sized by the first frame.
    for (int p = 0; p < 3; ++p) {
        if (!SameRecord(source[p], planes[p].record)) return false;
    }
    return picture_x == pic_x && picture_y == pic_y;
}

bool MovieDecode::CopyPlanes(const MoviePlane* source, int32_t picture_x, int32_t picture_y) {
    if (!CheckPlanes(source, picture_x, picture_y)) {
        LogInfo(u"影片画面的平面数据无效");
        return false;
    }
    for (int p = 0; p < 3; ++p) {
        const MoviePlane& from = source[p];
        MovieFramePlane& to = planes[p];
        size_t stride = static_cast<size_t>(from.stride);
        size_t rows = static_cast<size_t>(from.height);
        if (to.bytes == nullptr) {
            to.size = stride * rows;
            to.bytes.reset(new (std::nothrow) uint8_t[to.size]());
            if (to.bytes == nullptr) {
                to.size = 0;
                LogInfo(u"分配影片画面缓冲<%d x %d>失败！", from.stride, from.height);
                return false;
            }
        }
        // The last row is read only as far as its width: the decoder need not hold more.
        std::memcpy(to.bytes.get(), from.data, stride * (rows - 1) + static_cast<size_t>(from.width));
        to.record = from;
        to.record.data = to.bytes.get();
    }
    pic_x = picture_x;
    pic_y = picture_y;
    have_planes = true;
    return true;
}

MovieDecode::FrameStep MovieDecode::TakeFrame(const FrameUpload& upload) {
    NoteDrawn();
    if (!TryLock()) return FrameStep::Busy;
    FrameStep step = FrameStep::Taken;
    if (frame_ready) {
        MovieFrame frame;
        frame.width = width;
        frame.height = height;
        if (rgb_buffer != nullptr) {
            frame.rgb = rgb_buffer.get();
            frame.rgb_size = rgb_size;
        } else {
            frame.planes = planes;
            frame.picture_x = pic_x;
            frame.picture_y = pic_y;
        }
        if (upload.IsSet() && !upload(frame)) step = FrameStep::Failed;
        frame_ready = false;
    }
    if (step != FrameStep::Failed && movie_end) step = FrameStep::Ended;
    Unlock();
    return step;
}

}  // namespace qel
