/*
 * Checks Font, a description made of a face name, width, height, bold and italic. New Fonts copy
 * the default set by SetDefaultFont, each property setter calls OnChange only on a real change,
 * and Assign copies another Font and reports the name first. ChangeLog binds itself as a font's
 * OnChange and takes a snapshot of all five values at each call. That lets a test see the order of
 * the changes and which values were already in place at each one.
 */
#include "engine/graphics/Font.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using qel::DefaultFont;
using qel::Font;
using qel::String;

namespace {

// Records the fonts' values at every OnChange.
struct ChangeLog {
    struct Entry {
        String name;
        int32_t width, height;
        bool bold, italic;
    };
    std::vector<Entry> entries;

    void Watch(Font& font) {
        // Binds Changed to this log, so the log must outlive every change made to the watched
        // font.
        font.OnChange = qel::MethodBinding<void(Font*)>::Bind<&ChangeLog::Changed>(this);
    }
    void Changed(Font* font) {
        entries.push_back({font->GetName(), font->GetWidth(), font->GetHeight(), font->IsBold(), font->IsItalic()});
    }
};

class DefaultFontTest : public ::testing::Test {
protected:
    // Puts an empty font back as the default, so Fonts built in later tests start empty again.
    void TearDown() override {
        Font empty(String(), 0, 0, false, false);
        qel::SetDefaultFont(&empty);
    }
};

}  // namespace

TEST_F(DefaultFontTest, NewFontsCopyTheDefault) {
    Font before;
    EXPECT_EQ(before.Name.Get(), nullptr) << "an empty name reads as null";
    EXPECT_EQ(before.Height.Get(), 0);

    Font start(u"黑体", 0, 24, true, false);
    qel::SetDefaultFont(&start);
    Font after;
    EXPECT_EQ(after.GetName(), u"黑体");
    EXPECT_EQ(String(after.Name.Get()), u"黑体");
    EXPECT_EQ(after.Height.Get(), 24);
    EXPECT_TRUE(after.Bold.Get());
    EXPECT_FALSE(after.Italic.Get());
    // The default's values are copied, but its OnChange binding is not.
    EXPECT_FALSE(after.OnChange.IsSet());
    EXPECT_EQ(before.Height.Get(), 0) << "a description is a copy, not a view of the default";
}

TEST(Font, SettersNotifyOnlyChanges) {
    struct Case {
        const char* name;
        std::function<void(Font&)> change;
    } cases[] = {
        {"width", [](Font& f) { f.Width = 8; }},
        {"height", [](Font& f) { f.Height = 16; }},
        {"bold", [](Font& f) { f.Bold = true; }},
        {"italic", [](Font& f) { f.Italic = true; }},
    };
    for (const Case& c : cases) {
        Font font(u"宋体", 0, 14, false, false);
        ChangeLog log;
        log.Watch(font);
        c.change(font);
        // Each case changes one property once and expects one call; repeating the same assignment
        // must not call again.
        EXPECT_EQ(log.entries.size(), 1u) << c.name;
        c.change(font);
        EXPECT_EQ(log.entries.size(), 1u) << c.name << ": the same value again is no change";
    }
    Font quiet(u"宋体", 0, 14, false, false);
    quiet.Height = 20;  // unbound OnChange: no call
    EXPECT_EQ(quiet.GetHeight(), 20);
}

TEST(Font, AssignNotifiesTheNameThenEachChangedValue) {
    Font target(u"宋体", 0, 14, false, false);
    Font source(u"黑体", 0, 24, false, true);
    ChangeLog log;
    log.Watch(target);
    target.Assign(&source);
    ASSERT_EQ(log.entries.size(), 3u);
    EXPECT_EQ(log.entries[0].name, u"黑体");
    // At the name's call the height is still 14, so the name is set and reported before any other
    // value.
    EXPECT_EQ(log.entries[0].height, 14) << "the name comes first";
    EXPECT_EQ(log.entries[1].height, 24);
    EXPECT_FALSE(log.entries[1].italic);
    // Width and bold are the same in both fonts, so only height and italic add calls after the
    // name.
    EXPECT_TRUE(log.entries[2].italic);

    // Same width, another height: the name, then the height.
    Font taller(u"黑体", 0, 30, false, true);
    log.entries.clear();
    target.Assign(&taller);
    // The name is the same 黑体 already in place and is still reported: Assign reports the name
    // every time, then only the height, the one value that differs.
    EXPECT_EQ(log.entries.size(), 2u);

    log.entries.clear();
    target.Assign(&target);
    target.Assign(nullptr);
    EXPECT_TRUE(log.entries.empty()) << "assigning itself or nothing changes nothing";
    EXPECT_EQ(target.GetHeight(), 30);
}
