// The control base and the standard controls.
#include "GuiTestSupport.h"

#include "gui/cbuttons.h"
#include "gui/cdisplays.h"
#include "gui/cknob.h"
#include "gui/cparamdisplay.h"
#include "gui/cslider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

using namespace QPXGUI;
using namespace guitest;

namespace {

// The smallest concrete control: drawing does nothing but clear the dirty state, so what the tests
// see through it is the behaviour of CControl itself.
class Plain : public CControl {
public:
    using CControl::CControl;
    void draw(CDrawContext*) override { setDirty(false); }
    CView* newCopy() const override { return new Plain(*this); }
};

class ControlTest : public ::testing::Test {
protected:
    // Returns the concrete type, so a test can go on calling members that CControl lacks. Because
    // the frame owns the control afterwards, tests must not forget it themselves.
    template <class T>
    T* add(T* control)
    {
        w.frame->addView(control);  // the frame takes over the reference
        return control;
    }
    // Calls the handler directly instead of going through the frame, so no hit test runs and
    // points outside the control are allowed. The named local is needed because the handler takes
    // its point by non-const reference.
    CMouseEventResult press(CControl* c, CCoord x, CCoord y, long buttons = kMouseLeft)
    {
        CPoint p(x, y);
        return c->onMouseDown(p, buttons);
    }
    CMouseEventResult move(CControl* c, CCoord x, CCoord y, long buttons = kMouseLeft)
    {
        CPoint p(x, y);
        return c->onMouseMoved(p, buttons);
    }
    CMouseEventResult release(CControl* c, CCoord x, CCoord y, long buttons = kMouseLeft)
    {
        CPoint p(x, y);
        return c->onMouseUp(p, buttons);
    }

    // Must stay the first member: members are initialised in declaration order, log binds to a
    // vector inside w, and listener is then built on log.
    WindowFixture w{300, 200};
    // The same vector serves the editor and the listener, so one comparison can check the order of
    // calls across both.
    std::vector<std::string>& log = w.editor.log;
    RecordingListener listener{log};
};

} // namespace

// A control is dirty while its value differs from the last drawn one. setDirty(false) records the
// current value as drawn, and setDirty(true) records one that cannot match.
TEST_F(ControlTest, DirtyRuleFollowsTheLastDrawnValue)
{
    Plain c(CRect(0, 0, 10, 10));
    EXPECT_TRUE(c.isDirty());
    EXPECT_EQ(-1.f, c.getOldValue());
    c.setDirty(false);
    EXPECT_FALSE(c.isDirty());
    // The usual "nothing drawn" mark is -1, which would equal this value and make the control look
    // drawn. The mark therefore becomes 0 when the value itself is -1.
    c.setValue(-1);
    c.setDirty(true);
    EXPECT_EQ(0.f, c.getOldValue());
    // NaN compares unequal even to itself, so the control stays dirty although the value has just
    // been recorded as drawn.
    c.setValue(std::numeric_limits<float>::quiet_NaN());
    c.setDirty(false);
    EXPECT_TRUE(c.isDirty());
    // Bouncing limits the value to its range but lets NaN through unchanged, while 3 comes back as
    // the maximum, 1.
    c.bounceValue();
    EXPECT_TRUE(std::isnan(c.getValue()));
    c.setValue(3);
    c.bounceValue();
    EXPECT_EQ(1.f, c.getValue());
}

// The frame's pair of calls sits inside the listener's pair, and the tag, 7, reaches the editor.
// beginEdit also gives the control the focus.
TEST_F(ControlTest, BeginAndEndNestAroundTheFrame)
{
    auto* c = add(new Plain(CRect(0, 0, 10, 10), &listener, 7));
    c->beginEdit();
    EXPECT_EQ(c, w.frame->getFocusView());
    c->endEdit();
    EXPECT_EQ((std::vector<std::string>{"listener begin", "frame begin 7", "frame end 7", "listener end"}), log);
}

