// The strip's block processing against its formulas computed sample by
// sample in plain double precision (std::log10, std::pow): a table of
// signals (sine bursts, noise, silence after a burst, level steps across
// the knee, left and right apart) and settings (each knee, the sections
// switched off, parameter changes and the master Bypass mid-stream). Every
// output sample must lie within 0.01 dB of the formula's block peak, and the
// meters must read what the formula's peaks give. Built for the stereo and
// the mono strip.
#include "ZQ_DoDevaz/Channel_Strip.h"
#include "ZQ_DoDevaz/FILTER2PEQ.h"

#include "framework/dsp/filter.h"
#include "framework/model/YEffect.h"
#include "framework/model/YVuBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <ostream>
#include <vector>

namespace {

constexpr double kRate = 48000;
constexpr long kBlock = 256;
constexpr long kChannels = kDD_NumChannels;
// 0.01 dB as a ratio, less one.
const double kTolerance = std::pow(10.0, 0.01 / 20.0) - 1.0;

// Moves a share coef of the remaining distance, plus a constant 1.2e-7, and stops at the target.
// The constant makes the value arrive exactly instead of creeping ever closer, which block()
// relies on when it tests bypass == bypassTarget. At 48 kHz coef is about 0.00208, so a move from
// 0 to 1 starts with steps of that size.
double smoothed(double current, double target, double coef)
{
    const double step = (target - current) * coef;
    if (step > 0)
        return std::min(target, current + step + 1.2e-7);
    return std::max(target, current + step - 1.2e-7);
}

// The strip as its formulas state it, one sample at a time.
class FormulaStrip {
public:
    // smoothCoef gives a time constant of 10 ms at any sample rate. The filters are the FILTER and
    // FILTER2PEQ classes, not formulas written out here, so this model does not check their
    // designs independently.
    explicit FormulaStrip(double fs) : fs(fs), smoothCoef(1.0 - std::exp(-1.0 / fs / 0.01))
    {
        for (int c = 0; c < 2; ++c) {
            hpf[c].setCoefHPF(1, 10.0, fs);
            designSideChain(c);
            low[c].setCoefLowShelf_C(fs, lowFreq, lowGain, 0.32, 18);
            mid[c].setCoefPEQ_C(fs, midFreq, midGain, midQ, 0.70, 18);
            high[c].setCoefHiShelf_C(fs, highFreq, highGain, 0.32, 18);
        }
        attackMs = AttackTable[221];
        releaseMs = ReleaseTable[164];
    }

    // The same change as the core's setParameter; thresholds, slope and
    // make-up are the core's read-outs (checked on their own elsewhere).
    void set(long index, float value, const Channel_Strip& core)
    {
        const long n = long(value);
        switch (index) {
        case kDD_Attack: attackMs = Table2Attack(n); break;
        case kDD_Release: releaseMs = Table2Release(n); break;
        case kDD_Knee: knee = short(n); break;
        case kDD_SideChainFreq: scFreq = Table2Freq(n); break;
        case kDD_SideChainGain: scGain = Table2Gain(n); break;
        case kDD_SideChainQ: scQ = Table2Q(n); break;
        case kDD_HighFreq: highFreq = Table2Freq(n); break;
        case kDD_HighGain: highGain = Table2Gain(n); break;
        case kDD_MidFreq: midFreq = Table2Freq(n); break;
        case kDD_MidGain: midGain = Table2Gain(n); break;
        case kDD_MidQ: midQ = Table2Q(n); break;
        case kDD_LowFreq: lowFreq = Table2Freq(n); break;
        case kDD_LowGain: lowGain = Table2Gain(n); break;
        case kDD_TotalGain: outputTarget = std::pow(10.0, Table2Gain(n) / 20.0); break;
        case kDD_EqBypass: eqBypass = short(n); break;
        case kDD_CompBypass: compBypass = short(n); break;
        // Tests value and not n: a fraction such as 0.5 would be truncated to 0 in n, yet counts
        // as on here.
        case kDD_Bypass: bypassTarget = value != 0.0f ? 1.0 : 0.0; break;
        default: break;
        }
        for (int c = 0; c < 2; ++c) {
            // The range tests here and for the mid band rely on the frequency, gain and Q indices
            // standing in a row. Only the filter whose setting moved is designed again.
            if (index >= kDD_SideChainFreq && index <= kDD_SideChainQ)
                designSideChain(c);
            if (index == kDD_HighFreq || index == kDD_HighGain)
                high[c].setCoefHiShelf_C(fs, highFreq, highGain, 0.32, 18);
            if (index >= kDD_MidFreq && index <= kDD_MidQ)
                mid[c].setCoefPEQ_C(fs, midFreq, midGain, midQ, 0.70, 18);
            if (index == kDD_LowFreq || index == kDD_LowGain)
                low[c].setCoefLowShelf_C(fs, lowFreq, lowGain, 0.32, 18);
        }
        // Drive, threshold offset, ratio and make-up ratio have no case above; they reach the
        // model through these read-outs. The core must therefore have taken the change before
        // set() is called.
        threshold = core.GetEffectiveThreshold();
        slopeTarget = core.GetSlopeTarget();
        makeupTarget = core.GetMakeupTarget();
    }

