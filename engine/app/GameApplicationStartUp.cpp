// The engine's start-up around the main loop and its shut-down: the window and its context, the
// graphics checks, the input plug-in, sound, fonts, the GUI skin and the flow control, and the way
// back down in the reverse order.
#include <GL/glew.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "engine/app/FlowControl.h"
#include "engine/app/GameApplication.h"
#include "engine/app/InputPlugIn.h"
#include "engine/core/LogFrontEnds.h"
#include "engine/core/PlugIn.h"
#include "engine/graphics/FontUnit.h"
#include "engine/graphics/OpenGLCaps.h"
#include "engine/graphics/OpenGLInfo.h"
#include "engine/graphics/Projection.h"
#include "engine/graphics/RenderState.h"
#include "engine/graphics/WinFont.h"
#include "engine/gui/GUISkin.h"
#include "engine/platform/Environment.h"
#include "engine/platform/GLWindow.h"
#include "engine/platform/Utf8.h"
#include "Source/OpenALEE/OpenAL.h"

namespace qel {

namespace {

// Renderers that draw without the graphics card: the host's own generic one, known by its vendor,
// and Mesa's software rasterisers, known by their renderer names.
constexpr const char* kSoftwareVendors[] = {"Microsoft"};
constexpr const char* kSoftwareRenderers[] = {"GDI", "llvmpipe", "softpipe"};

bool Contains(const char* text, const char* word) { return text != nullptr && std::strstr(text, word) != nullptr; }

bool IsSoftwareRenderer() {
    const char* vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    for (const char* word : kSoftwareVendors)
        if (Contains(vendor, word)) return true;
    for (const char* word : kSoftwareRenderers)
        if (Contains(renderer, word)) return true;
    return false;
}

// A positive whole number of frames from the environment; anything else is none.
long QuitAfterFramesSetting() {
    std::optional<std::string> value = platform::GetEnvironment("KESTRIN_QUIT_AFTER_FRAMES");
    if (!value || value->empty()) return 0;
    char* end = nullptr;
    long frames = std::strtol(value->c_str(), &end, 10);
    return *end == '\0' && frames > 0 ? frames : 0;
}

}  // namespace

bool GameApplication::Init(SystemInitInfo* description) {
    if (description != nullptr) description_ = description;
    if (description_ == nullptr) return false;
    description_->Complete();
    game_name = description_->info.game_name;
    code_name = description_->info.code_name;
    if (!CheckSingleInstance(description_)) return false;
    // Started again: what the first start-up made goes first, so that nothing of it is left over.
    if (GetMainWindow() != nullptr) Shutdown();
    quit_after_frames_ = QuitAfterFramesSetting();
    turns_ = 0;
    quit_posted_ = false;
    still_frames_->SetDrawEveryFrame(!platform::GetEnvironment("KESTRIN_DRAW_EVERY_FRAME").value_or("").empty());
    if (!CreateWindowAndGL()) {
        LogError(u"游戏工程初始化失败！");
        return false;
    }
    return true;
}

bool GameApplication::CreateWindowAndGL() {
    auto* window = new GLWindow(description_->window.title.GetText());
    SetMainWindow(window);
    // The sound starts beside the rest of the window once the window's display names have started
    // the video: that start may fork a helper, which must not happen beside another thread.
    BeginAudio();
    window->OnActivate = MethodBinding<void(bool)>::Bind<&GameApplication::OnWindowActivate>(this);
    window->OnResize = MethodBinding<void(int, int)>::Bind<&GameApplication::OnWindowResize>(this);
    const SystemInitInfo::Graphics& g = description_->graphics;
    // The buffers are fixed when the window is made: named first, the window needs no second try.
    window->SetPixelFormat(g.color_bits, g.alpha_bits, g.depth_bits, g.stencil_bits, g.accum_bits, g.multisample);
    if (!SetDisplayMode()) return false;
    if (!window->SetupGL(g.color_bits, g.alpha_bits, g.depth_bits, g.stencil_bits, g.accum_bits, g.multisample))
        return false;
    window->Show();
    minimized_ = false;
    window->SetViewport();
    return InitSystems();
}

bool GameApplication::SetDisplayMode() {
    GLWindow* window = GetMainWindow();
    SystemInitInfo::Graphics& g = description_->graphics;
    if (g.full_screen) {
        if (ChangeDisplayMode(g.screen_width, g.screen_height, g.color_bits, g.frequency)) {
            LogInfo(u"更改显示模式<%dx%d,%d bit,%dhz>成功！", g.screen_width, g.screen_height, g.color_bits, g.frequency);
            if (!window->CreateFullScreen(g.screen_width, g.screen_height, description_->window.top_most)) return false;
            no_draw_inactive = false;
            wait_inactive = false;
            return true;
        }
        LogError(u"更改显示模式<%dx%d,%d bit,%dhz>失败！", g.screen_width, g.screen_height, g.color_bits, g.frequency);
        g.screen_width = g.window_width;
        g.screen_height = g.window_height;
        g.full_screen = false;
    }
    if (!window->CreateWindowed(g.screen_width, g.screen_height, description_->window)) {
        // A size the window system cannot make (or give a context) need not end the start: the
        // fall-back size is the one a refused full-screen mode takes.
        if (g.screen_width == g.window_width && g.screen_height == g.window_height) return false;
        LogError(u"无法创建<%dx%d>的窗口，改用<%dx%d>", g.screen_width, g.screen_height, g.window_width, g.window_height);
        g.screen_width = g.window_width;
        g.screen_height = g.window_height;
        if (!window->CreateWindowed(g.screen_width, g.screen_height, description_->window)) return false;
    }
    no_draw_inactive = description_->no_draw_inactive;
    wait_inactive = description_->wait_inactive;
    return true;
}

bool GameApplication::InitSystems() {
    SystemInitInfo& d = *description_;
    SystemInitInfo::Graphics& g = d.graphics;
    GLWindow* window = GetMainWindow();
    if (d.call_vantor) CallVantorPlugIn(GetSystemDataBlock(), 1);
    // Off only while the program runs: the host's setting is back when it ends.
    if (d.disable_screen_saver) {
        platform::DisableScreenSaver();
    } else {
        platform::AllowScreenSaver();
    }
    run_mode_ = d.run_mode;
    SetWindowSize(g.screen_width, g.screen_height);
    SetCanvasSize(g.screen_width, g.screen_height);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    CheckOpenGLCaps();
    PutOpenGLInfo(run_mode_ == 4 || window == nullptr ? nullptr : &window->GetHostWindow());
    if (IsSoftwareRenderer()) {
        LogError(u"您的显卡或驱动程序不支持OpenGL硬件加速，或者是您没有安装官方(显示芯片制造商或显卡制造商)所提供的新版显卡驱动程序！\n请更新您的显卡驱动！");
    } else if (!GLEW_VERSION_1_2) {
        LogError(u"您的显卡或驱动程序不支持 OpenGL 1.2 ，这将使您无法运行当前应用程序。如果您确认您的显卡支持这一功能，请更新您的显卡驱动程序。");
    }
    if (g.texture_compress && GLEW_VERSION_1_3) {
        glHint(GL_TEXTURE_COMPRESSION_HINT, GL_NICEST);
        LogInfo(u"使用高质量贴图压缩！");
    }
    ResetRenderState();
    SetFrameRate(static_cast<uint32_t>(g.frame_rate));
    SetDefaultFont(&g.font.chs_font);
    if (!StartInputPlugIn(window, d.input_param)) return false;
    InstallMessageHandlers(window, false);
    // Begun with the window; its log lines (and PutOpenALInfo's when it started) are written here.
    if (!audio_start_->IsBegun()) BeginAudio();
    audio_start_->Finish();
    if (g.font.create_default_font || g.gui.use_gui) {
        delete default_font_;
        default_font_ = CreateTileFont(&g.font.chs_font, &g.font.eng_font, g.font.font_tiles).release();
        SetGlobalObject(DefaultFontObject, default_font_);
    } else {
        LogInfo(u"不创建缺省字体！");
    }
    if (g.gui.use_gui) {
        gui::InitGUI(g.gui.gui_skin.IsEmpty() ? nullptr : g.gui.gui_skin.GetText());
    } else {
        LogInfo(u"不使用GUI系统！");
    }
    ResetRenderState();
    SetOrtho2D(static_cast<float>(GetWindowWidth()), static_cast<float>(GetWindowHeight()));
    CreateFlowControl();
    return true;
}

void GameApplication::BeginAudio() {
    const SystemInitInfo::Audio& audio = description_->audio;
    // Device names cross to the sound library as UTF-8, the text it speaks.
    audio_start_->Begin(audio.use_wrap_oal ? u"wrap_oal.dll" : nullptr,
                        platform::EncodeUtf8(audio.audio_device.IsEmpty() ? u"" : audio.audio_device.GetText()));
}

void GameApplication::CreateFlowControl() {
    if (flow_control_ == nullptr) flow_control_ = new FlowControl;
    if (run_mode_ != 4 && run_mode_ != 5)
        flow_control_->OnChange = MethodBinding<void(FlowObject*)>::Bind<&GameApplication::OnActiveObjectChange>(this);
}

void GameApplication::Shutdown() {
    ClearMessageHandlers();
    if (flow_control_ != nullptr) {
        flow_control_->OnChange.Reset();
        delete flow_control_;
        flow_control_ = nullptr;
    }
    SetInputReceiver(nullptr);
    // Textures, the kept frame and the font's atlas go while the context they live in still exists.
    still_frames_->Release();
    gui::CloseGUI();
    if (default_font_ != nullptr) {
        if (GetGlobalObject(DefaultFontObject) == default_font_) SetGlobalObject(DefaultFontObject, nullptr);
        delete default_font_;
        default_font_ = nullptr;
    }
    ClearFontUnits();
    // A start-up that ended before the sound undoes the sound's start without a line.
    audio_start_->Abandon();
    CloseOpenAL();
    // Start-up always makes the window itself, so it goes in every run mode.
    if (GLWindow* window = GetMainWindow()) {
        CloseInputPlugIn();
        delete window;
        SetMainWindow(nullptr);
    }
}

}  // namespace qel