// An extra shift is enough to refuse the reset. The return value says that the gesture was
// recognised, not that the value changed: the first accepted call returns true yet reports
// nothing, because 0.25 was already the drawn value.
TEST_F(ControlTest, CheckDefaultValueOnlyForLeftWithCommand)
{
    auto* c = add(new Plain(CRect(0, 0, 10, 10), &listener, 3));
    c->setDefaultValue(0.25f);
    c->setValue(0.25f);
    c->setDirty(false);
    EXPECT_FALSE(c->checkDefaultValue(kMouseLeft | kModCommand | kModShift));
    EXPECT_TRUE(c->checkDefaultValue(34));
    EXPECT_TRUE(listener.values.empty());  // nothing changed since the last draw
    c->setValue(0.9f);
    // Records 0.9 as drawn, so the reset to 0.25 counts as a change and is reported once.
    c->setDirty(false);
    EXPECT_TRUE(c->checkDefaultValue(34));
    EXPECT_EQ((std::vector<float>{0.25f}), listener.values);
}

TEST_F(ControlTest, OnOffButtonTogglesOnTheIntegerPartAndTellsByStyle)
{
    CBitmap* strip = stripBitmap(10, 10, {kRedCColor, kGreenCColor});
    auto* pre = add(new COnOffButton(CRect(0, 0, 10, 10), &listener, 1, strip, COnOffButton::kPreListenerUpdate));
    // Only the integer part decides the toggle: 0.7 counts as 0 and goes to 1, and 1.3 below
    // counts as 1 and goes to 0.
    pre->setValue(0.7f);
    EXPECT_EQ(3, press(pre, 5, 5));
    EXPECT_EQ(1.f, pre->getValue());
    pre->setValue(1.3f);
    press(pre, 5, 5);
    EXPECT_EQ(0.f, pre->getValue());
    EXPECT_EQ(2, press(pre, 5, 5, kMouseRight));
    // With this style the press changes the value without telling the listener, so the count
    // checked below is still the two reports from the first button.
    auto* silent = add(new COnOffButton(CRect(20, 0, 30, 10), &listener, 2, strip, 2));
    press(silent, 25, 5);
    EXPECT_EQ(1.f, silent->getValue());
    EXPECT_EQ(2u, listener.values.size());
    // The on frame sits below the off frame.
    EXPECT_EQ(argb(kGreenCColor), w.paint(25, 5));
    EXPECT_EQ(argb(kRedCColor), w.paint(5, 5));
    // The creator's reference is given up only after the last paint that needs the frames.
    strip->forget();
}

// A press changes the value silently. A release inside then reports the whole click, 1 followed by
// 0.
TEST_F(ControlTest, KickButtonReportsOnRelease)
{
    auto* kick = add(new CKickButton(CRect(0, 0, 20, 20), &listener, 4, nullptr));
    press(kick, 5, 5);
    EXPECT_EQ(1.f, kick->getValue());
    EXPECT_TRUE(listener.values.empty());
    release(kick, 5, 5);
    EXPECT_EQ((std::vector<float>{1.f, 0.f}), listener.values);
    listener.values.clear();
    press(kick, 5, 5);
    // Leaving the button before the release cancels the click: the 1 is never reported, only the
    // final 0, and the edit is still closed with an end call.
    move(kick, 50, 50);
    release(kick, 50, 50);
    EXPECT_EQ((std::vector<float>{0.f}), listener.values);
    EXPECT_EQ("listener end", log.back());
}

// The pointer leaving the button restores the value from before the press, and coming back toggles
// it again. That gives 1, 0, 1 here, and the release adds no report of its own.
TEST_F(ControlTest, MovieButtonTogglesWhileInsideAndKeepsItOnRelease)
{
    auto* movie = add(new CMovieButton(CRect(0, 0, 20, 20), &listener, 7, nullptr));
    press(movie, 20, 20);  // the edges are inside
    EXPECT_EQ(1.f, movie->getValue());
    move(movie, 21, 5);
    EXPECT_EQ(0.f, movie->getValue());
    move(movie, 5, 5);
    release(movie, 5, 5);
    EXPECT_EQ(1.f, movie->getValue());
    EXPECT_EQ((std::vector<float>{1.f, 0.f, 1.f}), listener.values);
    EXPECT_EQ("listener end", log.back());
    // The next press toggles from the kept value.
    listener.values.clear();
    press(movie, 5, 5);
    release(movie, 5, 5);
    EXPECT_EQ((std::vector<float>{0.f}), listener.values);
    EXPECT_EQ(kMouseEventNotHandled, press(movie, 5, 5, kMouseRight));
}

