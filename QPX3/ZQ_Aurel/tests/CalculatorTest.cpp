// The coefficient library and the calculator: the numbers they give the
// machine.
#include "Source/DMO/EmuSReverb.h"
#include "Source/DMO/FxSReverb.h"
#include "Source/DMO/UpRevTbl.h"
#include "Source/DMO/sfxbase/UpApf.h"
#include "Source/DMO/sfxbase/UpCmnTbl.h"
#include "Source/DMO/sfxbase/UpDly.h"
#include "Source/DMO/sfxbase/UpGain.h"
#include "Source/DMO/sfxbase/UpIir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// A machine with its calculator at a rate, the user values applied.
struct Rig {
    // The members are built in declaration order, so the machine exists before the calculator
    // takes its raw pointer, and the calculator is destroyed first. Keep that order. No user value
    // is set here: tests that read only the constants stop after this step.
    explicit Rig(int16_t type, uint32_t fs = 44100) : machine(std::make_unique<CEmuSReverb>()), calc(machine.get(), type)
    {
        calc.SetSampleRate(fs);
    }
    // The reference to an array of exactly 11 makes a shorter program a compile error. Each value
    // goes in by its index, and the type sync runs last, over a full set.
    void apply(const uint16_t (&v)[11])
    {
        for (uint8_t i = 0; i < 11; ++i)
            calc.up_SetUsrParam(i, v[i]);
        // This type id is not the reverb type given to the constructor: rigs built for types 1 and
        // 2 pass through here too and still read their own tables.
        calc.up_SetType(0);
        calc.up_SyncType();
    }
    double f(uint16_t n) const { return machine->Getfreg(n); }
    uint32_t a(uint16_t n) const { return machine->Getareg(n); }
    std::unique_ptr<CEmuSReverb> machine;
    CFxSReverb calc;
};

// The row is the reverb type and the column the user parameter index. Later tests use three
// columns as table rows: column 1 in up_tDly200, column 2 in shap and column 3 in the room size
// tables.
const uint16_t kPrograms[3][11] = {
    {23, 2, 27, 29, 10, 4, 50, 8, 12, 32, 127}, // Large Hall
    {6, 2, 15, 15, 8, 6, 47, 7, 11, 32, 127},   // Warm Room
    {21, 2, 5, 18, 8, 12, 52, 9, 10, 32, 127},  // Plate1
};

// The gain at 0 Hz of a first-order section whose registers hold b0, b1 and the feedback word in a
// row. The feedback is stored with the sign it is added with, hence the minus. With b0 = b1 =
// K/(1+K) and feedback (1-K)/(1+K), both numerator and denominator are 2K/(1+K) and the gain is 1.
double dcGain(const Rig& r, uint16_t b0)
{
    return (r.f(b0) + r.f(b0 + 1)) / (1.0 - r.f(b0 + 2));
}

} // namespace

// Times become samples by an integer factor and a shift, both rounding down. For units of 10 us
// the factor is fs * 65536 / 100000, so 48000 gives 31457.28, kept as 31457. For units of 0.1 ms
// the shift is 12, and 2000 units at 48 kHz give 2000 * 19660 / 4096 = 9599.6, hence 9599 and not
// 9600.
TEST(CoefLibrary, TimeConversionByRateBand)
{
    struct Case {
        uint32_t fs, n;
        bool tenths; // up_CalDly10, else up_CalDly100
        uint32_t samples;
    };
    // The 65535 case at 96 kHz still fits unsigned 32 bits (about 4.12e9), while the same count at
    // 192 kHz is about 8.2e9. That is why the expected value there is computed with ull; in 32
    // bits it would wrap and the test would ask for a wrong length.
    const Case cases[] = {
        {44100, 0, false, 0},     {48000, 2000, true, 9599},       {48000, 10000, false, (10000u * 31457u) >> 16},
        {44100, 65535, false, (65535u * 28901u) >> 16},            {96000, 30000, false, (30000u * 62914u) >> 16},
        {88200, 1000, true, (1000u * 36126u) >> 12},               {8000, 1000, false, (1000u * 7225u) >> 16},
        // Above 96 kHz the products pass 32 bits.
        {192000, 65535, false, uint32_t((65535ull * 125829u) >> 16)}, {192000, 2000, true, 38399},
        {176400, 30000, false, uint32_t((30000ull * 115605u) >> 16)}, {176400, 2000, true, (2000u * 72253u) >> 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fs << " " << c.n);
        EXPECT_EQ(c.samples, c.tenths ? CUpDly::up_CalDly10(c.fs, c.n) : CUpDly::up_CalDly100(c.fs, c.n));
    }
    EXPECT_EQ(31457u, CUpDly::K100(48000));
    EXPECT_EQ(28901u, CUpDly::K100(44100));
    // Every rate keeps the time: 200 ms is 200 ms to within a sample.
    for (uint32_t fs : {44100u, 48000u, 88200u, 96000u, 176400u, 192000u})
        EXPECT_NEAR(0.2 * fs, double(CUpDly::up_CalDly10(fs, 2000)), 1.0) << fs;
    // The entries are in units of 0.1 ms, as up_CalDly10 takes them: the first is 0.1 ms and the
    // last, at index 127, is 200 ms.
    EXPECT_EQ(1u, up_tDly200[0]);
    EXPECT_EQ(17u, up_tDly200[1]);
    EXPECT_EQ(48u, up_tDly200[3]);
    EXPECT_EQ(2000u, up_tDly200[127]);
}

