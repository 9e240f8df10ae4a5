// Filter designs against analytic responses, not only against themselves.
#include "framework/dsp/filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace {

const double kFs = 48000.0;
const double kPi = 3.141592653589793;

// |H| in dB by running the filter: the DFT of its impulse response at f.
double MeasuredDb(FILTER& f, double freq, int n = 1 << 15)
{
    // State left by an earlier run would add its own decay to the impulse response. The sum stops
    // after n samples, 0.68 s by default, so the response must have died away by then.
    f.clearDelay();
    std::complex<double> sum(0, 0);
    for (int i = 0; i < n; ++i) {
        const double y = f.cal(i == 0 ? 1.0 : 0.0);
        sum += y * std::polar(1.0, -2.0 * kPi * freq / kFs * i);
    }
    return 20.0 * std::log10(std::abs(sum));
}

TEST(FilterButterworth, CornerPassAndStopBands)
{
    for (long order : {1L, 2L, 3L, 4L, 5L, 8L}) {
        SCOPED_TRACE(order);
        FILTER lp, hp;
        lp.setCoefLPF(order, 1000.0, kFs);
        hp.setCoefHPF(order, 1000.0, kFs);
        // A Butterworth design is at 1 / sqrt(2), or -3.0103 dB, at its corner whatever the order,
        // so one figure serves the whole loop.
        EXPECT_NEAR(lp.power(1000.0, kFs), -3.0103, 0.01);
        EXPECT_NEAR(hp.power(1000.0, kFs), -3.0103, 0.01);
        EXPECT_NEAR(lp.power(10.0, kFs), 0.0, 0.01);
        EXPECT_NEAR(hp.power(20000.0, kFs), 0.0, 0.05);
        // Beyond a decade the roll-off approaches 20 dB per order per decade
        // (steeper near Nyquist with the bilinear transform).
        EXPECT_LT(lp.power(10000.0, kFs), -20.0 * order + 1.0);
        // A decade below the corner the first-order high-pass is at about -20.05 dB, against a
        // limit of -19.
        EXPECT_LT(hp.power(100.0, kFs), -20.0 * order + 1.0);
    }
}

TEST(FilterButterworth, OddOrderHasOneFirstOrderSectionAndUnityDc)
{
    FILTER f;
    f.setCoefLPF(3, 500.0, 44100.0);
    EXPECT_EQ(f.getSections(), 1);
    EXPECT_TRUE(f.hasFirstOrder());
    double y = 0;
    // A constant input settles to the DC gain. 20000 samples are about 0.45 s, many periods of the
    // 500 Hz corner.
    for (int i = 0; i < 20000; ++i)
        y = f.cal(1.0);
    EXPECT_NEAR(y, 1.0, 1e-9);
}

TEST(FilterChebyshev, RippleAndDcGainForEvenAndOddOrders)
{
    const double ripple = 1.0;
    const double eps = std::sqrt(std::pow(10.0, ripple / 10.0) - 1.0);
    for (long order : {2L, 3L, 4L, 5L}) {
        SCOPED_TRACE(order);
        FILTER f;
        f.setCoefLPFChev(order, 2000.0, ripple, kFs);
        // The Chebyshev polynomial is 1 in magnitude at 0 for even orders and 0 for odd ones. Even
        // orders therefore start at the bottom of the ripple, here -1 dB, and odd ones at 0 dB.
        const double dc = f.power(0.0, kFs);
        if (order % 2 == 0)
            EXPECT_NEAR(dc, 20.0 * std::log10(1.0 / std::sqrt(1.0 + eps * eps)), 1e-6);
        else
            EXPECT_NEAR(dc, 0.0, 1e-6);
        // Pass band stays within the ripple; the corner is at -ripple.
        for (double fr = 10.0; fr < 2000.0; fr *= 1.1) {
            EXPECT_LE(f.power(fr, kFs), 1e-6);
            EXPECT_GE(f.power(fr, kFs), -ripple - 1e-6);
        }
        EXPECT_NEAR(f.power(2000.0, kFs), -ripple, 1e-6);
        // Order 2 is the weakest case. The bilinear transform puts 20 kHz at about 28 times the
        // corner, which gives roughly -58 dB.
        EXPECT_LT(f.power(20000.0, kFs), -40.0);
    }
}