TEST_F(ControlTest, VerticalSwitchPositionsAndDefault)
{
    CBitmap* strip = stripBitmap(10, 40, {kRedCColor, kGreenCColor, kBlueCColor, kYellowCColor});
    auto* sw = add(new CVerticalSwitch(CRect(0, 0, 10, 40), &listener, 5, 4, 40, 4, strip));
    // Forty pixels over four positions make ten each, so y 25 falls in position 2 and the value is
    // 2 / (4 - 1).
    press(sw, 5, 25);
    EXPECT_FLOAT_EQ(2.f / 3.f, sw->getValue());
    // Beyond the bottom edge the last position holds, so a drag outside the switch cannot push the
    // value above 1.
    move(sw, 5, 45);
    EXPECT_EQ(1.f, sw->getValue());
    release(sw, 5, 45);
    // Left with command returns to the default value instead of choosing the position under the
    // pointer.
    EXPECT_EQ(3, press(sw, 5, 5, kMouseLeft | kModCommand));
    EXPECT_EQ(0.f, sw->getValue());
    sw->setValue(2.f / 3.f);
    EXPECT_EQ(argb(kBlueCColor), w.paint(5, 20));
    strip->forget();
}

TEST_F(ControlTest, HorizontalSwitchFromAStripPicksThePositionUnderThePointer)
{
    // Three frames of 20 x 10 side by side.
    auto* strip = new CBitmap(nullptr, 60, 10);
    const CColor colours[3] = {kRedCColor, kGreenCColor, kBlueCColor};
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 60; ++x) {
            // Four bytes per pixel, alpha first and then red, green and blue, with rows of 60
            // pixels. The frames lie side by side, so x / 20 gives the frame index, 0 to 2.
            uint8_t* p = strip->getHandle() + (y * 60 + x) * 4;
            p[0] = 255;
            p[1] = colours[x / 20].red;
            p[2] = colours[x / 20].green;
            p[3] = colours[x / 20].blue;
        }
    auto* sw = add(new CHorizontalSwitch(CRect(100, 0, 120, 10), &listener, 6, strip));
    // No count is passed in: a 60 pixel strip over a 20 pixel control gives three positions.
    EXPECT_EQ(3, sw->getPositionCount());
    // The offset into the control counts, not the frame coordinate: 15 of 20 pixels falls in the
    // last third, position 2, value 1. Offset 8 below falls in the middle third, value 0.5.
    press(sw, 115, 5);
    EXPECT_EQ(1.f, sw->getValue());
    move(sw, 108, 5);
    EXPECT_EQ(0.5f, sw->getValue());
    release(sw, 108, 5);
    EXPECT_EQ(argb(kGreenCColor), w.paint(110, 5));
    strip->forget();
}

TEST_F(ControlTest, RockerMiddleColumnAndWheel)
{
    auto* rocker = add(new CRockerSwitch(CRect(0, 0, 20, 10), &listener, 8, nullptr, CPoint(0, 0), 2));
    // The middle column, x 10 of 20, belongs to the left half, so it gives -1 and not the neutral
    // 0. Releasing springs the value back to 0.
    press(rocker, 10, 5);
    EXPECT_EQ(-1.f, rocker->getValue());
    move(rocker, 15, 5);
    EXPECT_EQ(1.f, rocker->getValue());
    release(rocker, 15, 5);
    EXPECT_EQ(0.f, rocker->getValue());
    listener.values.clear();
    // A wheel step acts as a whole click: the value goes to -1 and returns to 0 within the call,
    // and both are reported.
    EXPECT_TRUE(rocker->onWheel(CPoint(5, 5), 1.f, 0));
    EXPECT_EQ((std::vector<float>{-1.f, 0.f}), listener.values);
}

