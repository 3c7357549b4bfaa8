/*
 * Keeps a tree of folders and files in memory and writes it out as one archive. The add methods
 * split a backslash path with WalkToLast, which makes the folders on the way. file_paths_ refuses
 * a second file whose lower-cased path matches an earlier one. Build first lays out all file data
 * with PlaceData and then writes the records with PutFolder. Both walk sub-folders before files,
 * so the offsets are used in the order they were recorded.
 */
#include "tools/karpack/KarWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace karpack {

namespace {

constexpr uint8_t kHeader[8] = {'K', 'A', 'R', '-', '3', 0x1A, 0, 0};

// Little-endian: 0x12345678 is written as 78 56 34 12.
void PutU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<uint8_t>(value >> shift));
    }
}

// The length is a count of UTF-16 units, followed by each unit low byte first.
void PutName(std::vector<uint8_t>& out, std::u16string_view name) {
    PutU32(out, static_cast<uint32_t>(name.size()));
    for (char16_t unit : name) {
        out.push_back(static_cast<uint8_t>(unit));
        out.push_back(static_cast<uint8_t>(unit >> 8));
    }
}

// Appends the folder's file data, in record order, and notes where each file starts.
bool PlaceData(const PackFolder& folder, std::vector<uint8_t>& archive, std::vector<uint32_t>& offsets) {
    for (const PackFolder& sub : folder.folders) {
        if (!PlaceData(sub, archive, offsets)) {
            return false;
        }
    }
    for (const PackFile& file : folder.files) {
        // Any file that would pass 32-bit offsets fails the whole build.
        if (archive.size() + file.data.size() > UINT32_MAX) {
            return false;
        }
        offsets.push_back(static_cast<uint32_t>(archive.size()));
        archive.insert(archive.end(), file.data.begin(), file.data.end());
    }
    return true;
}

// Writes the folder record; the offsets are taken in the order PlaceData gave them.
void PutFolder(const PackFolder& folder, std::vector<uint8_t>& out, const std::vector<uint32_t>& offsets,
               size_t& next_offset) {
    PutName(out, folder.name);
    PutU32(out, static_cast<uint32_t>(folder.folders.size()));
    for (const PackFolder& sub : folder.folders) {
        PutFolder(sub, out, offsets, next_offset);
    }
    PutU32(out, static_cast<uint32_t>(folder.files.size()));
    for (const PackFile& file : folder.files) {
        PutName(out, file.name);
        PutName(out, file.method);
        PutU32(out, file.size);
        PutU32(out, static_cast<uint32_t>(file.data.size()));
        // Each file record carries 16 zero bytes after its sizes and before its data offset.
        out.insert(out.end(), 16, 0);
        PutU32(out, offsets[next_offset++]);
    }
}

// Names are compared by their lower-case forms, and the larger one comes first.
bool DescendingName(const std::u16string& a, const std::u16string& b) {
    return LowerName(a) > LowerName(b);
}

}  // namespace

// Only ASCII A to Z change; other units are kept as they are.
std::u16string LowerName(std::u16string_view name) {
    std::u16string lower(name);
    for (char16_t& unit : lower) {
        if (unit >= u'A' && unit <= u'Z') {
            unit = static_cast<char16_t>(unit + (u'a' - u'A'));
        }
    }
    return lower;
}

bool IsPlainName(std::u16string_view name) {
    if (name.empty() || name == u"." || name == u"..") {
        return false;
    }
    // The view is given a length of 3 so that the zero unit is searched for as well.
    return name.find_first_of(std::u16string_view(u"\\/\0", 3)) == std::u16string_view::npos;
}

// A match keeps the first spelling seen. The returned reference lives in folders, so a later
// push_back into the same vector can move it.
PackFolder& PackFolder::GetOrAddFolder(std::u16string_view folder_name) {
    std::u16string lower = LowerName(folder_name);
    for (PackFolder& sub : folders) {
        if (LowerName(sub.name) == lower) {
            return sub;
        }
    }
    folders.push_back(PackFolder{std::u16string(folder_name), {}, {}});
    return folders.back();
}

