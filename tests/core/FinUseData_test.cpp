#include "engine/core/FinUseData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/LogRecorder.h"
#include "support/TextPrinters.h"

namespace {

using qel::String;

// A cache of numbers by name that records what it makes and releases. Names starting with '!'
// cannot be made.
class Cache : public qel::FinUseData<String, int> {
public:
    explicit Cache(int max_count, std::vector<std::u16string>* released_sink = nullptr)
        : FinUseData(max_count), sink(released_sink) {}
    ~Cache() override { ReleaseAll(); }

    bool Create(const String& key, int& out) override {
        created.push_back(Text(key));
        if (key.GetLength() > 0 && key.GetText()[0] == u'!') return false;
        out = ++next_value;
        return true;
    }
    void Release(const String& key, int& value) override {
        released.push_back(Text(key));
        if (sink != nullptr) sink->push_back(Text(key));
        value = -1;
    }

    static std::u16string Text(const String& s) { return std::u16string(s.GetText(), s.GetLength()); }
    // Keys from the most to the least recently used.
    std::vector<std::u16string> Order() const {
        std::vector<std::u16string> keys;
        for (const Item* item = GetHead(); item != nullptr; item = item->next) keys.push_back(Text(item->key));
        return keys;
    }
    int Value(const char16_t* key) {
        int v = 0;
        return Get(key, v, true) ? v : 0;
    }