TEST_F(ControlTest, KnobGeometry)
{
    auto* knob = add(new CKnob(CRect(0, 0, 40, 40), &listener, 9, nullptr, nullptr));
    knob->setValue(0.5f);
    CPoint p;
    knob->valueToPoint(p);
    // Half the range points straight up from the centre (20, 20), and the point lies 3 pixels
    // inside the edge. The reverse mapping uses only the direction, so (20, 0) gives 0.5 as well.
    EXPECT_EQ(CPoint(20, 3), p);
    CPoint up(20, 0);
    EXPECT_NEAR(0.5, knob->valueFromPoint(up), 1e-5);
    // Two points either side of the bottom centre, in the gap between the ends of the scale. Each
    // takes the nearer end, so two pixels separate 0 from 1.
    CPoint gapLeft(19, 39), gapRight(21, 39);
    EXPECT_EQ(0.f, knob->valueFromPoint(gapLeft));
    EXPECT_EQ(1.f, knob->valueFromPoint(gapRight));
}

TEST_F(ControlTest, KnobLinearDragWithAndWithoutShift)
{
    // Mode 2 is linear. The mode belongs to the editor, not to the knob, so it is set before the
    // press.
    w.editor.knobMode = 2;
    auto* knob = add(new CKnob(CRect(0, 0, 40, 40), &listener, 10, nullptr, nullptr));
    knob->setValue(0.2f);
    knob->setZoomFactor(1.5f);
    EXPECT_EQ(1, press(knob, 20, 150));
    EXPECT_FLOAT_EQ(0.2f, knob->getValue());  // a linear press changes nothing
    // Moving up 100 pixels adds 0.5, so the full range takes 200 pixels and one pixel is worth
    // 0.005.
    move(knob, 20, 50);
    EXPECT_FLOAT_EQ(0.7f, knob->getValue());
    // Shift mid-drag: no jump at that move, then two thirds of the speed.
    move(knob, 20, 49, kMouseLeft | kModShift);
    EXPECT_NEAR(0.705f, knob->getValue(), 1e-5);
    // Three pixels at 0.005 / 1.5 add 0.01 to 0.705. Had the drag not been re-anchored when shift
    // went down, the slower rate would have applied to the whole way from y 150, and the earlier
    // move would have dropped the knob to about 0.54.
    move(knob, 20, 46, kMouseLeft | kModShift);
    EXPECT_NEAR(0.715f, knob->getValue(), 1e-5);
    release(knob, 20, 46);

    knob->setValue(0.f);
    // With shift held from the start, the zoom of 1.5 stretches the range to 300 pixels, so 100
    // pixels give a third.
    press(knob, 20, 150, kMouseLeft | kModShift);
    move(knob, 20, 50, kMouseLeft | kModShift);
    EXPECT_NEAR(1.f / 3.f, knob->getValue(), 1e-5);
    release(knob, 20, 50);
}

TEST_F(ControlTest, KnobCircularPressJumpsAndTheGapPins)
{
    auto* knob = add(new CKnob(CRect(0, 0, 40, 40), &listener, 11, nullptr, nullptr));
    press(knob, 20, 0);
    EXPECT_NEAR(0.5f, knob->getValue(), 1e-5);
    move(knob, 39, 30);  // towards the max end
    const float high = knob->getValue();
    EXPECT_GT(high, 0.9f);
    // Taken alone, this point would read as a low value. Coming from a high one, the drag is held
    // at 1, so crossing the gap never swings the knob from one end to the other.
    move(knob, 2, 32);  // across the gap to the min side
    EXPECT_EQ(1.f, knob->getValue());
    release(knob, 2, 32);
}

