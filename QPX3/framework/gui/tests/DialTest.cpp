/*
 * Pins down how a dial turns presses and drags into normalized values, what a rotary switch adds
 * with its items and click rectangles, and how needles and strip frames are drawn. Angles count
 * clockwise from straight down, so 180 is up; YVectorToDegree does this conversion for the other
 * tests too. Mouse tests go through DialEditor: Make stores a value, opens the editor with the
 * dial and picks the edit mode, then presses and drags are compared with the values that were sent
 * or stored. The remaining tests pass a null editor and read getters, hit values or drawing
 * results.
 */
#include "framework/gui/YDial.h"

#include "WidgetFixture.h"
#include "framework/model/YConvProc.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The dial covers the root view: 200 x 200, centre (100, 100).
const YRect kDialRect = {0, 0, 200, 200};
const YPoint kCentre = {100, 100};

// A point whose angle around the centre is exactly the given degree.
YPoint At(long degree, YPoint centre = kCentre)
{
    YVectorToDegree probe;
    probe.SetOrigin(centre);
    // Converts to the usual counter-clockwise angle from the right: 0 becomes 270 (down), 90
    // becomes 180 (left) and 180 becomes 90 (up).
    const double theta = double(270 - degree) * 3.14159265358979323846 / 180.0;
    // Points are whole pixels, so a rounded one can miss the wanted degree. A larger radius gives
    // finer steps, so the search starts at 90, still inside the 200 x 200 dial, and shrinks until
    // GetDegree agrees.
    for (long r = 90; r >= 20; --r) {
        const YPoint p = {centre.h + std::lround(r * std::cos(theta)), centre.v - std::lround(r * std::sin(theta))};
        if (probe.GetDegree(p) == degree)
            return p;
    }
    // An ASSERT macro returns without a value, which a function returning a point does not allow.
    // This records the failure and goes on with the centre.
    ADD_FAILURE() << "no point at " << degree;
    return centre;
}

// The empty TestBody makes the struct instantiable, as gtest leaves it pure virtual. A DialEditor
// declared inside a test is a plain object: gtest runs no SetUp or TearDown for it.
struct DialEditor : WidgetEditor {
    // Table rows build one of their own each.
    void TestBody() override {}
    template <typename Dial>
    Dial* Make(Dial* dial, float value, long mode)
    {
        // Has to come before Open, which pushes the stored parameters to the controls. The dial
        // then starts at this value and drags count from it.
        storage.SetNormalizedValue(0, value);
        Open([dial](TestEditor& e) { e.AddControl(dial); });
        dial->SetEditMode(mode);
        return dial;
    }
    YDial* Make(float value, long mode) { return Make(new YDial(&editor, kDialRect, 0), value, mode); }
    bool DragWith(YPoint p, long modifiers)
    {
        // The clock moves on by 10 with each drag, so successive drags carry rising times.
        return editor.DoMouseDragged(&event, p, kQRP_ButtonPrimary, modifiers, now += 10);
    }
};

// v grows downwards, so (50, 90) lies below the origin and gives 0, while (10, 50) lies to its
// left and gives 90.
TEST(VectorToDegree, AnglesRunClockwiseFromStraightDown)
{
    YVectorToDegree v;
    v.SetOrigin(YPoint{50, 50});
    EXPECT_EQ(v.GetDegree(YPoint{50, 90}), 0);
    EXPECT_EQ(v.GetDegree(YPoint{10, 50}), 90);
    EXPECT_EQ(v.GetDegree(YPoint{50, 10}), 180);
    EXPECT_EQ(v.GetDegree(YPoint{90, 50}), 270);
    EXPECT_EQ(v.GetDegree(YPoint{50, 50}), 270);  // the origin itself
    // Both ranges leave out their upper end: 720 becomes 0 rather than 360, and 180 becomes -180.
    // Whole turns are added or taken off, as in -370 + 720 = 350 and -181 + 360 = 179.
    EXPECT_EQ(YVectorToDegree::ConvertRange_0_P360(-370), 350);
    EXPECT_EQ(YVectorToDegree::ConvertRange_0_P360(720), 0);
    EXPECT_EQ(YVectorToDegree::ConvertRange_M180_P180(180), -180);
    EXPECT_EQ(YVectorToDegree::ConvertRange_M180_P180(-181), 179);
}

