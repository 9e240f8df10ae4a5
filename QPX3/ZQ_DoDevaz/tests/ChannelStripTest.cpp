// Channel_Strip: the static curve, thresholds and make-up, the compressor
// on a sine, the bypass crossfade, meter quantisation and block entries.
#include "ZQ_DoDevaz/Channel_Strip.h"

#include "framework/model/YEffect.h"
#include "framework/model/YVuBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Parameter values as plain values (table indices).
enum : int {
    kDrive0 = 0,
    kDrive20dB = 100,  // -0.2 * 100 = -20 dB
    kOffset0dB = 100,  // 0.2 * 100 - 20 = 0 dB
    kRatio4 = 60,
    kRatioInf = 120,
    // Make-up runs at 0.005 per step, so index 100 gives half of the gain the threshold and ratio
    // call for, and 200 gives all of it.
    kMakeupNone = 0,
    kMakeupFull = 200,
};

// The core keeps a pointer to the effect, so the effect must stay declared first: members are
// built in declaration order and destroyed in reverse. The meter buffer is created once both exist
// and disposed before either goes.
class Strip : public ::testing::Test {
protected:
    Strip() : effect(nullptr), core(&effect) { effect.DoCreateVuBuffer(3); }
    ~Strip() override { effect.DoDisposeVuBuffer(); }
    void set(long index, float value) { core.setParameter(index, value); }
    // Update has to come before the read, so that the value returned reflects the blocks processed
    // so far. Channel 0 carries the gain reduction; channel 1 follows the signal level.
    float vu(long channel)
    {
        effect.GetVuBuffer()->Update();
        return effect.GetVuBuffer()->GetValue(channel);
    }
    YOldEffect effect;
    Channel_Strip core;
};

// Takes a linear amplitude, so 0.5 gives about -6.02 dB. Zero gives minus infinity, which no
// tolerance check would accept.
double dB(double x)
{
    return 20 * std::log10(x);
}

}  // namespace

TEST_F(Strip, StaticCurveFollowsThresholdRatioAndKnee)
{
    set(kDD_Drive, kDrive20dB);
    set(kDD_ThresholdOffset, kOffset0dB);
    set(kDD_Ratio, kRatio4);
    ASSERT_DOUBLE_EQ(-20.0, core.GetEffectiveThreshold());
    // The slope is the share of the overshoot that is removed, 1 - 1/4 at 4:1. With the hard knee
    // an input of -10 dB lies 10 dB over the threshold, loses 7.5 dB and comes out at -17.5 dB.
    const double S = 0.75;
    const struct {
        short knee;
        double x, y;
    } kCases[] = {
        {2, 0, -15},          {2, -10, -17.5},     {2, -20, -20},      {2, -40, -40},
        {1, 0, -15},          {1, -10, -17.5},     {1, -20, -20 - 20 * 0.125 * S},
        {1, -30, -30},        {0, 6, -20 + 26 - 26 * S}, {0, -20, -20 - 20 * 0.19231 * 1.69 * S},
        {0, -46, -46},        {2, -100, -100},     {1, -100, -100},
    };
    // At the threshold itself the soft knees already reduce: knee 1 takes off 20 * 0.125 * 0.75 =
    // 1.875 dB and knee 0 about 4.875 dB, where knee 2 takes off nothing. At their upper ends, -10
    // dB for knee 1 and 6 dB for knee 0, the expected values are those of the straight line.
    for (const auto& c : kCases) {
        set(kDD_Knee, c.knee);
        EXPECT_NEAR(c.y, core.GetCompCurve(c.x), 1e-3) << "knee " << c.knee << " x " << c.x;
    }
}

TEST_F(Strip, KneesMeetTheStraightLineAtTheirUpperEnd)
{
    set(kDD_Drive, kDrive20dB);
    set(kDD_ThresholdOffset, kOffset0dB);
    set(kDD_Ratio, kRatioInf);
    // The last ratio step is a finite 3000:1, so the slope stays just short of 1 and the output
    // above the threshold still rises very slightly.
    EXPECT_NEAR(1.0 - 1.0 / 3000, core.GetSlopeTarget(), 1e-12);
    const struct {
        short knee;
        double top, bottom;  // dB above the threshold
    } kKnees[] = {{0, 26, -26}, {1, 10, -10}};
    // With the threshold at -20 dB the edges fall at 6 and -46 dB for knee 0, and at -10 and -30
    // dB for knee 1. The curve is sampled a millionth of a dB on each side, so a difference near
    // 0.01 dB can only come from a jump where two segments fail to join.
    for (const auto& k : kKnees) {
        set(kDD_Knee, k.knee);
        for (double edge : {k.top, k.bottom}) {
            const double x = -20 + edge;
            EXPECT_NEAR(core.GetCompCurve(x - 1e-6), core.GetCompCurve(x + 1e-6), 0.01)
                << "knee " << k.knee << " at " << edge;
        }
    }
}

