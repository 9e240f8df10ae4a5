/*
 * Checks sliders, slide switches and toggles by pressing and dragging at chosen points and times
 * and comparing the values sent, the stored value or the frame drawn. Fixture tests put one
 * control for parameter 0 into an open editor, so a pointer event travels through the editor to
 * the control and its value back to the wrapper and the storage. Plain tests call the control's
 * own methods with a null editor. Most numbers follow from a knob travel of 80 pixels, the track
 * length less the knob length.
 */
#include "framework/gui/YSlider.h"

#include "WidgetFixture.h"
#include "framework/model/YConvProc.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A horizontal slider 100 pixels long at x 50..150 with a 20-pixel knob.
const YRect kTrack = {50, 20, 150, 40};
// Given from 0,0 because it carries the knob's size. The knob's centre therefore moves between x
// 60 and 140, and value = (x - 60) / 80.
const YRect kKnob = {0, 0, 20, 20};

struct SliderEditor : WidgetEditor {
    // Table rows build one of their own each.
    void TestBody() override {}
    template <typename Control>
    Control* Add(Control* control, float value = 0.0f)
    {
        // The value is stored before the editor opens, so the control starts from it and the first
        // pointer event already finds the knob in place.
        storage.SetNormalizedValue(0, value);
        Open([control](TestEditor& e) { e.AddControl(control); });
        return control;
    }
    YSlider* Slider(long mode, float value = 0.0f, long direction = 5)
    {
        YSlider* s = Add(YSlider::Create(&editor, kTrack, kKnob, 0, direction), value);
        s->SetEditMode(mode);
        return s;
    }
    bool DragAt(YPoint p, unsigned long time, long modifiers = 0)
    {
        // Sets the fixture's clock to an absolute time, which the ramp tests need; DragWith below
        // just moves it on by 10 ms.
        now = time;
        return editor.DoMouseDragged(&event, p, kQRP_ButtonPrimary, modifiers, now);
    }
    bool DragWith(YPoint p, long modifiers) { return DragAt(p, now + 10, modifiers); }
    // Reads the storage rather than the control, so it shows what made its way through the editor.
    float Value() { return storage.GetNormalizedValue(0); }
};

TEST_F(SliderEditor, JumpPutsTheKnobCentreUnderTheClick)
{
    struct Case {
        long x;
        float value;
    };
    // Clicks closer to the track's end than half a knob are clamped: x 52 would give -0.1 and
    // sends 0. Each row gets a fresh fixture, so its list of sent values starts empty.
    for (const Case& c : {Case{60, 0.0f}, Case{140, 1.0f}, Case{100, 0.5f}, Case{52, 0.0f}, Case{80, 0.25f}}) {
        SliderEditor f;
        f.Slider(kQRP_SliderEditMode_Jump, 0.3f);
        EXPECT_TRUE(f.Down(YPoint{c.x, 30}));
        EXPECT_EQ(f.Sent(0), (std::vector<float>{c.value})) << c.x;
    }
}

