#pragma once
// qel::MovieDecode: the decode thread of a movie, its binding to the movie plug-in ("Cinevra",
// interface 2) and the frame memory it shares with drawing.
//
// Threads: while the decode thread runs, it alone calls the plug-in; the main thread calls it only
// before StartDecoding and after StopDecoding. Under the thread's own lock (its Mutex base) the
// decode thread copies each due frame into memory this object owns (RGB rows, or the three Y'CbCr
// planes with their records) together with the plug-in's end flag; the main thread reads only
// these, under the same lock (TakeFrame). Both sides only try the lock and never wait for it.
// UpdateMovie runs outside the lock.
//
// The plug-in and the movie's stream are outside input: sizes and plane records are checked
// before they size or address anything, and a frame that fails the checks ends the decoding.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

#include "engine/core/MethodBinding.h"
#include "engine/core/PlugInInterface.h"
#include "engine/core/Thread.h"

namespace qel {

class PlugIn;
class Stream;

// The largest side of a movie picture, the plug-in's own limit.
constexpr int32_t kMaxMovieSide = 8192;

// One plane of a frame copied out of the decoder: the plug-in's record, with data pointing into
// bytes, rows record.stride bytes apart; bytes holds stride x height bytes.
struct MovieFramePlane {
    MoviePlane record{};
    std::unique_ptr<uint8_t[]> bytes;
    size_t size = 0;
};

// A frame as the main thread sees it while it holds the lock: RGB rows (width x 3 bytes each, no
// padding) or the three planes with the picture's origin in the luma plane.
struct MovieFrame {
    const uint8_t* rgb = nullptr;
    size_t rgb_size = 0;
    const MovieFramePlane* planes = nullptr;  // Y', Cb, Cr; null on the RGB path
    int32_t picture_x = 0;
    int32_t picture_y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

class MovieDecode : public Thread {
public:
    // Loads the plug-in and asks it for its table; logs "加载影片解码插件失败！" when the library
    // does not load. HasTable tells whether the table came.
    MovieDecode();
    // Stops and joins the thread, closes the movie and releases the plug-in.
    ~MovieDecode() override;

    void Execute() override;

    bool HasTable() const { return table != nullptr; }
    // Opens the movie on the stream (which must outlive this object) and checks its size; false
    // with "取得影片基本信息失败" when it cannot be played.
    bool OpenMovie(Stream* stream);
    // Frames come as RGB rows converted by the plug-in; false, with a line, when that memory
    // cannot be had. Without it they come as planes. Called before StartDecoding, or while
    // decoding from inside TakeFrame's upload (under the lock): the next frame fetched is RGB.
    bool UseRGBFrames();
    bool IsRGBPath() const { return rgb_buffer != nullptr; }

    // Starts the decode thread at normal priority; false when no thread could be made.
    bool StartDecoding();
    // Asks the loop to end and joins the thread; a sleep in progress ends at once.
    void StopDecoding();

    // The decode loop goes on (it ends at the end of the movie or at a damaged frame).
    bool IsDecoding() const { return running.load(); }
    // The thread's body has returned.
    bool HasFinished() const { return finished.load(); }
    // The decode thread met a frame whose planes it could not use.
    bool HasBadFrame() const { return bad_frame.load(); }

    enum class FrameStep {
        Busy,    // the decode thread holds the lock: keep the last picture
        Taken,   // the lock was free; a waiting frame went to the upload
        Ended,   // the lock was free and the plug-in had reported the end of the movie
        Failed,  // the upload refused the frame
    };
    using FrameUpload = MethodBinding<bool(const MovieFrame& frame)>;
    // Main thread, while decoding: under TryLock, hands a waiting frame to upload (which runs
    // under the lock and must not keep the pointers) and reads the stored end flag.
    FrameStep TakeFrame(const FrameUpload& upload);

    // The clock the movie plays by (given to the plug-in when it takes one, "SetMovieClock"): the
    // engine's clock, held while the drawing side takes no frames. A movie that is not drawn (the
    // window lost the focus, or is minimised) does not run ahead of what the player has seen: once
    // no frame has been taken for kHeldAfter seconds the clock stands, and it goes on from there
    // at the next TakeFrame. Any thread.
    static constexpr double kHeldAfter = 0.2;
    double GetShownTime();

    int32_t GetWidth() const { return width; }
    int32_t GetHeight() const { return height; }
    int32_t GetFrameRate() const { return frame_rate; }
    const MoviePlugInInterface* GetTable() const { return table.get(); }
    void* GetHandle() const { return handle; }

private:
    // Decode thread, under the lock: copies the current frame; false for unusable planes.
    bool FetchFrame();
    bool CopyPlanes(const MoviePlane* source, int32_t picture_x, int32_t picture_y);
    bool CheckPlanes(const MoviePlane* source, int32_t picture_x, int32_t picture_y) const;
    // Main thread, at every TakeFrame: the time the clock stood still since the last one is
    // taken off it.
    void NoteDrawn();
    static double ShownClock(void* user);

    // Sleeps until the frame that may stay seconds is nearly due.
    void SleepFor(double seconds, double early);

    PlugIn* plugin = nullptr;
    std::unique_ptr<MoviePlugInInterface> table;
    void* handle = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t frame_rate = 0;

    std::atomic<bool> running{false};
    std::atomic<bool> finished{false};
    std::atomic<bool> bad_frame{false};

    std::mutex clock_lock;
    double last_drawn = 0;   // engine clock of the last TakeFrame (or of the start)
    double held_total = 0;   // seconds the clock stood still so far

    // Guarded by the lock.
    bool frame_ready = false;
    bool movie_end = false;
    std::unique_ptr<uint8_t[]> rgb_buffer;
    size_t rgb_size = 0;
    MovieFramePlane planes[3];
    bool have_planes = false;
    int32_t pic_x = 0;
    int32_t pic_y = 0;
};

}  // namespace qel
