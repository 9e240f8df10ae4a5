// The processing core: bypass crossfade, channel handling, rate changes,
// parameter entry and the meter mapping.
#include "CSReverb.h"

#include "Source/DMO/EmuSReverb.h"
#include "Source/DMO/FxSReverb.h"

#include "framework/model/YEffect.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace {

// Records the meter values the core reports.
class VuEffect : public YOldEffect {
public:
    VuEffect() : YOldEffect(nullptr) {}
    void setVuValue(long channel, float value) override
    {
        // Other channels are dropped, which keeps a stray index from writing past the two-element
        // arrays.
        if (channel >= 0 && channel < 2)
            vu[channel] = value, ++sets[channel];
    }
    void resetVuValue(long channel, float value) override
    {
        if (channel >= 0 && channel < 2)
            vu[channel] = value, ++resets[channel];
    }
    // The start value -1 lies outside the meter range of 0 to 1, so a reported 0 can be told from
    // no report at all.
    float vu[2] = {-1, -1};
    int sets[2] = {0, 0};
    int resets[2] = {0, 0};
};

// Owns one buffer per channel together with the pointer arrays the core expects. The pointers
// refer to the buffers of this very object, so a block must not be copied, nor a channel resized,
// once it is built.
struct Block {
    Block(long frames, long channels, float value = 0.0f)
        : in(size_t(channels), std::vector<float>(size_t(frames), value)),
          out(size_t(channels), std::vector<float>(size_t(frames), 0.0f))
    {
        for (auto& c : in)
            inPtr.push_back(c.data());
        for (auto& c : out)
            outPtr.push_back(c.data());
    }
    std::vector<std::vector<float>> in, out;
    std::vector<float*> inPtr, outPtr;
};

void process(CSReverb& core, Block& b, long inputs, long outputs)
{
    // The frame count comes from the first input buffer, so a block needs at least one channel
    // even when fewer are announced to the core.
    core.ProcessBlock(b.inPtr.data(), b.outPtr.data(), long(b.in[0].size()), inputs, outputs);
}

// In parameter order. Index 0 is the reverb time row, where 23 means 2.6 s, and index 10 is the
// mix, where 127 is fully wet.
const float kLargeHall[12] = {23, 2, 27, 29, 10, 4, 50, 8, 12, 32, 127, 0};

void applyLargeHall(CSReverb& core)
{
    for (long i = 0; i < 12; ++i)
        core.setParameter(i, kLargeHall[i]);
}

} // namespace

TEST(ReverbCore, BypassCrossfadesInTenMillisecondsAndArrivesExactly)
{
    CSReverb core(nullptr, 0);
    // 441 frames are 10 ms at 44.1 kHz. No rate is set here, so the test relies on a new core
    // starting at that rate.
    core.setBlockSize(441);
    applyLargeHall(core);
    core.setParameter(kSReverbBypassIndex, 1.0f);
    Block b(441, 2, 0.5f);
    process(core, b, 2, 2);
    // One time constant covers 1 - 1/e = 0.632 of the way to the target.
    EXPECT_NEAR(1.0 - std::exp(-1.0), core.GetCrossfade(), 0.002) << "one time constant after 10 ms";

    long blocks = 0;
    // An exponential approach only comes ever nearer, so the exact comparison demands that the
    // core finally lands on the target. The block limit turns a stall into a failure instead of an
    // endless loop.
    while (core.GetCrossfade() != 1.0 && blocks < 10000) {
        process(core, b, 2, 2);
        ++blocks;
    }
    ASSERT_EQ(1.0, core.GetCrossfade()) << "reaches the target in finite time";
    // The block in which the crossfade arrives may still hold mixed samples, so a further block is
    // run before the output is compared.
    process(core, b, 2, 2);
    for (float y : b.out[0])
        ASSERT_EQ(0.5f, y) << "fully bypassed: exactly the dry signal";

    core.setParameter(kSReverbBypassIndex, 0.0f);
    blocks = 0;
    while (core.GetCrossfade() != 0.0 && blocks < 10000) {
        process(core, b, 2, 2);
        ++blocks;
    }
    EXPECT_EQ(0.0, core.GetCrossfade());
}

