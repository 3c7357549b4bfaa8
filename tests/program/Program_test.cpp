// The kestrin program of build/bin on a game folder made in code (no voices, no logo): it starts,
// shows the title, ends cleanly when told to quit after a number of frames and leaves the user
// files behind, also when its window lost the focus (whatever the settings do without it) or its X
// server goes away under it (a message box up or not); without a game folder it fails at once with
// status 1, when the game cannot start it says why and where the log is, an option or a second
// argument gets the usage line, and a story script that cannot go on ends it with status 3 and a
// line that names the script (one whose main comes to its end is said on the console).
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/TDFNode.h"
#include "engine/platform/FileLock.h"
#include "engine/platform/HostPath.h"
#include "engine/platform/Utf8.h"
#include "sample/GameDriver.h"
#include "support/LogFile.h"
#include "support/OwnXServer.h"
#include "support/ProgramEnd.h"
#include "support/SoundFixtures.h"
#include "support/TempFolder.h"

// Last: the X headers define names (None, Bool, Status) that clash with the rest.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// The line the program writes when it finds its X server gone.
const std::u16string kDisplayLost = u"与显示服务器的连接已断开！";

bool HasLine(const std::vector<std::u16string>& lines, const std::u16string& text) {
    for (const std::u16string& line : lines)
        if (line == text) return true;
    return false;
}

// A command of the shell, started and not waited for, its standard error to the descriptor.
pid_t StartCommand(const std::string& command, int errors) {
    pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0);  // a group of its own: a hung child and what it forked end together
        if (errors >= 0) dup2(errors, 2);
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return child;
}

// The same with its standard error to the file.
pid_t StartCommand(const std::string& command, const std::filesystem::path& errors_file) {
    const int errors = open(errors_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const pid_t child = StartCommand(command, errors);
    if (errors >= 0) close(errors);
    return child;
}

using kestrin_test::OwnXServer;

// A window of the program can go between the listing of the windows and the asking of its name
// (the hidden one the video's start makes and destroys): the error that gives is not the test's.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

// Whether a top-level window of that title is on the display.
bool HasWindow(Display* display, const std::string& title) {
    Window root_back = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    bool found = false;
    if (XQueryTree(display, DefaultRootWindow(display), &root_back, &parent, &children, &count) == 0) return false;
    for (unsigned i = 0; i < count && !found; ++i) {
        XTextProperty name{};
        if (XGetWMName(display, children[i], &name) == 0) continue;
        found = name.value != nullptr && std::string(reinterpret_cast<char*>(name.value), name.nitems) == title;
        XFree(name.value);
    }
    XFree(children);
    return found;
}

// Waits for the end of a child of StartCommand, a minute at most (a guard that only a hang
// reaches: then it is killed). How it ended (status -1 when it hung or did not exit), with the
// standard error that the file holds.
kestrin_test::ProgramEnd EndUnlessHung(pid_t child, const std::filesystem::path& errors_file) {
    for (int wait = 0; wait < 6000; ++wait) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) return kestrin_test::EndOf(status, errors_file);
        usleep(10000);
    }
    kill(-child, SIGKILL);
    waitpid(child, nullptr, 0);
    return kestrin_test::EndWith(-1, errors_file);
}

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* bin = std::getenv("KESTRIN_BIN_DIR");
        ASSERT_NE(bin, nullptr);
        program_ = std::filesystem::path(bin) / "kestrin";
        game_ = folder_.Path() / "game";
        std::filesystem::create_directories(game_ / "Data.KAR");
        std::filesystem::create_directories(game_ / "Local.KAR");
    }

    // The program's command, its standard output to nowhere.
    std::string Command(const std::string& arguments) const {
        return "cd '" + folder_.Path().string() + "' && XDG_DATA_HOME='" + (folder_.Path() / "appdata").string() +
               "' KESTRIN_QUIT_AFTER_FRAMES=30 '" + program_.string() + "' " + arguments + " >/dev/null";
    }
    // The file of the standard error of the commands run below.
    std::filesystem::path ErrorsFile() const { return folder_.Path() / "stderr.txt"; }
    kestrin_test::ProgramEnd RunCommand(const std::string& command) const {
        return kestrin_test::RunShell(command, ErrorsFile());
    }
    pid_t StartCommand(const std::string& command) const { return ::StartCommand(command, ErrorsFile()); }
    kestrin_test::ProgramEnd EndUnlessHung(pid_t child) const { return ::EndUnlessHung(child, ErrorsFile()); }

    // The start of the command of a program whose X server the test stops under it: its display,
    // and the leak checker's suppressions of the sanitizer build with those of what the loss
    // leaves in the window system's libraries (one file: the checker reads one).
    std::string OnServerToBeLost(const OwnXServer& server) const {
        const char* source = std::getenv("KESTRIN_SOURCE_DIR");
        const std::filesystem::path both = folder_.Path() / "lsan_lost_display.supp";
        if (source != nullptr && !std::filesystem::exists(both)) {
            std::ofstream out(both);
            for (const char* name : {"lsan.supp", "lsan_lost_display.supp"})
                out << std::ifstream(std::filesystem::path(source) / "tests" / "support" / name).rdbuf();
        }
        return "export DISPLAY=" + server.Display() + " LSAN_OPTIONS='suppressions=" + both.string() +
               ":print_suppressions=0'; ";
    }

    kestrin_test::TempFolder folder_;
    std::filesystem::path program_;
    std::filesystem::path game_;
};

