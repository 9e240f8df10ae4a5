/*
 * Runs the reverb between the host's buffers and the emulated machine. setParameter() hands a
 * value to the calculator and remembers it in stored[], from which setSampleRate() sends the whole
 * set again. DoProcessEx() leads to ProcessBlock(), which runs the calculator's effect chunk by
 * chunk, blends in the dry signal, checks the result and feeds the meters. Bypass takes the same
 * path, so the reverb keeps running beneath the dry signal. Resize() replaces the buffers that
 * ProcessBlock() uses, so the two must not overlap.
 */
#include "CSReverb.h"

#include "Source/DMO/EmuSReverb.h"
#include "Source/DMO/FxSReverb.h"

#include "framework/dsp/sampleguard.h"
#include "framework/dsp/vumeter.h"
#include "framework/model/YEffect.h"

#include <algorithm>
#include <cmath>

namespace {

// One step of the crossfade toward target t; the constant step makes it
// arrive exactly.
inline double crossfadeStep(double x, double t, double k)
{
    // Covers the fraction k of the remaining distance, and the min and max stop it at t. Landing
    // exactly on t matters because ProcessBlock() tests x == t to leave the per-sample path.
    const double d = (t - x) * k;
    if (d > 0)
        return std::min(t, x + d + 1.2e-7);
    return std::max(t, x + d - 1.2e-7);
}

// The meters' peak: the largest magnitude (a NaN does not count).
inline double peakOf(float v, double peak)
{
    const double m = std::fabs(double(v));
    return m > peak ? m : peak;
}

// Wet and dry at a crossfade position that does not move.
void mix(const double* in, const double* out, double x, float* outL, float* outR, long m, double& peakL,
         double& peakR)
{
    for (long i = 0; i < m; ++i) {
        // x is the dry share: 0 gives only the machine's output, 1 only the input.
        outL[i] = float((1.0 - x) * out[2 * i] + x * in[2 * i]);
        peakL = peakOf(outL[i], peakL);
    }
    if (outR)
        for (long i = 0; i < m; ++i) {
            outR[i] = float((1.0 - x) * out[2 * i + 1] + x * in[2 * i + 1]);
            peakR = peakOf(outR[i], peakR);
        }
}

double coefficientFor(double fs)
{
    // The fraction covered per sample: at 44100 Hz it is 1 - exp(-1/441), about 0.00227. Higher
    // rates get smaller steps, so the fade lasts equally long.
    return 1.0 - std::exp(-1.0 / fs / 0.01);
}

// Hidden read-out kinds.
enum Kind { kCoef, kFeedback, kDelay };
struct Hidden {
    Kind kind;
    uint16_t a; // register, or write register of a line
    uint16_t b; // read register of a line
};

// The row position is the index up_GetHidUsrParam() takes, so the order must hold: index 0 reads
// register 80, index 2 the line between registers 16 and 17.
const Hidden kHidden[kSReverbHiddenCount] = {
    {kCoef, 80, 0},  {kCoef, 83, 0},  {kDelay, 16, 17}, {kCoef, 88, 0},     {kCoef, 91, 0},  {kDelay, 20, 21},
    {kCoef, 92, 0},  {kCoef, 95, 0},  {kDelay, 22, 23}, {kCoef, 96, 0},     {kCoef, 99, 0},  {kDelay, 24, 25},
    {kCoef, 100, 0}, {kCoef, 103, 0}, {kDelay, 26, 27}, {kFeedback, 148, 0}, {kCoef, 84, 0},  {kCoef, 87, 0},
    {kDelay, 18, 19}, {kCoef, 104, 0}, {kCoef, 107, 0}, {kDelay, 28, 29},   {kCoef, 108, 0}, {kCoef, 111, 0},
    {kDelay, 30, 31}, {kCoef, 112, 0}, {kCoef, 115, 0}, {kDelay, 32, 33},   {kCoef, 116, 0}, {kCoef, 119, 0},
    {kDelay, 34, 35}, {kFeedback, 163, 0},
};

} // namespace

CSReverb::CSReverb(YEffect* effect, int16_t type)
    : YOldPluginCore(effect), capacity(0), bypassTarget(0), crossfade(0.0), crossfadeCoef(coefficientFor(44100.0)),
      meterRate(0.0), stored{}
{
    // The machine comes first because the calculator is bound to it; members are destroyed in
    // reverse order, so the calculator also goes first.
    machine = std::make_unique<CEmuSReverb>();
    calc = std::make_unique<CFxSReverb>(machine.get(), type);
    calc->InitializeEffect();
    meterL = std::make_unique<MyVuMater>(44100.0);
    meterR = std::make_unique<MyVuMater>(44100.0);
    // Besides the rate, this first call sizes the buffers, as capacity is still 0, and sends the
    // zeros in stored[] to the calculator.
    setSampleRate(44100.0);
}

