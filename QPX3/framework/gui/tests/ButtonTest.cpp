/*
 * Drives buttons through scripted mouse and idle steps on a simulated clock, then checks the
 * values sent and the strip frame drawn. The table-driven tests play a list of gestures on one
 * button and clear the record of sent values before each. Others draw after each step through
 * RunShowing and compare the frame. Time advances by amounts the scripts add to now, which lets
 * them test just at and just past an interval.
 */
#include "framework/gui/YButton.h"

#include "WidgetFixture.h"

#include <gtest/gtest.h>

namespace {

const YRect kRect = {10, 10, 30, 30};
const YPoint kIn = {20, 20};
const YPoint kOut = {50, 50};
const long kFrameHeight = 20;

// One step of a scripted gesture: d(own), m(ove with the button held), u(p),
// i(dle), after dt milliseconds; for moves whether the editor keeps dragging.
struct Step {
    char kind;
    YPoint at;
    unsigned long dt;
    // Read only for 'm' steps; on the others its value has no effect.
    bool keeps;
};

// A step and the strip frame the button shows after it.
struct Shows {
    Step step;
    long frame;
};

struct ButtonEditor : WidgetEditor {
    template <typename T>
    T* OpenWith(T* button)
    {
        Open([button](TestEditor& e) { e.AddControl(button); });
        return button;
    }
    void Run(const std::vector<Step>& steps)
    {
        // The clock moves before the action, so dt is the wait that precedes a step: dt 51 after a
        // step at 150 acts at 201.
        for (const Step& s : steps) {
            now += s.dt;
            switch (s.kind) {
            case 'd':
                Down(s.at);
                break;
            case 'm':
                EXPECT_EQ(Drag(s.at), s.keeps) << "move at " << now;
                break;
            case 'i':
                Idle(s.at);
                break;
            default:
                Up(s.at);
                break;
            }
        }
    }
    // Runs the steps, drawing the button after each.
    void RunShowing(YPane* button, const std::vector<Shows>& script)
    {
        // The drawing is part of the script as well as a check, because the eight-frame button
        // holds its second step until the first has been drawn.
        for (const Shows& s : script) {
            Run({s.step});
            EXPECT_EQ(FrameDrawn(button, kFrameHeight), s.frame) << "after '" << s.step.kind << "' at " << now;
        }
    }
};

struct ClickCase {
    const char* name;
    long type;
    std::vector<Step> steps;
    std::vector<float> sent;
};

TEST_F(ButtonEditor, ClickButtonBroadcastsByItsType)
{
    // The expected values fit a type made of bits: 1 sends 1.0 at the press, 2 sends 0.0 at a
    // release inside, and 4 sends 1.0 at the press and again while held. In the first case type 1
    // stops tracking once the pointer leaves, so the later return and release send nothing; type 3
    // keeps tracking outside.
    const ClickCase cases[] = {
        {"press inside, leaving ends the drag", 1,
         {{'d', kIn, 0, true}, {'m', kOut, 10, false}, {'m', kIn, 10, false}, {'u', kIn, 10, false}},
         {1.0f}},
        {"press and release inside", 3, {{'d', kIn, 0, true}, {'m', kIn, 10, true}, {'u', kIn, 10, false}},
         {1.0f, 0.0f}},
        {"release outside: no 0.0, the drag went on outside", 3,
         {{'d', kIn, 0, true}, {'m', kOut, 10, true}, {'u', kOut, 10, false}},
         {1.0f}},
        {"release bit only", 2, {{'d', kIn, 0, true}, {'u', kIn, 10, false}}, {0.0f}},
        {"repeat at the press, after 200 ms, at once on re-entry", 4,
         {{'d', kIn, 0, true},
          {'m', kIn, 150, true},   // 150 ms: too early
          {'m', kIn, 51, true},    // 201 ms: repeat
          {'m', kIn, 100, true},   // 100 ms after it: too early
          {'m', kOut, 300, true},  // outside: no repeat
          {'m', kIn, 10, true},    // re-entry: at once
          {'u', kIn, 10, false}},
         {1.0f, 1.0f, 1.0f}},
        {"repeat: exactly the interval is not enough", 4,
         {{'d', kIn, 0, true}, {'m', kIn, 200, true}, {'m', kIn, 1, true}, {'u', kIn, 1, false}},
         {1.0f, 1.0f}},
    };
    auto* button = OpenWith(YClickButton::Create(&editor, kRect, 0, 1, 200));
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.name);
        button->SetBroadcastType(c.type);
        wrapper.sent.clear();
        now += 10000;
        Run(c.steps);
        EXPECT_EQ(Sent(0), c.sent);
    }
}

