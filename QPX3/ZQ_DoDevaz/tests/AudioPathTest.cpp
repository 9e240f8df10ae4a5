// The strip's audio path under conditions a host produces: silence after a
// signal (no subnormal numbers, flush-to-zero in force only inside the
// block), a sample that is not finite (the output stays finite and the strip
// is back to a fresh one's sound one block later, in every bypass state),
// and the master Bypass switched under a sine (no jump beyond the fade's).
// Built for the stereo and the mono strip.
#include "ZQ_DoDevaz/Channel_Strip.h"
#include "ZQ_DoDevaz/YChannel_StripEffect.h"

#include "framework/dsp/sampleguard.h"
#include "framework/dsp/tests/AudioStreams.h"
#include "framework/model/YEffect.h"
#include "framework/model/YParameterStorage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using dsptest::BadSample;
using dsptest::kBadSamples;

namespace {

constexpr double kRate = 48000;
constexpr long kBlock = 256;
constexpr long kChannels = kDD_NumChannels;

// Settings that make every part of the strip work: compression with a soft
// knee, make-up, side-chain boost and all three bands away from 0 dB.
void setWorkingStrip(Channel_Strip& core)
{
    core.setSampleRate(kRate);
    core.setParameter(kDD_Drive, 120);  // -24 dB
    core.setParameter(kDD_ThresholdOffset, 100);
    core.setParameter(kDD_Ratio, 60);
    core.setParameter(kDD_Knee, 0);
    core.setParameter(kDD_MakeupRatio, 200);
    core.setParameter(kDD_SideChainGain, 240);
    core.setParameter(kDD_LowGain, 240);
    core.setParameter(kDD_MidGain, 100);
    core.setParameter(kDD_HighGain, 260);
}

struct Stream : dsptest::Stream {
    explicit Stream(long frames) : dsptest::Stream(kChannels, frames) {}
    Stream(const dsptest::Stream& s) : dsptest::Stream(s) {}
};

Stream noise(long frames, float amplitude)
{
    return dsptest::noise(kChannels, frames, amplitude, 777);
}

// Runs the stream through the core in blocks; the output replaces it.
void run(Channel_Strip& core, dsptest::Stream& s, long from = 0)
{
    for (long pos = from; pos < s.frames(); pos += kBlock) {
        const long n = std::min(kBlock, s.frames() - pos);
        float* io[2] = {s.at(0, pos), s.at(kChannels - 1, pos)};
        core.DoProcess(io, io, n);
    }
}

}  // namespace

TEST(StripAudioPath, FlushToZeroHoldsInsideTheBlockAndNotAfterIt)
{
    ASSERT_FALSE(ScopedFlushDenormals::active()) << "the test runner flushes already";
    YOldEffect effect(nullptr);
    Channel_Strip core(&effect);
    setWorkingStrip(core);
    // Subnormal input: where operands count as zero the strip sees silence
    // and gives exact zeros; otherwise the gains carry subnormals through.
    Stream s(4 * kBlock);
    for (auto& c : s.ch)
        for (size_t i = 0; i < c.size(); ++i)
            c[i] = (i % 2 ? 1 : -1) * 3.0e-39f;
    ASSERT_EQ(FP_SUBNORMAL, std::fpclassify(s.ch[0][0]));
    run(core, s);
    ASSERT_EQ(0, dsptest::nonZeroSamples(s));
    EXPECT_FALSE(ScopedFlushDenormals::active()) << "the host's mode is back after the block";
    volatile float tiny = 1e-30f;
    EXPECT_EQ(FP_SUBNORMAL, std::fpclassify(tiny * 1e-10f)) << "and subnormals work again outside";
}

TEST(StripAudioPath, SilenceAfterABurstHasNoSubnormalSample)
{
    YOldEffect effect(nullptr);
    Channel_Strip core(&effect);
    setWorkingStrip(core);
    const long burst = long(kRate / 2);
    Stream s(burst + long(kRate) * 20);
    Stream n = noise(burst, 0.5f);
    for (long c = 0; c < kChannels; ++c)
        std::copy(n.ch[size_t(c)].begin(), n.ch[size_t(c)].end(), s.ch[size_t(c)].begin());
    run(core, s);
    long subnormal = 0, nonZeroTail = 0;
    for (const auto& c : s.ch) {
        for (float y : c)
            subnormal += std::fpclassify(y) == FP_SUBNORMAL;
        nonZeroTail += c.back() != 0.0f;
    }
    EXPECT_EQ(0, subnormal);
    EXPECT_EQ(0, nonZeroTail) << "twenty seconds of silence end in exact zeros";
}