TEST(FilterChebyshev, HighPassMirrorsTheLowPass)
{
    FILTER f;
    f.setCoefHPFChev(4, 2000.0, 0.5, kFs);
    EXPECT_NEAR(f.power(2000.0, kFs), -0.5, 1e-6);
    EXPECT_LT(f.power(100.0, kFs), -60.0);
    // The pass band of the high-pass lies above the corner, so 15 kHz has to stay between -0.5 and
    // 0 dB. The 1e-6 only absorbs rounding.
    EXPECT_LE(f.power(15000.0, kFs), 1e-6);
    EXPECT_GE(f.power(15000.0, kFs), -0.5 - 1e-6);
}

TEST(FilterInverseChebyshev, FlatPassBandAndStopBandDepth)
{
    struct Case {
        double attenuation;
        double stopDb;
    } cases[] = {{0.0, 96.0}, {360.0, 60.0}};
    // The attenuation argument counts tenths of a dB down from 96, so 360 asks for 96 - 36 = 60
    // dB.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attenuation);
        FILTER f;
        f.setCoefLPFIChev(4, 1000.0, c.attenuation, kFs);
        EXPECT_NEAR(f.power(0.0, kFs), 0.0, 1e-6);
        // Equiripple stop band: every frequency well past the corner is at
        // least As down, and the lobes reach it.
        double highest = -1000.0;
        for (double fr = 3000.0; fr < 23900.0; fr += 10.0)
            highest = std::max(highest, f.power(fr, kFs));
        EXPECT_LE(highest, -c.stopDb + 0.01);
        // The upper bound alone would also accept a stop band that is too deep. Together they pin
        // the highest lobe, for 60 dB, between -61 and -59.99 dB.
        EXPECT_GE(highest, -c.stopDb - 1.0);
    }
}

TEST(FilterBand, BandPassOfOrderThreeIsThreeBiquads)
{
    FILTER f;
    f.setCoefBPF(3, 500.0, 2000.0, kFs);
    EXPECT_EQ(f.getOrder(), 6);
    EXPECT_EQ(f.getSections(), 3);
    EXPECT_FALSE(f.hasFirstOrder());
    // One element more than the 3 * 5 coefficients, filled with a marker so that a write past the
    // end shows.
    std::vector<double> coef(16, 12345.0);
    f.getCoef(coef.data());
    EXPECT_EQ(coef[15], 12345.0); // 15 coefficients and nothing else
    // Edges at -3 dB, unity at the geometric centre of the warped edges.
    EXPECT_NEAR(f.power(500.0, kFs), -3.0103, 0.01);
    EXPECT_NEAR(f.power(2000.0, kFs), -3.0103, 0.01);
    // The bilinear transform maps frequency through tan, so the centre is the geometric mean of
    // the warped edges, mapped back. It comes to about 1001.6 Hz here, not 1000.
    const double k1 = std::tan(kPi * 500.0 / kFs), k2 = std::tan(kPi * 2000.0 / kFs);
    const double centre = std::atan(std::sqrt(k1 * k2)) * kFs / kPi;
    EXPECT_NEAR(f.power(centre, kFs), 0.0, 0.01);
    EXPECT_LT(f.power(50.0, kFs), -50.0);
}

TEST(FilterBand, BandStopNotchesTheCentre)
{
    // One even and one odd prototype order.
    for (long n : {2L, 3L}) {
        FILTER f;
        f.setCoefBEF(n, 500.0, 2000.0, kFs);
        const double k1 = std::tan(kPi * 500.0 / kFs), k2 = std::tan(kPi * 2000.0 / kFs);
        const double centre = std::atan(std::sqrt(k1 * k2)) * kFs / kPi;
        // The computed centre is rounded and may miss the exact zero, so a deep notch is asked for
        // rather than silence.
        EXPECT_LT(f.power(centre, kFs), -80.0);
        EXPECT_NEAR(f.power(500.0, kFs), -3.0103, 0.01);
        EXPECT_NEAR(f.power(10.0, kFs), 0.0, 0.01);
    }
}

TEST(FilterBand, ChebyshevBandPassRipple)
{
    FILTER f;
    f.setCoefBPFChev(2, 500.0, 2000.0, 1.0, kFs);
    // The band edges correspond to the prototype's corner, so they sit at -ripple rather than at
    // the -3 dB of a Butterworth design.
    EXPECT_NEAR(f.power(500.0, kFs), -1.0, 0.01);
    EXPECT_NEAR(f.power(2000.0, kFs), -1.0, 0.01);
}

