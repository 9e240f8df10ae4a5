// The compressor's stages: each form of a stage against its scalar form,
// so that a formula changed in one form and not the other shows here
// before it shows as a strip that drifts from its formulas.
#include "ZQ_DoDevaz/DoDevazTables.h"
#include "ZQ_DoDevaz/StripStages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Envelopes and levels across the knee and the detector's range (log10
// units: -1.5 is the floor, 0 the threshold).
std::vector<double> grid()
{
    std::vector<double> v;
    for (double x = -1.6; x <= 2.6; x += 0.0137)
        v.push_back(x);
    for (double x : {-1.5, -1.3, -0.5, 0.0, 0.5, 1.3})
        v.push_back(x);
    return v;
}

}  // namespace

TEST(StripStages, DetectorFormsAgree)
{
    for (double v : {0.0, 1e-9, 0.0315, 0.0316, 0.0317, 0.1, 0.5, 1.0, 3.0, 40.0, 1e6}) {
        const double scalar = strip::Detector::level(v);
        EXPECT_EQ(v >= 0.0316 ? scalar : -1.5, scalar) << v;
        const Double2 two = strip::Detector::level(Double2{v, v * 2});
        EXPECT_EQ(scalar, two[0]) << v;
        EXPECT_EQ(strip::Detector::level(v * 2), two[1]) << v;
        const float f = float(v);
        const Float4 four = strip::Detector::level(Float4{f, f, f, f});
        // Single precision throughout, the floor's edge included.
        EXPECT_NEAR(f >= 0.0316f ? std::log10(double(f)) : -1.5, double(four[3]), 2e-6) << v;
    }
}

TEST(StripStages, KneeFormsAgree)
{
    for (short knee : {0, 1, 2}) {
        const strip::KneeCurve k = strip::KneeCurve::of(knee);
        for (double S : {0.0, 0.3, 0.75, 1.0 - 1.0 / RatioTable[120]}) {
            for (double e : grid()) {
                const double g = k.gain(e, S);
                const Double2 two = k.gain(Double2{e, -e}, Double2{S, S});
                ASSERT_EQ(g, two[0]) << "knee " << knee << ", e " << e << ", S " << S;
                ASSERT_EQ(k.gain(-e, S), two[1]);
                const Float4 four = k.gain(Float4{float(e), 0, 0, 0}, Float4{float(S), 0, 0, 0});
                // The single-precision form is there for the resting strip:
                // far inside 0.001 dB.
                ASSERT_NEAR(20 * std::log10(k.gain(double(float(e)), double(float(S)))), 20 * std::log10(four[0]), 2e-4)
                    << "knee " << knee << ", e " << e;
            }
        }
    }
}

TEST(StripStages, EnvelopeShortFormFollowsTheReferenceStep)
{
    // Attack and release from the tables' ends and middles, at two rates.
    for (long a : {0L, 57L, 100L, 221L, long(kAttackTableSize) - 1}) {
        for (long rl : {0L, 24L, 164L, long(kReleaseTableSize) - 1}) {
            for (double fs : {44100.0, 192000.0}) {
                const double A = std::min(1.0, 1.0 / (AttackTable[a] * 0.001 * fs));
                const double R = std::min(1.0, 1.0 / (ReleaseTable[rl] * 0.001 * fs));
                strip::EnvelopeFollower f;
                f.prepare(A, R);
                const strip::EnvelopeFollower::Short s = f.shortForm();
                for (double e : grid())
                    for (double L : grid()) {
                        const double want = f.step(e, L);
                        ASSERT_NEAR(want, s.step(e, L), 1e-12 * (1 + std::fabs(want)))
                            << "attack " << a << ", release " << rl << ", " << fs << " Hz, e " << e << ", L " << L;
                    }
            }
        }
    }
}
