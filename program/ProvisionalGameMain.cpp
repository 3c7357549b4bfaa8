// The game's entry until the story player supplies its own: the engine starts as the game starts
// it, and one screen clears the canvas every frame until the window closes.
#include <GL/glew.h>

#include "engine/app/FlowObject.h"
#include "engine/app/GameApplication.h"
#include "engine/app/SystemInitInfo.h"

namespace {

class ClearScreen : public qel::FlowObject {
public:
    void Draw() override {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
};

}  // namespace

int GameMain(int /*count*/, char16_t** /*arguments*/) {
    qel::SystemInitInfo description;
    description.run_mode = 2;
    description.graphics.gui.use_gui = true;
    if (!qel::StartEngine(&description)) return 0;
    qel::SetStartFlowObject(new ClearScreen);
    qel::RunMainLoop();
    return 0;
}