TEST(ClickButton, PressOutsideOrWithoutThePrimaryButton)
{
    struct Heard : YListener {
        std::vector<float> values;
        void ListenToValueChanged(long, float v) override { values.push_back(v); }
    } heard;
    // Used without an editor, so the values are heard through a listener and the times are passed
    // by hand.
    YClickButton button(nullptr, kRect, 3);
    button.AddListener(&heard);
    EXPECT_EQ(button.GetBroadcastType(), 1);
    EXPECT_EQ(button.GetRepeatInterval(), 200u);
    EXPECT_FALSE(button.MouseDown(nullptr, kOut, kQRP_ButtonPrimary, 0, 100));
    EXPECT_TRUE(heard.values.empty());

    // A drag step that finds the button released ends the gesture as a release.
    button.SetBroadcastType(3);
    EXPECT_TRUE(button.MouseDown(nullptr, kIn, kQRP_ButtonPrimary, 0, 200));
    // The buttons argument is 0, so the step counts as a release inside and type 3 sends its 0.0.
    EXPECT_FALSE(button.MouseDragged(nullptr, kIn, 0, 0, 210));
    EXPECT_EQ(heard.values, (std::vector<float>{1.0f, 0.0f}));
}

struct OnOffCase {
    const char* name;
    long type;
    bool startOn;
    std::vector<Step> steps;
    std::vector<float> sent;
};

TEST_F(ButtonEditor, OnOffButtonChangesAtPressOrReleaseByDirection)
{
    // The start state picks which bits count. The cases fit 1 for turning on at the press, 2 for
    // turning off at the press, 4 for turning on at the release and 8 for turning off at the
    // release. So 9 (1 + 8) acts at the press from off and at the release from on, while 4 has
    // nothing to do when the button is already on.
    const OnOffCase cases[] = {
        {"9 from off: on at once, follows the pointer", 9, false,
         {{'d', kIn, 0, true}, {'m', kOut, 10, true}, {'m', kIn, 10, true}, {'u', kIn, 10, false}},
         {1.0f, 0.0f, 1.0f}},
        {"9 from on: off at the release inside", 9, true,
         {{'d', kIn, 0, true}, {'m', kIn, 10, true}, {'u', kIn, 10, false}},
         {0.0f}},
        {"9 from on: release outside changes nothing", 9, true,
         {{'d', kIn, 0, true}, {'m', kOut, 10, true}, {'u', kOut, 10, false}},
         {}},
        {"3 from off: follows, nothing at the release", 3, false,
         {{'d', kIn, 0, true}, {'m', kOut, 10, true}, {'m', kIn, 10, true}, {'u', kIn, 10, false}},
         {1.0f, 0.0f, 1.0f}},
        {"3 from on: follows the other way", 3, true,
         {{'d', kIn, 0, true}, {'m', kOut, 10, true}, {'u', kOut, 10, false}},
         {0.0f, 1.0f}},
        {"12 from off: only the release inside", 12, false,
         {{'d', kIn, 0, true}, {'m', kOut, 10, true}, {'m', kIn, 10, true}, {'u', kIn, 10, false}},
         {1.0f}},
        {"12 from off: release outside", 12, false, {{'d', kIn, 0, true}, {'u', kOut, 10, false}}, {}},
        {"4 from on: never turns off", 4, true, {{'d', kIn, 0, true}, {'u', kIn, 10, false}}, {}},
    };
    auto* button = OpenWith(YOnOffButton::Create(&editor, kRect, 0, 9));
    for (const OnOffCase& c : cases) {
        SCOPED_TRACE(c.name);
        button->SetBroadcastType(c.type);
        // The stored value and the editor's parameter are both set to the start state, so a case
        // does not inherit the state the previous gesture left.
        storage.SetNormalizedValue(0, c.startOn ? 1.0f : 0.0f);
        editor.SetParameter(0, c.startOn ? 1.0f : 0.0f);
        wrapper.sent.clear();
        now += 10000;
        Run(c.steps);
        EXPECT_EQ(Sent(0), c.sent);
    }
}

