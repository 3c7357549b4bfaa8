/*
 * Checks how picture names resolve to archive paths, and how the picture cache built on that
 * resolution behaves. The fixture writes numbered solid pictures and one event picture into the
 * data archive and a two-layer picture into the local archive, then builds the cache. Tests look
 * pictures up by name, with or without the show flag that records event pictures as seen. They
 * trace least-recently-used eviction, holds that keep an entry past eviction, misses that log but
 * take no slot, and loaders that give empty objects instead of null.
 */
#include "game/story/PictureBuffer.h"

#include <gtest/gtest.h>

#include <string>

#include "game/story/GameData.h"
#include "game/story/PictureLoaders.h"
#include "game/story/SystemFlag.h"
#include "story/PictureFixture.h"
#include "support/LogRecorder.h"

namespace story_test {
namespace {

using qel::test::LogRecorder;

// A plain test with no fixture: no archive is opened, so each case checks only the string
// ResolvePictureName builds, not whether the file exists.
TEST(PictureNameTest, NamesResolveToTheirFolders) {
    struct Case {
        std::u16string name;
        std::u16string path;
    };
    const Case cases[] = {
        {u"BG01", u"BG\\BG01.KPT"},
        {u"BG01.kpt", u"BG\\BG01.kpt"},
        {u"bg01.KPT", u"BG\\bg01.KPT"},
        {u"BG01X", u"BG\\BG01.KPT"},
        {u"BG01.KPTX", u"BG\\BG01.KPT.KPT"},  // the X goes and the extension is added regardless
        {u"BGx", u"BG\\BGx.KPT"},              // only an upper-case X is dropped
        {u"BGX", u"BG\\BG.KPT"},
        {u"BGI05A", u"BGI\\BGI05A.KPT"},
        {u"bgi05a", u"BGI\\bgi05a.KPT"},
        {u"BGI05AX", u"BGI\\BGI05AX.KPT"},     // no X rule for background images
        {u"BGI05A.kpt", u"BGI\\BGI05A.kpt"},
        {u"EvXAI01", u"Event\\AI\\EvXAI01.KPT"},
        {u"evxAM01", u"Event\\AM\\evxAM01.KPT"},
        {u"EVxMI01.KPT", u"Event\\MI\\EVxMI01.KPT"},
        {u"Ev_SE1", u"Event\\SE\\Ev_SE1.KPT"},
        {u"Ev_TO", u"Event\\TO\\Ev_TO.KPT"},
        {u"Evxai01", u"Event\\ET\\Evxai01.KPT"},  // categories are exact upper-case pairs
        {u"EvXZZ01", u"Event\\ET\\EvXZZ01.KPT"},
        {u"EvXA", u"Event\\ET\\EvXA.KPT"},
        {u"Ev", u"Event\\ET\\Ev.KPT"},
        {u"CH01", u"BG\\CH01.KPT"},
        {u"B", u"BG\\B.KPT"},
        {u"X", u"BG\\X.KPT"},
        {u"Picture.Kpt", u"BG\\Picture.Kpt.KPT"},  // only .KPT and .kpt count as an extension
        {u"", u"BG\\.KPT"},
    };
    for (const Case& c : cases) {
        qel::String path = avg::ResolvePictureName(qel::String(c.name.c_str()));
        EXPECT_EQ(Text(path), c.path) << std::string(c.name.begin(), c.name.end());
    }
}

class PictureBufferTest : public PictureTest {
protected:
    // "BG\P00.KPT" ... "BG\P<count - 1>.KPT", each 4 x 4 of one colour, opened as the data archive.
    void OpenPictures(int count) {
        ArchiveFiles data;
        // Each picture's red is i * 8, so P00 is pure opaque blue; i stays below 32 in every test
        // here, so the product fits in a byte.
        for (int i = 0; i < count; ++i) data.Add(Path(i), SolidPicture(4, 4, {{uint8_t(i * 8), 0, 255, 255}}));
        data.Add(u"Event\\AI\\EvXAI01.KPT", SolidPicture(4, 4, {{0, 255, 0, 255}}));
        ArchiveFiles local;
        // This file is only in the local archive, so the data-archive loader misses it; its two
        // layers and height of 3 set it apart from the data pictures.
        local.Add(u"UI\\Local.KPT", SolidPicture(2, 3, {{1, 2, 3, 255}, {4, 5, 6, 255}}));
        OpenGame(local, data);
        avg::CreatePictureBuffer();
    }
    // Zero-padded to two digits: 5 gives "P05" and 12 gives "P12"; three digits stay as they are.
    static std::u16string Name(int i) {
        std::string digits = std::to_string(i);
        if (digits.size() < 2) digits = "0" + digits;
        return u"P" + std::u16string(digits.begin(), digits.end());
    }
    static std::u16string Path(int i) { return u"BG\\" + Name(i) + u".KPT"; }
    // Find takes the resolved path, not the short name. The evictions expected below hold only if
    // this lookup leaves the order of use unchanged.
    static bool IsCached(int i) {
        qel::KPT* picture = nullptr;
        return avg::PictureBuffer->Find(qel::String(Path(i).c_str()), picture, false);
    }
};

TEST_F(PictureBufferTest, TheLeastRecentlyUsedOfTwentyFiveLeavesAndIsReadAgain) {
    OpenPictures(30);
    qel::KPT* first = avg::GetPictureByName(Name(0).c_str(), true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetWidth(), 4);
    EXPECT_EQ(avg::GetPictureByName(Name(0).c_str(), true), first);  // a hit, not a reload
    for (int i = 1; i < 25; ++i) ASSERT_NE(avg::GetPictureByName(Name(i).c_str(), true), nullptr);
    // P00 through P24 are 25 distinct loads, and the count stops at kPictureCacheSize with P00
    // gone, so the cache holds 24 entries and the 25th insertion evicted the oldest.
    EXPECT_EQ(avg::PictureBuffer->GetCount(), avg::kPictureCacheSize);
    EXPECT_FALSE(IsCached(0));
    EXPECT_TRUE(IsCached(1));

    ASSERT_NE(avg::GetPictureByName(Name(0).c_str(), true), nullptr);
    EXPECT_TRUE(IsCached(0));
    EXPECT_FALSE(IsCached(1));  // now the least recently used
    EXPECT_EQ(avg::PictureBuffer->GetCount(), avg::kPictureCacheSize);
}

TEST_F(PictureBufferTest, MissesAreLoggedEveryTimeAndCostNoEntry) {
    // Twenty-four pictures fill the cache exactly, so any slot given to a miss would have to evict
    // one of them.
    OpenPictures(24);
    for (int i = 0; i < 24; ++i) ASSERT_NE(avg::GetPictureByName(Name(i).c_str(), true), nullptr);
    LogRecorder log;
    EXPECT_EQ(avg::GetPictureByName(u"BGNone", true), nullptr);
    EXPECT_EQ(avg::GetPictureByName(u"BGNone", true), nullptr);
    // The held lookup misses the same way and logs the same line, which makes three lines in all.
    EXPECT_FALSE(avg::GetPictureByNameHeld(u"BGNone", true));
    const std::u16string line = u"要取得的资源没有找到:BG\\BGNone.KPT";
    EXPECT_EQ(log.Infos(), (std::vector<std::u16string>{line, line, line}));
    for (int i = 0; i < 24; ++i) EXPECT_TRUE(IsCached(i)) << i;  // nothing was evicted for it
}

TEST_F(PictureBufferTest, AHeldPictureOutlastsLookupsAndLeavesOnceReleased) {
    OpenPictures(31);
    avg::PictureHold hold = avg::GetPictureByNameHeld(Name(0).c_str(), true);
    ASSERT_TRUE(hold);
    // With 24 entries and one kept by the hold, only P08 to P30 remain among the other 23, so P01
    // is out by the end of this loop.
    for (int i = 1; i <= 30; ++i) ASSERT_NE(avg::GetPictureByName(Name(i).c_str(), true), nullptr);
    ASSERT_TRUE(hold);
    EXPECT_TRUE(IsCached(0));
    EXPECT_EQ(avg::PictureBuffer->GetCount(), avg::kPictureCacheSize);

    hold.Get()->Draw(10, 10, 1, 1);  // still a live picture (the sanitizers watch this)
    EXPECT_EQ(qel::test::ReadCanvasPixel(11, 11), (Pixel{0, 0, 255, 255}));

    hold.Reset();
    EXPECT_TRUE(IsCached(0));  // released, it stays until the next insertion
    // Inserting P01 evicts P00, which is now unheld and the oldest use.
    ASSERT_NE(avg::GetPictureByName(Name(1).c_str(), true), nullptr);  // evicted earlier: inserted again
    EXPECT_FALSE(IsCached(0));
}

TEST_F(PictureBufferTest, HoldsEmptyWhenTheCacheIsFreed) {
    OpenPictures(1);
    avg::PictureHold hold = avg::GetPictureByNameHeld(Name(0).c_str(), false);
    ASSERT_TRUE(hold);
    // Freeing the cache empties every hold still taken from it, so this hold reads false and gives
    // null.
    avg::FreePictureBuffer();
    EXPECT_FALSE(hold);
    EXPECT_EQ(hold.Get(), nullptr);
    EXPECT_EQ(avg::GetPictureByName(Name(0).c_str(), false), nullptr);  // no cache: nothing
}

TEST_F(PictureBufferTest, ShownEventPicturesAreMarkedSeenBeforeTheyLoad) {
    OpenPictures(0);
    EXPECT_NE(avg::GetPictureByName(u"EvXAI01", false), nullptr);
    EXPECT_FALSE(avg::IsCGSeen(u"evxai01"));  // the extras' screens do not unlock

    EXPECT_NE(avg::GetPictureByName(u"EvXAI01", true), nullptr);
    EXPECT_EQ(avg::EventSeenList.GetCount(), 1);
    // Names are recorded lower-cased, with no folder or extension.
    EXPECT_EQ(Text(*avg::EventSeenList.GetItem(0)), u"evxai01");

    EXPECT_EQ(avg::GetPictureByName(u"EvMissing", true), nullptr);  // also when it is missing
    EXPECT_TRUE(avg::IsCGSeen(u"evmissing"));
    EXPECT_TRUE(avg::GetPictureByNameHeld(u"EVxTO02", true).IsEmpty());
    EXPECT_TRUE(avg::IsCGSeen(u"evxto02"));

    avg::GetPictureByName(u"BG01", true);  // only event pictures are recorded
    // There are three entries, evxai01, evmissing and evxto02; the background adds none.
    EXPECT_EQ(avg::EventSeenList.GetCount(), 3);
}

TEST_F(PictureBufferTest, LoadersReadTheirArchiveAndGiveEmptyObjectsForMissingFiles) {
    OpenPictures(1);
    // Each loader reads only its own archive and returns an empty object, not null, for a file it
    // lacks, so every result here is used without a null check.
    std::unique_ptr<qel::KPT> data = avg::LoadKPT(Path(0).c_str());
    EXPECT_EQ(data->GetLayerCount(), 1);
    EXPECT_EQ(avg::LoadKPT(u"UI\\Local.KPT")->GetLayerCount(), 0);
    std::unique_ptr<qel::KPT> local = avg::LoadLocalKPT(u"UI\\Local.KPT");
    EXPECT_EQ(local->GetLayerCount(), 2);
    EXPECT_EQ(local->GetHeight(), 3);
    EXPECT_EQ(avg::LoadLocalKPT(Path(0).c_str())->GetLayerCount(), 0);

    // A texture: one RGB pixel stored as a single-image picture.
    qel::TDFNode texture;
    texture.SetInt32(u"宽", 1);
    texture.SetInt32(u"高", 1);
    texture.SetInt8(u"色彩", 3);
    const uint8_t pixel[3] = {200, 100, 50};
    texture.SetData(u"象素数据", pixel, 3);
    ArchiveFiles files;
    files.Add(u"UI\\Dot.TEX", qel::test::TreeToBytes(texture));
    // The local archive is rewritten to hold only Dot.TEX, and it is reopened below so the local
    // loaders read the new file.
    WriteArchive("Local.KAR", files);
    avg::LocalArchive = qel::OpenKAR(u"Local.KAR");
    std::unique_ptr<qel::Texture2D> dot = avg::LoadLocalTexture2D(u"UI\\Dot.TEX", 0);
    EXPECT_EQ(dot->GetWidth(), 1);
    EXPECT_NE(dot->GetGLName(), 0u);
    dot->UseDraw(0, 0, 4, 4);
    // The 1 x 1 texture drawn over 4 x 4 covers pixel (1, 1) with its colour, and the RGB source
    // gives an alpha of 255.
    EXPECT_EQ(qel::test::ReadCanvasPixel(1, 1), (Pixel{200, 100, 50, 255}));
    EXPECT_EQ(avg::LoadTexture2D(u"UI\\Dot.TEX", 0)->GetGLName(), 0u);  // not in the data archive

    // With the data archive gone, its loaders still return empty objects, with no layers and a
    // width of 0.
    avg::DataArchive.reset();
    EXPECT_EQ(avg::LoadKPT(Path(0).c_str())->GetLayerCount(), 0);
    EXPECT_EQ(avg::LoadTexture2D(u"UI\\Dot.TEX", 0)->GetWidth(), 0);
}

}  // namespace
}  // namespace story_test