CSReverb::~CSReverb() = default;

void CSReverb::Resize(long frames)
{
    if (frames < 1)
        frames = 1;
    inBuf.assign(size_t(frames) * 2, 0.0);
    outBuf.assign(size_t(frames) * 2, 0.0);
    capacity = frames;
}

void CSReverb::setParameter(long index, float value)
{
    if (!calc)
        return;
    // Outside the 16-bit range the conversion would be undefined.
    const float v = std::max(-32768.0f, std::min(32767.0f, std::isnan(value) ? 0.0f : value));
    // The unsigned cast makes a negative index huge, so one comparison rejects both ends.
    if (static_cast<unsigned long>(index) <= kRevPrmMix) {
        // Adding a half before truncating rounds to the nearest step: 22.6 becomes 23.
        const int16_t n = int16_t(std::trunc(v + 0.5f));
        // A negative value would wrap to a large unsigned one (the maximum).
        calc->up_SetUsrParam(uint8_t(index), uint16_t(std::max<int16_t>(0, n)));
        stored[index] = n;
    } else if (index == kSReverbBypassIndex) {
        // Truncated, not rounded: 0.9 still means bypass off, and 1 turns it on.
        const int16_t n = int16_t(std::trunc(v));
        bypassTarget.store(int16_t(n > 0 ? 1 : 0), std::memory_order_relaxed);
        stored[index] = n;
    }
}

void CSReverb::setProgram(long program)
{
    if (!calc)
        return;
    // stored[] is not touched here, so a program's values must also arrive through setParameter()
    // to survive the resend in setSampleRate().
    calc->up_SetType(uint8_t(program));
    calc->up_SyncType();
}

void CSReverb::setSampleRate(double fs)
{
    // Written as a negated test so that NaN is turned away too; the upper bound keeps the rounded
    // rate within 32 bits.
    if (!(fs >= 1.0 && fs < 4.0e9))
        return;
    if (calc)
        calc->SetSampleRate(uint32_t(fs + 0.5));
    meterRate.store(fs, std::memory_order_relaxed);
    crossfadeCoef.store(coefficientFor(fs), std::memory_order_relaxed);
    if (capacity == 0)
        Resize(kSReverbDefaultFrames);
    // Comes after the calculator has its new rate, so the parameters are handed over with that
    // rate in place.
    for (long i = 0; i < kSReverbParamCount; ++i)
        setParameter(i, float(stored[i]));
}

void CSReverb::setBlockSize(long frames)
{
    if (frames > 0)
        Resize(frames);
}

void CSReverb::resume() {}

void CSReverb::suspend()
{
    if (oldEffect) {
        oldEffect->resetVuValue(0, 0.0f);
        oldEffect->resetVuValue(1, 0.0f);
    }
}

long CSReverb::DoProcessEx(YProcessData* data)
{
    if (!data || data->sampleSize == kQRP_SampleSize_64)
        return kQRP_Result_NotSupported;
    if (data->processMode == kQRP_ProcessMode_Offline)
        SetParameterAtOneGo(data->parameterList);
    ProcessBlock(data->inputs, data->outputs, data->frames, data->inputChannels, data->outputChannels);
    data->silenceFlags = 0;
    return kQRP_Result_OK;
}

long CSReverb::DoProcessBypassEx(YProcessData* data)
{
    // Does not set the bypass target itself: the dry signal is heard once setParameter() has
    // switched bypass on.
    return CSReverb::DoProcessEx(data);
}