namespace {

struct BypassState {
    const char* name;
    short eq, comp;
    bool master;
};

const BypassState kBypassStates[] = {
    {"AllOn", 0, 0, false},     {"EqBypassed", 1, 0, false}, {"CompBypassed", 0, 1, false},
    {"BothBypassed", 1, 1, false}, {"MasterBypass", 1, 1, true},
};

void PrintTo(const BypassState& b, std::ostream* os) { *os << b.name; }

void setBypass(Channel_Strip& core, const BypassState& b)
{
    core.setParameter(kDD_EqBypass, b.eq);
    core.setParameter(kDD_CompBypass, b.comp);
    core.setParameter(kDD_Bypass, b.master ? 1.0f : 0.0f);
}

class NonFinite : public ::testing::TestWithParam<std::tuple<BadSample, BypassState>> {};

}  // namespace

// One bad sample in the left channel mid-block: the output stays finite,
// and from the next block on the strip sounds exactly like one that heard
// silence until then.
TEST_P(NonFinite, OutputStaysFiniteAndTheStripRecoversWithinABlock)
{
    const BadSample bad = std::get<0>(GetParam());
    const BypassState bypass = std::get<1>(GetParam());
    const long badAt = 40 * kBlock + 100;
    const Stream input = noise(80 * kBlock, 0.7f);

    YOldEffect effectA(nullptr), effectB(nullptr);
    Channel_Strip hit(&effectA), fresh(&effectB);
    for (Channel_Strip* core : {&hit, &fresh}) {
        setWorkingStrip(*core);
        setBypass(*core, bypass);
    }
    Stream a = input;
    const dsptest::Recovery r =
        dsptest::recovery(input, 0, badAt, bad.value, kBlock, [&](dsptest::Stream& s, bool isHit) {
            run(isHit ? hit : fresh, s);
            if (isHit)
                a = s;
        });
    EXPECT_EQ(0, r.nonFinite);
    EXPECT_LT(r.worstAfter, 1e-6) << "from the block after the bad sample on";
    double before = 0;
    for (long i = badAt - 50; i < badAt; ++i)
        before = std::max(before, double(std::fabs(a.ch[0][size_t(i)])));
    EXPECT_GT(before, 0.0) << "the audio before the bad sample is kept";
}

INSTANTIATE_TEST_SUITE_P(EveryBypassState, NonFinite,
                         ::testing::Combine(::testing::ValuesIn(kBadSamples), ::testing::ValuesIn(kBypassStates)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// The effect switches both sections with the master Bypass; the output
// moves from the processed sine to the dry one and back without a step
// larger than the steady signals' own plus the fade's share.
TEST(StripAudioPath, MasterBypassUnderASineHasNoJump)
{
    YChannel_StripEffect* effect = CreateChannelStripEffect(nullptr);
    effect->SetSampleRate(kRate);
    Channel_Strip* core = static_cast<Channel_Strip*>(effect->GetPluginCore());
    YParameterStorageBase* storage = effect->GetParameterStorage();
    auto set = [&](long index, float plain) { effect->SetParameter(index, storage->YLibToNormalized(index, plain)); };
    set(kDD_Drive, 120);
    set(kDD_Ratio, 60);
    set(kDD_MakeupRatio, 200);
    set(kDD_MidFreq, 72);  // 1 kHz
    set(kDD_MidGain, 300);  // +12 dB
    set(kDD_Bypass, 0);

    const long total = 200 * kBlock;
    Stream s(total);
    for (long i = 0; i < total; ++i)
        for (auto& c : s.ch)
            c[size_t(i)] = float(0.5 * std::sin(2 * M_PI * 1000.0 * double(i) / kRate));
    const Stream dry = s;
    const long on = 40 * kBlock, off = 100 * kBlock;
    for (long pos = 0; pos < total; pos += kBlock) {
        if (pos == on)
            set(kDD_Bypass, 1);
        if (pos == off)
            set(kDD_Bypass, 0);
        float* io[2] = {s.at(0, pos), s.at(kChannels - 1, pos)};
        core->DoProcess(io, io, std::min(kBlock, total - pos));
    }
    // Steady steps: the processed sine settled before the switch, the dry one.
    auto maxStep = [&](long from, long to) {
        double m = 0;
        for (long i = from + 1; i < to; ++i)
            m = std::max(m, double(std::fabs(s.ch[0][size_t(i)] - s.ch[0][size_t(i - 1)])));
        return m;
    };
    double wetPeak = 0;
    for (long i = on - 2000; i < on; ++i)
        wetPeak = std::max(wetPeak, double(std::fabs(s.ch[0][size_t(i)])));
    const double steady = std::max(maxStep(on - 2000, on), 2 * M_PI * 1000.0 / kRate * 0.5);
    // A 10 ms fade moves at most 1/480 of the wet-dry difference per sample.
    const double fade = (wetPeak + 0.5) / (0.01 * kRate);
    EXPECT_LT(maxStep(on - 10, total), 1.05 * (steady + fade));
    EXPECT_GT(wetPeak, 1.5 * 0.5) << "the wet sine is clearly louder than the dry one";
    EXPECT_EQ(dry.ch[0][size_t(off - 1)], s.ch[0][size_t(off - 1)]) << "bypassed: the input bit for bit";
    effect->DoDispose();
    delete effect;
}
