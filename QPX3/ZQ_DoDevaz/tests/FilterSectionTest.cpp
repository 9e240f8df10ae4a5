// FILTER2PEQ: designs against the measured response, the Q correction,
// the Nyquist guard and the crossfade between designs.
#include "ZQ_DoDevaz/FILTER2PEQ.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>
#include <functional>
#include <atomic>
#include <memory>
#include <thread>

namespace {

// Lets the section take its design and finish the fade.
void settle(FILTER2PEQ& s, double fs)
{
    // 0.03 s is 1323 samples at 44.1 kHz, more than the 441 of silence and 441 of fade that a new
    // section goes through.
    for (int i = 0; i < int(fs * 0.03); ++i)
        s.cal(fs, 0.0);
}

// Gain in dB of a sine at f through the section, in steady state.
double measured(FILTER2PEQ& s, double f, double fs)
{
    // The fade has to be over before the sine starts, or the sums would mix the old and the new
    // design.
    settle(s, fs);
    // The first 0.2 s of sine let the filter's transient die away. The 0.5 s after it hold whole
    // cycles of the frequencies used here, 30 of them at 60 Hz, so the phase does not disturb the
    // sums.
    const int warm = int(fs * 0.2);
    const int n = int(fs * 0.5);
    double in2 = 0, out2 = 0;
    for (int i = 0; i < warm + n; ++i) {
        const double x = std::sin(2 * M_PI * f * i / fs);
        const double y = s.cal(fs, x);
        if (i >= warm) {
            in2 += x * x;
            out2 += y * y;
        }
    }
    // The sums are powers, hence 10 and not 20 times the logarithm.
    return 10 * std::log10(out2 / in2);
}

using Design = std::function<void(FILTER2PEQ&, double fs)>;

}  // namespace

TEST(FilterSection, PowerMatchesTheMeasuredSineResponseAtEveryRate)
{
    // The table covers each design call with boost and cut spread over the rows, so a wrong sign
    // or a swapped shelf shows as a mismatch between formula and running filter.
    const struct {
        const char* name;
        Design design;
    } kDesigns[] = {
        {"peak +12 dB at 1 kHz", [](FILTER2PEQ& s, double fs) { s.setCoefPEQ_C(fs, 1000, 12, 1.0, 0.7, 18); }},
        {"cut -9 dB at 5 kHz Q 4", [](FILTER2PEQ& s, double fs) { s.setCoefPEQ_C(fs, 5000, -9, 4.0, 0.7, 18); }},
        {"low shelf +12", [](FILTER2PEQ& s, double fs) { s.setCoefLowShelf_C(fs, 200, 12, 0.32, 18); }},
        {"low shelf -8", [](FILTER2PEQ& s, double fs) { s.setCoefLowShelf_C(fs, 300, -8, 0.32, 18); }},
        {"high shelf +6", [](FILTER2PEQ& s, double fs) { s.setCoefHiShelf_C(fs, 4000, 6, 0.32, 18); }},
        {"high shelf -10", [](FILTER2PEQ& s, double fs) { s.setCoefHiShelf_C(fs, 8000, -10, 0.32, 18); }},
        {"second-order low +9", [](FILTER2PEQ& s, double fs) { s.setCoefLowShelf_2C(fs, 150, 9, 0.32, 18); }},
        {"second-order high -6", [](FILTER2PEQ& s, double fs) { s.setCoefHiShelf_2C(fs, 6000, -6, 0.32, 18); }},
    };
    for (double fs : {44100.0, 48000.0, 96000.0}) {
        for (const auto& d : kDesigns) {
            for (double f : {60.0, 440.0, 1000.0, 3000.0, 9000.0}) {
                // A fresh section for each frequency keeps filter memory and fades of the previous
                // measurement out of this one.
                FILTER2PEQ s;
                d.design(s, fs);
                // power() works from the coefficients and measured() from processed samples;
                // agreement ties the drawn curve to the sound.
                EXPECT_NEAR(s.power(f, fs), measured(s, f, fs), 0.05) << d.name << " fs " << fs << " f " << f;
            }
        }
    }
}

