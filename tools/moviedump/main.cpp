// moviedump: writes the frames of an Ogg Theora movie as binary PPM pictures, decoded by the movie
// plug-in "Cinevra", which it loads through the plug-in host from the Plug-Ins folder and asks for
// interface 2, as the engine does.
//
//   moviedump MOVIE OUTDIR [--first N] [--count K] [--bgr]
//
// Frames are numbered from 0; the first N are skipped and at most K (default: all) written as
// OUTDIR/frame-NNNNN.ppm, the picture size in RGB order (with --bgr the frames are fetched as BGR
// and swapped back). The movie plays on a clock that moves on by each frame's time, so every
// frame passes in order. Then one line "frames N size WxH fps F". Exit status 0 on success; 1, with
// a message on standard error, when the plug-in does not load, the file does not open or the movie
// holds no decodable video; 2 for a wrong command line.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/PlugIn.h"
#include "engine/core/SystemPaths.h"

namespace {

namespace fs = std::filesystem;

struct Options {
    std::string movie;
    std::string folder;
    long first = 0;
    long count = -1;  // -1: all
    bool bgr = false;
};

int Usage() {
    std::fprintf(stderr, "usage: moviedump MOVIE OUTDIR [--first N] [--count K] [--bgr]\n");
    return 2;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "moviedump: %s\n", message.c_str());
    return 1;
}

bool ParseCount(const char* text, long& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text, &end, 10);
    return errno == 0 && end != text && *end == '\0' && value >= 0;
}

bool ParseOptions(int argc, char** argv, Options& options) {
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--bgr") {
            options.bgr = true;
        } else if (arg == "--first" || arg == "--count") {
            if (i + 1 >= argc || !ParseCount(argv[++i], arg == "--first" ? options.first : options.count)) return false;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return false;
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 2) return false;
    options.movie = positional[0];
    options.folder = positional[1];
    return true;
}

// The movie file behind the plug-in's stream callbacks.
struct MovieFile {
    std::FILE* file = nullptr;
    long size = 0;

    static int32_t Seek(void* user, int32_t position) {
        return std::fseek(static_cast<MovieFile*>(user)->file, position, SEEK_SET);
    }
    static bool IsEnd(void* user) {
        auto* movie = static_cast<MovieFile*>(user);
        return std::ferror(movie->file) != 0 || std::ftell(movie->file) >= movie->size;
    }
    static int32_t Read(void* user, void* buffer, int32_t size) {
        return static_cast<int32_t>(std::fread(buffer, 1, size_t(size), static_cast<MovieFile*>(user)->file));
    }
};

// The clock the movie plays by: it moves on only by each frame's time.
double ReadClock(void* user) { return *static_cast<const double*>(user); }

bool WritePicture(const fs::path& path, int width, int height, const std::vector<uint8_t>& rgb) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return false;
    std::fprintf(out, "P6\n%d %d\n255\n", width, height);
    bool written = std::fwrite(rgb.data(), 1, rgb.size(), out) == rgb.size();
    return std::fclose(out) == 0 && written;
}

// Plays the opened movie and writes the chosen frames; the number written, or -1 with message set.
long DumpFrames(const MoviePlugInInterface& table, void* movie, const Options& options, int width, int height,
                double& clock, long& frames, std::string& message) {
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 3);
    long written = 0;
    frames = 0;
    for (double wait; (options.count < 0 || written < options.count) && (wait = table.UpdateMovie(movie)) >= 0;
         clock += wait, ++frames) {
        if (frames < options.first) continue;
        if (options.bgr) {
            table.GetMovieFrameBGR(movie, pixels.data());
            for (size_t i = 0; i < pixels.size(); i += 3) std::swap(pixels[i], pixels[i + 2]);
        } else {
            table.GetMovieFrameRGB(movie, pixels.data());
        }
        char name[32];
        std::snprintf(name, sizeof name, "frame-%05ld.ppm", frames);
        const fs::path path = fs::path(options.folder) / name;
        if (!WritePicture(path, width, height, pixels)) {
            message = "cannot write " + path.string();
            return -1;
        }
        ++written;
    }
    return written;
}

int Dump(const MoviePlugInInterface& table, SetMovieClockFunction set_clock, const Options& options) {
    MovieFile file;
    file.file = std::fopen(options.movie.c_str(), "rb");
    if (file.file == nullptr) return Fail("cannot open " + options.movie);
    std::fseek(file.file, 0, SEEK_END);
    file.size = std::ftell(file.file);
    std::fseek(file.file, 0, SEEK_SET);

    void* movie = table.OpenMovie(&file, &MovieFile::Seek, &MovieFile::IsEnd, &MovieFile::Read);
    double clock = 0;
    set_clock(movie, &ReadClock, &clock);
    int32_t width = 0, height = 0, frame_rate = 0;
    std::string message;
    long frames = 0, written = 0;
    std::error_code error;
    if (!table.GetMovieInfo(movie, &width, &height, &frame_rate) || width <= 0 || height <= 0) {
        message = options.movie + " holds no decodable video";
    } else if (fs::create_directories(options.folder, error); error) {
        message = "cannot make " + options.folder;
    } else {
        written = DumpFrames(table, movie, options, width, height, clock, frames, message);
        if (written >= 0 && frames == 0 && table.IsMovieEnd(movie))
            message = options.movie + " holds no decodable video: no frame";
    }
    table.CloseMovie(movie);
    std::fclose(file.file);
    if (!message.empty()) return Fail(message);
    std::printf("frames %ld size %dx%d fps %d\n", written, width, height, frame_rate);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) return Usage();
    // The plug-in is found as the program finds it: in a "Plug-Ins" folder in the current folder or
    // beside the tool.
    static qel::SystemPaths paths;
    qel::CollectSystemPaths(&paths);
    qel::SetSystemString(qel::StartFolder, paths.rows[qel::StartFolderRow]);
    qel::SetSystemString(qel::PlugInsFolder, paths.rows[qel::PlugInsFolderRow]);

    qel::PlugIn* plug_in = qel::LoadPlugIn(u"Cinevra", 0);
    MoviePlugInInterface table{};
    SetMovieClockFunction set_clock = nullptr;
    if (auto* library = dynamic_cast<qel::ExternalPlugIn*>(plug_in))
        set_clock = reinterpret_cast<SetMovieClockFunction>(library->module.FindFunction("SetMovieClock"));
    int status = 0;
    if (!plug_in->GetInterface(qel::kMovieInterfaceVersion, &table) || set_clock == nullptr) {
        status = Fail("cannot load the movie plug-in Cinevra");
    } else {
        status = Dump(table, set_clock, options);
    }
    qel::ReleasePlugIn(plug_in);
    return status;
}