// The crossfade keeps its time at every rate: one time constant after
// 10 ms worth of frames, whatever rate the core runs at.
TEST(ReverbCore, BypassCrossfadeKeepsItsTimeAtEveryRate)
{
    for (double fs : {44100.0, 48000.0, 96000.0, 192000.0}) {
        CSReverb core(nullptr, 0);
        core.setSampleRate(fs);
        // 10 ms in frames: 441, 480, 960 and 1920. A coefficient fixed for 44.1 kHz would fail at
        // 192 kHz, where 1920 frames would already reach 1 - exp(-1920 / 441) = 0.987.
        const long frames = long(fs / 100.0);
        core.setBlockSize(frames);
        applyLargeHall(core);
        core.setParameter(kSReverbBypassIndex, 1.0f);
        Block b(frames, 2, 0.5f);
        process(core, b, 2, 2);
        EXPECT_NEAR(1.0 - std::exp(-1.0), core.GetCrossfade(), 0.002) << fs << " Hz";
    }
}

TEST(ReverbCore, ParameterEntryRoundsAndBypassTruncates)
{
    CSReverb core(nullptr, 0);
    core.setParameter(3, 30.6f);
    EXPECT_EQ(31, core.GetStoredValue(3));
    EXPECT_EQ(31, core.GetCalculator()->GetUsrParam(3));
    // Bypass drops the fraction, so 0.9 is still off, while an ordinary parameter would round it
    // to 1.
    core.setParameter(kSReverbBypassIndex, 0.9f);
    EXPECT_EQ(0, core.GetBypassTarget());
    core.setParameter(kSReverbBypassIndex, 7.0f);
    EXPECT_EQ(1, core.GetBypassTarget()) << "any positive value bypasses, never beyond the dry signal";
    core.setParameter(0, -5.0f);
    EXPECT_EQ(0, core.GetCalculator()->GetUsrParam(0)) << "a negative value is 0, not the largest row";
    // 1e30 fits no integer type, so it has to be limited before the conversion, whose result would
    // otherwise be undefined.
    core.setParameter(0, 1e30f);
    EXPECT_EQ(127, core.GetCalculator()->GetUsrParam(0));
    // A snapshot of all stored values shows that an index just outside either end changes no
    // neighbour.
    int16_t before[kSReverbParamCount];
    for (int i = 0; i < kSReverbParamCount; ++i)
        before[i] = core.GetStoredValue(i);
    core.setParameter(-1, 5.0f);
    core.setParameter(12, 5.0f);
    for (int i = 0; i < kSReverbParamCount; ++i)
        EXPECT_EQ(before[i], core.GetStoredValue(i)) << "other indices are ignored";
}

TEST(ReverbCore, MonoFeedsSilenceRightAndWritesOneOutput)
{
    VuEffect effect;
    CSReverb core(&effect, 0);
    applyLargeHall(core);
    // With half the mix dry, the impulse itself reaches output 0, so the energy check does not
    // depend on how soon the reverb answers.
    core.setParameter(10, 64); // dry and wet
    Block b(2048, 2);
    b.in[0][0] = 1.0f;
    // A marker value the core would not produce, so any write to output 1 shows up.
    for (float& y : b.out[1])
        y = 123.0f;
    process(core, b, 1, 2);
    for (float y : b.out[1])
        ASSERT_EQ(123.0f, y) << "output 1 untouched";
    double energy = 0;
    for (float y : b.out[0])
        energy += double(y) * y;
    EXPECT_GT(energy, 0.0);
    // The recorder starts at -1, so 0 proves that the silent right channel was reported too.
    EXPECT_EQ(0.0f, effect.vu[1]);
    EXPECT_GT(effect.vu[0], 0.0f);
}