// Converted degrees count from the base degree, which puts the used range into one rising run with
// no wrap inside. Clockwise 330..30 has base 180: 330 - 180 = 150 and 30 - 180 + 360 = 210. lo is
// the smaller end, so for counter-clockwise 30..330 it comes from the maximum, 330 - 180 = 150.
TEST(VectorToDegree, ConvertedRangeStartsAtTheDeadZone)
{
    struct Case {
        const char* why;
        long direction, minimum, maximum;
        long base, lo, hi;
    };
    const Case cases[] = {
        {"clockwise 30..330: dead zone at the bottom", 4, 30, 330, 0, 30, 330},
        {"clockwise 330..30: through the bottom", 4, 330, 30, 180, 150, 210},
        {"counter-clockwise 330..30: through the top", 8, 330, 30, 0, 30, 330},
        {"counter-clockwise 30..330: through the bottom", 8, 30, 330, 180, 150, 210},
        {"clockwise, reversed pointer", 4, -150, 150, 180, 30, 330},
    };
    for (const Case& c : cases) {
        YVectorToDegree v;
        v.SetDirection(c.direction);
        v.SetMinMaxDegree(c.minimum, c.maximum);
        EXPECT_EQ(v.GetBaseDegree(), c.base) << c.why;
        EXPECT_EQ(v.GetMinDegree_Convert(), c.lo) << c.why;
        EXPECT_EQ(v.GetMaxDegree_Convert(), c.hi) << c.why;
        // The way back has to work in the dead zone as well, such as at 0 and 359 with the range
        // 30..330.
        for (long d : {0L, 45L, 180L, 359L})
            EXPECT_EQ(v.RestoreDegree(v.ConvertDegree(d)), d) << c.why;
    }
}

// Ends are compared as angles, not as numbers: 0 and 360 are one direction, and so are -90 and
// 270. Such a call changes nothing, which leaves the starting ranges, 45..315 for the converter
// and 30..330 for a dial.
TEST(VectorToDegree, EndsOnOneAngleAreRefused)
{
    YVectorToDegree v;
    v.SetMinMaxDegree(100, 100);
    v.SetMinMaxDegree(0, 360);
    EXPECT_EQ(v.GetMinDegree(), 45);
    EXPECT_EQ(v.GetMaxDegree(), 315);
    YDial dial(nullptr, YRect{0, 0, 40, 40}, 0);
    dial.SetMinMaxDegree(200, 200);
    dial.SetMinMaxDegree(-90, 270);
    EXPECT_EQ(dial.GetMinDegree(), 30);
    EXPECT_EQ(dial.GetMaxDegree(), 330);
}

TEST(Dial, FreshDialDefaults)
{
    YDial dial(nullptr, YRect{10, 20, 51, 61}, 3);
    EXPECT_EQ(dial.GetEditMode(), kQRP_DialEditMode_Linear);
    EXPECT_EQ(dial.GetDirection(), kQRP_Dial_Clockwise);
    EXPECT_EQ(dial.GetMinDegree(), 30);
    EXPECT_EQ(dial.GetMaxDegree(), 330);
    YPoint o;
    dial.GetOrigin(o);
    // The origin counts from the control's own corner, not from the view's, and an odd size rounds
    // down: 51 - 10 = 41 gives 20.
    EXPECT_EQ(o, (YPoint{20, 20}));
    EXPECT_FLOAT_EQ(dial.GetLinearIncrementSpeed(), 1.0f);
    YRotarySwitch sw(nullptr, YRect{0, 0, 40, 40}, 0);
    // 0.05 of an item per pixel is one item per 20 pixels, the distance that
    // RotarySwitchMovesOneItemPerTwentyPixels drags.
    EXPECT_FLOAT_EQ(sw.GetLinearIncrementSpeed(), 0.05f);
}

