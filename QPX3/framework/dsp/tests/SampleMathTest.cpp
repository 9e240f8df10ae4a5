// The call-free logarithm and power against the library's, and the scan for
// samples that are not finite.
#include "framework/dsp/fastmath.h"
#include "framework/dsp/sampleguard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

// x grows by a constant factor so that the decades from 1e-300 to 1e300 get about the same number
// of points. The log error is absolute and the power error relative, because both then stand for a
// fixed number of decibels.
TEST(FastMath, LogAndPowerStayFarInsideAThousandthOfADecibel)
{
    double worstLog = 0, worstPow = 0;
    for (double x = 1e-300; x < 1e300; x *= 1.000731)
        worstLog = std::max(worstLog, std::fabs(FastLog10(x) - std::log10(x)));
    for (double y = -295; y < 295; y += 0.000917)
        worstPow = std::max(worstPow, std::fabs(FastPow10(y) / std::pow(10.0, y) - 1));
    EXPECT_LT(worstLog, 1e-9);  // 2e-8 dB
    EXPECT_LT(worstPow, 1e-9);
    // Exact where a gain computer meets them most.
    EXPECT_EQ(0.0, FastLog10(1.0));
    EXPECT_EQ(1.0, FastPow10(0.0));
    // Outside their ranges: finite and on the right side, never NaN.
    EXPECT_LT(FastLog10(0.0), -300);
    // 4.9e-324 is the smallest positive double, a subnormal whose true logarithm is about -323.3.
    EXPECT_LT(FastLog10(4.9e-324), -300);
    EXPECT_GT(FastPow10(1e9), 1e299);
    EXPECT_LT(FastPow10(-1e9), 1e-299);
    EXPECT_GE(FastPow10(-1e9), 0.0);
}

TEST(FastMath, PairFormsGiveTheScalarResultsBitForBit)
{
    // Lanes apart (a different value in each) over the ranges a gain
    // computer uses and beyond, including the clamps and exact powers of two.
    const double logs[] = {0.0316, 0.5, 0.70710678118654746, 0.70710678118654757, 1.0, 1.4142135623730951,
                           2.0, 3.1e7, 1e-300, 1e300, 1.7976931348623157e308};
    const double pows[] = {0.0, -0.0, 1.0, -1.3, 2.999, -12.5, 0.150515, 295.0, -295.0, 1e9, -1e9};
    // Compares bit patterns: unlike ==, it tells 0.0 from -0.0.
    auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    // Each table is crossed with itself, so its values meet in both lanes, 121 pairs per function.
    // A clamp or branch decided for the pair as a whole would show up here.
    for (double a : logs) {
        for (double b : logs) {
            const Double2 v = FastLog10(Double2{a, b});
            EXPECT_TRUE(same(FastLog10(a), v[0]) && same(FastLog10(b), v[1])) << a << " " << b;
        }
    }
    for (double x = 1e-6; x < 1e6; x *= 1.00173) {
        // The reciprocal puts logarithms of opposite sign in the two lanes.
        const Double2 v = FastLog10(Double2{x, 1.0 / x});
        ASSERT_TRUE(same(FastLog10(x), v[0]) && same(FastLog10(1.0 / x), v[1])) << x;
    }
    for (double a : pows) {
        for (double b : pows) {
            const Double2 v = FastPow10(Double2{a, b});
            EXPECT_TRUE(same(FastPow10(a), v[0]) && same(FastPow10(b), v[1])) << a << " " << b;
        }
    }
    for (double y = -40; y < 40; y += 0.000371) {
        const Double2 v = FastPow10(Double2{y, -y});
        ASSERT_TRUE(same(FastPow10(y), v[0]) && same(FastPow10(-y), v[1])) << y;
    }
}

