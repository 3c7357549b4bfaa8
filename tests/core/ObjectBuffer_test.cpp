/*
 * Tests ObjectBuffer, a cache keyed by name that makes objects from files, and
 * ObjectBufferFromKAR, which makes them from archive entries. A miss loads a new object and a hit
 * returns the cached pointer. A failed load is logged and not cached. Once the buffer is full the
 * oldest object is evicted unless a Hold keeps it. Picture's static counters show how many objects
 * are alive and how many loads ran, and MemoryArchive serves named byte strings and can report
 * that it was deleted.
 */
#include "engine/core/ObjectBuffer.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "engine/core/Stream.h"
#include "support/LogRecorder.h"
#include "support/StubArchive.h"
#include "support/TextPrinters.h"

namespace {

using qel::String;
using Texts = std::vector<std::u16string>;

// An archive of named byte strings; only the lookups that the buffers use do anything.
class MemoryArchive : public qel::test::StubArchive {
public:
    // deleted_ may be null; when it is set, a test can see whether a buffer deleted the archive it
    // was given.
    explicit MemoryArchive(bool* deleted = nullptr) : deleted_(deleted) {}
    ~MemoryArchive() override {
        if (deleted_ != nullptr) *deleted_ = true;
    }

    bool FileExists(const char16_t* path) override { return files.count(path) != 0; }
    // Copies the entry into a new array and sets its size; a missing name returns false and leaves
    // both outputs unchanged.
    bool LoadFile(const char16_t* path, std::unique_ptr<uint8_t[]>& buffer, int32_t& size) override {
        auto found = files.find(path);
        if (found == files.end()) return false;
        size = static_cast<int32_t>(found->second.size());
        buffer.reset(new uint8_t[found->second.size()]);
        std::copy(found->second.begin(), found->second.end(), buffer.get());
        return true;
    }

    std::map<std::u16string, std::string> files;

private:
    bool* deleted_;
};

// A picture-like object: loads from an archive entry holding "ok", or from any file name that
// does not end in ".bad". Counts the objects alive and the loads.
struct Picture {
    static inline int alive = 0;
    static inline int loads = 0;

    Picture() { ++alive; }
    ~Picture() { --alive; }
    Picture(const Picture&) = delete;

    bool Load(const char16_t* file_name, int format, bool mipmap) {
        EXPECT_EQ(format, 0);
        EXPECT_TRUE(mipmap);
        ++loads;
        name = file_name;
        // A name ending in .bad fails to load.
        return !name.ends_with(u".bad");
    }
    bool Load(qel::KAR* archive, const char16_t* entry, int format, bool mipmap) {
        EXPECT_EQ(format, 0);
        EXPECT_TRUE(mipmap);
        ++loads;
        name = entry;
        std::unique_ptr<uint8_t[]> bytes;
        int32_t size = 0;
        // The load succeeds only when the entry exists and holds exactly the bytes "ok", so
        // BG\\broken.KPT exists but fails here.
        return archive->LoadFile(entry, bytes, size) && std::string(bytes.get(), bytes.get() + size) == "ok";
    }

    std::u16string name;
};

// A type without a Load of its own is made by its constructor, and always counts as made.
struct Plain {
    // made_with is true only when the buffer passed format 0 and mipmap true.
    Plain(const char16_t* file_name, int format, bool mipmap) : name(file_name), made_with(format == 0 && mipmap) {}
    Plain(qel::KAR*, const char16_t* entry, int format, bool mipmap) : name(entry), made_with(format == 0 && mipmap) {}
    std::u16string name;
    bool made_with;
};

class ObjectBufferTest : public testing::Test {
protected:
    void SetUp() override {
        Picture::alive = 0;
        Picture::loads = 0;
        // The entries BG\\0.KPT to BG\\29.KPT hold "ok", enough to overflow the 24-object buffers
        // below.
        for (int i = 0; i < 30; ++i) archive.files[u"BG\\" + Number(i) + u".KPT"] = "ok";
        archive.files[u"BG\\broken.KPT"] = "garbage";
    }
    static std::u16string Number(int i) {
        std::string s = std::to_string(i);
        return std::u16string(s.begin(), s.end());
    }
    static String Path(int i) { return String((u"BG\\" + Number(i) + u".KPT").c_str()); }