TEST(Slider, KnobPositionAndDefaultDirections)
{
    YSlider* h = YSlider::Create(nullptr, kTrack, kKnob, 0, 5);
    EXPECT_EQ(h->GetBackWidth(), 100);
    EXPECT_EQ(h->GetKnobWidth(), 20);
    EXPECT_EQ(h->GetMouseMoveWidth(), 80);
    h->SetValue(0.5f);
    YRect knob;
    h->GetKnobSize(knob);
    EXPECT_EQ(knob, (YRect{90, 20, 110, 40}));  // left + 40
    // Direction 9 reverses the axis, so value 1 sits at the track's left edge instead of at 130.
    h->SetDirection(9);  // value 1 at the left
    h->SetValue(1.0f);
    h->GetKnobSize(knob);
    EXPECT_EQ(knob.left, 50);
    delete h;

    // A tall slider defaults to direction 10 (value 1 at the top) with a
    // square knob as wide as the track.
    YSlider v(nullptr, YRect{0, 0, 10, 110}, 0);
    EXPECT_EQ(v.GetDirection(), 10);
    EXPECT_EQ(v.GetKnobWidth(), 10);
    v.SetValue(1.0f);
    v.GetKnobSize(knob);
    EXPECT_EQ(knob, (YRect{0, 0, 10, 10}));
    // y 5 is the centre of a 10-pixel knob resting at the top end, hence exactly 1. After the
    // direction change below the same point gives 0.
    EXPECT_FLOAT_EQ(v.PointToValue_Jump(nullptr, YPoint{5, 5}, 1, 0, 0), 1.0f);
    // The value stays 1 and only its place changes, so the knob moves from the top to 100..110
    // without another SetValue.
    v.SetDirection(2);  // value 1 at the bottom
    v.GetKnobSize(knob);
    EXPECT_EQ(knob, (YRect{0, 100, 10, 110}));
    EXPECT_FLOAT_EQ(v.PointToValue_Jump(nullptr, YPoint{5, 5}, 1, 0, 0), 0.0f);
    YSlider wide(nullptr, YRect{0, 0, 110, 10}, 0);
    EXPECT_EQ(wide.GetDirection(), 5);
}

TEST(Slider, KnobAsLongAsTheTrackDividesByNoZero)
{
    YSlider s(nullptr, YRect{0, 0, 20, 20}, 0);  // the default knob fills it
    EXPECT_EQ(s.GetMouseMoveWidth(), 0);
    // With no travel any value from 0 to 1 will do, but it must not be the infinity or NaN of a
    // division by zero.
    const float v = s.PointToValue_Jump(nullptr, YPoint{15, 5}, 1, 0, 0);
    EXPECT_TRUE(std::isfinite(v));
    EXPECT_GE(v, 0.0f);
    EXPECT_LE(v, 1.0f);
    s.SetValue(1.0f);
    YRect knob;
    s.GetKnobSize(knob);
    EXPECT_EQ(knob, (YRect{0, 0, 20, 20}));
    s.MouseDown(nullptr, YPoint{5, 5}, 1, 0, 0);
    // A drag is still accepted although the knob cannot move.
    EXPECT_TRUE(s.MouseDragged(nullptr, YPoint{9, 5}, 1, 0, 0));
}

// Fine mode moves a quarter as fast: 16 of 80 pixels is 0.2, which adds 0.05 to the 0.3 the slider
// had.
TEST_F(SliderEditor, FineAtPressDoesNotJumpAndLeavingFineReturnsToTheCoarseDrag)
{
    Slider(kQRP_SliderEditMode_Jump, 0.3f);
    EXPECT_TRUE(Down(YPoint{100, 30}, kQRP_ModShift));  // the click value would be 0.5
    EXPECT_TRUE(Sent(0).empty());
    DragWith(YPoint{116, 30}, kQRP_ModShift);  // 16 px fine: 0.3 + 0.2 * 0.25
    EXPECT_NEAR(Value(), 0.35f, 1e-5);
    DragWith(YPoint{116, 30}, 0);
    // Without Shift the drag counts as if the press had been coarse: from the click value 0.5 at x
    // 100, not from 0.35, so 17 pixels give 0.7125.
    DragWith(YPoint{117, 30}, 0);  // click value plus the whole movement
    EXPECT_NEAR(Value(), 0.5f + 17.0f / 80, 1e-5);
}

TEST_F(SliderEditor, FineModeInALinearDragCountsFromWhereItStarted)
{
    Slider(kQRP_SliderEditMode_Linear, 0.5f);
    ASSERT_TRUE(Down(YPoint{100, 30}));  // on the knob (90..110)
    DragWith(YPoint{108, 30}, 0);
    EXPECT_NEAR(Value(), 0.6f, 1e-5);
    DragWith(YPoint{116, 30}, kQRP_ModShift);
    DragWith(YPoint{124, 30}, kQRP_ModShift);
    // Fine movement counts from x 108, the last coarse position, where the value was 0.6. The 16
    // pixels to 124 add 0.05.
    EXPECT_NEAR(Value(), 0.6f + 16.0f / 80 * 0.25f, 1e-5);
}