TEST_F(ControlTest, KnobWheelAndKeys)
{
    auto* knob = add(new CKnob(CRect(0, 0, 40, 40), &listener, 12, nullptr, nullptr));
    knob->setValue(0.5f);
    // A wheel step is a tenth of the range and a hundredth with shift, and an arrow key moves by
    // the same tenth: 0.5, 0.6, 0.61, then 0.51.
    knob->onWheel(CPoint(1, 1), 1.f, 0);
    EXPECT_FLOAT_EQ(0.6f, knob->getValue());
    knob->onWheel(CPoint(1, 1), 1.f, kModShift);
    EXPECT_FLOAT_EQ(0.61f, knob->getValue());
    QpxKeyCode key;
    key.virt = VKEY_DOWN;
    EXPECT_EQ(1, knob->onKeyDown(key));
    EXPECT_FLOAT_EQ(0.51f, knob->getValue());
    key.virt = 65;
    EXPECT_EQ(-1, knob->onKeyDown(key));
    knob->setValue(1.f);
    // Records the maximum as drawn. The step up is then limited back to 1, equals the drawn value
    // and is not reported.
    knob->setDirty(false);
    listener.values.clear();
    knob->onWheel(CPoint(1, 1), 1.f, 0);
    EXPECT_EQ(1.f, knob->getValue());
    EXPECT_TRUE(listener.values.empty());
}

// The slider's wheel and keys step exactly as the knob's.
TEST_F(ControlTest, KnobAndSliderStepAlike)
{
    // One row of the table. keyResult is read only for key rows, so the wheel rows leave it at 0.
    struct Step {
        const char* what;
        int wheelOrKey;  // 0: wheel up; otherwise a virtual key
        bool shift;
        float start, expected;
        int32_t keyResult;
    };
    const Step kSteps[] = {
        {"wheel", 0, false, 0.5f, 0.6f, 0},
        {"wheel with shift", 0, true, 0.5f, 0.51f, 0},
        {"wheel at max stays", 0, false, 1.f, 1.f, 0},
        {"key right", VKEY_RIGHT, false, 0.5f, 0.6f, kKeyHandled},
        {"key up with shift", VKEY_UP, true, 0.5f, 0.51f, kKeyHandled},
        {"key left", VKEY_LEFT, false, 0.5f, 0.4f, kKeyHandled},
        {"key down at min stays", VKEY_DOWN, false, 0.f, 0.f, kKeyHandled},
        {"other key", 65, false, 0.5f, 0.5f, kKeyNotHandled},
    };
    CControl* controls[] = {
        add(new CKnob(CRect(0, 0, 40, 40), &listener, 20, nullptr, nullptr)),
        add(new CHorizontalSlider(CRect(50, 0, 160, 10), &listener, 21, 50, 150, nullptr, nullptr)),
    };
    for (CControl* control : controls)
        for (const Step& step : kSteps) {
            SCOPED_TRACE(std::string(control->isTypeOf("CKnob") ? "knob: " : "slider: ") + step.what);
            // Each row starts from its own value, already recorded as drawn, with both logs empty.
            // Otherwise a change left by the previous row could be reported in a row that expects
            // silence.
            control->setValue(step.start);
            control->setDirty(false);
            listener.values.clear();
            log.clear();
            if (step.wheelOrKey == 0) {
                // The point lies outside the slider, which starts at x 50, and the wheel still
                // works: the handler relies on its caller for the hit test.
                EXPECT_TRUE(control->onWheel(CPoint(1, 1), 1.f, step.shift ? long(kModShift) : 0L));
            } else {
                QpxKeyCode key;
                key.virt = step.wheelOrKey;
                key.modifier = step.shift ? uint8_t(MODIFIER_SHIFT) : uint8_t(0);
                EXPECT_EQ(step.keyResult, control->onKeyDown(key));
            }
            EXPECT_FLOAT_EQ(step.expected, control->getValue());
            // Exact float comparison is sound here because rows without a change repeat the same
            // literal. The other rows must give one report between a begin and an end.
            if (step.expected == step.start) {
                EXPECT_TRUE(listener.values.empty());
            } else {
                EXPECT_EQ(1u, listener.values.size());
                EXPECT_EQ("listener begin", log.front());
                EXPECT_EQ("listener end", log.back());
            }
        }
    controls[1]->setMouseEnabled(false);
    EXPECT_FALSE(controls[1]->onWheel(CPoint(1, 1), 1.f, 0));
}

