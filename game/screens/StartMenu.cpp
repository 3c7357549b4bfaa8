/*
 * Runs the title screen as a flow object. It starts in a press-any-key stage, where any key or
 * mouse button rebinds the input handlers and builds the main page; after that, Escape and right
 * clicks lead back from the sub-pages. Each page is a row of KSMenuButton strips laid out by
 * BuildPage and replaced through CloseButtons. A button either switches the page, hands a
 * successor to the flow control through Hand, or calls a screen from a StartScreens maker as an
 * overlay. Draw records a Look of what it drew, which GetChangedAreas compares against so that
 * only the particle and pulse areas are redrawn when nothing else changed.
 */
#include "game/screens/StartMenu.h"

#include <cmath>

#include "engine/app/GameApplication.h"
#include "engine/graphics/KPT.h"
#include "engine/graphics/RenderState.h"
#include "engine/graphics/Texture2D.h"
#include "engine/graphics/TileFont.h"
#include "game/screens/KSButton.h"
#include "game/screens/ScreenSound.h"
#include "game/screens/StartParticle.h"
#include "game/screens/StartScreenMakers.h"
#include "game/story/GameData.h"
#include "game/story/GameUnit.h"
#include "game/story/Music.h"
#include "game/story/PictureLoaders.h"
#include "game/story/SoundEffect.h"
#include "game/story/SystemFlag.h"