    std::vector<std::u16string> created;
    std::vector<std::u16string> released;
    int next_value = 0;
    std::vector<std::u16string>* sink;
};

using Keys = std::vector<std::u16string>;

TEST(FinUseDataTest, MaximumBelowOneIsRefused) {
    qel::test::LogRecorder log;
    Cache cache(0);
    EXPECT_EQ(log.Infos(), Keys{u"FinUseData缓冲区大小被设置<=0"});
    EXPECT_EQ(cache.MaxCount, 3);
    for (const char16_t* key : {u"a", u"b", u"c", u"d"}) cache.Value(key);
    EXPECT_EQ(cache.Count, 3);
    EXPECT_EQ(cache.released, Keys{u"a"});

    log.Clear();
    cache.MaxCount = -1;
    EXPECT_EQ(log.Infos(), Keys{u"FinUseData缓冲区大小被设置<=0，此次设置无效！"});
    EXPECT_EQ(cache.GetMaxCount(), 3);
    EXPECT_TRUE(cache.Count.IsReadOnly());
}

TEST(FinUseDataTest, MissEvictsTheLeastRecentlyUsed) {
    for (bool touch : {true, false}) {
        Cache cache(2);
        cache.Value(u"a");
        cache.Value(u"b");
        int v = 0;
        EXPECT_TRUE(cache.Get(u"a", v, touch));
        EXPECT_EQ(v, 1);
        cache.Value(u"c");
        EXPECT_EQ(cache.released, touch ? Keys{u"b"} : Keys{u"a"}) << touch;
        EXPECT_EQ(cache.Order(), touch ? (Keys{u"c", u"a"}) : (Keys{u"c", u"b"}));
        EXPECT_EQ(cache.created, (Keys{u"a", u"b", u"c"}));
    }
}

TEST(FinUseDataTest, FindWithoutTouchKeepsTheOrder) {
    Cache cache(5);
    for (const char16_t* key : {u"a", u"b", u"c"}) cache.Value(key);
    int v = 0;
    EXPECT_TRUE(cache.Find(u"a", v, false));
    EXPECT_FALSE(cache.Find(u"A", v, false));  // keys compare exactly
    EXPECT_EQ(cache.Order(), (Keys{u"c", u"b", u"a"}));
    EXPECT_TRUE(cache.Find(u"b", v, true));
    EXPECT_EQ(cache.Order(), (Keys{u"b", u"c", u"a"}));
    EXPECT_TRUE(cache.Find(u"a", v, true));  // from the tail
    EXPECT_EQ(cache.Order(), (Keys{u"a", u"b", u"c"}));
    cache.Value(u"d");
    cache.Value(u"e");
    cache.Value(u"f");
    EXPECT_EQ(cache.released, Keys{u"c"});
}

// A value that cannot be made costs no entry and is not cached: the next request tries again.
TEST(FinUseDataTest, FailedCreateIsAMissAndEvictsNothing) {
    Cache cache(2);
    cache.Value(u"a");
    cache.Value(u"b");
    int v = 77;
    EXPECT_FALSE(cache.Get(u"!x", v, true));
    EXPECT_EQ(v, 77);
    EXPECT_FALSE(cache.Get(u"!x", v, true));
    EXPECT_EQ(cache.created, (Keys{u"a", u"b", u"!x", u"!x"}));
    EXPECT_TRUE(cache.released.empty());
    EXPECT_EQ(cache.Count, 2);
}

TEST(FinUseDataTest, HeldEntriesSurviveAFullCache) {
    Cache cache(2);
    Cache::Hold a = cache.GetHeld(u"a", true);
    ASSERT_TRUE(a);
    EXPECT_EQ(a.Get(), 1);
    cache.Value(u"b");
    cache.Value(u"c");  // a is least recently used, but held: b goes
    EXPECT_EQ(cache.released, Keys{u"b"});

    Cache::Hold c = cache.HoldValue(cache.Value(u"c"));
    EXPECT_EQ(cache.GetHoldCount(3), 1);
    cache.Value(u"d");  // every entry held: the cache grows
    EXPECT_EQ(cache.Count, 3);
    EXPECT_EQ(cache.Value(u"a"), 1);
    EXPECT_EQ(cache.released, Keys{u"b"});

    Cache::Hold a2 = a;  // a second hold on a
    EXPECT_EQ(cache.GetHoldCount(1), 2);
    a.Reset();
    c.Reset();
    EXPECT_EQ(a2.Get(), 1);
    cache.Value(u"e");  // back to the maximum: the unheld c and d go, a stays
    EXPECT_EQ(cache.released, (Keys{u"b", u"c", u"d"}));
    EXPECT_EQ(cache.Order(), (Keys{u"e", u"a"}));

    cache.Clear();  // held entries stay
    EXPECT_EQ(cache.Order(), Keys{u"a"});
    Cache::Hold moved = std::move(a2);
    EXPECT_FALSE(a2);
    EXPECT_EQ(moved.Get(), 1);
    EXPECT_FALSE(cache.GetHeld(u"!no", true));
}

TEST(FinUseDataTest, RemovedHeldEntryLeavesLookupsAtOnce) {
    Cache cache(3);
    Cache::Hold a = cache.GetHeld(u"a", true);
    EXPECT_TRUE(cache.Remove(1));
    EXPECT_TRUE(cache.released.empty());
    EXPECT_EQ(a.Get(), 1);
    EXPECT_EQ(cache.Value(u"a"), 2);  // made anew
    a.Reset();
    EXPECT_EQ(cache.released, Keys{u"a"});
    EXPECT_EQ(cache.Order(), Keys{u"a"});
    EXPECT_TRUE(cache.Remove(2));
    EXPECT_FALSE(cache.Remove(2));
    EXPECT_EQ(cache.Count, 0);
}

TEST(FinUseDataTest, LoweredMaximumDropsTheSurplusAtTheNextInsertion) {
    Cache cache(4);
    for (const char16_t* key : {u"a", u"b", u"c", u"d"}) cache.Value(key);
    cache.MaxCount = 2;
    EXPECT_EQ(cache.Count, 4);
    cache.Value(u"e");
    EXPECT_EQ(cache.Order(), (Keys{u"e", u"d"}));
}

// Holds may outlive their cache (the story's screens go after the game's data): they go empty,
// and the cache's destruction releases every entry once, held or not.
TEST(FinUseDataTest, DestructionReleasesEverythingAndEmptiesHolds) {
    Keys released;
    auto cache = std::make_unique<Cache>(3, &released);
    Cache::Hold a = cache->GetHeld(u"a", true);
    Cache::Hold b = cache->GetHeld(u"b", true);
    cache->Value(u"c");
    cache->Remove(2);  // b: held, so only marked
    cache.reset();
    EXPECT_EQ(released, (Keys{u"c", u"b", u"a"}));
    EXPECT_FALSE(a);
    EXPECT_EQ(a.Get(), 0);
    Cache::Hold copy = b;
    EXPECT_FALSE(copy);
    a.Reset();
}

}  // namespace
