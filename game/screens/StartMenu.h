#pragma once
// The title screen: two layered backgrounds with a particle system under and over the front one,
// a version text, a pulsing press-any-key picture, and after the first key or click the menu
// pages of title strips: the main page (start, load page, extras page, settings, exit), the load
// page (continue, load, shortcut) and the extras page. It plays the title music while it is the
// active screen, and asks for it again whenever a screen it called returns.
//
// A page change happens inside the click of one of the old page's buttons: the old buttons leave
// input, drawing and selection at once and are deleted at the container's next update. Main
// thread only, with the context current.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/app/FlowObject.h"
#include "engine/core/MethodBinding.h"

namespace qel {
class KPT;
class Texture2D;
namespace gui {
class Button;
}
}  // namespace qel

namespace avg {

class KSMenuButton;
class StartParticle;

class StartMenu : public qel::FlowObject {
public:
    enum Page { PressAnyKeyStage, MainPage, LoadPage, ExtraPage };

    StartMenu();
    ~StartMenu() override;

    // The title music once (again after a return), then both particle systems.
    void Update() override;
    // Drawn in a part of the canvas (a scissor bound), only what touches that part is drawn.
    void Draw() override;
    void ObjectReturn(qel::FlowObject* object) override;
    // Between frames only the particles and the pulsing picture change, once the buttons have
    // grown in and while nothing else drawn has changed since the last drawing.
    bool GetChangedAreas(std::vector<qel::ClipRect>* areas) override;
    // The pulse steps once for all the areas.
    void DrawAreas(const std::vector<qel::ClipRect>& areas) override;

    // The press-any-key stage's handler of keys and of both buttons.
    bool OnAnyKey(int key);
    bool OnAnyClick(int x, int y, uint32_t state);
    // After that stage: Esc goes back to the main page from a sub-page and ends the program on the
    // main page; every key is taken.
    bool OnCancel(int key);
    bool OnRightClick(int x, int y, uint32_t state);

    void ShowMainPage();
    void ShowLoadPage();
    void ShowExtraPage();
    using ClickHandler = qel::MethodBinding<void(qel::gui::Button* sender)>;
    KSMenuButton* AddMenuButton(int32_t strip, double x, ClickHandler handler);

    void OnStart(qel::gui::Button* sender);
    void OnContinue(qel::gui::Button* sender);

    Page GetPage() const { return page_; }
    bool IsSubPage() const { return sub_page_; }
    const std::vector<KSMenuButton*>& GetButtons() const { return buttons_; }
    const qel::Texture2D* GetPressAnyKey() const { return press_any_key_.get(); }
    float GetPulse() const { return pulse_; }
    bool IsMusicStarted() const { return music_started_; }
    StartParticle* GetParticlesAbove() const { return particles_above_.get(); }
    StartParticle* GetParticlesBelow() const { return particles_below_.get(); }

private:
    void OnLoadPage(qel::gui::Button* sender);
    void OnExtraPage(qel::gui::Button* sender);
    void OnSettings(qel::gui::Button* sender);
    void OnExit(qel::gui::Button* sender);
    void OnLoad(qel::gui::Button* sender);
    void OnShortcut(qel::gui::Button* sender);
    void OnAlbum(qel::gui::Button* sender);
    void OnMusicRoom(qel::gui::Button* sender);
    void OnMovieList(qel::gui::Button* sender);
    void OnSceneList(qel::gui::Button* sender);
    void OnEndingList(qel::gui::Button* sender);
    void OnClearList(qel::gui::Button* sender);
    void CloseButtons();
    // The successor with the flow state; a different successor named before is deleted.
    void Hand(qel::FlowObject* next, int state);
    void Call(qel::FlowObject* screen);
    void GoBack();
    // What is drawn besides the particles and the pulse: the canvas, the page and the objects drawn.
    struct Look {
        int32_t width = 0, height = 0;
        Page page = PressAnyKeyStage;
        const qel::Texture2D* press_any_key = nullptr;
        std::vector<std::pair<const qel::Object*, int32_t>> objects;  // each with its button state
        bool operator==(const Look&) const = default;
    };
    Look TakeLook() const;
    qel::ClipRect PressAnyKeyArea() const;

    std::unique_ptr<qel::KPT> back1_;
    std::unique_ptr<qel::KPT> back2_;
    std::unique_ptr<qel::Texture2D> particle_texture_;
    std::unique_ptr<qel::Texture2D> press_any_key_;
    std::unique_ptr<StartParticle> particles_above_;  // over the front picture
    std::unique_ptr<StartParticle> particles_below_;  // between the two pictures
    float pulse_ = 0;
    // The areas of a frame after the first draw the pulse as the first drew it.
    bool hold_pulse_ = false;
    bool hold_after_drawing_ = false;
    float drawn_pulse_alpha_ = 0;
    bool drawn_ = false;       // drawn_look_ is what the last drawing drew
    Look drawn_look_;
    Page page_ = PressAnyKeyStage;
    bool sub_page_ = false;
    bool music_started_ = false;
    std::vector<KSMenuButton*> buttons_;  // the container owns them
};

}  // namespace avg
