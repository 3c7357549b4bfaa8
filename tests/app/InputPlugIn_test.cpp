#include "engine/app/InputPlugIn.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/EventObject.h"
#include "engine/app/InputCodes.h"
#include "engine/core/PlugIn.h"
#include "engine/core/SystemPaths.h"
#include "engine/platform/HostPath.h"
#include "support/LogRecorder.h"

struct InputFixture {
    qel::InputCallback callbacks[6];
    void* window;
    int inits;
    int closes;
    int updates;
    int32_t param;
    int activations;
    bool active;
};

using namespace qel;

namespace {

// Records the codes it receives and takes those it is told to.
class CodeReceiver : public EventObject {
public:
    std::vector<std::string> calls;
    bool take = true;
    bool Proc_KeyDown(int key) override { return Note("key down", key); }
    bool Proc_KeyPress(int key) override { return Note("key press", key); }
    bool Proc_KeyUp(int key) override { return Note("key up", key); }
    bool Proc_JoystickDown(int button) override { return Note("joystick down", button); }
    bool Proc_JoystickPress(int button) override { return Note("joystick press", button); }
    bool Proc_JoystickUp(int button) override { return Note("joystick up", button); }

private:
    bool Note(const std::string& what, int code) {
        calls.push_back(what + " " + std::to_string(code));
        return take;
    }
};

class InputBridge : public ::testing::Test {
protected:
    void UseFolder(const char* folder) {
        SetSystemString(PlugInsFolder,
                        platform::ToEnginePath(std::string(KESTRIN_INPUT_FIXTURE_DIR) + "/" + folder).c_str());
    }
    void TearDown() override {
        SetInputReceiver(nullptr);
        CloseInputPlugIn();
        UnloadAllPlugIns();
        FreeSystemStrings();
    }
    static InputFixture* Fixture() {
        PlugIn* plug_in = nullptr;
        for (int32_t i = 0; i < GetPlugInList().GetCount(); ++i)
            if (GetPlugInList().GetObject(i)->name == String(u"Keyboard.DirectInput")) plug_in = GetPlugInList().GetObject(i);
        auto* external = dynamic_cast<ExternalPlugIn*>(plug_in);
        if (external == nullptr) return nullptr;
        auto get = reinterpret_cast<InputFixture* (*)()>(external->module.FindFunction("GetInputFixture"));
        return get != nullptr ? get() : nullptr;
    }

