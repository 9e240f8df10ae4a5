// The controls' value maps as pure functions: dial angles, values and
// frames; fader positions and values; meter segment counts against an
// oracle over every 16-bit value; the meter block offsets; wheel steps;
// popup placement; the menu's shortcut text.
#include "CMenuStyle.h"
#include "DialMath.h"
#include "FaderMath.h"
#include "MeterSegments.h"
#include "PopupPlacement.h"
#include "WheelSteps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace NS_DialMath;

// A dial of 28 x 28 pixels, centre (14, 14).
const QSize kDial(28, 28);

// Angles are in degrees with 0 straight up and positive values clockwise, so 3 o'clock is 90 and 9
// o'clock is -90.
struct DialRange {
    const char* name;
    int min;
    int max;
    double start;
    double end;
};
// Sweeps 180 degrees, which leaves the whole lower half as dead zone. kLevel sweeps 300 and leaves
// only 60 degrees around the bottom.
const DialRange kPan{"pan", -16, 16, -90.0, 90.0};
const DialRange kLevel{"level", 0, 127, -150.0, 150.0};

// Goes through both steps of a click: the position becomes an angle counted from the start of the
// sweep, and the angle becomes a value. For kLevel at (27, 14) that is 90 - (-150) = 240 degrees,
// then 240 x 127 / 300 = 101.6, rounded to 102.
int valueAt(const DialRange& r, const QPoint& p)
{
    const double s = span(r.start, r.end);
    return valueFromDegree(degreeFromPosition(p, kDial, r.start, s), r.min, r.max, s);
}

TEST(DialMathTest, ClicksMapToValuesAroundTheDial)
{
    struct Case {
        // A reference is enough, because kPan and kLevel live as long as the program.
        const DialRange& range;
        QPoint at;
        int value;
        const char* why;
    };
    // A click in the dead zone goes to the nearer end of the sweep, so one or a few pixels left or
    // right of the bottom decide between minimum and maximum.
    const Case cases[] = {
        {kPan, {14, 0}, 0, "straight up is the middle of -90..90"},
        {kPan, {10, 27}, -16, "dead zone, left of the bottom"},
        {kPan, {18, 27}, 16, "dead zone, right of the bottom"},
        {kPan, {0, 14}, -16, "9 o'clock is the start angle"},
        {kPan, {27, 14}, 16, "3 o'clock is the end angle"},
        {kLevel, {27, 14}, 102, "3 o'clock: round(240 x 127 / 300)"},
        {kLevel, {13, 27}, 0, "dead zone, left of the bottom"},
        {kLevel, {15, 27}, 127, "dead zone, right of the bottom"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.range.name) + ": " + c.why);
        EXPECT_EQ(valueAt(c.range, c.at), c.value);
    }
}

TEST(DialMathTest, ValueFromDegreeRoundsAndClampsToTheSweep)
{
    for (const DialRange& r : {kPan, kLevel}) {
        SCOPED_TRACE(r.name);
        const double s = span(r.start, r.end);
        // The odd step of 0.37 lands between values most of the time, so rounding is tested and
        // not just exact hits. A correctly rounded value is at most half a step from the exact
        // one; the 1e-9 allows for floating-point error at the halves.
        for (double d = 0.0; d <= s; d += 0.37) {
            const double exact = r.min + d * (r.max - r.min) / s;
            const int v = valueFromDegree(d, r.min, r.max, s);
            EXPECT_LE(std::abs(v - exact), 0.5 + 1e-9) << d;
        }
        // Angles before the start or past the end stop at the range's ends and do not wrap round.
        EXPECT_EQ(valueFromDegree(-40.0, r.min, r.max, s), r.min);
        EXPECT_EQ(valueFromDegree(s + 40.0, r.min, r.max, s), r.max);
        // Round trip through the angle of every value.
        for (int v = r.min; v <= r.max; ++v)
            EXPECT_EQ(valueFromDegree(degreeFromValue(v, r.min, r.max, s), r.min, r.max, s), v);
    }
    EXPECT_EQ(valueFromDegree(10.0, 5, 5, 300.0), 5) << "an empty range gives its minimum";
}