// Values outside 0..90 are limited to the nearer end, not refused as equal ends are in
// SetMinMaxDegree.
TEST(Dial, ReverseRangeIsKeptWithinAQuarterTurn)
{
    YDial dial(nullptr, YRect{0, 0, 40, 40}, 0);
    for (auto [given, kept] : {std::pair<long, long>{120, 90}, {-5, 0}, {45, 45}}) {
        dial.SetReverseRange(given);
        EXPECT_EQ(dial.GetReverseRange(), kept) << given;
    }
}

// In linear mode 100 pixels cover the whole range, and shift makes the same drag four times finer.
// 50 pixels up from 0.2 give 0.2 + 0.5 = 0.7, or 0.2 + 0.125 = 0.325 with shift.
TEST_F(DialEditor, LinearDragHidesTheCursorAndMeasuresFromThePressPoint)
{
    struct Case {
        long modifiers;
        float expected;
    };
    for (const Case& c : {Case{0, 0.7f}, Case{kQRP_ModShift, 0.325f}}) {
        DialEditor f;
        f.Make(0.2f, kQRP_DialEditMode_Linear);
        ASSERT_TRUE(f.Down(YPoint{60, 60}, c.modifiers));
        EXPECT_TRUE(f.Sent(0).empty());
        f.DragWith(YPoint{60, 10}, c.modifiers);  // 50 pixels up
        ASSERT_EQ(f.Sent(0).size(), 1u);
        EXPECT_NEAR(f.Sent(0)[0], c.expected, 1e-5) << c.modifiers;
        f.DragWith(YPoint{85, 60}, c.modifiers);  // right counts like up
        // The cursor was put back at (60, 60), so this counts as 25 pixels to the right, not as a
        // move from (60, 10). It adds half the first step: 0.7 + 0.25 = 0.95, or 0.325 + 0.0625 =
        // 0.3875 with shift.
        EXPECT_NEAR(f.Sent(0).back(), c.expected + (c.expected - 0.2f) / 2, 1e-5) << c.modifiers;
        f.Up(YPoint{60, 60});
        // The cursor is hidden first and shown last, with each position set in between being the
        // press point, so it reappears where the drag began.
        EXPECT_EQ(f.imp.calls,
                  (std::vector<std::string>{"hide", "pos 60,60", "pos 60,60", "pos 60,60", "pos 60,60", "show"}));
    }
}

// The overshoot is dropped. Were it kept, 5 pixels down would lead from 1.2 to 1.15, and the dial
// would seem stuck at 1.
TEST_F(DialEditor, LinearDragPastTheEndTurnsBackAtOnce)
{
    Make(0.2f, kQRP_DialEditMode_Linear);
    Down(YPoint{60, 60});
    DragWith(YPoint{60, -40}, 0);  // 100 up: 1.2, held at 1
    DragWith(YPoint{60, 65}, 0);   // 5 down from there
    EXPECT_EQ(TakeSent(0).size(), 2u);
    EXPECT_NEAR(storage.GetNormalizedValue(0), 0.95f, 1e-5);
}

// With the range 30..330 the value is (degree - 30) / 300, so 180 gives 0.5 and 300 gives 0.9.
TEST_F(DialEditor, CircularClickJumpsToTheAngle)
{
    Make(0.2f, kQRP_DialEditMode_Circular);
    Down(At(180));
    EXPECT_EQ(TakeSent(0), (std::vector<float>{0.5f}));
    Up(At(180));

    // 20 degrees past the maximum: value 1, and the pointer must come back
    // those 20 degrees before the value moves.
    Down(At(350));
    EXPECT_EQ(TakeSent(0), (std::vector<float>{1.0f}));
    DragWith(At(340), 0);
    DragWith(At(330), 0);
    // TakeSent emptied the record after the press, so nothing here means that neither 340 nor 330
    // sent a value.
    EXPECT_TRUE(Sent(0).empty());
    DragWith(At(300), 0);
    ASSERT_EQ(Sent(0).size(), 1u);
    EXPECT_NEAR(Sent(0)[0], 0.9f, 1e-5);
    Up(At(300));
    // Sent leaves the record as it is, so the 0.9 must go before the next press can be seen to
    // send nothing.
    wrapper.sent.clear();

    Down(At(90), kQRP_ModShift);  // fine: no jump
    EXPECT_TRUE(Sent(0).empty());
}

