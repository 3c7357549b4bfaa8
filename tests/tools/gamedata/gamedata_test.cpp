// The game folder made by the game-data build: every archive opens, the scripts and lists read
// back as the texts they were written from, and the skin's pictures, the logo movie, the system
// pictures, sounds and texts that the screens ask for by name and the window icon are there.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <vector>

#include "engine/app/IconFile.h"
#include "engine/core/Compress.h"
#include "engine/core/KAR.h"
#include "engine/core/SystemPaths.h"
#include "engine/core/TDFNode.h"
#include "engine/graphics/TEXPicture.h"
#include "engine/platform/HostPath.h"
#include "engine/platform/Utf8.h"
#include "game/story/GameData.h"
#include "game/story/MessageSkin.h"
#include "game/story/MessageText.h"
#include "game/story/Music.h"
#include "game/story/ScriptFile.h"
#include "game/story/StagePoint.h"
#include "tools/genlib/Canvas.h"
#include "tools/genlib/Description.h"
#include "tools/genlib/PictureScript.h"

namespace {

namespace fs = std::filesystem;

std::string ReadSource(const std::string& relative) {
    std::ifstream in(fs::path(KESTRIN_GAME_SOURCE) / relative, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The game opens its archives from the current folder, as when the program runs in the folder.
class GameFolderTest : public ::testing::Test {
protected:
    // Packed skin pictures unpack through the program's own compression plug-ins.
    static void SetUpTestSuite() {
        qel::SetSystemString(qel::PlugInsFolder, qel::platform::ToEnginePath(KESTRIN_PLUGIN_DIR).c_str());
    }
    static void TearDownTestSuite() { qel::ClearCompressInterfaces(); }

    void SetUp() override {
        previous = fs::current_path();
        fs::current_path(KESTRIN_GAME_DIR);
    }
    void TearDown() override {
        avg::FreeGameData();
        fs::current_path(previous);
    }

    fs::path previous;
};

TEST_F(GameFolderTest, TheGameOpensItsArchivesAndReadsItsTexts) {
    ASSERT_TRUE(avg::OpenArchives());
    std::unique_ptr<char16_t[]> text;
    int32_t count = avg::ReadScriptText(u"Define.CPP", text);
    ASSERT_GT(count, 0);
    EXPECT_EQ(qel::platform::EncodeUtf8(std::u16string(text.get(), static_cast<size_t>(count))),
              ReadSource("Local/Script/Define.CPP"));
    const char16_t* name = avg::GetSystemText(u"GameName");
    ASSERT_NE(name, nullptr);
    // The text of the source's line, which the game's own list reader found in the converted list.
    std::string list = ReadSource("Local/System.list");
    size_t line = list.find("GameName\t");
    ASSERT_NE(line, std::string::npos);
    size_t start = line + 9, end = list.find_first_of("\r\n", start);
    EXPECT_EQ(qel::platform::EncodeUtf8(name), list.substr(start, end - start));
    ASSERT_NE(avg::DataArchive, nullptr);
    for (const char16_t* movie : {u"Movie\\logo.ogv", u"Movie\\logo.ogg"}) {
        std::unique_ptr<uint8_t[]> bytes;
        int32_t size = 0;
        ASSERT_TRUE(avg::DataArchive->LoadFile(movie, bytes, size));
        ASSERT_GT(size, 4);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes.get()), 4), "OggS");
    }
}

TEST_F(GameFolderTest, TheSkinArchiveHoldsEveryTextureTheWidgetsLoad) {
    std::unique_ptr<qel::KAR> skin = qel::OpenKAR(qel::platform::ToEnginePath(KESTRIN_GAME_DIR "/GUI/TideGUI.KAR").c_str());
    ASSERT_NE(skin, nullptr);
    const char16_t* names[] = {u"Rounded.TEX",      u"RoundedBox.TEX",   u"RoundedShadow.TEX", u"RectangleShadow.TEX",
                               u"CheckBox.TEX",     u"CheckTrue.TEX",    u"RadioButton.TEX",   u"RadioSelect.TEX",
                               u"EditBox.TEX",      u"Slot.TEX",         u"RilieviPanel.TEX",  u"IntaglioPanel.TEX",
                               u"ScrollSlot.TEX",   u"ScrollBall.TEX",   u"TrackBarSlot.TEX",  u"TrackBar.TEX",
                               u"RightArrow.TEX",   u"UpDown.TEX"};
    for (const char16_t* name : names) {
        SCOPED_TRACE(qel::platform::EncodeUtf8(name));
        uint32_t format = 0;
        int32_t width = 0, height = 0;
        qel::ColorType type = qel::ColorTypeNone;
        EXPECT_NE(qel::ReadPicture(skin.get(), name, format, width, height, type), nullptr);
        EXPECT_GT(width, 0);
    }
}