TEST(CoefLibrary, FirstOrderLowPassAtOneKilohertz)
{
    CUpIir iir;
    UP_SET_IIR_DCOEF d;
    iir.up_SetIIRD(44100, kUpIirOrder1, 0, 0, kUpIirLpf1, 34, kUpGainIndexUnity, 0, &d);
    // The bilinear transform's prewarped frequency. K is about 0.0714 here, which gives numerator
    // words of about 0.0666 and a feedback of about 0.8668, positive because it is added.
    const double K = std::tan(3.14159265358979 * 1000.0 / 44100.0);
    EXPECT_NEAR(K / (1 + K), d.f[0], 1e-6);
    EXPECT_NEAR(K / (1 + K), d.f[1], 1e-6);
    EXPECT_NEAR((1 - K) / (1 + K), d.f[2], 1e-6);
    // The integer word is the float coefficient times 32768, rounded to nearest, so both forms in
    // the result describe the same filter.
    EXPECT_EQ(std::lround(d.f[2] * 32768.0), d.c[2]);
    // Above 0.4604166 fs the tangent is replaced by 8: stable at any rate.
    EXPECT_EQ(8.0f, CUpCmnTbl::tanFcFs(60, 22050));
    EXPECT_EQ(8.0f, CUpCmnTbl::tanFcFs(127, 22050)) << "a stray index reads the last frequency";
}