    test::LogRecorder log;
};

TEST_F(InputBridge, StartsTheDirectInputPlugInAndForwardsToTheReceiver) {
    UseFolder("works");
    int window = 0;
    ASSERT_TRUE(StartInputPlugIn(&window, 100));
    InputFixture* fixture = Fixture();
    ASSERT_NE(fixture, nullptr);
    EXPECT_EQ(fixture->inits, 1);
    EXPECT_EQ(fixture->window, &window);
    EXPECT_EQ(fixture->param, 100);
    EXPECT_TRUE(log.Errors().empty());

    UpdateInputPlugIn();
    ActivateInputPlugIn(false);
    EXPECT_EQ(fixture->updates, 1);
    EXPECT_EQ(fixture->activations, 1);
    EXPECT_FALSE(fixture->active);

    // Without a receiver every callback is dropped and reports nothing taken.
    for (qel::InputCallback callback : fixture->callbacks) EXPECT_FALSE(callback(KeyEnter));
    CodeReceiver receiver;
    SetInputReceiver(&receiver);
    int code = 1;
    for (qel::InputCallback callback : fixture->callbacks) EXPECT_TRUE(callback(code++));
    EXPECT_EQ(receiver.calls, (std::vector<std::string>{"key down 1", "key press 2", "key up 3", "joystick down 4",
                                                        "joystick press 5", "joystick up 6"}));
    receiver.take = false;
    EXPECT_FALSE(fixture->callbacks[0](KeyEscape));

    // The name is loaded once: a second start reuses the remembered table.
    InputPlugInInterface* table = GetInputPlugIn();
    EXPECT_EQ(LoadKeyboardPlugIn(u"DirectInput"), table);
    EXPECT_EQ(GetPlugInList().GetObject(0)->reference_count, 1);

    CloseInputPlugIn();
    EXPECT_EQ(fixture->closes, 1);
    EXPECT_EQ(GetInputPlugIn(), nullptr);
    UpdateInputPlugIn();  // nothing to call any more
    EXPECT_EQ(fixture->updates, 1);
}

// A key or joystick button held down on one receiver and let go while another has the input is up
// for the first as well, once it has the input again: the screen called over a story takes the
// keys, and the key held on the story and let go under the screen is up for the story when the
// screen has gone. Released where it went down, it is up there alone.
TEST_F(InputBridge, AReleaseWhileAnotherReceiverHasTheInputIsUpForTheOneItWentDownTo) {
    UseFolder("works");
    int window = 0;
    ASSERT_TRUE(StartInputPlugIn(&window, 100));
    InputFixture* fixture = Fixture();
    ASSERT_NE(fixture, nullptr);
    struct Case {
        const char* what;
        int down, up;  // the callbacks
    } cases[] = {{"key up", 0, 2}, {"joystick up", 3, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string up = std::string(c.what) + " " + std::to_string(KeySpace);
        CodeReceiver story, screen;
        SetInputReceiver(&story);
        fixture->callbacks[c.down](KeySpace);
        fixture->callbacks[c.down](KeyEnter);
        SetInputReceiver(&screen);
        fixture->callbacks[c.up](KeySpace);
        EXPECT_EQ(screen.calls.back(), up);  // the receiver that has the input hears it, as before
        EXPECT_EQ(story.calls.size(), 2u);
        story.calls.clear();
        SetInputReceiver(&story);
        EXPECT_EQ(story.calls, std::vector<std::string>{up});
        // Once; and the key still held (Enter) is not let go by the change.
        SetInputReceiver(&screen);
        SetInputReceiver(&story);
        EXPECT_EQ(story.calls, std::vector<std::string>{up});
        story.calls.clear();
        fixture->callbacks[c.up](KeyEnter);
        SetInputReceiver(&screen);
        SetInputReceiver(&story);
        EXPECT_EQ(story.calls, std::vector<std::string>{std::string(c.what) + " " + std::to_string(KeyEnter)});
        SetInputReceiver(nullptr);
    }
}

TEST_F(InputBridge, AnOldOrRefusingPlugInFailsTheStart) {
    struct Case {
        const char* folder;
        std::vector<std::u16string> errors;
    } cases[] = {
        {"old", {u"插件<DirectInput>的版本太低！", u"加载插件<DirectInput>失败!", u"初始化输入插件失败！"}},
        // No library at all: the host's missing-file line (it names the file), no version line.
        {"missing", {u"加载插件<DirectInput>失败!", u"初始化输入插件失败！"}},
        {"refuses", {u"初始化输入插件失败！"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        UseFolder(c.folder);
        log.Clear();
        EXPECT_FALSE(StartInputPlugIn(nullptr, 100));
        EXPECT_EQ(GetInputPlugIn(), nullptr);
        std::vector<std::u16string> errors;
        int missing_files = 0;
        for (const std::u16string& line : log.Errors()) {
            if (line.rfind(u"加载模块<", 0) == 0) {
                ++missing_files;
            } else if (line.find(u"DirectInput") != std::u16string::npos || line.find(u"输入插件") != std::u16string::npos) {
                errors.push_back(line);
            }
        }
        EXPECT_EQ(errors, c.errors);
        EXPECT_EQ(missing_files, std::string(c.folder) == "missing" ? 1 : 0);
        // A refused name is remembered: asking again touches no plug-in and logs nothing.
        if (std::string(c.folder) == "old") {
            log.Clear();
            EXPECT_EQ(LoadKeyboardPlugIn(u"DirectInput"), nullptr);
            EXPECT_TRUE(log.Lines().empty());
        }
        UpdateInputPlugIn();
        ActivateInputPlugIn(true);
        CloseInputPlugIn();
        UnloadAllPlugIns();
    }
}

TEST(MouseState, HeldBitsComeFromTheMouseKeyFlags) {
    struct Case {
        uint32_t flags;
        uint32_t state;
    } cases[] = {
        {0x0000, 0},
        {0x0001, msLeftHeld},
        {0x0002, msRightHeld},
        {0x0010, msMidHeld},
        {0x0004, msShift},
        {0x0008, msControl},
        {0x001F, msLeftHeld | msRightHeld | msMidHeld | msShift | msControl},
        {0x0060, 0},  // the extra buttons are dropped
    };
    for (const Case& c : cases) EXPECT_EQ(MakeMouseState(c.flags), c.state) << c.flags;
}

}  // namespace