// The screens read these texts by key; a key missing from "System.list" leaves a caption empty.
TEST_F(GameFolderTest, TheSystemTextsHoldEveryKeyTheScreensShow) {
    ASSERT_TRUE(avg::OpenArchives());
    const char16_t* keys[] = {
        u"GameName", u"CodeName", u"Version", u"OK", u"Volume", u"DialogAlpha", u"Game", u"ContinueVoice",
        u"AutoContinue", u"Button", u"Space", u"Enter", u"MouseRight", u"RMouseExit", u"NextMessage",
        u"HideMessageBox", u"PopupMenu", u"Voice", u"SE", u"BGM", u"Alpha", u"Speed", u"Wait", u"MessageLog",
        u"SaveRecord", u"LoadRecord", u"AutoPlay", u"Option", u"MainMenu", u"Return", u"Route", u"ChapterName",
        u"ReturnGame", u"ReturnMainMenu", u"IsReMainMenu", u"IsOverRecord", u"OverRecord", u"NoOverRecord",
        u"EndPos", u"ScenePos", u"SelectPos", u"EventPos", u"MusicPos", u"MoviePos", u"MsgPos", u"MouseWheelSet",
        u"Scale", u"Scale50", u"Scale100", u"Scale200", u"ToScreenWidth", u"ToScreenHeight", u"Rotate",
        u"Rotate90", u"Rotate180", u"Rotate270", u"Flip", u"FlipLR", u"FlipUD", u"FlipLRUD", u"FlipUDLR",
        u"Reset", u"Exit"};
    for (const char16_t* key : keys) {
        const char16_t* text = avg::GetSystemText(key);
        EXPECT_TRUE(text != nullptr && text[0] != 0) << qel::platform::EncodeUtf8(key);
    }
    // Texts used as formats hold exactly the one conversion their callers pass a value for.
    struct Format {
        const char16_t* key;
        char conversion;
    };
    for (const Format& format : {Format{u"Speed", 'd'}, Format{u"IsOverRecord", 'd'}, Format{u"Wait", 'f'},
                                 Format{u"AutoContinue", 'f'}}) {
        const char16_t* text = avg::GetSystemText(format.key);
        ASSERT_NE(text, nullptr);
        std::string utf8 = qel::platform::EncodeUtf8(text), conversions;
        for (size_t i = 0; i < utf8.size(); ++i) {
            if (utf8[i] != '%') continue;
            size_t end = utf8.find_first_not_of("0123456789.-+ #", i + 1);
            if (end == std::string::npos) break;
            if (utf8[end] != '%') conversions += utf8[end];
            i = end;
        }
        EXPECT_EQ(conversions, std::string(1, format.conversion)) << utf8;
    }
}

// The pictures of the title screen, the message window and the screens, in the archive each is
// loaded from, with the sizes their drawing code cuts them by.
TEST_F(GameFolderTest, TheSystemPicturesAreInTheirArchivesWithTheSizesTheyAreCutBy) {
    ASSERT_TRUE(avg::OpenArchives());
    struct Picture {
        bool local;
        const char16_t* name;
        int32_t width, height;  // 0: any size
    };
    const Picture textures[] = {
        {false, u"System\\Particle.TEX", 0, 0},          {false, u"System\\PressAnyKey.TEX", 0, 0},
        {false, u"System\\MessageBox_Normal.TEX", 128, 128}, {false, u"System\\MessageBox_MI.TEX", 128, 128},
        {false, u"System\\MessageBox_KA.TEX", 128, 128}, {false, u"System\\MessageBox_MA.TEX", 128, 128},
        {false, u"System\\MessageBox_AI.TEX", 128, 128}, {false, u"System\\MessageBox_TO.TEX", 128, 128},
        {false, u"System\\MessageBox_SE.TEX", 128, 128}, {false, u"System\\NameBox_Normal.TEX", 128, 128},
        {false, u"System\\NameBox_MI.TEX", 128, 128},    {false, u"System\\NameBox_KA.TEX", 128, 128},
        {false, u"System\\NameBox_MA.TEX", 128, 128},    {false, u"System\\NameBox_AI.TEX", 128, 128},
        {false, u"System\\NameBox_TO.TEX", 128, 128},    {false, u"System\\NameBox_SE.TEX", 128, 128},
        {false, u"System\\SelectBox.TEX", 128, 128},     {false, u"System\\Cursor.TEX", 256, 64},
        {false, u"System\\SelectCursor.TEX", 0, 0},      {false, u"System\\SelectCurrent.TEX", 0, 0},
        {false, u"System\\VoiceIcon.TEX", 0, 0},         {false, u"System\\Frame.TEX", 32, 32},
        {false, u"System\\SelectBar.TEX", 0, 0},         {false, u"System\\SystemBox.TEX", 128, 128},
        {true, u"Symbol.TEX", 128, 32},                  {true, u"MenuNormal.TEX", 512, 256},
        {true, u"MenuSelect.TEX", 512, 256},             {true, u"LastSave.TEX", 256, 64},
        {true, u"Save.TEX", 0, 0},                       {true, u"Load.TEX", 0, 0},
        {true, u"Music.TEX", 0, 0},                      {true, u"Movie.TEX", 0, 0},
        {true, u"Album.TEX", 0, 0},                      {true, u"Ending.TEX", 0, 0},
        {true, u"ClearList.TEX", 0, 0},                  {true, u"SceneTitle.TEX", 0, 0},
        {true, u"ShortCur.TEX", 0, 0}};
    for (const Picture& picture : textures) {
        SCOPED_TRACE(qel::platform::EncodeUtf8(picture.name));
        uint32_t format = 0;
        int32_t width = 0, height = 0;
        qel::ColorType type = qel::ColorTypeNone;
        qel::KAR* archive = picture.local ? avg::LocalArchive.get() : avg::DataArchive.get();
        ASSERT_NE(qel::ReadPicture(archive, picture.name, format, width, height, type), nullptr);
        if (picture.width > 0) {
            EXPECT_EQ(width, picture.width);
            EXPECT_EQ(height, picture.height);
        }
    }
    // Layered pictures: the layer count the screens index (six album categories, one layer else).
    const Picture layered[] = {{false, u"System\\BackGround1.KPT", 1, 0},      {true, u"BackGround2.KPT", 1, 0},
                               {false, u"System\\RecordBackground.KPT", 1, 0}, {false, u"System\\MovieBackground.KPT", 1, 0},
                               {false, u"System\\MusicBackground.KPT", 1, 0},  {false, u"System\\AblumBackground.KPT", 1, 0},
                               {false, u"System\\ListBackground.KPT", 1, 0},   {true, u"AblumMenu.KPT", 6, 0},
                               {true, u"AblumLogo.KPT", 1, 0}};
    for (const Picture& picture : layered) {
        SCOPED_TRACE(qel::platform::EncodeUtf8(picture.name));
        qel::KAR* archive = picture.local ? avg::LocalArchive.get() : avg::DataArchive.get();
        std::unique_ptr<qel::Stream> stream = archive->OpenFile(picture.name, true);
        ASSERT_NE(stream, nullptr);
        qel::TDFNode tree;
        ASSERT_TRUE(tree.LoadFromStream(stream.get()));
        int32_t layers = 0;
        ASSERT_TRUE(tree.GetInt32(u"层次", layers));
        EXPECT_EQ(layers, picture.width);
    }
}