TEST_F(ProgramTest, RunsTheGameToTheTitleAndWritesTheUserFiles) {
    const std::filesystem::path log_file = program_.parent_path() / "kestrin.Loginfo";  // beside the program
    std::filesystem::remove(log_file);
    EXPECT_EQ(RunCommand(Command("'" + game_.string() + "'")), 0);
    const std::filesystem::path user = folder_.Path() / "appdata" / "Larkwood" / "Kestrin";
    EXPECT_TRUE(std::filesystem::is_directory(user / "History"));
    EXPECT_TRUE(std::filesystem::exists(user / "Config.TDF"));
    EXPECT_TRUE(std::filesystem::exists(user / "Game.TDF"));
    std::vector<std::u16string> lines = qel::test::LogFileLines(log_file);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(HasLine(lines, u"OpenGL 初始化完成！"));
    EXPECT_TRUE(HasLine(lines, u"播放音乐<BGM\\bgm27.ogg>失败！"));  // the title asked for its music
    EXPECT_EQ(lines.back(), u"关闭日志!");
}

// The title's music plays (on its own thread) when the X server ends: the program goes down as at
// a quit, with status 0, the user files written and the log closed.
TEST_F(ProgramTest, LosingTheXServerEndsTheGameAsAQuitDoes) {
    const std::filesystem::path log_file = program_.parent_path() / "kestrin.Loginfo";
    std::filesystem::remove(log_file);
    std::filesystem::create_directories(game_ / "Data.KAR" / "BGM");
    const qel::test::SoundBytes music = qel::test::EncodeVorbis(qel::test::MakeTone(22050, 1, 22050), 1, 22050);
    std::ofstream(game_ / "Data.KAR" / "BGM" / "bgm27.ogg", std::ios::binary)
        .write(reinterpret_cast<const char*>(music.data()), std::streamsize(music.size()));
    OwnXServer server;
    ASSERT_FALSE(server.Display().empty());
    // Without the loss seen, the program would still end after its frames.
    std::string command = Command("'" + game_.string() + "'");
    command.replace(command.find("KESTRIN_QUIT_AFTER_FRAMES=30"), 28, "KESTRIN_QUIT_AFTER_FRAMES=20000");
    const pid_t program = StartCommand(OnServerToBeLost(server) + command);
    ASSERT_GT(program, 0);
    // The decoder is loaded when the title starts its music.
    bool playing = false;
    for (int wait = 0; wait < 3000 && !playing; ++wait) {
        for (const std::u16string& line : qel::test::LogFileLines(log_file))
            playing = playing || line.find(u"Audio.VorbisOGG") != std::u16string::npos;
        if (!playing) usleep(10000);
    }
    EXPECT_TRUE(playing);
    server.Stop();
    EXPECT_EQ(EndUnlessHung(program), 0);
    const std::filesystem::path user = folder_.Path() / "appdata" / "Larkwood" / "Kestrin";
    EXPECT_TRUE(std::filesystem::exists(user / "Config.TDF"));
    EXPECT_TRUE(std::filesystem::exists(user / "Game.TDF"));
    std::vector<std::u16string> lines = qel::test::LogFileLines(log_file);
    ASSERT_FALSE(lines.empty());
    EXPECT_FALSE(HasLine(lines, u"播放音乐<BGM\\bgm27.ogg>失败！"));
    EXPECT_TRUE(HasLine(lines, kDisplayLost));
    EXPECT_EQ(lines.back(), u"关闭日志!");
}

// The X server ends while the program starts, before its window shows: once the video has started
// (the display's names are in the log) or at a moment after the start. The start ends, as a start
// that cannot make its window (status 1) or, when the window came first, as a quit (0); neither
// hangs nor crashes. With the video started the loss is in the log, which is closed.
TEST_F(ProgramTest, LosingTheXServerBeforeTheWindowShowsEndsTheStart) {
    const int kVideoStarted = -1;
    const int moments[] = {kVideoStarted, 100, 200, 300, 400, 500, 600, 700, 800, 900};  // ms after the start
    const std::filesystem::path log_file = program_.parent_path() / "kestrin.Loginfo";
    for (int moment : moments) {
        SCOPED_TRACE(moment);
        std::filesystem::remove(log_file);
        OwnXServer server;
        ASSERT_FALSE(server.Display().empty());
        std::string command = Command("'" + game_.string() + "'");
        command.replace(command.find("KESTRIN_QUIT_AFTER_FRAMES=30"), 28, "KESTRIN_QUIT_AFTER_FRAMES=20000");
        command.insert(command.find("&& ") + 3, "exec env ");  // the child is the program
        const pid_t program = StartCommand(OnServerToBeLost(server) + command);
        ASSERT_GT(program, 0);
        if (moment == kVideoStarted) {
            // Read each millisecond, for a minute at most: a start on a busy machine takes longer.
            bool started = false;
            for (int wait = 0; wait < 60000 && !started; ++wait) {
                for (const std::u16string& line : qel::test::LogFileLines(log_file))
                    started = started || line.rfind(u"显示设备: ", 0) == 0;
                if (!started) usleep(1000);
            }
            EXPECT_TRUE(started);
        } else {
            usleep(useconds_t(moment) * 1000);
        }
        server.Stop();
        const kestrin_test::ProgramEnd end = EndUnlessHung(program);
        EXPECT_TRUE(end == 0 || end == 1) << end;
        if (moment == kVideoStarted) {
            std::vector<std::u16string> lines = qel::test::LogFileLines(log_file);
            ASSERT_FALSE(lines.empty());
            EXPECT_TRUE(HasLine(lines, kDisplayLost));
            EXPECT_EQ(lines.back(), u"关闭日志!");
        }
    }
}