TEST_F(Strip, EffectiveThresholdAndMakeup)
{
    // A negative offset is scaled by the drive instead of simply added. Offset index 50 is -10 dB
    // and drive index 20 is -4 dB, which gives (-14 * -4) / -6.2, about -9.03 dB. Drive 200 with
    // offset 0 adds up to -60 dB and is held at -54.
    const struct {
        const char* why;
        int drive, offset, ratio, makeup;
        double threshold, makeupDb;
    } kCases[] = {
        {"offset -10, drive 0: threshold 0", kDrive0, 50, kRatio4, kMakeupFull, 0.0, 0.0},
        {"offset -10, drive -4 dB", 20, 50, kRatio4, kMakeupFull, (-14.0) * (-4.0) / (-6.2), 0},
        {"floor at -54", 200, 0, kRatio4, kMakeupFull, -54.0, 54 * 0.75},
        {"threshold -20, ratio 4, full make-up", kDrive20dB, kOffset0dB, kRatio4, kMakeupFull, -20.0, 15.0},
        {"half make-up", kDrive20dB, kOffset0dB, kRatio4, 100, -20.0, 7.5},
        {"positive offset capped at 0", 0, 200, kRatio4, kMakeupFull, 0.0, 0.0},
    };
    for (const auto& c : kCases) {
        set(kDD_Ratio, float(c.ratio));
        set(kDD_MakeupRatio, float(c.makeup));
        set(kDD_Drive, float(c.drive));
        set(kDD_ThresholdOffset, float(c.offset));
        EXPECT_NEAR(c.threshold, core.GetEffectiveThreshold(), 1e-9) << c.why;
        // A zero in the table means "derive it from the threshold". For the -4 dB drive row that
        // is 9.03 * 0.75 * 1.0, about 6.77 dB; for the rows with a threshold of 0 the formula
        // gives 0 dB as well.
        const double expectedMakeup =
            c.makeupDb != 0 ? c.makeupDb : -core.GetEffectiveThreshold() * 0.75 * 0.005 * c.makeup;
        EXPECT_NEAR(expectedMakeup, dB(core.GetMakeupTarget()), 1e-6) << c.why;
    }
}

// With the fastest attack the log-domain follower sits on the sine's peak,
// so the output meets the static curve: -10 dBFS, 10 dB over a -20 dB
// threshold at 4:1, comes out at -17.5 dBFS. (With the default 12.49 ms
// attack the follower settles below the peak, about 1 dB less reduction.)
TEST_F(Strip, SineAtMinus10dBFSComesOutAtMinus17Point5)
{
    set(kDD_Attack, 57);
    set(kDD_Drive, kDrive20dB);
    set(kDD_ThresholdOffset, kOffset0dB);
    set(kDD_Ratio, kRatio4);
    set(kDD_MakeupRatio, kMakeupNone);
    set(kDD_Knee, 2);
    const double fs = 44100;
    // 0.6 s is 26460 frames, so the last block holds only 348 and the min below keeps the
    // processing inside the buffers.
    const long n = long(fs * 0.6);
    std::vector<float> l(static_cast<size_t>(n)), r(static_cast<size_t>(n));
    const double a = std::pow(10.0, -10 / 20.0);
    for (long i = 0; i < n; ++i)
        l[size_t(i)] = r[size_t(i)] = float(a * std::sin(2 * M_PI * 1000 * double(i) / fs));
    float* in[2] = {l.data(), r.data()};
    for (long pos = 0; pos < n; pos += 512) {
        float* block[2] = {in[0] + pos, in[1] + pos};
        core.DoProcess(block, block, std::min(512L, n - pos));
    }
    // Only the last 0.1 s counts, about 100 periods of the sine. The onset, before the follower
    // has settled, would put a higher peak into the result.
    float peak = 0;
    for (long i = long(fs * 0.5); i < n; ++i)
        peak = std::max(peak, std::fabs(l[size_t(i)]));
    EXPECT_NEAR(-17.5, dB(peak), 0.5);
    for (long i = long(fs * 0.5); i < n; ++i)
        ASSERT_EQ(l[size_t(i)], r[size_t(i)]) << "linked channels, same input, same output";
    EXPECT_GT(vu(0), 0.0f) << "reduction shows";
}