TEST(FilterSection, PeakIsItsGainAtTheCentreAndFlatAtTheEnds)
{
    for (double fs : {44100.0, 48000.0, 96000.0}) {
        FILTER2PEQ s;
        s.setCoefPEQ_C(fs, 1000, 12, 1.0, 0.7, 18);
        // No sample is run in this test, so power() has to answer for the design set last, not for
        // the one the audio side has taken up.
        EXPECT_NEAR(12.0, s.power(1000, fs), 1e-9);
        EXPECT_NEAR(0.0, s.power(0, fs), 1e-9);
        // At half the sample rate the tolerance is wider than at the centre and at 0 Hz.
        EXPECT_NEAR(0.0, s.power(fs / 2, fs), 1e-6);
        s.setCoefPEQ_C(fs, 1000, -12, 1.0, 0.7, 18);
        EXPECT_NEAR(-12.0, s.power(1000, fs), 1e-9);
        s.setCoefLowShelf_C(fs, 100, 12, 0.32, 18);
        EXPECT_NEAR(12.0, s.power(0, fs), 1e-9);
        EXPECT_NEAR(0.0, s.power(fs / 2, fs), 1e-6);
        s.setCoefHiShelf_C(fs, 5000, -7, 0.32, 18);
        EXPECT_NEAR(0.0, s.power(0, fs), 1e-9);
        EXPECT_NEAR(-7.0, s.power(fs / 2, fs), 1e-6);
        // At 0 dB the peak and both shelves must leave the whole band flat, whatever their
        // frequency and Q.
        for (int kind = 0; kind < 3; ++kind) {
            if (kind == 0)
                s.setCoefPEQ_C(fs, 2500, 0, 2.0, 0.7, 18);
            else if (kind == 1)
                s.setCoefLowShelf_C(fs, 2500, 0, 0.32, 18);
            else
                s.setCoefHiShelf_C(fs, 2500, 0, 0.32, 18);
            for (double f : {0.0, 100.0, 2500.0, 15000.0})
                EXPECT_NEAR(0.0, s.power(f, fs), 1e-9) << "0 dB is the identity, design " << kind;
        }
    }
}

TEST(FilterSection, QCorrection)
{
    // Q is multiplied by a factor that falls linearly with frequency, and stays as it is where the
    // factor exceeds 1. At 44.1 kHz and 10 kHz the factor is 1.25513 - 0.4817 = 0.7734. At 20 kHz
    // it is 0.3218, which would take Q 0.11 to 0.035, so the floor of 0.1 applies.
    const struct {
        double fs, f, Q, expected;
    } kCases[] = {
        {44100, 10000, 1.0, 1.0 * (1.25513 - 4.817e-5 * 10000)},  // 0.7734
        {44100, 2000, 1.0, 1.0},                                  // k 1.159 > 1: unchanged
        {44100, 20000, 0.5, 0.5 * (1.25513 + 0.0301 - 4.817e-5 * 20000)},
        {44100, 20000, 0.11, 0.1},                                // floor
        {48000, 10000, 2.0, 2.0 * (1.25686 - 0.02143 - 4.103e-5 * 10000)},
        {88200, 3000, 1.0, 1.0},                                  // corner 4 kHz from 88.2 kHz
        {88200, 12000, 1.0, 1.29486 - 2.462e-5 * 12000},
        {96000, 16000, 1.0, 1.21531 - 2.004e-5 * 16000},
    };
    for (const auto& c : kCases)
        EXPECT_NEAR(c.expected, FILTER2PEQ::CorrectedQ(c.fs, c.f, c.Q), 1e-9) << c.fs << " " << c.f << " " << c.Q;
    // The first case once more as a plain number, independent of the expression in the table.
    EXPECT_NEAR(0.7734, FILTER2PEQ::CorrectedQ(44100, 10000, 1.0), 1e-4);
}

