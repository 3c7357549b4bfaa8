/*
 * Tests of the sorted key tables and their relatives. IndexData keeps entries ordered by key: Set
 * replaces the value of an existing key, Add lets equal keys sit side by side, and lookups search
 * that order. Save and load go through callbacks bound on each table, and loading first clears the
 * table. IndexObject deletes each value that leaves it, and OnlyList keeps unique raw values in
 * byte order.
 */
#include "engine/core/IndexData.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/IndexObject.h"
#include "engine/core/MemStream.h"
#include "engine/core/OnlyList.h"
#include "engine/core/String.h"
#include "support/LogRecorder.h"
#include "support/TextPrinters.h"

namespace qel {
namespace {

using Table = IndexData<String, int>;

// Lists the keys in table order, reading a String with no text as empty.
std::vector<std::u16string> Keys(const Table& table) {
    std::vector<std::u16string> keys;
    for (int i = 0; i < table.GetCount(); ++i) {
        const String& key = table.GetItem(i)->key;
        keys.emplace_back(key.GetText() != nullptr ? key.GetText() : u"");
    }
    return keys;
}

TEST(IndexData, SetKeepsKeysSortedAndUnique) {
    Table table;
    EXPECT_EQ(table.Find(u"a"), -1);
    // On an empty table the insert position comes back as -1, not 0.
    EXPECT_EQ(table.FindInsertPos(u"a"), -1);
    table.Set(u"b", 1);
    table.Set(u"a", 2);
    table.Set(u"c", 3);
    // "b" exists already, so its value 1 is replaced by 4 and the count stays 3.
    table.Set(u"b", 4);
    EXPECT_EQ(Keys(table), (std::vector<std::u16string>{u"a", u"b", u"c"}));
    int value = 0;
    EXPECT_TRUE(table.Get(u"b", value));
    EXPECT_EQ(value, 4);
    // A miss leaves the output value untouched.
    EXPECT_FALSE(table.Get(u"d", value));
    EXPECT_EQ(value, 4);
    EXPECT_EQ(table.Count, 3);

    EXPECT_TRUE(table.Change(u"c", 9));
    EXPECT_FALSE(table.Change(u"z", 9));
    EXPECT_EQ(table.Delete(u"zz"), -1);
    EXPECT_EQ(table.Delete(u"a"), 1);
    // After "a" is gone two entries remain, so index 2 is out of range.
    EXPECT_FALSE(table.DeleteAt(2));
    EXPECT_TRUE(table.DeleteAt(0));
    EXPECT_EQ(Keys(table), std::vector<std::u16string>{u"c"});
}

TEST(IndexData, KeysCompareByUnitsAndCase) {
    Table table;
    for (const char16_t* key : {u"key", u"Key", u"中", u"KEY", u"", u"ke"}) table.Set(key, 0);
    // Keys order by UTF-16 unit value: the empty key first, uppercase 'K' before lowercase 'k',
    // the prefix "ke" before "key", and 中 last.
    EXPECT_EQ(Keys(table), (std::vector<std::u16string>{u"", u"KEY", u"Key", u"ke", u"key", u"中"}));
    EXPECT_EQ(table.Find(u"Key"), 2);
    EXPECT_EQ(table.Find(u"key"), 4);
}

TEST(IndexData, DeleteValueRemovesTheHigherOfTwoEqualValues) {
    Table table;
    table.Set(u"a", 7);
    table.Set(u"b", 5);
    table.Set(u"c", 7);
    // Both "a" and "c" hold 7, and the later entry "c" is the one removed.
    EXPECT_TRUE(table.DeleteValue(7));
    EXPECT_EQ(Keys(table), (std::vector<std::u16string>{u"a", u"b"}));
    EXPECT_FALSE(table.DeleteValue(8));
}

// Many keys, duplicates among them, added in a scrambled order: the entries stay sorted, equal keys
// stand side by side, and every key is found.
TEST(IndexData, AddAndFindAgreeWithAnOrderedMultiset) {
    IndexData<int, int> table;
    std::multimap<int, int> model;
    unsigned seed = 7;
    for (int i = 0; i < 600; ++i) {
        // A linear congruential step whose upper bits are kept by >> 20 and then reduced to
        // 0..299. With seed 7 the first step gives 1025555898, which is 978 after the shift and
        // key 78.
        int key = static_cast<int>((seed = seed * 1664525 + 1013904223) >> 20) % 300;
        table.Add(key, i);
        model.emplace(key, i);
    }
    ASSERT_EQ(table.GetCount(), static_cast<int>(model.size()));
    int i = 0;
    // The multimap iterates in key order, so matching it item by item proves the table is sorted
    // with equal keys adjacent.
    for (const auto& [key, value] : model) EXPECT_EQ(table.GetItem(i++)->key, key);
    // -1 and 300 lie outside the generated range, so they check that misses at both ends return
    // -1.
    for (int key = -1; key <= 300; ++key) {
        int index = table.Find(key);
        if (model.count(key) == 0) {
            EXPECT_EQ(index, -1) << key;
        } else {
            ASSERT_GE(index, 0) << key;
            EXPECT_EQ(table.GetItem(index)->key, key);
        }
    }
}

// ---- stream form ----------------------------------------------------------------------------------

bool SaveItem(void*, Stream* stream, String* key, int* value) {
    // The value is written as four little-endian bytes after the key; LoadItem reverses this and
    // casts the top byte to uint32_t so the 24-bit shift does not go through a signed int.
    unsigned char bytes[4] = {static_cast<unsigned char>(*value), static_cast<unsigned char>(*value >> 8),
                              static_cast<unsigned char>(*value >> 16), static_cast<unsigned char>(*value >> 24)};
    return stream->WriteString(*key) && stream->Write(bytes, 4) == 4;
}

bool LoadItem(void*, Stream* stream, String* key, int* value) {
    unsigned char bytes[4];
    if (stream->ReadString(*key) < 0 || stream->Read(bytes, 4) != 4) return false;
    *value = static_cast<int>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t(bytes[3]) << 24);
    return true;
}

// Both callbacks get a null context; a table with none bound cannot save.
void BindItems(Table& table) {
    table.save_item.Set(&SaveItem, nullptr);
    table.load_item.Set(&LoadItem, nullptr);
}

// The stream is rewound to 0 so that loading reads from the first byte.
std::unique_ptr<MemStream> StreamOf(std::vector<unsigned char> bytes) {
    auto stream = std::make_unique<MemStream>();
    stream->Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    stream->Position = 0;
    return stream;
}

TEST(IndexData, StreamFormRoundTrips) {
    Table saved;
    BindItems(saved);
    saved.Set(u"beta", -2);
    saved.Set(u"alpha", 1);
    saved.Add(u"beta", 3);  // equal keys survive the round trip
    MemStream stream;
    ASSERT_TRUE(saved.SaveToStream(&stream));
    const auto* bytes = static_cast<const unsigned char*>(stream.GetBuffer());
    // The stream starts with the entry count 3 as a 32-bit little-endian number, then 5, the
    // length of "alpha", as WriteString writes it.
    EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + 8), (std::vector<unsigned char>{3, 0, 0, 0, 5, 0, 0, 0}));

    Table loaded;
    BindItems(loaded);
    // The stale entry must not survive, since loading replaces the whole table.
    loaded.Set(u"stale", 0);
    stream.Position = 0;
    ASSERT_TRUE(loaded.LoadFromStream(&stream));
    ASSERT_EQ(Keys(loaded), Keys(saved));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(loaded.GetItem(i)->value, saved.GetItem(i)->value);

    Table unbound;
    EXPECT_FALSE(unbound.SaveToStream(&stream));
    EXPECT_FALSE(saved.SaveToStream(nullptr));
}

