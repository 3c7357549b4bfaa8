/*
 * Runs a copy of the kestrin program as a child process and plays it through the X server. Start
 * opens the display once and keeps it, copies the program into the work folder, spawns it with its
 * XDG folders pointed into that folder, and then polls until it finds the program's window and
 * focuses it. Input and pixel calls act on that window and return early or fail before a window is
 * found. IsRunning reaps the child and records its status; Kill, WaitForExit and every wait read
 * that state. Every wait polls at kPoll until its deadline.
 */
#include "tests/sample/GameDriver.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <cstring>
#include <thread>

#include "support/LogFile.h"

// The parent's environment, which Start copies into the child's before overriding some names.
extern char** environ;

namespace kestrin_test {

namespace {

using Clock = std::chrono::steady_clock;

// The poll interval of every wait: short against a frame, long against a log write.
constexpr std::chrono::milliseconds kPoll(25);

bool Contains(const std::u16string& line, const std::u16string& part) { return line.find(part) != std::u16string::npos; }

// Hard links where the file system allows them (the ASan program is large), copies elsewhere.
void LinkOrCopy(const std::filesystem::path& from, const std::filesystem::path& to) {
    // create_hard_link reports through the error code and does not throw, for example across file
    // systems or onto an existing file; copy_file then throws on failure, and CopyProgram catches
    // that.
    std::error_code failed;
    std::filesystem::create_hard_link(from, to, failed);
    if (failed) std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

// The program's window goes when the program ends, maybe between two requests about it: such an
// error fails that request (the caller sees no window or no picture) instead of ending the test.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

}  // namespace

// Blocks the calling thread; every wait and every input step paces itself with it.
void Pause(std::chrono::milliseconds time) { std::this_thread::sleep_for(time); }

GameDriver::GameDriver(std::filesystem::path program_folder, std::filesystem::path game_folder,
                       std::filesystem::path work)
    : program_folder_(std::move(program_folder)), game_folder_(std::move(game_folder)), work_(std::move(work)) {}

// Kill reaps a child that is still running, so no zombie outlives the driver.
GameDriver::~GameDriver() {
    Kill();
    if (display_ != nullptr) XCloseDisplay(display_);
}

// An existing copy of the program counts as done, so a later Start reuses it and does not copy the
// Plug-Ins again; the log lands in this copy's folder (LogPath).
bool GameDriver::CopyProgram() {
    const std::filesystem::path copy = work_ / "program";
    std::error_code failed;
    if (std::filesystem::exists(copy / "kestrin")) return true;
    std::filesystem::create_directories(copy / "Plug-Ins", failed);
    if (failed) return false;
    try {
        LinkOrCopy(program_folder_ / "kestrin", copy / "kestrin");
        for (const auto& entry : std::filesystem::directory_iterator(program_folder_ / "Plug-Ins"))
            if (entry.is_regular_file()) LinkOrCopy(entry.path(), copy / "Plug-Ins" / entry.path().filename());
    } catch (const std::filesystem::filesystem_error& error) {
        // Kept so that Start leaves this reason in place of its generic message.
        error_ = error.what();
        return false;
    }
    return true;
}

// Kill comes first, so a second Start ends the previous run before spawning a new one.
bool GameDriver::Start(std::chrono::milliseconds window_wait) {
    Kill();
    if (display_ == nullptr) {
        // Installed before the display opens; the handler applies to the whole process, so an X
        // error on a vanished window fails only that request.
        XSetErrorHandler(&IgnoreError);
        display_ = XOpenDisplay(nullptr);
        int event = 0, error = 0, major = 0, minor = 0;
        // All input goes through XTest, so a display without that extension cannot drive the
        // program.
        if (display_ == nullptr || !XTestQueryExtension(display_, &event, &error, &major, &minor)) {
            error_ = "no X server with the test extension (DISPLAY); run under xvfb-run";
            return false;
        }
    }
    if (!CopyProgram()) {
        if (error_.empty()) error_ = "cannot copy the program folder";
        return false;
    }
    const std::filesystem::path runtime = work_ / "runtime";
    std::filesystem::create_directories(runtime);
    // The XDG base directory rules ask for a runtime folder that only its owner can use.
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    std::filesystem::create_directories(DataHome());
    // Removing the old log means WaitForLogLine, which searches from index 0 by default, sees only
    // this run's lines.
    std::filesystem::remove(LogPath());

    // A map keeps one value per name, so each later assignment replaces an inherited one; for
    // example, a parent XDG_DATA_HOME gives way to DataHome(), and extra_env_ overrides
    // everything.
    std::map<std::string, std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const char* equals = std::strchr(*entry, '=');
        // The split is at the first '=', so a value may itself contain '='; an entry without any
        // '=' is dropped.
        if (equals != nullptr) env[std::string(*entry, static_cast<std::size_t>(equals - *entry))] = equals + 1;
    }
    env["XDG_DATA_HOME"] = DataHome().string();
    env["XDG_STATE_HOME"] = (work_ / "state").string();
    env["XDG_RUNTIME_DIR"] = runtime.string();  // the single-instance lock of this run alone
    for (const auto& [name, value] : extra_env_) env[name] = value;
    // envp points into these strings, so they must outlive posix_spawn below.
    std::vector<std::string> texts;
    for (const auto& [name, value] : env) texts.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& text : texts) envp.push_back(text.data());
    envp.push_back(nullptr);