// Each group of words, numerator or denominator, is rounded to nearest and the errors (rounded
// minus exact) are summed. Beyond half a step, one word moves by 1 to pull the sum back. In the
// first case three errors of -0.375 make -1.125; raising 100 to 101 leaves -0.125. In the third,
// 200.4375 has the most negative error, so it is the one raised.
TEST(CoefLibrary, QuantisationMovesTheRoundingErrorBackWithinHalfAStep)
{
    struct Case {
        const char* what;
        int order;
        double in[5];   // scaled by 32768
        int16_t out[5];
    };
    // Binary fractions, so equal errors are exactly equal.
    const Case cases[] = {
        {"errors -1.125: the earlier of equal ones raised", 2, {100.375, 200.375, 300.375, 0, 0}, {101, 200, 300, 0, 0}},
        {"errors +1.125: the later of equal ones lowered", 2, {100.625, 200.625, 300.625, 0, 0}, {101, 201, 300, 0, 0}},
        {"the smallest error raised", 2, {100.25, 200.4375, 300.125, 0, 0}, {100, 201, 300, 0, 0}},
        {"within +-0.5 nothing moves", 2, {100.375, 200.625, 300.25, 0, 0}, {100, 201, 300, 0, 0}},
        {"second-order denominator too", 2, {0, 0, 0, 1000.625, 2000.625}, {0, 0, 0, 1001, 2000}},
        {"first order: single denominator untouched", 1, {100.375, 200.375, 300.375, 0, 0}, {101, 200, 300, 0, 0}},
        {"order 3 packs b0, b2; away from zero", 3, {-100.625, -200.625, 50.0, 60.0, 0}, {-100, -201, 50, 60, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UP_SET_IIR_FCOEF in;
        // Dividing by 32768 only changes the exponent, so these inputs are exact in a float and
        // the ties in the table stay ties.
        for (int i = 0; i < 5; ++i)
            in.f[i] = float(c.in[i] / 32768.0);
        UP_SET_IIR_COEF out;
        up_IIR_FtoI(&in, c.order, 0, 0, &out);
        // Only as many words as the order uses are compared; the remaining columns of a row are
        // padding.
        for (int i = 0; i < up_IIRCount(c.order); ++i)
            EXPECT_EQ(c.out[i], out.c[i]) << i;
    }
}

TEST(CoefLibrary, WetCurvesAndAllPassQuadruples)
{
    EXPECT_EQ(8191, CUpGain::up_GetWetCoe(1, 64, 64, 2));
    EXPECT_EQ(0, CUpGain::up_GetWetCoe(1, 1, 64, 2));
    EXPECT_EQ(32767, CUpGain::up_GetWetCoe(1, 128, 64, 0));
    EXPECT_EQ(0, CUpGain::up_GetWetCoe(7, 64, 64, 2)) << "unknown curve";
    EXPECT_EQ(32767, CUpGain::up_GetWetCoe(1, 64, 88, 0)) << "limited to 32767";
    EXPECT_FLOAT_EQ(CUpGain::gain(40), CUpGain::gain(-5)) << "below 40 reads -24 dB";
    EXPECT_FLOAT_EQ(CUpGain::gain(88), CUpGain::gain(127));

    // The first argument, as a fraction c of 32768, gives the words c, 0.5 + c and 0.5 - c, and
    // the second argument becomes the fourth word. For -8192, c is -0.25 and the words are -0.25,
    // 0.25 and 0.75; 6553 / 32768 is 0.19998.
    UP_SET_FAPFC f;
    up_fSetApfC(-8192, 6553, &f);
    EXPECT_FLOAT_EQ(-0.25f, f.c[0]);
    EXPECT_FLOAT_EQ(0.25f, f.c[1]);
    EXPECT_FLOAT_EQ(0.75f, f.c[2]);
    EXPECT_NEAR(0.19998, f.c[3], 1e-5);
    // 16384 is a case of its own. The rule above would give 1.0 as the second word, but the result
    // is 0.5, 0, 0, the same pattern a switched-off section has in the chain tests below.
    up_fSetApfC(16384, 100, &f);
    EXPECT_FLOAT_EQ(0.5f, f.c[0]);
    EXPECT_FLOAT_EQ(0.0f, f.c[1]);
    EXPECT_FLOAT_EQ(0.0f, f.c[2]);
    UP_SET_APFC w;
    EXPECT_EQ(16384 + 8192, CUpApf::up_SetApfC(-8192, 1, &w));
    EXPECT_EQ(16384, CUpApf::up_SetApfC(16384, 1, &w));
}

namespace {

// Small tables for the all-pass chains: gain m = 100 + index, so the index
// a section read shows in its words.
const int16_t kGain2[64] = {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115,
                            116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131,
                            132, 133, 134, 135, 136, 137, 138, 139, 140, 141, 142, 143, 144, 145, 146, 147,
                            148, 149, 150, 151, 152, 153, 154, 155, 156, 157, 158, 159, 160, 161, 162, 163};
// Percentages by size index: size 3 picks 80 and size 6 the last entry, 98. Size 7 lies past the
// end and leaves t unscaled.
const uint8_t kApfCor[7] = {50, 60, 70, 80, 90, 95, 98};
// The density masks are indexed by position, and bit k switches section k. Position 1 reads 0x2
// here, binary 10, so section 0 is passed through and section 1 is on.
const uint8_t kDensity2[2] = {0x3, 0x2};
const uint8_t kDensity4[2] = {0xf, 0x5};
// Eight bits wide because the six-section mask also serves the chain of eight: 0xaa leaves
// sections 1, 3, 5 and 7 on.
const uint8_t kDensity6[2] = {0xff, 0xaa};
// Each row holds eight values of t, which select the gains, then eight line lengths in units of 10
// us.
const UP_APF_ROW kApfRows[2] = {
    {{100, 120, 100, 120, 100, 120, 100, 120}, {100, 250, 100, 250, 100, 250, 100, 250}},
    {{120, 120, 120, 120, 120, 120, 120, 120}, {250, 250, 250, 250, 250, 250, 250, 250}},
};
// The counts next to the pointers are the only bounds the library gets for these arrays, so they
// must change together with the tables.
const UP_APF_TABLES kApfTables = {kGain2, 64, kApfCor, 7, kDensity2, kDensity4, kDensity6, 2, kApfRows, 2};

// Records the transfers a register file is given, in order.
class RecordingRegs : public CLogicalRegs {
public:
    struct Transfer {
        char kind; // 'c' coefficients, 'a' addresses
        std::vector<uint16_t> registers;
        // 64 bits signed hold both the signed 16-bit coefficients and the unsigned 32-bit
        // addresses without loss, so one type serves both kinds.
        std::vector<int64_t> values;
    };
    void up_SendCoef(uint16_t count, const int16_t* values, const uint16_t* registers) override
    {
        // The arrays are copied, so the record stays valid after the sender's buffers are gone.
        transfers.push_back({'c', {registers, registers + count}, {values, values + count}});
    }
    void up_SendAdrs(uint16_t count, const uint32_t* values, const uint16_t* registers) override
    {
        transfers.push_back({'a', {registers, registers + count}, {values, values + count}});
    }
    std::vector<Transfer> transfers;
};

} // namespace

// The gain index is 0.94 t, cut to a whole number, minus 56, plus the correction, then limited to
// the table. For t = 100 that is 94 - 56 = 38, so m is 138; with a correction of -30 the index is
// 8 and m is 108. Each length is the converted time plus one sample: 100 units at 44.1 kHz are 44
// samples, so the line takes 45 addresses.
TEST(CoefLibrary, AllPassChainsFromTheCallersTables)
{
    // m of each section (0: passed through) and each line's length.
    struct Case {
        const char* what;
        uint32_t fs;
        uint16_t position;
        int16_t correction;
        uint16_t size, row, kind;
        uint16_t count;
        int16_t m[8];
        uint32_t length[8];
    };
    // 0.94 t: t 100 -> 94, 120 -> 112; scaled by 80 %: 75 and 90. D100 at
    // 44.1 kHz: 100 -> 44, 250 -> 110; at 96 kHz: 95 and 239.
    const Case cases[] = {
        {"two, both on", 44100, 0, 0, 7, 0, 2, 2, {138, 156}, {45, 111}},
        {"two, mask 10", 44100, 1, 0, 7, 0, 2, 2, {0, 156}, {45, 111}},
        {"four, mask 0101", 44100, 1, 0, 7, 0, 4, 4, {138, 0, 138, 0}, {45, 111, 45, 111}},
        {"kind 5 is six", 44100, 0, 0, 7, 0, 5, 6, {138, 156, 138, 156, 138, 156}, {45, 111, 45, 111, 45, 111}},
        {"kind 7 adds two", 44100, 1, 0, 7, 0, 7, 8, {0, 156, 0, 156, 0, 156, 0, 156},
         {45, 111, 45, 111, 45, 111, 45, 111}},
        {"size 3 scales t by 80 %", 44100, 0, 0, 3, 0, 2, 2, {119, 134}, {45, 111}},
        // The last size scaled: 98 -> 92, 117.6 -> 110.
        {"size 6 scales t by 98 %", 44100, 0, 0, 6, 0, 2, 2, {136, 154}, {45, 111}},
        {"size 7 is not scaled", 44100, 0, 0, 7, 1, 2, 2, {156, 156}, {111, 111}},
        {"correction moves the index", 44100, 0, -30, 7, 0, 2, 2, {108, 126}, {45, 111}},
        {"index below the table reads its first gain", 44100, 0, -100, 7, 0, 2, 2, {100, 100}, {45, 111}},
        {"index beyond the table reads its last gain", 44100, 0, 40, 7, 0, 2, 2, {163, 163}, {45, 111}},
        {"lengths at 96 kHz", 96000, 0, 0, 7, 1, 4, 4, {156, 156, 156, 156}, {240, 240, 240, 240}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UP_SET_APF set;
        CUpApf::up_SetApf(c.fs, c.position, c.correction, c.size, c.row, c.kind, 5000, kApfTables, &set);
        ASSERT_EQ(c.count, set.count);
        uint32_t w = 5000;
        for (int k = 0; k < c.count; ++k) {
            const int16_t m = c.m[k];
            // The four words of an active section follow from m alone. A section that is off gets
            // the pass-through words but still occupies its line, so the addresses of those after
            // it do not move.
            const int16_t on[4] = {int16_t(-m), int16_t(16384 - m), int16_t(16384 + m), m};
            const int16_t off[4] = {16384, 0, 0, 0};
            for (int j = 0; j < 4; ++j)
                EXPECT_EQ(m ? on[j] : off[j], set.apf[k].c[j]) << "section " << k << ", word " << j;
            EXPECT_EQ(w, set.wadr[k]) << "section " << k << " starts where the last one ended";
            // The read address is the last one of the line. The first line of 45 runs from 5000 to
            // 5044, and the next one starts at 5045.
            EXPECT_EQ(w + c.length[k] - 1, set.radr[k]) << "section " << k;
            w += c.length[k];
        }
    }
}

TEST(CoefLibrary, AllPassChainSendsWordsThenWriteThenReadAddresses)
{
    UP_INDEXES_APF idx;
    // Coefficient, write and read registers get separate number ranges, so a transfer sent to the
    // wrong group shows in the recorded numbers.
    for (uint16_t i = 0; i < 32; ++i)
        idx.coef[i] = uint16_t(200 + i);
    for (uint16_t i = 0; i < 8; ++i) {
        idx.wadr[i] = uint16_t(300 + i);
        idx.radr[i] = uint16_t(400 + i);
    }
    RecordingRegs regs;
    // This form of up_SendApfAll takes no rate argument and uses the one set on the register file.
    // At 44.1 kHz the lines would be 111 long, not the 240 expected below.
    regs.SetSampleRate(96000);
    CUpApf::up_SendApfAll(&regs, &idx, 1, 0, 7, 1, 4, 7000, kApfTables);
    UP_SET_APF want;
    CUpApf::up_SetApf(96000, 1, 0, 7, 1, 4, 7000, kApfTables, &want);
    ASSERT_EQ(3u, regs.transfers.size());
    const auto& words = regs.transfers[0];
    EXPECT_EQ('c', words.kind);
    ASSERT_EQ(16u, words.values.size()) << "four words per section";
    for (size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(200 + i, words.registers[i]);
        EXPECT_EQ(want.apf[i / 4].c[i % 4], words.values[i]);
    }
    EXPECT_EQ(-156, words.values[0]) << "section 0 on";
    EXPECT_EQ(16384, words.values[4]) << "section 1 passed through";
    const auto& writes = regs.transfers[1];
    const auto& reads = regs.transfers[2];
    EXPECT_EQ('a', writes.kind);
    EXPECT_EQ('a', reads.kind);
    EXPECT_EQ((std::vector<uint16_t>{300, 301, 302, 303}), writes.registers);
    EXPECT_EQ((std::vector<uint16_t>{400, 401, 402, 403}), reads.registers);
    EXPECT_EQ((std::vector<int64_t>{7000, 7240, 7480, 7720}), writes.values) << "96 kHz lengths: the file's rate";
    EXPECT_EQ((std::vector<int64_t>{7239, 7479, 7719, 7959}), reads.values);

    regs.transfers.clear();
    // The other form sends a prepared set. A count of 12 is cut to eight, giving 8 * 4 = 32 words.
    // Only the amounts are compared, as the set was filled for four sections.
    CUpApf::up_SendApfAll(&regs, &idx, 12, &want);
    ASSERT_EQ(3u, regs.transfers.size());
    EXPECT_EQ(32u, regs.transfers[0].values.size()) << "at most eight sections";
    EXPECT_EQ(8u, regs.transfers[1].values.size());
}

// The base is a quarter's time scaled by note / 24, so note 1 at 120 bpm is 5000 / 24 = 208 units
// and 998 samples. Offsets are centred on 64, one step per ms. The base is halved until the
// lengths are below the limit: a limit of 23999 rejects a length of 23999. No result is below 1.
// At 300 bpm the last note is only 8.3 ms, which an offset of 0, or -64 ms, takes below zero.
TEST(CoefLibrary, TempoDelayLengths)
{
    const uint16_t notes[3] = {24, 12, 1}; // quarter, eighth, a 24th
    const UP_NOTE_TABLE table = {notes, 3};
    struct Case {
        const char* what;
        uint32_t fs;
        uint16_t tempo;
        uint32_t limit;
        uint16_t note;
        uint8_t o1, o2;
        uint32_t dly[3];
    };
    // 120 bpm: a quarter is 5000 (0.1 ms); D10 at 48 kHz is 19660 / 4096 a
    // unit, D100 31457 / 65536.
    const Case cases[] = {
        {"no offsets", 48000, 120, 100000, 0, 64, 64, {23999, 23999, 23999}},
        {"offsets of +1 and -1 ms", 48000, 120, 100000, 0, 65, 63, {23999, 23903, 23951}},
        {"an eighth", 48000, 120, 100000, 1, 64, 64, {11999, 11999, 11999}},
        {"a note beyond the table is the last", 48000, 120, 100000, 9, 64, 64, {998, 998, 998}},
        {"at the limit the base halves, in 10 us", 48000, 120, 23999, 0, 65, 63, {11999, 11903, 11951}},
        {"halved until all fit", 48000, 120, 6000, 0, 64, 64, {5999, 5999, 5999}},
        {"sums not positive give 1", 48000, 300, 100000, 2, 64, 0, {1, 1, 1}},
        {"tempo 0", 48000, 0, 100000, 0, 64, 64, {1, 1, 1}},
        {"a limit nothing fits ends at base 0", 48000, 120, 1, 0, 64, 64, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        UP_SET_TDELAY out;
        CUpDly::up_SetTempoDelay(c.fs, c.tempo, c.limit, c.note, c.o1, c.o2, table, &out);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(c.dly[k], out.dly[k]) << c.what << ", length " << k;
    }
    UP_SET_TDELAY out;
    // A table of no entries has no last note to fall back on, so it must be caught before the
    // lookup.
    CUpDly::up_SetTempoDelay(48000, 120, 100000, 0, 64, 64, UP_NOTE_TABLE{nullptr, 0}, &out);
    EXPECT_EQ(1u, out.dly[0]) << "no note table";
}

TEST(Calculator, TypeConstantsAreWrittenAtConstruction)
{
    struct Case {
        int16_t type;
        uint16_t reg;
        int16_t value;
    };
    const Case cases[] = {
        {0, 46, 16384}, {1, 46, 3276},  {2, 46, 16384}, {0, 49, -10649}, {1, 57, 24575}, {2, 58, -12288},
        {0, 84, -3276}, {2, 82, 13106}, {0, 128, 32767}, {2, 133, 0},    {0, 169, 25558}, {2, 172, 4096},
        {1, 179, 13107}, {0, 0, 32767},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " f" << c.reg);
        // No user value is applied, so whatever the registers hold was put there by the
        // constructor and the rate setting.
        Rig r(c.type);
        EXPECT_DOUBLE_EQ(c.value / 32768.0, r.f(c.reg));
    }
}

TEST(Calculator, HallRoomSizeZeroAllPassLinesAtTheirBases)
{
    // The device's hall row 0 and the line bases.
    const uint16_t row[18] = {100, 168, 0, 295, 517, 5456, 7272, 5152, 907, 91, 143, 0, 268, 517, 6365, 7272, 5454, 1816};
    const uint16_t writeReg[18] = {0, 2, 4, 12, 16, 20, 22, 24, 26, 6, 8, 10, 14, 18, 28, 30, 32, 34};
    const uint32_t base[18] = {0,      9600,   19200,  28800,  38400,  48000,  76800,  105600, 134400,
                               163200, 172800, 182400, 192000, 201600, 211200, 240000, 268800, 297600};
    Rig r(0);
    // Index 3, the room size, is 0 so that the lengths come from row 0.
    uint16_t v[11] = {23, 2, 27, 0, 10, 4, 50, 8, 12, 32, 127};
    r.apply(v);
    for (int k = 0; k < 18; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(base[k], r.a(writeReg[k]));
        // Each line's read register follows its write register, and its address is the base plus
        // the row's time in units of 10 us.
        EXPECT_EQ(base[k] + CUpDly::up_CalDly100(44100, row[k]), r.a(writeReg[k] + 1));
    }
    // The row's third time is 0, so read and write address coincide.
    EXPECT_EQ(r.a(4), r.a(5)) << "apf2l is a zero-length line, a pass-through";
}

TEST(Calculator, DelayMapPerTypeAtFortyFourKilohertz)
{
    for (int16_t type = 0; type < 3; ++type) {
        SCOPED_TRACE(type);
        Rig r(type);
        r.apply(kPrograms[type]);
        const UpRevTypeTables& t = CUpRevTbl::Get(type, 44100);
        const uint16_t rs = kPrograms[type][3];
        const uint32_t tl = type == 0 ? 456000 : type == 1 ? 451200 : 388800;
        const uint32_t tr = type == 0 ? 504000 : type == 1 ? 499200 : 436800;
        EXPECT_EQ(326400u, r.a(36));
        EXPECT_EQ(type == 2 ? 355200u : 388800u, r.a(41));
        EXPECT_EQ(tl, r.a(46));
        EXPECT_EQ(tr, r.a(60));
        EXPECT_EQ(tl + CUpDly::up_CalDly100(44100, t.combdl[rs][9]), r.a(52)) << "tank loop (tap 6)";
        EXPECT_EQ(tr + CUpDly::up_CalDly100(44100, t.combdr[rs][4]), r.a(61));
        // The initial delay is converted from units of 0.1 ms separately from the tap times, which
        // are in 10 us. Adding before converting could round to a different address.
        const uint32_t I = CUpDly::up_CalDly10(44100, up_tDly200[kPrograms[type][1]]);
        // The shap entry is a signed offset on the tap time, so the sum can be negative. It must
        // be limited to 0 while still signed; cast to uint32_t first, it would become a huge
        // delay.
        const int16_t first = int16_t(t.combdl[rs][0] + t.shap[kPrograms[type][2]][0]);
        EXPECT_EQ(326400u + I + CUpDly::up_CalDly100(44100, uint32_t(std::max<int16_t>(0, first))), r.a(37));
        if (type == 0) {
            EXPECT_NE(0u, r.a(59));
            EXPECT_NE(0.0, r.f(147));
        } else {
            // Room and plate leave these taps unused: address 0 and gain 0. The loop below skips
            // address 0 for that reason.
            EXPECT_EQ(0u, r.a(59));
            EXPECT_EQ(0u, r.a(73));
            EXPECT_EQ(0.0, r.f(147));
            EXPECT_EQ(0.0, r.f(162));
        }
        if (type == 2) {
            // No initial delay is added here, unlike a37 above.
            EXPECT_EQ(326400u + CUpDly::up_CalDly100(44100, t.combdl[rs][2]), r.a(39)) << "plate taps 3, 4 from the line start";
        }
        // Every line stays in its region: reads never reach the next write.
        for (uint16_t k = 37; k <= 40; ++k)
            EXPECT_LT(r.a(k), r.a(41));
        for (uint16_t k = 47; k <= 59; ++k) {
            if (r.a(k)) {
                EXPECT_LT(r.a(k), tr);
            }
        }
    }
}

TEST(Calculator, HallFourthTapBeforeTheLineStartMovesBehindIt)
{
    Rig r(0);
    uint16_t v[11] = {23, 0, 0, 0, 10, 4, 50, 8, 12, 32, 127};
    r.apply(v);
    // The tap lands one sample after the write address at 326400, even though the initial delay is
    // not zero: index 0 of up_tDly200 is 0.1 ms.
    EXPECT_EQ(326400u + 1, r.a(40));
}

TEST(Calculator, DecayMovesOnlyTheFirstEarlyTapsAndGains)
{
    Rig r(0);
    r.apply(kPrograms[0]);
    uint32_t before[kEmuAddrRegs];
    double gains[kEmuFloatRegs];
    for (uint16_t k = 0; k < kEmuAddrRegs; ++k)
        before[k] = r.a(k);
    for (uint16_t k = 0; k < kEmuFloatRegs; ++k)
        gains[k] = r.f(k);
    // Setting one parameter updates the registers at once; no new type sync is needed.
    r.calc.up_SetUsrParam(kRevPrmDecay, 50);
    for (uint16_t k = 0; k < kEmuAddrRegs; ++k) {
        // The read taps of the two early lines, whose write registers are a36 and a41. The writes
        // themselves must stay put.
        const bool early = (k >= 37 && k <= 40) || (k >= 42 && k <= 45);
        if (!early) {
            EXPECT_EQ(before[k], r.a(k)) << "a" << k;
        }
    }
    EXPECT_NE(before[37], r.a(37));
    EXPECT_NE(before[42], r.a(42));
    for (uint16_t k = 0; k < kEmuFloatRegs; ++k) {
        // f128 lies between the two groups but is one of the constants written at construction, so
        // decay must leave it alone.
        const bool early = (k >= 124 && k <= 127) || (k >= 129 && k <= 132);
        if (!early) {
            EXPECT_EQ(gains[k], r.f(k)) << "f" << k;
        }
    }
    EXPECT_NE(gains[124], r.f(124));
}

TEST(Calculator, MixAndLowRatioWords)
{
    struct MixCase {
        uint16_t mix;
        int16_t dry, wet;
    };
    // At 64 both paths have the full word, 8191. The ends of the range switch one path off: 1
    // leaves only dry, 127 only wet.
    const MixCase mixes[] = {{64, 8191, 8191}, {1, 8191, 0}, {127, 0, 8191}};
    for (const MixCase& c : mixes) {
        SCOPED_TRACE(c.mix);
        Rig r(0);
        r.calc.up_SetUsrParam(kRevPrmMix, c.mix);
        EXPECT_DOUBLE_EQ(c.dry / 32768.0, r.f(180));
        EXPECT_DOUBLE_EQ(c.wet / 32768.0, r.f(181));
        EXPECT_DOUBLE_EQ(c.dry / 32768.0, r.f(182));
        EXPECT_DOUBLE_EQ(c.wet / 32768.0, r.f(183));
    }

    struct RatioCase {
        int16_t type;
        uint16_t ratio;
        double db;
    };
    // The same ratio index means different gains by type: 14 is +2 dB in type 0 and +1 dB in types
    // 1 and 2. The stray 127 gives type 0 the same +2 dB as 14.
    const RatioCase ratios[] = {{0, 14, 2}, {1, 14, 1}, {2, 14, 1}, {0, 1, -9}, {1, 10, 0}, {0, 127, 2}};
    for (const RatioCase& c : ratios) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " ratio " << c.ratio);
        Rig r(c.type);
        r.calc.up_SetUsrParam(kRevPrmLowFreq, 32);
        r.calc.up_SetUsrParam(kRevPrmLowRatio, c.ratio);
        // The ratio sets the gain at 0 Hz of four filters, each read from its own b0 register. For
        // +2 dB the expected gain is about 1.2589.
        for (uint16_t b0 : {7, 13, 31, 40})
            EXPECT_NEAR(std::pow(10.0, c.db / 20.0), dcGain(r, b0), 1e-4) << "filter at f" << b0;
    }
}

TEST(Calculator, ResultCodesAndLimits)
{
    Rig r(0);
    EXPECT_EQ(kUpResultOutOfRange, r.calc.up_ParamChange(16, 3));
    EXPECT_EQ(kUpResultOutOfRange, r.calc.up_HideParamChange(32, 3));
    uint16_t o1 = 0, o2 = 0;
    EXPECT_EQ(kUpResultNotHandled, r.calc.up_calc(99, 0, 0, 0, &o1, &o2));
    EXPECT_EQ(kUpResultNotHandled, r.calc.up_calc(kUpCmdConnectionChange, 0, 0, 0, &o1, &o2));
    // A value over the limit is not refused: the call reports done and stores the limited value.
    // Only a bad index gives the out-of-range result.
    EXPECT_EQ(kUpResultDone, r.calc.up_calc(kUpCmdParamChange, kRevPrmMix, 200, 0, &o1, &o2));
    EXPECT_EQ(127, r.calc.GetUsrParam(kRevPrmMix)) << "limited to 127";
    // The hidden parameters have limits of their own by index, so the same 60000 is stored as
    // 10000, 30000 or 2000.
    EXPECT_EQ(kUpResultDone, r.calc.up_SetHidUsrParam(2, 60000));
    EXPECT_EQ(10000, r.calc.GetHidUsrParam(2));
    EXPECT_EQ(kUpResultDone, r.calc.up_SetHidUsrParam(5, 60000));
    EXPECT_EQ(30000, r.calc.GetHidUsrParam(5));
    EXPECT_EQ(kUpResultDone, r.calc.up_SetHidUsrParam(0, 60000));
    EXPECT_EQ(2000, r.calc.GetHidUsrParam(0));

    UP_CConstPrm_s info;
    r.calc.up_GetConstParam(&info);
    EXPECT_EQ(56, info.coefCount);
    EXPECT_EQ(0, info.adrsCount);
}

TEST(Calculator, TypeSyncRunsOnceUntilTheTypeChanges)
{
    Rig r(0);
    EXPECT_FALSE(r.calc.IsTypeSynced());
    r.calc.up_SetUsrParam(kRevPrmDiffusion, 4);
    r.calc.up_SetType(3);
    r.calc.up_SyncType();
    EXPECT_TRUE(r.calc.IsTypeSynced());
    EXPECT_NEAR(0.4, r.f(121), 1e-6);
    // Setting the type clears the synced state only if the id differs, so repeating it does not
    // cause another sync.
    r.calc.up_SetType(3);
    EXPECT_TRUE(r.calc.IsTypeSynced()) << "the same type again changes nothing";
    r.calc.up_SetType(4);
    EXPECT_FALSE(r.calc.IsTypeSynced());
    EXPECT_EQ(4, r.calc.up_TypInfoTypeId());
}

TEST(Calculator, StrayValuesReadTheLastRowOfEachTable)
{
    struct Case {
        const char* what;
        uint8_t index;
        uint16_t last;
    };
    const Case cases[] = {
        {"Reverb Time", kRevPrmReverbTime, 69}, {"Room Size", kRevPrmRoomSize, 31}, {"Decay", kRevPrmDecay, 63},
        {"High Ratio", kRevPrmHighRatio, 10},   {"HPF", kRevPrmHpf, 60},            {"Low Freq", kRevPrmLowFreq, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Two equal rigs, one given 127 and the other the last valid row, must agree in all float
        // and address registers. Comparing the whole machine also catches a stray read that
        // affects a register far from the parameter's own.
        Rig a(0), b(0);
        a.apply(kPrograms[0]);
        b.apply(kPrograms[0]);
        a.calc.up_SetUsrParam(c.index, 127);
        b.calc.up_SetUsrParam(c.index, c.last);
        for (uint16_t k = 0; k < kEmuFloatRegs; ++k)
            ASSERT_EQ(b.f(k), a.f(k)) << "f" << k;
        for (uint16_t k = 0; k < kEmuAddrRegs; ++k)
            ASSERT_EQ(b.a(k), a.a(k)) << "a" << k;
    }
}

TEST(ReverbTables, DeviceRowsAreKept)
{
    // The tables are fetched per rate, yet columns 20 and 21 of apfc must hold the same device
    // values in each rate band.
    for (uint32_t fs : kRevRateBandRate) {
        const UpRevTypeTables& rated = CUpRevTbl::Get(kRevTypeHall, fs);
        EXPECT_EQ(-24576, rated.apfc[69][20]) << fs;
        EXPECT_EQ(-24576, rated.apfc[69][21]) << fs;
        EXPECT_EQ(-16, rated.apfc[0][20]) << fs;
        EXPECT_EQ(-16, rated.apfc[0][21]) << fs;
    }
    const UpRevTypeTables& hall = CUpRevTbl::Get(kRevTypeHall, 44100);
    const int16_t decay0[10] = {-3980, 21298, 5898, 3276, 4915, -5941, 20643, 6553, 3276, 4915};
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(decay0[k], hall.shap[0][k]) << k;
    const uint16_t apfd0[18] = {100, 168, 0, 295, 517, 5456, 7272, 5152, 907, 91, 143, 0, 268, 517, 6365, 7272, 5454, 1816};
    for (int k = 0; k < 18; ++k)
        EXPECT_EQ(apfd0[k], hall.apfd[0][k]) << k;
}

TEST(ReverbTables, EveryLineFitsItsMemoryRegionAtNinetySixAndOneNinetyTwoKilohertz)
{
    // A read sees the write register nearest below it, so no other line's
    // write may lie between a line's write and any of its reads.
    struct Line {
        // One write register and the inclusive range of read registers on the same line. The
        // allpass lines have one read; the early and tank lines have several.
        uint16_t write, firstRead, lastRead;
    };
    const Line lines[] = {{0, 1, 1},   {2, 3, 3},   {4, 5, 5},   {6, 7, 7},   {8, 9, 9},   {10, 11, 11},
                          {12, 13, 13}, {14, 15, 15}, {16, 17, 17}, {18, 19, 19}, {20, 21, 21}, {22, 23, 23},
                          {24, 25, 25}, {26, 27, 27}, {28, 29, 29}, {30, 31, 31}, {32, 33, 33}, {34, 35, 35},
                          {36, 37, 40}, {41, 42, 45}, {46, 47, 59}, {60, 61, 73}};
    // Largest room, longest initial delay and latest first tap.
    for (uint32_t fs : {96000u, 192000u})
    for (int16_t type = 0; type < 3; ++type) {
        SCOPED_TRACE(testing::Message() << "type " << type << " at " << fs);
        Rig r(type, fs);
        // The values at indexes 0 to 3 are the last rows of their tables: 69, 127, 63 and 31.
        uint16_t v[11] = {69, 127, 63, 31, 10, 0, 60, 10, 10, 32, 127};
        r.apply(v);
        for (uint16_t k = 0; k < kEmuAddrRegs; ++k)
            EXPECT_LT(r.a(k), r.machine->ExtMemSize()) << "a" << k;
        for (const Line& line : lines)
            for (uint16_t read = line.firstRead; read <= line.lastRead; ++read) {
                if (r.a(read) == 0)
                    continue; // unused tap (room, plate)
                for (const Line& other : lines) {
                    if (other.write != line.write) {
                        // True when another line's write lies above this line's write and at or
                        // below the read. For a zero-length line read and write are equal, so the
                        // interval is empty and the check passes.
                        EXPECT_FALSE(r.a(other.write) > r.a(line.write) && r.a(other.write) <= r.a(read))
                            << "a" << read << " passes a" << other.write;
                    }
                }
            }
    }
}