TEST_F(ButtonEditor, AnimOnOffButtonShowsWhereThePressLeads)
{
    auto* button = OpenWith(YAnimOnOffButton::Create(&editor, kRect, 0, editor.GetBitmap("strip"), 2,
                                                     kFrameHeight, kQRP_Point00, 2, 9));
    EXPECT_EQ(FrameDrawn(button, kFrameHeight), 0);
    RunShowing(button, {{{'d', kIn, 0, true}, 1},
                        {{'m', kOut, 10, true}, 0},
                        {{'m', kIn, 10, true}, 1},
                        {{'u', kIn, 10, false}, 1}});  // the value the editor sent back: on
    editor.SetParameter(0, 0.0f);  // the effect turned it off again
    EXPECT_EQ(FrameDrawn(button, kFrameHeight), 0);
}

TEST_F(ButtonEditor, AnimOnOffButtonForcedFrameAndTypes)
{
    auto* button = OpenWith(YAnimOnOffButton::Create(&editor, kRect, 0, editor.GetBitmap("strip"), 4,
                                                     kFrameHeight, kQRP_Point00, 0, 9));
    // With type 0 over four frames the drawn index is the strip frame itself: 0 off, 1 pressed
    // toward on, 2 on, 3 pressed toward off.
    button->SetDrawIndex(3);
    EXPECT_EQ(button->GetDrawIndex(), 3);
    EXPECT_EQ(FrameDrawn(button, kFrameHeight), 3);
    Down(kIn);  // from off toward on: pressed look 1
    EXPECT_EQ(FrameDrawn(button, kFrameHeight), 1);
    button->SetDrawIndex(0);  // ignored while pressed
    EXPECT_EQ(FrameDrawn(button, kFrameHeight), 1);
    now += 10;
    Up(kIn);
    // The press took over from the forced frame and the release leaves none, which reads as -1.
    EXPECT_EQ(button->GetDrawIndex(), -1);
    EXPECT_EQ(FrameDrawn(button, kFrameHeight), 2);  // on

    // Types outside the table are ignored.
    button->SetAnimationType(3);
    button->SetAnimationType(5);
    button->SetAnimationType(-1);
    EXPECT_EQ(FrameDrawn(button, kFrameHeight), 2);  // type 3: on -> strip frame 2
    // The index goes through the type's table before it selects a strip frame, so index 3 now
    // draws frame 1 where type 0 drew frame 3.
    button->SetDrawIndex(3);
    EXPECT_EQ(FrameDrawn(button, kFrameHeight), 1);  // type 3: pressed toward off -> 1
}

TEST_F(ButtonEditor, AnimClickButtonShowsPressedOnlyInside)
{
    auto* button = OpenWith(YAnimClickButton::Create(&editor, kRect, 0, editor.GetBitmap("strip"), 2,
                                                     kFrameHeight, kQRP_Point00, 2, 200));
    EXPECT_EQ(FrameDrawn(button, kFrameHeight), 0);
    RunShowing(button, {{{'d', kIn, 0, true}, 1}});
    // No drawing is asked for after this step, so the update flag raised by the move can be
    // checked before FrameDrawn draws the button.
    Run({{'m', kOut, 10, true}});
    EXPECT_TRUE(button->GetUpdateFlag());
    EXPECT_EQ(FrameDrawn(button, kFrameHeight), 0);
    RunShowing(button, {{{'m', kIn, 10, true}, 1}, {{'u', kIn, 10, false}, 0}});
    EXPECT_EQ(Sent(0), (std::vector<float>{0.0f}));

    button->SetAnimationType(1);
    Down(kIn);
    EXPECT_EQ(FrameDrawn(button, kFrameHeight), 0);  // one-frame strip
    Up(kIn);
}

