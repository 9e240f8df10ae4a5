/*
 * Checks the reverb's display model without a window: the conversion between parameter indices and
 * handle times, the sampled envelopes and the reverb-time curve, and the limits of the setters.
 * Most tests set indices on a shape and read the results from it or from the line of its current
 * type. For envelopes, the time span and the number of points are set first, and the caller's
 * buffer holds that many floats. The last test covers the coordinate maps that give the graph its
 * depth.
 */
#include "AxisConv.h"
#include "RevShape.h"

#include "ZQ_Aurel/ReverbConv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

TEST(RevLineTest, EnvelopeTablesHaveOneEntryPerMillisecond)
{
    struct Case {
        int16_t type;
        int64_t length;
    };
    // Type and table length; at one entry per millisecond the hall's table covers 1909 ms.
    const Case kCases[] = {{0, 1909}, {1, 517}, {2, 2113}};
    RevShape shape;
    for (const Case& c : kCases) {
        const RevLine& line = shape.LineOf(c.type);
        EXPECT_EQ(line.GetTableLength(), c.length) << "type " << c.type;
        for (int64_t i = 0; i < line.GetTableLength(); ++i)
            ASSERT_TRUE(std::isfinite(line.GetTable()[i])) << "type " << c.type << " entry " << i;
        // Entry 0 continues the slope of entries 1 and 2.
        const float* t = line.GetTable();
        // The first entry is extrapolated in a straight line: with t[1] = -1 and t[2] = -1.5 it
        // would be -0.5.
        EXPECT_FLOAT_EQ(t[0], t[1] - (t[2] - t[1]));
    }
}

// Every reverb-time index survives handle time -> index, for each type, at
// room sizes below, at and above the reference and with a delay.
TEST(RevLineTest, ReverbTimeHandleRoundTripsEveryIndex)
{
    RevShape shape;
    const int16_t kRoomSizes[] = {0, 7, 15, 19, 30, 31};
    const int16_t kDelays[] = {0, 64, 127};
    for (int16_t type = 0; type < 3; ++type) {
        // Line() gives the line of the current type, so the type is set before the other values
        // and the line is fetched again after each change.
        shape.SetReverbType(type);
        for (int16_t room : kRoomSizes)
            for (int16_t delay : kDelays) {
                shape.SetRoomSize(room);
                shape.SetInitialDelay_param(delay);
                for (int16_t i = 0; i < 70; ++i) {
                    shape.SetReverbTime_param(i);
                    const RevLine& line = shape.Line();
                    // The result must match exactly: an index off by one would make a handle
                    // change its parameter when merely picked up.
                    ASSERT_EQ(line.GetReverbTimeParam(line.GetReverbTimeEditNob()), i)
                        << "type " << type << " room " << room << " delay " << delay;
                }
            }
    }
}

TEST(RevLineTest, DecayHandleRoundTripsBelowTheCap)
{
    RevShape shape;
    for (int16_t type = 0; type < 3; ++type) {
        shape.SetReverbType(type);
        shape.SetInitialDelay_param(20);
        for (int16_t d = 0; d < 64; ++d) {
            shape.SetDecay(d);
            const RevLine& line = shape.Line();
            float lo, hi;
            line.GetDecayTimeMinMax(lo, hi);
            // The decay point is capped at 0.4 of the reverb time.
            if (line.GetDecayPoint() >= 0.4f * line.GetActualTime() * 0.999f)
                continue;
            // Capped points are skipped because several indices then share one handle time and
            // can't be told apart. The factor 0.999 allows for rounding at the cap.
            EXPECT_EQ(line.GetDecayParam(line.GetDecayEditNob()), d) << "type " << type;
        }
    }
}