TEST(DialMathTest, DegreeModulateReducesIntoOneTurn)
{
    // The result lies from 0 up to but not including 360, for negative input as well: -725 + 3 x
    // 360 = 355.
    const std::pair<double, double> cases[] = {{0, 0}, {359.5, 359.5}, {360, 0}, {725, 5}, {-90, 270}, {-360, 0},
                                               {-725, 355}};
    for (const auto& [in, out] : cases)
        EXPECT_DOUBLE_EQ(degreeModulate(in), out) << in;
}

TEST(DialMathTest, FrameOfAValue)
{
    // disabled is the index of the strip's disabled frame, or -1 if it has none. Such a frame is
    // taken out of the frames that stand for values.
    struct Case {
        int value, min, max, frames, disabled, frame;
        const char* why;
    };
    // The offset from min is divided by the range per frame and truncated: pan centre is 16 / (32
    // / 121) = 60.5, so frame 60. At the maximum the quotient is 121, one past the end, and has to
    // be limited to 120.
    const Case cases[] = {
        {0, -16, 16, 121, -1, 60, "pan centre"},
        {-16, -16, 16, 121, -1, 0, "pan minimum"},
        {16, -16, 16, 121, -1, 120, "pan maximum: the last frame, not past it"},
        {0, 0, 127, 121, -1, 0, "level minimum"},
        {127, 0, 127, 121, -1, 120, "level maximum"},
        {64, 0, 127, 121, -1, 60, "64 / (127 / 121) = 60.97"},
        {0, 0, 127, 121, 0, 1, "a disabled frame 0 moves the value frames up by one"},
        {127, 0, 127, 121, 0, 120, "... up to the last"},
        {127, 0, 127, 121, 120, 119, "a disabled last frame is never a value frame"},
        {3, 3, 3, 121, -1, 0, "an empty range shows the first frame"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frameIndex(c.value, c.min, c.max, c.frames, c.disabled), c.frame) << c.why;
}

TEST(DialMathTest, LinearSensitivityByRange)
{
    // Value steps per pixel of linear dragging. The pairs sit on both sides of the limits 8, 16
    // and 32. At each of those limits the full range takes 64 pixels, for example 16 / 0.25.
    const std::pair<int, double> cases[] = {{1, 0.125}, {8, 0.125}, {9, 0.25}, {16, 0.25}, {17, 0.5},
                                            {32, 0.5},  {33, 1.0},  {127, 1.0}};
    for (const auto& [range, s] : cases)
        EXPECT_DOUBLE_EQ(linearSensitivity(range), s) << range;
}

// min + p R / T and (v - min) T / R, rounded half up, in exact arithmetic.
int64_t roundedRatio(int64_t num, int64_t den) { return (2 * num + den) / (2 * den); }

// Checks every position and every value of each range against whole-number arithmetic, so the
// expected result carries no floating-point rounding of its own.
TEST(FaderMathTest, PositionsAndValuesRoundToTheNearest)
{
    struct Range {
        int min, max, travel;
    };
    // Covers one pixel per value, more pixels than values, fewer pixels than values and a negative
    // minimum. Halves go up: position 20 of 40 over 0..127 is 63.5, and roundedRatio gives (5080 +
    // 40) / 80 = 64.
    const Range ranges[] = {{0, 127, 127}, {0, 127, 135}, {0, 127, 40}, {0, 69, 200}, {-16, 16, 90},
                            {0, 1000, 7}};
    for (const Range& r : ranges) {
        SCOPED_TRACE(testing::Message() << r.min << ".." << r.max << " over " << r.travel);
        // Kept in 64 bits so the products are too. The minimum is added only after rounding,
        // because roundedRatio relies on truncating division, which rounds as intended only when
        // the numerator is not negative.
        const int64_t R = r.max - r.min;
        for (int p = 0; p <= r.travel; ++p)
            ASSERT_EQ(NS_FaderMath::valueFromPos(p, r.min, r.max, r.travel), r.min + roundedRatio(p * R, r.travel))
                << "position " << p;
        for (int v = r.min; v <= r.max; ++v)
            ASSERT_EQ(NS_FaderMath::posFromValue(v, r.min, r.max, r.travel),
                      roundedRatio((v - r.min) * int64_t(r.travel), R))
                << "value " << v;
    }
}

// Input beyond either end is limited to that end. A travel of 0 or an empty range would mean
// dividing by zero, so these give the minimum value and position 0.
TEST(FaderMathTest, OutsideTheTravelOrRange)
{
    EXPECT_EQ(NS_FaderMath::valueFromPos(-5, 0, 127, 127), 0);
    EXPECT_EQ(NS_FaderMath::valueFromPos(500, 0, 127, 127), 127);
    EXPECT_EQ(NS_FaderMath::valueFromPos(10, 0, 127, 0), 0) << "no travel";
    EXPECT_EQ(NS_FaderMath::posFromValue(-1, 0, 127, 127), 0);
    EXPECT_EQ(NS_FaderMath::posFromValue(128, 0, 127, 127), 127);
    EXPECT_EQ(NS_FaderMath::posFromValue(5, 5, 5, 127), 0) << "empty range";
    // A range wider than 19 bits is scaled down before multiplying.
    EXPECT_EQ(NS_FaderMath::posFromValue(1 << 29, 0, 1 << 30, 100), 50);
}

// The oracle: the number of thresholds at or below the value.
unsigned short countAtOrBelow(const uint16_t* table, int size, unsigned value)
{
    unsigned short n = 0;
    // Looks at every entry and adds 1 for each that is at or below the value, so the count does
    // not depend on the table being sorted. A value equal to a threshold counts.
    for (int i = 0; i < size; ++i)
        n += table[i] <= value;
    return n;
}

TEST(MeterSegmentsTest, EverySixteenBitValueAgainstTheOracle)
{
    // Compares the count from dsp_GetMeterSegNum with a plain scan of the same table. This proves
    // the lookup, not the numbers in the table; those are pinned by the tests that follow.
    for (int type = 0; type < kMeterTypeCount; ++type) {
        int size = 0;
        const uint16_t* table = NS_MeterSegments::table(type, &size);
        ASSERT_NE(table, nullptr);
        // v is wider than 16 bits on purpose: an unsigned short would wrap from 0xFFFF to 0 and
        // the loop would never end.
        for (unsigned v = 0; v <= 0xFFFF; ++v) {
            // More than any table's count here, so a call that returns 0 without setting count is
            // caught.
            unsigned short count = 99;
            ASSERT_EQ(dsp_GetMeterSegNum(type, static_cast<unsigned short>(v), &count), 0);
            ASSERT_EQ(count, countAtOrBelow(table, size, v)) << "type " << type << " value " << v;
        }
    }
}

TEST(MeterSegmentsTest, ThresholdsOfEachType)
{
    struct Case {
        int type;
        unsigned short value;
        unsigned short count;
    };
    // Values on both sides of a threshold, such as 2025 and 2026 for the first one of type 0. The
    // last segment of each type lights only from 32768.
    const Case cases[] = {
        {0, 2025, 0}, {0, 2026, 1}, {0, 8168, 28}, {0, 8169, 29}, {0, 32767, 29}, {0, 32768, 30}, {0, 65535, 30},
        {1, 8169, 36}, {1, 32768, 37}, {2, 7196, 33}, {2, 8169, 52}, {2, 32768, 53},
    };
    for (const Case& c : cases) {
        unsigned short count = 0;
        dsp_GetMeterSegNum(c.type, c.value, &count);
        EXPECT_EQ(count, c.count) << "type " << c.type << " value " << c.value;
    }
    // One less than the largest count of each type: the entry at 32768 is left out, so type 0
    // gives 29, the count already reached at 8169.
    EXPECT_EQ(NS_MeterSegments::topCount(0), 29);
    EXPECT_EQ(NS_MeterSegments::topCount(1), 36);
    EXPECT_EQ(NS_MeterSegments::topCount(2), 52);
}

// Thresholds where a table's dB step changes, by number: the oracle above
// reads the same tables, so only numbers written out catch a wrong one.
TEST(MeterSegmentsTest, ThresholdsAreTheirNumbers)
{
    struct Case {
        int type;
        int index;
        uint16_t threshold;
    };
    // One below threshold number i exactly i segments are lit, and at the threshold i + 1. For {0,
    // 6, 4483} that is 6 at 4482 and 7 at 4483.
    const Case cases[] = {
        {0, 0, 2026}, {0, 6, 4483}, {0, 12, 6326}, {0, 14, 6736}, {0, 18, 7145}, {0, 28, 8169}, {0, 29, 32768},
        {1, 3, 3255}, {1, 4, 3562}, {1, 7, 4483}, {1, 13, 5712}, {1, 14, 5865}, {1, 17, 6326}, {1, 35, 8169},
        {1, 36, 32768},
        {2, 2, 2845}, {2, 3, 3050}, {2, 7, 3869}, {2, 8, 4022}, {2, 23, 6326}, {2, 31, 7145}, {2, 32, 7196},
        {2, 51, 8169}, {2, 52, 32768},
    };
    for (const Case& c : cases) {
        unsigned short below = 99, at = 99;
        dsp_GetMeterSegNum(c.type, c.threshold - 1, &below);
        dsp_GetMeterSegNum(c.type, c.threshold, &at);
        EXPECT_EQ(below, c.index) << "type " << c.type << " threshold " << c.threshold;
        EXPECT_EQ(at, c.index + 1) << "type " << c.type << " threshold " << c.threshold;
    }
}

// Every threshold below over on the meters' scale: 102.4 per dB, 0 dB at
// 8169, in the steps each type shows. The tables round within 1.2.
TEST(MeterSegmentsTest, ThresholdsLieOnTheDecibelScale)
{
    // One stretch of the scale: add step until upTo is reached. The next stretch goes on from
    // there, so the order of the entries matters.
    struct Steps {
        double step;
        double upTo;
    };
    const std::vector<Steps> types[kMeterTypeCount] = {
        {{4, -36}, {3, -18}, {2, -14}, {1, 0}},
        {{4, -48}, {3, -36}, {2, -24}, {1.5, -18}, {1, 0}},
        {{4, -52}, {2, -42}, {1.5, -18}, {1, -10}, {0.5, 0}},
    };
    for (int type = 0; type < kMeterTypeCount; ++type) {
        // Rebuilds the list of dB marks from the bottom. Type 0 gets 1 mark at -60, then 6 + 6 + 2
        // + 14 more, which makes 29.
        std::vector<double> dbs{-60};
        for (const Steps& s : types[type]) {
            // The small margin stops the loop once upTo is reached, so a tiny rounding error
            // cannot add a step too many.
            while (dbs.back() < s.upTo - 1e-9)
                dbs.push_back(dbs.back() + s.step);
        }
        int size = 0;
        const uint16_t* table = NS_MeterSegments::table(type, &size);
        // The table has one entry more than the dB marks, the one at 32768, which is off this
        // scale and is checked by itself at the end.
        ASSERT_EQ(static_cast<int>(dbs.size()), size - 1) << "type " << type;
        // For example, index 6 of type 0 is -36 dB: 8169 - 3686.4 = 4482.6, and the table holds
        // 4483.
        for (int i = 0; i + 1 < size; ++i)
            EXPECT_NEAR(table[i], 8169 + dbs[i] * 102.4, 1.25) << "type " << type << " index " << i;
        EXPECT_EQ(table[size - 1], 32768) << "type " << type;
    }
}

TEST(MeterSegmentsTest, AnUnknownTypeCountsNothing)
{
    // Starts at 7 so that the 0 below proves the call clears the count even when it fails. A
    // caller that ignores the return code then lights nothing.
    unsigned short count = 7;
    EXPECT_EQ(dsp_GetMeterSegNum(3, 40000, &count), static_cast<int32_t>(0x80000000u));
    EXPECT_EQ(count, 0);
}

TEST(MeterSegmentsTest, IndexTablePairsAreDistinctAndInsideTheBlock)
{
    // A few fixed pairs, because the loop below only proves that entries do not overlap and would
    // accept a table with two of them swapped.
    const std::pair<int, int> named[] = {{0, 0}, {15, 30}, {16, 36}, {23, 50}, {24, 32}, {25, 34}, {26, 52}, {31, 62}};
    for (const auto& [index, offset] : named)
        EXPECT_EQ(stripChToMeterDataIndex[index], offset) << index;
    std::vector<bool> used(64, false);
    for (int i = 0; i < kMeterIndexCount; ++i) {
        const int o = stripChToMeterDataIndex[i];
        // Each index owns two neighbouring words, starting at an even offset. These are ASSERTs
        // since used[o] and used[o + 1] are accessed next and must lie inside the 64 entries.
        ASSERT_EQ(o % 2, 0);
        ASSERT_LT(o + 1, 64);
        EXPECT_FALSE(used[o]) << "index " << i << " shares words";
        used[o] = used[o + 1] = true;
    }
}

TEST(WheelStepsTest, SmallDeltasAddUpAndNeverCountTheOtherWay)
{
    struct Case {
        std::vector<int> deltas;
        std::vector<int> steps;
    };
    // A full step is 120. What is left over carries to the next event: 200 gives one step and
    // leaves 80, then 40 makes 120 and gives the second. In {90, -30, 60} the sum goes 90, 60,
    // 120, so only the last event counts.
    const Case cases[] = {
        {{120, 120}, {1, 1}},
        {{60, 60}, {0, 1}},
        {{-60, -60}, {0, -1}},
        {{-60, 60}, {0, 0}},
        {{90, -30, 60}, {0, 0, 1}},
        {{240, -120}, {2, -1}},
        {{200, 40}, {1, 1}},
    };
    for (const Case& c : cases) {
        // take updates this in place, so it must live across the events of one case and start at 0
        // for the next.
        int remainder = 0;
        for (size_t i = 0; i < c.deltas.size(); ++i)
            EXPECT_EQ(NS_WheelSteps::take(remainder, c.deltas[i]), c.steps[i]) << "event " << i;
    }
}

TEST(PopupPlacementTest, OverhangsAreTakenBack)
{
    const QRect screen(0, 0, 800, 600);
    struct Case {
        QRect popup;
        QPoint shift;
        const char* why;
    };
    // The shift is what must be added to the popup's position. At x = 700 and 200 wide it ends at
    // 900, 100 past the area, hence -100. A popup wider than the area cannot fit on both sides, so
    // the left edge wins and the right one sticks out.
    const Case cases[] = {
        {{100, 100, 200, 100}, {0, 0}, "inside"},
        {{700, 100, 200, 100}, {-100, 0}, "right edge onto the area's right"},
        {{100, 550, 200, 100}, {0, -50}, "bottom edge onto the area's bottom"},
        {{-30, -20, 200, 100}, {30, 20}, "left and top edges"},
        {{700, 550, 200, 100}, {-100, -50}, "corner"},
        {{-50, 0, 900, 100}, {50, 0}, "wider than the area: the left edge on the area"},
        {{600, 100, 200, 100}, {0, 0}, "touching the right edge"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NS_PopupPlacement::shiftIntoArea(c.popup, screen), c.shift) << c.why;
}

TEST(MenuStyleTextTest, BackspaceIsShownAsDelOnlyWhereItWas)
{
    // Only the exact word Backspace is replaced, with any modifier in front kept. The match is
    // case-sensitive, and text without it, even an empty one, passes through unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"Ctrl+Backspace", "Ctrl+Del (BS)"},
        {"Backspace", "Del (BS)"},
        {"Ctrl+Z", "Ctrl+Z"},
        {"", ""},
        {"backspace", "backspace"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(CMenuStyle::shortcutText(in), QString(out)) << in;
}

}  // namespace
