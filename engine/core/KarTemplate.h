#pragma once
// The directory side of an archive file: a tree of folders read once from the archive, searched
// by binary search. Names are kept in lower case (A to Z only), and every folder's sub-folders
// and files stand in descending order of those names, as the archive stores them; the reader
// relies on that order and does not sort.
//
// KarTemplate<F> serves the directory operations of qel::KAR over a tree of KarFolder<F>; the
// archive format (KAR3.h) supplies F, reads the tree and reads the files' bytes.
#include <cstdint>
#include <vector>

#include "engine/core/KAR.h"
#include "engine/core/String.h"

namespace qel {

// The first eight units of a name packed into two numbers, the first unit highest and missing
// units 0: two prefixes order as their units do, so a search decides most steps without leaving
// the directory entry for the name's text.
struct KarPrefix {
    uint64_t high = 0;
    uint64_t low = 0;
};

inline KarPrefix MakeKarPrefix(const char16_t* units, int length) {
    KarPrefix prefix;
    for (int i = 0; i < 8; ++i) {
        uint64_t unit = i < length ? units[i] : 0;
        if (i < 4) {
            prefix.high |= unit << (48 - 16 * i);
        } else {
            prefix.low |= unit << (48 - 16 * (i - 4));
        }
    }
    return prefix;
}

// A name of the directory: the text, and its units at hand for the searches (they stay valid as
// long as the text does, and the directory never changes).
struct KarName {
    void Set(const char16_t* units, int length) {
        text.Set(units, length);
        key = text.GetText();
        key_length = text.GetLength();
        prefix = MakeKarPrefix(key, key_length);
    }

    String text;
    const char16_t* key = nullptr;
    int32_t key_length = 0;
    KarPrefix prefix;
};

// Ordinal comparison of a name with a run of units: < 0, 0 or > 0 as the name sorts before, equal
// to or after the run; a name that is a leading part of the run sorts before it.
inline int CompareKarName(const KarName& name, const char16_t* units, int length) {
    int common = name.key_length < length ? name.key_length : length;
    for (int i = 0; i < common; ++i) {
        if (name.key[i] != units[i]) {
            return name.key[i] < units[i] ? -1 : 1;
        }
    }
    return name.key_length == length ? 0 : (name.key_length < length ? -1 : 1);
}

template <class F>
class KarFolder {
public:
    // The entry of that name in a list in descending order, or null.
    template <class E>
    static const E* Search(const std::vector<E>& entries, const char16_t* units, int length) {
        const KarPrefix sought = MakeKarPrefix(units, length);
        int low = 0;
        int high = static_cast<int>(entries.size()) - 1;
        while (high >= low) {
            int middle = low + (high - low) / 2;
            const KarName& name = entries[middle].name;
            int order = name.prefix.high != sought.high ? (name.prefix.high < sought.high ? -1 : 1)
                        : name.prefix.low != sought.low ? (name.prefix.low < sought.low ? -1 : 1)
                                                         : CompareKarName(name, units, length);
            if (order == 0) {
                return &entries[middle];
            }
            if (order > 0) {
                low = middle + 1;
            } else {
                high = middle - 1;
            }
        }
        return nullptr;
    }

    // The file at a "\" separated path below this folder, compared as it stands; null when any
    // part is missing (a path ending in "\" asks for an empty name and finds nothing).
    const F* FindFile(const char16_t* path) const {
        int length = 0;
        const KarFolder* folder = WalkToLast(path, length);
        return folder != nullptr ? Search(folder->files, path, length) : nullptr;
    }

    const KarFolder* FindFolder(const char16_t* path) const {
        int length = 0;
        const KarFolder* folder = WalkToLast(path, length);
        return folder != nullptr ? Search(folder->folders, path, length) : nullptr;
    }