    // One block; the outputs replace the inputs. The peaks the meters are
    // fed come back in reduction, left and right.
    void block(float* l, float* r, long n, double peaks[3])
    {
        // The sections switch while the master crossfade rests or is all dry.
        if (bypass == bypassTarget || bypass == 1.0) {
            // During a crossfade the old section states stay in force, and a switch made meanwhile
            // is picked up by the first block that starts with the crossfade finished.
            compOn = compBypass == 0;
            eqOn = eqBypass == 0;
        }
        // Works out as one over the attack time in samples, at most 1: 1 ms at 48 kHz gives 1/48,
        // about 0.0208. The release share below is formed the same way.
        const double A = std::min(1.0, 1.0 / (attackMs * 0.001 * 44100.0) * 44100.0 / fs);
        const double R = std::min(1.0, 1.0 / (releaseMs * 0.001 * 44100.0) * 44100.0 / fs);
        // A threshold of exactly 0 dB takes the hard knee, whatever the knee setting says.
        const short effectiveKnee = threshold == 0.0 ? short(2) : knee;
        const double T = std::pow(10.0, threshold / 20.0);
        peaks[0] = peaks[1] = peaks[2] = 0;
        for (long i = 0; i < n; ++i) {
            // The mono strip never reads r; its second channel stays 0, so the louder-side choice
            // in follow() falls to the left.
            const double dry[2] = {l[i], kChannels == 2 ? double(r[i]) : 0.0};
            double wet[2] = {dry[0], dry[1]};
            if (compOn) {
                // Make-up and slope move only while the compressor runs; switched off, they keep
                // their values and resume from there.
                makeup = smoothed(makeup, makeupTarget, smoothCoef);
                double side[2] = {0, 0};
                for (int c = 0; c < kChannels; ++c)
                    side[c] = sc[c].cal(fs, hpf[c].cal(dry[c]));
                // Dividing by the threshold makes the envelope relative to it, in log10 units: 0
                // is at the threshold and 1 is 20 dB above.
                const double env = follow(side[0] / T, side[1] / T, A, R);
                slope = smoothed(slope, slopeTarget, smoothCoef);
                const double g = kneeGain(env, slope, effectiveKnee);
                // The reduction peak is kept as a ratio, the inverse of the gain: 1 means no
                // reduction and 2 about 6 dB.
                peaks[0] = std::max(peaks[0], 1.0 / g);
                for (int c = 0; c < 2; ++c)
                    wet[c] = makeup * dry[c] * g;
            } else {
                peaks[0] = std::max(peaks[0], 1.0);
            }
            output = smoothed(output, outputTarget, smoothCoef);
            for (int c = 0; c < kChannels; ++c) {
                wet[c] *= output;
                if (eqOn)
                    wet[c] = high[c].cal(fs, mid[c].cal(fs, low[c].cal(fs, wet[c])));
            }
            // The crossfade comes after output gain and equaliser, so full bypass gives the plain
            // input. The level peaks are taken behind it and show what leaves the strip.
            bypass = smoothed(bypass, bypassTarget, smoothCoef);
            const float y0 = float(dry[0] * bypass + wet[0] * (1.0 - bypass));
            l[i] = y0;
            peaks[1] = std::max(peaks[1], double(std::fabs(y0)));
            if (kChannels == 2) {
                const float y1 = float(dry[1] * bypass + wet[1] * (1.0 - bypass));
                r[i] = y1;
                peaks[2] = std::max(peaks[2], double(std::fabs(y1)));
            }
        }
    }

private:
    void designSideChain(int c) { sc[c].setCoefPEQ_C(fs, scFreq, scGain, scQ, 0.70, 18); }