TEST_F(ControlTest, AnimatedKnobFrames)
{
    // Frame 15 of 0 to 30 is the exact middle, so the value 0.5 picks it without depending on
    // rounding, and 1 picks frame 30.
    std::vector<CColor> frames(31, kBlackCColor);
    frames[15] = kRedCColor;
    frames[30] = kGreenCColor;
    CBitmap* strip = stripBitmap(40, 40, frames);
    auto* knob = add(new CAnimKnob(CRect(0, 0, 40, 40), &listener, 13, strip));
    EXPECT_EQ(31, knob->getFrameCount());
    knob->setValue(0.5f);
    EXPECT_EQ(argb(kRedCColor), w.paint(10, 10));
    knob->setValue(1.f);
    EXPECT_EQ(argb(kGreenCColor), w.paint(10, 10));
    strip->forget();
}

TEST_F(ControlTest, SliderFreeClickShiftAndFixedHandle)
{
    CBitmap* handle = stripBitmap(10, 10, {kWhiteCColor});
    auto* slider = add(new CHorizontalSlider(CRect(0, 0, 110, 10), &listener, 14, 0, 100, handle, nullptr));
    // One pixel of the 100 pixel range is worth about 0.01, so the tolerance allows for one pixel
    // of rounding when the handle is centred.
    press(slider, 54, 5);  // centre jumps under the pointer
    EXPECT_NEAR(0.5f, slider->getValue(), 0.011f);
    release(slider, 54, 5);
    const float before = slider->getValue();
    EXPECT_EQ(1, press(slider, 90, 5, kMouseLeft | kModShift));
    EXPECT_EQ(before, slider->getValue());
    // A tenth of the way from the anchor to the pointer (handle centre at 94: 0.9).
    move(slider, 94, 5, kMouseLeft | kModShift);
    EXPECT_NEAR(before + (0.9f - before) / 10.f, slider->getValue(), 1e-4);
    release(slider, 94, 5);

    // Without free click only a press on the handle starts a drag. At value 0 the handle covers
    // the left ten pixels, so x 80 is refused before any begin call, while x 3 is accepted.
    slider->setFreeClick(false);
    slider->setValue(0.f);
    log.clear();
    EXPECT_EQ(2, press(slider, 80, 5));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(1, press(slider, 3, 5));
    release(slider, 3, 5);
    handle->forget();
}

TEST_F(ControlTest, ParamDisplayFormatsAndDrawsItsStyles)
{
    CParamDisplay display(CRect(0, 0, 60, 20));
    auto* canvasContext = new CDrawContext(nullptr, nullptr, nullptr);
    display.setValue(12.345f);
    char text[32];
    // As a float, 12.345 is stored slightly above that number, so two decimals round up to 12.35.
    std::snprintf(text, sizeof(text), "%2.2f", double(display.getValue()));
    EXPECT_STREQ("12.35", text);
    canvasContext->forget();

    auto* framed = add(new CParamDisplay(CRect(0, 0, 60, 20), nullptr, kNoTextStyle));
    framed->setBackColor(kRedCColor);
    framed->setFrameColor(kBlueCColor);
    EXPECT_EQ(argb(kBlueCColor), w.paint(0, 5));
    EXPECT_EQ(argb(kRedCColor), w.paint(5, 5));
    // Without the frame the back colour reaches the outermost column, which was blue before.
    framed->setStyle(kNoTextStyle | kNoFrame);
    EXPECT_EQ(argb(kRedCColor), w.paint(0, 5));

    auto* hidden = add(new CParamDisplay(CRect(100, 0, 160, 20), nullptr, kNoDrawStyle));
    // A new control normally starts dirty. With this style it never asks to be repainted.
    EXPECT_FALSE(hidden->isDirty());
}

