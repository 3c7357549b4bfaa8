// Runs the built tdfdump on small files and checks its output and exit status.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/ProgramEnd.h"
#include "support/TempFolder.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Appends v as four bytes, least significant first, so only the low 32 bits of v reach the output.
void PutU32(Bytes& out, unsigned v) {
    for (int i = 0; i < 4; ++i) out.push_back((unsigned char)(v >> (8 * i)));
}

// Builds one node in the form the tool reads: the name's unit count, its UTF-16 units
// little-endian, the value's byte count, the value bytes, then how many child records follow.
// Children are not held inside the record; callers append them after it. Record(u"A", {1, 0, 0,
// 0}, 0) gives 4 + 2 + 4 + 4 + 4 = 18 bytes.
Bytes Record(const std::u16string& name, const Bytes& value, unsigned children) {
    Bytes out;
    PutU32(out, unsigned(name.size()));
    for (char16_t c : name) {
        out.push_back((unsigned char)c);
        out.push_back((unsigned char)(c >> 8));
    }
    PutU32(out, unsigned(value.size()));
    out.insert(out.end(), value.begin(), value.end());
    PutU32(out, children);
    return out;
}

class TdfDump : public ::testing::Test {
protected:
    void SetUp() override {
        const char* bin = std::getenv("KESTRIN_BIN_DIR");
        // When KESTRIN_BIN_DIR is unset, the tool is looked for in the current directory.
        tool = std::filesystem::path(bin ? bin : ".") / "tdfdump";
    }
    // Runs the tool on bytes; how it ended, with standard output and error in out and err.
    kestrin_test::ProgramEnd Run(const Bytes& bytes, const std::string& option = {}) {
        // Every run overwrites in.TDF and out in the same folder, so out and err describe only the
        // latest run.
        std::ofstream(folder / "in.TDF", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        std::string command = tool.string() + " " + option + " " + (folder / "in.TDF").string() + " >" +
                              (folder / "out").string();
        kestrin_test::ProgramEnd end = kestrin_test::RunShell(command, folder / "err");
        out = Slurp("out");
        err = end.errors;
        return end;
    }
    std::string Slurp(const char* name) const {
        std::ifstream in(folder / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    kestrin_test::TempFolder temp;
    // folder can be set from temp here only because temp is declared first, and members are
    // initialised in declaration order.
    std::filesystem::path folder = temp.Path(), tool;
    std::string out, err;
};

TEST_F(TdfDump, PrintsOneNodeALine) {
    Bytes text = {2, 0, 0, 0, 'h', 0, 'i', 0};
    Bytes int16 = {0xFE, 0xFF};
    Bytes blob(20);
    for (int i = 0; i < 20; ++i) blob[size_t(i)] = (unsigned char)i;
    // Config claims three children: blob, Volume and Name. The fourth record, 子, is read as Name's
    // one child, so it prints one level deeper.
    Bytes tree = Record(u"Config", {}, 3);
    for (const Bytes& child : {Record(u"blob", blob, 0), Record(u"Volume", int16, 0), Record(u"Name", text, 1),
                               Record(u"子", {7}, 0)})
        tree.insert(tree.end(), child.begin(), child.end());
    ASSERT_EQ(Run(tree), 0);
    // Each depth indents two more spaces. The text value is a count of 2 followed by the units of
    // "hi". Volume's bytes FE FF read little-endian as the int16 -2. Only the first 16 of blob's
    // 20 bytes are shown, followed by "...".
    EXPECT_EQ(out,
              "Config [0]\n"
              "  blob [20] 00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f ...\n"
              "  Volume [2] -2\n"
              "  Name [8] \"hi\"\n"
              "    子 [1] 7\n");
    EXPECT_TRUE(err.empty());
}

// With --full a long value comes whole, so that a seen list or a flag table can be read.
TEST_F(TdfDump, FullPrintsLongValuesWhole) {
    Bytes blob(40);
    // i * 7 reaches 273, so the cast wraps the larger values into a byte.
    for (int i = 0; i < 40; ++i) blob[size_t(i)] = (unsigned char)(i * 7);
    Bytes tree = Record(u"Event", blob, 0);
    std::string hex;
    for (unsigned char b : blob) {
        char two[4];
        std::snprintf(two, sizeof two, " %02x", unsigned(b));
        hex += two;
    }
    ASSERT_EQ(Run(tree, "--full"), 0);
    EXPECT_EQ(out, "Event [40]" + hex + "\n");
    ASSERT_EQ(Run(tree), 0);
    // Without --full only 16 bytes are shown; each takes three characters (" %02x"), which gives
    // the 48 characters kept here, followed by " ...".
    EXPECT_EQ(out, "Event [40]" + hex.substr(0, 16 * 3) + " ...\n");
    // An option the tool does not know ends with status 2, as a usage error.
    EXPECT_EQ(Run(tree, "--wrong"), 2);
}

// The stored form of a string: its unit count, then the UTF-16LE units.
Bytes Stored(const std::u16string& text) {
    Bytes out;
    PutU32(out, unsigned(text.size()));
    for (char16_t c : text) {
        out.push_back((unsigned char)c);
        out.push_back((unsigned char)(c >> 8));
    }
    return out;
}

// A string list's form: the count, then each string stored.
Bytes List(const std::vector<std::u16string>& texts) {
    Bytes out;
    PutU32(out, unsigned(texts.size()));
    for (const std::u16string& text : texts) {
        Bytes one = Stored(text);
        out.insert(out.end(), one.begin(), one.end());
    }
    return out;
}

// Builds the expected raw form: a space and two lowercase hex digits for each of the first `first`
// bytes, then " ..." if bytes were cut off. The default SIZE_MAX prints every byte.
std::string Hex(const Bytes& bytes, size_t first = SIZE_MAX) {
    std::string out;
    for (size_t i = 0; i < bytes.size() && i < first; ++i) {
        char two[4];
        std::snprintf(two, sizeof two, " %02x", unsigned(bytes[i]));
        out += two;
    }
    return out + (bytes.size() > first ? " ..." : "");
}

// Values that are whole UTF-16 text, alone or as a list of texts (the seen lists), print as text;
// what only looks like a string or a list prints as it did.
TEST_F(TdfDump, WholeTextsPrintAsTextAndTheRestAsBytes) {
    const std::vector<std::u16string> six = {u"main00", u"main01", u"bg01", u"ev01", u"ev02", u"中文"};
    Bytes three_of_two = List({u"a", u"b"});
    // The count now claims three strings while only two follow, so the bytes no longer form a
    // whole list.
    three_of_two[0] = 3;
    Bytes flags = Stored(u"SF_OMAKE_ENA");
    for (unsigned char b : {1, 0, 0, 0}) flags.push_back(b);
    // The result is a count of 1, one stored string, then four more bytes. It starts like a
    // one-string list but leaves bytes over, so it must print as bytes.
    flags.insert(flags.begin(), {1, 0, 0, 0});
    struct Case {
        const char* what;
        Bytes value;
        std::string full, short_form;  // what follows the byte count; short_form empty: as full
    };
    // Only values longer than 16 bytes have a separate short form. The six-name list shows four
    // names and "...". A list holding one empty string prints as the number 1. A value with a
    // control character, a lone surrogate or U+FFFF falls back to hex.
    const Case cases[] = {
        {"a seen list", List(six), R"( ["main00", "main01", "bg01", "ev01", "ev02", "中文"])",
         R"( ["main00", "main01", "bg01", "ev01", ...])"},
        {"one seen name", List({u"ev01"}), R"( ["ev01"])", ""},
        {"an empty line among texts", List({u"", u"x\ty"}), R"( ["", "x\ty"])", ""},
        {"a pair of surrogates", Stored(u"\U0001F600!"), " \"\U0001F600!\"", ""},
        {"a tab and a line feed", Stored(u"a\tb\n"), R"( "a\tb\n")", ""},
        {"only empty lines", List({u""}), " 1", ""},
        {"two empty lines", List({u"", u""}), Hex(List({u"", u""})), ""},
        {"a control character", Stored(u"ab\x01"), Hex(Stored(u"ab\x01")), ""},
        {"a C1 control character", List({u"a", u"\x85"}), Hex(List({u"a", u"\x85"})), ""},
        {"a lone high surrogate", Stored(u"a\xD800" u"b"), Hex(Stored(u"a\xD800" u"b")), ""},
        {"a lone low surrogate", List({u"\xDC00"}), Hex(List({u"\xDC00"})), ""},
        {"a non-character", Stored(u"\xFFFF"), Hex(Stored(u"\xFFFF")), ""},
        {"a list one string short", three_of_two, Hex(three_of_two), Hex(three_of_two, 16)},
        {"a flag table", flags, Hex(flags), Hex(flags, 16)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes tree = Record(u"Event", c.value, 0);
        // The node header is the same in both modes: the name, then the value's byte count in
        // brackets.
        const std::string head = "Event [" + std::to_string(c.value.size()) + "]";
        ASSERT_EQ(Run(tree, "--full"), 0);
        EXPECT_EQ(out, head + c.full + "\n");
        ASSERT_EQ(Run(tree), 0);
        EXPECT_EQ(out, head + (c.short_form.empty() ? c.full : c.short_form) + "\n");
    }
}

TEST_F(TdfDump, RefusesWhatIsNotOneWholeTree) {
    Bytes whole = Record(u"A", {1, 0, 0, 0}, 0);
    Bytes cut(whole.begin(), whole.end() - 1);
    Bytes longer = whole;
    longer.push_back(0);
    // A record missing its last byte, a record with a byte left over, and empty input each end
    // with status 1, print nothing on standard output and write a message to standard error.
    for (const Bytes& bytes : {cut, longer, Bytes{}}) {
        EXPECT_EQ(Run(bytes), 1);
        EXPECT_TRUE(out.empty());
        EXPECT_FALSE(err.empty());
    }
}

}  // namespace
