#pragma once
// Plays the kestrin program like a person at the keyboard: a copy of the program folder (the
// program, its Plug-Ins, and so its own log beside it) runs as a child process on a game folder,
// with its user files in a folder of the driver's; key presses and clicks go to its window
// through the X server's test extension, so they take the same way a real keyboard's do. The
// driver waits on the program's log, on files and on the process; every wait has a deadline.
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/ProgramEnd.h"

struct _XDisplay;

namespace kestrin_test {

class GameDriver {
public:
    // work: an empty folder the driver fills (program copy, user files, output).
    GameDriver(std::filesystem::path program_folder, std::filesystem::path game_folder, std::filesystem::path work);
    ~GameDriver();  // ends a program still running (killed) and closes the display
    GameDriver(const GameDriver&) = delete;
    GameDriver& operator=(const GameDriver&) = delete;

    // The folder the program's XDG_DATA_HOME points at; the game's user folder is below it.
    std::filesystem::path DataHome() const { return work_ / "appdata"; }
    std::filesystem::path UserFolder() const { return DataHome() / "Larkwood" / "Kestrin"; }
    std::filesystem::path LogPath() const { return work_ / "program" / "kestrin.Loginfo"; }
    // Standard output and error of the last run (sanitizer reports land here).
    std::filesystem::path OutputPath() const { return work_ / "output.txt"; }
    // Extra environment for the next start (added to the driver's own).
    void SetEnvironment(const std::string& name, const std::string& value) { extra_env_[name] = value; }

    // Starts the program and waits until its window is on the screen and has the keyboard focus.
    // False (with the reason in Error()) when it cannot start or no window comes in time.
    bool Start(std::chrono::milliseconds window_wait = std::chrono::seconds(20));
    bool IsRunning();
    // When the last start spawned the program.
    std::chrono::steady_clock::time_point StartTime() const { return start_time_; }
    // The running program's process id; -1 before a start.
    int Pid() const { return pid_; }
    // Waits for the program to end: its exit status, -1 when it was ended by a signal, -2 when
    // it is still running at the deadline (it keeps running); with what it wrote so far
    // (OutputPath: standard output and error together) as its standard error.
    ProgramEnd WaitForExit(std::chrono::milliseconds deadline);
    void Kill();

    // Log lines (the whole file, read again each call).
    std::vector<std::u16string> LogLines() const;
    // Waits until the log holds a line containing part at or after line index from; the index of
    // that line, or -1 at the deadline or when the program ended without it.
    int WaitForLogLine(const std::u16string& part, std::chrono::milliseconds deadline, int from = 0);
    // Waits until the file's modification time is later than since (or it comes into being when
    // since is the minimum).
    bool WaitForFileChange(const std::filesystem::path& file, std::filesystem::file_time_type since,
                           std::chrono::milliseconds deadline);

    // X key symbols (XK_Return and the like). A tap holds the key long enough for a frame that
    // polls the keyboard to see it down.
    void KeyDown(unsigned long keysym);
    void KeyUp(unsigned long keysym);
    void Tap(unsigned long keysym, std::chrono::milliseconds hold = std::chrono::milliseconds(120));
    // A click at (x, y) in the window's pixels: button 1 the left, 3 the right.
    void Click(int x, int y, unsigned button = 1);
    // A click where the pointer is.
    void PressButton(unsigned button = 1);
    // Gives the window the keyboard focus again and puts the pointer inside it.
    bool Focus();
    // Moves the pointer to (x, y) in the window's pixels (out of the way of hovered buttons).
    void MovePointer(int x, int y);
    // What the window shows, as a binary PPM picture (for a failure's record).
    bool SavePicture(const std::filesystem::path& file);
    // What the window shows, coarsely: the mean colour of each cell of a grid (RGB bytes, row by
    // row); empty when the window cannot be read.
    std::vector<unsigned char> Glance();
    // The pixels in the rectangle [left, right) x [top, bottom) whose channels each lie within
    // tolerance of the colour 0xRRGGBB; -1 when the window cannot be read.
    int CountPixelsNear(int left, int top, int right, int bottom, unsigned long rgb, int tolerance);
    // The same, in a picture read before (ReadPixels).
    static int CountPixelsNear(const std::vector<unsigned long>& pixels, int width, int height, int left, int top,
                               int right, int bottom, unsigned long rgb, int tolerance);
    // The pixels near the colour in each band of band_width columns of the rectangle, from left
    // to right, counted in one picture of the window; empty when the window cannot be read.
    std::vector<int> CountPixelsInBands(int left, int top, int right, int bottom, int band_width, unsigned long rgb,
                                        int tolerance);
    // The bands' difference as a share of their sum (0 for the same counts, 1 for none in common
    // or no pixels at all).
    static double BandsApart(const std::vector<int>& a, const std::vector<int>& b);
    // The share (0 to 1) of grid cells whose colours lie within tolerance of each other, channel
    // by channel; 0 for glances of different sizes.
    static double Likeness(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b,
                           int tolerance = 24);

    // The window's picture as 0xRRGGBB pixels, row by row; false when the window cannot be read.
    bool ReadPixels(std::vector<unsigned long>& pixels, int& width, int& height);

    const std::string& Error() const { return error_; }

private:
    bool CopyProgram();
    unsigned long FindWindow();

    std::filesystem::path program_folder_;
    std::filesystem::path game_folder_;
    std::filesystem::path work_;
    std::map<std::string, std::string> extra_env_;
    _XDisplay* display_ = nullptr;
    unsigned long window_ = 0;
    int pid_ = -1;
    std::chrono::steady_clock::time_point start_time_;
    int status_ = 0;
    bool ended_ = false;
    std::string error_;
};

void Pause(std::chrono::milliseconds time);

}  // namespace kestrin_test