// Heavy drive and low-band gain keep the processed signal well away from the input, so a remainder
// of it after the fade would show up in the comparison.
TEST_F(Strip, BypassCrossfadeLandsAfter4342SamplesThenPassesInputBitForBit)
{
    set(kDD_Drive, 200);
    set(kDD_LowGain, 300);
    set(kDD_Bypass, 1);
    std::vector<float> l(8192), r(8192);
    for (size_t i = 0; i < l.size(); ++i) {
        l[i] = float(0.8 * std::sin(0.05 * double(i)));
        r[i] = float(-0.3 * std::cos(0.021 * double(i)) + 1e-7 * double(i));
    }
    // Processing is in place and overwrites the input, so the reference has to be copied first.
    const std::vector<float> dryL = l, dryR = r;
    long landed = -1;
    for (long i = 0; i < 8192; ++i) {
        // Blocks of one frame let the fade be inspected after each sample. The test for exactly
        // 1.0 requires the ramp to end on that value, not merely to approach it.
        float* p[2] = {&l[size_t(i)], &r[size_t(i)]};
        core.DoProcess(p, p, 1);
        if (landed < 0 && core.GetBypassCurrent() == 1.0)
            landed = i + 1;
    }
    EXPECT_EQ(4342, landed);
    for (size_t i = 4342; i < l.size(); ++i) {
        // Comparing bytes is stricter than comparing floats: 0 and -0 would count as different, so
        // even a multiplication by one that altered a sign would be caught.
        ASSERT_EQ(0, std::memcmp(&dryL[i], &l[i], sizeof(float))) << i;
        ASSERT_EQ(0, std::memcmp(&dryR[i], &r[i], sizeof(float))) << i;
    }
}

TEST_F(Strip, MeterQuantisation)
{
    EXPECT_DOUBLE_EQ(36.0 / 36, Channel_Strip::GrToImgIdxCalc(1.0)) << "no reduction: 36 steps, shown as 0";
    // The argument is the reciprocal of the gain, so a gain of 0.5 is passed as 2.
    EXPECT_DOUBLE_EQ(17.0 / 36, Channel_Strip::GrToImgIdxCalc(1 / 0.5)) << "gain 0.5 becomes 0.501";
    EXPECT_DOUBLE_EQ(0.0, Channel_Strip::GrToImgIdxCalc(1 / 0.01));
    EXPECT_DOUBLE_EQ(1.0, Channel_Strip::PeakToImgIdxCalc(1.0));
    EXPECT_DOUBLE_EQ(0.0, Channel_Strip::PeakToImgIdxCalc(0.0006));
    EXPECT_DOUBLE_EQ(1.0 / 34, Channel_Strip::PeakToImgIdxCalc(0.0007));
    EXPECT_DOUBLE_EQ(32.0 / 34, Channel_Strip::PeakToImgIdxCalc(0.75)) << "-3 dB is the last threshold below";
    EXPECT_DOUBLE_EQ(1.0, Channel_Strip::PeakToDbAnim(1.5));
    EXPECT_DOUBLE_EQ(0.0, Channel_Strip::PeakToDbAnim(0.0));
    EXPECT_DOUBLE_EQ(1.0, Channel_Strip::GrToDbAnim(0.0));

    // Compressor bypassed: the reduction meter is fed 1.0 and shows nothing.
    set(kDD_CompBypass, 1);
    std::vector<float> l(1024, 0.5f), r(1024, 0.5f);
    float* p[2] = {l.data(), r.data()};
    core.DoProcess(p, p, 1024);
    EXPECT_FLOAT_EQ(0.0f, vu(0));
    EXPECT_GT(vu(1), 0.0f);
    // Suspending must clear the level meter, otherwise the last reading would stay on display with
    // no audio running.
    core.suspend();
    EXPECT_FLOAT_EQ(0.0f, vu(1));
}

TEST_F(Strip, ProcessRecordEntries)
{
    std::vector<float> l(64, 0.25f), r(64, 0.25f);
    float* p[2] = {l.data(), r.data()};
    YProcessData d{};
    d.inputs = p;
    d.outputs = p;
    d.inputChannels = 2;
    d.outputChannels = 2;
    d.frames = 64;
    d.silenceFlags = 3;
    d.sampleSize = kQRP_SampleSize_64;
    // The 64-bit request has to be turned down before anything is written: neither the samples nor
    // the silence flags may change.
    EXPECT_EQ(kQRP_Result_NotSupported, core.DoProcessEx(&d));
    EXPECT_EQ(0.25f, l[0]) << "buffers left alone";
    EXPECT_EQ(3u, d.silenceFlags);
    d.sampleSize = kQRP_SampleSize_32;
    EXPECT_EQ(kQRP_Result_OK, core.DoProcessBypassEx(&d));
    EXPECT_EQ(0u, d.silenceFlags);
    d.inputChannels = 1;
    // The bypass call above ran in place on the same buffers, so the second channel is refilled to
    // make an unwanted write visible.
    r.assign(64, 0.25f);
    EXPECT_EQ(kQRP_Result_OK, core.DoProcessEx(&d));
    EXPECT_EQ(0.25f, r[5]) << "one input channel: the second is not touched";
}