void CSReverb::ProcessBlock(float** inputs, float** outputs, long n, long inputChannels, long outputChannels)
{
    if (n < 0)
        n = 0;
    const ScopedFlushDenormals flush;
    // The exchange takes the rate and leaves 0 in one step, so a rate is applied once and one
    // stored meanwhile is kept for the next block.
    const double rate = meterRate.exchange(0.0, std::memory_order_relaxed);
    if (rate > 0) {
        meterL->setSampleRate(rate);
        meterR->setSampleRate(rate);
    }
    meterL->setSampleframes(n);
    meterR->setSampleframes(n);
    // Only a two-channel input counts as stereo. With mono input the machine's right side is fed
    // zeros and outR stays null.
    const bool stereo = inputChannels - 1 == 1;
    if (calc && inputs && outputs && inputChannels > 0 && outputChannels > 0 && capacity > 0) {
        const float* inL = inputs[0];
        const float* inR = inputChannels > 1 ? inputs[inputChannels - 1] : nullptr;
        float* outL = outputs[0];
        float* outR = stereo && outputChannels > 1 ? outputs[1] : nullptr;
        const double t = double(bypassTarget.load(std::memory_order_relaxed));
        const double k = crossfadeCoef.load(std::memory_order_relaxed);
        double x = crossfade;
        double peakL = 0.0, peakR = 0.0;
        // With a capacity of 1024, a block of 2500 frames runs as 1024, 1024 and 452.
        for (long pos = 0; pos < n; pos += capacity) {
            const long m = std::min(capacity, n - pos);
            double* in = inBuf.data();
            double* out = outBuf.data();
            // A chunk's input is copied before its output is written, so the host may pass the
            // same buffers for both.
            for (long i = 0; i < m; ++i) {
                in[2 * i] = double(inL[pos + i]);
                in[2 * i + 1] = inR ? double(inR[pos + i]) : 0.0;
            }
            calc->ProcessFx(in, out, m);
            if (x == t) {
                // At rest the crossfade stays where it is: no step per sample.
                mix(in, out, x, outL + pos, outR ? outR + pos : nullptr, m, peakL, peakR);
            } else {
                for (long i = 0; i < m; ++i) {
                    x = crossfadeStep(x, t, k);
                    const float l = float((1.0 - x) * out[2 * i] + x * in[2 * i]);
                    outL[pos + i] = l;
                    peakL = peakOf(l, peakL);
                    if (outR) {
                        const float r = float((1.0 - x) * out[2 * i + 1] + x * in[2 * i + 1]);
                        outR[pos + i] = r;
                        peakR = peakOf(r, peakR);
                    }
                }
            }
            // A sample that is not finite would circulate in the delay memory
            // for good (in bypass too, under the dry signal): the rest of the
            // chunk goes silent and the machine starts again from silence.
            long bad = std::min(FirstNonFinite(in, 2 * m), FirstNonFinite(out, 2 * m)) / 2;
            // The halving above turns an interleaved sample index into a frame: sample 7 belongs
            // to frame 3. The float outputs are checked as well, because a finite double can
            // become infinite when narrowed.
            bad = std::min(bad, FirstNonFinite(outL + pos, m));
            if (outR)
                bad = std::min(bad, FirstNonFinite(outR + pos, m));
            if (bad < m) {
                std::fill(outL + pos + bad, outL + pos + m, 0.0f);
                if (outR)
                    std::fill(outR + pos + bad, outR + pos + m, 0.0f);
                machine->ClearAudio();
                meterL->clearVu();
                meterR->clearVu();
            }
        }
        // Kept for the next block, so a fade longer than one block carries on where it stopped.
        crossfade = x;
        // The meters take the block's peak at once (what a feed per sample
        // leaves them with).
        if (n > 0) {
            meterL->setSampleframes(1);
            meterL->setPeakValue(peakL);
            if (outR) {
                meterR->setSampleframes(1);
                meterR->setPeakValue(peakR);
            }
        }
    }
    if (oldEffect) {
        oldEffect->setVuValue(0, float(PeakToDbAnim(meterL->getPeak())));
        oldEffect->setVuValue(1, stereo ? float(PeakToDbAnim(meterR->getPeak())) : 0.0f);
    }
}

double CSReverb::PeakToDbAnim(double peak)
{
    // Catches zero and NaN before the logarithm.
    if (!(peak > 0.0))
        return 0.0;
    // The extra 0.025 dB lets a peak just below a step still reach it: 0.5 is -6.02 dB, which
    // gives 44.004, truncated to 44, and returns 0.88. Without it the result would be 43 steps.
    double m = std::trunc(20.0 * std::log10(peak) + 50.0 + 0.025);
    m = std::max(0.0, std::min(50.0, m));
    return m / 50.0;
}

uint32_t CSReverb::up_GetHidUsrParam(uint32_t fs, int16_t index) const
{
    if (index < 0 || index >= kSReverbHiddenCount || !machine)
        return 1;
    const Hidden& h = kHidden[index];
    // Maps -1 to 1 onto 0 to 2000, so 1000 means zero and the result stays unsigned. A register of
    // 0.25 reads 1250 as feedback but 1500 as a coefficient, which is doubled first.
    auto scaled = [](double c) { return uint32_t(std::trunc(1000.0 + 1000.0 * std::max(-1.0, std::min(1.0, c)))); };
    switch (h.kind) {
    case kCoef:
        return scaled(2.0 * machine->Getfreg(h.a));
    case kFeedback:
        return scaled(machine->Getfreg(h.a));
    case kDelay:
    default:
        if (fs == 0)
            return 0;
        // The distance from write to read register is the delay in samples, returned in hundredths
        // of a millisecond: 441 samples at 44100 Hz give 1000, or 10 ms.
        return (machine->Getareg(h.b) - machine->Getareg(h.a)) * 100000u / fs;
    }
}

uint32_t CSReverb::up_GetHidUsrParam(int16_t index) const
{
    return up_GetHidUsrParam(machine ? machine->GetSampleRate() : 0, index);
}
