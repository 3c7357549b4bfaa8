#pragma once
// The start-up description: every choice the engine's start-up needs (names, run mode, window and
// display mode, pixel format, frame rate, fonts, GUI, audio device, window styles and a few
// switches), each with its default. The game fills it, hands it to StartEngine and keeps it for
// the whole run; the application keeps a pointer to it.
#include <memory>

#include "engine/core/String.h"
#include "engine/graphics/Font.h"
#include "engine/platform/InstanceLock.h"

namespace qel {

class SystemInitInfo {
public:
    SystemInitInfo();
    // Releases the single-instance lock when it was taken.
    virtual ~SystemInitInfo();
    SystemInitInfo(const SystemInitInfo&) = delete;
    SystemInitInfo& operator=(const SystemInitInfo&) = delete;

    // Start-up calls it first: a screen size of 0 x 0 becomes 640 x 480, an empty title the game
    // name.
    virtual void Complete();

    // The single-instance lock, once taken (null before).
    std::unique_ptr<platform::InstanceLock> mutex;

    struct Info {
        String game_name;  // names the single-instance lock; the title when that is empty
        String code_name;
    } info;

    int run_mode = 1;                  // the main loop's run mode, 1 to 5
    bool call_vantor = true;           // call the start-up plug-in
    bool multi_instance = true;        // false: a second running copy is refused
    bool wait_inactive = false;        // windowed: block for messages while inactive
    bool no_draw_inactive = true;      // windowed: draw nothing while inactive
    bool disable_screen_saver = true;
    int input_param = 100;             // handed to the input plug-in (its key-repeat interval)

    struct Graphics {
        Graphics();
        Graphics(const Graphics&) = delete;
        Graphics& operator=(const Graphics&) = delete;

        bool full_screen = false;
        int screen_width = 640;   // client size; the display resolution in full-screen mode
        int screen_height = 480;
        int color_bits = 32;
        int frequency = 75;       // display refresh rate in full-screen mode
        int frame_rate = 60;
        int window_width = 640;   // client size when the full-screen mode is refused
        int window_height = 480;
        int alpha_bits = 0;
        int depth_bits = 24;
        int stencil_bits = 0;
        int accum_bits = 0;
        int multisample = 0;      // samples per pixel; above 1 asks for multisampling
        bool texture_compress = true;
        struct GUISetup {
            bool use_gui = false;            // load the skin, and create the default font
            String gui_skin = u"TideGUI.KAR";
        } gui;
        struct FontSetup {
            FontSetup();
            bool create_default_font = false;
            Font eng_font;   // characters below 256
            Font chs_font;   // the main font; also the engine's default font
            int font_tiles = 1000;
        } font;
    } graphics;

    struct Audio {
        bool use_wrap_oal = false;
        String audio_device;  // empty: the default device
    } audio;

    struct WindowSetup {
        String title;   // empty: completed from the game name
        String icon;    // icon file; empty: none
        String cursor;  // cursor file; empty: the standard arrow
        bool caption = true;  // false: a frameless window the user drags with the mouse
        bool system_menu = true;
        bool right_align = false;
        bool thick_frame = false;  // resizable
        bool minimize_box = true;
        bool maximize_box = false;
        bool top_most = false;
    } window;
};

// The single-instance check of start-up: passes when several copies are allowed or the game has
// no name; otherwise takes the lock named after the game and keeps it in the description. When
// another copy holds it: logged, false.
bool CheckSingleInstance(SystemInitInfo* info);

}  // namespace qel