TEST_F(ButtonEditor, EightFrameButtonStepsOnIdleAfterTheDrawInterval)
{
    auto* button = OpenWith(Y8AnimOnOffButton::Create(&editor, kRect, 0, editor.GetBitmap("strip"), 8,
                                                      kFrameHeight, kQRP_Point00, 0, 9, 50));
    EXPECT_EQ(button->GetDrawInterval(), 50u);
    EXPECT_EQ(FrameDrawn(button, kFrameHeight), 0);
    // Each change of direction restarts the two-step animation. A step needs more than 50 ms since
    // the last one, so an idle at 50 keeps frame 1 and the one at 51 moves to frame 2.
    RunShowing(button, {{{'d', kIn, 0, true}, 1},  // off -> on: the first step at once
                        {{'i', kIn, 50, true}, 1},  // exactly one interval: not yet
                        {{'i', kIn, 1, true}, 2},
                        // Leaving: first step, then the rest frame of the start state (off).
                        {{'m', kOut, 10, true}, 1},
                        {{'i', kOut, 51, true}, 0},
                        // Re-entering: first step, then the second.
                        {{'m', kIn, 10, true}, 1},
                        {{'i', kIn, 51, true}, 2},
                        {{'u', kIn, 10, false}, 4}});  // on at rest

    // From on, type 9 toggles at the release: steps 5 and 6. The second step
    // waits until the first has been drawn, so nothing is drawn after the press.
    Run({{'d', kIn, 1000, true}});
    // The first idle comes 100 ms after the press but still shows frame 5, as nothing had been
    // drawn. With that drawn, an idle 0 ms later moves on to 6, because the 50 ms have already
    // passed.
    RunShowing(button, {{{'i', kIn, 100, true}, 5}, {{'i', kIn, 0, true}, 6}, {{'u', kIn, 0, false}, 0}});
    // The first gesture sent 1.0 at the press, 0.0 on leaving and 1.0 on re-entry; the second
    // added 0.0 at its release.
    EXPECT_EQ(Sent(0), (std::vector<float>{1.0f, 0.0f, 1.0f, 0.0f}));
}

TEST_F(ButtonEditor, EightFrameButtonForcedFrameStaysUntilMouseUp)
{
    auto* button = OpenWith(Y8AnimOnOffButton::Create(&editor, kRect, 0, editor.GetBitmap("strip"), 8,
                                                      kFrameHeight, kQRP_Point00, 0, 9, 50));
    button->SetDrawIndex(3);
    EXPECT_EQ(FrameDrawn(button, kFrameHeight), 3);
    now += 1000;
    Idle();
    EXPECT_EQ(FrameDrawn(button, kFrameHeight), 3);
    Down(kIn);
    button->SetDrawIndex(7);  // ignored while the animation runs
    EXPECT_EQ(FrameDrawn(button, kFrameHeight), 1);
    Up(kIn);
    EXPECT_EQ(FrameDrawn(button, kFrameHeight), 4);

    button->SetAnimationType(1);
    for (long frame = 0; frame < 8; ++frame) {
        button->SetDrawIndex(frame);
        EXPECT_EQ(FrameDrawn(button, kFrameHeight), 0) << frame;
    }
}

TEST_F(ButtonEditor, BitmapClickButtonDrawsItsBackgroundInEveryState)
{
    auto* button =
        OpenWith(YBitmapClickButton::Create(&editor, kRect, 0, editor.GetBitmap("back"), YPoint{5, 6}, 3, 200));
    // A frame height of 1 makes the reported frame the vertical source offset itself, here the 6
    // of the {5, 6} offset. The single entry shows one bitmap copy per drawing.
    EXPECT_EQ(FramesDrawn(button, 1), (std::vector<long>{6}));
    Down(kIn);
    EXPECT_EQ(FramesDrawn(button, 1), (std::vector<long>{6}));
    Up(kIn);
    EXPECT_EQ(Sent(0), (std::vector<float>{1.0f, 0.0f}));
}

TEST_F(ButtonEditor, DisabledLookUsesTheDisabledListAndStrip)
{
    auto* button = OpenWith(YAnimOnOffButton::Create(&editor, kRect, 0, editor.GetBitmap("strip"), 4,
                                                     kFrameHeight, kQRP_Point00, 0, 9));
    button->SetDisableAnimBitmap(editor.GetBitmap("grey"), 4, kFrameHeight, YPoint{100, 0});
    button->SetDisableAnimationType(1);  // every state: frame 0
    editor.SetParameter(0, 1.0f);
    EXPECT_EQ(FrameDrawn(button, kFrameHeight), 2);
    button->SetCanvasEnabled(false);
    RecordingCanvasImp imp;
    YOnscreenCanvas canvas(&imp);
    button->DoDraw(&canvas, 0);
    // The button is on, yet the type 1 list picks frame 0, so the source stays at the strip's own
    // offset (100, 0). Frame 2 would have started 2 x 20 = 40 further down.
    EXPECT_EQ(imp.Log().back(), "bitmapCopy 10,10,30,30 @100,0");
}

} // namespace
