#pragma once
// Fixtures for the story data tests: a temporary folder that is the current folder (where the
// game looks for its archives) and the application-data folder, archives and UTF-16 scripts made
// in code, and the game's globals reset around every test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/String.h"
#include "engine/core/SystemPaths.h"
#include "game/story/ChapterTable.h"
#include "game/story/CharacterTable.h"
#include "game/story/Config.h"
#include "game/story/GameData.h"
#include "game/story/MsgHistory.h"
#include "game/story/Music.h"
#include "game/story/SkipMode.h"
#include "game/story/StoryFailure.h"
#include "game/story/SystemFlag.h"
#include "support/TempFolder.h"
#include "support/TextPrinters.h"
#include "tools/karpack/KarWriter.h"

namespace story_test {

using Bytes = std::vector<uint8_t>;

// The text as UTF-16LE bytes, with the byte-order mark in front when asked for.
inline Bytes Utf16(std::u16string_view text, bool mark = true) {
    Bytes bytes;
    if (mark) bytes = {0xFF, 0xFE};
    for (char16_t unit : text) {
        bytes.push_back(uint8_t(unit));
        bytes.push_back(uint8_t(unit >> 8));
    }
    return bytes;
}

inline Bytes Ascii(std::string_view text) { return Bytes(text.begin(), text.end()); }

inline std::u16string Text(const qel::String& text) {
    return text.IsEmpty() ? std::u16string() : std::u16string(text.GetText(), size_t(text.GetLength()));
}

// Files of one archive by their "\" paths.
struct ArchiveFiles {
    std::vector<std::pair<std::u16string, Bytes>> files;

    ArchiveFiles& Add(std::u16string path, Bytes bytes) {
        files.emplace_back(std::move(path), std::move(bytes));
        return *this;
    }
    ArchiveFiles& Script(std::u16string name, std::u16string_view text) {
        return Add(u"Script\\" + name, Utf16(text));
    }
};

class StoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_folder_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_.Path());
        const char* data_home = std::getenv("XDG_DATA_HOME");
        had_data_home_ = data_home != nullptr;
        if (had_data_home_) previous_data_home_ = data_home;
        setenv("XDG_DATA_HOME", (folder_.Path() / "appdata").c_str(), 1);
        qel::SetSystemString(qel::AppDataFolder, nullptr);
        std::filesystem::create_directories(UserFolder() / "History");
        ResetGlobals();
    }

    void TearDown() override {
        ResetGlobals();
        std::filesystem::current_path(previous_folder_);
        if (had_data_home_) {
            setenv("XDG_DATA_HOME", previous_data_home_.c_str(), 1);
        } else {
            unsetenv("XDG_DATA_HOME");
        }
    }

    static void ResetGlobals() {
        while (avg::history::OpenHistories.GetCount() > 0) {
            avg::history::MsgHistory* record = *avg::history::OpenHistories.GetItem(0);
            record->reference_count = 1;
            avg::history::ReleaseScriptHistory(record);
        }
        avg::FreeGameData();
        avg::ExitMusicGlobals();
        avg::SkipMode = false;
        avg::StoryFailure.Clear();
        avg::SystemText.Clear();
        avg::data::ChapterTable.Clear();
        avg::data::CharacterTable.Clear();
        for (qel::StringList* list : {&avg::ChapterSeenList, &avg::EventSeenList, &avg::BGMSeenList,
                                      &avg::MovieSeenList, &avg::SelectList})
            list->Clear();
        avg::SystemFlag.Clear();
        avg::ConfigGlobals = avg::config::Settings();
    }

    // "<AppData>\Larkwood\Kestrin" as a host path.
    std::filesystem::path UserFolder() const { return folder_.Path() / "appdata" / "Larkwood" / "Kestrin"; }

    // A file of the user folder: its engine path, and its bytes (empty when it is missing).
    std::u16string UserFile(const std::string& name) const {
        return folder_.EnginePath("appdata/Larkwood/Kestrin/" + name);
    }
    Bytes ReadUserFile(const std::string& name) const {
        return folder_.ReadBytes("appdata/Larkwood/Kestrin/" + name);
    }
    bool HasUserFile(const std::string& name) const { return std::filesystem::exists(UserFolder() / name); }

    // Writes an archive file below the current folder.
    void WriteArchive(const std::string& name, const ArchiveFiles& files) const {
        karpack::KarWriter writer;
        for (const auto& [path, bytes] : files.files) ASSERT_TRUE(writer.AddFile(path, bytes));
        writer.Sort();
        ASSERT_TRUE(writer.WriteFile((folder_.Path() / name).string()));
    }

    // Writes the files into a folder that stands in for an archive.
    void WriteFolder(const std::string& name, const ArchiveFiles& files) const {
        std::filesystem::create_directories(folder_.Path() / name);
        for (const auto& [path, bytes] : files.files) {
            std::string host = name + "/";
            for (char16_t unit : path) host += unit == u'\\' ? '/' : char(unit);
            folder_.WriteBytes(host, bytes);
        }
    }

    // Opens a data archive and a local archive with those files.
    void OpenGame(const ArchiveFiles& local, const ArchiveFiles& data = {}) {
        WriteArchive("Data.KAR", data);
        WriteArchive("Local.KAR", local);
        ASSERT_TRUE(avg::OpenArchives());
    }

    kestrin_test::TempFolder folder_;

private:
    std::filesystem::path previous_folder_;
    bool had_data_home_ = false;
    std::string previous_data_home_;
};

}  // namespace story_test
