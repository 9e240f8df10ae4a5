/*
 * Models how a reverb's level runs over time for a graph, and turns handle positions on that graph
 * back into parameter values. A RevLine tabulates one reverb type's envelope in dB, one entry per
 * millisecond at base settings; later changes of reverb time, room size or decay stretch the time
 * axis in CalcRatio and leave the table alone. RevShape clamps and keeps one parameter set for the
 * three lines and forwards it to the selected one. Its shelf filters become per-band decay ratios
 * through SetRevTimeRatio, and the curve getters combine line and filters. A line must be given
 * its envelope and base values before its parameters.
 */
#include "RevShape.h"

#include "ZQ_Aurel/ReverbConv.h"
#include "framework/dsp/numeric.h"

#include <algorithm>
#include <cmath>

// Samples times rate gives the first release amplitude of the same type: 8199 * 2.593975 is 21268,
// so the rise meets the fall without a step. A change to one side needs the matching change to the
// other.
const AttackCurve HallAttackCurve{8199, 2.593975};
const AttackCurve RoomAttackCurve{2808, 8.55235};
const AttackCurve PlateAttackCurve{1219, 16.212469};

// An amplitude opens its 4000-sample segment and the rate carries it down to about the next one:
// 21268 * exp(-8.585911e-05 * 4000) is about 15086. The last rate also continues the tail past the
// end of the table.
const ReleaseCurve HallReleaseCurve[19] = {
    {21268, -8.585911e-05}, {15086, -5.561609e-05}, {12077, -3.675003e-05}, {10426, -2.859895e-05},
    {9299, -9.654691e-05},  {6320, -0.0001023373},  {4197, -7.413425e-05},  {3120, -0.000141996},
    {1768, -0.0001444703},  {992, -3.194689e-05},   {873, -8.717215e-05},   {616, -3.38471e-05},
    {538, -6.976134e-05},   {407, -6.090552e-05},   {319, -2.296696e-05},   {291, -5.450054e-05},
    {234, -1.770651e-05},   {218, -8.159232e-06},   {211, -2.620852e-05}};
const ReleaseCurve RoomReleaseCurve[5] = {
    {24015, -0.000244}, {9051, -0.000323}, {2489, -0.00032}, {691, -0.000324}, {189, -0.000318}};
const ReleaseCurve PlateReleaseCurve[23] = {
    {19763, -9.93e-05}, {13284, -9.64e-05}, {9033, -7.37e-05}, {6726, -6.61e-05}, {5162, -8.21e-05},
    {3716, -7.45e-05},  {2757, -5.86e-05},  {2180, -5.95e-05}, {1717, -4.51e-05}, {1433, -6.58e-05},
    {1101, -5.76e-05},  {874, -4.96e-05},   {716, -5.45e-05},  {575, -4.87e-05},  {473, -6.03e-05},
    {371, -3.59e-05},   {321, -5.68e-05},   {255, -3.09e-05},  {225, -4.64e-05},  {186, -1.49e-05},
    {175, -1.62e-05},   {163, -3.74e-05},   {140, -2.2e-05}};

