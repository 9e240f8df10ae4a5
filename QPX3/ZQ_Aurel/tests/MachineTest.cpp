// The register and delay-memory machine: its program's addressing, the
// register handover to the audio thread and the behaviour of its memory.
#include "Source/DMO/EmuSReverb.h"
#include "Source/DMO/FxSReverb.h"
#include "Source/DMO/UpRevTbl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

void setF(CLogicalRegs& m, uint16_t reg, float value)
{
    m.up_SendFCoef(1, &value, &reg);
}

void setA(CLogicalRegs& m, uint16_t reg, uint32_t value)
{
    m.up_SendAdrs(1, &value, &reg);
}

// Left input straight into the early line (a36) and tap 3 of that line
// (a39) straight to the left output: yL = M[a39].
void wireEarlyLine(CEmuSReverb& m, uint32_t write, uint32_t read)
{
    CRegsUpdate update(&m);
    // Every other line far away: a read sees the nearest write below it.
    for (uint16_t k = 0; k < kEmuAddrRegs; ++k)
        setA(m, k, 700000);
    setF(m, 0, 1.0f);    // input gain
    setF(m, 4, 1.0f);    // filter f0 passes
    setF(m, 7, 1.0f);    // filter f1 passes
    setF(m, 120, 1.0f);  // direct left into the early line
    setF(m, 126, 1.0f);  // tap 3
    setF(m, 172, 0.5f);  // tap 3 and 4 into the late output, doubled
    setF(m, 2, 0.25f);   // output gain, times 4
    setF(m, 181, 1.0f);  // wet
    setF(m, 177, 1.0f);  // unfiltered late output
    setA(m, 36, write);
    setA(m, 39, read);
}

std::vector<double> run(CEmuSReverb& m, const std::vector<double>& in)
{
    std::vector<double> out(in.size());
    m.ProcessFx(in.data(), out.data(), long(in.size() / 2));
    return out;
}

std::vector<double> impulse(long frames, double left = 1.0, double right = 0.0)
{
    std::vector<double> in(size_t(frames) * 2, 0.0);
    in[0] = left;
    in[1] = right;
    return in;
}

long peakFrame(const std::vector<double>& out, int channel)
{
    long best = -1;
    double peak = 0;
    for (size_t i = 0; i < out.size() / 2; ++i)
        if (std::fabs(out[2 * i + channel]) > peak) {
            peak = std::fabs(out[2 * i + channel]);
            best = long(i);
        }
    return best;
}

// The reverb program of a type, as the core sets it.
void applyProgram(CFxSReverb& calc, const uint16_t (&v)[11])
{
    for (uint8_t i = 0; i < 11; ++i)
        calc.up_SetUsrParam(i, v[i]);
    calc.up_SetType(0);
    calc.up_SyncType();
}

const uint16_t kLargeHall[11] = {23, 2, 27, 29, 10, 4, 50, 8, 12, 32, 127};

} // namespace

TEST(Machine, AllZeroRegistersGiveExactlyZero)
{
    auto m = std::make_unique<CEmuSReverb>();
    std::vector<double> in(2 * 4096);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = std::sin(double(i) * 0.37) * (i % 7 == 0 ? 1.0 : -0.8);
    const auto out = run(*m, in);
    for (double y : out)
        ASSERT_EQ(0.0, y);
}