TEST(FilterQ, SecondOrderDesigns)
{
    FILTER f;
    f.setCoefBPF_Q(1000.0, 2.0, kFs);
    // The two band-passes differ in scale: BPF_Q has unity gain at the centre, while BPFQfct peaks
    // at q, so q = 2 gives 6.02 dB.
    EXPECT_NEAR(f.power(1000.0, kFs), 0.0, 1e-9);
    f.setCoefBPFQfct(1000.0, 2.0, kFs);
    EXPECT_NEAR(f.power(1000.0, kFs), 20.0 * std::log10(2.0), 1e-9);
    f.setCoefLPFQfct(1000.0, 0.707106781, kFs);
    // At the corner the low-pass and high-pass gains equal q: 0.7071 is -3.01 dB and 4 is 12.04
    // dB.
    EXPECT_NEAR(f.power(1000.0, kFs), -3.0103, 0.001);
    f.setCoefHPFQfct(1000.0, 4.0, kFs);
    EXPECT_NEAR(f.power(1000.0, kFs), 20.0 * std::log10(4.0), 1e-6);
}

TEST(FilterOnePole, SmootherAndDcBlockerCoefficients)
{
    FILTER f;
    f.setDcfLPF(2.0, 44100.0);
    double c[3];
    f.getOCoef(c);
    const double g = 1.0 - std::exp(-2.0 * kPi * 2.0 / 44100.0);
    EXPECT_NEAR(c[0], 0.00028491, 1e-8);
    EXPECT_NEAR(c[2], 1.0 - g, 1e-15);
    f.setDcfHPF(2.0, 44100.0);
    f.getOCoef(c);
    EXPECT_NEAR(c[0], 0.99985754, 1e-8);
    EXPECT_EQ(c[1], -c[0]);
    EXPECT_EQ(c[2], c[0]);
    // With b1 = -b0 the numerator cancels exactly at DC. The response is then 0, for which power()
    // is expected to return its floor of -100 instead of minus infinity.
    EXPECT_EQ(f.power(0.0, 44100.0), -100.0);
}

using ShelfDesign = void (FILTER::*)(double, double, double);

TEST(FilterShelvesAndPeaks, OppositeGainsGiveOppositeResponses)
{
    const ShelfDesign designs[] = {
        &FILTER::setCoefLOWS_A,     &FILTER::setCoefLOWS_B,     &FILTER::setCoefHIGS_A,
        &FILTER::setCoefHIGS_B,     &FILTER::setCoefLOWS_2A,    &FILTER::setCoefLOWS_2B,
        &FILTER::setCoefHIGS_2A,    &FILTER::setCoefHIGS_2B,    &FILTER::setCoefLOWS_PM_2A,
        &FILTER::setCoefLOWS_PM_2B, &FILTER::setCoefHIGS_PM_2A, &FILTER::setCoefHIGS_PM_2B,
    };
    int index = 0;
    for (ShelfDesign d : designs) {
        // The trace number is the design's position in the array, counted from 0.
        SCOPED_TRACE(index++);
        FILTER boost, cut;
        (boost.*d)(800.0, 9.0, kFs);
        (cut.*d)(800.0, -9.0, kFs);
        // Points on both sides of the corner and on it, since a cut has to be the reciprocal of
        // the boost over the whole band.
        for (double fr : {20.0, 200.0, 800.0, 3000.0, 20000.0})
            EXPECT_NEAR(boost.power(fr, kFs), -cut.power(fr, kFs), 1e-9);
        // The shelf reaches the full gain at one end and 0 dB at the other.
        const double low = boost.power(1.0, kFs), high = boost.power(23999.0, kFs);
        EXPECT_NEAR(std::max(low, high), 9.0, 0.2);
        EXPECT_NEAR(std::min(low, high), 0.0, 0.2);
    }
    for (bool constantQ : {false, true}) {
        FILTER boost, cut;
        if (constantQ) {
            boost.setCoefPDFCQ(1000.0, kFs, 6.0, 1.5);
            cut.setCoefPDFCQ(1000.0, kFs, -6.0, 1.5);
        } else {
            // Peak designs take fs before the gain, unlike the shelves above. This setCoef
            // forwards to setCoefPDFPQ, so the loop covers both peak designs.
            boost.setCoef(1000.0, kFs, 6.0, 1.5);
            cut.setCoef(1000.0, kFs, -6.0, 1.5);
        }
        EXPECT_NEAR(boost.power(1000.0, kFs), 6.0, 1e-9);
        for (double fr : {100.0, 1000.0, 5000.0})
            EXPECT_NEAR(boost.power(fr, kFs), -cut.power(fr, kFs), 1e-9);
    }
}