// The focus bar of the text buttons (menu entries, choices, the pop-up's button) is stretched
// over the caption: lit alike left and right of its middle, it lights the whole caption.
TEST_F(GameFolderTest, TheFocusBarIsLitAlikeOnBothSidesOfItsMiddle) {
    ASSERT_TRUE(avg::OpenArchives());
    uint32_t format = 0;
    int32_t width = 0, height = 0;
    qel::ColorType type = qel::ColorTypeNone;
    std::unique_ptr<uint8_t[]> pixels =
        qel::ReadPicture(avg::DataArchive.get(), u"System\\SelectCurrent.TEX", format, width, height, type);
    ASSERT_NE(pixels, nullptr);
    ASSERT_EQ(type, qel::ColorTypeRGBA);
    // The alpha of each column, summed over the rows.
    std::vector<int64_t> columns(static_cast<size_t>(width));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) columns[size_t(x)] += pixels[(size_t(y) * width + x) * 4 + 3];
    int64_t left = 0, right = 0, largest_difference = 0;
    for (int32_t x = 0; x < width / 2; ++x) {
        left += columns[size_t(x)];
        right += columns[size_t(width - 1 - x)];
        largest_difference = std::max(largest_difference, std::abs(columns[size_t(x)] - columns[size_t(width - 1 - x)]));
    }
    EXPECT_GT(left, 0);
    EXPECT_LE(largest_difference, 4 * height) << "a column and its mirror image";
    EXPECT_NEAR(double(left), double(right), 0.05 * double(left + right));
}

// The story's face cut-ins are round: a white ring around the bust, and nothing of the bust past
// the ring, where the scene under the cut-in must show.
TEST_F(GameFolderTest, TheFaceCutInsStayInsideTheirRoundFrames) {
    ASSERT_TRUE(avg::OpenArchives());
    for (const char16_t* name : {u"BGI\\FACE_AI.TEX", u"BGI\\FACE_MI.TEX"}) {
        SCOPED_TRACE(qel::platform::EncodeUtf8(name));
        uint32_t format = 0;
        int32_t width = 0, height = 0;
        qel::ColorType type = qel::ColorTypeNone;
        std::unique_ptr<uint8_t[]> pixels = qel::ReadPicture(avg::DataArchive.get(), name, format, width, height, type);
        ASSERT_NE(pixels, nullptr);
        ASSERT_EQ(type, qel::ColorTypeRGBA);
        const double cx = width / 2.0, cy = height / 2.0, ring = std::min(width, height) / 2.0 - 4;
        int outside = 0, inside = 0;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const double distance = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
                const uint8_t alpha = pixels[(size_t(y) * width + x) * 4 + 3];
                if (distance > ring + 1.5 && alpha != 0) ++outside;
                if (distance < ring - 1.5 && alpha == 255) ++inside;
            }
        EXPECT_EQ(outside, 0) << "pixels of the bust past the round frame";
        EXPECT_GT(inside, int(3.0 * ring * ring)) << "the frame is not filled";
    }
}