namespace avg {

// The makers of the called screens and the last-game hooks; any may be empty, and each use here
// checks it first.
StartScreenMakers StartScreens;

namespace {

constexpr int kEscape = 1;
// Particles in each of the two systems.
constexpr int32_t kParticleCount = 5;

// Stretched over the canvas; a picture that is missing (0 x 0) draws nothing.
void DrawFilling(qel::KPT* picture) {
    if (picture == nullptr || picture->GetWidth() <= 0 || picture->GetHeight() <= 0) return;
    // Scales are canvas size over picture size; an 800 x 600 picture on a 1600 x 900 canvas draws
    // at 2.0 by 1.5.
    picture->Draw(0, 0, double(qel::GetCanvasWidth()) / picture->GetWidth(),
                  double(qel::GetCanvasHeight()) / picture->GetHeight());
}

// Any nonzero value counts as set, negative ones included.
bool FlagSet(const char16_t* name) { return GetSystemFlag(name) != 0; }

}  // namespace

StartMenu::StartMenu()
    : back1_(LoadKPT(u"System\\BackGround1.KPT")),
      back2_(LoadLocalKPT(u"BackGround2.KPT")),
      particle_texture_(LoadTexture2D(u"System\\Particle.TEX", 0)) {
    // Both systems borrow the texture; particle_texture_ is declared before them, so it is
    // destroyed after them.
    particles_above_ = std::make_unique<StartParticle>(particle_texture_.get(), kParticleCount);
    particles_below_ = std::make_unique<StartParticle>(particle_texture_.get(), kParticleCount);
    press_any_key_ = LoadTexture2D(u"System\\PressAnyKey.TEX", 0);
    pulse_ = 0;
    // Any key and either mouse button leave the press-any-key stage; OnAnyKey rebinds all three.
    OnKeyDown = CodeClosure::Bind<&StartMenu::OnAnyKey>(this);
    OnMouseLeftDown = MouseClosure::Bind<&StartMenu::OnAnyClick>(this);
    OnMouseRightDown = MouseClosure::Bind<&StartMenu::OnAnyClick>(this);
}

// The container deletes the buttons with the screen's other objects.
StartMenu::~StartMenu() = default;

void StartMenu::Update() {
    // The flag starts the music on the first update, and again after ObjectReturn or a failed
    // continue clears it.
    if (!music_started_) {
        PlayMusic(u"BGM27", true);
        music_started_ = true;
    }
    particles_above_->Update();
    particles_below_->Update();
}

void StartMenu::ObjectReturn(qel::FlowObject* object) {
    // A called screen may have changed the music, so the flag is cleared to restart the title
    // music at the next update.
    music_started_ = false;
    FlowObject::ObjectReturn(object);
}

void StartMenu::Draw() {
    const float width = float(qel::GetCanvasWidth());
    const float height = float(qel::GetCanvasHeight());
    DrawFilling(back1_.get());
    particles_below_->Draw();
    DrawFilling(back2_.get());
    particles_above_->Draw();
    if (press_any_key_ != nullptr) {
        // The pulse runs from -1 to 1 in steps of 0.025, and alpha is its absolute value: about 40
        // drawings fading to 0, then about 40 brightening back to 1.
        if (!hold_pulse_) {
            drawn_pulse_alpha_ = std::fabs(pulse_);
            pulse_ += 0.025f;
            if (pulse_ >= 1.0f) pulse_ = -1.0f;
        }
        press_any_key_->color.a = drawn_pulse_alpha_;
        // The position and scale match the draw below; scale = width x 0.00125, which is 1.0 on an
        // 800-pixel canvas.
        const qel::ClipRect area = PressAnyKeyArea();
        // The pulse has already stepped, so a drawing that skips the picture still advances it.
        if (!qel::IsOutsideScissorBound(area.left, area.top, area.left + area.width, area.top + area.height))
            press_any_key_->UseDraw(0.5f * width, 0.7f * height, width * 0.00125f, width * 0.00125f);
    }
    const char16_t* version = GetSystemText(u"Version");
    qel::TileFont* font = qel::GetDefaultFont();
    if (version != nullptr && font != nullptr) {
        // The version sits 4 pixels in from the left and bottom edges.
        const float top = height - float(font->GetCharHeight()) - 4;
        if (!qel::IsOutsideScissorBound(4, top, 4 + font->GetStringWidth(version, -1), height - 4)) {
            font->color = qel::Color4f{0.086f, 0.42f, 0.769f, 1.0f};
            font->DrawString(4, top, version, -1);
        }
    }
    // Within DrawAreas the first area's drawing sets hold_pulse_, so the later areas reuse
    // drawn_pulse_alpha_ instead of stepping again; in a full Draw it stays false.
    hold_pulse_ = hold_after_drawing_;
    // This snapshot is what GetChangedAreas compares against; drawn_ marks it as valid.
    drawn_look_ = TakeLook();
    drawn_ = true;
}

StartMenu::Look StartMenu::TakeLook() const {
    Look look;
    look.width = qel::GetCanvasWidth();
    look.height = qel::GetCanvasHeight();
    look.page = page_;
    look.press_any_key = press_any_key_.get();
    // While the object list is hidden, the Look holds no objects.
    if (!objects.IsVisible()) return look;
    const auto* drawn = objects.GetClassList(qel::ObjectControl::kDrawList);
    for (int32_t i = 0; i < drawn->GetCount(); ++i) {
        const qel::Object* object = *drawn->GetItem(i);
        const auto* button = dynamic_cast<const qel::gui::Button*>(object);
        // Non-buttons carry -1, so only a button's draw state can change the comparison for an
        // object.
        look.objects.emplace_back(object, button != nullptr ? button->GetDrawState() : -1);
    }
    return look;
}

// Rounded out to whole pixels; it needs press_any_key_ to be non-null, which both callers check.
qel::ClipRect StartMenu::PressAnyKeyArea() const {
    const float width = float(qel::GetCanvasWidth()), height = float(qel::GetCanvasHeight());
    const float scale = width * 0.00125f;
    const float left = 0.5f * width, top = 0.7f * height;
    return qel::PixelsCovering(left, top, left + float(press_any_key_->GetWidth()) * scale,
                               top + float(press_any_key_->GetHeight()) * scale, 1);
}

bool StartMenu::GetChangedAreas(std::vector<qel::ClipRect>* areas) {
    if (!drawn_) return false;
    for (const KSMenuButton* button : buttons_)
        if (button->GetProgress() <= 1.0f) return false;  // still growing in
    // Objects are compared by pointer and state in draw order, so a button state change, a new
    // page or a resized canvas takes the full path.
    if (!(TakeLook() == drawn_look_)) return false;
    particles_below_->AddChangedAreas(*areas);
    particles_above_->AddChangedAreas(*areas);
    if (press_any_key_ != nullptr) areas->push_back(PressAnyKeyArea());
    return true;
}

void StartMenu::DrawAreas(const std::vector<qel::ClipRect>& areas) {
    hold_after_drawing_ = true;
    FlowObject::DrawAreas(areas);
    hold_after_drawing_ = false;
    // Reset so that the next full Draw steps the pulse again.
    hold_pulse_ = false;
}

bool StartMenu::OnAnyKey(int /*key*/) {
    // The key handler becomes OnCancel, left clicks are dropped and right clicks go back.
    PlaySystemSoundListened(SystemSoundStart, true);
    OnKeyDown = CodeClosure::Bind<&StartMenu::OnCancel>(this);
    OnMouseLeftDown.Reset();
    OnMouseRightDown = MouseClosure::Bind<&StartMenu::OnRightClick>(this);
    // ShowMainPage frees press_any_key_, which ends both its drawing and its changed area.
    ShowMainPage();
    return true;
}

bool StartMenu::OnAnyClick(int /*x*/, int /*y*/, uint32_t /*state*/) { return OnAnyKey(0); }

void StartMenu::GoBack() {
    PlayScreenSound(SystemSoundPress);
    if (sub_page_) {
        ShowMainPage();
    } else {
        // On the main page, going back hands no successor with fosExit.
        Hand(nullptr, fosExit);
    }
}

bool StartMenu::OnCancel(int key) {
    if (key == kEscape) GoBack();
    return true;
}

bool StartMenu::OnRightClick(int /*x*/, int /*y*/, uint32_t /*state*/) {
    if (sub_page_) GoBack();
    return true;
}

void StartMenu::CloseButtons() {
    for (KSMenuButton* button : buttons_) {
        // The selection is dropped first so that the container holds no selection on a button
        // about to be deleted.
        if (objects.GetSelectObject() == button) objects.SetSelectObject(nullptr);
        button->Focus = false;
        // Out of the draw, input, update and selection lists at once; deleted at the next update,
        // since this may run inside the click of one of them.
        button->Visible = false;
        button->SetEnabled(false);
        button->OnClick.Reset();
        button->DeleteLater();
    }
    buttons_.clear();
}

// objects.Add gives the button to the container; buttons_ only tracks it for CloseButtons and the
// growth check.
KSMenuButton* StartMenu::AddMenuButton(int32_t strip, double x, ClickHandler handler) {
    auto* button = new KSMenuButton(x, strip);
    button->OnClick = handler;
    objects.Add(button);
    buttons_.push_back(button);
    return button;
}

namespace {

struct Entry {
    int32_t strip;
    bool shown;
    bool selected;
    StartMenu::ClickHandler handler;
};

}  // namespace

// The entries from right to left, 2 pixels apart, the first rightmost.
static void BuildPage(StartMenu& menu, const std::vector<Entry>& entries, qel::ObjectControl& objects) {
    // Starts at 80% of the canvas width, truncated, and each shown button steps left by its width
    // plus 2: on a 1280 canvas with 150-wide buttons they sit at 1024, 872 and 720. Hidden entries
    // take no room.
    double x = std::trunc(double(qel::GetCanvasWidth()) * 0.8);
    for (const Entry& entry : entries) {
        if (!entry.shown) continue;
        KSMenuButton* button = menu.AddMenuButton(entry.strip, x, entry.handler);
        x = std::trunc(x - (double(button->GetWidth()) + 2));
        // When several shown entries are marked as selected, the last one wins.
        if (entry.selected) objects.SetSelectObject(button);
    }
}

#define START_HANDLER(method) ClickHandler::Bind<&StartMenu::method>(this)

void StartMenu::ShowMainPage() {
    press_any_key_.reset();
    CloseButtons();
    sub_page_ = false;
    page_ = MainPage;
    BuildPage(*this,
              {{14, true, true, START_HANDLER(OnStart)},
               {13, true, false, START_HANDLER(OnLoadPage)},
               {11, FlagSet(u"SF_OMAKE_ENA"), false, START_HANDLER(OnExtraPage)},
               {12, true, false, START_HANDLER(OnSettings)},
               {15, true, false, START_HANDLER(OnExit)}},
              objects);
}

void StartMenu::ShowLoadPage() {
    CloseButtons();
    sub_page_ = true;
    page_ = LoadPage;
    // Continue needs both hooks and a saved last game; without it the continue button is hidden
    // and load takes the selection.
    const bool can_continue = StartScreens.last_game_exists && StartScreens.load_last_game &&
                              StartScreens.last_game_exists();
    BuildPage(*this,
              {{9, can_continue, true, START_HANDLER(OnContinue)},
               {8, true, !can_continue, START_HANDLER(OnLoad)},
               {7, true, false, START_HANDLER(OnShortcut)}},
              objects);
}

void StartMenu::ShowExtraPage() {
    CloseButtons();
    sub_page_ = true;
    page_ = ExtraPage;
    // The album flag shows both the album and the scene list.
    const bool album = FlagSet(u"SF_ALBUM_ENA");
    BuildPage(*this,
              {{6, album, true, START_HANDLER(OnAlbum)},
               {5, FlagSet(u"SF_MUSIC_ENA"), false, START_HANDLER(OnMusicRoom)},
               {0, FlagSet(u"SF_MOVIE_ENA"), false, START_HANDLER(OnMovieList)},
               {4, album, false, START_HANDLER(OnSceneList)},
               {3, FlagSet(u"SF_CHAPTER_ENA"), false, START_HANDLER(OnEndingList)},
               {1, FlagSet(u"SF_CLRLST_ENA"), false, START_HANDLER(OnClearList)}},
              objects);
}

#undef START_HANDLER

void StartMenu::Hand(qel::FlowObject* next, int state) {
    if (next_object != nullptr && next_object != next) delete next_object;
    next_object = next;
    flow_state = state;
}

void StartMenu::Call(qel::FlowObject* screen) {
    // A null screen from a maker changes nothing.
    if (screen != nullptr) Hand(screen, fosCallOverlay);
}

void StartMenu::OnStart(qel::gui::Button* /*sender*/) {
    StopMusic();
    auto* unit = new GameUnit;
    unit->LoadGameScript(u"MAIN00");
    Hand(unit, fosReplace);
}

void StartMenu::OnContinue(qel::gui::Button* /*sender*/) {
    if (!StartScreens.load_last_game) return;
    StopMusic();
    PlayScreenSound(SystemSoundPress);
    auto* unit = new GameUnit;
    if (!StartScreens.load_last_game(*unit)) {
        // Nothing could run on its empty stage: the title stays, with its music again.
        delete unit;
        music_started_ = false;
        return;
    }
    // The story replaces the title, as a new start does: called over it, the title would stay
    // stacked and drawn under the whole story.
    Hand(unit, fosReplace);
}

void StartMenu::OnLoadPage(qel::gui::Button*) { ShowLoadPage(); }
void StartMenu::OnExtraPage(qel::gui::Button*) { ShowExtraPage(); }
// Exit replaces the title with no successor, while GoBack on the main page uses fosExit.
void StartMenu::OnExit(qel::gui::Button*) { Hand(nullptr, fosReplace); }

// Each handler calls its maker's screen over the title as an overlay, and only if that maker is
// set.
#define START_CALL(method, entry)                                  \
    void StartMenu::method(qel::gui::Button*) {                    \
        if (StartScreens.entry) Call(StartScreens.entry());        \
    }
START_CALL(OnSettings, settings)
START_CALL(OnLoad, load)
START_CALL(OnShortcut, shortcut)
START_CALL(OnAlbum, album)
START_CALL(OnMusicRoom, music_room)
START_CALL(OnMovieList, movie_list)
START_CALL(OnSceneList, scene_list)
START_CALL(OnEndingList, ending_list)
START_CALL(OnClearList, clear_list)
#undef START_CALL

}  // namespace avg
