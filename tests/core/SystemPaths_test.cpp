/*
 * Tests the process-wide system string and global object tables, FindResourceFolder, and
 * CollectSystemPaths, which fills the rows of a SystemPaths from the environment and the program
 * folder and logs each row. Because the tables are shared across tests, each test clears what it
 * set.
 */
#include "engine/core/SystemPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "support/LogRecorder.h"
#include "support/TempFolder.h"

using namespace qel;

TEST(SystemPaths, StringAndObjectTables) {
    EXPECT_EQ(std::u16string(GetSystemString(EngineVersion)), u"18.43");
    for (int index : {EngineName, EngineNameEnglish, EngineAuthor}) EXPECT_NE(GetSystemString(index), nullptr);
    // Indexes 0 and 17 lie outside the table and give null.
    EXPECT_EQ(GetSystemString(0), nullptr);
    EXPECT_EQ(GetSystemString(17), nullptr);
    SetSystemString(3, u"1.0");
    // A set on index 3 is ignored and its value stays as it was; an empty string set on
    // ProgramFile is kept as "" rather than null.
    EXPECT_EQ(std::u16string(GetSystemString(3)), u"18.43");
    SetSystemString(TempFolder, u"\\tmp");
    SetSystemString(ProgramFile, u"");
    EXPECT_EQ(std::u16string(GetSystemString(TempFolder)), u"\\tmp");
    EXPECT_EQ(std::u16string(GetSystemString(ProgramFile)), u"");
    ClearSystemStrings();
    EXPECT_EQ(GetSystemString(TempFolder), nullptr);

    int object = 0;
    EXPECT_EQ(SetGlobalObject(ApplicationObject, &object), 1);
    // Index 4 returns 4 but stores nothing, so GetGlobalObject(4) stays null.
    EXPECT_EQ(SetGlobalObject(4, &object), 4);
    EXPECT_EQ(GetGlobalObject(ApplicationObject), &object);
    EXPECT_EQ(GetGlobalObject(0), nullptr);
    EXPECT_EQ(GetGlobalObject(4), nullptr);
    ClearGlobalObjects();
    EXPECT_EQ(GetGlobalObject(ApplicationObject), nullptr);
}

TEST(SystemPaths, FindResourceFolderTriesEachFolderOnce) {
    kestrin_test::TempFolder temp;
    std::filesystem::create_directories(temp.Path() / "engine/GUI");
    // The program folder carries a trailing backslash; only the engine folder holds the GUI
    // folder.
    std::u16string start = temp.EnginePath("start"), program = temp.EnginePath("start") + u"\\",
                   engine = temp.EnginePath("engine");
    char16_t found[kSystemPathUnits];
    // On disk the folder is "GUI", yet "gui" is found and the result keeps the requested spelling.
    FindResourceFolder(found, start.c_str(), program.c_str(), engine.c_str(), u"gui");
    EXPECT_EQ(std::u16string(found), engine + u"\\gui");

    test::LogRecorder log;
    // When nothing is found the result is empty and one info line is logged per folder tried, in
    // the order start, program, engine.
    FindResourceFolder(found, start.c_str(), program.c_str(), engine.c_str(), u"Plug-Ins");
    EXPECT_EQ(found[0], 0);
    std::u16string head = u"找不到<Plug-Ins>目录!已在以下目录做过查找:<";
    EXPECT_EQ(log.Infos(), (std::vector<std::u16string>{head + start + u">", head + program + u">", head + engine + u">"}));

    // A joined path too long for a row counts as not found.
    std::u16string deep(kSystemPathUnits, u'x');
    FindResourceFolder(found, deep.c_str(), deep.c_str(), deep.c_str(), u"GUI");
    EXPECT_EQ(found[0], 0);
}

TEST(SystemPaths, CollectWithoutEngineFolderSetting) {
    // With TALVO unset the TALVO row falls back to the start folder; TEMP's forward slashes come
    // back as backslashes.
    unsetenv("TALVO");
    setenv("TEMP", "/var/tmp", 1);
    test::LogRecorder log;
    auto paths = std::make_unique<SystemPaths>();
    CollectSystemPaths(paths.get());
    std::u16string start = paths->rows[StartFolderRow];
    ASSERT_FALSE(start.empty());
    EXPECT_EQ(std::u16string(paths->rows[TALVOFolderRow]), start);
    EXPECT_EQ(std::u16string(paths->rows[TempFolderRow]), u"\\var\\tmp");
    // The tests run in the program folder, which holds the Plug-Ins folder.
    EXPECT_EQ(std::u16string(paths->rows[PlugInsFolderRow]), start + u"\\Plug-Ins");

    auto infos = log.Infos();
    // The three not-found GUI lines come first, so row lines start at index 3.
    ASSERT_EQ(infos.size(), 18u);  // 15 rows, and three lines for the GUI folder found nowhere
    EXPECT_EQ(infos[0].substr(0, 3), u"找不到");
    EXPECT_EQ(infos[3], u"　　程序启动路径:" + start);
    EXPECT_EQ(infos[7], u"　　临时文件路径:\\var\\tmp");
    EXPECT_EQ(infos[15], u"　　　TALVO 路径:" + start);
    EXPECT_EQ(infos[17], u"　　　　插件路径:" + start + u"\\Plug-Ins");
    EXPECT_EQ(log.Texts(test::LogRecorder::Kind::NewLine).size(), 4u);

    ClearSystemStrings();
    // Copies rows into the table; FreeSystemStrings releases them, and TEMP is unset so later
    // tests do not see it.
    SetSystemString(TALVOFolder, paths->rows[TALVOFolderRow]);
    SetSystemString(StartFolder, paths->rows[StartFolderRow]);
    EXPECT_EQ(std::u16string(GetSystemString(TALVOFolder)), std::u16string(GetSystemString(StartFolder)));
    FreeSystemStrings();
    unsetenv("TEMP");
}