    // Follows the louder channel's level in the log domain. Both branches give a step of 0 at d =
    // 0, because k times c / k cancels c, so the envelope rests once it has arrived.
    double follow(double a, double b, double A, double R)
    {
        const double v = std::max(std::fabs(a), std::fabs(b));
        // The floor of -1.5 is 30 dB below the threshold and meets the logarithm there, as 0.0316
        // is about 10^-1.5. It also keeps log10 away from zero on silence.
        const double L = v >= 0.0316 ? std::log10(v) : -1.5;
        const double d = L - envelope;
        const double k = 6.25 * A, c = 0.00018;
        double step;
        if (d > 0) {
            // The step grows with the square of the distance: A = 1/48 and d = 1 give k = 0.13 and
            // a step of about 0.14. The cap at 0.925 d keeps a fast attack from overshooting the
            // level.
            const double t = std::max(0.0, std::sqrt(c / k) + d);
            step = k * t * t - c;
            if (step > 0 && step >= 0.925 * d)
                step = 0.925 * d;
        } else {
            // The curve alone falls by at most 8 c = 0.00144 per sample, and -0.4 R limits it
            // further when R is below 0.0036. At 100 ms and 48 kHz R is 1/4800, so the envelope
            // drops by at most 0.4, or 8 dB, in one release time.
            const double t = d * 0.125 + std::sqrt(c / k);
            step = 8.0 * (k * std::max(t, 0.0) * std::max(t, 0.0) - c);
            step = std::max(step, -0.4 * R);
        }
        envelope += step;
        return envelope;
    }

    // Above the knee the gain is 10^(-S e): with S = 0.75, which is 4:1, a level 20 dB over (e =
    // 1) comes down by 15 dB. Within the knee a parabola takes over, starting from no reduction at
    // the lower edge.
    static double kneeGain(double e, double S, short knee)
    {
        switch (knee) {
        // The factor is 1 / (4 * 1.3), so the parabola meets the straight line at the upper edge:
        // 0.19231 * 2.6 * 2.6 = 1.3. The next case does the same with 0.5 * 1 * 1 = 0.5. Changing
        // a width without its factor would make the gain jump.
        case 0:
            if (e > 1.3)
                return std::pow(10.0, -S * e);
            return e > -1.3 ? std::pow(10.0, -S * 0.19231 * (e + 1.3) * (e + 1.3)) : 1.0;
        case 1:
            if (e > 0.5)
                return std::pow(10.0, -S * e);
            return e > -0.5 ? std::pow(10.0, -S * 0.5 * (e + 0.5) * (e + 0.5)) : 1.0;
        default:
            return e > 0 ? std::pow(10.0, -S * e) : 1.0;
        }
    }