// Where the press lands does not matter, only the angle turned after it: 150 of 300 degrees add
// 0.5, or a quarter of that, 0.125, with shift. The five steps of 30 degrees have to add up
// without loss.
TEST_F(DialEditor, RelativeModeFollowsTheTurnOnly)
{
    struct Case {
        long modifiers;
        float gain;
    };
    for (const Case& c : {Case{0, 0.5f}, Case{kQRP_ModShift, 0.125f}}) {
        DialEditor f;
        f.Make(0.2f, kQRP_DialEditMode_RelativeCircular);
        f.Down(At(90), c.modifiers);
        EXPECT_TRUE(f.Sent(0).empty());
        for (long d = 120; d <= 240; d += 30)  // 150 degrees clockwise
            f.DragWith(At(d), c.modifiers);
        EXPECT_NEAR(f.storage.GetNormalizedValue(0), 0.2f + c.gain, 1e-5) << c.modifiers;
    }
}

// With shift held, value and pointer drift apart: 30 degrees move the value by only 30 / 300 *
// 0.25 = 0.025, to 0.225. The first move without shift sends nothing, and the next one takes the
// value of the pointer's own angle, 200 / 300.
TEST_F(DialEditor, LeavingFineModeInACircularDragMovesToThePointer)
{
    Make(0.2f, kQRP_DialEditMode_Circular);
    Down(At(180), kQRP_ModShift);
    DragWith(At(210), kQRP_ModShift);
    EXPECT_NEAR(storage.GetNormalizedValue(0), 0.2f + 30.0f / 300 * 0.25f, 1e-5);
    wrapper.sent.clear();
    DragWith(At(220), 0);  // released while moving: no double count of this step
    EXPECT_TRUE(Sent(0).empty());
    DragWith(At(230), 0);
    EXPECT_NEAR(storage.GetNormalizedValue(0), (230.0f - 30) / 300, 1e-5);
}

// At 0.5 the pointer stands at 180 and its tail at 0. A press on the tail is read half a turn
// further on, so it gives 0.5 again and not a jump to one end. The drag to 10 then counts as 190,
// and (190 - 30) / 300 = 0.533.
TEST_F(DialEditor, ReverseZoneGrabsThePointersTail)
{
    YDial* dial = Make(0.5f, kQRP_DialEditMode_Circular);
    dial->SetUseEditReverse(true);
    EXPECT_EQ(dial->HitTestPart(nullptr, At(0), 1, 0, 0), kQRP_DialHit_Reverse);
    EXPECT_EQ(dial->HitTestPart(nullptr, At(25), 1, 0, 0), kQRP_DialHit_Reverse);
    EXPECT_EQ(dial->HitTestPart(nullptr, At(35), 1, 0, 0), kQRP_DialHit_Inside);
    EXPECT_EQ(dial->HitTestPart(nullptr, YPoint{250, 10}, 1, 0, 0), kQRP_DialHit_Outside);
    Down(At(0));
    EXPECT_EQ(TakeSent(0), (std::vector<float>{0.5f}));
    DragWith(At(10), 0);  // the tail turns 10 degrees clockwise, so does the value
    EXPECT_NEAR(storage.GetNormalizedValue(0), 0.5f + 10.0f / 300, 1e-5);

    dial->SetEditMode(kQRP_DialEditMode_Linear);  // only circular mode has the zone
    EXPECT_EQ(dial->HitTestPart(nullptr, At(0), 1, 0, 0), kQRP_DialHit_Inside);
}