    std::string program = (work_ / "program" / "kestrin").string();
    std::string game = game_folder_.string();
    char* argv[] = {program.data(), game.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // O_APPEND without O_TRUNC means output.txt is never cleared, so each run's output is added
    // after the previous run's. The dup2 below sends standard error to the same file.
    posix_spawn_file_actions_addopen(&actions, 1, OutputPath().c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    start_time_ = Clock::now();
    // posix_spawn returns its error number instead of setting errno, which is why strerror takes
    // result.
    int result = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) {
        error_ = std::string("cannot start the program: ") + std::strerror(result);
        return false;
    }
    pid_ = pid;
    ended_ = false;
    window_ = 0;
    // The loop ends early once the child has exited; Focus failing on a window that is not yet
    // viewable makes the loop try again.
    const auto deadline = Clock::now() + window_wait;
    while (Clock::now() < deadline && IsRunning()) {
        window_ = FindWindow();
        if (window_ != 0 && Focus()) return true;
        Pause(kPoll);
    }
    error_ = IsRunning() ? "the program showed no window in time" : "the program ended before it showed a window";
    return false;
}

// The mapped top-level window whose owner (the property SDL sets) is the child process.
unsigned long GameDriver::FindWindow() {
    // With only_if_exists set to True, the atom is None until some client has created it, so the
    // search yields 0 and Start keeps polling.
    const Atom pid_atom = XInternAtom(display_, "_NET_WM_PID", True);
    if (pid_atom == None) return 0;
    Window root = DefaultRootWindow(display_), parent = 0, *children = nullptr;
    unsigned int count = 0;
    // Only direct children of the root are searched.
    if (!XQueryTree(display_, root, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        // A single 32-bit CARDINAL is requested; Xlib returns format-32 data as longs, hence the
        // read as unsigned long.
        if (XGetWindowProperty(display_, children[i], pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                               &after, &data) == Success &&
            data != nullptr) {
            XWindowAttributes attributes;
            // Only a mapped, viewable window qualifies, so a window that exists but is not yet
            // shown is skipped.
            if (items == 1 && format == 32 && static_cast<int>(*reinterpret_cast<unsigned long*>(data)) == pid_ &&
                XGetWindowAttributes(display_, children[i], &attributes) && attributes.map_state == IsViewable)
                found = children[i];
        }
        // Xlib allocates data even when the checks fail, so it is freed on every path.
        if (data != nullptr) XFree(data);
    }
    if (children != nullptr) XFree(children);
    return found;
}

bool GameDriver::Focus() {
    if (window_ == 0) return false;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display_, window_, &attributes) || attributes.map_state != IsViewable) return false;
    int x = 0, y = 0;
    Window child = 0;
    // The pointer inside, in a corner where no button lies (a hovered button takes the keys).
    XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), 2, 2,
                          &x, &y, &child);
    // The pointer's place is translated first, since XTestFakeMotionEvent takes root coordinates;
    // screen -1 means the current screen.
    XRaiseWindow(display_, window_);
    XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    // XSync flushes the requests and waits for the server, so raise, focus and motion have
    // happened before this returns.
    XSync(display_, False);
    return true;
}