TEST_F(ControlTest, ParamDisplayShowsTheValueText)
{
    // Records each text on its way to the real drawing, so the test can check the string itself
    // instead of pixels.
    struct Spy : CParamDisplay {
        using CParamDisplay::CParamDisplay;
        void drawText(CDrawContext* c, const char* s, CBitmap* b) override
        {
            // Building a std::string from a null pointer is undefined, so null is recorded as a
            // visible marker.
            texts.push_back(s ? s : "(null)");
            CParamDisplay::drawText(c, s, b);
        }
        std::vector<std::string> texts;
    };
    auto* spy = add(new Spy(CRect(0, 0, 60, 20)));
    spy->setValue(0.5f);
    w.paint(1, 1);
    // The converter replaces the default two-decimal format and must stay within the 256 bytes of
    // the output buffer.
    spy->setStringConvert([](float v, char* out) { std::snprintf(out, 256, "v=%g", double(v)); });
    spy->setValue(2);
    w.paint(1, 1);
    // Stops the test here if nothing was recorded, since front() and back() on an empty vector are
    // undefined. More than two entries are fine because a paint may draw the display more than
    // once.
    ASSERT_GE(spy->texts.size(), 2u);
    EXPECT_EQ("0.50", spy->texts.front());
    EXPECT_EQ("v=2", spy->texts.back());
}

TEST_F(ControlTest, TextLabelAndEditTexts)
{
    CTextLabel label(CRect(0, 0, 10, 10), "abc");
    label.setDirty(false);
    // Setting an equal text leaves the label as drawn. Null, by contrast, removes the text and
    // needs a repaint.
    label.setText("abc");
    EXPECT_FALSE(label.isDirty());
    label.setText(nullptr);
    EXPECT_TRUE(label.isDirty());
    EXPECT_EQ(nullptr, label.getText());

    const std::string longText(300, 'x');
    CTextEdit edit(CRect(0, 0, 10, 10), nullptr, 0, longText.c_str());
    // The text is limited to 255 bytes, both in the constructor and in setText.
    EXPECT_EQ(255u, std::strlen(edit.getText()));
    edit.setText(longText.c_str());
    EXPECT_EQ(255u, std::strlen(edit.getText()));
    // A multi-byte character is never cut in two.
    std::string utf8(254, 'y');
    // This two-byte character brings the text to 256 bytes. A plain cut at 255 would leave only
    // its first byte, so the whole character is dropped and 254 bytes remain.
    utf8 += "\xC3\xA9";
    edit.setText(utf8.c_str());
    EXPECT_EQ(254u, std::strlen(edit.getText()));
}

TEST_F(ControlTest, MovieBitmapAutoAnimationAndDigits)
{
    std::vector<CColor> frames(10, kBlackCColor);
    frames[5] = kRedCColor;
    frames[9] = kGreenCColor;
    CBitmap* strip = stripBitmap(10, 10, frames);
    auto* movie = add(new CMovieBitmap(CRect(0, 0, 10, 10), nullptr, 0, strip));
    movie->setValue(0.5f);
    EXPECT_EQ(argb(kRedCColor), w.paint(5, 5));
    // The value is above the maximum when set. Painting limits it to 1, which shows the last
    // frame, and the limited value stays in the control.
    movie->setValue(1.2f);
    EXPECT_EQ(argb(kGreenCColor), w.paint(5, 5));
    EXPECT_EQ(1.f, movie->getValue());

    CAutoAnimation anim(CRect(0, 0, 10, 10), nullptr, 0, 4, 10, strip);
    // The value is an offset into the strip that grows by 10 for each call: 10, 20, and the third
    // call wraps to 0 instead of reaching 30.
    anim.nextPixmap();
    anim.nextPixmap();
    EXPECT_EQ(20.f, anim.getValue());
    anim.nextPixmap();
    EXPECT_EQ(0.f, anim.getValue());
    anim.previousPixmap();
    EXPECT_EQ(29.f, anim.getValue());

    auto* clicked = add(new CAutoAnimation(CRect(20, 0, 30, 10), &listener, 0, strip));
    EXPECT_EQ(3, press(clicked, 25, 5));
    EXPECT_TRUE(clicked->isWindowOpened());
    EXPECT_EQ(1u, listener.values.size());
    strip->forget();
}