TEST(ReverbCore, SampleRateIsRoundedAndRecomputesEverything)
{
    CSReverb a(nullptr, 1), b(nullptr, 1);
    applyLargeHall(a);
    applyLargeHall(b);
    // 48000.4 must behave exactly as 48000. The registers are compared first, since they show a
    // difference at its source, and then the audio.
    a.setSampleRate(48000.4);
    b.setSampleRate(48000.0);
    EXPECT_EQ(48000u, a.GetMachine()->GetSampleRate());
    for (uint16_t k = 0; k < kEmuFloatRegs; ++k)
        ASSERT_EQ(b.GetMachine()->Getfreg(k), a.GetMachine()->Getfreg(k)) << "f" << k;
    for (uint16_t k = 0; k < kEmuAddrRegs; ++k)
        ASSERT_EQ(b.GetMachine()->Getareg(k), a.GetMachine()->Getareg(k)) << "a" << k;
    Block x(4096, 2), y(4096, 2);
    x.in[0][0] = y.in[0][0] = 1.0f;
    process(a, x, 2, 2);
    process(b, y, 2, 2);
    EXPECT_EQ(x.out[0], y.out[0]);
    EXPECT_EQ(x.out[1], y.out[1]);

    // The refused rate leaves the previous one in force.
    a.setSampleRate(0.0);
    EXPECT_EQ(48000u, a.GetMachine()->GetSampleRate()) << "a rate of 0 is refused";
}

TEST(ReverbCore, LongBlocksRunInChunksWithoutGrowingTheBuffers)
{
    CSReverb small(nullptr, 2), large(nullptr, 2);
    small.setBlockSize(64);
    large.setBlockSize(4096);
    applyLargeHall(small);
    applyLargeHall(large);
    // 3000 frames exceed the small core's capacity: split by 64 they make 46 full pieces and one
    // of 56, while the large core takes them at once. The outputs must be equal sample for sample,
    // so no state may depend on where a block is cut.
    Block a(3000, 2), b(3000, 2);
    for (long i = 0; i < 3000; ++i)
        a.in[0][size_t(i)] = b.in[0][size_t(i)] = float(std::sin(i * 0.01));
    process(small, a, 2, 2);
    process(large, b, 2, 2);
    EXPECT_EQ(64, small.GetCapacity());
    EXPECT_EQ(b.out[0], a.out[0]);
    EXPECT_EQ(b.out[1], a.out[1]);
}

TEST(ReverbCore, ProcessDataEntries)
{
    VuEffect effect;
    CSReverb core(&effect, 0);
    Block b(16, 2, 0.25f);
    // The marker 9 differs from both the input and silence, so an untouched output can be
    // recognised.
    for (auto& c : b.out)
        for (float& y : c)
            y = 9.0f;
    YProcessData data{};
    data.processMode = kQRP_ProcessMode_Realtime;
    // The buffers still hold floats. That does no harm, because a block of this sample size has to
    // be refused before any sample is read.
    data.sampleSize = kQRP_SampleSize_64;
    data.inputs = b.inPtr.data();
    data.outputs = b.outPtr.data();
    data.inputChannels = data.outputChannels = 2;
    data.frames = 16;
    // Both channels are flagged silent on entry; the bypass call has to clear the flags.
    data.silenceFlags = 3;
    EXPECT_EQ(999, core.DoProcessEx(&data));
    EXPECT_EQ(9.0f, b.out[0][0]) << "64-bit blocks are refused untouched";

    data.sampleSize = kQRP_SampleSize_32;
    data.frames = 0;
    EXPECT_EQ(0, core.DoProcessBypassEx(&data));
    EXPECT_EQ(9.0f, b.out[0][0]) << "0 frames write nothing";
    // The count runs since construction, so 1 also shows that the refused block reported no meter
    // value.
    EXPECT_EQ(1, effect.sets[0]) << "but the meters are still reported";
    EXPECT_EQ(0u, data.silenceFlags);

    core.suspend();
    EXPECT_EQ(1, effect.resets[0]);
    EXPECT_EQ(1, effect.resets[1]);
}