// At 0.5 the knob covers 90..110, so x 60 misses it. The refused press must also leave the
// following drag without effect.
TEST_F(SliderEditor, LinearFromKnobRefusesAClickBesideIt)
{
    Slider(kQRP_SliderEditMode_Linear, 0.5f);
    EXPECT_FALSE(Down(YPoint{60, 30}));
    EXPECT_TRUE(Sent(0).empty());
    EXPECT_FALSE(Drag(YPoint{70, 30}));
    EXPECT_TRUE(Sent(0).empty());
}

TEST_F(SliderEditor, RampStepsAfterHalfASecondThenEveryThirtyMilliseconds)
{
    Slider(kQRP_SliderEditMode_Ramp, 0.2f);
    now = 1000;
    ASSERT_TRUE(Down(YPoint{140, 30}));  // target 1: ramp up, first step now
    // A step is 0.01, and the first one is taken on the press itself, without waiting.
    EXPECT_NEAR(Value(), 0.21f, 1e-5);
    DragAt(YPoint{140, 30}, 1500);  // not later than the next step time
    EXPECT_EQ(TakeSent(0).size(), 1u);
    // A step needs a time strictly later than the one due, so 1500 does nothing and 1501 steps.
    // The next is due 30 ms after the step taken, which is why 1531 is still too early.
    DragAt(YPoint{140, 30}, 1501);  // next step after 1531
    DragAt(YPoint{140, 30}, 1531);
    DragAt(YPoint{140, 30}, 1532);  // next after 1562
    DragAt(YPoint{140, 30}, 1540);
    DragAt(YPoint{140, 30}, 1563);
    EXPECT_EQ(TakeSent(0).size(), 3u);
    EXPECT_NEAR(Value(), 0.24f, 1e-5);
    DragAt(YPoint{140, 30}, 1600, kQRP_ModShift);  // fine: 120 ms from here
    DragAt(YPoint{140, 30}, 1719, kQRP_ModShift);
    // The one value comes from the event at 1600, past the 1593 then due. Fine mode makes the next
    // step due at 1720, so 1719 sends nothing and 1721 does.
    EXPECT_EQ(TakeSent(0).size(), 1u);
    DragAt(YPoint{140, 30}, 1721, kQRP_ModShift);
    EXPECT_EQ(TakeSent(0).size(), 1u);
}

TEST_F(SliderEditor, RampStopsForGoodAtThePointer)
{
    Slider(kQRP_SliderEditMode_Ramp, 0.5f);
    now = 1000;
    // The pointer stands for (85 - 60) / 80 = 0.3125, and the knob starts beside it at 90..110.
    Down(YPoint{85, 30});  // target 0.3125: ramp down
    unsigned long t = 1501;
    // The press gives 0.49 and eighteen drags reach 0.31; the remaining seven are due as well but
    // must change nothing.
    for (int i = 0; i < 25; ++i, t += 31)
        DragAt(YPoint{85, 30}, t);
    EXPECT_NEAR(Value(), 0.31f, 1e-5);  // passed the pointer by one step, then stopped
    // Moving the pointer further along does not start the ramp again, even with the step time long
    // past.
    DragAt(YPoint{60, 30}, t + 100);
    EXPECT_NEAR(Value(), 0.31f, 1e-5);

    SliderEditor f;
    f.Slider(kQRP_SliderEditMode_Ramp, 0.5f);
    f.Down(YPoint{100, 30});  // on the knob: a plain linear drag
    f.DragWith(YPoint{108, 30}, 0);
    EXPECT_NEAR(f.Value(), 0.6f, 1e-5);
}

