// The player's mouse and keys while the story plays.
#include "engine/app/InputCodes.h"
#include "game/story/Config.h"
#include "game/story/GameDialogBox.h"
#include "game/story/GameScreenMakers.h"
#include "game/story/GameUnit.h"
#include "game/story/SkipMode.h"

namespace avg {

namespace {

// Key codes of the input plug-in.
constexpr int kKeyEscape = 1;
constexpr int kKeySkipReadOnly = 29;
constexpr int kKeyEnter = 54;
constexpr int kKeyLeftControl = 67;
constexpr int kKeySpace = 69;
constexpr int kKeyRightControl = 71;
constexpr int kKeyScreenShot = 72;
constexpr int kKeyPadEnter = 101;

}  // namespace

// Binds every input slot of the flow object to this unit; ClearInputHandlers undoes this, so the
// two are called in pairs around the unit's play.
void GameUnit::InstallInputHandlers() {
    qel::FlowObject::OnMouseLeftDown = MouseClosure::Bind<&GameUnit::OnMouseLeftDown>(this);
    qel::FlowObject::OnMouseRightDown = MouseClosure::Bind<&GameUnit::OnMouseRightDown>(this);
    qel::FlowObject::OnMouseRightUp = MouseClosure::Bind<&GameUnit::OnMouseRightUp>(this);
    qel::FlowObject::OnMouseMidDown = MouseClosure::Bind<&GameUnit::OnMouseMidDown>(this);
    qel::FlowObject::OnMouseWheel = decltype(qel::FlowObject::OnMouseWheel)::Bind<&GameUnit::OnMouseWheel>(this);
    qel::FlowObject::OnKeyDown = CodeClosure::Bind<&GameUnit::OnKeyDown>(this);
    qel::FlowObject::OnKeyUp = CodeClosure::Bind<&GameUnit::OnKeyUp>(this);
}

void GameUnit::ClearInputHandlers() {
    qel::FlowObject::OnMouseLeftDown.Reset();
    qel::FlowObject::OnMouseRightDown.Reset();
    qel::FlowObject::OnMouseRightUp.Reset();
    qel::FlowObject::OnMouseMidDown.Reset();
    qel::FlowObject::OnMouseWheel.Reset();
    qel::FlowObject::OnKeyDown.Reset();
    // Key-up alone stays bound while the other handlers are off, so the release of a held ctrl
    // still reaches ReleaseSkipKey and ends the skip that key holds.
    qel::FlowObject::OnKeyUp = CodeClosure::Bind<&GameUnit::OnSkipKeyUp>(this);
}

bool GameUnit::OnSkipKeyUp(int key) { return ReleaseSkipKey(key); }

// 0 advance, 1 hide the window while held, 2 the in-game menu; any other setting does nothing.
bool GameUnit::KeyAction(int setting) {
    // Always returns true: the key or button is taken even when its setting matches no action.
    switch (setting) {
        case config::KeyAdvance: PlayerAdvance(); break;
        case config::KeyHideMessage: HideMessageWindow(); break;
        case config::KeyGameMenu: OpenMenu(); break;
        default: break;
    }
    return true;
}

// While a menu is open the key is left to it. Without a menu maker the key is taken and nothing
// opens: a call state needs a successor.
bool GameUnit::OpenMenu() {
    if (menu_form != nullptr) return false;
    // Any skip stops before a menu opens, even when no maker exists and nothing opens.
    StopSkip();
    if (!ScreenMakers.menu_form) return true;
    qel::FlowObject* menu = ScreenMakers.menu_form(this);
    if (menu == nullptr) return true;
    menu->OnDestroy = decltype(menu->OnDestroy)::Bind<&GameUnit::MenuClosed>(this);
    // The field is set before the screen is called, so a second escape while the menu is up
    // returns false above.
    menu_form = menu;
    CallScreen(menu, fosCallOverlay);
    return true;
}

void GameUnit::MenuClosed(qel::FlowObject* sender) {
    // Only the recorded menu clears the field; another screen's closing leaves it set.
    if (sender == menu_form) menu_form = nullptr;
}

bool GameUnit::OpenHistory() {
    // Returns true even without a history maker, so the middle button and the wheel are always
    // taken.
    if (!ScreenMakers.history_unit) return true;
    qel::FlowObject* view = ScreenMakers.history_unit(dialog_box);
    if (view != nullptr) CallScreen(view, fosCallOverlay);
    return true;
}

bool GameUnit::OnMouseLeftDown(int, int, uint32_t) {
    // A click ends any skip; with the window hidden it only brings the window back and does not
    // advance.
    StopSkip();
    if (state == gsWindowHidden) {
        ShowMessageWindow();
    } else {
        PlayerAdvance();
    }
    return true;
}

bool GameUnit::OnMouseRightDown(int, int, uint32_t) {
    StopSkip();
    return KeyAction(ConfigGlobals.mouse_right);
}

bool GameUnit::OnMouseRightUp(int, int, uint32_t) {
    // Pairs with KeyHideMessage on the right button: the window is hidden while the button is held
    // and shown on release.
    if (ConfigGlobals.mouse_right == config::KeyHideMessage) ShowMessageWindow();
    return true;
}

bool GameUnit::OnMouseMidDown(int, int, uint32_t) { return OpenHistory(); }

bool GameUnit::OnMouseWheel(int, int, int) { return OpenHistory(); }

bool GameUnit::OnKeyDown(int key) {
    switch (key) {
        case kKeySpace: return KeyAction(ConfigGlobals.space_key);
        case kKeyEnter:
        case kKeyPadEnter: return KeyAction(ConfigGlobals.enter_key);
        case kKeyEscape: return OpenMenu();
        case kKeyLeftControl:
        case kKeyRightControl:
            // A held ctrl starts a skip tied to that key, whose release goes to ReleaseSkipKey;
            // holding it also switches off the automatic advance setting.
            StartSkip(false, key);
            ConfigGlobals.audio.auto_continue = false;
            return true;
        case kKeySkipReadOnly:
            // The read-only key toggles: while any skip runs, a press stops it instead of starting
            // a read-only one.
            if (SkipMode) {
                StopSkip();
            } else {
                StartSkip(true);
            }
            return true;
        case kKeyScreenShot:
            // The back buffer holds nothing defined after a swap: the shot is taken after the
            // unit's next draw.
            screenshot_pending = true;
            return true;
        // Other keys return false, leaving them to whoever handles them next.
        default: return false;
    }
}

bool GameUnit::OnKeyUp(int key) {
    switch (key) {
        case kKeySpace:
            // Space's release is taken only when space hides the window, ending the hide;
            // otherwise it is left unhandled.
            if (ConfigGlobals.space_key != config::KeyHideMessage) return false;
            ShowMessageWindow();
            return true;
        case kKeyEnter:
        case kKeyPadEnter:
            if (ConfigGlobals.enter_key != config::KeyHideMessage) return false;
            ShowMessageWindow();
            return true;
        case kKeyLeftControl:
        case kKeyRightControl:
            // The release is taken whatever ReleaseSkipKey returns.
            ReleaseSkipKey(key);
            return true;
        default: return false;
    }
}

}  // namespace avg