// A round cut-in is shown whole: the part of its picture that a script's SetFaceUV or
// SetFaceToUV shows of a face slot holding one of the round face pictures takes in all that the
// picture draws, or the frame is cut flat where the part ends.
TEST_F(GameFolderTest, TheScriptsShowTheRoundCutInsWhole) {
    ASSERT_TRUE(avg::OpenArchives());
    // What each face picture draws, as a part of the picture (left, top, right, bottom).
    std::map<std::string, std::array<double, 4>> drawn;
    for (const char* name : {"FACE_AI", "FACE_MI"}) {
        uint32_t format = 0;
        int32_t width = 0, height = 0;
        qel::ColorType type = qel::ColorTypeNone;
        std::unique_ptr<uint8_t[]> pixels = qel::ReadPicture(
            avg::DataArchive.get(), qel::platform::DecodeUtf8(std::string("BGI\\") + name + ".TEX").c_str(), format,
            width, height, type);
        ASSERT_NE(pixels, nullptr) << name;
        ASSERT_EQ(type, qel::ColorTypeRGBA);
        std::array<double, 4> box = {1, 1, 0, 0};
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                if (pixels[(size_t(y) * width + x) * 4 + 3] != 0) {
                    box[0] = std::min(box[0], double(x) / width);
                    box[1] = std::min(box[1], double(y) / height);
                    box[2] = std::max(box[2], double(x + 1) / width);
                    box[3] = std::max(box[3], double(y + 1) / height);
                }
        drawn[name] = box;
    }
    const std::regex call(R"re((SetFace|SetFaceUV|SetFaceToUV)\(\s*(\d+)\s*,\s*([^)]*)\))re");
    int parts = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(KESTRIN_GAME_SOURCE) / "Local" / "Script")) {
        const std::string script = ReadSource("Local/Script/" + entry.path().filename().string());
        std::map<std::string, std::string> slots;  // slot -> its picture
        for (std::sregex_iterator it(script.begin(), script.end(), call), end; it != end; ++it) {
            const std::string command = (*it)[1], slot = (*it)[2], arguments = (*it)[3];
            if (command == "SetFace") {
                slots[slot] = std::regex_replace(arguments, std::regex(R"re(^\s*"([^"]*)"\s*$)re"), "$1");
                continue;
            }
            const auto picture = drawn.find(slots[slot]);
            if (picture == drawn.end()) continue;
            SCOPED_TRACE(entry.path().filename().string() + ": " + command + "(" + slot + ", " + arguments + ")");
            double u = 0, v = 0, w = 0, h = 0;
            ASSERT_EQ(std::sscanf(arguments.c_str(), "%lf , %lf , %lf , %lf", &u, &v, &w, &h), 4);
            const std::array<double, 4>& box = picture->second;
            EXPECT_LE(u, box[0]);
            EXPECT_LE(v, box[1]);
            EXPECT_GE(u + w, box[2]);
            EXPECT_GE(v + h, box[3]);
            ++parts;
        }
    }
    EXPECT_GT(parts, 0);
}

// Where a background layer's picture lies on the stage (fractions of it) and its angle; the
// scripts' numbers are in their 640 x 448 space.
struct GroundPlace {
    double x = 0, y = 0, w = 1, h = 1, angle = 0;
};

// A picture a story script shows as a background, placed as at the start and the end of the
// layer's animation, with the first command that showed it so.
struct ShownGround {
    std::string picture, where;
    GroundPlace start, end;
};

// The arguments of a call's text, quotes taken off strings; at most eight.
std::vector<std::string> CallArguments(const std::string& list) {
    static const std::regex argument(R"re(\s*("[^"]*"|[^,]*)\s*(,|$))re");
    std::vector<std::string> args;
    for (std::sregex_iterator a(list.begin(), list.end(), argument), none; a != none && args.size() < 8; ++a) {
        std::string value = (*a)[1];
        if (value.size() >= 2 && value.front() == '"') value = value.substr(1, value.size() - 2);
        args.push_back(value);
        if ((*a)[2].length() == 0) break;
    }
    return args;
}

// Every picture each story script of the sample shows as a background, at each placement once:
// the scripts are followed command by command, each of the four layers keeping its picture and
// placement; each command that shows a picture or moves a layer (a rectangle, a part, an angle)
// looks at the layer. Keyed by the picture and its placement.
std::map<std::string, ShownGround> ShownGrounds() {
    struct Layer {
        GroundPlace start, end;
        std::string picture;
    };
    static const std::regex command(R"re(\b(\w+)\(([^;\n]*)\);)re");
    std::map<std::string, ShownGround> shown;
    for (const auto& entry : fs::directory_iterator(fs::path(KESTRIN_GAME_SOURCE) / "Local" / "Script")) {
        const std::string name = entry.path().filename().string();
        const std::string script = ReadSource("Local/Script/" + name);
        std::array<Layer, 4> layers;
        int line = 1;
        size_t counted = 0;
        for (std::sregex_iterator it(script.begin(), script.end(), command), end; it != end; ++it) {
            line += int(std::count(script.begin() + counted, script.begin() + it->position(), '\n'));
            counted = it->position();
            const std::string what = (*it)[1];
            const std::vector<std::string> args = CallArguments((*it)[2]);
            const auto number = [&](size_t i) { return i < args.size() ? std::atof(args[i].c_str()) : 0.0; };
            const auto layer = [&](size_t i) -> Layer* {
                const int n = int(number(i));
                return n >= 0 && n < 4 ? &layers[size_t(n)] : nullptr;
            };
            const std::string where = name + ":" + std::to_string(line) + ": " + what;
            const auto look = [&](Layer* l) {
                if (l == nullptr || l->picture.empty()) return;
                const GroundPlace& a = l->start;
                const GroundPlace& b = l->end;
                std::ostringstream key;
                key << l->picture << ' ' << a.x << ' ' << a.y << ' ' << a.w << ' ' << a.h << ' ' << a.angle << ' ' << b.x
                    << ' ' << b.y << ' ' << b.w << ' ' << b.h << ' ' << b.angle;
                shown.emplace(key.str(), ShownGround{l->picture, where, a, b});
            };
            const auto show = [&](Layer* l, const std::string& picture) {
                if (l == nullptr) return;
                if (!picture.empty()) l->picture = picture;
                look(l);
            };
            if (what == "ClearBackgroundAll" || what == "GRAPH_ERS" || what == "GRAPH_INI") {
                layers = {};
            } else if (what == "ClearBackground" && layer(0) != nullptr) {
                *layer(0) = {};
            } else if (what == "SetBackgroundColor" && layer(0) != nullptr) {
                Layer* l = layer(0);
                l->picture.clear();
                l->start = {0, 0, 1, 1, l->start.angle};
                l->end = {0, 0, 1, 1, l->end.angle};
            } else if (what == "SetBackground" || what == "FadeBackground" || what == "FadeAndScaleBackground") {
                show(layer(0), args.size() > 1 ? args[1] : "");
            } else if (what == "FadeBackgroundW") {
                show(layer(0), args.size() > 2 ? args[2] : "");
                show(layer(1), args.size() > 3 ? args[3] : "");
            } else if (what == "FadeAndScaleBackgroundW") {
                look(layer(0));
                look(layer(1));
            } else if (what == "SwapBackground" && layer(0) != nullptr && layer(1) != nullptr) {
                // The angles stay with the layers.
                std::swap(layer(0)->picture, layer(1)->picture);
                std::swap(layer(0)->start, layer(1)->start);
                std::swap(layer(0)->end, layer(1)->end);
                std::swap(layer(0)->start.angle, layer(1)->start.angle);
                std::swap(layer(0)->end.angle, layer(1)->end.angle);
            } else if (Layer* l = layer(0); l != nullptr && (what.rfind("SetStart", 0) == 0 || what.rfind("SetEnd", 0) == 0 ||
                                                             what == "SetBackgroundAngle")) {
                const double x = number(1), y = number(2), w = number(3), hh = number(4);
                GroundPlace& place = what.rfind("SetStart", 0) == 0 ? l->start : l->end;
                if (what == "SetBackgroundAngle") {
                    l->start.angle = number(1);
                    l->end.angle = number(2);
                } else if (what.size() > 4 && what.compare(what.size() - 4, 4, "Rect") == 0) {
                    place = {x / 640, y / 448, w / 640, hh / 448, place.angle};
                } else if (w != 0 && hh != 0) {
                    place = {-x / w, -y / hh, 640 / w, 448 / hh, place.angle};
                }
                // A picture the layer holds moves with it.
                look(l);
            }
        }
    }
    return shown;
}

// The picture a description of the sample's sources (relative to its folder) draws, or none
// (error says why).
std::optional<gen::Canvas> DrawSource(const std::string& relative, std::string& error) {
    gen::Description description;
    gen::PictureScript drawing;
    if (!description.Load(std::string(KESTRIN_GAME_SOURCE) + "/" + relative, error) || !drawing.Load(description, error))
        return std::nullopt;
    gen::Canvas canvas(drawing.Width(), drawing.Height());
    drawing.Draw(canvas);
    return canvas;
}

// The chapter's title and the date stand at the top left of the story, white with a thin dark
// edge, one line above the other: the picture under them keeps them readable, as dark as a
// white text of their size needs (a contrast of 3 to 1 against the ground's mean light). A
// caption stands 8 seconds of the story's time, and a skip passes lines and waits at once, so
// that any later picture of the story can come under it before it has gone (a skip from the third
// chapter's start reaches its finale in a few seconds); a game saved then brings it back with the
// stage, the layers where they stood. So the grounds are every picture that a story script shows
// as a background, wherever the script puts it (ShownGrounds), each looked at under the captions
// at five steps from the start to the end of the layer's animation. (A layer's sway moves it by a
// few pixels.)
TEST_F(GameFolderTest, TheCaptionsStandOverADarkGround) {
    const int h = avg::GetSkinFontHeight(800, 0.04f);
    // The two captions' lines, as long as the longest chapter title.
    const int left = h / 2, top = h / 2, right = left + 9 * h, bottom = top + 2 * h;
    auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const std::map<std::string, ShownGround> shown = ShownGrounds();
    ASSERT_FALSE(shown.empty());
    std::map<std::string, gen::Canvas> drawn;
    for (const auto& [key, ground] : shown) {
        SCOPED_TRACE(ground.where + " " + ground.picture);
        std::string picture = ground.picture;
        if (picture == "BG_BLACK") continue;
        if (picture.rfind("BG", 0) == 0 && picture.back() == 'X') picture.pop_back();
        auto canvas = drawn.find(picture);
        if (canvas == drawn.end()) {
            const std::string source = picture.rfind("EV_", 0) == 0
                                           ? "Data/Event/" + picture.substr(3, 2) + "/" + picture + ".picgen"
                                           : "Data/BG/" + picture + ".picgen";
            std::string error;
            std::optional<gen::Canvas> made = DrawSource(source, error);
            ASSERT_TRUE(made.has_value()) << error;
            canvas = drawn.emplace(picture, std::move(*made)).first;
        }
        const gen::Canvas& image = canvas->second;
        double lightest = 0;
        int lightest_step = 0;
        for (int step = 0; step <= 4; ++step) {
            const double t = step / 4.0;
            const auto lerp = [t](double a, double b) { return a + (b - a) * t; };
            const GroundPlace& a = ground.start;
            const GroundPlace& b = ground.end;
            const GroundPlace at{lerp(a.x, b.x), lerp(a.y, b.y), lerp(a.w, b.w), lerp(a.h, b.h), lerp(a.angle, b.angle)};
            if (at.w <= 0 || at.h <= 0) continue;
            double light = 0;
            int count = 0;
            for (int y = top; y < bottom; ++y)
                for (int x = left; x < right; ++x) {
                    // The stage's pixel turned back about the stage's centre, then into the picture.
                    qel::Vertex2f point(float(x) + 0.5f, float(y) + 0.5f);
                    avg::RotatePoint(point, 400.0f, 300.0f, -at.angle);
                    const double u = (point.x / 800.0 - at.x) / at.w, v = (point.y / 600.0 - at.y) / at.h;
                    if (u < 0 || u >= 1 || v < 0 || v >= 1) continue;
                    const gen::Rgba p = image.Pixel(int(u * image.Width()), int(v * image.Height()));
                    light += 0.2126 * linear(p.r) + 0.7152 * linear(p.g) + 0.0722 * linear(p.b);
                    ++count;
                }
            if (count > 0 && light / count > lightest) {
                lightest = light / count;
                lightest_step = step;
            }
        }
        EXPECT_GE(1.05 / (lightest + 0.05), 3.0) << "the captions' ground is too light at step " << lightest_step << " of 4";
    }
}

// The settings screen puts its check boxes and its track bars 20 pixels apart: a box (as high as
// its texture) and a thumb (drawn from 4 pixels above its bar, 4 pixels left of its position)
// must fit in that, or they cover one another.
TEST_F(GameFolderTest, TheCheckBoxAndTheThumbFitTheSettingsRows) {
    std::unique_ptr<qel::KAR> skin = qel::OpenKAR(qel::platform::ToEnginePath(KESTRIN_GAME_DIR "/GUI/TideGUI.KAR").c_str());
    ASSERT_NE(skin, nullptr);
    uint32_t format = 0;
    int32_t width = 0, height = 0;
    qel::ColorType type = qel::ColorTypeNone;
    ASSERT_NE(qel::ReadPicture(skin.get(), u"CheckBox.TEX", format, width, height, type), nullptr);
    EXPECT_LE(height, 18) << "a box with room between the rows";
    std::unique_ptr<uint8_t[]> thumb = qel::ReadPicture(skin.get(), u"TrackBar.TEX", format, width, height, type);
    ASSERT_NE(thumb, nullptr);
    ASSERT_EQ(type, qel::ColorTypeRGBA);
    EXPECT_EQ(width, 8) << "centred on the position";
    // The thumb's drawn rows run from 4 above the bar to below it; the next bar's thumb starts
    // 20 pixels lower.
    int32_t last_row = -1;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            if (thumb[(size_t(y) * width + x) * 4 + 3] != 0) last_row = y;
    ASSERT_GE(last_row, 0);
    EXPECT_LT(last_row, 20);
}

TEST_F(GameFolderTest, TheSystemSoundsAndTheTitleMusicAreThere) {
    ASSERT_TRUE(avg::OpenArchives());
    std::vector<qel::String> names;
    for (int n = 1; n <= 21; ++n) {
        qel::String name;
        name.Format(u"SystemSE\\sysse%02d.ogg", n);
        names.push_back(name);
    }
    names.push_back(qel::String(u"BGM\\BGM27.ogg"));
    for (const qel::String& name : names) {
        SCOPED_TRACE(qel::platform::EncodeUtf8(name.GetText()));
        std::unique_ptr<uint8_t[]> bytes;
        int32_t size = 0;
        ASSERT_TRUE(avg::DataArchive->LoadFile(name.GetText(), bytes, size));
        ASSERT_GT(size, 4);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes.get()), 4), "OggS");
    }
}

