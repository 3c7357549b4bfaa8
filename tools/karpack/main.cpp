// karpack: packs a folder tree into a KAR3 archive, lists an archive, or extracts one through the
// engine's own reader.
//
//   karpack pack FOLDER ARCHIVE [--method NAME]
//   karpack list ARCHIVE              (one "path size" line a file; see ShowPath for odd names)
//   karpack extract ARCHIVE FOLDER
//
// Exit status 0 on success; otherwise a message on standard error and status 1 (2 for a wrong
// command line).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/Compress.h"
#include "engine/core/KAR3.h"
#include "engine/core/Stream.h"
#include "engine/platform/Utf8.h"
#include "tools/genlib/ToolConsole.h"
#include "tools/karpack/KarWriter.h"

namespace {

namespace fs = std::filesystem;
using karpack::KarWriter;

constexpr uintmax_t kMaxFileSize = 0x7FFFFFFF;
// What extract holds of a stored entry at a time.
constexpr int32_t kPieceBytes = 1 << 20;

using gen::Fail;

// A host name as an archive name; false for a name that is not UTF-8 or not a plain name.
bool ToArchiveName(const std::string& host_name, std::u16string& name) {
    name = qel::platform::DecodeUtf8(host_name);
    return qel::platform::EncodeUtf8(name) == host_name && karpack::IsPlainName(name);
}

// An archive name as a host name; false for a name that would leave its folder.
bool ToHostName(const std::u16string& name, std::string& host_name) {
    host_name = qel::platform::EncodeUtf8(name);
    return karpack::IsPlainName(name) && qel::platform::DecodeUtf8(host_name) == name;
}

// A path as the terminal may be shown it: unchanged when it holds no control character and no
// double quote; otherwise in double quotes with C escapes ("\\" for the separator, "\\n", "\\x1b"),
// so that no byte of a name can move the cursor, clear the screen or start a new line.
std::string ShowPath(const std::u16string& path) {
    auto is_control = [](char16_t unit) { return unit < 0x20 || (unit >= 0x7F && unit <= 0x9F); };
    if (std::none_of(path.begin(), path.end(), [&](char16_t unit) { return is_control(unit) || unit == u'"'; })) {
        return qel::platform::EncodeUtf8(path);
    }
    std::string shown = "\"";
    std::u16string plain;
    auto flush = [&] {
        shown += qel::platform::EncodeUtf8(plain);
        plain.clear();
    };
    for (char16_t unit : path) {
        const char* named = unit == u'\\' ? "\\\\" : unit == u'"' ? "\\\"" : unit == u'\n' ? "\\n"
                          : unit == u'\t' ? "\\t" : unit == u'\r' ? "\\r" : nullptr;
        if (named == nullptr && !is_control(unit)) {
            plain += unit;
            continue;
        }
        flush();
        if (named != nullptr) {
            shown += named;
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned>(unit));
            shown += escape;
        }
    }
    flush();
    return shown + "\"";
}