// No session bus named (no runtime folder, no bus address), as in a container or a root shell:
// the video's start may fork the bus's launcher, and the program still starts and ends, each time.
TEST_F(ProgramTest, StartsWhereNoSessionBusIsNamed) {
    for (int run = 0; run < 12; ++run) {
        SCOPED_TRACE(run);
        // The single-instance lock then lies in the temporary folder: this test's own.
        const pid_t program = StartCommand("unset XDG_RUNTIME_DIR DBUS_SESSION_BUS_ADDRESS; export TEMP='" +
                                           folder_.Path().string() + "' TMPDIR='" + folder_.Path().string() +
                                           "'; " + Command("'" + game_.string() + "'"));
        ASSERT_GT(program, 0);
        ASSERT_EQ(EndUnlessHung(program), 0);
    }
}

// A message box is up when the X server ends: over the game window (the start-up warning of the
// software renderer), or before the window exists (damaged settings without a good copy). Nobody
// can answer the box then: it ends with the display, and the program goes down its own way, as
// at a quit with the window made (the exit saves written) or as a start that cannot make its
// window before, the log closed and no lock of the user files held.
TEST_F(ProgramTest, LosingTheXServerWithAMessageBoxUpEndsTheGame) {
    struct Case {
        const char* when;
        bool damaged_settings;
        int status;
        std::vector<const char*> files;  // in the user folder after the end
    };
    const Case cases[] = {
        {"over the game window", false, 0, {"Config.TDF", "Game.TDF"}},
        {"before the game window", true, 1, {"Config.TDF.damaged"}},
    };
    const std::filesystem::path log_file = program_.parent_path() / "kestrin.Loginfo";
    const std::filesystem::path user = folder_.Path() / "appdata" / "Larkwood" / "Kestrin";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        std::filesystem::remove(log_file);
        std::filesystem::remove_all(folder_.Path() / "appdata");
        if (c.damaged_settings) {
            std::filesystem::create_directories(user);
            std::ofstream(user / "Config.TDF") << "xx";
        }
        OwnXServer server;
        ASSERT_FALSE(server.Display().empty());
        std::string command = Command("'" + game_.string() + "'");
        command.replace(command.find("KESTRIN_QUIT_AFTER_FRAMES=30"), 28, "KESTRIN_QUIT_AFTER_FRAMES=20000");
        command.insert(command.find("&& ") + 3, "exec env ");  // the child is the program
        const pid_t program =
            StartCommand("unset KESTRIN_NO_MESSAGE_BOX; " + OnServerToBeLost(server) + command);
        ASSERT_GT(program, 0);
        // The box's window, found through a connection of the test's own, closed before the end.
        XSetErrorHandler(&IgnoreError);
        Display* display = XOpenDisplay(server.Display().c_str());
        ASSERT_NE(display, nullptr);
        bool box = false;
        for (int wait = 0; wait < 6000 && !box; ++wait) {
            box = HasWindow(display, "Warning");
            if (!box) usleep(10000);
        }
        XCloseDisplay(display);
        EXPECT_TRUE(box);
        server.Stop();
        EXPECT_EQ(EndUnlessHung(program), c.status);
        for (const char* file : c.files) EXPECT_TRUE(std::filesystem::exists(user / file)) << file;
        std::vector<std::u16string> lines = qel::test::LogFileLines(log_file);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), u"关闭日志!");
        qel::platform::FileLock::SetAttempts(1);
        qel::platform::FileLock lock;
        EXPECT_TRUE(lock.Take(folder_.EnginePath("appdata/Larkwood/Kestrin/Game.TDF.lock")));
        qel::platform::FileLock::SetAttempts(400);
    }
}

// The window loses the focus to a window of another client once it had it, under each setting of
// what the game does without the focus ("WaitActive": wait for the next message, "BackNotDraw":
// leave the window undrawn): the counted turns go on all the same, and the run ends with status 0.
// The test sends the game nothing after the focus went.
TEST_F(ProgramTest, QuitAfterFramesEndsARunWhoseWindowLostTheFocus) {
    const std::filesystem::path config = folder_.Path() / "appdata" / "Larkwood" / "Kestrin" / "Config.TDF";
    ASSERT_EQ(RunCommand(Command("'" + game_.string() + "'")), 0);
    struct Case {
        bool wait_active;
        bool back_not_draw;
    };
    const Case cases[] = {{true, false}, {true, true}, {false, false}, {false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.wait_active ? "WaitActive" : "") + (c.back_not_draw ? " BackNotDraw" : ""));
        qel::TDFNode settings;
        ASSERT_TRUE(settings.LoadFromFile(qel::platform::ToEnginePath(config.string()).c_str()));
        settings.FindChild(u"Graphics")->SetBool(u"WaitActive", c.wait_active);
        settings.FindChild(u"Graphics")->SetBool(u"BackNotDraw", c.back_not_draw);
        ASSERT_TRUE(settings.SaveToFile(qel::platform::ToEnginePath(config.string()).c_str()));
        OwnXServer server;
        ASSERT_FALSE(server.Display().empty());
        // Turns enough that the window is still up, turning at most at the frame rate, when it
        // loses the focus.
        std::string command = Command("'" + game_.string() + "'");
        command.replace(command.find("KESTRIN_QUIT_AFTER_FRAMES=30"), 28, "KESTRIN_QUIT_AFTER_FRAMES=300");
        const pid_t program = StartCommand("export DISPLAY=" + server.Display() + "; " + command);
        ASSERT_GT(program, 0);
        XSetErrorHandler(&IgnoreError);
        Display* display = XOpenDisplay(server.Display().c_str());
        ASSERT_NE(display, nullptr);
        // The game's window takes the focus as it shows.
        Window focus = None;
        int revert = 0;
        for (int wait = 0; wait < 6000 && focus <= PointerRoot; ++wait) {
            XGetInputFocus(display, &focus, &revert);
            if (focus <= PointerRoot) usleep(10000);
        }
        EXPECT_GT(focus, Window(PointerRoot));
        const Window other = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 64, 64, 0, 0, 0);
        XMapWindow(display, other);
        XSync(display, False);
        XSetInputFocus(display, other, RevertToParent, CurrentTime);
        XSync(display, False);
        XGetInputFocus(display, &focus, &revert);
        EXPECT_EQ(focus, other);
        int status = 0;
        EXPECT_EQ(waitpid(program, &status, WNOHANG), 0) << "the run ended before its window lost the focus";
        EXPECT_EQ(EndUnlessHung(program), 0);
        XCloseDisplay(display);
    }
}

