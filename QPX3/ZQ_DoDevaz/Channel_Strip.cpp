/*
 * Runs a compressor with a filtered side chain, a three-band equaliser, an output gain and a
 * bypass crossfade over blocks of audio, and feeds the level and reduction meters. Parameter calls
 * turn table steps into targets and filter designs; the audio side latches some of them per block
 * and glides the gains towards their targets. ProcessBlock cuts each block into chunks and first
 * offers a stereo chunk with both sections on to RestingChunk, a fast path for settled settings,
 * and otherwise runs the stages one after another. Both paths share the same filters, envelope and
 * smoothed values, so they can alternate between chunks.
 */
#include "Channel_Strip.h"

#include "FILTER2PEQ.h"
#include "StripStages.h"

#include "framework/dsp/fastmath.h"
#include "framework/dsp/filter.h"
#include "framework/dsp/sampleguard.h"
#include "framework/dsp/vumeter.h"
#include "framework/model/YEffect.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace {

constexpr double kShelfSlope = 0.32;
constexpr double kBandwidth = 0.70;
constexpr double kGainScale = 18.0;
constexpr double kSlew = 1.2e-7;
constexpr double kThresholdFloor = -54.0;

// Plain value -> table index; false for NaN and absurd values.
bool plainIndex(float value, long& n)
{
    // Written as a negated comparison because NaN fails every comparison and so lands here too.
    // The bound keeps the conversion below inside a 32-bit long, and that conversion cuts towards
    // zero: 2.9 becomes step 2, -0.5 becomes step 0.
    if (!(std::fabs(value) < 1e9f))
        return false;
    n = long(value);
    return true;
}

double smoothingCoefficient(double fs)
{
    // The per-sample share of a one-pole glide with a 10 ms time constant: about 0.00227 at 44.1
    // kHz.
    return 1.0 - std::exp(-1.0 / fs / 0.01);
}

// The rate the attack and release times are counted at; other rates scale
// the per-sample step (RecalcCoefficients).
const double kTableRate = 44100.0;

double stepAtTableRate(double ms)
{
    // 10 ms is 441 samples at the table rate, so the step is 1/441. A time of 0 gives infinity,
    // which RecalcCoefficients turns into a full step of 1.
    return 1.0 / (ms * 0.001 * kTableRate);
}

double plainStep(long n)
{
    return double(n);
}

// A parameter's table. Times, ratios, frequencies and Q are positive inside
// their tables and 0 for a step outside, which would leave no time or no
// band at all: such a step keeps the last setting.
struct StepRule {
    double (*table)(long);
    bool positive;
};

// setParameter picks the row by parameter index, so the rows must stand in the order of the kDD_
// constants. The assertion below checks only how many there are, not their order.
const StepRule kStepRules[] = {
    {Table2Threshold, false},       // Drive
    {Table2Attack, true},           // Attack
    {Table2Release, true},          // Release
    {Table2Ratio, true},            // Ratio
    {plainStep, false},             // Knee
    {Table2ThresholdOffset, false}, // Threshold offset
    {Table2MakeupRatio, false},     // Makeup ratio
    {Table2Freq, true},             // Side-chain frequency
    {Table2Gain, false},            // Side-chain gain
    {Table2Q, true},                // Side-chain Q
    {Table2Freq, true},             // High frequency
    {Table2Gain, false},            // High gain
    {Table2Freq, true},             // Mid frequency
    {Table2Gain, false},            // Mid gain
    {Table2Q, true},                // Mid Q
    {Table2Freq, true},             // Low frequency
    {Table2Gain, false},            // Low gain
    {Table2Gain, false},            // Total gain
    {plainStep, false},             // EQ bypass
    {plainStep, false},             // Compressor bypass
    {plainStep, false},             // Morph
    {plainStep, false},             // Bypass
};
static_assert(sizeof(kStepRules) / sizeof(kStepRules[0]) == kDD_NumParams, "one rule per parameter");

}  // namespace

Channel_Strip::Channel_Strip(YEffect* owner)
    : YOldPluginCore(owner), sampleRate(44100.0), lowGain(0), lowFreq(100),
      lowSlope(kShelfSlope), lowScale(kGainScale), midGain(0), midFreq(200), midQ(1.0), midBandwidth(kBandwidth),
      midScale(kGainScale), highGain(0), highFreq(200), highSlope(kShelfSlope), highScale(kGainScale),
      outputGainTarget(1.0), outputGainCurrent(1.0),
      bypassTarget(0.0), bypassCurrent(0.0), smoothCoef(0.0), knee(1), attackBase(0), attackCoef(0), releaseBase(0), releaseCoef(0),
      driveThreshold(0), effThreshold(0), slopeTarget(0), scHpfFreq(10), thresholdOffset(0), makeupTarget(1.0),
      makeupCurrent(0.0), makeupRatio(0.5), scGain(0), scFreq(200), scQ(1.0), scBandwidth(kBandwidth),
      scScale(kGainScale), slopeCurrent(0), eqBypass(0), compBypass(0), envelope(-1.5), compressedLeft(0),
      compressedRight(0), gain(1.0), blockInvThreshold(1.0),
      blockSmoothCoef(0), blockKnee(1), compApplied(0), eqApplied(0)
{
    smoothCoef = smoothingCoefficient(44100.0);
    attackBase = stepAtTableRate(AttackTable[221]);
    releaseBase = stepAtTableRate(ReleaseTable[164]);
    // The meters don't exist yet at this point; setSampleRate skips null ones, and they are then
    // created with the same rate.
    setSampleRate(44100.0);
    meterReduction = std::make_unique<MyVuMater>(44100.0);
    meterLeft = std::make_unique<MyVuMater>(44100.0);
    if (kDD_NumChannels == 2)
        meterRight = std::make_unique<MyVuMater>(44100.0);
    knee = 1;
    driveThreshold = 0;
    effThreshold = 0;
    slopeTarget = 1.0 - 1.0 / RatioTable[120];
    scHpfFreq = 10;
    thresholdOffset = 0;
    makeupTarget = 1.0;
    // Starting at 0 while the target is 1 makes the compressed signal fade in from silence over
    // the first chunks instead of jumping in.
    makeupCurrent = 0.0;
    makeupRatio = 0.5;
}

