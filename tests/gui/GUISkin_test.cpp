/*
 * Checks that InitGUI fills the twenty-entry skin table from pictures written to a temporary GUI
 * folder, either as loose files or packed in a KAR archive, and that CloseGUI frees them. SetUp
 * points GUIFolder at the temporary folder, and TearDown closes the GUI and clears the setting, so
 * each test starts with an empty table. Only three pictures are written. The tests check what
 * InitGUI builds for the entries with no file, and that the table stays empty when nothing can be
 * opened.
 */
#include "engine/gui/GUISkin.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/SystemPaths.h"
#include "engine/graphics/OpenGLCaps.h"
#include "engine/graphics/Texture1D.h"
#include "engine/graphics/Texture2D.h"
#include "gui/SkinPictures.h"
#include "support/GLContext.h"
#include "support/LogRecorder.h"
#include "support/TempFolder.h"
#include "tools/karpack/KarWriter.h"

namespace qel::gui {
namespace {

using test::LogRecorder;
using test::TreeBytes;

// Must equal the number of textures listed by SkinEntries.
constexpr int kSkinEntries = 20;

// Reads the table again on each call, so it shows the state after InitGUI or CloseGUI.
std::vector<Texture*> SkinEntries() {
    const GUISkinTableRecord& s = GUISkinTable;
    return {s.stripe,       s.fade,          s.rounded,        s.rounded_box, s.rounded_shadow,
            s.rectangle_shadow, s.check_box, s.check_true,     s.radio_button, s.radio_select,
            s.edit_box,     s.slot,          s.rilievi_panel,  s.intaglio_panel, s.scroll_slot,
            s.scroll_ball,  s.track_bar_slot, s.track_bar,     s.right_arrow, s.up_down};
}

// Binds the texture to its own target and leaves it bound.
GLint TexParameter(const Texture& texture, GLenum name) {
    GLint value = 0;
    glBindTexture(texture.GetTarget(), texture.GetGLName());
    glGetTexParameteriv(texture.GetTarget(), name, &value);
    return value;
}

class GUISkinTest : public test::GLTest {
protected:
    // GLTest's SetUp runs first, so a context exists before any skin can load.
    void SetUp() override {
        GLTest::SetUp();
        SetSystemString(GUIFolder, folder_.EnginePath("GUI").c_str());
    }
    // Runs after every test, also one whose InitGUI failed.
    void TearDown() override {
        CloseGUI();
        SetSystemString(GUIFolder, nullptr);
    }

    // The pictures that the tests look at; every other skin file is missing.
    void WritePictures(const std::function<void(const char*, const test::Bytes&)>& write) {
        // Byte counts match the sizes: 4 × 2 × 3 = 24 RGB bytes, all 9; and 2 × 2 × 3 = 12, all 7.
        write("RoundedBox.TEX", TreeBytes(*test::MakeSkinPicture(32, 32, ColorTypeRGBA, test::QuadrantPixels(32))));
        write("Rounded.TEX", TreeBytes(*test::MakeSkinPicture(4, 2, ColorTypeRGB, test::Bytes(24, 9))));
        write("ScrollSlot.TEX", TreeBytes(*test::MakeSkinPicture(2, 2, ColorTypeRGB, test::Bytes(12, 7))));
    }

    kestrin_test::TempFolder folder_;
};

TEST_F(GUISkinTest, NullNameMapsTheGUIFolderAndLoadsEveryEntry) {
    WritePictures([&](const char* name, const test::Bytes& bytes) { folder_.WriteBytes(std::string("GUI/") + name, bytes); });
    LogRecorder log;
    ASSERT_TRUE(InitGUI(nullptr));
    EXPECT_EQ(log.Texts(LogRecorder::Kind::Info).back(), u"初始化GUI完成！");

    for (int i = 0; i < kSkinEntries; ++i) EXPECT_NE(SkinEntries()[i], nullptr) << "entry " << i;
    // Every entry is also registered in the GUI object list.
    EXPECT_EQ(GetGUIObjectList().GetCount(), kSkinEntries);

    const GUISkinTableRecord& skin = GUISkinTable;
    EXPECT_EQ(skin.rounded_box->GetWidth(), 32);
    EXPECT_TRUE(skin.rounded_box->blend.Is(1));
    EXPECT_FLOAT_EQ(skin.rounded_box->color.r, 0.5f);
    EXPECT_FLOAT_EQ(skin.rounded_box->color.a, 1.0f);
    // Rounded wraps differently on its two axes.
    EXPECT_EQ(TexParameter(*skin.rounded, GL_TEXTURE_WRAP_S), GLint(TextureWrapTable[1]));
    EXPECT_EQ(TexParameter(*skin.rounded, GL_TEXTURE_WRAP_T), GLint(TextureWrapTable[0]));
    EXPECT_FLOAT_EQ(skin.rounded->color.a, 0.75f);

    // The scroll track is stored as luminance whatever the picture holds.
    GLint internal = 0;
    glBindTexture(GL_TEXTURE_2D, skin.scroll_slot->GetGLName());
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal);
    EXPECT_EQ(internal, GL_LUMINANCE8);