// The press is beside the knob, yet this mode accepts it and sends nothing at first. Both
// directions run so that the sign of the movement is covered too.
TEST_F(SliderEditor, HideLinearWarpsTheCursorAndTurnsBackAtTheEnd)
{
    for (long direction : {5L, 9L}) {
        SliderEditor f;
        f.Slider(kQRP_SliderEditMode_HideLinear, 0.9f, direction);
        const long towardOne = direction == 5 ? 1 : -1;
        f.Down(YPoint{100, 30});
        EXPECT_TRUE(f.Sent(0).empty());
        // 40 pixels add 0.5 to 0.9, which is clamped to 1 and the surplus dropped.
        f.Drag(YPoint{100 + towardOne * 40, 30});  // past 1
        EXPECT_FLOAT_EQ(f.Value(), 1.0f);
        // Movement counts from the press point, where the cursor was put back, so 8 pixels the
        // other way give 1 - 0.1 at once.
        f.Drag(YPoint{100 - towardOne * 8, 30});  // back at once
        EXPECT_NEAR(f.Value(), 0.9f, 1e-5) << direction;
        f.Up(YPoint{0, 0});
        // The cursor returns to the press point even on release, although the button comes up at
        // 0,0, and it is shown again last.
        EXPECT_EQ(f.imp.calls,
                  (std::vector<std::string>{"hide", "pos 100,30", "pos 100,30", "pos 100,30", "pos 100,30", "show"}));
    }
}

TEST(SlideSwitch, ClickAreaValuesRestartOnEachCall)
{
    YSlideSwitch sw(nullptr, YRect{100, 100, 200, 120}, 0);
    const YRect areas[3] = {{0, 0, 10, 10}, {10, 0, 20, 10}, {20, 0, 30, 10}};
    const YRect later[3] = {{0, 10, 10, 20}, {10, 10, 20, 20}, {20, 10, 30, 20}};
    // Numbering starts at 0 for each array, so two rows of areas can select the same items. The
    // null array adds nothing.
    sw.AddClickRects(areas, 3);
    sw.AddClickRects(later, 3);
    sw.AddClickRects(nullptr, 2);
    // With -1 the area takes the number of areas already held as its value, here 6.
    sw.AddClickRect(YRect{40, 0, 50, 20}, -1);
    std::vector<long> values;
    // Areas are relative to the control's corner at 100,100, so x 105 is 5 inside. x 135 falls in
    // the gap before the last area and gives -1.
    for (long y : {105L, 115L})
        for (long x : {105L, 115L, 125L})
            values.push_back(sw.PointToClickRectValue(nullptr, YPoint{x, y}, 1, 0, 0));
    values.push_back(sw.PointToClickRectValue(nullptr, YPoint{145, 105}, 1, 0, 0));
    values.push_back(sw.PointToClickRectValue(nullptr, YPoint{135, 105}, 1, 0, 0));
    EXPECT_EQ(values, (std::vector<long>{0, 1, 2, 0, 1, 2, 6, -1}));
    EXPECT_EQ(sw.HitTestPart(nullptr, YPoint{105, 105}, 1, 0, 0), kQRP_SliderHit_ClickRect);
    // A slide switch keeps its jump mode; the request for another one is ignored.
    sw.SetEditMode(kQRP_SliderEditMode_Ramp);
    EXPECT_EQ(sw.GetEditMode(), kQRP_SliderEditMode_Jump);
}

TEST_F(SliderEditor, SlideSwitchChangesOnlyInAnotherQuarter)
{
    storage.SetResolution(0, 0.25f);  // items 0, 1/3, 2/3, 1
    auto* sw = Add(YSlideSwitch::Create(&editor, YRect{0, 0, 100, 20}, YRect{0, 0, 25, 20}, 0, 5));
    // Unlike a slider, the switch counts the whole track without subtracting the knob, so each of
    // the four items owns 25 pixels.
    EXPECT_EQ(sw->GetMouseMoveWidth(), 100);
    Down(YPoint{10, 10});  // quarter 0: the item it has, nothing changes
    EXPECT_EQ(Sent(0), (std::vector<float>{0.0f}));
    wrapper.sent.clear();
    Drag(YPoint{24, 10});
    EXPECT_TRUE(Sent(0).empty());
    // x 25 is the first pixel of the second quarter and sends 1/3. x 49 stays in it and sends
    // nothing, and 99 skips on to the last item.
    Drag(YPoint{25, 10});
    Drag(YPoint{49, 10});
    Drag(YPoint{99, 10});
    EXPECT_EQ(Sent(0), (std::vector<float>{1.0f / 3, 1.0f}));
}