TEST_F(ProgramTest, FailsWithStatusOneWithoutAGameFolder) {
    std::filesystem::create_directories(folder_.Path() / "empty");
    EXPECT_EQ(RunCommand(Command("'" + (folder_.Path() / "empty").string() + "'")), 1);
    EXPECT_EQ(RunCommand(Command("'" + (folder_.Path() / "missing").string() + "'")), 1);
}

// Standard error a pipe that nobody reads any more (the console went): the lines for it are lost,
// and the program still ends its own way.
TEST_F(ProgramTest, AConsoleThatWentDoesNotEndTheProgram) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    close(ends[0]);
    const pid_t program = ::StartCommand(Command("'" + (folder_.Path() / "missing").string() + "'"), ends[1]);
    close(ends[1]);
    ASSERT_GT(program, 0);
    EXPECT_EQ(EndUnlessHung(program), 1);
}

TEST_F(ProgramTest, TheTerminalIsGivenHostPaths) {
    // The program alone in a folder of its own, started from an empty folder: neither the current
    // folder nor "game" beside the program's folder is a game.
    const std::filesystem::path bin = folder_.Path() / "alone" / "bin";
    std::filesystem::create_directories(bin);
    std::error_code error_code;
    std::filesystem::create_hard_link(program_, bin / "kestrin", error_code);
    if (error_code) std::filesystem::copy_file(program_, bin / "kestrin");
    const std::filesystem::path empty = folder_.Path() / "empty";
    std::filesystem::create_directories(empty);
    const kestrin_test::ProgramEnd end =
        RunCommand("cd '" + empty.string() + "' && '" + (bin / "kestrin").string() + "'");
    EXPECT_EQ(end, 1);
    const std::string& error = end.errors;
    const std::filesystem::path real = std::filesystem::canonical(folder_.Path());
    EXPECT_NE(error.find("the current folder <" + (real / "empty").string() + ">"), std::string::npos) << error;
    EXPECT_NE(error.find("<" + (real / "alone" / "game").string() + ">"), std::string::npos) << error;
    EXPECT_EQ(error.find('\\'), std::string::npos) << error;
}

TEST_F(ProgramTest, OptionsAndASecondArgumentGetTheUsageLine) {
    const std::string game = "'" + game_.string() + "'";
    const std::vector<std::string> cases = {"--help", "-h", "--fullscreen", "-", "--help " + game, game + " " + game};
    for (const std::string& arguments : cases) {
        SCOPED_TRACE(arguments);
        const kestrin_test::ProgramEnd end = RunCommand(Command(arguments));
        EXPECT_EQ(end, 2);
        EXPECT_NE(end.errors.find("usage: kestrin [GAME-FOLDER]"), std::string::npos) << end;
    }
    const kestrin_test::ProgramEnd end = RunCommand(Command("--fullscreen"));
    EXPECT_NE(end.errors.find("unknown option --fullscreen"), std::string::npos) << end;
}

TEST_F(ProgramTest, AFailedStartSaysWhyAndWhereTheLogIs) {
    // An archive that is no archive: the game folder is taken, the archives fail to open.
    std::filesystem::remove(game_ / "Data.KAR");
    std::ofstream(game_ / "Data.KAR") << "not an archive";
    const kestrin_test::ProgramEnd failed = RunCommand(Command("'" + game_.string() + "'"));
    ASSERT_EQ(failed, 1);
    const std::string& error = failed.errors;
    EXPECT_NE(error.find("kestrin: the game could not start:\n  "), std::string::npos) << error;
    // The log is beside the program (numbered when another run holds the plain name).
    const std::string prefix = "kestrin: the log is ";
    std::size_t at = error.find(prefix);
    ASSERT_NE(at, std::string::npos) << error;
    std::size_t end = error.find('\n', at);
    std::filesystem::path file = error.substr(at + prefix.size(), end - at - prefix.size());
    EXPECT_EQ(file.parent_path(), program_.parent_path());
    EXPECT_EQ(file.filename().string().rfind("kestrin.", 0), 0u) << file;
    EXPECT_EQ(file.extension(), ".Loginfo");
    EXPECT_TRUE(std::filesystem::exists(file)) << file;
    // Each line between the head and the path is an error line of that log.
    std::vector<std::u16string> lines = qel::test::LogFileLines(file);
    std::istringstream reported(error.substr(0, at));
    std::string line;
    std::getline(reported, line);
    int count = 0;
    while (std::getline(reported, line)) {
        ASSERT_EQ(line.rfind("  ", 0), 0u) << line;
        std::u16string text = qel::platform::DecodeUtf8(line.substr(2));
        EXPECT_TRUE(HasLine(lines, text)) << line;
        ++count;
    }
    EXPECT_GT(count, 0);
}