TEST(FilterSection, BelowCdRateBandsNearNyquistPassUnchanged)
{
    FILTER2PEQ s;
    // The centre lies exactly at half the sample rate. The guard answers with the identity: first
    // coefficient 1 and nothing from the other four.
    s.setCoefPEQ_C(32000, 16000, 12, 1.0, 0.7, 18);
    const double* c = s.getNewCoef();
    EXPECT_EQ(1.0, c[0]);
    EXPECT_EQ(0.0, c[1] + c[2] + c[3] + c[4]);
    // 20 kHz is still below 22.05 kHz, so the full 12 dB must arrive at the centre.
    s.setCoefPEQ_C(44100, 20000, 12, 1.0, 0.7, 18);
    EXPECT_NEAR(12.0, s.power(20000, 44100), 1e-6) << "no guard from 44.1 kHz";
}

TEST(FilterSection, NewSectionIsSilentThenFadesInLogistically)
{
    const double fs = 44100;
    // 441 samples are 10 ms at 44.1 kHz, the length of the silence and of the fade that follows
    // it.
    const int N = 441;
    FILTER2PEQ s;
    s.setCoefLowShelf_C(fs, 1000, 0, 0.32, 18);  // identity
    for (int i = 0; i < N; ++i)
        ASSERT_EQ(0.0, s.cal(fs, 1.0)) << i;
    // With an identity design and a constant input of 1, the output is the fade weight itself. It
    // runs from 0.0067 at c = 0 through one half near c = 220 to 0.9932 at c = 440, and the sample
    // after that is at full level.
    for (int c = 0; c < N; ++c) {
        const double w = 1.0 / (1.0 + std::exp(-10.0 * (c - N / 2.0) / N));
        ASSERT_NEAR(w, s.cal(fs, 1.0), 1e-12) << c;
    }
    EXPECT_NEAR(1.0, s.cal(fs, 1.0), 1e-12);
    EXPECT_NEAR(0.0067, 1.0 / (1.0 + std::exp(-10.0 * (0 - N / 2.0) / N)), 1e-4);
}

TEST(FilterSection, OnlyTheLastDesignMidFadeIsTaken)
{
    const double fs = 44100;
    const int N = 441;
    FILTER2PEQ s;
    s.setCoefLowShelf_C(fs, 1000, 6, 0.32, 18);
    settle(s, fs);
    // A low shelf passes a constant input at its full gain, so +6 dB turns 1.0 into 1.995 once the
    // filter has settled.
    const double six = std::pow(10.0, 6 / 20.0);
    double y = 0;
    for (int i = 0; i < 4000; ++i)
        y = s.cal(fs, 1.0);
    ASSERT_NEAR(six, y, 1e-6);

    s.setCoefLowShelf_C(fs, 1000, 0, 0.32, 18);  // fades from +6 to 0
    // One sample makes the section take the 0 dB design and begin its fade. Without it the next
    // design would replace this one before any fade was running.
    s.cal(fs, 1.0);
    s.setCoefLowShelf_C(fs, 1000, 12, 0.32, 18);  // waits, then is replaced
    s.setCoefLowShelf_C(fs, 1000, -6, 0.32, 18);
    double peak = 0;
    // Three fade lengths cover the rest of the running fade and the one to -6 dB; the further 4000
    // samples let the filter settle.
    for (int i = 0; i < 3 * N + 4000; ++i) {
        y = s.cal(fs, 1.0);
        // The start level of 1.995 is the highest allowed. A +12 dB design would head for 3.98 and
        // lift the peak well over the limit.
        peak = std::max(peak, y);
    }
    EXPECT_LT(peak, six + 0.01) << "+12 dB never ran";
    EXPECT_NEAR(std::pow(10.0, -6 / 20.0), y, 1e-6);
}

