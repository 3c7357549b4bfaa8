#pragma once
// A skin made in code for drawing tests: while a TestSkin lives every entry of GUISkinTable is an
// opaque white texture (8 x 8 unless given, drawn texel for texel, its colour white) and the stripe
// a white line, so that what a widget draws reads back in the colours it sets. Needs the suite's
// OpenGL context.
#include <GL/glew.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/graphics/Texture1D.h"
#include "engine/graphics/Texture2D.h"
#include "engine/gui/GUISkin.h"

namespace qel::test {

class TestSkin {
public:
    explicit TestSkin(int size = 8) {
        const std::vector<std::uint8_t> white(std::size_t(size * size * 4), 255);
        gui::GUISkinTableRecord& skin = gui::GUISkinTable;
        for (Texture2D** entry : {&skin.rounded, &skin.rounded_box, &skin.rounded_shadow, &skin.rectangle_shadow,
                                  &skin.check_box, &skin.check_true, &skin.radio_button, &skin.radio_select,
                                  &skin.edit_box, &skin.slot, &skin.rilievi_panel, &skin.intaglio_panel,
                                  &skin.scroll_slot, &skin.scroll_ball, &skin.track_bar_slot, &skin.track_bar,
                                  &skin.right_arrow, &skin.up_down}) {
            auto texture = std::make_unique<Texture2D>(white.data(), size, size, GL_RGBA, GL_RGBA8, false);
            texture->SetFilter(GL_NEAREST);
            *entry = texture.get();
            pictures_.push_back(std::move(texture));
        }
        const std::uint8_t line[4] = {255, 255, 255, 255};
        stripe_ = std::make_unique<Texture1D>(line, 4, GL_LUMINANCE, GL_LUMINANCE8, false);
        stripe_->SetWrap(GL_REPEAT);
        skin.stripe = stripe_.get();
    }
    ~TestSkin() { gui::GUISkinTable = gui::GUISkinTableRecord{}; }
    TestSkin(const TestSkin&) = delete;
    TestSkin& operator=(const TestSkin&) = delete;

private:
    std::vector<std::unique_ptr<Texture2D>> pictures_;
    std::unique_ptr<Texture1D> stripe_;
};

}  // namespace qel::test