// Counter-clockwise, the degree falls as the value rises. 330..30 covers 300 degrees over the top,
// but 30..330 only the 60 through the bottom, so 15 gives (30 - 15) / 60 = 0.25.
TEST_F(DialEditor, CounterClockwiseRanges)
{
    struct Case {
        const char* why;
        long minimum, maximum, degree;
        float value;
    };
    const Case cases[] = {
        {"330..30 through the top: minimum", 330, 30, 330, 0.0f},
        {"330..30 through the top: middle", 330, 30, 180, 0.5f},
        {"330..30 through the top: maximum", 330, 30, 30, 1.0f},
        {"30..330 through the bottom: middle", 30, 330, 0, 0.5f},
        {"30..330 through the bottom: a quarter", 30, 330, 15, 0.25f},
    };
    for (const Case& c : cases) {
        DialEditor f;
        YDial* dial = f.Make(0.0f, kQRP_DialEditMode_Circular);
        dial->SetDirection(kQRP_Dial_CounterClockwise);
        dial->SetMinMaxDegree(c.minimum, c.maximum);
        f.Down(At(c.degree));
        // The first row presses at 0, the value the dial already has, and still expects one send:
        // a press reports its value even when it is unchanged.
        ASSERT_EQ(f.Sent(0).size(), 1u) << c.why;
        EXPECT_NEAR(f.Sent(0)[0], c.value, 1e-5) << c.why;
    }
}

// Half an item is 300 / 4 / 2 = 37 degrees, cut to a whole number. Ends that would pass the bottom
// are held at 1 and 359, which leaves 358 degrees. Item n of the four is sent as n / 3, so 180
// degrees, at (180 - 1) / 358 = 0.5, comes out as item 2 and 0.667.
TEST_F(DialEditor, RotarySwitchWidensByHalfAnItemAndSnaps)
{
    storage.SetResolution(0, 0.25f);  // 4 items
    auto* sw = Make(new YRotarySwitch(&editor, kDialRect, 0), 0.0f, kQRP_DialEditMode_Circular);
    YVectorToDegree v;
    sw->CreateVectorToDegree(0, false, v);
    EXPECT_EQ(v.GetMinDegree_Convert(), 1);  // 30 - 37 and 330 + 37 fall outside
    EXPECT_EQ(v.GetMaxDegree_Convert(), 359);
    Down(At(180));
    EXPECT_NEAR(TakeSent(0).at(0), 2.0f / 3, 1e-6);
    Up(At(180));
    Down(At(100));  // (100 - 1) / 358: item 1
    EXPECT_NEAR(TakeSent(0).at(0), 1.0f / 3, 1e-6);
}

// Half an item is 180 / 4 / 2 = 22 degrees here. 40 lies outside the widened range but also
// outside the ignored part, so it still counts as a hit, while a press at 0 is refused.
TEST_F(DialEditor, RotarySwitchIgnoresClicksInItsDeadZone)
{
    storage.SetResolution(0, 0.25f);
    auto* sw = Make(new YRotarySwitch(&editor, kDialRect, 0), 0.0f, kQRP_DialEditMode_Circular);
    sw->SetMinMaxDegree(90, 270);  // widened to 68..292; ignored below 31 and above 329
    EXPECT_EQ(sw->HitTestPart(nullptr, At(0), 1, 0, 0), kQRP_DialHit_Ignore);
    EXPECT_EQ(sw->HitTestPart(nullptr, At(40), 1, 0, 0), kQRP_DialHit_Inside);
    EXPECT_FALSE(Down(At(0)));
    EXPECT_TRUE(Sent(0).empty());
}

// The one value sent is that of the rectangle, item 2 as 2 / 3; no second one follows for the
// angle at which the point lies.
TEST_F(DialEditor, RotarySwitchClickRectJumpsWithoutACircularJump)
{
    storage.SetResolution(0, 0.25f);
    auto* sw = Make(new YRotarySwitch(&editor, kDialRect, 0), 0.0f, kQRP_DialEditMode_Circular);
    sw->AddClickRect(YRect{0, 0, 20, 20}, 2);
    EXPECT_EQ(sw->HitTestPart(nullptr, YPoint{5, 5}, 1, 0, 0), kQRP_DialHit_ClickRect);
    EXPECT_TRUE(Down(YPoint{5, 5}));
    EXPECT_EQ(Sent(0).size(), 1u);
    EXPECT_NEAR(Sent(0)[0], 2.0f / 3, 1e-6);
}