Channel_Strip::~Channel_Strip() = default;

// ---- settings ----------------------------------------------------------------

void Channel_Strip::RecalcCoefficients()
{
    const double fs = sampleRate.load(std::memory_order_relaxed);
    // Scaling by the table rate over the real one keeps times constant: a step of 1/441 becomes
    // 1/882 at 88.2 kHz. The cap at 1 stops very short times from giving a step larger than the
    // whole distance.
    attackCoef = std::isfinite(attackBase) ? std::min(1.0, attackBase * kTableRate / fs) : 1.0;
    releaseCoef = std::isfinite(releaseBase) ? std::min(1.0, releaseBase * kTableRate / fs) : 1.0;
}

void Channel_Strip::RecalcThreshold()
{
    // A negative offset fades out as the drive threshold nears 0. Between -6.2 and 0 the sum is
    // scaled by d / -6.2: with o = -6 and d = -3.1, half of -9.1 gives -4.55. At d = -6.2 the
    // factor is 1, so the curve meets the plain sum without a jump; at d = 0 the result is 0
    // whatever the negative offset.
    const double o = thresholdOffset;
    const double d = driveThreshold;
    double t;
    if (o >= 0)
        t = o + d;
    else if (d >= -6.2)
        t = (o + d) * d / -6.2;
    else
        t = o + d;
    effThreshold = std::max(kThresholdFloor, t);
}

void Channel_Strip::RecalcMakeup()
{
    // RecalcThreshold applies only the lower limit; the upper limit of 0 dB is set here and stored
    // back, so this must follow every threshold change. The makeup returns a share of the
    // reduction a 0 dB signal would get: threshold -20, slope 0.75 and makeup ratio 0.5 give 7.5
    // dB, a factor of about 2.37.
    const double t = std::min(0.0, std::max(kThresholdFloor, effThreshold.load(std::memory_order_relaxed)));
    effThreshold = t;
    const double dB = -t * slopeTarget.load(std::memory_order_relaxed) * makeupRatio;
    makeupTarget = std::pow(10.0, dB / 20.0);
}

void Channel_Strip::DesignLow()
{
    const double fs = sampleRate.load(std::memory_order_relaxed);
    equaliser.designLow(fs, lowFreq, lowGain, lowSlope, lowScale);
}

void Channel_Strip::DesignMiddle()
{
    const double fs = sampleRate.load(std::memory_order_relaxed);
    equaliser.designMiddle(fs, midFreq, midGain, midQ, midBandwidth, midScale);
}

void Channel_Strip::DesignHigh()
{
    const double fs = sampleRate.load(std::memory_order_relaxed);
    equaliser.designHigh(fs, highFreq, highGain, highSlope, highScale);
}

void Channel_Strip::DesignSideChain(double g)
{
    const double fs = sampleRate.load(std::memory_order_relaxed);
    sideChain.design(fs, scFreq, g, scQ, scBandwidth, scScale);
}

void Channel_Strip::SetSCGainByDrive()
{
    // With the drive threshold at 0 the side-chain band is designed flat, while scGain keeps the
    // user's value.
    DesignSideChain(driveThreshold != 0 ? scGain : 0.0);
}

void Channel_Strip::setSampleRate(double fs)
{
    // Zero, negative, infinite and NaN rates are refused before anything changes, so the old rate
    // and its designs stay in force together.
    if (!(fs > 0) || !std::isfinite(fs))
        return;
    // Must be stored first: the recalculation and the band designs below read the rate from this
    // member.
    sampleRate = fs;
    RecalcCoefficients();
    scHpfFreq = 10;
    sideChain.setHighPass(fs, scHpfFreq);
    smoothCoef = smoothingCoefficient(fs);
    DesignLow();
    DesignMiddle();
    DesignHigh();
    DesignSideChain(scGain);
    // The meters follow the rate too, so their ballistics keep their times.
    for (MyVuMater* m : {meterReduction.get(), meterLeft.get(), meterRight.get()}) {
        if (m)
            m->setSampleRate(fs);
    }
}