TEST_F(SliderEditor, SlideSwitchClickAreaSendsItsItemThenTheJump)
{
    storage.SetResolution(0, 0.25f);
    auto* sw = Add(YSlideSwitch::Create(&editor, YRect{0, 0, 100, 20}, YRect{0, 0, 25, 20}, 0, 5));
    sw->AddClickRect(YRect{0, 0, 10, 20}, 3);
    Down(YPoint{5, 10});  // area item 3, then the item under the pointer (0) differs
    EXPECT_EQ(Sent(0), (std::vector<float>{1.0f, 0.0f}));
}

struct ToggleEditor : SliderEditor {
    YToggleSwitch* Toggle(float value, long direction = 5)
    {
        // The control starts with this resolution, so it has to be stored before Add opens the
        // editor.
        storage.SetResolution(0, 0.5f);  // two items
        // The two zeros ask for default borders at the thirds. The switch spans x 10..100, so they
        // lie at 40 and 70.
        return Add(YToggleSwitch::Create(&editor, YRect{10, 0, 100, 20}, 0, direction, 0, 0), value);
    }
};

TEST_F(ToggleEditor, ThirdsDecideThePosition)
{
    struct Case {
        const char* why;
        float value;
        long press, release;
        std::vector<float> sent;
    };
    const Case cases[] = {
        {"release in the middle toggles", 0.0f, 55, 55, {1.0f}},
        {"from on as well", 1.0f, 55, 55, {0.0f}},
        {"a press in the far third sets position 1 at once", 0.0f, 90, 90, {1.0f}},
        {"the near border itself is not the middle", 0.0f, 40, 40, {}},
        {"a press where it is changes nothing", 1.0f, 95, 95, {}},
        {"a drag into the near third", 1.0f, 55, 15, {0.0f}},
    };
    // A release toggles just when the press was held in the middle; a press or drag into an outer
    // third has already set its position, so the release sends nothing more.
    for (const Case& c : cases) {
        ToggleEditor f;
        f.Toggle(c.value);
        f.Down(YPoint{c.press, 10});
        if (c.release != c.press)
            f.Drag(YPoint{c.release, 10});
        f.Up(YPoint{c.release, 10});
        EXPECT_EQ(f.Sent(0), c.sent) << c.why;
    }
}

TEST_F(ToggleEditor, ReversedTogglePutsPositionOneNear)
{
    Toggle(0.0f, 9);
    Down(YPoint{15, 10});
    EXPECT_EQ(Sent(0), (std::vector<float>{1.0f}));
}

TEST(ToggleSwitch, EqualBordersKeepTheThirds)
{
    YToggleSwitch* sw = YToggleSwitch::Create(nullptr, YRect{0, 0, 90, 20}, 0, 5, 0, 0);
    sw->SetResolution(0.5f);
    // With a width of 90 the borders are 30 and 60. Both border pixels belong to the outer thirds,
    // so the middle runs from 31 to 59.
    EXPECT_EQ(sw->PointToItemizedValue(nullptr, YPoint{30, 5}, 1, 0, 0), 0);
    EXPECT_EQ(sw->PointToItemizedValue(nullptr, YPoint{59, 5}, 1, 0, 0), 0);  // middle: the current item
    EXPECT_EQ(sw->PointToItemizedValue(nullptr, YPoint{60, 5}, 1, 0, 0), 1);
    delete sw;
    // Explicit borders replace the thirds: x 60 now lies in the middle and keeps the current item
    // 0, while 80 is the far border itself.
    sw = YToggleSwitch::Create(nullptr, YRect{0, 0, 90, 20}, 0, 5, 10, 80);
    sw->SetResolution(0.5f);
    EXPECT_EQ(sw->PointToItemizedValue(nullptr, YPoint{60, 5}, 1, 0, 0), 0);
    EXPECT_EQ(sw->PointToItemizedValue(nullptr, YPoint{80, 5}, 1, 0, 0), 1);
    delete sw;
}