TEST(Machine, DelayLineLengthIsReadMinusWriteRegisterAcrossTheWrap)
{
    struct Case {
        const char* what;
        uint32_t write, read;
        long delay;
    };
    const Case cases[] = {
        {"early line region", 326400, 326400 + 1000, 1000},
        {"one sample", 0, 1, 1},
        {"offsets wrap at the memory end", kEmuMemSize - 3, 5, 8},
        {"read register beyond the memory", 100, kEmuMemSize + 150, 50},
        {"same register: the same pair's write", 500, 500, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto m = std::make_unique<CEmuSReverb>();
        wireEarlyLine(*m, c.write, c.read);
        const auto out = run(*m, impulse(2048));
        EXPECT_EQ(c.delay, peakFrame(out, 0));
        EXPECT_NEAR(1.0, out[2 * size_t(c.delay)], 1e-9);
    }
}

TEST(Machine, WritePointerStepsDownOncePerPairAndZeroFramesChangeNothing)
{
    auto m = std::make_unique<CEmuSReverb>();
    EXPECT_EQ(0u, m->GetWritePointer());
    run(*m, std::vector<double>(2 * 3));
    EXPECT_EQ(uint32_t(kEmuMemSize - 3), m->GetWritePointer());
    double none = 0;
    m->ProcessFx(&none, &none, 0);
    EXPECT_EQ(uint32_t(kEmuMemSize - 3), m->GetWritePointer());
}

TEST(Machine, RegistersReachTheAudioThreadOnlyWhenAnUpdateEnds)
{
    auto m = std::make_unique<CEmuSReverb>();
    wireEarlyLine(*m, 1000, 1000);
    const std::vector<double> ones(2 * 64, 1.0);
    EXPECT_NEAR(1.0, run(*m, ones)[0], 1e-9);

    m->BeginUpdate();
    setF(*m, 4, 0.5f); // filter f0 b0
    setF(*m, 2, 1.0f); // output gain
    EXPECT_EQ(1.0, m->Getfreg(2)) << "the writer sees its own registers at once";
    auto out = run(*m, ones);
    EXPECT_NEAR(1.0, out[0], 1e-9) << "half an update is never seen";
    EXPECT_NEAR(1.0, out[2 * 63], 1e-9);
    m->EndUpdate();
    out = run(*m, ones);
    EXPECT_NEAR(2.0, out[0], 1e-9) << "filter 0.5 and gain 4x, both from the first pair of the block";
    EXPECT_NEAR(2.0, out[2 * 63], 1e-9);
}

TEST(Machine, FilterTriplesAreLatchedForTheWholeBlock)
{
    auto m = std::make_unique<CEmuSReverb>();
    wireEarlyLine(*m, 1000, 1000);
    const std::vector<double> ones(2 * 32, 1.0);
    run(*m, ones);
    setF(*m, 4, 0.25f);
    const auto out = run(*m, ones);
    for (size_t i = 0; i < 32; ++i)
        ASSERT_NEAR(0.25, out[2 * i], 1e-9) << i;
}

TEST(Machine, RegisterReadsBeyondTheFileReadRegisterZero)
{
    auto m = std::make_unique<CEmuSReverb>();
    setF(*m, 0, 0.75f);
    setA(*m, 0, 1234);
    EXPECT_EQ(0.75, m->Getfreg(184));
    EXPECT_EQ(0.75, m->Getfreg(0xFFFF));
    EXPECT_EQ(1234u, m->Getareg(74));
    m->up_SendAdrs(1, nullptr, nullptr); // a null list does nothing
    EXPECT_EQ(1234u, m->Getareg(0));
}

namespace {

// A register file of four registers each whose even registers are float
// registers; it records the write hooks as "hook register value".
class RecordingRegs : public CLogicalRegs {
public:
    RecordingRegs()
    {
        fregs = f;
        cregs = c;
        aregs = a;
        fregCount = cregCount = aregCount = 4;
    }
    bool IsFloatReg(uint16_t reg) const override { return reg % 2 == 0; }
    void up_WriteCoef1(uint16_t reg, int16_t value) override { note("coef", reg, value); }
    void up_WriteAdrs1(uint16_t reg, uint32_t value) override { note("adrs", reg, value); }
    void up_WriteCoef1OnSendOff(uint16_t reg, int16_t value) override { note("coef-off", reg, value); }
    void up_WriteAdrs1OnSendOff(uint16_t reg, uint32_t value) override { note("adrs-off", reg, value); }

    double f[4] = {};
    int16_t c[4] = {};
    uint32_t a[4] = {};
    std::vector<std::string> hooks;

private:
    void note(const char* hook, uint16_t reg, long value)
    {
        hooks.push_back(std::string(hook) + " " + std::to_string(reg) + " " + std::to_string(value));
    }
};

} // namespace

TEST(Machine, TransfersFillTheRegisterFileAndCallTheHookOfTheSendState)
{
    const uint16_t regs[3] = {1, 2, 9}; // 9 lies beyond the file: only the hook sees it
    const uint32_t adrs[3] = {11, 12, 19};
    const int16_t words[3] = {-21, 22, 29};
    const float floats[3] = {0.5f, 0.25f, 2.0f};
    for (bool off : {false, true}) {
        SCOPED_TRACE(off ? "send off" : "send on");
        const std::string a = off ? "adrs-off " : "adrs ", c = off ? "coef-off " : "coef ";
        RecordingRegs m;
        m.SetSendOff(off);
        m.up_SendAdrs(3, adrs, regs);
        m.up_SendCoef(3, words, regs);
        m.up_SendFCoef(3, floats, regs);
        EXPECT_EQ((std::vector<uint32_t>{0, 11, 12, 0}), std::vector<uint32_t>(m.a, m.a + 4));
        EXPECT_EQ((std::vector<int16_t>{0, -21, 22, 0}), std::vector<int16_t>(m.c, m.c + 4));
        EXPECT_EQ((std::vector<double>{0, 0.5, 0.25, 0}), std::vector<double>(m.f, m.f + 4));
        EXPECT_EQ((std::vector<std::string>{a + "1 11", a + "2 12", a + "9 19", c + "1 -21", c + "2 22", c + "9 29"}),
                  m.hooks);

        // A dual transfer: float registers take the float, the others the
        // word through the coefficient path.
        RecordingRegs dual;
        dual.SetSendOff(off);
        dual.up_SendDualCoef(3, words, floats, regs);
        EXPECT_EQ((std::vector<double>{0, 0, 0.25, 0}), std::vector<double>(dual.f, dual.f + 4));
        EXPECT_EQ((std::vector<int16_t>{0, -21, 0, 0}), std::vector<int16_t>(dual.c, dual.c + 4));
        EXPECT_EQ((std::vector<std::string>{c + "1 -21", c + "9 29"}), dual.hooks);
        dual.up_SendDualCoef(3, words, nullptr, regs); // a null list does nothing
        EXPECT_EQ(2u, dual.hooks.size());
    }
}

TEST(Machine, BaseRegisterFileCopiesItsInput)
{
    CLogicalRegs base;
    const double in[4] = {0.1, -0.2, 0.3, -0.4};
    double out[4] = {};
    base.ProcessFx(in, out, 2);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(in[i], out[i]);
    EXPECT_EQ(0u, base.ExtMemSize());
    uint16_t levels = 7;
    base.GetLevelCnt(&levels);
    EXPECT_EQ(0, levels);
}

TEST(Machine, LeftInputReachesTheRightOutput)
{
    auto m = std::make_unique<CEmuSReverb>();
    CFxSReverb calc(m.get(), 0);
    calc.SetSampleRate(44100);
    applyProgram(calc, kLargeHall);
    const auto out = run(*m, impulse(44100, 1.0, 0.0));
    double left = 0, right = 0;
    for (size_t i = 1; i < out.size() / 2; ++i) {
        left += out[2 * i] * out[2 * i];
        right += out[2 * i + 1] * out[2 * i + 1];
    }
    EXPECT_GT(right, 0.2 * left) << "the tanks cross-feed the two sides";
}

TEST(Machine, SilenceDecaysToNoiseAndReinitCutsTheTail)
{
    auto m = std::make_unique<CEmuSReverb>();
    CFxSReverb calc(m.get(), 0);
    calc.SetSampleRate(44100);
    applyProgram(calc, kLargeHall);

    std::vector<double> noise(2 * 22050);
    uint32_t seed = 1;
    for (double& x : noise) {
        seed = seed * 1664525u + 1013904223u;
        x = (double(seed >> 8) / double(1 << 24)) * 2.0 - 1.0;
    }
    const auto loud = run(*m, noise);
    double peak = 0;
    for (double y : loud)
        peak = std::max(peak, std::fabs(y));
    EXPECT_GT(peak, 0.01);

    // Large Hall: 2.6 s; 30 s of silence is far below -200 dB.
    const std::vector<double> silence(2 * 44100, 0.0);
    double tail = 0;
    for (int s = 0; s < 30; ++s) {
        const auto out = run(*m, silence);
        tail = 0;
        for (double y : out)
            tail = std::max(tail, std::fabs(y));
    }
    EXPECT_LE(tail, 1e-10);
    EXPECT_GT(std::fabs(m->GetStateWord(0)), 0.0) << "the noise keeps running in silence";
    EXPECT_LT(std::fabs(m->GetStateWord(0)), 1e-12);

    run(*m, noise);
    m->Reinit();
    const auto after = run(*m, std::vector<double>(2 * 4410, 0.0));
    double cut = 0;
    for (double y : after)
        cut = std::max(cut, std::fabs(y));
    EXPECT_LE(cut, 1e-10) << "the memory and state were cleared";
}

namespace {

// Output of a fresh machine set up by `setup` for the input, fed in calls of
// the given lengths, over and over; sidesApart: whether the two sides may
// run side by side.
template <typename Setup>
std::vector<double> runInCalls(Setup setup, const std::vector<double>& in, const std::vector<long>& lengths,
                               bool sidesApart)
{
    auto m = std::make_unique<CEmuSReverb>();
    setup(*m);
    m->AllowSidesApart(sidesApart);
    std::vector<double> out(in.size());
    const long frames = long(in.size() / 2);
    for (long pos = 0, i = 0; pos < frames; ++i) {
        const long n = std::min(lengths[size_t(i) % lengths.size()], frames - pos);
        m->ProcessFx(in.data() + 2 * pos, out.data() + 2 * pos, n);
        pos += n;
    }
    return out;
}

std::vector<double> noiseIn(long frames, uint32_t seed)
{
    std::vector<double> in(size_t(frames) * 2);
    for (double& x : in) {
        seed = seed * 1664525u + 1013904223u;
        x = 0.5 * double(int32_t(seed)) / 2147483648.0;
    }
    return in;
}

// A setup that gives a fresh machine the program of a type at a rate, as the
// core sets it; calc keeps the core.
auto programSetup(std::unique_ptr<CFxSReverb>& calc, int type, uint32_t fs, const uint16_t (&values)[11])
{
    return [&calc, type, fs, &values](CEmuSReverb& m) {
        calc = std::make_unique<CFxSReverb>(&m, int16_t(type));
        calc->SetSampleRate(fs);
        applyProgram(*calc, values);
    };
}

// Every float register at random, each within +-0.35 (next: the random
// numbers).
template <typename Next>
std::vector<float> randomFloatRegs(Next& next)
{
    std::vector<float> f(kEmuFloatRegs);
    for (float& v : f)
        v = float(int32_t(next())) / 2147483648.0f * 0.35f;
    return f;
}

// Every float and address register, in one update.
void setRegs(CEmuSReverb& m, const std::vector<float>& f, const std::vector<uint32_t>& a)
{
    CRegsUpdate update(&m);
    for (uint16_t k = 0; k < kEmuFloatRegs; ++k)
        setF(m, k, f[k]);
    for (uint16_t k = 0; k < kEmuAddrRegs; ++k)
        setA(m, k, a[k]);
}

bool sameBits(const std::vector<double>& a, const std::vector<double>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

} // namespace

// The machine may run a block stage by stage and the two sides side by
// side; whatever the lengths of the calls, every output bit is the one of
// calls of a single pair with the sides one after the other (the program
// run pair by pair, step by step).
TEST(Machine, AnyCallLengthGivesThePairByPairResult)
{
    const std::vector<long> pairByPair = {1};
    const std::vector<long> mixed = {4096, 7, 64, 1, 333};

    struct Case {
        int type;
        uint32_t fs;
        uint16_t values[11];
    };
    const Case programs[] = {
        {kRevTypeHall, 44100, {23, 2, 27, 29, 10, 4, 50, 8, 12, 32, 127}},
        {kRevTypeRoom, 48000, {6, 2, 15, 15, 8, 6, 47, 7, 11, 32, 127}},
        {kRevTypePlate, 96000, {21, 2, 5, 18, 8, 12, 52, 9, 10, 32, 127}},
        {kRevTypeHall, 192000, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 64}},
        {kRevTypePlate, 192000, {69, 0, 127, 0, 5, 10, 30, 3, 15, 50, 90}},
        {kRevTypeRoom, 96000, {69, 127, 63, 31, 10, 0, 60, 10, 14, 59, 127}},
    };
    for (const Case& c : programs) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " at " + std::to_string(c.fs) + " Hz");
        std::unique_ptr<CFxSReverb> calc;
        const auto setup = programSetup(calc, c.type, c.fs, c.values);
        const auto in = noiseIn(long(c.fs / 4), 7);
        EXPECT_TRUE(sameBits(runInCalls(setup, in, pairByPair, false), runInCalls(setup, in, mixed, true)));
    }

    // Registers at random: lines of a few pairs between any stages of the
    // program, in both directions, some across the memory end.
    uint32_t seed = 2024;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int trial = 0; trial < 40; ++trial) {
        SCOPED_TRACE("random registers, trial " + std::to_string(trial));
        const std::vector<float> f = randomFloatRegs(next);
        std::vector<uint32_t> a(kEmuAddrRegs);
        const uint32_t span = 8 + next() % 200;
        const uint32_t base = trial % 4 == 0 ? kEmuMemSize - span / 2 : next() % 1000;
        for (uint32_t& v : a)
            v = base + next() % span;
        auto setup = [&](CEmuSReverb& m) { setRegs(m, f, a); };
        const auto in = noiseIn(3000, trial + 1);
        EXPECT_TRUE(sameBits(runInCalls(setup, in, pairByPair, false), runInCalls(setup, in, mixed, true)));
    }

    // A hall whose lines are all long but one: a read register (or, every
    // third trial, another stage's write register) moved to a few pairs
    // after or before a write register of any stage.
    const uint16_t writes[] = {0, 36, 41, 12, 16, 46, 60, 24, 20, 32, 28};
    const uint16_t reads[] = {1, 11, 39, 45, 13, 52, 59, 73, 21, 47, 69, 35, 53};
    for (int trial = 0; trial < 90; ++trial) {
        const uint16_t w = writes[next() % (sizeof writes / sizeof writes[0])];
        const uint16_t r = trial % 3 == 2 ? writes[next() % (sizeof writes / sizeof writes[0])]
                                          : reads[next() % (sizeof reads / sizeof reads[0])];
        const int32_t d = int32_t(next() % 140) - 70;
        SCOPED_TRACE("a" + std::to_string(r) + " = a" + std::to_string(w) + " + " + std::to_string(d));
        std::unique_ptr<CFxSReverb> calc;
        const auto hall = programSetup(calc, kRevTypeHall, 48000, programs[0].values);
        auto setup = [&](CEmuSReverb& m) {
            hall(m);
            setA(m, r, m.Getareg(w) + uint32_t(d));
        };
        const auto in = noiseIn(2000, trial + 1);
        EXPECT_TRUE(sameBits(runInCalls(setup, in, pairByPair, false), runInCalls(setup, in, mixed, true)));
    }
}