void Channel_Strip::setParameter(long index, float value)
{
    // The value is a step number, not a physical unit. The index has to be checked before it
    // selects a rule, and a refused step returns before any member is touched, so a bad call
    // leaves the last setting whole.
    long n = 0;
    if (index < 0 || index >= kDD_NumParams || !plainIndex(value, n))
        return;
    const double v = kStepRules[index].table(n);
    if (kStepRules[index].positive && !(v > 0))
        return;
    switch (index) {
    case kDD_Drive:
        driveThreshold = v;
        // The order matters: the makeup is computed from the effective threshold that the first
        // call has just stored.
        RecalcThreshold();
        RecalcMakeup();
        break;
    case kDD_Attack:
        attackBase = stepAtTableRate(v);
        RecalcCoefficients();
        break;
    case kDD_Release:
        releaseBase = stepAtTableRate(v);
        RecalcCoefficients();
        break;
    case kDD_Ratio:
        // The slope is the share of the excess over the threshold that is taken away: 0 at ratio
        // 1, 0.75 at ratio 4. The makeup depends on it and is renewed with it.
        slopeTarget = 1.0 - 1.0 / v;
        RecalcMakeup();
        break;
    case kDD_Knee:
        knee = short(n);
        break;
    case kDD_ThresholdOffset:
        thresholdOffset = v;
        RecalcThreshold();
        RecalcMakeup();
        break;
    case kDD_MakeupRatio:
        makeupRatio = v;
        RecalcMakeup();
        break;
    case kDD_SideChainFreq:
        scFreq = v;
        DesignSideChain(scGain);
        break;
    case kDD_SideChainGain:
        scGain = v;
        DesignSideChain(scGain);
        break;
    case kDD_SideChainQ:
        scQ = v;
        DesignSideChain(scGain);
        break;
    case kDD_HighFreq:
        highFreq = v;
        DesignHigh();
        break;
    case kDD_HighGain:
        highGain = v;
        DesignHigh();
        break;
    case kDD_MidFreq:
        midFreq = v;
        DesignMiddle();
        break;
    case kDD_MidGain:
        midGain = v;
        DesignMiddle();
        break;
    case kDD_MidQ:
        midQ = v;
        DesignMiddle();
        break;
    case kDD_LowFreq:
        lowFreq = v;
        DesignLow();
        break;
    case kDD_LowGain:
        lowGain = v;
        DesignLow();
        break;
    case kDD_TotalGain:
        // Only the target moves here; ProcessBlock glides the applied gain to it, which avoids a
        // step in the output.
        outputGainTarget = std::pow(10.0, v / 20.0);
        break;
    case kDD_EqBypass:
        eqBypass = short(n);
        break;
    case kDD_CompBypass:
        compBypass = short(n);
        break;
    case kDD_Bypass:
        // Tests the value itself and not the truncated step, so 0.5 counts as bypassed.
        bypassTarget = value != 0.0f ? 1.0 : 0.0;
        break;
    default: // Morph
        break;
    }
}

void Channel_Strip::resume() {}

// Clears the meters and the host's read-outs only; the filters, the envelope and the smoothed
// gains keep their state. The right meter is null in a mono build, hence the tests.
void Channel_Strip::suspend()
{
    for (MyVuMater* m : {meterReduction.get(), meterLeft.get(), meterRight.get()}) {
        if (m)
            m->clearVu();
    }
    if (oldEffect) {
        for (long c = 0; c < kDD_NumVuChannels; ++c)
            oldEffect->resetVuValue(c, 0);
    }
}

// ---- read-outs -------------------------------------------------------------------

double Channel_Strip::filterPower(double f, short band)
{
    const double fs = sampleRate.load(std::memory_order_relaxed);
    // Holds the query just below half the sample rate, the end of a digital filter's response: at
    // 44.1 kHz the limit is 21168 Hz.
    f = std::min(f, 0.48 * fs);
    return equaliser.power(band, f, fs);
}

short Channel_Strip::EffectiveKnee() const
{
    // An effective threshold of exactly 0 dB overrides the user's knee with 2. The clamp in
    // RecalcMakeup makes that exact value reachable, so the comparison isn't left to rounding.
    return effThreshold.load(std::memory_order_relaxed) == 0.0 ? short(2) : knee.load(std::memory_order_relaxed);
}

double Channel_Strip::KneeGain(double e, double S) const
{
    return KneeGain(e, S, EffectiveKnee());
}

double Channel_Strip::KneeGain(double e, double S, short k)
{
    return strip::KneeCurve::of(k).gain(e, S);
}

double Channel_Strip::GetCompCurve(double x) const
{
    // Converts dB over the threshold to the log10 units of the envelope, with the same floor: -30
    // / 20 = -1.5. An input of -10 dB over a threshold of -20 dB gives 0.5. The slope target is
    // used, not the gliding value, so the curve shows where the settings will come to rest; makeup
    // isn't part of it.
    const double e = std::max(-30.0, x - effThreshold.load(std::memory_order_relaxed)) / 20.0;
    const double g = KneeGain(e, slopeTarget.load(std::memory_order_relaxed));
    return x + 20.0 * std::log10(g);
}

double Channel_Strip::GetEqFreqValue(short band) const
{
    switch (band) {
    case 1: return lowFreq;
    case 2: return midFreq;
    case 3: return highFreq;
    default: return -1;
    }
}