// One pixel short of an item nothing is sent. Even if both drags add up, they make 39 pixels, or
// 159 with shift, which is less than two items need.
TEST_F(DialEditor, RotarySwitchMovesOneItemPerTwentyPixels)
{
    struct Case {
        long modifiers;
        long pixels;
    };
    for (const Case& c : {Case{0, 20}, Case{kQRP_ModShift, 80}}) {
        DialEditor f;
        f.storage.SetResolution(0, 0.25f);
        f.Make(new YRotarySwitch(&f.editor, kDialRect, 0), 0.0f, kQRP_DialEditMode_Linear);
        f.Down(YPoint{100, 100}, c.modifiers);
        f.DragWith(YPoint{100, 100 - (c.pixels - 1)}, c.modifiers);
        EXPECT_TRUE(f.Sent(0).empty()) << c.modifiers;
        f.DragWith(YPoint{100, 100 - c.pixels}, c.modifiers);
        EXPECT_EQ(f.storage.GetItemizedValue(0), 1) << c.modifiers;
    }
}

// AddClickRects numbers from 0 on each call, so both rows answer 0, 1, 2; a null array or a count
// of 0 adds nothing. For a value of -1, AddClickRect uses the number of rectangles held so far,
// here 6. A point outside them all gives -1.
TEST(RotarySwitch, ClickRectValuesRestartOnEachCall)
{
    YRotarySwitch sw(nullptr, YRect{100, 100, 200, 200}, 0);
    const YRect rects[3] = {{0, 0, 10, 10}, {10, 0, 20, 10}, {20, 0, 30, 10}};
    const YRect later[3] = {{0, 10, 10, 20}, {10, 10, 20, 20}, {20, 10, 30, 20}};
    sw.AddClickRects(rects, 3);
    sw.AddClickRects(later, 3);
    sw.AddClickRects(nullptr, 3);
    sw.AddClickRects(rects, 0);
    sw.AddClickRect(YRect{0, 20, 10, 30}, -1);
    std::vector<long> values;
    // Rectangles count from the control's corner at (100, 100), points do not: (105, 105) is (5,
    // 5) inside the control and hits the first one. The results are listed row by row.
    for (long y : {105L, 115L, 125L})
        for (long x : {105L, 115L, 125L})
            values.push_back(sw.PointToClickRectValue(nullptr, YPoint{x, y}, 1, 0, 0));
    EXPECT_EQ(values, (std::vector<long>{0, 1, 2, 0, 1, 2, 6, -1, -1}));
    // 110 is the right edge of the first rectangle and the left edge of the second, so neighbours
    // that touch never both claim a point.
    EXPECT_EQ(sw.PointToClickRectValue(nullptr, YPoint{110, 100}, 1, 0, 0), 1);  // left and top inclusive
    sw.ClearClickRects();
    EXPECT_EQ(sw.PointToClickRectValue(nullptr, YPoint{105, 105}, 1, 0, 0), -1);
}