    MemoryArchive archive;
    qel::test::LogRecorder log;
};

TEST_F(ObjectBufferTest, FileBufferLoadsOnAMissAndRefusesWhatDoesNotLoad) {
    {
        qel::ObjectBuffer<Picture> buffer(20);
        Picture* p = nullptr;
        ASSERT_TRUE(buffer.Get(u"/saves/1.kpt", p, true));
        EXPECT_EQ(p->name, u"/saves/1.kpt");
        Picture* again = nullptr;
        EXPECT_TRUE(buffer.Get(u"/saves/1.kpt", again, true));
        EXPECT_EQ(again, p);

        Picture* bad = nullptr;
        EXPECT_FALSE(buffer.Get(u"/saves/2.bad", bad, true));
        EXPECT_EQ(bad, nullptr);
        EXPECT_EQ(log.Infos(), Texts{u"要取得的资源读取失败:/saves/2.bad"});
        // The Picture made for the failed load is already gone: only the first one is cached and
        // alive.
        EXPECT_EQ(buffer.Count, 1);
        EXPECT_EQ(Picture::alive, 1);

        // Removing by value deletes the object, so that the next request reads the file anew.
        EXPECT_TRUE(buffer.Remove(p));
        EXPECT_EQ(Picture::alive, 0);
        EXPECT_TRUE(buffer.Get(u"/saves/1.kpt", p, true));
        // Three loads ran: the first name, the bad name, and the first name again after Remove;
        // the cache hit in between loaded nothing.
        EXPECT_EQ(Picture::loads, 3);

        // Plain has no Load, so the buffer makes it through its constructor with the file name.
        qel::ObjectBuffer<Plain> plain(2);
        Plain* made = nullptr;
        ASSERT_TRUE(plain.Get(u"x.kpt", made, true));
        EXPECT_EQ(made->name, u"x.kpt");
        EXPECT_TRUE(made->made_with);
    }
    // Destroying the buffer destroys every Picture it held.
    EXPECT_EQ(Picture::alive, 0);
}

TEST_F(ObjectBufferTest, MissingEntryIsLoggedEachTimeAndNotCached) {
    // A capacity of 2 is filled exactly by the two pictures below.
    qel::ObjectBufferFromKAR<Picture> buffer(&archive, 2);
    Picture* p = nullptr;
    buffer.Get(Path(0), p, true);
    buffer.Get(Path(1), p, true);
    p = nullptr;
    EXPECT_FALSE(buffer.Get(u"BG\\missing.KPT", p, true));
    EXPECT_FALSE(buffer.Get(u"BG\\missing.KPT", p, true));
    EXPECT_FALSE(buffer.Get(u"BG\\broken.KPT", p, true));
    EXPECT_EQ(p, nullptr);
    // A missing entry is logged as not found and a broken one as failing to read, once for each
    // request, because neither is cached.
    EXPECT_EQ(log.Infos(), (Texts{u"要取得的资源没有找到:BG\\missing.KPT", u"要取得的资源没有找到:BG\\missing.KPT",
                                  u"要取得的资源读取失败:BG\\broken.KPT"}));
    // Nothing made, nothing evicted: the two pictures are still there.
    EXPECT_EQ(buffer.Count, 2);
    EXPECT_EQ(Picture::alive, 2);
    // The missing name is turned away before any Picture loads, so only the two pictures and the
    // broken entry count.
    EXPECT_EQ(Picture::loads, 3);
    // Names compare exactly.
    EXPECT_FALSE(buffer.Get(u"bg\\0.kpt", p, true));
}

TEST_F(ObjectBufferTest, TheOldestOfTwentyFivePicturesIsReadAgain) {
    qel::ObjectBufferFromKAR<Picture> buffer(&archive, 24);
    Picture* p = nullptr;
    // 25 names go into 24 slots, so one is evicted; asking for the first name again loads a 26th
    // time, which shows the first was the one dropped.
    for (int i = 0; i < 25; ++i) ASSERT_TRUE(buffer.Get(Path(i), p, true));
    EXPECT_EQ(Picture::alive, 24);
    EXPECT_EQ(Picture::loads, 25);
    EXPECT_TRUE(buffer.Get(Path(0), p, true));
    EXPECT_EQ(Picture::loads, 26);
    EXPECT_EQ(p->name, Path(0).GetText());
}

// The story's layers hold what they show; a picture on screen outlives any number of misses.
TEST_F(ObjectBufferTest, PictureOnScreenSurvivesEviction) {
    qel::ObjectBufferFromKAR<Picture> buffer(&archive, 24);
    qel::ObjectBufferFromKAR<Picture>::Hold shown = buffer.GetHeld(Path(0), true);
    ASSERT_TRUE(shown);
    Picture* picture = shown.Get();
    Picture* p = nullptr;
    // 29 more names pass through 24 slots, far more than enough to evict picture 0 if the Hold did
    // not keep it.
    for (int i = 1; i < 30; ++i) buffer.Get(Path(i), p, true);
    EXPECT_EQ(buffer.Count, 24);
    EXPECT_EQ(picture->name, Path(0).GetText());  // still alive: ASan would see otherwise
    Picture* found = nullptr;
    // Find sees the held picture still in the buffer, at the same address.
    EXPECT_TRUE(buffer.Find(Path(0), found, false));
    EXPECT_EQ(found, picture);
    shown = buffer.GetHeld(Path(29), true);  // the layer shows another picture
    buffer.Get(Path(1), p, true);            // now the first one may go
    // Once the Hold has moved to picture 29, the next miss evicts picture 0, and the number alive
    // stays at the capacity of 24.
    EXPECT_FALSE(buffer.Find(Path(0), found, false));
    EXPECT_EQ(Picture::alive, 24);
}

TEST_F(ObjectBufferTest, ArchiveBelongsToTheCallerUnlessOwned) {
    bool deleted = false;
    auto* mine = new MemoryArchive(&deleted);
    mine->files[u"a"] = "ok";
    {
        qel::ObjectBufferFromKAR<Picture> buffer(mine, 3);
        EXPECT_EQ(buffer.Archive, mine);
        Picture* p = nullptr;
        EXPECT_TRUE(buffer.Get(u"a", p, true));
    }
    // Without owns_archive, destroying the buffer leaves the caller's archive alive.
    EXPECT_FALSE(deleted);
    EXPECT_EQ(Picture::alive, 0);
    {
        qel::ObjectBufferFromKAR<Picture> buffer(mine, 3);
        // Set after construction, owns_archive makes the buffer delete the archive when the buffer
        // is destroyed.
        buffer.owns_archive = true;
        Picture* p = nullptr;
        EXPECT_TRUE(buffer.Get(u"a", p, true));
    }
    EXPECT_TRUE(deleted);
    EXPECT_EQ(Picture::alive, 0);

    // A buffer with no archive turns down every name.
    qel::ObjectBufferFromKAR<Picture> none(nullptr, 3);
    Picture* p = nullptr;
    EXPECT_FALSE(none.Get(u"a", p, true));
    qel::ObjectBufferFromKAR<Plain> plain(&archive, 3);
    Plain* made = nullptr;
    EXPECT_TRUE(plain.Get(Path(3), made, true));
    EXPECT_EQ(made->name, Path(3).GetText());
    // Plain is made only for an entry that exists; an unknown name gives false.
    EXPECT_FALSE(plain.Get(u"nothing", made, true));
}

}  // namespace