TEST(IndexData, BadStreamsLoadAsFalse) {
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        int entries_after;
    };
    // In all four cases the old entry is gone after the failed load; only the last keeps its one
    // complete entry, so entries read before a failure stay.
    const Case cases[] = {
        {"count cut short", {2, 0}, 0},
        {"negative count", {0xFF, 0xFF, 0xFF, 0xFF}, 0},
        {"count beyond the data", {0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0, 0x41, 0}, 0},
        // one whole entry ("A" = 5), then an entry cut short in its value: the first one stays
        {"entry cut short", {2, 0, 0, 0, 1, 0, 0, 0, 0x41, 0, 5, 0, 0, 0, 1, 0, 0, 0, 0x42, 0, 9, 0}, 1},
    };
    test::LogRecorder log;
    for (const Case& c : cases) {
        Table table;
        BindItems(table);
        table.Set(u"old", 1);
        EXPECT_FALSE(table.LoadFromStream(StreamOf(c.bytes).get())) << c.name;
        EXPECT_EQ(table.GetCount(), c.entries_after) << c.name;
    }
    // Three of the four failures write an info line.
    EXPECT_EQ(log.Infos().size(), 3u);

    Table table;
    BindItems(table);
    table.Set(u"old", 1);
    // A null stream fails too, and it still clears the table.
    EXPECT_FALSE(table.LoadFromStream(nullptr));
    EXPECT_EQ(table.GetCount(), 0);
}

