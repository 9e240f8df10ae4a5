/*
 * Exercises MyVuMater through its public calls, a block at a time. Block announces a length and
 * then feeds just that many samples, so on return the block has ended and its level and peak are
 * published. Tests of missing, overlong or caller-counted blocks feed the samples themselves. Each
 * test has its own meters, so no hold or filter state passes between them.
 */
#include "framework/dsp/vumeter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

void Block(MyVuMater& m, std::initializer_list<double> samples)
{
    m.setSampleframes(long(samples.size()));
    for (double x : samples)
        m.setValue(x);
}

TEST(VuMeter, PeakRisesAtOnceAndFallsByEightPercent)
{
    MyVuMater m(48000.0);
    Block(m, {1.0, -0.5, 0.25, 0.0});
    EXPECT_DOUBLE_EQ(m.getPeak(), 1.0);
    Block(m, {0.5, 0.1, 0.0, 0.2});
    // The fall is 8 % of the difference: 1.0 + (0.5 - 1.0) * 0.08 = 0.96.
    EXPECT_DOUBLE_EQ(m.getPeak(), 0.96);
}

TEST(VuMeter, NegativeSamplesCountByMagnitude)
{
    MyVuMater m;
    Block(m, {-0.6, -0.6, -0.6});
    EXPECT_DOUBLE_EQ(m.getPeak(), 0.6);
    MyVuMater n;
    Block(n, {-1.5, -1.5});
    EXPECT_DOUBLE_EQ(n.getPeak(), 1.5);
}

TEST(VuMeter, ExtraSamplesAfterTheBlockEndAreIgnored)
{
    MyVuMater m;
    m.setSampleframes(2);
    m.setValue(0.3);
    m.setValue(0.3);
    const double level = m.getLevel();
    // The countdown goes from 0 to -1 here, so nothing is published.
    m.setValue(0.9);
    EXPECT_EQ(m.getLevel(), level);
    EXPECT_DOUBLE_EQ(m.getPeak(), 0.3);
    EXPECT_GT(level, 0.0);
}

TEST(VuMeter, NoOutputBeforeABlockLength)
{
    MyVuMater m;
    // With no setSampleframes the countdown starts at 0 and the first sample takes it to -1, so it
    // does not meet the 0 that ends a block.
    for (int i = 0; i < 100; ++i)
        m.setValue(1.0);
    EXPECT_EQ(m.getLevel(), 0.0);
    EXPECT_EQ(m.getPeak(), 0.0);
}

TEST(VuMeter, CountedFormsNeverDivideByZero)
{
    MyVuMater m;
    m.setValue(0.5, 0); // a block of one sample with nothing left to count
    EXPECT_TRUE(std::isfinite(m.getLevel()));
    EXPECT_DOUBLE_EQ(m.getPeak(), 0.5);
    m.setValueQ(0.25, 0);
    EXPECT_TRUE(std::isfinite(m.getLevel()));
    // A counted block of 3 samples ends at left == 0.
    m.setValue(0.2, 2);
    m.setValue(0.2, 1);
    m.setValue(0.2, 0);
    EXPECT_TRUE(std::isfinite(m.getLevel()));
}

TEST(VuMeter, UpDownFormWorksWithoutAFallCutoff)
{
    MyVuMater m;
    m.setSampleframes(64);
    for (int i = 0; i < 64; ++i)
        m.setValueUpDown(i < 32 ? 1.0 : 0.0);
    EXPECT_TRUE(std::isfinite(m.getLevel()));
    EXPECT_GT(m.getLevel(), 0.0);
}

TEST(VuMeter, SteadySineLevelApproachesRms)
{
    MyVuMater m(20.0, 48000.0);
    const double pi = 3.141592653589793;
    double t = 0;
    // 480 samples hold ten whole cycles of 1000 Hz at 48000, and 200 blocks give the 20 Hz
    // smoothing two seconds to settle. t runs on across blocks to keep the sine unbroken.
    for (int block = 0; block < 200; ++block) {
        m.setSampleframes(480);
        for (int i = 0; i < 480; ++i, t += 1.0)
            m.setValue(std::sin(2.0 * pi * 1000.0 * t / 48000.0));
    }
    EXPECT_NEAR(m.getLevel(), std::sqrt(0.5), 0.01);
}

TEST(VuMeter, ClearKeepsOutputsUntilTheNextBlock)
{
    MyVuMater m;
    Block(m, {0.8});
    m.clearVu();
    EXPECT_EQ(m.getHold(), 0.0);
    EXPECT_DOUBLE_EQ(m.getPeak(), 0.8);
    EXPECT_DOUBLE_EQ(m.peakDCF(0.5), 0.5);
    // peakDCF works on hold alone: it jumped from 0 to 0.5 and now falls by 0.5 * 0.08 to 0.46.
    EXPECT_DOUBLE_EQ(m.peakDCF(0.0), 0.46);
}

} // namespace

namespace {

// The peak-only feed gives the peaks of the full one, block after block,
// extra samples and a short block included.
TEST(VuMeter, PeakOnlyFeedGivesTheSamePeaks)
{
    MyVuMater full(48000.0), peak(48000.0);
    uint32_t seed = 3;
    const long blocks[] = {64, 64, 1, 300, 64, 7};
    for (long n : blocks) {
        full.setSampleframes(n);
        peak.setSampleframes(n);
        for (long i = 0; i < n + (n == 7 ? 3 : 0); ++i) {
            // The fixed seed makes the noise repeatable. Dividing by 2^31 gives [-1, 1); one
            // sample in 50 keeps its full size, so the block maximum often comes from a single
            // sample.
            seed = seed * 1664525u + 1013904223u;
            const double x = double(int32_t(seed)) / 2147483648.0 * (i % 50 == 0 ? 1.0 : 0.3);
            full.setValue(x);
            peak.setPeakValue(x);
        }
        EXPECT_EQ(full.getPeak(), peak.getPeak()) << "block of " << n;
    }
    EXPECT_EQ(0.0, peak.getLevel());
}

} // namespace
