// The game-data build run on small sources made here, in a build folder of its own: what one
// source made and the next one no longer makes leaves the game folder (an archive, a file of a
// folder that stays a folder, a file inside an archive), what the build never made stays, and a
// second build with nothing changed does nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/KAR.h"
#include "engine/platform/HostPath.h"
#include "support/ProgramEnd.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

class GameDataBuildTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* bin = std::getenv("KESTRIN_BIN_DIR");
        ASSERT_NE(bin, nullptr);
        // A project of the game-data build alone, over the tools the main build made.
        temp.WriteFile("project/CMakeLists.txt",
                       "cmake_minimum_required(VERSION 3.25)\n"
                       "project(GameDataFixture NONE)\n"
                       "foreach(tool karpack textconv picgen picpack soundgen moviegen icongen)\n"
                       "  add_executable(${tool} IMPORTED)\n"
                       "  set_target_properties(${tool} PROPERTIES IMPORTED_LOCATION \"" +
                           std::string(bin) +
                           "/${tool}\")\n"
                           "endforeach()\n"
                           "add_custom_target(compress_zip)\n"
                           "add_subdirectory(\"" KESTRIN_REPOSITORY "/tools/gamedata\" gamedata)\n");
    }

    // Configures the build for the source (when given) and builds it; how it ended, with all that
    // the build printed (standard output too) as its standard error and in output.
    kestrin_test::ProgramEnd Build(const std::string& source = {}) {
        const std::string log = (temp.Path() / "build.log").string();
        const std::string build = (temp.Path() / "build").string();
        std::string command = "true";
        if (!source.empty())
            command = "'" KESTRIN_CMAKE "' -S '" + (temp.Path() / "project").string() + "' -B '" + build +
                      "' -G '" KESTRIN_GENERATOR "' -DCMAKE_MAKE_PROGRAM='" KESTRIN_MAKE_PROGRAM
                      "' -DKESTRIN_GAME_SOURCE='" + (temp.Path() / source).string() + "'";
        command = "{ " + command + " && '" KESTRIN_CMAKE "' --build '" + build + "'; } >&2";
        const kestrin_test::ProgramEnd end = kestrin_test::RunShell(command, log);
        output = end.errors;
        return end;
    }

    // Whether the last build configured again or ran a step.
    bool DidWork() const {
        return output.find("Generating") != std::string::npos || output.find("Re-running") != std::string::npos;
    }

    fs::path Game(const std::string& below) const { return temp.Path() / "build" / "game" / below; }

    // Whether the archive of the game folder holds the file ("" when the archive does not open).
    std::string Holds(const std::string& archive, const char16_t* file) const {
        std::unique_ptr<qel::KAR> kar = qel::OpenKAR(qel::platform::ToEnginePath(Game(archive).string()).c_str());
        if (kar == nullptr) return "";
        return kar->FileExists(file) ? "yes" : "no";
    }

    kestrin_test::TempFolder temp;
    std::string output;
};

TEST_F(GameDataBuildTest, WhatTheSourceNoLongerMakesLeavesTheGameFolder) {
    for (const char* file : {"Data/Old.txt", "Data/Kept.txt", "Voice/A001.txt", "GUI/Skin.txt", "Icon/old.txt",
                             "Extra/read.txt"})
        temp.WriteFile(std::string("first/") + file, file);
    for (const char* file : {"Data/Kept.txt", "Data/New.txt", "Icon/new.txt"})
        temp.WriteFile(std::string("second/") + file, file);
    ASSERT_EQ(Build("first"), 0);
    for (const char* made : {"Data.KAR", "Voice.KAR", "GUI/TideGUI.KAR", "Icon/old.txt", "Extra/read.txt"})
        EXPECT_TRUE(fs::exists(Game(made))) << made;
    // What the game and the player put there is not the build's, an archive of a name the build
    // packs among them.
    for (const char* own : {"ScreenShot/shot.png", "notes.txt", "Icon/mine.txt", "Local.KAR"})
        temp.WriteFile(std::string("build/game/") + own, own);

    ASSERT_EQ(Build("second"), 0);
    for (const char* gone : {"Voice.KAR", "GUI", "Icon/old.txt", "Extra"}) EXPECT_FALSE(fs::exists(Game(gone))) << gone;
    for (const char* kept : {"ScreenShot/shot.png", "notes.txt", "Icon/mine.txt", "Icon/new.txt", "Local.KAR"})
        EXPECT_TRUE(fs::exists(Game(kept))) << kept;
    EXPECT_EQ(Holds("Data.KAR", u"Kept.txt"), "yes");
    EXPECT_EQ(Holds("Data.KAR", u"New.txt"), "yes");
    EXPECT_EQ(Holds("Data.KAR", u"Old.txt"), "no");

    ASSERT_EQ(Build(), 0);
    EXPECT_FALSE(DidWork()) << output;

    // A source removed from a folder that stays: its archive is packed again without it, and the
    // build after that does nothing again.
    fs::remove(temp.Path() / "second/Data/New.txt");
    ASSERT_EQ(Build(), 0);
    EXPECT_EQ(Holds("Data.KAR", u"New.txt"), "no");
    EXPECT_EQ(Holds("Data.KAR", u"Kept.txt"), "yes");
    ASSERT_EQ(Build(), 0);
    EXPECT_FALSE(DidWork()) << output;
}