// ---- owning indexes -------------------------------------------------------------------------------

struct Value {
    // Each destruction bumps a shared counter, so every step can check how many values the index
    // deleted.
    explicit Value(int* deaths_in) : deaths(deaths_in) {}
    ~Value() { ++*deaths; }
    int* deaths;
};

TEST(IndexObject, EveryValueThatLeavesIsDeleted) {
    int deaths = 0;
    {
        IndexObject<String, Value> index;
        Value* first = new Value(&deaths);
        index.Set(u"a", first);
        // Setting the same pointer again must not delete it, or the entry would point at freed
        // memory.
        index.Set(u"a", first);  // the same object again: kept
        EXPECT_EQ(deaths, 0);
        index.Set(u"a", new Value(&deaths));  // replaced
        EXPECT_EQ(deaths, 1);
        EXPECT_TRUE(index.Change(u"a", new Value(&deaths)));
        EXPECT_EQ(deaths, 2);
        EXPECT_FALSE(index.Change(u"zz", nullptr));

        index.Set(u"b", new Value(&deaths));
        index.Set(u"c", nullptr);
        Value* b = nullptr;
        ASSERT_TRUE(index.Get(u"b", b));
        EXPECT_TRUE(index.DeleteValue(b));
        EXPECT_EQ(deaths, 3);
        EXPECT_FALSE(index.DeleteAt(-1));
        EXPECT_FALSE(index.DeleteAt(index.GetCount()));
        EXPECT_EQ(deaths, 3);
        // Removing the null value of "c" deletes nothing, so the count stays at 3.
        EXPECT_TRUE(index.DeleteAt(1));  // "c", null
        EXPECT_EQ(index.Delete(u"a"), 1);
        EXPECT_EQ(deaths, 4);

        index.Set(u"x", new Value(&deaths));
        index.Set(u"y", new Value(&deaths));
        // Clear deletes both x and y: 4 becomes 6.
        index.Clear();
        EXPECT_EQ(deaths, 6);
        index.Set(u"z", new Value(&deaths));
    }
    // The index's destructor deletes the remaining z.
    EXPECT_EQ(deaths, 7);
}

// ---- sets of raw values ---------------------------------------------------------------------------

TEST(OnlyList, KeepsUniqueValuesInByteOrder) {
    using Id = std::array<unsigned char, 16>;
    // Values compare byte by byte from the first byte. Add returns a position: -1 when the set was
    // empty, or the existing index for a duplicate, which leaves the count unchanged.
    OnlyList<Id> set;
    Id low{}, high{}, mid{};
    high[0] = 0x80;  // the first byte weighs most
    mid[0] = 0x01;
    mid[15] = 0xFF;
    EXPECT_EQ(set.Add(high), -1);  // the position computed in an empty set
    EXPECT_EQ(set.Add(low), 0);
    EXPECT_EQ(set.Add(mid), 1);
    EXPECT_EQ(set.Add(low), 0);
    EXPECT_EQ(set.Count, 3);
    EXPECT_EQ(*set.GetItem(0), low);
    EXPECT_EQ(*set.GetItem(1), mid);
    EXPECT_EQ(*set.GetItem(2), high);
    EXPECT_EQ(set.Find(high), 2);
    Id other{};
    other[1] = 1;
    EXPECT_EQ(set.Find(other), -1);
    set.Clear();
    EXPECT_EQ(set.GetCount(), 0);
}

}  // namespace
}  // namespace qel
