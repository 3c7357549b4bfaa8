// The drawing entries of GUI objects, containers and flow objects: translation, clipping and order.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Probes.h"
#include "engine/app/FlowControl.h"
#include "engine/app/ObjectControl.h"
#include "engine/graphics/RenderState.h"
#include "support/GLContext.h"
#include "support/GLRecorder.h"

namespace {

using qel::ObjectControl;
using qel::test::Call;
using qel::test::GLCall;
using qel::test::GLRecorder;
using qel::test::Journal;
using qel::test::Probe;

// A probe that records where its drawing lands: the model-view translation while it draws.
class Painter : public Probe {
public:
    using Probe::Probe;
    // In OpenGL's column-major 4x4 model-view matrix, elements 12 and 13 are the x and y
    // translation, so this records the offset this probe is drawn at.
    void Draw() override {
        GLfloat matrix[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, matrix);
        journal_of_draws.push_back(tag() + " at " + std::to_string(static_cast<int>(matrix[12])) + "," +
                                   std::to_string(static_cast<int>(matrix[13])));
    }
    // Shared by every Painter and kept across tests, so SetUp empties it before each test.
    static inline std::vector<std::string> journal_of_draws;
};

class DrawObjectTest : public qel::test::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        Painter::journal_of_draws.clear();
    }
    Journal journal;
};

TEST_F(DrawObjectTest, AGUIObjectDrawsInItsOwnCoordinates) {
    Painter still("still", &journal, 0, 0, 10, 10);
    Painter moved("moved", &journal, 10, 20, 10, 10);
    GLRecorder recorder;
    still.DrawObject();
    // An object at 0,0 draws without a push/pop pair, while the one at 10,20 gets exactly one
    // pair.
    EXPECT_TRUE(recorder.Calls("glPushMatrix").empty());  // nothing to translate
    moved.DrawObject();
    EXPECT_EQ(recorder.Calls("glPushMatrix").size(), 1u);
    EXPECT_EQ(recorder.Calls("glPopMatrix").size(), 1u);
    EXPECT_EQ(Painter::journal_of_draws, (std::vector<std::string>{"still at 0,0", "moved at 10,20"}));
    // A depth of zero shows that every push was matched by a pop.
    EXPECT_EQ(qel::RenderState.modelview_depth, 0);
    EXPECT_TRUE(qel::test::TakeGLErrors().empty());
}

// Children are drawn in reverse order of Add, so the last added is drawn first. The inner
// container adds its own offset: 100,50 plus the deep painter's 10,5 gives 110,55.
TEST_F(DrawObjectTest, AContainerDrawsBackToFrontWithItsClipRectangles) {
    ObjectControl root;
    root.Width = 400;
    root.Height = 300;
    root.clip_children = true;
    auto* inner = new ObjectControl;
    inner->Left = 100;
    inner->Top = 50;
    inner->Width = 200;
    inner->Height = 100;
    inner->Add(new Painter("deep", &journal, 10, 5, 10, 10));
    root.Add(new Painter("front", &journal, 0, 0, 10, 10));
    root.Add(inner);
    root.Add(new Painter("back", &journal, 30, 40, 10, 10));
    auto* once = new qel::VisualObject;  // draws nothing: hidden after its first drawing
    root.Add(once);
    root.Update();

    GLRecorder recorder;
    root.DrawObject();
    EXPECT_EQ(Painter::journal_of_draws,
              (std::vector<std::string>{"back at 30,40", "deep at 110,55", "front at 0,0"}));
    // The root clips itself to the canvas and its children to its own rectangle; the inner
    // container passes that on. The cache leaves out the repeats.
    const int h = qel::test::kCanvasHeight;
    // Scissor coordinates count from the bottom of the canvas. The root's 400x300 rectangle at the
    // top therefore starts at h - 300. The last call restores the whole 800 x h canvas.
    EXPECT_EQ(recorder.Calls("glScissor"), (std::vector<GLCall>{Call("glScissor", 0, 0, 800, h),
                                                                Call("glScissor", 0, h - 300, 400, 300),
                                                                Call("glScissor", 0, 0, 800, h)}));
    EXPECT_EQ(qel::RenderState.modelview_depth, 0);
    EXPECT_FALSE(once->Visible);
    // The one-shot object, hidden after its first drawing, is also dropped from the root's draw
    // list.
    EXPECT_FALSE(qel::test::InList(root, ObjectControl::kDrawList, once));
    Painter::journal_of_draws.clear();
    root.DrawObject();
    // A second drawing still reaches all three painters, with the hidden object gone.
    EXPECT_EQ(Painter::journal_of_draws.size(), 3u);
    EXPECT_TRUE(qel::test::TakeGLErrors().empty());
}

// The hider is added last, so it is drawn first, and it hides probes[0] before that probe's turn
// comes. The hidden probe is skipped, while the other two draw once each.
TEST_F(DrawObjectTest, AChildThatHidesItsNeighbourWhileDrawing) {
    ObjectControl root;
    auto probes = qel::test::AddProbes(root, journal, {"a", "b", "c"});
    // b is drawn before a (the back first) and takes a out of the drawing.
    struct Hider : qel::VisualObject {
        qel::VisualObject* victim;
        void Draw() override { victim->Visible = false; }
    };
    auto* hider = new Hider;
    hider->victim = probes[0];
    root.Add(hider);
    root.Update();
    journal.Take();
    root.DrawObject();
    EXPECT_FALSE(probes[0]->Visible);
    EXPECT_EQ(probes[0]->draws, 0);
    EXPECT_EQ(probes[1]->draws, 1);
    EXPECT_EQ(probes[2]->draws, 1);
}

TEST_F(DrawObjectTest, AFlowObjectDrawsItsObjectsBetweenItsOwnLayers) {
    struct Screen : qel::FlowObject {
        Journal* journal;
        void Draw() override { journal->Record("screen:draw"); }
        void DrawTop() override { journal->Record("screen:top"); }
    } screen;
    screen.journal = &journal;
    auto* widget = new Probe("widget", &journal, 5, 5, 10, 10);
    screen.objects.Add(widget);
    screen.objects.Update();
    // Take() empties the journal, so only entries written during the drawing are compared.
    journal.Take();
    screen.DrawObject();
    // The journal holds only the screen's own two layers, Draw and then DrawTop; the widget's
    // drawing shows up in its draws count.
    EXPECT_EQ(journal.Take(), (std::vector<std::string>{"screen:draw", "screen:top"}));
    EXPECT_EQ(widget->draws, 1);
    // Hiding the objects container skips every object in it, while the screen still draws its own
    // layers.
    screen.objects.Visible = false;
    screen.DrawObject();
    EXPECT_EQ(widget->draws, 1);
    EXPECT_EQ(qel::RenderState.modelview_depth, 0);
}

}  // namespace
