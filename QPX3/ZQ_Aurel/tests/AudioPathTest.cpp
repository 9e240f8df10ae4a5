// The reverb's audio path under conditions a host produces: flush-to-zero
// in force inside the block only, and a sample that is not finite (the
// output stays finite and the reverb is back to a fresh one's sound one
// block later), for every type, processed and bypassed.
#include "AurelParams.h"
#include "CSReverb.h"

#include "framework/dsp/sampleguard.h"
#include "framework/dsp/tests/AudioStreams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr long kBlock = 256;
const char* kTypes[3] = {"Hall", "Room", "Plate"};

struct Stream : dsptest::Stream {
    explicit Stream(long frames) : dsptest::Stream(2, frames) {}
};

void setUp(CSReverb& core, int type, bool bypass)
{
    core.setBlockSize(kBlock);
    core.setSampleRate(48000);
    const QRP_BankDefine& program = ProgramDefault[AurelBuildOf(type).firstProgram];
    for (long i = 0; i < kAurel_NumParams; ++i)
        core.setParameter(i, program.values[i]);
    core.setParameter(kSReverbBypassIndex, bypass ? 1.0f : 0.0f);
}

// In place, in blocks.
void run(CSReverb& core, dsptest::Stream& s)
{
    std::vector<float> outL(kBlock), outR(kBlock);
    for (long pos = 0; pos < s.frames(); pos += kBlock) {
        const long n = std::min(kBlock, s.frames() - pos);
        float* in[2] = {s.ch[0].data() + pos, s.ch[1].data() + pos};
        float* out[2] = {outL.data(), outR.data()};
        core.ProcessBlock(in, out, n, 2, 2);
        std::copy_n(outL.data(), n, in[0]);
        std::copy_n(outR.data(), n, in[1]);
    }
}

} // namespace

TEST(ReverbAudioPath, FlushToZeroHoldsInsideTheBlockAndNotAfterIt)
{
    ASSERT_FALSE(ScopedFlushDenormals::active()) << "the test runner flushes already";
    CSReverb core(nullptr, 0);
    setUp(core, 0, true);
    Stream settle(long(48000) / 2);
    run(core, settle); // the crossfade lands on dry
    // Bypassed, the output is the input: subnormal operands count as zero.
    Stream s(4 * kBlock);
    for (auto& c : s.ch)
        std::fill(c.begin(), c.end(), 2.5e-39f);
    ASSERT_EQ(FP_SUBNORMAL, std::fpclassify(s.ch[0][0]));
    run(core, s);
    ASSERT_EQ(0, dsptest::nonZeroSamples(s));
    EXPECT_FALSE(ScopedFlushDenormals::active()) << "the host's mode is back after the block";
}

namespace {

struct Case {
    int type;
    bool bypass;
    float value;
    const char* name;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << kTypes[c.type] << (c.bypass ? " bypassed " : " ") << c.name;
}

std::vector<Case> cases()
{
    std::vector<Case> all;
    for (int type = 0; type < 3; ++type)
        for (bool bypass : {false, true})
            for (const dsptest::BadSample& b : dsptest::kBadSamples)
                all.push_back({type, bypass, b.value, b.name});
    return all;
}

class ReverbNonFinite : public ::testing::TestWithParam<Case> {};

} // namespace

// One bad sample in the right channel mid-block: every output finite, and
// from the next block on the reverb sounds like one that heard silence
// until then (its delay memory holds only the anti-denormal noise).
TEST_P(ReverbNonFinite, OutputStaysFiniteAndTheReverbRecoversWithinABlock)
{
    const Case c = GetParam();
    const long badAt = 60 * kBlock + 77;
    const dsptest::Stream input = dsptest::noise(2, 200 * kBlock, 0.5f, 4242);

    CSReverb hit(nullptr, int16_t(c.type)), fresh(nullptr, int16_t(c.type));
    setUp(hit, c.type, c.bypass);
    setUp(fresh, c.type, c.bypass);
    const dsptest::Recovery r = dsptest::recovery(input, 1, badAt, c.value, kBlock,
                                                  [&](dsptest::Stream& s, bool isHit) { run(isHit ? hit : fresh, s); });
    EXPECT_EQ(0, r.nonFinite);
    EXPECT_LT(r.worstAfter, 1e-6) << "from the block after the bad sample on";
    EXPECT_GT(r.levelAfter, 0.01) << "and it does sound";
}

INSTANTIATE_TEST_SUITE_P(EveryTypeAndBypass, ReverbNonFinite, ::testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case>& i) {
                             return std::string(kTypes[i.param.type]) + (i.param.bypass ? "_Bypassed_" : "_") +
                                    i.param.name;
                         });