// "Config.TDF" as the game wrote it, with a window size that no window can have (600 or 800 with
// one bit flipped), beside a last good copy of other settings, or alone: the game starts and ends
// with status 0, on the good copy's settings or at the default size, and the damaged file is kept.
TEST_F(ProgramTest, AWindowSizeNoWindowCanHaveDoesNotStopTheStart) {
    const std::filesystem::path user = folder_.Path() / "appdata" / "Larkwood" / "Kestrin";
    const std::filesystem::path config = user / "Config.TDF";
    ASSERT_EQ(RunCommand(Command("'" + game_.string() + "'")), 0);
    qel::TDFNode written;
    ASSERT_TRUE(written.LoadFromFile(qel::platform::ToEnginePath(config.string()).c_str()));
    const auto save = [&](const char16_t* key, uint32_t value, const std::filesystem::path& file) {
        written.FindChild(u"Graphics")->SetUInt32(key, value);
        ASSERT_TRUE(written.SaveToFile(qel::platform::ToEnginePath(file.string()).c_str()));
    };
    const auto stored_size = [&] {
        qel::TDFNode root;
        uint32_t width = 0, height = 0;
        if (root.LoadFromFile(qel::platform::ToEnginePath(config.string()).c_str())) {
            root.FindChild(u"Graphics")->GetUInt32(u"ScreenWidth", width);
            root.FindChild(u"Graphics")->GetUInt32(u"ScreenHeight", height);
        }
        return std::to_string(width) + "x" + std::to_string(height);
    };
    struct Case {
        const char16_t* key;
        uint32_t value;
    } cases[] = {{u"ScreenHeight", 66136}, {u"ScreenWidth", 0x80000320u}};
    for (const Case& c : cases) {
        for (bool good_copy : {true, false}) {
            SCOPED_TRACE(std::to_string(c.value) + (good_copy ? " beside a good copy" : " alone"));
            for (const char* copy : {".previous", ".damaged", ".damaged.2"})
                std::filesystem::remove(user / ("Config.TDF" + std::string(copy)));
            save(u"ScreenWidth", 640, config);
            save(u"ScreenHeight", 480, config);
            if (good_copy) std::filesystem::copy_file(config, user / "Config.TDF.previous");
            save(c.key, c.value, config);
            EXPECT_EQ(RunCommand(Command("'" + game_.string() + "'")), 0);
            // What the run wrote back at its end is what it ran on.
            EXPECT_EQ(stored_size(), good_copy ? "640x480" : "800x600");
            EXPECT_TRUE(std::filesystem::exists(user / "Config.TDF.damaged"));
        }
    }
}

using Scripts = std::vector<std::pair<std::string, std::string>>;

// The story scripts (of "Script\\", UTF-8 here) in a game folder made under name, and the program
// played on it to START.
std::unique_ptr<kestrin_test::GameDriver> StartStory(const std::filesystem::path& program_folder,
                                                     const std::filesystem::path& folder, const std::string& name,
                                                     const Scripts& scripts) {
    const std::filesystem::path game = folder / ("story-" + name);
    const std::filesystem::path work = folder / ("work-" + name);
    std::filesystem::create_directories(game / "Data.KAR");
    std::filesystem::create_directories(game / "Local.KAR" / "Script");
    std::filesystem::create_directories(work);
    for (const auto& [file, text] : scripts) {
        std::string bytes = "\xFF\xFE";
        for (char16_t unit : qel::platform::DecodeUtf8(text)) {
            bytes += char(unit & 0xFF);
            bytes += char(unit >> 8);
        }
        std::ofstream(game / "Local.KAR" / "Script" / file, std::ios::binary) << bytes;
    }
    auto driver = std::make_unique<kestrin_test::GameDriver>(program_folder, game, work);
    driver->SetEnvironment("KESTRIN_NO_MESSAGE_BOX", "1");
    if (!driver->Start()) {
        ADD_FAILURE() << driver->Error();
        return nullptr;
    }
    // The title asks for its music once it is up: a key shows its menu, Enter takes START.
    if (driver->WaitForLogLine(u"bgm27", std::chrono::seconds(20)) < 0) {
        ADD_FAILURE() << "no title";
        return nullptr;
    }
    driver->Tap(XK_Shift_L);
    usleep(500000);
    driver->Tap(XK_Return);
    return driver;
}

// Waits for a log line of the story that StartStory asked for; on a busy machine the title may
// have taken START's key before its menu was up, so it is asked again until the line comes. The
// index of the line, or -1.
int WaitForStoryLine(kestrin_test::GameDriver& driver, const std::u16string& part) {
    for (int ask = 0; ask < 4; ++ask) {
        const int at = driver.WaitForLogLine(part, std::chrono::seconds(8));
        if (at >= 0) return at;
        driver.Tap(XK_Shift_L);
        usleep(500000);
        driver.Tap(XK_Return);
    }
    return -1;
}

std::string ReadOutput(kestrin_test::GameDriver& driver) {
    std::ifstream in(driver.OutputPath());
    std::stringstream output;
    output << in.rdbuf();
    return output.str();
}