TEST(FastMath, FourFloatFormsStayInsideATenThousandthOfADecibel)
{
    // Each lane its own value, over a detector's and a gain's ranges.
    double worstLog = 0, worstPow = 0;
    for (float x = 1e-30f; x < 1e30f; x *= 1.0007f) {
        const Float4 v = FastLog10(Float4{x, 2 * x, x / 3, 1.0f / x});
        // The references use the lane values after their rounding to float, so x / 3 is judged for
        // the number the lane really held.
        const double want[4] = {std::log10(double(x)), std::log10(2.0 * double(x)), std::log10(double(x / 3)),
                                std::log10(double(1.0f / x))};
        // Dividing by 1 + |want| makes the error absolute near a logarithm of 0 and relative for
        // large ones: at want = 30 the limit of 1e-6 allows 3.1e-5.
        for (int j = 0; j < 4; ++j)
            worstLog = std::max(worstLog, std::fabs(v[j] - want[j]) / (1.0 + std::fabs(want[j])));
    }
    // 10^37 and 10^-37 both fit a normal float (about 1.2e-38 to 3.4e38), so no lane should
    // overflow or turn subnormal in this sweep.
    for (float y = -37.0f; y < 37.0f; y += 0.000731f) {
        const Float4 v = FastPow10(Float4{y, -y, y / 2, y / 7});
        const double want[4] = {double(y), double(-y), double(y / 2), double(y / 7)};
        for (int j = 0; j < 4; ++j)
            worstPow = std::max(worstPow, std::fabs(v[j] / std::pow(10.0, want[j]) - 1));
    }
    EXPECT_LT(worstLog, 1e-6);
    EXPECT_LT(worstPow, 1e-5);  // 9e-5 dB
    EXPECT_EQ(0.0f, FastLog10(Float4{1.0f, 1.0f, 1.0f, 1.0f})[2]);
    EXPECT_EQ(1.0f, FastPow10(Float4{0.0f, 0.0f, 0.0f, 0.0f})[1]);
    // Beyond the power's range: held at its ends, finite and positive.
    const Float4 ends = FastPow10(Float4{-1e9f, 1e9f, -40.0f, 40.0f});
    EXPECT_GT(ends[0], 0.0f);
    EXPECT_LT(ends[0], 1e-37f);
    EXPECT_GT(ends[1], 1e37f);
    EXPECT_TRUE(std::isfinite(ends[1]));
    // -40 and -1e9 must give the same float, as must 40 and 1e9: past the range the result no
    // longer depends on the exponent.
    EXPECT_EQ(ends[0], ends[2]);
    EXPECT_EQ(ends[1], ends[3]);
}

TEST(SampleGuard, FirstNonFiniteFindsTheFirstBadSample)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // first is the index of the first NaN or infinity, or the length when there is none, so the
    // empty list expects 0. 1e-45f is subnormal yet finite. The last case puts the infinity after
    // eight good samples, where a scan in groups of four or eight would be in its remainder.
    const struct {
        std::vector<float> x;
        long first;
    } cases[] = {
        {{}, 0},
        {{0.f, 1.f, -1e38f, 1e-45f}, 4},
        {{0.f, nan, inf}, 1},
        {{-inf}, 0},
        {{0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, inf}, 9},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.first, FirstNonFinite(c.x.data(), long(c.x.size())));
        std::vector<double> d(c.x.begin(), c.x.end());
        EXPECT_EQ(c.first, FirstNonFinite(d.data(), long(d.size())));
    }
}

TEST(SampleGuard, FlushToZeroLastsForTheScope)
{
    ASSERT_FALSE(ScopedFlushDenormals::active());
    // volatile keeps the compiler from working out the products beforehand in the default mode.
    // 1e-30 * 1e-10 is 1e-40, below the smallest normal float.
    volatile float tiny = 1e-30f;
    {
        const ScopedFlushDenormals flush;
        EXPECT_TRUE(ScopedFlushDenormals::active());
        EXPECT_EQ(0.0f, tiny * 1e-10f);
        {
            const ScopedFlushDenormals nested;
            EXPECT_TRUE(ScopedFlushDenormals::active());
        }
        EXPECT_TRUE(ScopedFlushDenormals::active()) << "a nested scope leaves the outer one's mode";
    }
    EXPECT_FALSE(ScopedFlushDenormals::active());
    // The same product is subnormal again, so the old mode is back for the arithmetic itself and
    // not just in what active() reports.
    EXPECT_EQ(FP_SUBNORMAL, std::fpclassify(tiny * 1e-10f));
}
