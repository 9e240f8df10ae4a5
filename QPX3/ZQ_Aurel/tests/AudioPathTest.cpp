// The reverb's audio path under conditions a host produces: flush-to-zero
// in force inside the block only, and a sample that is not finite (the
// output stays finite and the reverb is back to a fresh one's sound one
// block later), for every type, processed and bypassed.
#include "AurelParams.h"
#include "CSReverb.h"

#include "framework/dsp/sampleguard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr long kBlock = 256;
const char* kTypes[3] = {"Hall", "Room", "Plate"};

struct Stream {
    explicit Stream(long frames) : ch(2, std::vector<float>(size_t(frames), 0.0f)) {}
    long frames() const { return long(ch[0].size()); }
    std::vector<std::vector<float>> ch;
};

Stream noise(long frames, float amplitude)
{
    Stream s(frames);
    uint32_t seed = 4242;
    for (long i = 0; i < frames; ++i) {
        for (auto& c : s.ch) {
            seed = seed * 1664525u + 1013904223u;
            c[size_t(i)] = amplitude * float(int32_t(seed)) / 2147483648.0f;
        }
    }
    return s;
}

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
void run(CSReverb& core, Stream& s)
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
    for (const auto& c : s.ch)
        for (float y : c)
            ASSERT_EQ(0.0f, y);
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
    const struct {
        float value;
        const char* name;
    } bad[] = {{std::numeric_limits<float>::quiet_NaN(), "NaN"},
               {std::numeric_limits<float>::infinity(), "Inf"},
               {-std::numeric_limits<float>::infinity(), "MinusInf"}};
    for (int type = 0; type < 3; ++type)
        for (bool bypass : {false, true})
            for (const auto& b : bad)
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
    const long badBlock = 60, badAt = badBlock * kBlock + 77;
    const long total = 200 * kBlock;
    const Stream input = noise(total, 0.5f);

    CSReverb hit(nullptr, int16_t(c.type)), fresh(nullptr, int16_t(c.type));
    setUp(hit, c.type, c.bypass);
    setUp(fresh, c.type, c.bypass);
    Stream a = input;
    a.ch[1][size_t(badAt)] = c.value;
    run(hit, a);
    Stream b = input;
    for (auto& ch : b.ch)
        std::fill(ch.begin(), ch.begin() + (badBlock + 1) * kBlock, 0.0f);
    run(fresh, b);

    long nonFinite = 0;
    for (const auto& ch : a.ch)
        for (float y : ch)
            nonFinite += !std::isfinite(y);
    EXPECT_EQ(0, nonFinite);
    double worst = 0, level = 0;
    for (int k = 0; k < 2; ++k)
        for (long i = (badBlock + 1) * kBlock; i < total; ++i) {
            worst = std::max(worst, double(std::fabs(a.ch[size_t(k)][size_t(i)] - b.ch[size_t(k)][size_t(i)])));
            level = std::max(level, double(std::fabs(b.ch[size_t(k)][size_t(i)])));
        }
    EXPECT_LT(worst, 1e-6) << "from the block after the bad sample on";
    EXPECT_GT(level, 0.01) << "and it does sound";
}

INSTANTIATE_TEST_SUITE_P(EveryTypeAndBypass, ReverbNonFinite, ::testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case>& i) {
                             return std::string(kTypes[i.param.type]) + (i.param.bypass ? "_Bypassed_" : "_") +
                                    i.param.name;
                         });