TEST(FilterSection, DesignsFromAnotherThreadArriveWholeAndTheLastOneWins)
{
    const double fs = 44100;
    FILTER2PEQ s;
    std::atomic<bool> done{false};
    std::thread designer([&] {
        // Gains cycle through -12 to +12 dB, so designs that follow each other differ and a
        // mixture of two would be no valid filter.
        for (int i = 0; i < 20000; ++i)
            s.setCoefLowShelf_C(fs, 1000, double(i % 25) - 12.0, 0.32, 18);
        s.setCoefLowShelf_C(fs, 1000, 6, 0.32, 18);
        // Set after the last design, so when the loop below sees it, the +6 dB design has been
        // handed over.
        done = true;
    });
    double y = 0;
    while (!done) {
        y = s.cal(fs, 1.0);
        ASSERT_TRUE(std::isfinite(y));
        // The largest gain on offer is +12 dB, a factor of 3.98; 5.0 leaves room for overshoot.
        ASSERT_LT(std::fabs(y), 5.0) << "a torn design would show here";
    }
    designer.join();
    // A fade may still be running with the last design waiting behind it; these samples let both
    // finish.
    for (int i = 0; i < 10000; ++i)
        y = s.cal(fs, 1.0);
    EXPECT_NEAR(std::pow(10.0, 6 / 20.0), y, 1e-6);
}

TEST(FilterSection, PairGivesEachLaneItsOwnSectionBitForBit)
{
    // Two sections run together against two run alone sample by sample:
    // different designs, fades that start together, and a design that only
    // the right side gets (the lanes then follow different schedules).
    const double fs = 48000;
    FILTER2PEQ l, r, aloneL, aloneR;
    // The paired section and its lone reference get the same design between the same two blocks,
    // so that their schedules can match to the sample.
    auto design = [&](FILTER2PEQ& a, FILTER2PEQ& b, double gain) {
        a.setCoefPEQ_C(fs, 1000, gain, 1.0, 0.70, 18);
        b.setCoefPEQ_C(fs, 1000, gain, 1.0, 0.70, 18);
    };
    design(l, aloneL, 6);
    design(r, aloneR, -9);
    const long block = 256;
    std::vector<Double2> x(static_cast<size_t>(block));
    uint32_t noise = 5;
    for (long b = 0; b < 40; ++b) {
        if (b == 6) {
            design(l, aloneL, 12);
            design(r, aloneR, 3);
        }
        // The right side alone is redesigned, to -10 dB at block 7 and -23 dB at block 20, so the
        // two lanes stop sharing a fade position.
        if (b == 7 || b == 20)
            design(r, aloneR, -3 - double(b));
        if (b == 22)
            design(l, aloneL, 0);
        std::vector<double> wantL(static_cast<size_t>(block)), wantR(static_cast<size_t>(block));
        for (long i = 0; i < block; ++i) {
            // Unsigned arithmetic wraps, which gives a repeatable noise sequence; dividing by 2^31
            // maps it to -1 up to just below 1.
            noise = noise * 1664525u + 1013904223u;
            const double v = double(int32_t(noise)) / 2147483648.0;
            // The right lane gets another signal than the left, so swapped or mixed lanes cannot
            // pass.
            x[size_t(i)] = Double2{v, -0.5 * v};
            wantL[size_t(i)] = aloneL.cal(fs, v);
            wantR[size_t(i)] = aloneR.cal(fs, -0.5 * v);
        }
        // The pair works in place on x, which is why the references are computed from v
        // beforehand.
        FILTER2PEQ::calBlockPair(l, r, fs, x.data(), block);
        for (long i = 0; i < block; ++i) {
            // Equality is exact: the paired path has to do the same arithmetic in the same order
            // as cal(), not merely come close.
            ASSERT_EQ(wantL[size_t(i)], x[size_t(i)][0]) << "block " << b << ", sample " << i;
            ASSERT_EQ(wantR[size_t(i)], x[size_t(i)][1]) << "block " << b << ", sample " << i;
        }
    }
}