// The music room lists each piece with the whole minutes and seconds of the sound the build made
// from its description (whose length line sets how long it is).
TEST_F(GameFolderTest, TheMusicTableGivesEachPieceTheLengthOfItsSound) {
    ASSERT_TRUE(avg::OpenArchives());
    ASSERT_TRUE(avg::LoadMusicTable());
    ASSERT_EQ(avg::GetMusicCount(), 6);
    for (int32_t i = 0; i < avg::GetMusicCount(); ++i) {
        const avg::bgm::MusicInfo* info = avg::GetMusicInfo(i);
        ASSERT_NE(info, nullptr);
        std::string name = qel::platform::EncodeUtf8(info->name.GetText());
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        SCOPED_TRACE(name);
        const std::string description = ReadSource("Data/BGM/" + name + ".ogg.sound");
        const size_t line = description.find("\nlength ");
        ASSERT_NE(line, std::string::npos);
        const long seconds = static_cast<long>(std::floor(std::stod(description.substr(line + 8))));
        EXPECT_EQ(info->minutes * 60 + info->seconds, seconds);
        EXPECT_LT(info->seconds, 60);
    }
    avg::InitMusicGlobals();
}

// Every effect the story scripts play is in the data archive. The player loops an effect whose
// name ends in the letter L, whatever command starts it: the sample names its loops "..._L", so a
// one-shot sound must not end in an L by chance (it would loop until stopped, and a save would
// bring it back).
TEST_F(GameFolderTest, EveryEffectTheScriptsPlayIsThereAndOnlyLoopsEndInL) {
    ASSERT_TRUE(avg::OpenArchives());
    const std::regex play(R"re(SE_(STA0|STA1|PLY|PLY0|PLY1)(_L)?\(\s*"([^"]*)"\s*\))re");
    int effects = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(KESTRIN_GAME_SOURCE) / "Local" / "Script")) {
        const std::string script = ReadSource("Local/Script/" + entry.path().filename().string());
        for (std::sregex_iterator it(script.begin(), script.end(), play), end; it != end; ++it) {
            const std::string name = (*it)[3];
            SCOPED_TRACE(entry.path().filename().string() + ": " + name);
            ++effects;
            const std::string path = "SE\\" + name + ".ogg";
            EXPECT_TRUE(avg::DataArchive->FileExists(qel::platform::DecodeUtf8(path).c_str()));
            const bool ends_in_l = !name.empty() && (name.back() == 'L' || name.back() == 'l');
            const bool loop_name = name.size() > 2 && name.compare(name.size() - 2, 2, "_L") == 0;
            EXPECT_EQ(ends_in_l, loop_name);
        }
    }
    EXPECT_GT(effects, 0);
}