// A handle dragged to or left of the initial delay gives each parameter's
// lowest index, never a NaN conversion.
TEST(RevLineTest, TimesAtOrBeforeTheInitialDelayGiveTheMinimumIndex)
{
    RevShape shape;
    shape.SetInitialDelay_param(127); // 200 ms
    const RevLine& line = shape.Line();
    const float delay = line.GetInitialDelay();
    // Exactly at the delay, just before it, at zero and far to the left.
    for (float t : {delay, delay - 0.5f, 0.0f, -1000.0f}) {
        EXPECT_EQ(line.GetDecayParam(t), 0) << t;
        EXPECT_EQ(line.GetRoomSizeParam(t), 0) << t;
        EXPECT_EQ(line.GetRoomSizeParam_Float(t), 0.0f) << t;
        EXPECT_EQ(line.GetReverbTimeParam(t), 0) << t;
        // The ratios begin at index 1, not 0, as their setters do.
        EXPECT_EQ(line.GetHighRatioParam(t), 1) << t;
        EXPECT_EQ(line.GetLowRatioParam(t), 1) << t;
    }
    EXPECT_EQ(line.GetInitialDelayParam(-5.0f), 0);
}

TEST(RevShapeTest, FlatShelvesGiveAFlatReverbTimeCurve)
{
    RevShape shape;
    // Index 10 on both ratios leaves the bands at the plain reverb time, so the curve should be
    // level.
    shape.SetHighRatio_param(10);
    shape.SetLowRatio_param(10);
    shape.SetInitialDelay_param(10);
    std::vector<float> curve(90);
    shape.GetReverbTimeCurve(curve.data(), 90);
    // The curve contains the initial delay as well as the reverb time.
    const float expected = shape.Line().GetActualTime() + shape.Line().GetInitialDelay();
    for (float v : curve)
        EXPECT_NEAR(v, expected, expected * 1e-4f);
}

// High Ratio shortens the top of the curve and the 10 kHz layer, not the
// 100 Hz one; Low Ratio above 1 lengthens the bottom.
TEST(RevShapeTest, ShelvesShapeTheirOwnBands)
{
    RevShape shape;
    shape.SetTimeSpan(4000);
    shape.SetNumPoints(280);
    std::vector<float> flat100(280), flat10k(280);
    // Taken with the ratios of a new shape, as the reference for the two comparisons at the end.
    shape.GetEnvelopeLine(kRevBand100Hz, flat100.data());
    shape.GetEnvelopeLine(kRevBand10kHz, flat10k.data());

    // One ratio goes below the neutral index 10 and the other above it, so the two ends of the
    // curve move in opposite directions.
    shape.SetHighRatio_param(2);
    shape.SetLowRatio_param(14);
    std::vector<float> curve(90), low(280), high(280);
    shape.GetReverbTimeCurve(curve.data(), 90);
    // Entry 45 is the middle of the 90, between the two shelves.
    EXPECT_GT(curve.front(), curve[45]);
    EXPECT_LT(curve.back(), 0.5f * curve[45]);

    shape.GetEnvelopeLine(kRevBand100Hz, low.data());
    shape.GetEnvelopeLine(kRevBand10kHz, high.data());
    const size_t late = 200; // ~2.9 s
    // The top band has to fall clearly, by more than 3, while the bottom one may not drop at all.
    EXPECT_LT(high[late], flat10k[late] - 3.0f);
    EXPECT_GE(low[late], flat100[late]);
}

TEST(RevShapeTest, EnvelopeStaysSilentBeforeTheDelayAndFallsAfterwards)
{
    RevShape shape;
    shape.SetTimeSpan(1000);
    shape.SetNumPoints(280);
    shape.SetInitialDelay_param(127);
    std::vector<float> v(280);
    shape.GetEnvelopeLine(kRevBand1kHz, v.data());
    // The first sample lies before the delay, so it holds the silent level.
    const float floor = v[0];
    EXPECT_FLOAT_EQ(v[10], floor); // 36 ms, inside the 200 ms delay
    EXPECT_GT(*std::max_element(v.begin(), v.end()), floor + 40.0f);
    // Samples are 1000 / 280 = 3.57 ms apart, so these two lie at about 357 and 964 ms, both after
    // the delay.
    EXPECT_GT(v[100], v[270]);
}