    KarName name;
    std::vector<KarFolder> folders;
    std::vector<F> files;

private:
    // Descends through the folder parts of the path; leaves path on its last part, of length units.
    const KarFolder* WalkToLast(const char16_t*& path, int& length) const {
        const KarFolder* folder = this;
        for (;;) {
            int part = 0;
            while (path[part] != 0 && path[part] != u'\\') {
                ++part;
            }
            if (path[part] == 0) {
                length = part;
                return folder;
            }
            folder = Search(folder->folders, path, part);
            if (folder == nullptr) {
                return nullptr;
            }
            path += part + 1;
        }
    }
};

template <class F>
class KarTemplate : public KAR {
public:
    // The longest path the path operations take; a longer one finds nothing.
    static constexpr int kMaxPathUnits = 1023;

    using Folder = KarFolder<F>;

    const Folder& GetRoot() const { return root_; }

    bool FileExists(const char16_t* path) override {
        return LowerIntoBuffer(path) && root_.FindFile(path_) != nullptr;
    }

    std::unique_ptr<Stream> OpenFile(const char16_t* path, bool into_memory) override {
        if (!LowerIntoBuffer(path)) {
            return OpenFileInFolder(nullptr, path, into_memory);
        }
        return OpenFileInFolder(nullptr, path_, into_memory);
    }

    bool LoadFile(const char16_t* path, std::unique_ptr<uint8_t[]>& buffer, int32_t& size) override {
        if (!LowerIntoBuffer(path)) {
            return LoadFileInFolder(nullptr, path, buffer, size);
        }
        return LoadFileInFolder(nullptr, path_, buffer, size);
    }

    KarFolderHandle GetFolder(const char16_t* path) override {
        if (path == nullptr || path[0] == 0) {
            return ToHandle(&root_);
        }
        return LowerIntoBuffer(path) ? ToHandle(root_.FindFolder(path_)) : nullptr;
    }

    int32_t GetFileCount(KarFolderHandle folder) override {
        return static_cast<int32_t>(FromHandle(folder).files.size());
    }

    bool GetFileInfo(KarFolderHandle folder, int32_t index, String& name, int32_t& size) override {
        const Folder& from = FromHandle(folder);
        if (index < 0 || static_cast<size_t>(index) >= from.files.size()) {
            return false;
        }
        name = from.files[index].name.text;
        size = static_cast<int32_t>(from.files[index].size);
        return true;
    }

    KarFileHandle FindFileInFolder(KarFolderHandle folder, const char16_t* path, int32_t* size) override {
        const F* file = path != nullptr ? FromHandle(folder).FindFile(path) : nullptr;
        if (size != nullptr) {
            *size = file != nullptr ? static_cast<int32_t>(file->size) : 0;
        }
        return reinterpret_cast<KarFileHandle>(file);
    }

    KarFileHandle FindFile(const char16_t* path, int32_t* size) override {
        return FindFileInFolder(nullptr, path, size);
    }

    bool FileExistsInFolder(KarFolderHandle folder, const char16_t* path) override {
        return LowerIntoBuffer(path) && FromHandle(folder).FindFile(path_) != nullptr;
    }

protected:
    const Folder& FromHandle(KarFolderHandle folder) const {
        return folder != nullptr ? *reinterpret_cast<const Folder*>(folder) : root_;
    }
    static KarFolderHandle ToHandle(const Folder* folder) {
        return reinterpret_cast<KarFolderHandle>(folder);
    }
    static const F* FileFromHandle(KarFileHandle file) {
        return reinterpret_cast<const F*>(file);
    }

    // Copies the path lower-cased into the shared path buffer; false for a null path or one longer
    // than the buffer holds.
    bool LowerIntoBuffer(const char16_t* path) {
        if (path == nullptr) {
            return false;
        }
        int length = 0;
        for (; path[length] != 0; ++length) {
            if (length == kMaxPathUnits) {
                return false;
            }
            char16_t unit = path[length];
            path_[length] = unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + (u'a' - u'A')) : unit;
        }
        path_[length] = 0;
        return true;
    }

    Folder root_;
    char16_t path_[kMaxPathUnits + 1] = {};
};

}  // namespace qel
