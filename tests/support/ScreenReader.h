#pragma once
// The suite's test window as the X server shows it, for tests that show it: found by its title,
// raised, and read whole as RGB bytes, top row first. Header-only; include it after every other
// header (the window system's macros would change their names) and link X11.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace qel::test {

class ScreenReader {
public:
    ScreenReader() : display_(XOpenDisplay(nullptr)) {
        if (display_ == nullptr) return;
        // The program's one top-level window with the suite's title.
        Window root = DefaultRootWindow(display_), parent = 0, *children = nullptr;
        unsigned int count = 0;
        // A window can go between the listing and the asking of its name: Xlib's own handler
        // would end the program for that error, which is not the test's.
        const XErrorHandler before = XSetErrorHandler(IgnoreError);
        if (XQueryTree(display_, root, &root, &parent, &children, &count)) {
            for (unsigned int i = 0; i < count && window_ == 0; ++i) {
                char* name = nullptr;
                if (XFetchName(display_, children[i], &name) && name != nullptr) {
                    if (std::string(name) == "Kestrin tests") window_ = children[i];
                    XFree(name);
                }
            }
            if (children != nullptr) XFree(children);
        }
        XSync(display_, False);
        XSetErrorHandler(before);
    }
    ~ScreenReader() {
        if (display_ != nullptr) XCloseDisplay(display_);
    }
    ScreenReader(const ScreenReader&) = delete;
    ScreenReader& operator=(const ScreenReader&) = delete;

    // Waits (a counted number of looks) until the shown window can be read; false when it never can.
    bool WaitViewable() {
        if (window_ == 0) return false;
        XRaiseWindow(display_, window_);
        for (int look = 0; look < 500; ++look) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display_, window_, &attributes) && attributes.map_state == IsViewable) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    std::vector<uint8_t> Read() {
        constexpr int kWidth = 800, kHeight = 600;  // the test window's client size
        std::vector<uint8_t> rgb;
        XSync(display_, False);
        XImage* image = XGetImage(display_, window_, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
        if (image == nullptr) return rgb;
        rgb.reserve(size_t(kWidth) * kHeight * 3);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                rgb.push_back(uint8_t(pixel >> 16)), rgb.push_back(uint8_t(pixel >> 8)), rgb.push_back(uint8_t(pixel));
            }
        XDestroyImage(image);
        return rgb;
    }

    // Read until it shows expected (the X server shows what another connection sent in its own
    // time, later on a loaded machine); the last read. The wait only catches a window that never
    // shows it: once a read has not matched at all, later reads are not waited for, so that a
    // failing test ends soon.
    std::vector<uint8_t> ReadExpecting(const std::vector<uint8_t>& expected) {
        std::vector<uint8_t> read = Read();
        for (int again = 0; again < patience_ && read != expected; ++again) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            read = Read();
        }
        if (read != expected) patience_ = 0;
        return read;
    }

private:
    static int IgnoreError(Display*, XErrorEvent*) { return 0; }

    Display* display_ = nullptr;
    Window window_ = 0;
    int patience_ = 5000;  // reads 2 ms apart: ten seconds at the least
};

}  // namespace qel::test
