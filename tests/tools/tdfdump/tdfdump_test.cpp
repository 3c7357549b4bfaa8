// Runs the built tdfdump on small files and checks its output and exit status.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/TempFolder.h"

namespace {

using Bytes = std::vector<unsigned char>;

void PutU32(Bytes& out, unsigned v) {
    for (int i = 0; i < 4; ++i) out.push_back((unsigned char)(v >> (8 * i)));
}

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
        tool = std::filesystem::path(bin ? bin : ".") / "tdfdump";
    }
    // Runs the tool on bytes; its exit status, with standard output and error in out and err.
    int Run(const Bytes& bytes, const std::string& option = {}) {
        std::ofstream(folder / "in.TDF", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        std::string command = tool.string() + " " + option + " " + (folder / "in.TDF").string() + " >" +
                              (folder / "out").string() + " 2>" + (folder / "err").string();
        int status = std::system(command.c_str());
        out = Slurp("out");
        err = Slurp("err");
        return status;
    }
    std::string Slurp(const char* name) const {
        std::ifstream in(folder / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    kestrin_test::TempFolder temp;
    std::filesystem::path folder = temp.Path(), tool;
    std::string out, err;
};

TEST_F(TdfDump, PrintsOneNodeALine) {
    Bytes text = {2, 0, 0, 0, 'h', 0, 'i', 0};
    Bytes int16 = {0xFE, 0xFF};
    Bytes blob(20);
    for (int i = 0; i < 20; ++i) blob[size_t(i)] = (unsigned char)i;
    Bytes tree = Record(u"Config", {}, 3);
    for (const Bytes& child : {Record(u"blob", blob, 0), Record(u"Volume", int16, 0), Record(u"Name", text, 1),
                               Record(u"子", {7}, 0)})
        tree.insert(tree.end(), child.begin(), child.end());
    ASSERT_EQ(Run(tree), 0) << err;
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
    for (int i = 0; i < 40; ++i) blob[size_t(i)] = (unsigned char)(i * 7);
    Bytes tree = Record(u"Event", blob, 0);
    std::string hex;
    for (unsigned char b : blob) {
        char two[4];
        std::snprintf(two, sizeof two, " %02x", unsigned(b));
        hex += two;
    }
    ASSERT_EQ(Run(tree, "--full"), 0) << err;
    EXPECT_EQ(out, "Event [40]" + hex + "\n");
    ASSERT_EQ(Run(tree), 0) << err;
    EXPECT_EQ(out, "Event [40]" + hex.substr(0, 16 * 3) + " ...\n");
    EXPECT_EQ(Run(tree, "--wrong"), 2 << 8);
}

TEST_F(TdfDump, RefusesWhatIsNotOneWholeTree) {
    Bytes whole = Record(u"A", {1, 0, 0, 0}, 0);
    Bytes cut(whole.begin(), whole.end() - 1);
    Bytes longer = whole;
    longer.push_back(0);
    for (const Bytes& bytes : {cut, longer, Bytes{}}) {
        EXPECT_NE(Run(bytes), 0);
        EXPECT_TRUE(out.empty());
        EXPECT_FALSE(err.empty());
    }
}

}  // namespace