// A line stays on the screen until the window is hidden or the next line comes, whatever the
// stage does: before a movie, a fade to black, a cover drawn over the stage, a call of another
// script, a picture message and a crossfade into a new place the story hides the window, or the
// last line would stand over the scene that follows. A new place is a background picture of
// another place than the stage shows (the table below gives each picture the scripts name its
// place; an event picture of the place the story stands in, as Toru on the roof, is no new place).
// The scan follows each function from its start: a script's main starts with the window hidden
// (the caller hid it, or a new chapter begins) and on an unknown stage; another function starts
// with a line shown. A label takes what the jumps to it and the line before it bring (shown if any
// of them shows one); a label another script goes on at with ExitGotoFlag may be reached with a
// line shown, as may a label only a later jump leads to.
TEST_F(GameFolderTest, NoLineStandsOverTheSceneAfterAMovieAFadeOrACall) {
    const std::map<std::string, std::string> places = {
        {"BG01", "slope"},       {"BG02", "classroom"}, {"BG03", "station"},   {"BG04", "roof"},
        {"BG05", "bedroom"},     {"BG06", "sky"},       {"BG07", "bedroom"},   {"BG08", "station"},
        {"EV_AI01", "her room"}, {"EV_AM01", "station"}, {"EV_ET01", "station"}, {"EV_MI01", "the tree, eight years ago"},
        {"EV_SE01", "classroom"}, {"EV_TO01", "roof"}};
    const std::vector<std::string> scene_changes = {"PlayMovie", "FADE_OUT",  "FadeCover",
                                                    "CreateFade", "EXT_CALLX", "CreateImageMessage"};
    const std::vector<std::string> background_pictures = {"SetBackground", "FadeBackground", "FadeBackgroundW",
                                                          "FadeAndScaleBackground"};
    const std::vector<std::string> transfers = {"EXT_GOTO", "ExitGotoFlag", "GameEnd", "RET"};
    const std::regex function(R"re(^\s*func\s+(\w+))re");
    const std::regex statement(R"re(^\s*(\w+)\s*(\(|:))re");
    const std::regex go(R"re(^\s*goto\s+(\w+)\s*;)re");
    const std::regex quoted(R"re("([^"]*)")re");
    const std::regex goto_flag(R"re(ExitGotoFlag\(\s*"(\w+)"\s*,\s*"(\w*)"\s*\))re");
    const std::vector<std::string> scripts = {"MAIN00.CPP", "MAIN01.CPP", "MAIN02.CPP", "SUB00.CPP"};

    // Where the story stands at a point of a script: whether a line shows, and the stage's place
    // ("" while it is unknown or empty).
    struct State {
        bool shown = true;
        std::string place;
    };
    auto merge = [](const std::vector<State>& states) {
        State state{false, states.front().place};
        for (const State& s : states) {
            state.shown = state.shown || s.shown;
            if (s.place != state.place) state.place.clear();
        }
        return state;
    };
    std::set<std::string> entered_from_elsewhere;  // "SCRIPT:label"
    for (const std::string& name : scripts) {
        const std::string script = ReadSource("Local/Script/" + name);
        for (std::sregex_iterator it(script.begin(), script.end(), goto_flag), end; it != end; ++it) {
            const std::string flag = (*it)[2];
            entered_from_elsewhere.insert((*it)[1].str() + ".CPP:" + (flag.empty() ? "Start" : "F_" + flag));
        }
    }

    int changes = 0, new_places = 0;
    for (const std::string& name : scripts) {
        const std::string text = ReadSource("Local/Script/" + name);
        // The script's own functions: whether each shows a line, and whether it changes the stage.
        struct Function {
            bool shows_line = false, changes_stage = false;
        };
        std::map<std::string, Function> functions;
        {
            std::istringstream script(text);
            std::string current;
            for (std::string line; std::getline(script, line);) {
                std::smatch match;
                if (std::regex_search(line, match, function)) current = match[1];
                if (current.empty()) continue;
                Function& f = functions[current];
                if (!std::regex_search(line, match, statement)) continue;
                const std::string word = match[1];
                f.shows_line = f.shows_line || word == "MES" || word == "ShowMessage";
                f.changes_stage = f.changes_stage || word == "ClearBackgroundAll" || word == "EXT_CALLX" ||
                                  std::find(background_pictures.begin(), background_pictures.end(), word) !=
                                      background_pictures.end();
            }
        }
        std::istringstream script(text);
        State state;
        bool falls_through = true;
        std::map<std::string, std::vector<State>> jumps;  // forward jumps to a label of this function
        int number = 0;
        for (std::string line; std::getline(script, line);) {
            ++number;
            const std::string where = name + " line " + std::to_string(number) + ": " + line;
            std::smatch match;
            std::vector<std::string> strings;
            for (std::sregex_iterator it(line.begin(), line.end(), quoted), end; it != end; ++it)
                strings.push_back((*it)[1]);
            if (std::regex_search(line, match, function)) {
                state = State{match[1] != "main", ""};
                falls_through = true;
                jumps.clear();
                continue;
            }
            if (std::regex_search(line, match, go)) {
                jumps[match[1]].push_back(state);
                falls_through = false;
                continue;
            }
            if (!std::regex_search(line, match, statement)) continue;
            const std::string word = match[1];
            if (match[2] == ":") {
                std::vector<State> incoming = jumps[word];
                if (falls_through) incoming.push_back(state);
                if (entered_from_elsewhere.count(name + ":" + word) != 0 || incoming.empty())
                    incoming.push_back(State{true, ""});
                state = merge(incoming);
                falls_through = true;
                continue;
            }
            falls_through = std::find(transfers.begin(), transfers.end(), word) == transfers.end();
            if (word == "MES" || word == "ShowMessage") state.shown = true;
            else if (word == "WIN_OFF") state.shown = false;
            else if (word == "CaseGoto" && strings.size() == 1) jumps[strings[0]].push_back(state);
            else if (word == "ClearBackgroundAll") state.place.clear();
            else if (functions.count(word) != 0) {
                state.shown = state.shown || functions[word].shows_line;
                if (functions[word].changes_stage) state.place.clear();
            } else if (std::find(scene_changes.begin(), scene_changes.end(), word) != scene_changes.end()) {
                ++changes;
                EXPECT_FALSE(state.shown) << where;
                if (word == "EXT_CALLX") state.place.clear();  // the called script sets its own stage
            } else if (std::find(background_pictures.begin(), background_pictures.end(), word) !=
                       background_pictures.end()) {
                // The pictures it brings in; the stage shows the first one's place after (of two
                // named, the first is the lower layer's).
                std::string first;
                for (std::string picture : strings) {
                    if (picture.empty()) continue;  // the layer's own animation replayed
                    if (picture.size() > 2 && picture.back() == 'X') picture.pop_back();
                    const auto place = places.find(picture);
                    ASSERT_NE(place, places.end()) << where << ": give " << picture << " its place";
                    if (first.empty()) first = place->second;
                    if (place->second != state.place) {
                        ++new_places;
                        EXPECT_FALSE(state.shown) << where << ": from " << (state.place.empty() ? "?" : state.place)
                                                  << " to " << place->second;
                    }
                }
                if (!first.empty()) state.place = first;
            }
        }
    }
    EXPECT_GT(changes, 5);
    EXPECT_GT(new_places, 5);
}

// A page in columns is written on the right of the stage, from three message characters below
// its top: the picture under it keeps a bare wall there, or its light shapes (a window's frame,
// the moon) run through the white text. The route's night scene, laid out as the message box lays
// it out on the 800 x 600 canvas, over the event picture drawn from its description.
TEST_F(GameFolderTest, TheColumnsOfTheNightSceneLieOverABareWall) {
    const std::string script = ReadSource("Local/Script/MAIN02.CPP");
    const size_t scene = script.find("\"EV_AI01\"");
    ASSERT_NE(scene, std::string::npos);
    std::u16string page;
    const std::regex message(R"re(MES\("([^"]*)"\);)re");
    for (std::sregex_iterator it(script.begin() + long(scene), script.end(), message), end; it != end; ++it) {
        const avg::MessageParts parts = avg::SplitMessage(qel::platform::DecodeUtf8((*it)[1].str()));
        ASSERT_TRUE(parts.vertical);
        page += parts.body;
        if (parts.ends_page) break;
    }
    avg::RemoveMessageMarkers(page);
    const int h = avg::GetSkinFontHeight(800, 0.03f), origin_x = 800 - 4 * h, origin_y = 3 * h;
    qel::Makeup layout;
    avg::LayoutVerticalText(layout, page.data(), int32_t(page.size()), 600 - 5 * h, h);
    ASSERT_GT(layout.rects.GetCount(), 20);

    std::string error;
    const std::optional<gen::Canvas> picture = DrawSource("Data/Event/AI/EV_AI01.picgen", error);
    ASSERT_TRUE(picture.has_value()) << error;
    ASSERT_EQ(picture->Width(), 800);
    ASSERT_EQ(picture->Height(), 600);
    const gen::Canvas& canvas = *picture;
    for (int32_t i = 0; i < layout.rects.GetCount(); ++i) {
        const qel::RectScope& cell = *layout.rects.GetItem(i);
        if (cell.Width <= 0) continue;
        double lightest = 0;
        for (int y = origin_y + int(cell.Top); y < origin_y + int(cell.Top + cell.Height); ++y)
            for (int x = origin_x + int(cell.Left); x < origin_x + int(cell.Left + cell.Width); ++x) {
                const gen::Rgba p = canvas.Pixel(x, y);
                lightest = std::max(lightest, 0.299 * p.r + 0.587 * p.g + 0.114 * p.b);
            }
        EXPECT_LT(lightest, 0.6) << "under character " << i << " at " << origin_x + cell.Left << ", "
                                 << origin_y + cell.Top;
    }
}

// The window icon, read as the window reads it: a round medallion, clear in its corners.
TEST_F(GameFolderTest, TheWindowIconReadsBack) {
    qel::IconImage icon;
    ASSERT_TRUE(qel::LoadIconFile(qel::String(u"Icon\\ks.ico"), false, &icon));
    ASSERT_EQ(icon.width, 32);
    ASSERT_EQ(icon.height, 32);
    ASSERT_EQ(icon.rgba.size(), size_t(32 * 32 * 4));
    EXPECT_EQ(icon.rgba[3], 0);                        // top-left corner
    EXPECT_EQ(icon.rgba[(16 * 32 + 4) * 4 + 3], 255);  // inside the medallion, left of the centre
}

}  // namespace
