/*
 * Every KAR operation answers with absence: false, zero, a null handle or a null stream. A derived
 * test archive overrides only the calls its code makes, and the rest act as on an empty archive.
 */
#pragma once
// An archive that holds nothing: every lookup misses and every read fails. Tests derive from it
// and answer only the operations their code uses.
#include <cstdint>
#include <memory>

#include "engine/core/KAR.h"
#include "engine/core/Stream.h"

namespace qel::test {

class StubArchive : public KAR {
public:
    bool ReadFilePart(KarFileHandle, int32_t, int32_t, void*) override { return false; }
    bool FileExists(const char16_t*) override { return false; }
    std::unique_ptr<Stream> OpenFile(const char16_t*, bool) override { return nullptr; }
    // The buffer and size are cleared before failing. A caller that reuses them after a miss sees
    // a null buffer and zero size, not what an earlier load left there.
    bool LoadFile(const char16_t*, std::unique_ptr<uint8_t[]>& buffer, int32_t& size) override {
        buffer.reset();
        size = 0;
        return false;
    }
    // The folder-based methods below ignore the handle they are given, so this null handle gets
    // the same empty answers as any other.
    KarFolderHandle GetFolder(const char16_t*) override { return nullptr; }
    int32_t GetFileCount(KarFolderHandle) override { return 0; }
    bool GetFileInfo(KarFolderHandle, int32_t, String&, int32_t&) override { return false; }
    KarFileHandle FindFileInFolder(KarFolderHandle, const char16_t*, int32_t*) override { return nullptr; }
    KarFileHandle FindFile(const char16_t*, int32_t*) override { return nullptr; }
    bool FileExistsInFolder(KarFolderHandle, const char16_t*) override { return false; }
    std::unique_ptr<Stream> OpenFileInFolder(KarFolderHandle, const char16_t*, bool) override { return nullptr; }
    // Clears the buffer and size the same way LoadFile does, for the lookup inside a folder.
    bool LoadFileInFolder(KarFolderHandle, const char16_t*, std::unique_ptr<uint8_t[]>& buffer,
                          int32_t& size) override {
        buffer.reset();
        size = 0;
        return false;
    }
};

}  // namespace qel::test
