#pragma once
// The music room: Music, the kit's list screen with one row per entry of the music table (a piece
// not heard yet is numbered, masked with '?' and cannot be played), and MusicButton, its row.
// Main thread only, with the OpenGL context current.
#include <memory>
#include <vector>

#include "game/screens/KSButton.h"
#include "game/screens/KSScrollBoxFlow.h"
#include "game/screens/ScreenDrawing.h"

namespace qel {
class KPT;
}

namespace avg {

class MusicButton : public KSListButton {
public:
    MusicButton(int32_t left, int32_t top, int32_t width, const char16_t* left_text, const char16_t* right_text);
    ~MusicButton() override;

    // Sound 10, then the button's own focus on hover.
    void MouseEntered(qel::GUIObject* sender);
};

// The left text of row i (0-based) for a piece's title: "07.Title" when heard, else "07." and a
// '?' for each character of the title, at most 20.
qel::String MusicRowText(int32_t index, const char16_t* title, bool heard);

class Music : public KSScrollBoxFlow {
public:
    Music();
    ~Music() override;

    // The background stretched over the canvas.
    void Draw() override;
    // The background picture stands.
    bool IsOwnDrawingAtRest() const override { return true; }
    // An opaque background hides whatever lies under the screen.
    bool CoversWindow() const override { return PictureCoversCanvas(background.get()); }
    // Calls the player with the row's text; the list is hidden until it returns.
    void OnMusicClick(qel::gui::Button* sender);

    const std::vector<MusicButton*>& GetRows() const { return rows_; }

    std::unique_ptr<qel::KPT> background;

private:
    // Owned by the scroll box.
    std::vector<MusicButton*> rows_;
};

}  // namespace avg
