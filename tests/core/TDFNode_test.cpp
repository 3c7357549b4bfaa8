/*
 * Tests the TDF tree, whose nodes hold a UTF-16 name, a byte value and ordered children, and which
 * is written to streams and files as nested records and read back. Helpers build record bytes by
 * hand, so loads can be fed exact, truncated or overclaiming input. Save and Load go through an
 * in-memory stream, and the TDFFile fixture works in a temporary folder. The tests cover typed
 * getters and setters, duplicate names, limits on damaged input (counts, depth, memory), atomic
 * file replacement, archive reads and the child index.
 */
#include "engine/core/TDFNode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/TempFolder.h"

#include "engine/core/KarMapping.h"
#include "engine/core/MemStream.h"
#include "engine/core/StringList.h"
#include "engine/core/TDFChildIndex.h"
#include "engine/platform/ReplaceFile.h"
#include "support/LogRecorder.h"
#include "support/PeakMemory.h"
#include "support/TextPrinters.h"
#include "tools/tdfdump/TDFPrinter.h"

namespace qel {
namespace {

using test::LogRecorder;
using Bytes = std::vector<uint8_t>;

// Appends v little-endian, low byte first: 0x01020304 gives 04 03 02 01.
void PutU32(Bytes& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// One node record header: name, value bytes and the child count (the children follow).
Bytes Record(const std::u16string& name, const Bytes& value, uint32_t children) {
    // Layout: the name length in UTF-16 units, each unit low byte first, the value size in bytes,
    // the value, then the child count, with every count four bytes little-endian; Record(u"n", {},
    // 1) is 4 + 2 + 4 + 4 = 14 bytes.
    Bytes out;
    PutU32(out, uint32_t(name.size()));
    for (char16_t c : name) {
        out.push_back(uint8_t(c));
        out.push_back(uint8_t(c >> 8));
    }
    PutU32(out, uint32_t(value.size()));
    out.insert(out.end(), value.begin(), value.end());
    PutU32(out, children);
    return out;
}

// Joins the byte blocks in the order given.
Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Root "A" with B (int32 1) and C, written last child first.
const Bytes kGolden = {0x01, 0, 0, 0, 0x41, 0, 0, 0, 0, 0, 0x02, 0, 0, 0,
                       0x01, 0, 0, 0, 0x43, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                       0x01, 0, 0, 0, 0x42, 0, 0x04, 0, 0, 0, 0x01, 0, 0, 0, 0, 0, 0, 0};

void FillStream(MemStream& stream, const Bytes& bytes) {
    // Writing nothing is skipped; the rewind lets a load start at the first byte.
    if (!bytes.empty()) stream.Write(bytes.data(), int(bytes.size()));
    stream.SetPosition(0);
}

Bytes Contents(MemStream& stream) {
    // Sizes the copy from the stream and rewinds first, so the result is the whole stream whatever
    // its position was.
    Bytes out(size_t(stream.GetSize()));
    stream.SetPosition(0);
    if (!out.empty()) stream.Read(out.data(), int(out.size()));
    return out;
}

Bytes Save(const TDFNode& node) {
    MemStream stream;
    // A failed save is recorded as a test failure; whatever was written is still returned.
    EXPECT_TRUE(node.SaveToStream(&stream));
    return Contents(stream);
}

bool Load(TDFNode& node, const Bytes& bytes) {
    MemStream stream;
    FillStream(stream, bytes);
    return node.LoadFromStream(&stream);
}

TEST(TDFNode, WritesTheGoldenBytesAndReadsThemBackReversed) {
    TDFNode root;
    root.SetName(u"A");
    root.SetInt32(u"B", 1);
    root.AddChild(u"C");
    EXPECT_EQ(Save(root), kGolden);

    TDFNode back;
    ASSERT_TRUE(Load(back, kGolden));
    // Loading keeps the file order, so the tree now lists C before B; PrintTree shows each name,
    // its value size in brackets and the value.
    EXPECT_EQ(tdfdump::PrintTree(back), "A [0]\n  C [0]\n  B [4] 1\n");
    int32_t b = 0;
    EXPECT_TRUE(back.GetInt32(u"B", b));
    EXPECT_EQ(b, 1);
    // A second round trip restores the first order.
    TDFNode again;
    ASSERT_TRUE(Load(again, Save(back)));
    EXPECT_EQ(Save(again), kGolden);
    EXPECT_EQ(tdfdump::PrintTree(again), "A [0]\n  B [4] 1\n  C [0]\n");
}

TEST(TDFNode, DuplicateNamesAreFoundFromTheLastChild) {
    TDFNode root;
    TDFNode* first = root.AddChild(u"X");
    TDFNode* second = root.AddChild(u"X");
    EXPECT_EQ(root.GetChildCount(), 2);
    // FindChild returns the later of two equal names and compares case-sensitively.
    EXPECT_EQ(root.FindChild(u"X"), second);
    EXPECT_EQ(root.FindChild(u"x"), nullptr);
    // SetInt32 reuses the child that FindChild finds and returns it, leaving the first X without a
    // value.
    EXPECT_EQ(root.SetInt32(u"X", 9), second);
    EXPECT_EQ(first->GetValueSize(), 0);
    int32_t v = 0;
    EXPECT_TRUE(root.GetInt32(u"X", v));
    EXPECT_EQ(v, 9);
}

TEST(TDFNode, TypedValuesKeepTheirBytesThroughAStream) {
    TDFNode root;
    root.SetBool(u"bool", true);
    root.SetInt8(u"i8", -5);
    root.SetUInt8(u"u8", 250);
    root.SetInt16(u"i16", -30000);
    root.SetInt32(u"i32", -2000000000);
    root.SetUInt32(u"u32", 4000000000u);
    root.SetInt64(u"i64", -(int64_t(1) << 40));
    root.SetFloat(u"f", 1.5f);
    root.SetDouble(u"d", -0.125);
    root.SetString(u"s", u"中文");
    // An int16 takes two bytes; the string takes a four-byte unit count plus two units of two
    // bytes, 4 + 4 = 8.
    EXPECT_EQ(root.FindChild(u"i16")->GetValueSize(), 2);
    EXPECT_EQ(root.FindChild(u"s")->GetValueSize(), 8);

    TDFNode back;
    // Every value below goes through a save and a load before it is read back.
    ASSERT_TRUE(Load(back, Save(root)));
    bool b = false;
    int8_t i8 = 0;
    uint8_t u8 = 0;
    int16_t i16 = 0;
    int32_t i32 = 0;
    uint32_t u32 = 0;
    int64_t i64 = 0;
    float f = 0;
    double d = 0;
    String s;
    EXPECT_TRUE(back.GetBool(u"bool", b) && b);
    EXPECT_TRUE(back.GetInt8(u"i8", i8));
    EXPECT_TRUE(back.GetUInt8(u"u8", u8));
    EXPECT_TRUE(back.GetInt16(u"i16", i16));
    EXPECT_TRUE(back.GetInt32(u"i32", i32));
    EXPECT_TRUE(back.GetUInt32(u"u32", u32));
    EXPECT_TRUE(back.GetInt64(u"i64", i64));
    EXPECT_TRUE(back.GetFloat(u"f", f));
    EXPECT_TRUE(back.GetDouble(u"d", d));
    EXPECT_TRUE(back.GetString(u"s", s));
    EXPECT_EQ(i8, -5);
    EXPECT_EQ(u8, 250);
    EXPECT_EQ(i16, -30000);
    EXPECT_EQ(i32, -2000000000);
    EXPECT_EQ(u32, 4000000000u);
    EXPECT_EQ(i64, -(int64_t(1) << 40));
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(d, -0.125);
    EXPECT_EQ(s, String(u"中文"));
    EXPECT_EQ(tdfdump::PrintTree(*back.FindChild(u"s")), "s [8] \"中文\"\n");
}

TEST(TDFNode, ShortAndMissingValuesGiveFalse) {
    TDFNode root;
    root.SetInt32(u"X", 5);
    // A second setter on the same name replaces the four-byte value with two bytes.
    root.SetInt16(u"X", 7);
    EXPECT_EQ(root.FindChild(u"X")->GetValueSize(), 2);
    int32_t wide = 0x11223344;
    // A value shorter than asked makes the getter return false after copying what is there into
    // the low bytes: 0x11223344 with 07 00 written over its first two bytes reads 0x11220007.
    EXPECT_FALSE(root.GetInt32(u"X", wide));
    EXPECT_EQ(wide, 0x11220007);  // the two bytes there were copied
    int16_t narrow = 0;
    EXPECT_TRUE(root.GetInt16(u"X", narrow));
    EXPECT_EQ(narrow, 7);

    int32_t untouched = 42;
    EXPECT_FALSE(root.GetInt32(u"missing", untouched));
    EXPECT_EQ(untouched, 42);

    String text(u"old");
    root.SetString(u"empty", String());
    // An empty string reads as false but still empties the output.
    EXPECT_FALSE(root.GetString(u"empty", text));
    EXPECT_EQ(text.GetLength(), 0);

    const uint8_t cut[] = {5, 0, 0, 0, 'a', 0};  // five units announced, one there
    root.SetData(u"cut", cut, sizeof cut);
    text = u"old";
    // A count larger than the units present fails without touching the output.
    EXPECT_FALSE(root.GetString(u"cut", text));
    EXPECT_EQ(text, String(u"old"));
    EXPECT_FALSE(root.GetString(u"missing", text));

    uint8_t buffer[8];
    std::memset(buffer, 0xEE, sizeof buffer);
    // GetData copies at most the value's size, here 2 of the 8 bytes.
    EXPECT_TRUE(root.GetData(u"X", buffer, sizeof buffer));
    EXPECT_EQ(buffer[0], 7);
    EXPECT_EQ(buffer[2], 0xEE);  // only the value's two bytes
    EXPECT_FALSE(root.GetData(u"missing", buffer, sizeof buffer));
}

TEST(TDFNode, GetTextNeverWritesPastTheBuffer) {
    TDFNode root;
    root.SetString(u"name", u"abcd");
    char16_t buffer[8];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    // The size counts the terminator: four units plus the zero fit in 5.
    EXPECT_TRUE(root.GetText(u"name", buffer, 5));
    EXPECT_EQ(std::u16string(buffer), u"abcd");

    std::fill(std::begin(buffer), std::end(buffer), u'#');
    // With room for only 4, the call fails and writes just a zero at the start, nothing after it.
    EXPECT_FALSE(root.GetText(u"name", buffer, 4));
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[4], u'#');

    root.SetString(u"empty", String());
    // An empty value gives true and an empty text.
    EXPECT_TRUE(root.GetText(u"empty", buffer, 8));
    EXPECT_EQ(buffer[0], 0);
    EXPECT_FALSE(root.GetText(u"missing", buffer, 8));
}

TEST(TDFNode, DataObjectsStoreTheirOwnForm) {
    StringList lines;
    lines.Add(u"one");
    lines.Add(u"");
    TDFNode root;
    // The list writes its own bytes into the value, and reading them back restores both lines, the
    // empty one included.
    root.SetDataObject(u"list", &lines);
    StringList back;
    EXPECT_TRUE(root.GetDataObject(u"list", &back));
    ASSERT_EQ(back.GetCount(), 2);
    EXPECT_EQ(*back.GetItem(0), String(u"one"));
    EXPECT_FALSE(root.GetDataObject(u"missing", &back));
}

// ---- damaged trees ----------------------------------------------------------------------------

TEST(TDFNode, EveryTruncationOfATreeFails) {
    LogRecorder log;
    // Each prefix, from 0 bytes up to one byte short of the whole, must fail and log exactly one
    // error, so the errors number kGolden.size().
    for (size_t cut = 0; cut < kGolden.size(); ++cut) {
        TDFNode node;
        EXPECT_FALSE(Load(node, Bytes(kGolden.begin(), kGolden.begin() + long(cut)))) << cut;
    }
    EXPECT_EQ(log.Errors().size(), kGolden.size());
}

TEST(TDFNode, CountsLargerThanTheDataFailWithoutAllocating) {
    LogRecorder log;
    Bytes huge_name;
    // A name length of 0xFFFFFFFF units with no units after it.
    PutU32(huge_name, 0xFFFFFFFFu);
    Bytes huge_value = Record(u"A", {}, 0);
    // Bytes 6 to 9 are the value size, after the four-byte name length and the two-byte name.
    huge_value[6] = huge_value[7] = huge_value[8] = huge_value[9] = 0xFF;
    Bytes many_children = Record(u"A", {}, 0x7FFFFFFFu);
    // A claims three children, but only two records follow.
    Bytes more_children = Concat({Record(u"A", {}, 3), Record(u"B", {}, 0), Record(u"C", {}, 0)});
    for (const Bytes& bytes : {huge_name, huge_value, many_children, more_children}) {
        TDFNode node;
        EXPECT_FALSE(Load(node, bytes));
    }
    EXPECT_EQ(log.Errors().size(), 4u);
}

TEST(TDFNode, DepthIsLimited) {
    LogRecorder log;
    auto chain = [](int nodes) {
        Bytes out;
        for (int i = 0; i < nodes; ++i) {
            // Each record holds the next, so n records nest n − 1 levels below the root; kMaxDepth
            // + 1 records load, and one more fails with one error.
            Bytes r = Record(u"n", {}, i + 1 < nodes ? 1 : 0);
            out.insert(out.end(), r.begin(), r.end());
        }
        return out;
    };
    TDFNode deepest;
    EXPECT_TRUE(Load(deepest, chain(TDFNode::kMaxDepth + 1)));
    TDFNode too_deep;
    EXPECT_FALSE(Load(too_deep, chain(TDFNode::kMaxDepth + 2)));
    EXPECT_EQ(log.Errors().size(), 1u);
}

int CountNodes(const TDFNode& node) {
    int n = 1;
    for (int i = 0; i < node.GetChildCount(); ++i) n += CountNodes(*node.GetChild(i));
    return n;
}

// A chain of nodes in which each claims as many children as the rest of the data could hold,
// followed by a megabyte of zero bytes (each 12 of them an empty leaf record): every count passes
// the check against the bytes left, yet the data holds only one tree's worth of records. The tree
// fails at the chain's second level and holds no more nodes than there were records.
TEST(TDFNode, ClaimedChildrenCostNothingUntilTheyAreRead) {
    LogRecorder log;
    const int depth = 200;
    const size_t padding = 1 << 20;
    Bytes bytes;
    for (int i = 0; i < depth; ++i) {
        // Bytes after record i are the chain records still to come, 14 each, plus the padding; for
        // i = 0 that is 199 × 14 + 1048576 = 1051362, so the claim is 1051362 / 12 = 87613
        // children.
        size_t after = size_t(depth - i - 1) * 14 + padding;
        Bytes r = Record(u"n", {}, uint32_t(after / 12));
        bytes.insert(bytes.end(), r.begin(), r.end());
    }
    bytes.resize(bytes.size() + padding, 0);
    // 200 chain records plus 1048576 / 12 = 87381 leaves, 87581 in all.
    const int records = depth + int(padding / 12);
    int64_t before = kestrin_test::PeakResidentBytes();
    TDFNode tree;
    EXPECT_FALSE(Load(tree, bytes));
    // Reading must not reserve room for the claimed children up front: peak memory may grow by
    // less than 128 MiB.
    EXPECT_LT(kestrin_test::PeakResidentBytes() - before, int64_t(128) << 20);
    // The upper bound allows one node more per chain level than there were records.
    EXPECT_LE(CountNodes(tree), records + depth);
    EXPECT_GE(CountNodes(tree), records);  // what was read stays
    EXPECT_EQ(log.Errors().size(), 1u);
}

// ---- files ------------------------------------------------------------------------------------

class TDFFile : public ::testing::Test {
protected:
    // Paths handed to the engine are UTF-16; the byte helpers take names relative to the temporary
    // folder.
    std::u16string Path(const std::string& name) const { return folder.EnginePath(name); }
    void WriteBytes(const std::string& name, const Bytes& bytes) const { folder.WriteBytes(name, bytes); }
    Bytes ReadBytes(const std::string& name) const { return folder.ReadBytes(name); }