// The story scripts of a game folder made here, the first or one reached by a jump or a call
// missing or not compiling, or failing once the story has waited (a command that fails, a loop
// that never waits): the program is played to START, and it ends with status 3, the error line
// that names the script on the console and in the log, on standard error that line and where the
// log is, and the player's files written. A compile that fails says where, with the first of its
// notes and those that say why it stopped (when a call left out comes first), on the console and
// in the log, in that order.
TEST_F(ProgramTest, AStoryScriptThatCannotGoOnEndsTheGameWithStatusThree) {
    struct Case {
        const char* what;
        Scripts scripts;
        std::u16string line;
        std::vector<std::u16string> notes;  // on the console, when the compile failed
        bool quick_saved = false;           // the story wrote "LastGame.save" before it stopped
    };
    const std::u16string unclosed =
        u":1: the function main: the text ends before the \"}\" that closes its body: the function is left out and "
        u"compiling stops";
    const std::u16string left_out =
        u"Script\\main00.CPP:3: MSE: no command of that name, nor a function defined above: the call is left out";
    const Case cases[] = {
        {"first missing", {}, u"剧情脚本<Script\\main00.CPP>不存在或为空，游戏结束", {}},
        {"first broken", {{"MAIN00.CPP", "func main()\n{\n\tMES(\"a\");\n"}},
         u"剧情脚本<Script\\main00.CPP>编译失败，游戏结束", {u"Script\\main00.CPP" + unclosed}},
        {"broken below a call left out", {{"MAIN00.CPP", "func main()\n{\n\tMSE(\"a\");\n\tMES(\"b\");\n"}},
         u"剧情脚本<Script\\main00.CPP>编译失败，游戏结束", {left_out, u"Script\\main00.CPP" + unclosed}},
        {"an if that fails below a call left out",
         {{"MAIN00.CPP", "func main()\n{\n\tMSE(\"a\");\n\tif (X) MES(\"b\");\n}\n"}},
         u"剧情脚本<Script\\main00.CPP>编译失败，游戏结束",
         {left_out,
          u"Script\\main00.CPP:4: the if's condition cannot be read: it is one comparison of two terms in parentheses",
          u"Script\\main00.CPP:1: the function main does not compile: it is left out and compiling stops here"}},
        {"jump into a missing one", {{"MAIN00.CPP", "func main() { EXT_GOTO(\"MAIN01\"); }"}},
         u"剧情脚本<Script\\main01.CPP>不存在或为空，游戏结束", {}},
        {"call into a broken one",
         {{"MAIN00.CPP", "func main() { EXT_CALLX(\"SUB00\"); }"}, {"SUB00.CPP", "func main() { MES(\"a\");"}},
         u"剧情脚本<Script\\sub00.CPP>编译失败，游戏结束", {u"Script\\sub00.CPP" + unclosed}},
        {"a failing jump after a wait", {{"MAIN00.CPP", "func main() { WAIT(0.2); goto Nowhere; }"}},
         u"剧情脚本<Script\\main00.CPP>的main在第1行无法运行，游戏结束", {}},
        {"a loop that never waits, after a wait", {{"MAIN00.CPP", "func main()\n{\n\tWAIT(0.2);\nL:\tgoto L;\n}"}},
         u"剧情脚本<Script\\main00.CPP>的main在第4行停下：一帧之内运行了太多命令而没有等待（没有出口的循环？），游戏结束", {}},
        {"a main that calls its own script", {{"MAIN00.CPP", "func main()\n{\n\tEXT_CALLX(\"MAIN00\");\n}"}},
         u"剧情脚本<Script\\main00.CPP>的main在第3行停下：EXT_CALLX调用的脚本已有256层没有用RET返回（脚本调用了自己？），游戏结束",
         {}, true},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<kestrin_test::GameDriver> driver =
            StartStory(program_.parent_path(), folder_.Path(), std::to_string(run++), c.scripts);
        ASSERT_NE(driver, nullptr);
        // Only a hang reaches this guard: the calls of a script that calls itself take some
        // hundreds of frames before the story stops.
        ASSERT_EQ(driver->WaitForExit(std::chrono::seconds(120)), 3);
        EXPECT_TRUE(HasLine(driver->LogLines(), c.line));
        const std::string output = ReadOutput(*driver);
        const std::string line = qel::platform::EncodeUtf8(c.line);
        // The console's copy of the error line, then the program's own words on standard error.
        EXPECT_NE(output.find(line + "\n"), std::string::npos) << output;
        EXPECT_NE(output.find("kestrin: the story stopped: " + line + "\n"), std::string::npos) << output;
        EXPECT_NE(output.find("kestrin: the log is " + driver->LogPath().string() + "\n"), std::string::npos)
            << output;
        size_t said = 0;
        for (const std::u16string& note : c.notes) {
            EXPECT_TRUE(HasLine(driver->LogLines(), note));
            said = output.find(qel::platform::EncodeUtf8(note) + "\n", said);
            EXPECT_NE(said, std::string::npos) << output;
        }
        if (!c.notes.empty()) {
            EXPECT_LT(said, output.find(line + "\n")) << output;
        }
        // Whole trees, as the run wrote them last.
        for (const char* file : {"Game.TDF", "Config.TDF", "LastGame.save"}) {
            if (std::string(file) == "LastGame.save" && !c.quick_saved) continue;
            SCOPED_TRACE(file);
            qel::TDFNode tree;
            EXPECT_TRUE(tree.LoadFromFile(qel::platform::ToEnginePath((driver->UserFolder() / file).string()).c_str()));
        }
    }
}