bool GameDriver::ReadPixels(std::vector<unsigned long>& pixels, int& width, int& height) {
    XWindowAttributes attributes;
    if (window_ == 0 || !XGetWindowAttributes(display_, window_, &attributes)) return false;
    // Returns null when the window is gone or not viewable; the installed error handler keeps that
    // from ending the test.
    XImage* image = XGetImage(display_, window_, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    width = image->width;
    height = image->height;
    pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels[static_cast<std::size_t>(y * width + x)] = XGetPixel(image, x, y) & 0xFFFFFF;
    XDestroyImage(image);
    return true;
}

bool GameDriver::SavePicture(const std::filesystem::path& file) {
    std::vector<unsigned long> pixels;
    int width = 0, height = 0;
    if (!ReadPixels(pixels, width, height)) return false;
    std::ofstream out(file, std::ios::binary);
    // Binary PPM: a header with the size and a maximum of 255, then three bytes per pixel, red
    // first, row by row.
    out << "P6\n" << width << " " << height << "\n255\n";
    for (unsigned long pixel : pixels) {
        const char rgb[3] = {char(pixel >> 16 & 0xFF), char(pixel >> 8 & 0xFF), char(pixel & 0xFF)};
        out.write(rgb, 3);
    }
    // False when any of the writes failed.
    return bool(out);
}

std::vector<unsigned char> GameDriver::Glance() {
    constexpr int kCell = 25;  // 32 x 24 cells on the 800 x 600 window
    std::vector<unsigned long> pixels;
    int width = 0, height = 0;
    std::vector<unsigned char> cells;
    if (!ReadPixels(pixels, width, height)) return cells;
    // Only whole cells are counted; a window 810 pixels wide still gives 32 columns, and its last
    // 10 pixels are ignored.
    for (int top = 0; top + kCell <= height; top += kCell) {
        for (int left = 0; left + kCell <= width; left += kCell) {
            unsigned long sum[3] = {};
            for (int y = top; y < top + kCell; ++y) {
                for (int x = left; x < left + kCell; ++x) {
                    const unsigned long pixel = pixels[static_cast<std::size_t>(y * width + x)];
                    sum[0] += pixel >> 16 & 0xFF;
                    sum[1] += pixel >> 8 & 0xFF;
                    sum[2] += pixel & 0xFF;
                }
            }
            // Each sum is at most 255 × 625, so dividing by 625 gives a mean that fits in a byte.
            for (unsigned long channel : sum) cells.push_back(static_cast<unsigned char>(channel / (kCell * kCell)));
        }
    }
    return cells;
}

int GameDriver::CountPixelsNear(int left, int top, int right, int bottom, unsigned long rgb, int tolerance) {
    std::vector<unsigned long> pixels;
    int width = 0, height = 0;
    if (!ReadPixels(pixels, width, height)) return -1;
    return CountPixelsNear(pixels, width, height, left, top, right, bottom, rgb, tolerance);
}

int GameDriver::CountPixelsNear(const std::vector<unsigned long>& pixels, int width, int height, int left, int top,
                                int right, int bottom, unsigned long rgb, int tolerance) {
    int count = 0;
    // The rectangle is clamped to the picture; a left of -10 starts at 0, and an empty or inverted
    // rectangle counts 0.
    for (int y = std::max(top, 0); y < std::min(bottom, height); ++y) {
        for (int x = std::max(left, 0); x < std::min(right, width); ++x) {
            const unsigned long pixel = pixels[static_cast<std::size_t>(y * width + x)];
            bool close = true;
            // Shifts 16, 8 and 0 cover red, green and blue, and all three must lie within
            // tolerance. Against 0xFFFFFF with tolerance 24, 0xE8F0FF passes, since 255 − 232 =
            // 23.
            for (int shift = 0; shift <= 16; shift += 8)
                close = close && std::abs(int(pixel >> shift & 0xFF) - int(rgb >> shift & 0xFF)) <= tolerance;
            if (close) ++count;
        }
    }
    return count;
}

std::vector<int> GameDriver::CountPixelsInBands(int left, int top, int right, int bottom, int band_width,
                                                unsigned long rgb, int tolerance) {
    std::vector<int> bands;
    std::vector<unsigned long> pixels;
    int width = 0, height = 0;
    if (band_width < 1 || !ReadPixels(pixels, width, height)) return bands;
    // Only whole bands are counted: for 30 to 770 with width 20 that makes 37 bands, and a right
    // of 775 would leave its last 5 columns out.
    for (int band = left; band + band_width <= right; band += band_width)
        bands.push_back(CountPixelsNear(pixels, width, height, band, top, band + band_width, bottom, rgb, tolerance));
    return bands;
}

double GameDriver::BandsApart(const std::vector<int>& a, const std::vector<int>& b) {
    double apart = 0, sum = 0;
    // Only the common prefix is compared. {10,10} against {12,8} gives 4/40 = 0.1; {10,0} against
    // {0,10} gives 20/20 = 1; all-zero or empty counts give 1.0.
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        apart += std::abs(a[i] - b[i]);
        sum += a[i] + b[i];
    }
    return sum > 0 ? apart / sum : 1.0;
}

double GameDriver::Likeness(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, int tolerance) {
    if (a.empty() || a.size() != b.size()) return 0;
    std::size_t alike = 0;
    // Each cell is three bytes, and a cell is alike only if all three channels are within
    // tolerance; the share divides by the number of cells, 768 for an 800 × 600 glance.
    for (std::size_t i = 0; i + 2 < a.size(); i += 3) {
        bool close = true;
        for (std::size_t c = 0; c < 3; ++c) close = close && std::abs(int(a[i + c]) - int(b[i + c])) <= tolerance;
        if (close) ++alike;
    }
    return double(alike) / double(a.size() / 3);
}