    double fs;
    double smoothCoef;
    FILTER hpf[2];
    // The filters carry history from sample to sample, so each channel has its own set.
    FILTER2PEQ sc[2], low[2], mid[2], high[2];
    double lowFreq = 100, lowGain = 0, midFreq = 200, midGain = 0, midQ = 1.0, highFreq = 200, highGain = 0;
    double scFreq = 200, scGain = 0, scQ = 1.0;
    double attackMs = 0, releaseMs = 0;
    short knee = 1, eqBypass = 0, compBypass = 0;
    bool compOn = true, eqOn = true;
    double threshold = 0, slopeTarget = 0, makeupTarget = 1.0;
    // The running state must start where the core's does, or the first blocks differ: make-up and
    // slope rise from 0, and the envelope starts at its floor.
    double makeup = 0, slope = 0, output = 1.0, outputTarget = 1.0, bypass = 0, bypassTarget = 0;
    double envelope = -1.5;
};

// ---- signals -----------------------------------------------------------------

using Signal = std::function<float(long i, int channel)>;

float sine(long i, double hz, double amplitude)
{
    return float(amplitude * std::sin(2 * M_PI * hz * double(i) / kRate));
}

// A hash of frame and channel instead of a generator with state: each sample is the same in any
// run and for any block length. The result lies between -1 and 1.
float noiseAt(long i, int c)
{
    uint32_t x = uint32_t(i) * 2654435761u + uint32_t(c) * 40503u + 12345u;
    x ^= x >> 15;
    x *= 2246822519u;
    x ^= x >> 13;
    return float(int32_t(x)) / 2147483648.0f;
}

struct SignalCase {
    const char* name;
    Signal at;
};

const SignalCase kSignals[] = {
    // 1 kHz at -6 dBFS, a quarter second on, a quarter off.
    {"SineBursts", [](long i, int c) { return (i / 12000) % 2 ? 0.0f : sine(i, 1000, c ? 0.35 : 0.5); }},
    {"Noise", [](long i, int c) { return 0.5f * noiseAt(i, c); }},
    {"SilenceAfterABurst", [](long i, int c) { return i < 14400 ? 0.7f * noiseAt(i, c) : 0.0f; }},
    // 300 Hz in 5 dB steps from -60 dBFS to 0 every 50 ms, then down again:
    // through every knee at every threshold.
    {"StepsAcrossTheKnee",
     [](long i, int c) {
         // Each step lasts 2400 frames. Step 3, from frame 7200, is at 5 * 3 - 60 = -45 dBFS on
         // the left, and the right has 0.6 of that amplitude.
         const long step = i / 2400;
         const long level = step <= 12 ? step : 24 - step;
         return sine(i, 300, std::pow(10.0, (5.0 * double(level) - 60.0) / 20.0) * (c ? 0.6 : 1.0));
     }},
    // Left and right apart: the louder side leads the detector.
    {"LeftAndRightApart", [](long i, int c) { return c ? sine(i, 2500, 0.8) : sine(i, 90, 0.05); }},
};

// ---- settings ----------------------------------------------------------------

struct Change {
    // Must be a multiple of the case's block length: the test compares it with the start of each
    // block, and a change that falls between two starts would silently never be applied. 2560 is
    // the start of block 10 at 256 frames.
    long frame;
    long index;
    float value;
};

struct SettingCase {
    const char* name;
    std::vector<Change> changes;  // frame 0: before the first block
    long block = kBlock;          // frames per call
};

// Drive -24 dB, 4:1, make-up, side-chain and all bands working.
std::vector<Change> working(float knee)
{
    return {{0, kDD_Drive, 120},         {0, kDD_ThresholdOffset, 100}, {0, kDD_Ratio, 60},
            {0, kDD_Knee, knee},         {0, kDD_MakeupRatio, 200},     {0, kDD_SideChainGain, 240},
            {0, kDD_SideChainFreq, 100}, {0, kDD_LowGain, 240},         {0, kDD_MidGain, 100},
            {0, kDD_HighGain, 260},      {0, kDD_Attack, 100},          {0, kDD_Release, 150}};
}

// Changes of one frame are applied in list order, so the added ones override the base: Attack 57
// replaces the 100 from working().
std::vector<Change> with(std::vector<Change> base, std::vector<Change> more)
{
    base.insert(base.end(), more.begin(), more.end());
    return base;
}

const SettingCase kSettings[] = {
    {"SoftKnee", working(0)},
    {"MiddleKnee", working(1)},
    {"HardKnee", working(2)},
    {"ThresholdZeroIsHard", {{0, kDD_Drive, 0}, {0, kDD_ThresholdOffset, 100}, {0, kDD_Ratio, 120}}},
    {"FastAttackDeepThreshold", with(working(1), {{0, kDD_Drive, 200}, {0, kDD_Attack, 57}, {0, kDD_Release, 24}})},
    {"CompressorOff", with(working(0), {{0, kDD_CompBypass, 1}})},
    {"EqualiserOff", with(working(0), {{0, kDD_EqBypass, 1}})},
    // New designs while earlier ones still fade, a ratio and a gain move.
    {"ChangesMidStream",
     with(working(0), {{2560, kDD_MidGain, 200}, {2816, kDD_MidGain, 20}, {3072, kDD_LowFreq, 60},
                       {9984, kDD_Ratio, 100}, {12800, kDD_TotalGain, 200}, {15360, kDD_SideChainQ, 30},
                       {16384, kDD_Knee, 1}})},
    {"MasterBypassOnAndOff", with(working(1), {{7680, kDD_Bypass, 1}, {19200, kDD_Bypass, 0}})},
    // Total Gain alone moves on a strip that has settled: -6 dB, then back.
    {"TotalGainOnASettledStrip", with(working(1), {{17920, kDD_TotalGain, 120}, {25600, kDD_TotalGain, 180}})},
    // Calls of a length that is no multiple of the inner loops' steps.
    {"UnevenBlocks", working(0), 101},
};

struct FormulaCase {
    SignalCase signal;
    SettingCase setting;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FormulaCase; failures then show the case's name instead of its raw bytes.
void PrintTo(const FormulaCase& c, std::ostream* os)
{
    *os << c.signal.name << "/" << c.setting.name;
}

std::vector<FormulaCase> everyCase()
{
    std::vector<FormulaCase> cases;
    for (const SignalCase& s : kSignals)
        for (const SettingCase& t : kSettings)
            cases.push_back({s, t});
    return cases;
}

class StripFormula : public ::testing::TestWithParam<FormulaCase> {};

}  // namespace

TEST_P(StripFormula, EverySampleAndMeterWithinAHundredthOfADecibel)
{
    const FormulaCase& c = GetParam();
    YOldEffect effect(nullptr);
    // The meters' buffer is created before the core and disposed of after it; the inner scope ends
    // the core's life first.
    effect.DoCreateVuBuffer(kDD_NumVuChannels);
    {
        Channel_Strip core(&effect);
        core.setSampleRate(kRate);
        FormulaStrip formula(kRate);
        const long frames = long(kRate * 0.6);
        std::vector<float> l(static_cast<size_t>(frames)), r(static_cast<size_t>(frames));
        for (long i = 0; i < frames; ++i) {
            l[size_t(i)] = c.signal.at(i, 0);
            r[size_t(i)] = c.signal.at(i, 1);
        }
        // Both sides process in place, so the formula needs its own copy of the input.
        std::vector<float> fl = l, fr = r;
        // The holds carry over from block to block: 0 is the reduction ratio, then left and right.
        // A hold of 1.0 and a peak of 0.5 give 0.96, and a higher peak is taken at once.
        double holds[3] = {0, 0, 0};
        double worst = 0;
        for (long pos = 0; pos < frames; pos += c.setting.block) {
            for (const Change& ch : c.setting.changes) {
                if (ch.frame == pos) {
                    core.setParameter(ch.index, ch.value);
                    formula.set(ch.index, ch.value, core);
                }
            }
            // The last block may be shorter: 28800 frames in calls of 101 leave 15 for the end.
            const long n = std::min(c.setting.block, frames - pos);
            float* io[2] = {l.data() + pos, r.data() + pos};
            core.DoProcess(io, io, n);
            double peaks[3];
            formula.block(fl.data() + pos, fr.data() + pos, n, peaks);

            for (int ch = 0; ch < kChannels; ++ch) {
                const float* got = (ch ? r : l).data() + pos;
                const float* want = (ch ? fr : fl).data() + pos;
                double peak = 0, error = 0;
                for (long i = 0; i < n; ++i) {
                    peak = std::max(peak, double(std::fabs(want[i])));
                    error = std::max(error, std::fabs(double(got[i]) - double(want[i])));
                }
                // The floor of 1e-7 keeps a silent block from dividing by zero and still allows it
                // an error of about 1.15e-10.
                worst = std::max(worst, error / std::max(peak, 1e-7));
                ASSERT_LE(error, kTolerance * std::max(peak, 1e-7)) << "channel " << ch << ", frames from " << pos;
            }
            // Meters: the peak hold of the block peaks (rise at once, fall by 8 %).
            for (int m = 0; m < kDD_NumVuChannels; ++m)
                holds[m] += (peaks[m] - holds[m]) * (holds[m] < peaks[m] ? 1.0 : 0.08);
            // One update for each processed block, in step with the holds, which also move once
            // per block.
            effect.GetVuBuffer()->Update();
            EXPECT_FLOAT_EQ(float(1.0 - Channel_Strip::GrToImgIdxCalc(holds[0])), effect.GetVuBuffer()->GetValue(0))
                << "reduction meter, frames from " << pos;
            for (int m = 1; m < kDD_NumVuChannels; ++m)
                EXPECT_FLOAT_EQ(float(Channel_Strip::PeakToImgIdxCalc(holds[m])), effect.GetVuBuffer()->GetValue(m))
                    << "level meter " << m << ", frames from " << pos;
        }
        RecordProperty("worst_relative_error", std::to_string(worst));
    }
    effect.DoDisposeVuBuffer();
}

INSTANTIATE_TEST_SUITE_P(SignalsAndSettings, StripFormula, ::testing::ValuesIn(everyCase()),
                         [](const ::testing::TestParamInfo<FormulaCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores here and
                             // needs each name to be unique, which binds the names in both tables.
                             return std::string(info.param.signal.name) + "_" + info.param.setting.name;
                         });