TEST_F(ControlTest, DigitsClampAndNeverExceedSeven)
{
    std::vector<CColor> digits;
    for (int d = 0; d < 10; ++d)
        digits.push_back(MakeCColor(uint8_t(d * 20), 0, 0));
    CBitmap* strip = stripBitmap(5, 8, digits);
    auto* three = add(new CSpecialDigit(CRect(0, 0, 15, 8), nullptr, 0, 42, 3, nullptr, nullptr, 5, 8, strip));
    // 42 in three places is drawn as 042, with cells 5 pixels wide, so x 2, 7 and 12 sample the
    // three digits.
    EXPECT_EQ(argb(digits[0]), w.paint(2, 2));
    EXPECT_EQ(argb(digits[4]), w.paint(7, 2));
    EXPECT_EQ(argb(digits[2]), w.paint(12, 2));
    // A number too long for the places shows as all nines, 999 here, and does not lose its leading
    // digit.
    three->setValue(1234);
    EXPECT_EQ(argb(digits[9]), w.paint(2, 2));
    EXPECT_EQ(argb(digits[9]), w.paint(12, 2));
    EXPECT_FLOAT_EQ(1.f, three->getNormValue());

    long xs[9] = {100, 105, 110, 115, 120, 125, 130, 135, 140};
    long ys[9] = {50, 50, 50, 50, 50, 50, 50, 50, 50};
    // Nine places are requested but seven are kept, which limits the maximum to 9999999. A float
    // holds every whole number of that size exactly.
    auto* nine = add(new CSpecialDigit(CRect(100, 50, 145, 58), nullptr, 0, 7654321, 9, xs, ys, 5, 8, strip));
    EXPECT_EQ(9.999999e6f, nine->getMax());
    // The digit 0 is drawn in black, so a blue background makes an empty cell distinguishable from
    // a drawn zero.
    w.frame->setBackgroundColor(kBlueCColor);
    EXPECT_EQ(argb(digits[1]), w.paint(132, 52));
    EXPECT_EQ(argb(kBlueCColor), w.paint(137, 52));  // no eighth digit
    strip->forget();
}

TEST_F(ControlTest, VuMeterFallsByTheStepAndRoundsToLeds)
{
    CBitmap* lit = stripBitmap(100, 10, {kGreenCColor});
    CBitmap* unlit = stripBitmap(100, 10, {kRedCColor});
    auto* vu = add(new CVuMeter(CRect(0, 0, 100, 10), lit, unlit, 10, CVuMeter::kHorizontal));
    // Ten LEDs over 100 pixels make 10 each. 0.44 is 4.4 LEDs and rounds down to 40 pixels, and
    // 0.46 below rounds up to 50.
    vu->setValue(0.44f);
    w.paint(0, 0);
    EXPECT_EQ(40, vu->getLitRect().right);
    EXPECT_EQ(argb(kGreenCColor), w.paint(39, 5));
    vu->setValue(0.46f);
    w.paint(0, 0);
    EXPECT_EQ(50, vu->getLitRect().right);
    vu->setValue(1.f);
    w.paint(0, 0);
    // A rise is shown in one paint, but a fall loses only 0.1 per draw. The old value holds the
    // level shown, so the meter stays dirty until it has caught up with 0.
    vu->setValue(0.f);
    std::vector<float> shown;
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(vu->isDirty());
        vu->invalid();
        w.window.display();
        shown.push_back(vu->getOldValue());
    }
    EXPECT_NEAR(0.9f, shown[0], 1e-5);
    EXPECT_NEAR(0.8f, shown[1], 1e-5);
    EXPECT_NEAR(0.7f, shown[2], 1e-5);
    // The level is 0.7 or lower by now, so the lit part ends at x 70 or before and x 75 shows the
    // unlit bitmap.
    EXPECT_EQ(argb(kRedCColor), w.paint(75, 5));
    lit->forget();
    unlit->forget();
}
