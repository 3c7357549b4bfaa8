#include "tools/karpack/KarWriter.h"

#include <algorithm>
#include <fstream>

namespace karpack {

namespace {

constexpr uint8_t kHeader[8] = {'K', 'A', 'R', '-', '3', 0x1A, 0, 0};

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<uint8_t>(value >> shift));
    }
}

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
        out.insert(out.end(), 16, 0);
        PutU32(out, offsets[next_offset++]);
    }
}

bool DescendingName(const std::u16string& a, const std::u16string& b) {
    return LowerName(a) > LowerName(b);
}

}  // namespace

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
    return name.find_first_of(std::u16string_view(u"\\/\0", 3)) == std::u16string_view::npos;
}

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

const PackFile* PackFolder::FindFile(std::u16string_view file_name) const {
    std::u16string lower = LowerName(file_name);
    for (const PackFile& file : files) {
        if (LowerName(file.name) == lower) {
            return &file;
        }
    }
    return nullptr;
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

PackFile* KarWriter::AddEntry(std::u16string_view path) {
    PackFolder* folder = &root_;
    for (;;) {
        size_t cut = path.find(u'\\');
        std::u16string_view part = path.substr(0, cut);
        if (!IsPlainName(part)) {
            return nullptr;
        }
        if (cut == std::u16string_view::npos) {
            if (folder->FindFile(part) != nullptr) {
                return nullptr;
            }
            folder->files.push_back(PackFile{std::u16string(part), {}, {}, 0});
            return &folder->files.back();
        }
        folder = &folder->GetOrAddFolder(part);
        path.remove_prefix(cut + 1);
    }
}

bool KarWriter::AddFile(std::u16string_view path, std::vector<uint8_t> bytes) {
    if (bytes.size() > UINT32_MAX) {
        return false;
    }
    PackFile* file = AddEntry(path);
    if (file == nullptr) {
        return false;
    }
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
    uint64_t directory = archive.size();
    size_t next_offset = 0;
    PutFolder(root_, archive, offsets, next_offset);
    if (directory > UINT32_MAX || archive.size() + 4 > UINT32_MAX) {
        return false;
    }
    PutU32(archive, static_cast<uint32_t>(directory));
    return true;
}

bool KarWriter::WriteFile(const std::string& host_path) const {
    std::vector<uint8_t> archive;
    if (!Build(archive)) {
        return false;
    }
    std::ofstream out(host_path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(archive.data()), static_cast<std::streamsize>(archive.size()));
    out.close();
    return !out.fail();
}

bool Utf8ToUtf16(std::string_view text, std::u16string& result) {
    result.clear();
    for (size_t i = 0; i < text.size();) {
        auto byte = static_cast<uint8_t>(text[i]);
        int extra = byte < 0x80 ? 0 : (byte & 0xE0) == 0xC0 ? 1 : (byte & 0xF0) == 0xE0 ? 2 : (byte & 0xF8) == 0xF0 ? 3 : -1;
        if (extra < 0 || text.size() - i <= static_cast<size_t>(extra)) {
            return false;
        }
        uint32_t code = extra == 0 ? byte : byte & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            auto next = static_cast<uint8_t>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (next & 0x3F);
        }
        static constexpr uint32_t kSmallest[4] = {0, 0x80, 0x800, 0x10000};
        if (code < kSmallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        if (code >= 0x10000) {
            code -= 0x10000;
            result.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            result.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            result.push_back(static_cast<char16_t>(code));
        }
        i += extra + 1;
    }
    return true;
}

bool Utf16ToUtf8(std::u16string_view text, std::string& result) {
    result.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t code = text[i];
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            return false;
        }
        if (code < 0x80) {
            result.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            result.push_back(static_cast<char>(0xC0 | (code >> 6)));
            result.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            result.push_back(static_cast<char>(0xE0 | (code >> 12)));
            result.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            result.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            result.push_back(static_cast<char>(0xF0 | (code >> 18)));
            result.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            result.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            result.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return true;
}

}  // namespace karpack