TEST(RevShapeTest, DecayHandleSitsOnTheSampleGridAfterTheDelay)
{
    RevShape shape;
    shape.SetTimeSpan(500);
    shape.SetNumPoints(280);
    // The step between samples, about 1.79 ms.
    const double dt = 500.0 / 280;
    for (int16_t decay : {0, 30, 63}) {
        shape.SetDecay(decay);
        shape.SetInitialDelay_param(100);
        const float nob = shape.GetDecayEditNob();
        const double steps = nob / dt;
        // The handle's time must be a whole number of steps, apart from float rounding.
        EXPECT_NEAR(steps, std::round(steps), 1e-3);
        // The handle keeps at least three steps from the one holding the delay: a delay of 90 ms
        // is step 50, so the earliest place is step 53, about 94.6 ms.
        EXPECT_GE(nob + 1e-3, (std::trunc(shape.Line().GetInitialDelay() / dt) + 3) * dt);
    }
}

TEST(RevShapeTest, SettersLimitTheirRanges)
{
    RevShape shape;
    struct Case {
        const char* name;
        // Setter and getter are member pointers, so one loop can test every parameter.
        void (RevShape::*set)(int16_t);
        int16_t (RevShape::*get)() const;
        int16_t lo, hi;
    };
    const Case kCases[] = {
        {"type", &RevShape::SetReverbType, &RevShape::GetReverbType, 0, 2},
        {"time", &RevShape::SetReverbTime_param, &RevShape::GetReverbTime, 0, 69},
        {"delay", &RevShape::SetInitialDelay_param, &RevShape::GetInitialDelay, 0, 127},
        {"decay", &RevShape::SetDecay, &RevShape::GetDecay, 0, 63},
        {"room", &RevShape::SetRoomSize, &RevShape::GetRoomSize, 0, 31},
        {"diffusion", &RevShape::SetDiffusion, &RevShape::GetDiffusion, 0, 10},
        {"mix", &RevShape::SetMix, &RevShape::GetMix, 1, 127},
        {"hpf", &RevShape::SetHPF_param, &RevShape::GetHPF, 0, 52},
        {"lpf", &RevShape::SetLPF_param, &RevShape::GetLPF, 34, 60},
        {"high ratio", &RevShape::SetHighRatio_param, &RevShape::GetHighRatio, 1, 10},
        {"low ratio", &RevShape::SetLowRatio_param, &RevShape::GetLowRatio, 1, 14},
        {"low freq", &RevShape::SetLowFreq_param, &RevShape::GetLowFreq, 1, 59},
    };
    // -5 and 500 lie outside all the ranges, so each setter has to stop at its own lower and upper
    // limit.
    for (const Case& c : kCases) {
        (shape.*c.set)(-5);
        EXPECT_EQ((shape.*c.get)(), c.lo) << c.name;
        (shape.*c.set)(500);
        EXPECT_EQ((shape.*c.get)(), c.hi) << c.name;
    }
}

TEST(AxisConvTest, FloorAndWallMapsOfTheGraph)
{
    AxisConv floor;
    // The floor slants: each pixel of depth moves a point one to the right, so (200, 248) at depth
    // 45 becomes (245, 248).
    floor.SetAxisX(int64_t(39), 293, 319, 203, 39, 293, 129, 203, 280);
    floor.SetE(0);
    AxisConv wall;
    // The wall slants the other way: a point keeps its x and rises by its depth, so (84, 250)
    // becomes (84, 205).
    wall.SetAxisY(int64_t(39), 293, 129, 209, 39, 293, 129, 203, -84);
    wall.SetF(0);
    // Depth runs from the front edge, 0, to 89, the last pixel before the back edge at x = 129.
    for (int64_t i : {0, 1, 45, 89}) {
        for (int64_t x : {39, 200, 319}) {
            int64_t px = x, py = 293 - i;
            floor.GetPoint(px, py);
            EXPECT_EQ(px, x + i);
            EXPECT_EQ(py, 293 - i);
        }
        for (int64_t y : {209, 250, 293}) {
            int64_t px = 39 + i, py = y;
            wall.GetPoint(px, py);
            EXPECT_EQ(px, 39 + i);
            EXPECT_EQ(py, y - i);
        }
    }
}

} // namespace