TEST(ReverbCore, PeakToDbAnimInOneDecibelSteps)
{
    struct Case {
        double peak, value;
    };
    // The value is 1 + dB / 50, limited to 0..1, with the level first taken down to a whole
    // decibel. A peak of 0.01 is -40 dB and gives 0.2; -10.5 dB counts as -11 and gives 0.78;
    // 0.001 is -60 dB and ends at 0. Zero and negative peaks have no logarithm and give 0 as well.
    const Case cases[] = {{1.0, 1.0}, {0.01, 0.2}, {0.0, 0.0}, {-1.0, 0.0}, {4.0, 1.0},
                          {0.001, 0.0}, {std::pow(10.0, -10.0 / 20.0), 0.8}, {std::pow(10.0, -10.5 / 20.0), 0.78}};
    for (const Case& c : cases)
        EXPECT_NEAR(c.value, CSReverb::PeakToDbAnim(c.peak), 1e-12) << c.peak;
}

TEST(ReverbCore, HiddenReadOutsOfTheRegisters)
{
    CSReverb core(nullptr, 0);
    applyLargeHall(core);
    CEmuSReverb* m = core.GetMachine();
    const uint32_t fs = m->GetSampleRate();
    // A delay line's length is its read register minus its write register. Times 100000 / fs this
    // is in hundredths of a millisecond: 441 pairs at 44100 Hz give 1000, or 10.00 ms.
    EXPECT_EQ((m->Getareg(17) - m->Getareg(16)) * 100000u / fs, core.up_GetHidUsrParam(2));
    // A coefficient limited to -1..1 is reported as 0..2000 with 1000 for zero, the scale the
    // all-pass display text reads.
    EXPECT_EQ(uint32_t(std::trunc(1000.0 + 1000.0 * std::max(-1.0, std::min(1.0, m->Getfreg(148))))),
              core.up_GetHidUsrParam(15));
    EXPECT_EQ(uint32_t(std::trunc(1000.0 + 1000.0 * std::max(-1.0, std::min(1.0, 2 * m->Getfreg(80))))),
              core.up_GetHidUsrParam(0));
    EXPECT_EQ(1u, core.up_GetHidUsrParam(32));
    EXPECT_EQ(1u, core.up_GetHidUsrParam(int16_t(-1)));
    // Index 2 divides by the rate, so a rate of 0 has to be caught before the division.
    EXPECT_EQ(0u, core.up_GetHidUsrParam(0u, 2)) << "no division by a rate of 0";
}

TEST(ReverbCore, ParameterAndAudioThreadsRunTogether)
{
    CSReverb core(nullptr, 0);
    core.setBlockSize(256);
    applyLargeHall(core);
    std::atomic<bool> done{false};
    // The thread uses core and done by reference, so it must be joined before they go out of
    // scope.
    std::thread parameters([&] {
        for (int i = 0; i < 400; ++i) {
            // The remainders keep each value in its parameter's range, such as rows 0 to 69 for
            // the reverb time, and their different periods keep changing the combination.
            core.setParameter(0, float(i % 70));
            core.setParameter(3, float(i % 32));
            core.setParameter(1, float(i % 128));
            core.setParameter(10, float(1 + i % 127));
            core.setParameter(kSReverbBypassIndex, float(i % 2));
        }
        done = true;
    });
    Block b(256, 2, 0.25f);
    bool finite = true;
    long blocks = 0;
    // At least ten blocks run even if the parameter thread finishes before the first one.
    while (!done || blocks < 10) {
        process(core, b, 2, 2);
        for (const auto& c : b.out)
            for (float y : c)
                finite = finite && std::isfinite(y) && std::fabs(y) < 100.0f;
        ++blocks;
    }
    parameters.join();
    EXPECT_TRUE(finite);
}