// A termination ends the game at any moment, as its close box does: while the story waits, and
// while it runs on for ever, a wait in a loop that never ends, after the define script's loop was
// stopped, with status 0, the player's files written and the log closed.
TEST_F(ProgramTest, ATerminationEndsTheGameAtAnyMoment) {
    struct Case {
        const char* what;
        Scripts scripts;
        std::u16string before;  // a log line that comes just before the moment
    };
    const Case cases[] = {
        {"a wait", {{"MAIN00.CPP", "func main() { MUS_STA(\"NONE\"); WAIT(1000); }"}}, u"BGM\\none.ogg"},
        {"a loop with a wait, after a loop of the define script",
         {{"MAIN00.CPP", "func main()\n{\nL:\tWAIT(0.05);\n\tgoto L;\n}"},
          {"Define.CPP", "func main()\n{\nL:\tgoto L;\n}"}},
         u"数据脚本<Script\\Define.CPP>的main在第3行停下"},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<kestrin_test::GameDriver> driver =
            StartStory(program_.parent_path(), folder_.Path(), "term" + std::to_string(run++), c.scripts);
        ASSERT_NE(driver, nullptr);
        ASSERT_GE(WaitForStoryLine(*driver, c.before), 0);
        usleep(300000);
        ASSERT_TRUE(driver->IsRunning());
        kill(driver->Pid(), SIGTERM);
        EXPECT_EQ(driver->WaitForExit(std::chrono::seconds(30)), 0);
        EXPECT_TRUE(std::filesystem::exists(driver->UserFolder() / "Game.TDF"));
        EXPECT_TRUE(std::filesystem::exists(driver->UserFolder() / "Config.TDF"));
        const std::vector<std::u16string> lines = driver->LogLines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), u"关闭日志!");
    }
}

// A define script that fails as it runs is said and passed over, as each data script's failure
// is: one whose goto finds no label and one that never comes to its end (stopped where it stands)
// both leave the story going on (here to the end of its main), the line on the console and in
// the log before the story's.
TEST_F(ProgramTest, ADefineScriptThatFailsOrNeverEndsLeavesTheStoryGoingOn) {
    struct Case {
        const char* what;
        const char* define;
        std::u16string line;
    };
    const Case cases[] = {
        {"a goto to no label", "func main()\n{\n\tgoto Nowhere;\n}", u"在函数<main>没有找到跳转标识<Nowhere>"},
        {"a loop that never waits", "func main()\n{\n\tset(\"SF_A\", 1);\nL:\tgoto L;\n}",
         u"数据脚本<Script\\Define.CPP>的main在第4行停下：运行了太多命令而没有运行完（没有出口的循环？），后面的命令不再运行"},
    };
    const std::u16string end = u"剧情脚本<Script\\main00.CPP>的main运行到了结尾，没有GameEnd、EXT_GOTO或RET";
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<kestrin_test::GameDriver> driver =
            StartStory(program_.parent_path(), folder_.Path(), "define" + std::to_string(run++),
                       {{"MAIN00.CPP", "func main() { WAIT(0.2); }"}, {"Define.CPP", c.define}});
        ASSERT_NE(driver, nullptr);
        const int ended = WaitForStoryLine(*driver, end);
        ASSERT_GE(ended, 0);
        EXPECT_TRUE(driver->IsRunning());
        const std::vector<std::u16string> lines = driver->LogLines();
        const auto said = std::find(lines.begin(), lines.end(), c.line);
        EXPECT_LT(said - lines.begin(), ended);
        const std::string output = ReadOutput(*driver);
        const size_t line_said = output.find(qel::platform::EncodeUtf8(c.line) + "\n");
        const size_t end_said = output.find(qel::platform::EncodeUtf8(end) + "\n");
        EXPECT_NE(line_said, std::string::npos) << output;
        EXPECT_NE(end_said, std::string::npos) << output;
        EXPECT_LT(line_said, end_said) << output;
        driver->Kill();
    }
}

// The shortcut screen's jump goes on as every resume of the story does: a jump function whose
// first command fails ends the game with status 3 and the error line naming the script, on the
// console and on standard error. The screen is reached from the title as a player does: a key
// shows the menu, LOAD opens its page, SHORTCUT the screen, and Enter takes the first row.
TEST_F(ProgramTest, AShortcutJumpThatCannotRunEndsTheGameWithStatusThree) {
    const std::filesystem::path game = folder_.Path() / "story-shortcut";
    const std::filesystem::path work = folder_.Path() / "work-shortcut";
    std::filesystem::create_directories(game / "Data.KAR");
    std::filesystem::create_directories(game / "Local.KAR" / "Script");
    std::filesystem::create_directories(work);
    const Scripts scripts = {
        {"ShortCut.CPP", "func main() { ShortCut(\"\", \"Jump\", \"\", \"go\", \"jump\"); }"},
        {"ShortCutGoto.CPP", "func go() { goto Nowhere; EXT_GOTO(\"MAIN00\"); }\nfunc main() { EXT_GOTO(\"MAIN00\"); }"},
        {"MAIN00.CPP", "func main() { MES(\"not reached\"); }"},
    };
    for (const auto& [file, text] : scripts) {
        std::string bytes = "\xFF\xFE";
        for (char16_t unit : qel::platform::DecodeUtf8(text)) {
            bytes += char(unit & 0xFF);
            bytes += char(unit >> 8);
        }
        std::ofstream(game / "Local.KAR" / "Script" / file, std::ios::binary) << bytes;
    }
    kestrin_test::GameDriver driver(program_.parent_path(), game, work);
    driver.SetEnvironment("KESTRIN_NO_MESSAGE_BOX", "1");
    ASSERT_TRUE(driver.Start()) << driver.Error();
    ASSERT_GE(driver.WaitForLogLine(u"bgm27", std::chrono::seconds(20)), 0) << "no title";
    // Each key after the screen before it has shown (the title's pages come at once).
    driver.Tap(XK_Shift_L);
    usleep(800000);
    for (unsigned long key : {XK_Left, XK_Return, XK_Left, XK_Return}) {
        driver.Tap(key);
        usleep(800000);
    }
    // The screen asks for the focused row's preview (missing here) once it is up.
    ASSERT_GE(driver.WaitForLogLine(u"ShortCut\\jump.KPT", std::chrono::seconds(20)), 0) << "no shortcut screen";
    usleep(500000);
    driver.Tap(XK_Return);
    // The jump ran: its goto failed.
    EXPECT_GE(driver.WaitForLogLine(u"在函数<go>没有找到跳转标识<Nowhere>", std::chrono::seconds(20)), 0);
    ASSERT_EQ(driver.WaitForExit(std::chrono::seconds(30)), 3);
    const std::u16string line = u"剧情脚本<Script\\shortcutgoto.CPP>的go在第1行无法运行，游戏结束";
    EXPECT_TRUE(HasLine(driver.LogLines(), line));
    const std::string output = ReadOutput(driver);
    const std::string said = qel::platform::EncodeUtf8(line);
    EXPECT_NE(output.find(said + "\n"), std::string::npos) << output;
    EXPECT_NE(output.find("kestrin: the story stopped: " + said + "\n"), std::string::npos) << output;
}

