// The call-free logarithm and power against the library's, and the scan for
// samples that are not finite.
#include "framework/dsp/fastmath.h"
#include "framework/dsp/sampleguard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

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
    EXPECT_LT(FastLog10(4.9e-324), -300);
    EXPECT_GT(FastPow10(1e9), 1e299);
    EXPECT_LT(FastPow10(-1e9), 1e-299);
    EXPECT_GE(FastPow10(-1e9), 0.0);
}

TEST(SampleGuard, FirstNonFiniteFindsTheFirstBadSample)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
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
    EXPECT_EQ(FP_SUBNORMAL, std::fpclassify(tiny * 1e-10f));
}