TEST_F(ToggleEditor, AnimatedToggleShowsThePressedFrame)
{
    YBitmap* strip = nullptr;
    YAnimToggleSwitch* sw = nullptr;
    storage.SetResolution(0, 0.5f);
    Open([&](TestEditor& e) {
        strip = e.GetBitmap("toggle.png");
        // Three frames: position 0, held in the middle, and position 1. Animation type 1 selects
        // this list.
        sw = YAnimToggleSwitch::Create(&e, YRect{0, 0, 90, 20}, 0, strip, 3, 20, kQRP_Point00, 1, 5, 0, 0);
        e.AddControl(sw);
    });
    EXPECT_EQ(FrameDrawn(sw, 20), 0);
    Down(YPoint{45, 10});
    EXPECT_EQ(FrameDrawn(sw, 20), 1);  // held in the middle
    Drag(YPoint{5, 10});
    EXPECT_EQ(FrameDrawn(sw, 20), 0);
    // Going back into the middle arms the toggle again, so the release flips the switch from 0 to
    // 1.
    Drag(YPoint{45, 10});
    Up(YPoint{45, 10});
    EXPECT_EQ(FrameDrawn(sw, 20), 2);  // toggled to 1, released

    sw->SetAnimationType(0);  // no pressed frame: the position's frame
    Down(YPoint{45, 10});
    EXPECT_EQ(FrameDrawn(sw, 20), 1);
    sw->SetAnimationType(7);  // unknown types leave the list alone
    EXPECT_EQ(FrameDrawn(sw, 20), 1);
    // The list has the same order as the frames: position 0, held, position 1. The switch is at 1,
    // so the third entry, 6, is drawn; the disabled strip needs seven frames for that.
    sw->SetDisableAnimIndexList(5, -1, 6);
    sw->SetCanvasEnabled(false);
    sw->SetDisableAnimBitmap(strip, 7, 20, kQRP_Point00);
    EXPECT_EQ(FrameDrawn(sw, 20), 6);
}

TEST(KnobSlider, DrawsBackgroundThenKnobAtItsPosition)
{
    YBitmap back(new FakeBitmapImp("back"));
    YBitmap knob(new FakeBitmapImp("knob"));
    YKnobSlider* s = YKnobSlider::Create(nullptr, kTrack, kKnob, 0, &back, YPoint{1, 2}, &knob, YPoint{3, 4}, 5);
    s->SetValue(0.5f);
    RecordingCanvasImp imp;
    YOnscreenCanvas canvas(&imp);
    s->DoDraw(&canvas, 0);
    // One clip for the whole control, then the background, then the knob on top at left + 40. Each
    // bitmap has its own offset.
    EXPECT_EQ(imp.Log(), (std::vector<std::string>{"clip 50,20,150,40", "bitmapCopy 50,20,150,40 @1,2",
                                                   "bitmapCopy 90,20,110,40 @3,4"}));
    delete s;
}

TEST(AnimSlider, FramesByValueAndByItem)
{
    YBitmap strip(new FakeBitmapImp("strip", 20, 200));
    YAnimSlider* s = YAnimSlider::Create(nullptr, kTrack, kKnob, 0, &strip, 10, 20, kQRP_Point00, 5);
    // The value picks the frame by truncation, so 0.19 * 10 shows frame 1, and 1.0 is held at the
    // last frame, 9.
    for (auto [value, frame] : {std::pair<float, long>{0.0f, 0}, {0.19f, 1}, {0.5f, 5}, {1.0f, 9}}) {
        s->SetValue(value);
        EXPECT_EQ(FrameDrawn(s, 20), frame) << value;
    }
    delete s;
    YAnimSlideSwitch* sw = YAnimSlideSwitch::Create(nullptr, kTrack, kKnob, 0, &strip, 4, 20, kQRP_Point00, 5);
    sw->SetResolution(0.25f);
    sw->SetValue(2.0f / 3);
    // The switch goes by item rather than by share of the strip: with four items, 2/3 is item 2
    // and so frame 2.
    EXPECT_EQ(FrameDrawn(sw, 20), 2);
    delete sw;
}

} // namespace
