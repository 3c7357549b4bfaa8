// Runs the karpack tool from the build's bin folder on folders and archives made in code.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/ArchiveFixtures.h"
#include "support/ToolRunner.h"

namespace {

using qel::test::TextBytes;
using qel::test::Pattern;
namespace fs = std::filesystem;

// Fixture giving each test a fresh temporary folder; the tool's output files are written in it.
class KarpackTest : public ::testing::Test {
protected:
    // Runs the tool with the arguments (already quoted); standard output to out.txt, standard
    // error to err.txt. A shell command may come first (limits for the tool's run).
    kestrin_test::ProgramEnd Run(const std::string& arguments, const std::string& before = "") {
        // Paths in the redirection are wrapped in single quotes for the shell, and the returned
        // ProgramEnd is compared with exit statuses.
        return kestrin_test::RunShell(before + kestrin_test::ToolRunner::Tool("karpack") + " " + arguments + " >'" +
                                          (temp.Path() / "out.txt").string() + "'",
                                      temp.Path() / "err.txt");
    }
    std::string Output(const char* name = "out.txt") const {
        std::ifstream in(temp.Path() / name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string Quoted(const fs::path& path) const { return "'" + path.string() + "'"; }
    // Reads a host file in binary mode; a file that cannot be opened gives an empty vector.
    static std::vector<uint8_t> ReadHost(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    qel::test::TempFolder temp;
};

TEST_F(KarpackTest, PacksListsAndExtractsATree) {
    fs::path source = temp.Path() / "source";
    qel::test::WriteHostFile(source / "Script" / "MAIN00", TextBytes("main script"));
    qel::test::WriteHostFile(source / "BGM" / "Track 01.ogg", Pattern(70000));
    qel::test::WriteHostFile(source / "中文.txt", TextBytes("abc"));
    qel::test::WriteHostFile(source / "zero.bin", {});  // stored also when a method is asked for
    // An empty folder, expected to come back out of the archive as a folder.
    fs::create_directories(source / "Empty");

    // The same checks run once with the default method and once with Zip.
    for (const char* method : {"", " --method Zip"}) {
        fs::path archive = temp.Path() / "out.kar";
        fs::path target = temp.Path() / "extracted";
        // Clearing the target ensures files from the first pass cannot satisfy the second.
        fs::remove_all(target);
        ASSERT_EQ(Run("pack " + Quoted(source) + " " + Quoted(archive) + method), 0);
        ASSERT_EQ(Run("list " + Quoted(archive)), 0);
        // The listing gives lower-cased paths with backslash separators and unpacked sizes; main
        // script is 11 bytes. Sub-folder files come before root files, each in descending order.
        EXPECT_EQ(Output(), "script\\main00 11\nbgm\\track 01.ogg 70000\n中文.txt 3\nzero.bin 0\n") << method;
        ASSERT_EQ(Run("extract " + Quoted(archive) + " " + Quoted(target)), 0);
        EXPECT_EQ(ReadHost(target / "script" / "main00"), TextBytes("main script"));
        EXPECT_EQ(ReadHost(target / "bgm" / "track 01.ogg"), Pattern(70000));
        EXPECT_EQ(ReadHost(target / "中文.txt"), TextBytes("abc"));
        EXPECT_TRUE(fs::exists(target / "zero.bin"));
        EXPECT_EQ(fs::file_size(target / "zero.bin"), 0u);
        // The empty folder comes back, lower-cased like every other name.
        EXPECT_TRUE(fs::is_directory(target / "empty"));
    }
}

TEST_F(KarpackTest, FailsWithAMessage) {
    fs::path source = temp.Path() / "source";
    qel::test::WriteHostFile(source / "file", TextBytes("content"));
    fs::path archive = temp.Path() / "damaged.kar";
    ASSERT_EQ(Run("pack " + Quoted(source) + " " + Quoted(archive)), 0);
    // Cutting the last 6 bytes leaves an archive whose end no longer reads.
    fs::resize_file(archive, fs::file_size(archive) - 6);

    struct Case {
        std::string arguments;
        int status;
    } cases[] = {
        {"list " + Quoted(archive), 1},
        {"extract " + Quoted(archive) + " " + Quoted(temp.Path() / "x"), 1},
        {"list " + Quoted(temp.Path() / "missing.kar"), 1},
        {"list " + Quoted(source), 1},
        {"pack " + Quoted(source) + " " + Quoted(temp.Path() / "m.kar") + " --method NoSuchMethod", 1},
        {"pack " + Quoted(temp.Path() / "missing") + " " + Quoted(temp.Path() / "m.kar"), 1},
        {"unpack a b", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        EXPECT_EQ(Run(c.arguments), c.status);
        // Every failing run writes something to standard error.
        EXPECT_FALSE(Output("err.txt").empty());
    }
    // An archive into a folder that does not exist: the system's reason, not the size limit.
    EXPECT_EQ(Run("pack " + Quoted(source) + " " + Quoted(temp.Path() / "no-folder" / "a.kar")), 1);
    EXPECT_NE(Output("err.txt").find("no-folder/a.kar: No such file or directory"), std::string::npos)
        << Output("err.txt");
}

TEST_F(KarpackTest, ListShowsNoControlCharacterOfANameRaw) {
    struct Case {
        std::u16string name;
        const char* shown;
    } cases[] = {
        {u"plain name.txt", "plain name.txt"},
        {u"\x1b[2jclear", "\"\\x1b[2jclear\""},
        {u"two\nlines\r", "\"two\\nlines\\r\""},
        {u"tab\there", "\"tab\\there\""},
        {u"del\x7f", "\"del\\x7f\""},
        {u"c1\u009b", "\"c1\\x9b\""},
        {u"say \"hi\"", "\"say \\\"hi\\\"\""},
        {u"中文\x07", "\"中文\\x07\""},
    };
    for (const Case& c : cases) {
        karpack::KarWriter writer;
        // A folder named dir holding one file: the name under test, no method, the data x and size
        // 1.
        karpack::PackFolder folder{u"dir", {}, {{c.name, {}, TextBytes("x"), 1}}};
        writer.Root().folders.push_back(folder);
        fs::path archive = temp.Path() / "names.kar";
        ASSERT_TRUE(writer.WriteFile(archive.string()));
        ASSERT_EQ(Run("list " + Quoted(archive)), 0) << c.shown;
        // Inside quotes the separator is escaped too, so a quoted path reads back unambiguously.
        std::string shown = c.shown;
        // For example, the name two, newline, lines, carriage return under dir is expected as
        // "dir\\two\nlines\r" with the outer quotes, the backslash separator doubled inside them.
        std::string expected = shown[0] == '"' ? "\"dir\\\\" + shown.substr(1) : "dir\\" + shown;
        EXPECT_EQ(Output(), expected + " 1\n");
    }
}

// A stored entry is copied in pieces: 96 MiB come out of a tool that may map no more than 64 MiB
// (the sanitizers' shadow memory needs more, so there the limit is left out).
TEST_F(KarpackTest, ExtractCopiesAStoredEntryInPieces) {
    // 96 << 20 is 100663296 bytes.
    constexpr size_t kSize = size_t(96) << 20;
    fs::path archive = temp.Path() / "big.kar";
    {
        karpack::KarWriter writer;
        std::vector<uint8_t> bytes(kSize);
        // One marked byte per 4096-byte page, holding the page number cut to 8 bits.
        for (size_t i = 0; i < kSize; i += 4096) bytes[i] = uint8_t(i >> 12);
        ASSERT_TRUE(writer.AddFile(u"big.bin", std::move(bytes)));
        ASSERT_TRUE(writer.WriteFile(archive.string()));
    }
#if defined(__SANITIZE_ADDRESS__)
    const std::string limit;
#else
    // ulimit -v counts KiB, so 65536 allows 64 MiB of virtual memory.
    const std::string limit = "ulimit -v 65536 && ";
#endif
    // The limit runs in the same shell command, just before the tool.
    ASSERT_EQ(Run("extract " + Quoted(archive) + " " + Quoted(temp.Path() / "out"), limit), 0);
    ASSERT_EQ(fs::file_size(temp.Path() / "out" / "big.bin"), kSize);
    const std::vector<uint8_t> extracted = ReadHost(temp.Path() / "out" / "big.bin");
    EXPECT_EQ(extracted[4096 * 7], 7);
    // The last page is number 24575, and its marked byte holds 24575 mod 256 = 255.
    EXPECT_EQ(extracted[kSize - 4096], uint8_t((kSize - 4096) >> 12));
}

TEST_F(KarpackTest, ExtractRefusesNamesThatLeaveTheFolder) {
    struct Case { const char* what; karpack::PackFolder root; };
    karpack::PackFolder up;
    // A folder named .. would put its file one level above the target, at deep/escape.
    up.folders.push_back({u"..", {}, {{u"escape", {}, TextBytes("x"), 1}}});
    karpack::PackFolder slash;
    // A slash inside a name would make a sub-folder a under the target.
    slash.files.push_back({u"a/b", {}, TextBytes("x"), 1});
    karpack::PackFolder dot;
    dot.files.push_back({u"..", {}, TextBytes("x"), 1});
    // Each archive is written by setting Root directly, which skips the path checks that AddFile
    // applies.
    for (const Case& c : {Case{"folder ..", up}, Case{"name with /", slash}, Case{"file ..", dot}}) {
        karpack::KarWriter writer;
        writer.Root() = c.root;
        fs::path archive = temp.Path() / "evil.kar";
        ASSERT_TRUE(writer.WriteFile(archive.string()));
        // The target sits two levels down so that an escape through .. would land inside the
        // temporary folder, where it is checked.
        fs::path target = temp.Path() / "deep" / "target";
        EXPECT_EQ(Run("extract " + Quoted(archive) + " " + Quoted(target)), 1) << c.what;
        EXPECT_NE(Output("err.txt").find("refused"), std::string::npos) << c.what;
        EXPECT_FALSE(fs::exists(temp.Path() / "deep" / "escape")) << c.what;
        EXPECT_FALSE(fs::exists(target / "a")) << c.what;
    }
}

}  // namespace