bool GameDriver::IsRunning() {
    // Once ended_ is set, waitpid is not called again, because the child has already been reaped.
    if (pid_ < 0 || ended_) return false;
    int status = 0;
    pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
        ended_ = true;
        // An exit by a signal records -1. A waitpid error returns false without setting ended_.
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return false;
    }
    return done == 0;
}

ProgramEnd GameDriver::WaitForExit(std::chrono::milliseconds deadline) {
    const auto end = Clock::now() + deadline;
    while (IsRunning()) {
        // At the deadline the program is left running and the result is -2.
        if (Clock::now() >= end) return EndWith(-2, OutputPath());
        Pause(kPoll);
    }
    // ended_ is false here only when waitpid failed, which gives -1.
    return EndWith(ended_ ? status_ : -1, OutputPath());
}

void GameDriver::Kill() {
    if (IsRunning()) {
        // The blocking waitpid after SIGKILL reaps the child; the status is recorded as -1, as for
        // any signal.
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        ended_ = true;
        status_ = -1;
    }
}

std::vector<std::u16string> GameDriver::LogLines() const { return qel::test::LogFileLines(LogPath()); }

// The returned index lets a caller pass index + 1 as from to find a later occurrence; a negative
// from counts as 0.
int GameDriver::WaitForLogLine(const std::u16string& part, std::chrono::milliseconds deadline, int from) {
    const auto end = Clock::now() + deadline;
    for (;;) {
        // Read once more after the program ended: its last lines may have come meanwhile.
        const bool running = IsRunning();
        std::vector<std::u16string> lines = LogLines();
        for (std::size_t i = static_cast<std::size_t>(from < 0 ? 0 : from); i < lines.size(); ++i)
            if (Contains(lines[i], part)) return static_cast<int>(i);
        // running was taken before the read, so lines written just before the program ended are
        // still searched once.
        if (!running || Clock::now() >= end) return -1;
        Pause(kPoll);
    }
}

bool GameDriver::WaitForFileChange(const std::filesystem::path& file, std::filesystem::file_time_type since,
                                   std::chrono::milliseconds deadline) {
    const auto end = Clock::now() + deadline;
    for (;;) {
        std::error_code missing;
        auto time = std::filesystem::last_write_time(file, missing);
        // A missing file fails last_write_time through the error code, so the wait goes on until
        // the file appears; with since at the minimum, any file that exists counts.
        if (!missing && time > since) return true;
        // It also gives up once the program has ended, since nothing else will write the file.
        if (!IsRunning() || Clock::now() >= end) return false;
        Pause(kPoll);
    }
}

void GameDriver::KeyDown(unsigned long keysym) {
    if (display_ == nullptr) return;
    XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, keysym), True, CurrentTime);
    XSync(display_, False);
}

void GameDriver::KeyUp(unsigned long keysym) {
    if (display_ == nullptr) return;
    XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, keysym), False, CurrentTime);
    XSync(display_, False);
}

// The pause after the release keeps the next tap apart from this one.
void GameDriver::Tap(unsigned long keysym, std::chrono::milliseconds hold) {
    KeyDown(keysym);
    Pause(hold);
    KeyUp(keysym);
    Pause(hold);
}

void GameDriver::MovePointer(int x, int y) {
    if (display_ == nullptr || window_ == 0) return;
    int root_x = 0, root_y = 0;
    Window child = 0;
    XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), x, y, &root_x, &root_y, &child);
    XTestFakeMotionEvent(display_, -1, root_x, root_y, CurrentTime);
    XSync(display_, False);
}

void GameDriver::Click(int x, int y, unsigned button) {
    if (display_ == nullptr || window_ == 0) return;
    MovePointer(x, y);
    // The pause lets the program see the pointer at its new place before the press lands there.
    Pause(std::chrono::milliseconds(80));
    PressButton(button);
}

// Press and release are each flushed and followed by 80 ms, so even a program that polls once per
// frame sees the button held down.
void GameDriver::PressButton(unsigned button) {
    if (display_ == nullptr) return;
    XTestFakeButtonEvent(display_, button, True, CurrentTime);
    XSync(display_, False);
    Pause(std::chrono::milliseconds(80));
    XTestFakeButtonEvent(display_, button, False, CurrentTime);
    XSync(display_, False);
    Pause(std::chrono::milliseconds(80));
}

}  // namespace kestrin_test