double Channel_Strip::GetEqLevValue(short band) const
{
    switch (band) {
    case 1: return lowGain;
    case 2: return midGain;
    case 3: return highGain;
    default: return -1;
    }
}

double Channel_Strip::GetBandYLibValue(short index) const
{
    switch (index) {
    case kDD_HighFreq: return highFreq;
    case kDD_HighGain: return highGain;
    case kDD_MidFreq: return midFreq;
    case kDD_MidGain: return midGain;
    case kDD_MidQ: return midQ;
    case kDD_LowFreq: return lowFreq;
    case kDD_LowGain: return lowGain;
    default: return -1;
    }
}

long Channel_Strip::ConvParameterValToTableIndex(short index, double x) const
{
    if (index < 0 || index >= 18 || !CONV_PARAM::prm[index].table)
        return 0;
    const CONV_PARAM::Range& r = CONV_PARAM::prm[index];
    // Starting with the first row gives NaN a defined answer, since none of the comparisons below
    // succeeds for it. The strict comparison keeps the lower row when two are equally near.
    long best = r.first;
    double bestDistance = INFINITY;
    for (long i = r.first; i <= r.last; ++i) {
        if (r.table[i] == x)
            return i;
        const double d = std::fabs(r.table[i] - x);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return std::min<long>(r.last, std::max<long>(r.first, best));
}

float Channel_Strip::ConvertInValue2TabIndex(long index, double x) const
{
    if (index == kDD_Drive) {
        if (!(x > 0))
            return 0;
        // Drive goes by a linear scale instead of a table search: 5 becomes 100, and 10 or more
        // stops at 200.
        return std::min(200.0f, std::max(0.0f, float(x * 20.0)));
    }
    // Ratios beyond row 119 go straight to row 120, even when row 119 is nearer by distance.
    if (index == kDD_Ratio && x > RatioTable[119])
        x = RatioTable[120];
    if ((index >= 1 && index <= 3) || (index >= 7 && index <= 17))
        return float(ConvParameterValToTableIndex(short(index), x));
    return 0;
}

double Channel_Strip::GrToImgIdxCalc(double reading)
{
    // The reading is the reciprocal of the gain, as the processing stores it, so it is turned back
    // here. A reading of 0 or less counts as gain 1, which is no reduction.
    double v = reading > 0 ? 1.0 / reading : 1.0;
    v = std::min(1.0, std::max(0.0, v));
    if (v < 1.0)
        v += 0.001;
    long k;
    if (v <= GrVuValueTable[0])
        k = 0;
    else if (v >= 1.0)
        k = 36;
    else {
        k = 0;
        // There is no early exit, so the last entry not above v decides the picture.
        for (long i = 0; i < kGrVuValueTableSize; ++i) {
            if (v >= GrVuValueTable[i])
                k = i;
        }
    }
    return double(k) / 36.0;
}

double Channel_Strip::PeakToImgIdxCalc(double reading)
{
    const double v = reading + 0.0001;
    long k;
    // The negated comparison sends NaN to the lowest picture as well. Unlike the reduction scale,
    // the loop below adds 1 to the entry number, which keeps picture 0 for levels under the first
    // entry.
    if (!(v >= EqVuValueTable[0]))
        k = 0;
    else if (v > 0.9999999999)
        k = 34;
    else {
        k = 0;
        for (long i = 0; i < kEqVuValueTableSize; ++i) {
            if (v >= EqVuValueTable[i])
                k = i + 1;
        }
    }
    return double(k) / 34.0;
}

namespace {

// Position on a 20-step scale of 3 dB with 0 dBFS at 19; INT16_MIN below
// any meaningful level.
long dbAnimPosition(double x)
{
    if (!(x > 0))
        return INT16_MIN;
    // The 0.025 lifts values that fall just short of a step: a level of 0.5 is -6.02 dB, which
    // gives 17.018 and so step 17, where 16.993 would have been cut to 16.
    const double p = 20.0 * std::log10(x) / 3.0 + 19.0 + 0.025;
    if (p >= 32767.0)
        return 32767;
    if (p <= -32768.0)
        return INT16_MIN;
    // The cut goes towards zero, so positions between -1 and 0 still count as step 0.
    return long(int16_t(p));
}

}  // namespace

double Channel_Strip::PeakToDbAnim(double level)
{
    const long n = dbAnimPosition(level);
    if (n > 19)
        return 1.0;
    if (n < 0)
        return 0.0;
    return double(n) / 19.0;
}

double Channel_Strip::GrToDbAnim(double g)
{
    // The same scale as for peaks, mirrored: gain 1 sits at 19 and gives 0, gain 0.5 sits at 17
    // and gives 2/19, and a gain of 0 gives 1.
    const long n = dbAnimPosition(g);
    if (n > 19)
        return 0.0;
    if (n < 0)
        return 1.0;
    return double(19 - n) / 19.0;
}

// ---- processing ------------------------------------------------------------------

double Channel_Strip::Smooth(double current, double target) const
{
    // At rest the rule below gives the target again.
    if (current == target)
        return target;
    // The proportional part alone would creep towards the target for a very long time. The
    // constant kSlew added in the same direction ends the glide, and the min or max makes it land
    // exactly on the target, which the equality tests in SmoothChunk and RestingChunk rely on.
    const double step = (target - current) * blockSmoothCoef;
    if (step > 0)
        return std::min(target, current + step + kSlew);
    return std::max(target, current + step - kSlew);
}

void Channel_Strip::PrepareBlock()
{
    // These values are latched once per block so that threshold, times and knee can't change
    // between its chunks. The level stages multiply by the reciprocal: a threshold of -20 dB gives
    // 10. This has to run before any detector or gain stage.
    blockInvThreshold = 1.0 / std::pow(10.0, effThreshold.load(std::memory_order_relaxed) / 20.0);
    follower.prepare(attackCoef.load(std::memory_order_relaxed), releaseCoef.load(std::memory_order_relaxed));
    blockSmoothCoef = smoothCoef.load(std::memory_order_relaxed);
    blockKnee = EffectiveKnee();
}

double Channel_Strip::EnvFollowDBX(double a, double b)
{
    // The louder channel drives one envelope for both. The inputs are expected already scaled by
    // the reciprocal threshold, so 1.0 means a level right at it.
    const double v = std::max(std::fabs(a), std::fabs(b));
    envelope = follower.step(envelope, strip::Detector::level(v));
    return envelope;
}

void Channel_Strip::CompDBX(double left, double right)
{
    const double fs = sampleRate.load(std::memory_order_relaxed);
    const double sl = sideChain.cal(0, fs, left);
    double sr = 0;
    if (kDD_NumChannels == 2)
        sr = sideChain.cal(1, fs, right);
    CompFromSideChain(left, right, sl, sr);
}

void Channel_Strip::CompFromSideChain(double left, double right, double sl, double sr)
{
    const double env = EnvFollowDBX(sl * blockInvThreshold, sr * blockInvThreshold);
    slopeCurrent = Smooth(slopeCurrent, slopeTarget.load(std::memory_order_relaxed));
    // One gain serves both channels, so compression doesn't shift the stereo balance.
    const double g = KneeGain(env, slopeCurrent, blockKnee);
    compressedLeft = left * g;
    compressedRight = kDD_NumChannels == 2 ? right * g : 0.0;
    gain = g;
}

double Channel_Strip::PEQCalc(double x, CEqAll* s)
{
    return strip::Equaliser::cal(*s, sampleRate.load(std::memory_order_relaxed), x);
}

void Channel_Strip::ResetAudioState()
{
    sideChain.clear();
    equaliser.clear();
    for (MyVuMater* m : {meterReduction.get(), meterLeft.get(), meterRight.get()}) {
        if (m)
            m->clearVu();
    }
    // The detector's floor, so the envelope starts as it would after a long silence.
    envelope = -1.5;
    compressedLeft = compressedRight = 0.0;
    gain = 1.0;
}

bool Channel_Strip::SmoothChunk(double& current, double target, double* v, long n) const
{
    // On false the buffer has not been written; the caller must use the current value as a
    // constant for the whole chunk. On true it holds one value per frame, and current ends on the
    // last of them, where the next chunk goes on.
    if (current == target)
        return false;
    for (long i = 0; i < n; ++i) {
        current = Smooth(current, target);
        v[i] = current;
    }
    return true;
}

void Channel_Strip::SideChainChunk(long n, double fs)
{
    sideChain.run(fs, dryBuf, scBuf, n);
}

void Channel_Strip::LevelChunk(long n)
{
    // The louder side chain above the threshold, in log10 units, floored
    // at -1.5 below 0.0316; two frames per step.
    const double t = blockInvThreshold;
    // In a mono build the second lane is zeroed so that it can't win the comparison.
    const Double2 mask = kDD_NumChannels == 2 ? Double2{1.0, 1.0} : Double2{1.0, 0.0};
    auto louder = [&](long i) {
        const Double2 a = scBuf[i] * mask * t;
        return std::max(std::fabs(a[0]), std::fabs(a[1]));
    };
    long i = 0;
    for (; i + 1 < n; i += 2) {
        const Double2 v = {louder(i), louder(i + 1)};
        const Double2 L = strip::Detector::level(v);
        levelBuf[i] = L[0];
        levelBuf[i + 1] = L[1];
    }
    // An odd count leaves one frame over, which takes the scalar form.
    if (i < n) {
        const double v = louder(i);
        levelBuf[i] = strip::Detector::level(v);
    }
}

void Channel_Strip::EnvelopeChunk(long n)
{
    // The recursion runs on local copies; the result has to be written back after the loop, or the
    // next chunk would start from an old envelope.
    double e = envelope;
    const strip::EnvelopeFollower f = follower;
    for (long i = 0; i < n; ++i) {
        e = f.step(e, levelBuf[i]);
        envBuf[i] = e;
    }
    envelope = e;
}

void Channel_Strip::GainChunk(long n, bool slopeMoves)
{
    const strip::KneeCurve shape = strip::KneeCurve::of(blockKnee);
    const double S = slopeCurrent;
    // slopeBuf holds values only while the slope glides; otherwise the resting slope fills both
    // lanes.
    auto slopes = [&](long i) {
        return slopeMoves ? Double2{slopeBuf[i], slopeBuf[i + 1]} : Double2{S, S};
    };
    long i = 0;
    for (; i + 1 < n; i += 2) {
        const Double2 g = shape.gain(Double2{envBuf[i], envBuf[i + 1]}, slopes(i));
        gainBuf[i] = g[0];
        gainBuf[i + 1] = g[1];
    }
    if (i < n)
        gainBuf[i] = shape.gain(envBuf[i], slopeMoves ? slopeBuf[i] : S);
}

void Channel_Strip::CompressChunk(long n, double makeupT)
{
    // SmoothChunk runs before the body of GainChunk, as its argument. So slopeCurrent is already
    // up to date there, and slopeBuf is filled whenever the flag is true.
    GainChunk(n, SmoothChunk(slopeCurrent, slopeTarget.load(std::memory_order_relaxed), slopeBuf, n));
    const bool makeupMoves = SmoothChunk(makeupCurrent, makeupT, makeupBuf, n);
    // The reduction meter sees 1 / gain: its peak is 1 / the least gain.
    double least = INFINITY;
    bool nonPositive = false;
    for (long i = 0; i < n; ++i) {
        const double g = gainBuf[i];
        const double m = makeupMoves ? makeupBuf[i] : makeupCurrent;
        nonPositive |= !(g > 0);
        // Gains that are zero, negative or NaN stay out of the minimum and only set the flag,
        // which lifts the meter's peak to at least 1e30. Gains of 1, 0.5 and 0.25 report 4.
        least = g > 0 && g < least ? g : least;
        wetBuf[i] = m * (dryBuf[i] * g);
    }
    meterReduction->setPeakOfSamples(nonPositive ? std::max(1e30, 1.0 / least) : 1.0 / least, n);
    gain = gainBuf[n - 1];
    compressedLeft = dryBuf[n - 1][0] * gain;
    compressedRight = kDD_NumChannels == 2 ? dryBuf[n - 1][1] * gain : 0.0;
}

void Channel_Strip::EqualiseChunk(long n, double fs, bool two)
{
    equaliser.run(fs, wetBuf, n, two, levelBuf);  // levelBuf is free by now
}

bool Channel_Strip::RestingChunk(const float* inL, const float* inR, float* outL, float* outR, long n, double fs)
{
    // Everything must be at rest before this path may run, because it treats the gains and the
    // slope as constants. The test comes before any state or output is touched, so after a false
    // the caller can process the same chunk the general way.
    const double makeupT = makeupTarget.load(std::memory_order_relaxed);
    const double outputT = outputGainTarget.load(std::memory_order_relaxed);
    const double bypassT = bypassTarget.load(std::memory_order_relaxed);
    const double slopeT = slopeTarget.load(std::memory_order_relaxed);
    if (kDD_NumChannels != 2 || slopeCurrent != slopeT || makeupCurrent != makeupT ||
        outputGainCurrent != outputT || bypassCurrent != bypassT || !sideChain.steady(fs) || !equaliser.steady(fs))
        return false;
    // Pass 1: the side chains and the detector's input, the recursions in
    // registers. The filters' sums add the last output's term last, which
    // keeps each recursion one product and one sum long.
    strip::SideChain::Running side(sideChain);
#pragma GCC unroll 2
    for (long i = 0; i < n; ++i) {
        const Double2 x = {inL[i], inR[i]};
        dryBuf[i] = x;
        const Double2 a = side.run(x);
        levelBuf[i] = std::max(std::fabs(a[0]), std::fabs(a[1]));
    }
    // The running copy of the filter state goes back to the member here; without it the next chunk
    // would repeat old history.
    side.save();
    // Rounds up to whole groups of four: 13 frames become 16. The added places repeat the last
    // real value, so they add no false levels or gains.
    const long n4 = (n + 3) & ~3L;
    for (long i = n; i < n4; ++i)
        levelBuf[i] = levelBuf[n - 1];

    // Pass 2: the level over the threshold in log10 units, floored at -1.5
    // below 0.0316.
    const Double2 t = {blockInvThreshold, blockInvThreshold};
    for (long i = 0; i < n4; i += 4) {
        Double2 v01 = Double2{levelBuf[i], levelBuf[i + 1]} * t;
        Double2 v23 = Double2{levelBuf[i + 2], levelBuf[i + 3]} * t;
        // Limits the level before the conversion to float, whose range is far smaller than that of
        // double. NaN fails the comparison and becomes 1e30 too.
        v01 = v01 < 1e30 ? v01 : Double2{1e30, 1e30};
        v23 = v23 < 1e30 ? v23 : Double2{1e30, 1e30};
        const Float4 v = {float(v01[0]), float(v01[1]), float(v23[0]), float(v23[1])};
        const Float4 L = strip::Detector::level(v);
        std::memcpy(restLevel + i, &L, sizeof L);
    }

    // Pass 3: the envelope, the one long recursion, alone.
    const strip::EnvelopeFollower::Short follow = follower.shortForm();
    // The recursion stays in double and only its output is stored as float, so rounding doesn't
    // build up in the envelope.
    double e = envelope;
#pragma GCC unroll 2
    for (long i = 0; i < n; ++i) {
        e = follow.step(e, restLevel[i]);
        restEnv[i] = float(e);
    }
    envelope = e;
    // Padding with the last envelope gives the extra lanes the last frame's gain, so they can't
    // lower the minimum that the meter gets.
    for (long i = n; i < n4; ++i)
        restEnv[i] = restEnv[n - 1];

    // Pass 4: knee, gain and the reduction meter's least gain.
    const strip::KneeCurve shape = strip::KneeCurve::of(blockKnee);
    const Float4 S = strip::Lanes<Float4>::all(float(slopeCurrent));
    // With both gains at rest, makeup and output gain fold into one factor. The meter's minimum is
    // taken before this factor, since it shows the compressor's reduction alone.
    const float scale = float(makeupCurrent * outputGainCurrent);
    Float4 least = {1.0f, 1.0f, 1.0f, 1.0f};
    for (long i = 0; i < n4; i += 4) {
        Float4 env;
        std::memcpy(&env, restEnv + i, sizeof env);
        const Float4 g = shape.gain(env, S);
        least = g < least ? g : least;
        const Float4 out = g * scale;
        for (int j = 0; j < 4; ++j)
            restGain[i + j] = double(out[j]);
        // The envelope has been used up here, so its buffer takes over the unscaled gains; the
        // last one is read back from it after pass 5.
        std::memcpy(restEnv + i, &g, sizeof g);
    }
    const float leastGain = std::min(std::min(least[0], least[1]), std::min(least[2], least[3]));

    // Pass 5: gain, equaliser, crossfade (none while the output is all
    // wet), outputs and their peaks.
    strip::Equaliser::Running eq(equaliser);
    const double m = bypassCurrent;
    Double2 peak = {0.0, 0.0};
    // The shelves are first-order designs: their zero taps are left out,
    // and their x2 and y2 are taken once, before the last frame. A
    // crossfade only while the output is not all wet. The peaks of the
    // samples before their rounding to float round to the peaks of the
    // rounded samples.
    auto equalise = [&](auto shelvesFirstOrder, auto fading) {
        constexpr bool firstOrder = decltype(shelvesFirstOrder)::value;
        auto frame = [&](long i) {
            Double2 y = eq.run<firstOrder>(dryBuf[i] * restGain[i]);
            if (decltype(fading)::value)
                y = dryBuf[i] * m + y * (1.0 - m);
            outL[i] = float(y[0]);
            outR[i] = float(y[1]);
            const Double2 mag = y < 0.0 ? -y : y;
            peak = mag > peak ? mag : peak;
        };
#pragma GCC unroll 2
        for (long i = 0; i + 1 < n; ++i)
            frame(i);
        if (firstOrder)
            eq.keepSecond();
        frame(n - 1);
    };
    // The flags are passed as types, so each loop is compiled with its branches already decided.
    // While any dry signal is mixed in, the filters run in their general form even if the shelves
    // would allow the shorter one.
    const bool shelvesFirstOrder = eq.shelvesFirstOrder();
    if (m == 0.0 && shelvesFirstOrder)
        equalise(std::true_type(), std::false_type());
    else if (m == 0.0)
        equalise(std::false_type(), std::false_type());
    else
        equalise(std::bool_constant<false>(), std::true_type());
    peak = Double2{float(peak[0]), float(peak[1])};
    eq.save();
    meterReduction->setPeakOfSamples(1.0 / double(leastGain), n);
    meterLeft->setPeakOfSamples(peak[0], n);
    meterRight->setPeakOfSamples(peak[1], n);
    gain = double(restEnv[n - 1]);
    compressedLeft = dryBuf[n - 1][0] * gain;
    compressedRight = dryBuf[n - 1][1] * gain;
    return true;
}

void Channel_Strip::ProcessBlock(float* const* in, float* const* out, long channels, long frames)
{
    // Decaying filters and envelopes drift into denormal numbers, which many processors handle
    // slowly; they are flushed to zero for the length of this call.
    const ScopedFlushDenormals flush;
    const bool two = channels >= 2 && kDD_NumChannels == 2;
    PrepareBlock();
    meterReduction->setSampleframes(frames);
    meterLeft->setSampleframes(frames);
    if (two)
        meterRight->setSampleframes(frames);

    const double makeupT = makeupTarget.load(std::memory_order_relaxed);
    const double outputT = outputGainTarget.load(std::memory_order_relaxed);
    const double bypassT = bypassTarget.load(std::memory_order_relaxed);
    // The master Bypass switches the sections along with its crossfade: a
    // section changes only while the crossfade rests or the output is all
    // dry, so the wet signal never jumps under the fade.
    if (bypassCurrent == bypassT || bypassCurrent == 1.0) {
        compApplied = compBypass.load(std::memory_order_relaxed);
        eqApplied = eqBypass.load(std::memory_order_relaxed);
    }
    // A stored 0 means the section is on. The latched copies are used, not the parameters, so a
    // switch made during a fade waits for it to end.
    const bool compOn = compApplied == 0;
    const bool eqOn = eqApplied == 0;

    // Chunk by chunk, stage by stage over the chunk; each stage's state sees
    // the same sequence as sample by sample.
    const double fs = sampleRate.load(std::memory_order_relaxed);
    for (long start = 0; start < frames; start += kChunk) {
        const long n = std::min(kChunk, frames - start);
        const float* inL = in[0] + start;
        const float* inR = two ? in[1] + start : nullptr;
        float* outL = out[0] + start;
        float* outR = two ? out[1] + start : nullptr;
        // Tried anew for each chunk, so a block can begin on the general path while a gain glides
        // and change to the fast one once it has settled.
        if (two && compOn && eqOn && RestingChunk(inL, inR, outL, outR, n, fs))
            continue;
        // The input is copied before any output is written, so the host may pass the same buffers
        // for both. Without a second channel its lane is zero.
        for (long i = 0; i < n; ++i)
            dryBuf[i] = Double2{inL[i], two ? double(inR[i]) : 0.0};

        // Compressor: side chains, detector, envelope, gain.
        if (compOn) {
            SideChainChunk(n, fs);
            LevelChunk(n);
            EnvelopeChunk(n);
            CompressChunk(n, makeupT);
        } else {
            // A switched-off compressor has gain 1, so the meter is told 1. The slope and makeup
            // glides stand still meanwhile and go on from the same place when it returns.
            meterReduction->setPeakOfSamples(1.0, n);
            for (long i = 0; i < n; ++i)
                wetBuf[i] = dryBuf[i];
        }
        // Output gain.
        if (SmoothChunk(outputGainCurrent, outputT, outputBuf, n)) {
            for (long i = 0; i < n; ++i)
                wetBuf[i] *= outputBuf[i];
        } else {
            const double o = outputGainCurrent;
            for (long i = 0; i < n; ++i)
                wetBuf[i] *= o;
        }
        if (eqOn)
            EqualiseChunk(n, fs, two);

        // Bypass crossfade, outputs and meters.
        const bool fading = SmoothChunk(bypassCurrent, bypassT, bypassBuf, n);
        double peakL = 0, peakR = 0;
        for (long i = 0; i < n; ++i) {
            const double m = fading ? bypassBuf[i] : bypassCurrent;
            // m is the dry share: 0.25 mixes a quarter dry with three quarters wet. The stages
            // before this run even when m is 1, so their state is current when the bypass is
            // lifted.
            const Double2 y = dryBuf[i] * m + wetBuf[i] * (1.0 - m);
            const float yL = float(y[0]);
            outL[i] = yL;
            const double aL = std::fabs(double(yL));
            peakL = aL > peakL ? aL : peakL;
            if (two) {
                const float yR = float(y[1]);
                outR[i] = yR;
                const double aR = std::fabs(double(yR));
                peakR = aR > peakR ? aR : peakR;
            }
        }
        meterLeft->setPeakOfSamples(peakL, n);
        if (two)
            meterRight->setPeakOfSamples(peakR, n);
    }

    // A sample that is not finite (from the input, or grown inside) would
    // stay in the filters and the envelope for good: the block goes silent
    // from there on and the strip starts again from rest. The smoothers
    // follow parameters only and keep their place.
    long bad = FirstNonFinite(out[0], frames);
    if (two)
        bad = std::min(bad, FirstNonFinite(out[1], frames));
    if (bad < frames || !std::isfinite(envelope)) {
        for (long c = 0; c < (two ? 2 : 1); ++c)
            std::fill(out[c] + bad, out[c] + frames, 0.0f);
        // Also reached with every output finite, when only the envelope went bad: then no sample
        // is silenced, but the state still starts afresh.
        ResetAudioState();
    }

    if (!oldEffect)
        return;
    // The picture index is highest with no reduction, so it is turned round to make the host's
    // value grow as the compressor works harder.
    oldEffect->setVuValue(0, float(1.0 - GrToImgIdxCalc(meterReduction->getPeak())));
    oldEffect->setVuValue(1, float(PeakToImgIdxCalc(meterLeft->getPeak())));
    if (two)
        oldEffect->setVuValue(2, float(PeakToImgIdxCalc(meterRight->getPeak())));
}

void Channel_Strip::DoProcess(float** inputs, float** outputs, long frames)
{
    if (!inputs || !outputs || frames <= 0)
        return;
    ProcessBlock(inputs, outputs, kDD_NumChannels, frames);
}

long Channel_Strip::DoProcessEx(YProcessData* data)
{
    if (!data)
        return kQRP_Result_OK;
    if (data->sampleSize != kQRP_SampleSize_32)
        return kQRP_Result_NotSupported;
    // Offline parameter changes have to be in place before the block they belong to is rendered.
    if (data->processMode == kQRP_ProcessMode_Offline && data->parameterList)
        SetParameterAtOneGo(data->parameterList);
    if (data->inputs && data->outputs && data->frames > 0 && data->inputChannels > 0 && data->outputChannels > 0) {
        // Two channels only when both sides have them.
        const long channels = data->inputChannels == 2 && data->outputChannels >= 2 ? 2 : 1;
        ProcessBlock(data->inputs, data->outputs, channels, data->frames);
    }
    data->silenceFlags = 0;
    return kQRP_Result_OK;
}

long Channel_Strip::DoProcessBypassEx(YProcessData* data)
{
    // The host's bypass call takes the normal path: how much dry signal is heard follows the
    // Bypass parameter and its crossfade, not the entry point used.
    return DoProcessEx(data);
}