bool ReadHostFile(const fs::path& path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool Pack(const std::vector<uint8_t>& bytes, const std::u16string& method, std::vector<uint8_t>& packed) {
    // Room for data that does not shrink.
    auto size = static_cast<int64_t>(bytes.size());
    int64_t capacity = std::min<int64_t>(size + size / 2 + 4096, kMaxFileSize);
    packed.resize(static_cast<size_t>(capacity));
    int32_t written = qel::Compress(method.c_str(), bytes.data(), static_cast<int32_t>(size), packed.data(),
                                    static_cast<int32_t>(capacity), 0);
    if (written <= 0) {
        return false;
    }
    packed.resize(static_cast<size_t>(written));
    return true;
}

int PackFolder(const std::string& folder, const std::string& archive, const std::u16string& method) {
    if (!method.empty() && qel::GetCompressAlgorithmID(method.c_str()) == 0) {
        return Fail("unknown compression method: " + qel::platform::EncodeUtf8(method));
    }
    std::error_code error;
    fs::recursive_directory_iterator walk(folder, error);
    if (error) {
        return Fail("cannot read folder " + folder + ": " + error.message());
    }
    KarWriter writer;
    for (; walk != fs::recursive_directory_iterator(); walk.increment(error)) {
        if (error) {
            return Fail("cannot read folder " + folder + ": " + error.message());
        }
        const fs::path relative = walk->path().lexically_relative(folder);
        std::u16string path;
        for (const fs::path& part : relative) {
            std::u16string name;
            if (!ToArchiveName(part.string(), name)) {
                return Fail("name cannot be stored in an archive: " + walk->path().string());
            }
            path += (path.empty() ? u"" : u"\\") + name;
        }
        if (walk->is_directory(error)) {
            writer.AddFolder(path);
            continue;
        }
        if (!walk->is_regular_file(error)) {
            continue;
        }
        std::vector<uint8_t> bytes;
        if (walk->file_size(error) > kMaxFileSize || !ReadHostFile(walk->path(), bytes) || bytes.size() > kMaxFileSize) {
            return Fail("cannot read " + walk->path().string() + " (files must be below 2 GiB)");
        }
        bool added = false;
        // An empty file is stored whatever the method: there is nothing to pack, and a method
        // gives no bytes for it.
        if (method.empty() || bytes.empty()) {
            added = writer.AddFile(path, std::move(bytes));
        } else {
            std::vector<uint8_t> packed;
            if (!Pack(bytes, method, packed)) {
                return Fail("cannot pack " + walk->path().string() + " with " + qel::platform::EncodeUtf8(method));
            }
            added = writer.AddPackedFile(path, method, std::move(packed), static_cast<uint32_t>(bytes.size()));
        }
        if (!added) {
            return Fail("two names differ only in letter case: " + walk->path().string());
        }
    }
    writer.Sort();
    std::string failure;
    if (!writer.WriteFile(archive, &failure)) {
        return Fail("cannot write " + archive + ": " + failure);
    }
    return 0;
}

using Folder = qel::KAR3::Folder;

// Calls visit(path, file) for every file below the folder, sub-folders first, in directory order;
// stops at the first false.
template <class Visit>
bool VisitFiles(const Folder& folder, const std::u16string& prefix, Visit&& visit) {
    for (const Folder& sub : folder.folders) {
        std::u16string name(sub.name.key, sub.name.key_length);
        if (!visit(prefix + name, nullptr) || !VisitFiles(sub, prefix + name + u"\\", visit)) {
            return false;
        }
    }
    for (const qel::Kar3File& file : folder.files) {
        std::u16string name(file.name.key, file.name.key_length);
        if (!visit(prefix + name, &file)) {
            return false;
        }
    }
    return true;
}

std::unique_ptr<qel::KAR> OpenArchive(const std::string& archive, const qel::KAR3*& reader) {
    if (fs::is_directory(archive)) {
        Fail(archive + " is a folder, not an archive file");
        return nullptr;
    }
    std::unique_ptr<qel::KAR> kar = qel::OpenKAR(qel::platform::DecodeUtf8(archive).c_str());
    reader = dynamic_cast<const qel::KAR3*>(kar.get());
    if (reader == nullptr) {
        Fail("cannot open archive " + archive);
        return nullptr;
    }
    return kar;
}

int List(const std::string& archive) {
    const qel::KAR3* reader = nullptr;
    auto kar = OpenArchive(archive, reader);
    if (kar == nullptr) {
        return 1;
    }
    VisitFiles(reader->GetRoot(), u"", [](const std::u16string& path, const qel::Kar3File* file) {
        if (file != nullptr) {
            std::printf("%s %u\n", ShowPath(path).c_str(), file->size);
        }
        return true;
    });
    return 0;
}

int Extract(const std::string& archive, const std::string& folder) {
    const qel::KAR3* reader = nullptr;
    auto kar = OpenArchive(archive, reader);
    if (kar == nullptr) {
        return 1;
    }
    std::error_code error;
    fs::create_directories(folder, error);
    if (!fs::is_directory(folder)) {
        return Fail("cannot create folder " + folder);
    }
    std::string failure;
    VisitFiles(reader->GetRoot(), u"", [&](const std::u16string& path, const qel::Kar3File* file) {
        fs::path target(folder);
        size_t start = 0;
        for (;;) {
            size_t cut = path.find(u'\\', start);
            std::string host_name;
            if (!ToHostName(path.substr(start, cut - start), host_name)) {
                failure = "refused entry name that would leave the folder: " + ShowPath(path);
                return false;
            }
            target /= host_name;
            if (cut == std::u16string::npos) {
                break;
            }
            start = cut + 1;
        }
        if (file == nullptr) {
            fs::create_directories(target, error);
            return true;
        }
        // A stored entry is copied in pieces; a packed one is unpacked whole, as the engine
        // unpacks it (its size bounded by KAR3::kMaxUnpackedBytes).
        std::unique_ptr<qel::Stream> in = kar->OpenFile(path.c_str(), false);
        if (in == nullptr) {
            failure = "cannot read entry " + ShowPath(path);
            return false;
        }
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        std::vector<char> piece(kPieceBytes);
        for (int64_t left = in->GetSize(); left > 0 && out;) {
            const auto count = static_cast<int32_t>(std::min<int64_t>(left, kPieceBytes));
            if (!in->ReadAll(piece.data(), count)) {
                failure = "cannot read entry " + ShowPath(path);
                return false;
            }
            out.write(piece.data(), count);
            left -= count;
        }
        out.close();
        if (out.fail()) {
            failure = "cannot write entry " + ShowPath(path) + " into " + folder;
            return false;
        }
        return true;
    });
    return failure.empty() ? 0 : Fail(failure);
}

int Usage() {
    std::fprintf(stderr,
                 "usage: karpack pack FOLDER ARCHIVE [--method NAME]\n"
                 "       karpack list ARCHIVE\n"
                 "       karpack extract ARCHIVE FOLDER\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    gen::StartToolConsole("karpack");
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 3 && args[0] == "pack") {
        std::u16string method;
        if (args.size() == 5 && args[3] == "--method") {
            method = qel::platform::DecodeUtf8(args[4]);
        } else if (args.size() != 3) {
            return Usage();
        }
        return PackFolder(args[1], args[2], method);
    }
    if (args.size() == 2 && args[0] == "list") {
        return List(args[1]);
    }
    if (args.size() == 3 && args[0] == "extract") {
        return Extract(args[1], args[2]);
    }
    return Usage();
}