    // Holds the temporary folder that all of a test's files are written to.
    kestrin_test::TempFolder folder;
};

TEST_F(TDFFile, SavesAndLoadsWholeTrees) {
    TDFNode root;
    root.SetName(u"A");
    root.SetInt32(u"B", 1);
    root.AddChild(u"C");
    // The file holds exactly the bytes that a stream save writes.
    ASSERT_TRUE(root.SaveToFile(Path("Config.TDF").c_str()));
    EXPECT_EQ(ReadBytes("Config.TDF"), kGolden);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);  // no temporary left

    // Constructing with a path loads the file at once.
    TDFNode back(Path("Config.TDF").c_str());
    EXPECT_EQ(tdfdump::PrintTree(back), "A [0]\n  C [0]\n  B [4] 1\n");
    EXPECT_TRUE(back.LoadFromFile(Path("Config.TDF").c_str()));
    EXPECT_EQ(back.GetChildCount(), 2);  // loading a file replaces what the node held
}

// A tree of many small nodes (a figure of many one-pixel variants: ten keys of a few bytes per
// layer) takes a few times its file in memory, not a block per value and a large node each. The
// file is put together record by record, so that no tree made for it stays in the heap.
TEST_F(TDFFile, ManySmallNodesTakeAFewTimesTheirFile) {
    constexpr int kLayers = 100000;
    {
        const Bytes int1 = {1, 0, 0, 0};
        const std::pair<std::u16string, Bytes> keys[] = {
            {u"名称", {1, 0, 0, 0, 0x42, 0x5C}}, {u"左", {0, 0, 0, 0}}, {u"上", {0, 0, 0, 0}}, {u"宽", int1},
            {u"高", int1}, {u"色彩", {4}}, {u"透明度", {255, 0}}, {u"显示", {1}}, {u"混合方式", {'n', 'o', 'r', 'm'}},
            {u"象素数据", {1, 2, 3, 4}}};
        // The root has an empty name and claims the three top keys plus one child per layer; each
        // layer record below claims its ten keys.
        Bytes bytes = Concat({Record(u"", {}, 3 + kLayers), Record(u"宽", {16, 0, 0, 0}, 0),
                              Record(u"高", {16, 0, 0, 0}, 0), Record(u"层次", {0xA0, 0x86, 0x01, 0}, 0)});
        for (int i = 0; i < kLayers; ++i) {
            const std::string digits = std::to_string(i);
            // Layer names run from 第0层 to 第99999层, so the last one is looked up below.
            const Bytes layer = Record(u"第" + std::u16string(digits.begin(), digits.end()) + u"层", {}, 10);
            bytes.insert(bytes.end(), layer.begin(), layer.end());
            for (const auto& [name, value] : keys) {
                const Bytes key = Record(name, value, 0);
                bytes.insert(bytes.end(), key.begin(), key.end());
            }
        }
        // The byte vector goes out of scope with this block, before the measurement starts.
        WriteBytes("figure.kpt", bytes);
    }
    const int64_t file = int64_t(std::filesystem::file_size(folder.Path() / "figure.kpt"));
    kestrin_test::PeakGrowth peak;
    peak.Start();
    TDFNode tree(Path("figure.kpt").c_str());
    // Growth of the peak resident memory during the load alone.
    const int64_t growth = peak.Growth();
    ASSERT_EQ(tree.GetChildCount(), 3 + kLayers);
    int32_t width = 0;
    EXPECT_TRUE(tree.FindChild(u"第99999层")->GetInt32(u"宽", width));
    EXPECT_EQ(width, 1);
    // A negative growth means the peak could not be reset, so the bound cannot be checked.
    if (growth < 0) GTEST_SKIP() << "the peak resident memory cannot be reset here";
#if defined(__SANITIZE_ADDRESS__)
    const int64_t times = 6;  // each block carries the sanitizer's guard bytes
#else
    const int64_t times = 5;
#endif
    EXPECT_LT(growth, times * file) << growth << " bytes for a file of " << file;
}

TEST_F(TDFFile, MissingOrTruncatedFilesLeaveAnEmptyNode) {
    LogRecorder log;
    TDFNode node;
    node.SetInt32(u"old", 1);
    // A missing file fails and clears the node without logging; only the truncated file below
    // logs.
    EXPECT_FALSE(node.LoadFromFile(Path("missing.TDF").c_str()));
    EXPECT_EQ(node.GetChildCount(), 0);

    WriteBytes("cut.TDF", Bytes(kGolden.begin(), kGolden.end() - 1));
    node.SetInt32(u"old", 1);
    // The failed load also clears the name, so nothing of the earlier tree or of the partial read
    // remains.
    EXPECT_FALSE(node.LoadFromFile(Path("cut.TDF").c_str()));
    EXPECT_EQ(node.GetChildCount(), 0);
    EXPECT_EQ(node.GetName().GetLength(), 0);
    ASSERT_EQ(log.Errors().size(), 1u);  // one line (a message box in the game) naming the file
    EXPECT_NE(log.Errors()[0].find(u"cut.TDF"), std::u16string::npos);
}

TEST_F(TDFFile, AFailedSaveKeepsTheOldFile) {
    LogRecorder log;
    WriteBytes("Game.TDF", kGolden);
    TDFNode other;
    other.SetInt32(u"new", 2);
    // The write stops part-way: the save fails, the old file stays and no temporary is left.
    platform::SetReplacingWriteFailure(3);
    EXPECT_FALSE(other.SaveToFile(Path("Game.TDF").c_str()));
    // Reset at once, so that later saves in this process write normally.
    platform::SetReplacingWriteFailure(platform::kNoWriteFailure);
    EXPECT_EQ(ReadBytes("Game.TDF"), kGolden);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
    // A folder that does not exist cannot be written either.
    EXPECT_FALSE(other.SaveToFile(Path("no/such/folder/Game.TDF").c_str()));
}

TEST_F(TDFFile, ReadsTreesFromAnArchive) {
    std::filesystem::create_directories(folder.Path() / "Save");
    WriteBytes("Save/Slot1.TDF", kGolden);
    auto archive = std::make_unique<KarMapping>(folder.EnginePath().c_str());
    ASSERT_NE(archive, nullptr);
    // The archive path uses a backslash as separator and reaches the file written at
    // Save/Slot1.TDF.
    TDFNode tree(archive.get(), u"Save\\Slot1.TDF");
    EXPECT_EQ(tdfdump::PrintTree(tree), "A [0]\n  C [0]\n  B [4] 1\n");
    TDFNode missing(archive.get(), u"Save\\none.TDF");
    TDFNode no_archive(nullptr, u"Save\\Slot1.TDF");
    TDFNode no_path(archive.get(), u"");
    // A missing entry, a null archive and an empty path each leave an empty tree.
    EXPECT_EQ(missing.GetChildCount() + no_archive.GetChildCount() + no_path.GetChildCount(), 0);
}

// The index of a node's children finds what FindChild finds: exact names, the later of two
// children with one name, and a name up to its first zero unit.
TEST(TDFChildIndex, FindsWhatFindChildFinds) {
    TDFNode node;
    // The names include a duplicate a, an empty name, a case variant and a three-unit name with a
    // zero inside.
    for (const String& name : {String(u"a"), String(u"b"), String(u"a"), String(), String(u"A"), String(u"x\0y", 3),
                               String(u"x")})
        node.AddChild(name);
    const TDFChildIndex index(&node);
    for (const String& probe : {String(u"a"), String(u"A"), String(u"b"), String(), String(u"x"), String(u"x\0y", 3),
                                String(u"c"), String(u"ab")}) {
        // Each probe, absent ones like c and ab included, must give the same node or null as
        // FindChild.
        EXPECT_EQ(index.Find(probe), node.FindChild(probe)) << ToUtf8ForTests(probe.GetText(), probe.GetLength());
    }
    // An index built from null finds nothing.
    EXPECT_EQ(TDFChildIndex(nullptr).Find(String(u"a")), nullptr);
}

}  // namespace
}  // namespace qel