void SortForReader(PackFolder& folder) {
    std::sort(folder.folders.begin(), folder.folders.end(),
              [](const PackFolder& a, const PackFolder& b) { return DescendingName(a.name, b.name); });
    std::sort(folder.files.begin(), folder.files.end(),
              [](const PackFile& a, const PackFile& b) { return DescendingName(a.name, b.name); });
    for (PackFolder& sub : folder.folders) {
        SortForReader(sub);
    }
}

PackFolder* KarWriter::WalkToLast(std::u16string_view& path) {
    PackFolder* folder = &root_;
    // Each part before a backslash must be plain before its folder is made or found, and path is
    // shortened past it.
    for (size_t cut = path.find(u'\\'); cut != std::u16string_view::npos; cut = path.find(u'\\')) {
        std::u16string_view part = path.substr(0, cut);
        if (!IsPlainName(part)) {
            return nullptr;
        }
        folder = &folder->GetOrAddFolder(part);
        path.remove_prefix(cut + 1);
    }
    return IsPlainName(path) ? folder : nullptr;
}

PackFile* KarWriter::AddEntry(std::u16string_view path) {
    // The key is built before WalkToLast shortens path to its last part, so it covers the whole
    // path.
    std::u16string key = LowerName(path);
    PackFolder* folder = WalkToLast(path);
    if (folder == nullptr || !file_paths_.insert(std::move(key)).second) {
        return nullptr;
    }
    folder->files.push_back(PackFile{std::u16string(path), {}, {}, 0});
    return &folder->files.back();
}

bool KarWriter::AddFolder(std::u16string_view path) {
    PackFolder* folder = WalkToLast(path);
    if (folder == nullptr) {
        return false;
    }
    folder->GetOrAddFolder(path);
    return true;
}

bool KarWriter::AddFile(std::u16string_view path, std::vector<uint8_t> bytes) {
    if (bytes.size() > UINT32_MAX) {
        return false;
    }
    PackFile* file = AddEntry(path);
    if (file == nullptr) {
        return false;
    }
    // For a stored file, the unpacked size is the byte count itself.
    file->size = static_cast<uint32_t>(bytes.size());
    file->data = std::move(bytes);
    return true;
}

bool KarWriter::AddPackedFile(std::u16string_view path, std::u16string_view method,
                              std::vector<uint8_t> packed, uint32_t size) {
    PackFile* file = AddEntry(path);
    if (file == nullptr) {
        return false;
    }
    file->method = method;
    file->size = size;
    file->data = std::move(packed);
    return true;
}

bool KarWriter::Build(std::vector<uint8_t>& archive) const {
    archive.assign(std::begin(kHeader), std::end(kHeader));
    std::vector<uint32_t> offsets;
    if (!PlaceData(root_, archive, offsets)) {
        return false;
    }
    // With 3- and 5-byte files the data sits at 8 and 11, so the directory starts at 16.
    uint64_t directory = archive.size();
    size_t next_offset = 0;
    PutFolder(root_, archive, offsets, next_offset);
    // The trailing four-byte directory offset must also stay within 32 bits.
    if (directory > UINT32_MAX || archive.size() + 4 > UINT32_MAX) {
        return false;
    }
    PutU32(archive, static_cast<uint32_t>(directory));
    return true;
}

bool KarWriter::WriteFile(const std::string& host_path, std::string* failure) const {
    auto fail = [failure](std::string reason) {
        if (failure != nullptr) *failure = std::move(reason);
        return false;
    };
    std::vector<uint8_t> archive;
    if (!Build(archive)) {
        return fail("the archive would pass the format's 4 GiB");
    }
    std::FILE* out = std::fopen(host_path.c_str(), "wb");
    if (out == nullptr) {
        return fail(std::strerror(errno));
    }
    const bool written = std::fwrite(archive.data(), 1, archive.size(), out) == archive.size();
    // errno is saved before fclose can change it, so a failed write reports its own reason.
    const int write_error = errno;
    if (std::fclose(out) != 0 || !written) {
        return fail(std::strerror(written ? errno : write_error));
    }
    return true;
}

}  // namespace karpack