TEST_F(Strip, ReadOutsAndTableIndices)
{
    set(kDD_MidFreq, 72);
    set(kDD_MidGain, 300);
    set(kDD_MidQ, 24);
    EXPECT_DOUBLE_EQ(1000, core.GetEqFreqValue(2));
    EXPECT_NEAR(12.0, core.GetEqLevValue(2), 1e-9);
    EXPECT_DOUBLE_EQ(2.0, core.GetBandYLibValue(kDD_MidQ));
    EXPECT_EQ(-1, core.GetBandYLibValue(kDD_Drive));
    EXPECT_EQ(-1, core.GetEqFreqValue(4));
    // At its centre frequency the mid band's response equals its gain. Band 0 asks for the
    // combined response, which matches here only because the high and low gains were left alone.
    EXPECT_NEAR(12.0, core.filterPower(1000, 2), 1e-9);
    EXPECT_NEAR(12.0, core.filterPower(1000, 0), 1e-6) << "sum of the three, shelves flat";

    EXPECT_EQ(72, core.ConvParameterValToTableIndex(kDD_MidFreq, 1000));
    // 1030 lies 30 above the 1000 of index 72 and 30 below its upper neighbour, so the search may
    // move on only for a strictly smaller distance.
    EXPECT_EQ(72, core.ConvParameterValToTableIndex(kDD_MidFreq, 1030)) << "equal distance: lower index";
    EXPECT_EQ(60, core.ConvParameterValToTableIndex(kDD_HighFreq, 20)) << "clamped to the range";
    EXPECT_FLOAT_EQ(120.0f, core.ConvertInValue2TabIndex(kDD_Ratio, 800));
    EXPECT_FLOAT_EQ(119.0f, core.ConvertInValue2TabIndex(kDD_Ratio, 500));
    // This conversion counts drive in steps of 0.05, so 5.05 gives 101; values beyond either end
    // stop at index 0 or 200.
    EXPECT_FLOAT_EQ(101.0f, core.ConvertInValue2TabIndex(kDD_Drive, 5.05));
    EXPECT_FLOAT_EQ(0.0f, core.ConvertInValue2TabIndex(kDD_Drive, -1));
    EXPECT_FLOAT_EQ(200.0f, core.ConvertInValue2TabIndex(kDD_Drive, 50));
    EXPECT_FLOAT_EQ(0.0f, core.ConvertInValue2TabIndex(kDD_Knee, 2));
}

// Times, ratios, frequencies and Q read 0 outside their tables; such a step
// must keep the last setting rather than leave no time or no band.
TEST(StripSteps, AStepOutsideAPositiveTableKeepsTheLastSetting)
{
    const long kGuarded[] = {kDD_Attack,  kDD_Release,  kDD_Ratio,   kDD_SideChainFreq, kDD_SideChainQ,
                             kDD_HighFreq, kDD_MidFreq, kDD_MidQ, kDD_LowFreq};
    const long kValid = 24;
    // A burst that the compressor and the side chain act on, through every section.
    auto run = [](Channel_Strip& strip) {
        strip.setParameter(kDD_Drive, kDrive20dB);
        strip.setParameter(kDD_SideChainGain, 300);
        strip.setParameter(kDD_HighGain, 300);
        strip.setParameter(kDD_MidGain, 60);
        strip.setParameter(kDD_LowGain, 300);
        const long n = 8192;
        std::vector<float> l(n), r(n);
        // The loud half, about -3 dBFS, drives the attack; the quiet half, about -26 dBFS, lets
        // the gain recover, so a wrong release time changes the output too.
        for (long i = 0; i < n; ++i)
            l[size_t(i)] = r[size_t(i)] = float((i < n / 2 ? 0.7 : 0.05) * std::sin(0.07 * double(i)));
        float* io[2] = {l.data(), r.data()};
        for (long pos = 0; pos < n; pos += 512) {
            float* block[2] = {io[0] + pos, io[1] + pos};
            strip.DoProcess(block, block, 512);
        }
        return l;
    };
    for (long p : kGuarded) {
        for (float outside : {-1.0f, 100000.0f}) {
            // Filters and followers carry state from block to block, so each case needs two new
            // strips, each with an effect of its own.
            YOldEffect e1(nullptr), e2(nullptr);
            Channel_Strip kept(&e1), fresh(&e2);
            kept.setParameter(p, kValid);
            kept.setParameter(p, outside);
            fresh.setParameter(p, kValid);
            EXPECT_EQ(fresh.GetBandYLibValue(short(p)), kept.GetBandYLibValue(short(p))) << p << " at " << outside;
            // The samples must match exactly. A NaN would fail as well, since it is unequal even
            // to itself, so a broken band cannot pass by breaking both runs alike.
            EXPECT_EQ(run(fresh), run(kept)) << "parameter " << p << " at step " << outside;
        }
    }
}