    // The stripe's four texels and settings.
    ASSERT_EQ(skin.stripe->GetLength(), 4);
    std::uint8_t texels[4] = {};
    glBindTexture(GL_TEXTURE_1D, skin.stripe->GetGLName());
    glGetTexImage(GL_TEXTURE_1D, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, texels);
    // No stripe picture was written, so these texels come from InitGUI itself.
    EXPECT_EQ(std::vector<int>(texels, texels + 4), (std::vector<int>{245, 255, 248, 255}));
    EXPECT_EQ(TexParameter(*skin.stripe, GL_TEXTURE_WRAP_S), GLint(TextureWrapTable[3]));
    EXPECT_EQ(TexParameter(*skin.fade, GL_TEXTURE_WRAP_S), GLint(TextureWrapTable[7]));
    EXPECT_FLOAT_EQ(skin.stripe->color.a, 0.75f);

    // A missing file stays in the table as an empty texture.
    EXPECT_EQ(skin.up_down->GetGLName(), 0u);
    EXPECT_EQ(skin.up_down->GetWidth(), 0);
    EXPECT_EQ(skin.up_down->GetHeight(), 0);
    EXPECT_FLOAT_EQ(skin.right_arrow->color.g, 0.5f);
    EXPECT_TRUE(test::TakeGLErrors().empty());
}

TEST_F(GUISkinTest, NamedArchiveInTheGUIFolder) {
    karpack::KarWriter writer;
    WritePictures([&](const char* name, const test::Bytes& bytes) {
        // Widens each byte to a 16-bit unit, which is enough for these plain-letter names.
        std::u16string wide(name, name + std::char_traits<char>::length(name));
        ASSERT_TRUE(writer.AddFile(wide.c_str(), bytes));
    });
    // The archive is sorted before it is written.
    writer.Sort();
    std::filesystem::create_directories(folder_.Path() / "GUI");
    ASSERT_TRUE(writer.WriteFile((folder_.Path() / "GUI" / "TideGUI.KAR").string()));

    ASSERT_TRUE(InitGUI(u"TideGUI.KAR"));
    EXPECT_EQ(GUISkinTable.rounded_box->GetWidth(), 32);
    // The check box's file is not in the archive, so its entry loads empty.
    EXPECT_EQ(GUISkinTable.check_box->GetGLName(), 0u);
}

TEST_F(GUISkinTest, NothingToOpenLeavesTheTableEmpty) {
    struct Case {
        const char* what;
        const char16_t* folder;  // null: the GUI folder is not known
        const char16_t* name;
    };
    const std::u16string known = folder_.EnginePath("GUI");
    std::filesystem::create_directories(folder_.Path() / "GUI");
    for (const Case& c : {Case{"missing archive", known.c_str(), u"Missing.KAR"},
                          Case{"unknown folder", nullptr, nullptr}}) {
        SetSystemString(GUIFolder, c.folder);
        LogRecorder log;
        EXPECT_FALSE(InitGUI(c.name)) << c.what;
        EXPECT_EQ(log.Texts(LogRecorder::Kind::Info).back(), u"初始化GUI失败！") << c.what;
        // After a failure, every entry is null, unlike entries whose file is missing, which are
        // left as empty textures.
        for (int i = 0; i < kSkinEntries; ++i) EXPECT_EQ(SkinEntries()[i], nullptr) << c.what;
        EXPECT_EQ(GetGUIObjectList().GetCount(), 0) << c.what;
    }
}

TEST_F(GUISkinTest, CloseFreesEveryTextureAndClearsTheTable) {
    WritePictures([&](const char* name, const test::Bytes& bytes) { folder_.WriteBytes(std::string("GUI/") + name, bytes); });
    ASSERT_TRUE(InitGUI(nullptr));
    const GLuint name = GUISkinTable.rounded_box->GetGLName();
    ASSERT_TRUE(glIsTexture(name));

    CloseGUI();
    EXPECT_FALSE(glIsTexture(name));
    EXPECT_EQ(GetGUIObjectList().GetCount(), 0);
    for (int i = 0; i < kSkinEntries; ++i) EXPECT_EQ(SkinEntries()[i], nullptr);
    // Must be harmless: TearDown calls CloseGUI once more as well.
    CloseGUI();  // a second close finds nothing to free
}

}  // namespace
}  // namespace qel::gui