namespace {

// FNV-1a over the bits of every output sample.
uint64_t bitsHash(const std::vector<double>& v)
{
    uint64_t h = 1469598103934665603ull;
    const auto* p = reinterpret_cast<const unsigned char*>(v.data());
    for (size_t i = 0; i < v.size() * sizeof(double); ++i)
        h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

} // namespace

// The program's output pinned bit for bit: the three types at four rates,
// and registers at random, over a quarter second of noise.
TEST(Machine, OutputIsPinnedBitForBit)
{
    struct Case {
        int type;
        uint32_t fs;
        uint16_t values[11];
        uint64_t hash;
    };
    const Case programs[] = {
        {kRevTypeHall, 44100, {23, 2, 27, 29, 10, 4, 50, 8, 12, 32, 127}, 3467290368842195526ull},
        {kRevTypeRoom, 48000, {6, 2, 15, 15, 8, 6, 47, 7, 11, 32, 127}, 9623618485478887757ull},
        {kRevTypePlate, 96000, {21, 2, 5, 18, 8, 12, 52, 9, 10, 32, 127}, 2661242861919203380ull},
        {kRevTypeHall, 192000, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 64}, 11181287435336446627ull},
        {kRevTypePlate, 192000, {69, 0, 127, 0, 5, 10, 30, 3, 15, 50, 90}, 1571549680242688495ull},
        {kRevTypeRoom, 96000, {69, 127, 63, 31, 10, 0, 60, 10, 14, 59, 127}, 5641458754979216485ull},
        {kRevTypeRoom, 44100, {40, 90, 100, 20, 3, 15, 40, 5, 13, 20, 100}, 734718508305835587ull},
    };
    const std::vector<long> mixed = {4096, 7, 64, 1, 333};
    for (const Case& c : programs) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " at " + std::to_string(c.fs) + " Hz");
        std::unique_ptr<CFxSReverb> calc;
        const auto setup = programSetup(calc, c.type, c.fs, c.values);
        const auto in = noiseIn(long(c.fs / 4), 11);
        EXPECT_EQ(c.hash, bitsHash(runInCalls(setup, in, mixed, true)));
        EXPECT_EQ(c.hash, bitsHash(runInCalls(setup, in, mixed, false))) << "sides one after the other";
    }

    const uint64_t randomHashes[] = {3808413249354741835ull, 5873440740050695721ull, 9925460721729454180ull};
    uint32_t seed = 77;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int trial = 0; trial < 3; ++trial) {
        SCOPED_TRACE("random registers, trial " + std::to_string(trial));
        const std::vector<float> f = randomFloatRegs(next);
        std::vector<uint32_t> a(kEmuAddrRegs);
        for (uint32_t& v : a)
            v = next() % 40000;
        auto setup = [&](CEmuSReverb& m) { setRegs(m, f, a); };
        EXPECT_EQ(randomHashes[trial], bitsHash(runInCalls(setup, noiseIn(12000, trial + 5), mixed, true)));
    }
}