TEST(FilterShelvesAndPeaks, WarpedShelvesGiveThemselvesABiquad)
{
    // A filter with no biquad (order 1) must not be written out of bounds.
    FILTER f(1);
    // These designs take fs first, then the corner and the gain.
    f.setCoefLowShelf_C(kFs, 500.0, 6.0, 0.5, 0.0);
    EXPECT_EQ(f.getSections(), 1);
    EXPECT_NEAR(f.power(1.0, kFs), 6.0, 0.05);
    FILTER h(1);
    h.setCoefHiShelf_2C(kFs, 2000.0, -6.0, 0.5, 0.0);
    EXPECT_EQ(h.getSections(), 1);
    EXPECT_NEAR(h.power(23999.0, kFs), -6.0, 0.05);
    FILTER g;
    g.setCoefHiShelf_C(kFs, 2000.0, 6.0, 0.5, 0.0);
    EXPECT_NEAR(g.power(23999.0, kFs), 6.0, 0.05);
    // Designing again on the same object must replace the high shelf completely.
    g.setCoefLowShelf_2C(kFs, 300.0, -4.0, 0.5, 0.0);
    EXPECT_NEAR(g.power(1.0, kFs), -4.0, 0.05);
}

TEST(FilterState, RedesignKeepsStateAtTheSameOrderAndClearsAtANewOne)
{
    FILTER f;
    f.setCoefLPF(2, 1000.0, 44100.0);
    // Fills the delay line with non-zero values, so that kept and cleared state can be told apart.
    for (int i = 0; i < 100; ++i)
        f.cal(1.0);
    FILTER fresh;
    fresh.setCoefLPF(2, 2000.0, 44100.0);
    f.setCoefLPF(2, 2000.0, 44100.0);
    // With state kept the next output differs from a fresh filter's.
    EXPECT_GT(std::fabs(f.cal(1.0) - fresh.cal(1.0)), 1e-3);

    f.setCoefLPF(4, 2000.0, 44100.0);
    FILTER fresh4;
    fresh4.setCoefLPF(4, 2000.0, 44100.0);
    // Exact equality is meant: with the state cleared, both filters do the same arithmetic from
    // zero.
    EXPECT_EQ(f.cal(1.0), fresh4.cal(1.0));
    f.clear();
    // clear() has to zero the coefficients too, not just the delay line.
    EXPECT_EQ(f.power(100.0, 44100.0), -100.0);
}

TEST(FilterResponse, ImpulseResponseMatchesTransferFunction)
{
    // The set covers an odd order with its first-order section, an even cascade, a peak cut and a
    // band-stop.
    FILTER designs[4];
    designs[0].setCoefLPF(5, 3000.0, kFs);
    designs[1].setCoefHPFChev(4, 500.0, 0.5, kFs);
    designs[2].setCoefPDFPQ(2000.0, kFs, -8.0, 2.0);
    designs[3].setCoefBEF(2, 700.0, 1500.0, kFs);
    for (FILTER& f : designs) {
        // MeasuredDb runs cal() while power() evaluates the coefficients, so a wrong sign or a
        // skipped section in one of them shows. 1000 Hz is near the band-stop's notch at about
        // 1025 Hz but not on it, where the level in dB would diverge.
        for (double fr : {300.0, 1000.0, 4000.0, 12000.0})
            EXPECT_NEAR(MeasuredDb(f, fr), f.power(fr, kFs), 1e-3) << fr;
    }
}

TEST(FilterResponse, PhaseOfASingleBiquad)
{
    FILTER f;
    f.setCoefLPFQfct(1000.0, 0.707106781, kFs);
    // At the corner the real terms of a second-order low-pass denominator cancel and leave j / q,
    // hence -90 degrees for any q.
    EXPECT_NEAR(f.phase(1000.0, kFs), -kPi / 2.0, 1e-6);
    EXPECT_NEAR(f.phase(0.0, kFs), 0.0, 1e-12);
}

} // namespace