// Nine copies of earlier damages stand beside a damaged "Game.TDF", the fifth changed a month ago
// and the others hours ago: a play that unlocks the extras page ends (at a termination) with the
// damaged file kept in place of the fifth, the log naming it, and the progress written, so that
// the next start finds the page unlocked.
TEST_F(ProgramTest, TheProgressIsWrittenWhateverDamagedCopiesStand) {
    const Scripts scripts = {{"MAIN00.CPP",
                              "func main()\n{\n\tif (RGET(\"SF_OMAKE_ENA\") == 1) {\n\t\tMUS_STA(\"UNLOCKED\");\n\t}\n"
                              "\tRSET(\"SF_OMAKE_ENA\", \"1\");\n\tWAIT(0.2);\n}\n"}};
    const std::u16string found = u"BGM\\unlocked.ogg";
    const std::u16string end = u"剧情脚本<Script\\main00.CPP>的main运行到了结尾，没有GameEnd、EXT_GOTO或RET";
    const std::filesystem::path user = folder_.Path() / "work-copies" / "appdata" / "Larkwood" / "Kestrin";
    std::filesystem::create_directories(user);
    const auto copy = [&](int number) {
        return user / ("Game.TDF.damaged" + (number > 1 ? "." + std::to_string(number) : std::string()));
    };
    const auto now = std::filesystem::file_time_type::clock::now();
    for (int number = 1; number <= 9; ++number) {
        std::ofstream(copy(number), std::ios::binary) << "earlier " << number;
        std::filesystem::last_write_time(copy(number), now - std::chrono::hours(number == 5 ? 24 * 30 : number));
    }
    std::ofstream(user / "Game.TDF", std::ios::binary) << "no tree";
    const auto held = [](const std::filesystem::path& file) {
        std::stringstream bytes;
        bytes << std::ifstream(file, std::ios::binary).rdbuf();
        return bytes.str();
    };

    std::unique_ptr<kestrin_test::GameDriver> driver =
        StartStory(program_.parent_path(), folder_.Path(), "copies", scripts);
    ASSERT_NE(driver, nullptr);
    ASSERT_GE(WaitForStoryLine(*driver, end), 0);
    kill(driver->Pid(), SIGTERM);
    ASSERT_EQ(driver->WaitForExit(std::chrono::seconds(30)), 0);
    const std::vector<std::u16string> lines = driver->LogLines();
    EXPECT_FALSE(std::any_of(lines.begin(), lines.end(),
                             [&](const std::u16string& line) { return line.find(found) != std::u16string::npos; }));
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::u16string& line) {
        return line.find(u"让位") != std::u16string::npos &&
               line.find(u"Game.TDF.damaged.5>") != std::u16string::npos;
    }));
    EXPECT_EQ(held(copy(5)), "no tree");
    for (int number : {1, 2, 3, 4, 6, 7, 8, 9}) EXPECT_EQ(held(copy(number)), "earlier " + std::to_string(number));
    EXPECT_NE(held(user / "Game.TDF"), "no tree");
    driver.reset();

    driver = StartStory(program_.parent_path(), folder_.Path(), "copies", scripts);
    ASSERT_NE(driver, nullptr);
    EXPECT_GE(WaitForStoryLine(*driver, found), 0) << "the next start finds the page unlocked";
    driver->Kill();
}

// A main that comes to its end without GameEnd, EXT_GOTO or RET leaves the game running on its
// last picture; the console and the log say so once, naming the script.
TEST_F(ProgramTest, AMainThatComesToItsEndIsSaidOnTheConsole) {
    std::unique_ptr<kestrin_test::GameDriver> driver =
        StartStory(program_.parent_path(), folder_.Path(), "end", {{"MAIN00.CPP", "func main() { WAIT(0.2); }"}});
    ASSERT_NE(driver, nullptr);
    const std::u16string line = u"剧情脚本<Script\\main00.CPP>的main运行到了结尾，没有GameEnd、EXT_GOTO或RET";
    ASSERT_GE(driver->WaitForLogLine(line, std::chrono::seconds(20)), 0);
    EXPECT_TRUE(driver->IsRunning());
    driver->Kill();
    const std::string output = ReadOutput(*driver);
    EXPECT_NE(output.find(qel::platform::EncodeUtf8(line) + "\n"), std::string::npos) << output;
}

}  // namespace
