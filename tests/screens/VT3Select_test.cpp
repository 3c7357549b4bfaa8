// The confirmation form and the pop-up: their size, the answers, cancelling, the darkening and
// the pop-up's button.
#include "game/screens/VT3Select.h"

#include "engine/app/InputCodes.h"
#include "game/screens/KSForm.h"
#include "game/screens/VT3Button.h"
#include "screens/ScreenFixture.h"

namespace {

using namespace screen_test;
constexpr int32_t F = qel::test::kFontHeight;  // the code font's height and width
// Two advances give the width of the two-character caption "OK" in the pop-up test.
constexpr int32_t A = qel::test::kAdvance;

// Answer is bound to the form's OnResult, so answers records each result in the order it arrived.
class FormTest : public ScreenTest {
public:
    void Answer(bool yes) { answers.push_back(yes); }
    std::vector<bool> answers;
};

TEST_F(FormTest, TheWidthFollowsTheQuestionOrTheCaptions) {
    struct Case {
        const char16_t* question;
        const char16_t* yes;
        const char16_t* no;
        bool question_decides;
    } cases[] = {
        {u"a long question here", u"Y", u"N", true},
        {u"Q", u"long yes caption", u"No", false},
    };
    for (const Case& c : cases) {
        avg::VT3Select form(c.question, c.yes, c.no);
        // The width is 2F of margin on each side of the question, or 5F plus twice the yes
        // caption, whichever case decides.
        const int32_t width = c.question_decides ? 4 * F + form.GetLayout().width
                                                 : 5 * F + 2 * int32_t(avg::MenuFont->GetStringWidth(c.yes, -1));
        EXPECT_EQ(form.back_form->GetWidth(), float(width));
        EXPECT_EQ(form.back_form->GetHeight(), float(int32_t(F * 2.5f) + F));
        EXPECT_EQ(form.GetLayout().offset_y, F / 2);
        // The question is centred. When the question decides the width, this is (4F + w - w) * 0.5
        // = 2F.
        EXPECT_EQ(form.GetLayout().offset_x, int32_t((width - form.GetLayout().width) * 0.5f));
        // F/2 + F/2 + F gives 2F.
        EXPECT_EQ(form.no_button->GetTop(), float(F / 2 + F / 2 + F));
    }
}

TEST_F(FormTest, YesAndNoReturnWithTheirSoundsAndAnswer) {
    for (bool yes : {true, false}) {
        Sounds().clear();
        answers.clear();
        avg::VT3Select form(u"Overwrite?", u"Yes", u"No");
        form.OnResult = decltype(form.OnResult)::Bind<&FormTest::Answer>(this);
        // Sound 9 plays when the form is made, before any answer.
        EXPECT_EQ(Sounds(), (std::vector<int32_t>{9}));
        if (!yes) {
            EXPECT_TRUE(form.Proc_KeyDown(qel::KeyEnter));  // at once: the no button has the focus
        } else {
            // Focus is moved to the yes button so that Space answers yes.
            form.back_form->SetSelectObject(form.yes_button);
            form.Proc_KeyDown(qel::KeySpace);
        }
        EXPECT_EQ(form.GetFlowState(), qel::FlowObject::fosReturn);
        // Yes adds sound 11 and no adds sound 12 after the opening 9.
        EXPECT_EQ(Sounds(), (std::vector<int32_t>{9, yes ? 11 : 12}));
        EXPECT_EQ(answers, std::vector<bool>{yes});
    }
}

// Esc and the right button both close the form without calling OnResult, so answers stays empty.
TEST_F(FormTest, CancellingCallsNoResult) {
    for (int way = 0; way < 2; ++way) {
        answers.clear();
        avg::VT3Select form(u"Back to the title?", u"Yes", u"No");
        form.OnResult = decltype(form.OnResult)::Bind<&FormTest::Answer>(this);
        if (way == 0)
            form.Proc_KeyDown(qel::KeyEscape);
        else
            form.Proc_MouseRightDown(1, 1, 0);
        EXPECT_EQ(form.GetFlowState(), qel::FlowObject::fosReturn);
        EXPECT_TRUE(answers.empty());
    }
}

TEST_F(FormTest, TheScreenUnderTheQuestionDarkens) {
    avg::VT3Select form(u"Q", u"Y", u"N");
    // The canvas is cleared to white so that the darkening shows in the red channel.
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    form.Draw();  // v = 0 leaves the screen white
    EXPECT_EQ(qel::test::ReadCanvasPixel(2, 2)[0], 255);
    // Together with the first draw this makes 40 draws, and each one steps the darkening.
    for (int i = 1; i < 40; ++i) form.Draw();
    EXPECT_FLOAT_EQ(form.GetDarkening(), 0.72499985f);
    glClear(GL_COLOR_BUFFER_BIT);
    form.Draw();
    // 255 * (1 - 0.725) is about 70, and the check allows 2 either way.
    EXPECT_NEAR(qel::test::ReadCanvasPixel(2, 2)[0], 255 * (1 - 0.725), 2);
}

TEST_F(FormTest, APopUpKeepsItsButtonCentredAndReturns) {
    // Both an empty text and a two-line text must keep the button centred.
    for (const char16_t* text : {u"", u"line one\nline two"}) {
        Sounds().clear();
        avg::PopForm form(text, u"OK");
        const float width = form.back_form->GetWidth();
        EXPECT_EQ(width, float(4 * F + form.GetLayout().width));
        // The height is 2.5F plus the text layout's height, truncated to an integer.
        EXPECT_EQ(form.back_form->GetHeight(), float(int32_t(F * 2.5f + float(form.GetLayout().height))));
        EXPECT_EQ(form.button->GetLeft(), float(int32_t((width - 2 * A) * 0.5f)));
        form.button->OnClick(form.button);
        EXPECT_EQ(form.GetFlowState(), qel::FlowObject::fosReturn);
        // The sounds were cleared before the form was made, so only the click's 11 is heard. The
        // pop-up adds no opening sound, unlike the question form.
        EXPECT_EQ(Sounds(), (std::vector<int32_t>{11}));
    }
}

TEST_F(FormTest, APopUpClosesWithEnterSpaceEscOrTheRightButton) {
    struct Case {
        int key;  // 0: the right button
        std::vector<int32_t> sounds;
    };
    // Enter and Space close the pop-up with sound 11, while Esc and the right button close it
    // silently. All four are reported as handled.
    for (const Case& c : {Case{qel::KeyEnter, {11}}, Case{qel::KeySpace, {11}}, Case{qel::KeyEscape, {}},
                          Case{0, {}}}) {
        SCOPED_TRACE(c.key);
        Sounds().clear();
        avg::PopForm form(u"You got an item.", u"OK");
        EXPECT_TRUE(c.key != 0 ? form.Proc_KeyDown(c.key) : form.Proc_MouseRightDown(1, 1, 0));
        EXPECT_EQ(form.GetFlowState(), qel::FlowObject::fosReturn);
        EXPECT_EQ(Sounds(), c.sounds);
    }
}

}  // namespace