namespace {

// Indexed by the kRevBand... values, so the order has to match that enum.
const float kBandFreq[kRevBandCount] = {100.0f, 1000.0f, 10000.0f};
const int kSegmentSamples = 4000;

// Callers with int literals as bounds name int16_t explicitly, because T would otherwise be
// deduced as two different types.
template <typename T>
T Limit(T v, T lo, T hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

// The room size at which RoomFactor is 1 and the time table applies unscaled. The constructor's
// base room sizes are the same 30, 19 and 15. Any type other than 1 and 2 is treated as hall.
int16_t ReferenceRoomSize(int16_t type)
{
    return type == 1 ? 19 : type == 2 ? 15 : 30;
}

// The room-size factor of the actual reverb time.
double RoomFactor(int16_t type, int16_t roomSize)
{
    // A step below the reference multiplies by 0.965, a step above by 1.035. Hall at size 20 has n
    // = 10 and a factor of about 0.70; at size 31 n is -1 and the factor 1.035.
    const int16_t n = static_cast<int16_t>(ReferenceRoomSize(type) - roomSize);
    return n > 0 ? std::pow(0.965, n) : std::pow(1.035, -n);
}

} // namespace

// ---- RevLine ----

RevLine::RevLine() : mDecayStep(static_cast<float>(std::log(16.0) / 63.0)) {}

RevLine::~RevLine()
{
    ReleaseMem(mTable);
}

// Fills the table with the envelope's level in dB at whole milliseconds. The two curves are kept
// by pointer, so they must outlive the line, and segments must be at least 1 because the last
// segment is indexed here and in SetReleaseRate.
void RevLine::SetEnvelope(const AttackCurve* attack, const ReleaseCurve* release, int16_t segments)
{
    mAttack = attack;
    mRelease = release;
    mSegments = segments;
    ReleaseMem(mTable);
    // Keeps the pointer null if the length check below returns early; GetEnvelope answers 0 for a
    // null table.
    mTable = nullptr;
    // Samples to whole milliseconds. Hall: (19 * 4000 + 8199) / 44100 * 1000 gives 1909 entries.
    mTableLength = static_cast<int64_t>((segments * double(kSegmentSamples) + attack->samples) / mSampleRate * 1000);
    // Entry 0 is derived from entries 1 and 2, so fewer than three entries cannot form a table.
    if (mTableLength < 3)
        return;
    mTable = static_cast<float*>(GetMem(sizeof(float) * mTableLength));
    // Starts at 1 because the attack has level 0 at sample 0, whose logarithm is minus infinity.
    for (int64_t i = 1; i < mTableLength; ++i) {
        const int64_t n = static_cast<int64_t>(i * mSampleRate * 0.001);
        double level;
        if (n < attack->samples) {
            level = n * attack->rate;
        } else {
            const int64_t m = n - attack->samples;
            // The min holds the index at the last segment, whose exponential would then simply run
            // on.
            const int64_t s = std::min<int64_t>(m / kSegmentSamples, segments - 1);
            level = release[s].amplitude * std::exp((m - kSegmentSamples * s) * release[s].rate);
        }
        mTable[i] = static_cast<float>(20.0 * std::log10(level));
    }
    // Extends the first two points backwards in a straight line. Hall has about 41.1 dB at 1 ms
    // and 47.2 dB at 2 ms, so entry 0 becomes about 35.1 dB.
    mTable[0] = mTable[1] - (mTable[2] - mTable[1]);
}

// Attack length in milliseconds, which is also the table position of the peak: 8199 samples are
// about 185.9 ms. Run it after SetEnvelope and before SetBaseDecayInit, which divides this value.
void RevLine::SetAtkMaxAdress()
{
    mAttackLength = mAttack ? static_cast<float>(mAttack->samples / mSampleRate * 1000) : 0.0f;
}

// Converts the last segment's rate from per sample to per millisecond, still as a natural
// exponent; GetEnvelope turns it into dB.
void RevLine::SetReleaseRate()
{
    mReleaseRate = mRelease ? static_cast<float>(mRelease[mSegments - 1].rate * mSampleRate * 0.001) : 0.0f;
}

// Sets the type first used by ActualTime and fixes the reverb time, in ms, that the unstretched
// table stands for.
void RevLine::SetBaseRevTime(int16_t type, int16_t roomSize, int16_t index)
{
    mType = type;
    mBaseIndex = index;
    mBaseRoomSize = roomSize;
    mBaseRevTime = GetActualReverbTime(type, roomSize, index) * 1000.0f;
}

// Peak position as a fraction of the base reverb time. Both operands must already be set. While
// the ratio is still 0, CalcRatio gets a decay point of 0 and divides by it, so the parameter
// setters come after this call.
void RevLine::SetBaseDecayInit(int16_t decay)
{
    mBaseDecay = decay;
    mBaseDecayRatio = mAttackLength / mBaseRevTime;
}

void RevLine::SetReverbTime(int16_t i)
{
    mReverbTime = i;
    CalcRatio();
}

void RevLine::SetRoomSize(int16_t i)
{
    mRoomSize = i;
    CalcRatio();
}

void RevLine::SetDecayTime(int16_t i)
{
    mDecay = i;
    CalcRatio();
}

void RevLine::SetBandRatio(int band, float ratio)
{
    mBandRatio[Limit(band, 0, kRevBandCount - 1)] = ratio;
    CalcRatio();
}

float RevLine::ActualTime(int16_t roomSize, int16_t index) const
{
    return GetActualReverbTime(mType, roomSize, index) * 1000.0f;
}

float RevLine::GetActualTime() const
{
    return ActualTime(mRoomSize, mReverbTime);
}

// Peak position in ms for a given decay value: the base ratio grows by a factor of 16 over 63
// steps and is capped at 40 % of the reverb time. CalcRatio uses the same formula, so the handle's
// range and the drawn peak agree.
float RevLine::DecayPointOf(int16_t decay) const
{
    const float b = mBaseDecayRatio;
    const float r = std::min(0.4f, b * std::exp((decay - mBaseDecay) * mDecayStep));
    return r * GetActualTime();
}

// Derives the two-piece map from display time to table position. Up to the decay point, time is
// scaled so that the peak reads the table at mAttackLength; after it, each band has its own slope.
// Everything here depends on several parameters at once, hence the call from each setter that
// affects it.
void RevLine::CalcRatio()
{
    const float rt = GetActualTime();
    const float b = mBaseDecayRatio;
    const float r = std::min(0.4f, b * std::exp((mDecay - mBaseDecay) * mDecayStep));
    // Chosen so that, for band ratio 1, time rt reads the table at mBaseRevTime whatever the
    // decay: the stretch e over (1 - r) * rt covers (1 - b) * mBaseRevTime, the stretch from peak
    // to base time. At base settings r equals b and e is 1, so the table is read unstretched.
    const float e = (1 - b) * (mBaseRevTime / rt) / (1 - r);
    mDecayPoint = r * rt;
    mAttackScale = mAttackLength / mDecayPoint;
    for (int k = 0; k < kRevBandCount; ++k) {
        // A band at the filters' floor (ratio 0) decays at once.
        const float ratio = mBandRatio[k] > 1e-6f ? mBandRatio[k] : 1e-6f;
        mSlope[k] = e / ratio;
        // Makes both pieces meet at the decay point, where each gives mAttackLength. A ratio of
        // 0.5 doubles the slope, so that band runs through the table twice as fast.
        mOffset[k] = mAttackLength - mSlope[k] * mDecayPoint;
    }
}

// Level in dB at t ms after the initial delay, which the caller has already subtracted. Positions
// between entries are interpolated linearly.
float RevLine::GetEnvelope(int band, float t) const
{
    if (!mTable)
        return 0.0f;
    band = Limit(band, 0, kRevBandCount - 1);
    const float u = t <= mDecayPoint ? t * mAttackScale : t * mSlope[band] + mOffset[band];
    const float last = mTable[mTableLength - 1];
    // Past the table the level falls in a straight line in dB. The factor 8.685889638 is 20 /
    // ln(10); the hall tail loses about 0.01 dB per table millisecond.
    if (u > mTableLength)
        return last + (u - mTableLength) * mReleaseRate * 8.685889638f;
    if (u <= 0)
        return mTable[0];
    const int64_t i = static_cast<int64_t>(u);
    // The last entry stands in for a missing neighbour, so positions from mTableLength - 1 up to
    // mTableLength stay level and the indices stay inside the table.
    const float a = i < mTableLength ? mTable[i] : last;
    const float c = i + 1 < mTableLength ? mTable[i + 1] : last;
    return a + (c - a) * (u - i);
}

float RevLine::GetReverbTimeEditNob() const
{
    return GetActualTime() + mInitialDelay;
}

// Uses the base index instead of the current reverb time, so this handle moves with room size
// alone. GetRoomSizeParam_Float relies on the same base when it reverses the step.
float RevLine::GetIRoomSizeEditNob() const
{
    return ActualTime(mRoomSize, mBaseIndex) + mInitialDelay;
}

float RevLine::GetHighRatioNob() const
{
    return mHighRatio * GetActualTime() * 0.1f + mInitialDelay;
}

float RevLine::GetLowRatioNob() const
{
    return mLowRatio * GetActualTime() * 0.1f + mInitialDelay;
}

// Reverses GetReverbTimeEditNob: removes the initial delay and the room factor, goes from ms to
// seconds, then looks for the nearest entry of the ascending table. Times outside the table give
// its first or last index.
int16_t RevLine::GetReverbTimeParam(float t) const
{
    const double s = (t - mInitialDelay) / RoomFactor(mType, mRoomSize) / 1000.0;
    const float* table = ReverbTimeTable;
    if (s < table[0])
        return 0;
    if (s >= table[kRevTimeRows - 1])
        return kRevTimeRows - 1;
    int j = 0;
    // The range checks above keep s below the last entry, so the scan stops early enough for
    // table[j + 1] to be readable afterwards.
    while (j + 1 < kRevTimeRows && table[j + 1] <= s)
        ++j;
    // Nearest entry; the first pair rounds too, so index 1 survives the
    // whole-millisecond rounding of the actual time.
    return static_cast<int16_t>(s - table[j] > table[j + 1] - s ? j + 1 : j);
}

// Reverses DecayPointOf by logarithm, ignoring its 0.4 cap. For hall, whose base decay is 51, a
// handle at half the base ratio gives 51 - 15.75 + 0.5 = 35.75 and so 35; the 0.5 turns truncation
// into rounding.
int16_t RevLine::GetDecayParam(float t) const
{
    const float rt = GetActualTime();
    const double x = (t - mInitialDelay) / rt / mBaseDecayRatio;
    // Left of the initial delay: no logarithm, the shortest decay.
    if (!(x > 0))
        return 0;
    const double v = std::log(x) / mDecayStep + mBaseDecay + 0.5;
    return static_cast<int16_t>(Limit(std::trunc(v), 0.0, 63.0));
}

// Solves RoomFactor for the room size, using the base for shortening or lengthening that matches
// the side of the reference. For hall, a time of 0.9 * a gives c of about 2.96 and a size of about
// 27.04. At or before the initial delay there is no logarithm to take, so the answer is 0.
float RevLine::GetRoomSizeParam_Float(float t) const
{
    const double a = ReverbTimeTable[mBaseIndex] * 1000.0;
    const double b = t - mInitialDelay;
    if (!(b > 0))
        return 0.0f;
    const double c = a > b ? std::log(b / a) / std::log(0.965) : -std::log(b / a) / std::log(1.035);
    return static_cast<float>(Limit(ReferenceRoomSize(mType) - c, 0.0, 31.0));
}

int16_t RevLine::GetRoomSizeParam(float t) const
{
    return static_cast<int16_t>(std::trunc(GetRoomSizeParam_Float(t)));
}

// The ratio is in tenths of the actual reverb time, the inverse of GetHighRatioNob. A handle at
// 0.55 of that time gives 5.5, which the integer variant truncates to 5.
float RevLine::GetHighRatioParam_Float(float t) const
{
    return Limit((t - mInitialDelay) / GetActualTime() * 10.0f, 1.0f, 10.0f);
}

float RevLine::GetLowRatioParam_Float(float t) const
{
    return Limit((t - mInitialDelay) / GetActualTime() * 10.0f, 1.0f, 14.0f);
}

int16_t RevLine::GetHighRatioParam(float t) const
{
    return static_cast<int16_t>(std::trunc(GetHighRatioParam_Float(t)));
}

int16_t RevLine::GetLowRatioParam(float t) const
{
    return static_cast<int16_t>(std::trunc(GetLowRatioParam_Float(t)));
}

// The position is the delay itself, so unlike the other handles nothing is subtracted first.
int16_t RevLine::GetInitialDelayParam(float t) const
{
    return static_cast<int16_t>(ConvDisptoYLIB_InitDly(t));
}

void RevLine::GetReverbTimeMinMax(float& lo, float& hi) const
{
    lo = ActualTime(mRoomSize, 0) + mInitialDelay;
    hi = ActualTime(mRoomSize, kRevTimeRows - 1) + mInitialDelay;
}

void RevLine::GetRoomSizeTimeMinMax(float& lo, float& hi) const
{
    lo = ActualTime(0, mBaseIndex) + mInitialDelay;
    hi = ActualTime(31, mBaseIndex) + mInitialDelay;
}

// Goes through DecayPointOf, so the upper end includes the 40 % cap and may be reached before
// decay 63.
void RevLine::GetDecayTimeMinMax(float& lo, float& hi) const
{
    lo = DecayPointOf(0) + mInitialDelay;
    hi = DecayPointOf(63) + mInitialDelay;
}

void RevLine::GetHighRatioTimeMinMax(float& lo, float& hi) const
{
    lo = GetActualTime() * 0.1f + mInitialDelay;
    hi = 10 * GetActualTime() * 0.1f + mInitialDelay;
}

void RevLine::GetLowRatioTimeMinMax(float& lo, float& hi) const
{
    lo = GetActualTime() * 0.1f + mInitialDelay;
    hi = 14 * GetActualTime() * 0.1f + mInitialDelay;
}

// Fixed limits in ms, independent of the current parameters.
void RevLine::GetInitialDelayTimeMinMax(float& lo, float& hi) const
{
    lo = 0.1f;
    hi = 200.0f;
}

// ---- RevShape ----

RevShape::RevShape()
    : mLine(&mLines[0]), mHighPass(2), mLowPass(2), mHighShelf(2), mLowShelf(2)
{
    struct Init {
        const AttackCurve* attack;
        const ReleaseCurve* release;
        int16_t segments, roomSize, index, decay;
    };
    // Index and decay are the settings at which the table is read unstretched, and the room sizes
    // are those of ReferenceRoomSize. The array order is the type number: hall, room, plate.
    const Init kInit[3] = {{&HallAttackCurve, HallReleaseCurve, 19, 30, 26, 51},
                           {&RoomAttackCurve, RoomReleaseCurve, 5, 19, 2, 26},
                           {&PlateAttackCurve, PlateReleaseCurve, 23, 15, 25, 0}};
    for (int16_t type = 0; type < 3; ++type) {
        RevLine& line = mLines[type];
        const Init& in = kInit[type];
        // The order matters: attack length and base time feed the base decay ratio, and that ratio
        // feeds CalcRatio, which the last three calls run. The first of them still sees room size
        // 0; the final one leaves consistent values.
        line.SetEnvelope(in.attack, in.release, in.segments);
        line.SetAtkMaxAdress();
        line.SetReleaseRate();
        line.SetBaseRevTime(type, in.roomSize, in.index);
        line.SetBaseDecayInit(in.decay);
        line.SetReverbTime(in.index);
        line.SetRoomSize(in.roomSize);
        line.SetDecayTime(in.decay);
    }
    mHighPass.clear();
    mLowPass.clear();
    mHighShelf.clear();
    mLowShelf.clear();
    // Flat filters until the parameters arrive: a cleared filter answers
    // the -100 dB floor, which would stop every band.
    SetHPF_param(mHPF);
    SetLPF_param(mLPF);
    SetLowFreq_param(mLowFreq);
    SetHighRatio_param(mHighRatio);
    SetLowRatio_param(mLowRatio);
    // Comes last, since it replays the member defaults into the hall line. The other two lines
    // keep their base settings until they are selected.
    SetReverbType(0);
}

// Selects the line and replays the stored parameters into it, because the setters reach the
// selected line alone and the new one may hold older values. Diffusion, mix and the two cut
// filters are not part of a line and need no replay.
void RevShape::SetReverbType(int16_t type)
{
    mType = Limit<int16_t>(type, 0, 2);
    mLine = &mLines[mType];
    SetReverbTime_param(mReverbTime);
    SetInitialDelay_param(mInitialDelay);
    SetRoomSize(mRoomSize);
    SetDecay(mDecay);
    SetHighRatio_param(mHighRatio);
    SetLowRatio_param(mLowRatio);
    SetLowFreq_param(mLowFreq);
}

void RevShape::SetReverbTime_param(int16_t i)
{
    mReverbTime = Limit<int16_t>(i, 0, 69);
    mLine->SetReverbTime(mReverbTime);
}

void RevShape::SetInitialDelay_param(int16_t i)
{
    mInitialDelay = Limit<int16_t>(i, 0, 127);
    mInitialDelayMs = ConvYLIBtoDisp_InitDly(mInitialDelay);
    mLine->SetInitialDelay(mInitialDelayMs);
}

void RevShape::SetDecay(int16_t i)
{
    mDecay = Limit<int16_t>(i, 0, 63);
    mLine->SetDecayTime(mDecay);
}

void RevShape::SetRoomSize(int16_t i)
{
    mRoomSize = Limit<int16_t>(i, 0, 31);
    mLine->SetRoomSize(mRoomSize);
}

// Stored for the getter; no curve here depends on it. The same goes for the mix.
void RevShape::SetDiffusion(int16_t i)
{
    mDiffusion = Limit<int16_t>(i, 0, 10);
}

void RevShape::SetMix(int16_t i)
{
    mMix = Limit<int16_t>(i, 1, 127);
}

void RevShape::SetHPF_param(int16_t i)
{
    mHPF = Limit<int16_t>(i, 0, 52);
    mHPFFreq = ConvYLIBtoDisp_HPF(mHPF);
    mHighPass.setDcfHPF(mHPFFreq, mSampleRate);
}

void RevShape::SetLPF_param(int16_t i)
{
    mLPF = Limit<int16_t>(i, 34, 60);
    mLPFFreq = ConvYLIBtoDisp_LPF(mLPF);
    mLowPass.setDcfLPF(mLPFFreq, mSampleRate);
}

void RevShape::SetHighRatio_param(int16_t i)
{
    mHighRatio = Limit<int16_t>(i, 1, 10);
    mLine->SetHighRatio(mHighRatio);
    // The ratio in tenths becomes the shelf gain: 10 is 0 dB and 1 is -20 dB. The lower clamp of 1
    // keeps the logarithm finite.
    mHighShelf.setCoefHIGS_A(4000.0, 20.0 * std::log10(0.1 * mHighRatio), mSampleRate);
    SetRevTimeRatio();
}

void RevShape::SetLowRatio_param(int16_t i)
{
    mLowRatio = Limit<int16_t>(i, 1, 14);
    mLine->SetLowRatio(mLowRatio);
    mLowShelf.setCoefLOWS_A(mLowShelfFreq, 20.0 * std::log10(0.1 * mLowRatio), mSampleRate);
    SetRevTimeRatio();
}

// The low shelf depends on frequency and ratio together, so this setter and SetLowRatio_param both
// rebuild it from the two stored values.
void RevShape::SetLowFreq_param(int16_t i)
{
    mLowFreq = Limit<int16_t>(i, 1, 59);
    mLowShelfFreq = ConvYLIBtoDisp_LowFreq(mLowFreq);
    mLowShelf.setCoefLOWS_A(mLowShelfFreq, 20.0 * std::log10(0.1 * mLowRatio), mSampleRate);
    SetRevTimeRatio();
}

// Samples the combined shelves at the three band frequencies and hands the line linear ratios: a
// sum of -6.02 dB becomes 0.5. Must follow each shelf change, or the envelope keeps the old decay.
void RevShape::SetRevTimeRatio()
{
    for (int k = 0; k < kRevBandCount; ++k) {
        const double g = mHighShelf.power(kBandFreq[k], mSampleRate) + mLowShelf.power(kBandFreq[k], mSampleRate);
        mLine->SetBandRatio(k, g == -100.0 ? 0.0f : static_cast<float>(std::pow(10.0, g / 20.0)));
    }
}

// Puts the handle on the graph's point grid and at least three points right of the initial delay,
// so the two handles stay apart. With 800 ms over 1024 points dt is 0.78125 ms; a decay point of
// 185.9 ms falls on point 237, about 185.16 ms.
float RevShape::GetDecayEditNob() const
{
    const double dt = double(mTimeSpan) / mNumPoints;
    const double d = mLine->GetDecayEditNob();
    const int64_t n = static_cast<int64_t>(d / dt);
    const int64_t m = static_cast<int64_t>(mInitialDelayMs / dt) + 3;
    return static_cast<float>(std::max(n, m) * dt);
}

// Writes mNumPoints values in dB, so the caller's buffer must hold that many floats.
void RevShape::GetEnvelopeLine(int band, float* values) const
{
    band = Limit(band, 0, kRevBandCount - 1);
    const double dt = double(mTimeSpan) / mNumPoints;
    const double d = mLine->GetDecayEditNob();
    // Shifts the sampling times by the remainder of the peak position, so that one point falls on
    // the peak itself and its drawn height does not flicker as the grid changes.
    const double phase = d - std::trunc(d / dt) * dt;
    const double f = kBandFreq[band];
    const double g = mLowPass.power(f, mSampleRate) + mHighPass.power(f, mSampleRate);
    for (int64_t i = 0; i < mNumPoints; ++i) {
        const double t = i * dt + phase;
        float v = 0.0f;
        if (t >= mInitialDelayMs)
            v = std::max(0.0f, mLine->GetEnvelope(band, static_cast<float>(t - mInitialDelayMs)));
        // Places table level 0 at -96 dB and adds the cut filters' gain. The hall peak of 21268 is
        // about 86.6 dB and appears at about -9.4 dB; before the initial delay only the floor plus
        // the gain remains.
        values[i] = static_cast<float>(v - 96.0 + g);
    }
}

void RevShape::GetReverbTimeCurve(float* values, long n) const
{
    const double rt = mLine->GetActualTime();
    for (long i = 0; i < n; ++i) {
        // Logarithmic frequency axis: i = 0 is 20 Hz, i = n / 2 about 632 Hz, and i = n, which is
        // not reached, would be 20 kHz. GetFilterCurve uses the same axis, so points with equal
        // index belong together.
        const double f = 20.0 * std::exp(i * std::log(1000.0) / n);
        const double g = mHighShelf.power(f, mSampleRate) + mLowShelf.power(f, mSampleRate);
        // In ms from the start of the graph, initial delay included, like the handle positions of
        // RevLine.
        values[i] = static_cast<float>((g == -100.0 ? 0.0 : rt * std::pow(10.0, g / 20.0)) + mInitialDelayMs);
    }
}

void RevShape::GetFilterCurve(float* values, long n) const
{
    for (long i = 0; i < n; ++i) {
        const double f = 20.0 * std::exp(i * std::log(1000.0) / n);
        const double g = mLowPass.power(f, mSampleRate) + mHighPass.power(f, mSampleRate);
        // Cuts off at -96 dB, the same floor that GetEnvelopeLine starts from.
        values[i] = static_cast<float>(g < -96.0 ? -96.0 : g);
    }
}