// A file the build made that the author then put another over is the author's: it stays when the
// source no longer makes it (an archive whose top folder is gone, a file of a folder that stays),
// while the built files beside it that nobody touched go.
TEST_F(GameDataBuildTest, AFilePutOverABuiltOneStays) {
    for (const char* file : {"Data/A.txt", "Local/B.txt", "Voice/C.txt", "Icon/mine.txt", "Icon/built.txt"})
        temp.WriteFile(std::string("first/") + file, file);
    temp.WriteFile("second/Data/A.txt", "Data/A.txt");
    ASSERT_EQ(Build("first"), 0);
    for (const char* made : {"Local.KAR", "Voice.KAR", "Icon/mine.txt", "Icon/built.txt"})
        ASSERT_TRUE(fs::exists(Game(made))) << made;
    temp.WriteFile("build/game/Local.KAR", "an archive of the author's");
    temp.WriteFile("build/game/Icon/mine.txt", "the author's own");

    ASSERT_EQ(Build("second"), 0);
    std::ifstream archive(Game("Local.KAR"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(archive), {}), "an archive of the author's");
    std::ifstream icon(Game("Icon/mine.txt"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(icon), {}), "the author's own");
    for (const char* gone : {"Voice.KAR", "Icon/built.txt"}) EXPECT_FALSE(fs::exists(Game(gone))) << gone;
    EXPECT_EQ(Holds("Data.KAR", u"A.txt"), "yes");
}

// A build folder made before the build recorded what it wrote (no written/ folder in its work
// folder) holds archives the build made, of which no record tells: a source without a Voice folder
// takes out the old Voice.KAR all the same (the game would load it), and what was never the
// build's stays: a file of the player's, and one the author put over a built one before. Only
// Ninja's log tells what the build wrote; under another generator the old files all stay.
TEST_F(GameDataBuildTest, AnOldBuildFoldersArchivesGoWhenTheSourceNoLongerMakesThem) {
    for (const char* file : {"Data/A.txt", "Voice/A001.txt", "Icon/built.txt", "Icon/mine.txt"})
        temp.WriteFile(std::string("first/") + file, file);
    temp.WriteFile("second/Data/A.txt", "Data/A.txt");
    ASSERT_EQ(Build("first"), 0);
    for (const char* made : {"Voice.KAR", "Icon/built.txt"}) ASSERT_TRUE(fs::exists(Game(made))) << made;
    fs::remove_all(temp.Path() / "build" / "game-work" / "written");
    temp.WriteFile("build/game/notes.txt", "the player's");
    temp.WriteFile("build/game/Icon/mine.txt", "the author's own");

    ASSERT_EQ(Build("second"), 0);
    const bool logged = std::string(KESTRIN_GENERATOR).find("Ninja") != std::string::npos;
    for (const char* made : {"Voice.KAR", "Icon/built.txt"}) EXPECT_NE(fs::exists(Game(made)), logged) << made;
    EXPECT_TRUE(fs::exists(Game("notes.txt")));
    std::ifstream icon(Game("Icon/mine.txt"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(icon), {}), "the author's own");
    EXPECT_EQ(Holds("Data.KAR", u"A.txt"), "yes");
    ASSERT_EQ(Build(), 0);
    EXPECT_FALSE(DidWork()) << output;
}

}  // namespace