// The needle has the lit colour when it points at the light and the unlit one when it points away.
// At 60 degrees off, the lit share is (1 + cos 60) / 2 = 0.75, so red is 250 * 0.75 + 50 * 0.25 =
// 200.
TEST(DrawDial, NeedleAngleAndLight)
{
    struct Case {
        const char* why;
        long direction, minimum, maximum;
        float value;
        long light;
        YPoint inner, outer;
        YColor color;
    };
    const YColor lit = {250, 200, 150, 0};
    const YColor unlit = {50, 40, 30, 0};
    // Rectangle 10,10 .. 70,70: origin (30, 30) -> centre (40, 40), inner 10, outer 20.
    const Case cases[] = {
        {"middle points up, lit from above", 4, 30, 330, 0.5f, 180, {40, 30}, {40, 20}, lit},
        {"middle points up, light below", 4, 30, 330, 0.5f, 0, {40, 30}, {40, 20}, unlit},
        {"value 0 at 90 points left", 4, 90, 270, 0.0f, 90, {30, 40}, {20, 40}, lit},
        {"counter-clockwise 330..30 at 0.5 passes the top", 8, 330, 30, 0.5f, 180, {40, 30}, {40, 20}, lit},
        {"counter-clockwise 30..330 at 0.5 passes the bottom", 8, 30, 330, 0.5f, 180, {40, 50}, {40, 60}, unlit},
        {"light 60 degrees off: three quarters", 4, 30, 330, 0.5f, 120, {40, 30}, {40, 20}, {200, 160, 120, 0}},
    };
    for (const Case& c : cases) {
        YDrawDial dial(nullptr, YRect{10, 10, 70, 70}, 0);
        dial.SetDirection(c.direction);
        dial.SetMinMaxDegree(c.minimum, c.maximum);
        dial.SetDistance(10, 20);
        dial.SetLightDegree(c.light);
        dial.SetColor(lit, unlit);
        dial.SetValue(c.value);
        YPoint inner, outer;
        YColor color;
        dial.GetNeedle(inner, outer, color, false);
        EXPECT_EQ(inner, c.inner) << c.why;
        EXPECT_EQ(outer, c.outer) << c.why;
        EXPECT_TRUE(QRP_SameColor(color, c.color))
            << c.why << ": " << int(color.red) << "," << int(color.green) << "," << int(color.blue);
    }
}

TEST(DrawDial, DrawsTheBackgroundThenTheNeedle)
{
    YBitmap back(new FakeBitmapImp("back"));
    YDrawDial* dial = YDrawDial::Create(nullptr, YRect{10, 10, 70, 70}, 0, &back, YPoint{3, 4}, 10, 20, 180,
                                        kQRP_WhiteColor, kQRP_BlackColor, 2, 0, 4, 30, 330, 30, 30);
    dial->SetValue(0.5f);
    RecordingCanvasImp imp;
    YOnscreenCanvas canvas(&imp);
    dial->DoDraw(&canvas, 0);
    // The background has to come before the line, or it would paint over the needle.
    EXPECT_EQ(imp.Log(), (std::vector<std::string>{"clip 10,10,70,70", "bitmapCopy 10,10,70,70 @3,4",
                                                   "color 255,255,255 a255", "pen 2", "style 0", "moveTo 40,30",
                                                   "lineTo 40,20"}));

    // Disabled: the disabled line in the disabled colours, over the disabled background.
    dial->SetDisableColor(kQRP_GrayColor, kQRP_BlackColor);
    dial->SetDisableLineInfo(kQRP_WhiteColor, 1, 1);
    dial->SetCanvasEnabled(false);
    imp.Log().clear();
    dial->DoDraw(&canvas, 0);
    // No bitmapCopy appears: the background given to Create belongs to the normal look, and the
    // test sets none for the disabled one.
    EXPECT_EQ(imp.Log(), (std::vector<std::string>{"clip 10,10,70,70", "color 128,128,128 a255", "pen 1",
                                                   "style 1", "moveTo 40,30", "lineTo 40,20"}));
    delete dial;
}

TEST(AnimDial, FrameRoundsTheValueOverTheStrip)
{
    YBitmap strip(new FakeBitmapImp("strip", 20, 100));
    YAnimDial* dial = YAnimDial::Create(nullptr, YRect{0, 0, 20, 20}, 0, &strip, 5, 20, kQRP_Point00, 4, 30, 330,
                                        10, 10);
    for (auto [value, frame] : {std::pair<float, long>{0.0f, 0}, {0.12f, 0}, {0.13f, 1}, {0.5f, 2}, {1.0f, 4}}) {
        dial->SetValue(value);
        EXPECT_EQ(FrameDrawn(dial, 20), frame) << value;
    }
    delete dial;

    YAnimRotarySwitch* sw = YAnimRotarySwitch::Create(nullptr, YRect{0, 0, 20, 20}, 0, &strip, 4, 20,
                                                      kQRP_Point00, 4, 30, 330, 10, 10, nullptr, 0);
    sw->SetResolution(0.25f);
    sw->SetValue(2.0f / 3);
    EXPECT_EQ(FrameDrawn(sw, 20), 2);
    delete sw;
}

} // namespace
