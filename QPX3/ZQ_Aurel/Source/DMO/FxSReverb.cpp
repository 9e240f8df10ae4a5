/*
 * Turns the user parameters and the per-type tables into register values for the reverb machine:
 * filter coefficients, all-pass and tap gains, and delay-memory addresses. Construction sends the
 * fixed registers of the type plus reverb time, delays and both ratios, and a type change sends
 * diffusion, input and output filters and mix, so a complete set needs both. After that, each
 * parameter change recomputes the whole group of registers that depends on it from the stored
 * values in usr. Groups overlap in one place, the late loop gain, which depends on reverb time and
 * low ratio and is re-sent for either. Table rows are limited before use, so an oversized
 * parameter reads the last row.
 */
#include "FxSReverb.h"

#include "UpRevTbl.h"
#include "sfxbase/UpApf.h"
#include "sfxbase/UpCmnTbl.h"
#include "sfxbase/UpDly.h"
#include "sfxbase/UpGain.h"
#include "sfxbase/UpIir.h"

#include <algorithm>
#include <cmath>

// Fixed Q15 registers of each type, in ascending register order.
const int16_t tc_coef0[56][2] = {
    {0, 32767}, {1, 32767}, {2, 32767}, {3, 32767}, {46, 16384}, {47, 16384}, {48, 11468},
    {49, -10649}, {50, 8192}, {51, 16384}, {52, 8192}, {53, -10649}, {54, 16384}, {55, 16384},
    {56, 0}, {57, 0}, {58, 0}, {59, 16384}, {60, 16384}, {61, 11468}, {62, -11141},
    {63, 8192}, {64, 16384}, {65, 8192}, {66, -11141}, {67, 16384}, {68, 16384}, {69, 0},
    {70, 0}, {71, 0}, {80, -8192}, {81, 8192}, {82, 24576}, {83, 8192}, {84, -3276},
    {85, 13107}, {86, 19660}, {87, 3276}, {128, 32767}, {133, 32767}, {164, 24575}, {165, 32767},
    {166, 24575}, {167, 24575}, {168, 24575}, {169, 25558}, {170, 24575}, {171, 24575}, {172, 0},
    {173, 8192}, {174, 0}, {175, 8192}, {176, 19660}, {177, 13107}, {178, 19660}, {179, 13107},
};

// Room. All three tables list the same 56 registers in the same order, so whichever one is sent
// leaves none of these registers with another type's value.
const int16_t tc_coef1[56][2] = {
    {0, 32767}, {1, 32767}, {2, 32767}, {3, 32767}, {46, 3276}, {47, 16384}, {48, 9830},
    {49, -6553}, {50, 9830}, {51, 16384}, {52, 14745}, {53, -8192}, {54, 4915}, {55, 8192},
    {56, 8192}, {57, 24575}, {58, -8192}, {59, 3276}, {60, 16384}, {61, 9830}, {62, -6553},
    {63, 9830}, {64, 16384}, {65, 14745}, {66, -8192}, {67, 4915}, {68, 8192}, {69, 8192},
    {70, 24575}, {71, -8192}, {80, -8192}, {81, 8192}, {82, 24576}, {83, 6553}, {84, -8192},
    {85, 8192}, {86, 24576}, {87, 6553}, {128, 32767}, {133, 32767}, {164, 24575}, {165, 32767},
    {166, 24575}, {167, 24575}, {168, 24575}, {169, 32767}, {170, 24575}, {171, 24575}, {172, 0},
    {173, 8192}, {174, 0}, {175, 8192}, {176, 19660}, {177, 13107}, {178, 19660}, {179, 13107},
};

// Plate. Registers 128 and 133, which directly follow the four early gains of each side, are 0
// here and 32767 in the other two tables.
const int16_t tc_coef2[56][2] = {
    {0, 32767}, {1, 32767}, {2, 32767}, {3, 32767}, {46, 16384}, {47, 16384}, {48, 11468},
    {49, -9011}, {50, 8192}, {51, 16384}, {52, 8192}, {53, -9011}, {54, 16384}, {55, 12287},
    {56, 16384}, {57, 7208}, {58, -12288}, {59, 16384}, {60, 16384}, {61, 11468}, {62, -9011},
    {63, 8192}, {64, 16384}, {65, 8192}, {66, -9011}, {67, 16384}, {68, 12287}, {69, 16384},
    {70, 7208}, {71, -12288}, {80, -8192}, {81, 16384}, {82, 13106}, {83, 6553}, {84, -8192},
    {85, 16384}, {86, 13106}, {87, 6553}, {128, 0}, {133, 0}, {164, 26213}, {165, 32767},
    {166, 26213}, {167, 26213}, {168, 26213}, {169, 32767}, {170, 26213}, {171, 26213}, {172, 4096},
    {173, 6144}, {174, 4096}, {175, 6144}, {176, 19660}, {177, 13107}, {178, 19660}, {179, 13107},
};

namespace {

// Filter register lists (b0, b1, a1).
const uint16_t kF0[3] = {4, 5, 6}, kF1[3] = {7, 8, 9}, kF2[3] = {10, 11, 12}, kF3[3] = {13, 14, 15};
const uint16_t kF4[3] = {16, 17, 18}, kF6[3] = {22, 23, 24}, kF7[3] = {25, 26, 27}, kF8[3] = {28, 29, 30};
const uint16_t kF9[3] = {31, 32, 33}, kF10[3] = {34, 35, 36}, kF11[3] = {37, 38, 39}, kF12[3] = {40, 41, 42};
const uint16_t kF13[3] = {43, 44, 45};

// All-pass quadruples.
const uint16_t kApf3l[4] = {72, 73, 74, 75}, kApf3r[4] = {76, 77, 78, 79};
// Quads 0 to 3 take their gains from the left half of an apfc row and 4 to 7 from the right half.
// Quads 0 and 4 are sent by LateLoop alone, the other six by ReverbTime.
const uint16_t kApfLate[8][4] = {{88, 89, 90, 91},     {92, 93, 94, 95},     {96, 97, 98, 99},
                                 {100, 101, 102, 103}, {104, 105, 106, 107}, {108, 109, 110, 111},
                                 {112, 113, 114, 115}, {116, 117, 118, 119}};
const uint16_t kDfm[4] = {120, 121, 122, 123};
const uint16_t kErlGains[4] = {124, 125, 126, 127}, kErrGains[4] = {129, 130, 131, 132};
const uint16_t kDryWet[4] = {180, 181, 182, 183};
const uint16_t kCbl[14] = {134, 135, 136, 137, 138, 139, 140, 141, 142, 143, 144, 145, 146, 147};
const uint16_t kCbr[14] = {149, 150, 151, 152, 153, 154, 155, 156, 157, 158, 159, 160, 161, 162};
const uint16_t kFbL = 148, kFbR = 163;

// All-pass address pairs (write, read) in the order of the length rows.
const uint16_t kApfAdrs[18][2] = {{0, 1},   {2, 3},   {4, 5},   {12, 13}, {16, 17}, {20, 21},
                                  {22, 23}, {24, 25}, {26, 27}, {6, 7},   {8, 9},   {10, 11},
                                  {14, 15}, {18, 19}, {28, 29}, {30, 31}, {32, 33}, {34, 35}};
// Start of each line's region in words, laid out for 96 kHz: a step of 9600 holds 100 ms, a step
// of 28800 holds 300 ms. The last nine rows repeat the first nine 163200 words further on. A line
// longer than its step would read into the next region.
const uint32_t kApfBase[18] = {0,      9600,   19200,  28800,  38400,  48000,  76800,  105600, 134400,
                               163200, 172800, 182400, 192000, 201600, 211200, 240000, 268800, 297600};
// The first register of each list is the write address, the other four are the read taps, matching
// the order in which DelayMap fills its arrays.
const uint16_t kErlAdrs[5] = {36, 37, 38, 39, 40}, kErrAdrs[5] = {41, 42, 43, 44, 45};
const uint16_t kCblAdrs[14] = {46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59};
const uint16_t kCbrAdrs[14] = {60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73};

// Indexed by typeSlot: hall, room, plate. The right line starts 48000 words after the left in each
// slot, which is 500 ms at 96 kHz and bounds the left line's longest tap.
const uint32_t kTankL[3] = {456000, 451200, 388800};
const uint32_t kTankR[3] = {504000, 499200, 436800};

// Any type other than room or plate counts as hall, slot 0.
int typeSlot(int16_t type)
{
    return type == kRevTypeRoom ? 1 : type == kRevTypePlate ? 2 : 0;
}

// Sends each word together with its float form, word / 32768, so 16384 goes out as 0.5. The buffer
// limits count to 16; the longest list sent here has 14.
void sendWords(CUpCalc* calc, uint16_t count, const int16_t* words, const uint16_t* registers)
{
    float values[16];
    for (uint16_t i = 0; i < count; ++i)
        values[i] = float(words[i]) / 32768.0f;
    calc->up_SendDualCoef(count, words, values, registers);
}

// Expands one gain pair into the four coefficients of an all-pass, in word and in float form, for
// the four registers of one quad.
void sendApf(CUpCalc* calc, const uint16_t* registers, int16_t g, int16_t v)
{
    UP_SET_APFC w;
    UP_SET_FAPFC f;
    CUpApf::up_SetApfC(g, v, &w);
    up_fSetApfC(g, v, &f);
    calc->up_SendDualCoef(4, w.c, f.c, registers);
}

} // namespace

// Given tables are used in place and must outlive this object. With a null pointer the rows are
// looked up by type and sample rate at each use.
CFxSReverb::CFxSReverb(CLogicalRegs* regs, int16_t type, const UpRevTypeTables* tables)
    : CFxBase(regs), reverbType(type), tables(tables)
{
    up_SetReverbTypeCoefs();
}

// Sends the parameters that construction leaves out, with the send held off meanwhile. The fixed
// type registers are not sent again here.
int CFxSReverb::up_TypeChange()
{
    // up_SReverbType and up_SReverbParam open their own update inside this one, so updates nest up
    // to three deep.
    CRegsUpdate update(regs);
    SetSendOff(true);
    if (upType <= 5)
        up_SReverbType();
    SetSendOff(false);
    return kUpResultDone;
}

int CFxSReverb::up_ParamChange(uint8_t index)
{
    // A upType above 5 sends nothing, yet the call still reports done.
    if (upType <= 5)
        up_SReverbParam(index);
    return kUpResultDone;
}

int CFxSReverb::up_HideParamChange(uint8_t index)
{
    if (upType <= 5)
        up_SReverbHideParam(index);
    return kUpResultDone;
}

void CFxSReverb::up_SReverbType()
{
    CRegsUpdate update(regs);
    up_SReverbParam(kRevPrmDiffusion);
    up_SReverbParam(kRevPrmHpf);
    up_SReverbParam(kRevPrmLpf);
    up_SReverbParam(kRevPrmMix);
}

// Hidden values are stored and limited but never reach the machine.
void CFxSReverb::up_SReverbHideParam(uint8_t) {}

// Sends the fixed table one register at a time, then the parameters whose registers complete it.
// The loop count must match the row count of all three tables.
void CFxSReverb::up_SetReverbTypeCoefs()
{
    CRegsUpdate update(regs);
    const int16_t(*table)[2] = typeSlot(reverbType) == 1 ? tc_coef1 : typeSlot(reverbType) == 2 ? tc_coef2 : tc_coef0;
    for (int i = 0; i < 56; ++i) {
        const uint16_t reg = uint16_t(table[i][0]);
        const int16_t word = table[i][1];
        const float value = float(word) / 32768.0f;
        up_SendDualCoef(1, &word, &value, &reg);
    }
    up_SReverbParam(kRevPrmReverbTime);
    // Initial delay stands for decay and room size too, since all three rebuild the full delay
    // map; low ratio below likewise covers low frequency.
    up_SReverbParam(kRevPrmInitialDelay);
    up_SReverbParam(kRevPrmHighRatio);
    up_SReverbParam(kRevPrmLowRatio);
}

// Computes one first-order coefficient set and sends it to each of the count register lists, so
// all filters in a call stay identical. Each list names three registers in the order b0, b1, a1.
void CFxSReverb::Filter(int type, int16_t freqIndex, int16_t gainIndex, const uint16_t* const* lists, int count)
{
    CUpIir iir;
    UP_SET_IIR_DCOEF coef;
    iir.up_SetIIRD(GetSampleRate(), kUpIirOrder1, 0, 0, type, freqIndex, gainIndex, 0, &coef);
    for (int i = 0; i < count; ++i)
        CUpIir::up_SendIIRD(regs, lists[i], kUpIirOrder1, &coef);
}

// Recomputes the registers behind one parameter from its stored value. The value must already be
// in usr; an index without a case changes nothing.
void CFxSReverb::up_SReverbParam(uint8_t index)
{
    if (!regs)
        return;
    CRegsUpdate update(regs);
    const bool plate = typeSlot(reverbType) == 2;
    // Stored values are limited to 0..127; every row lookup below stays
    // inside its own table (a value beyond it reads the last row).
    auto freq = [](uint16_t v) { return int16_t(CUpRevTbl::Row(v, kUpHzCount)); };
    switch (index) {
    case kRevPrmReverbTime:
        ReverbTime();
        break;
    case kRevPrmInitialDelay:
    case kRevPrmDecay:
    case kRevPrmRoomSize:
        DelayMap();
        break;
    case kRevPrmDiffusion: {
        // Values above 10 count as 10. A setting of 3 gives the pairs 0.7 and 0.3, so each pair
        // sums to one.
        const float d = float(std::min<uint16_t>(usr[kRevPrmDiffusion], 10)) / 10.0f;
        const float values[4] = {1.0f - d, d, 1.0f - d, d};
        regs->up_SendFCoef(4, values, kDfm);
        break;
    }
    case kRevPrmHpf: {
        const uint16_t* lists[2] = {kF0, kF2};
        Filter(kUpIirHpf1, freq(usr[kRevPrmHpf]), kUpGainIndexUnity, lists, 2);
        break;
    }
    case kRevPrmLpf: {
        const uint16_t* lists[2] = {kF10, kF13};
        Filter(kUpIirLpf1, freq(usr[kRevPrmLpf]), kUpGainIndexUnity, lists, 2);
        break;
    }
    case kRevPrmHighRatio: {
        const int row = CUpRevTbl::Row(usr[kRevPrmHighRatio], kRevHighRatioRows);
        // The row yields a frequency index rather than a frequency, and plate has its own table.
        // All five damping filters get the same cutoff.
        const int16_t f = plate ? up_tHd_plate[row] : up_tHd2[row];
        const uint16_t* lists[5] = {kF4, kF6, kF7, kF8, kF11};
        Filter(kUpIirLpf1, f, kUpGainIndexUnity, lists, 5);
        break;
    }
    case kRevPrmLowRatio:
    case kRevPrmLowFreq: {
        const uint16_t* lists[4] = {kF1, kF3, kF9, kF12};
        Filter(kUpIirLowShelf1, freq(usr[kRevPrmLowFreq]), LowShelfGainIndex(), lists, 4);
        // The shelf sits inside the late loop, so a new shelf gain also moves the limit on the
        // loop gain. Without this call a raised low ratio could push the loop past its limit.
        LateLoop();
        break;
    }
    case kRevPrmMix: {
        const int16_t mx = int16_t(usr[kRevPrmMix]);
        float dry = 0, wet = 0;
        // Dry reads the curve from the opposite end: a mix of 0 gives dry index 128 and wet index
        // 0, and 64 gives both the same index and so equal gains.
        const int16_t dryWord = CUpGain::up_GetWetCoeD(kUpCurve1, int16_t(128 - mx), kUpGainIndexUnity, 2, &dry);
        const int16_t wetWord = CUpGain::up_GetWetCoeD(kUpCurve1, mx, kUpGainIndexUnity, 2, &wet);
        const int16_t words[4] = {dryWord, wetWord, dryWord, wetWord};
        // The machine's output factor 4 turns 8191 (0.25) into unity.
        const float values[4] = {float(dryWord) / 32768.0f, float(wetWord) / 32768.0f, float(dryWord) / 32768.0f,
                                 float(wetWord) / 32768.0f};
        (void)dry;
        (void)wet;
        up_SendDualCoef(4, words, values, kDryWet);
        break;
    }
    default:
        break;
    }
}

// Looks the tables up afresh on each call, so without given tables the rows follow the current
// sample rate; registers already sent keep their values until the parameter is sent again.
const UpRevTypeTables& CFxSReverb::Tables()
{
    return tables ? *tables : CUpRevTbl::Get(reverbType, GetSampleRate());
}

// An apfc row holds 0 and 1 for the left apf3, 2 to 9 for the left late quads, 10 to 19 the same
// for the right, and 20 and 21 for the two feedback gains. A combc row holds 13 left gains, then
// 13 right ones, then one extra for each side.
void CFxSReverb::ReverbTime()
{
    const UpRevTypeTables& t = Tables();
    const bool hall = typeSlot(reverbType) == 0;
    const int row = CUpRevTbl::Row(usr[kRevPrmReverbTime], kRevTimeRows);
    const int16_t* c = t.combc[row];
    const int16_t* p = t.apfc[row];

    int16_t cbl[14], cbr[14];
    for (int i = 0; i < 13; ++i) {
        cbl[i] = c[i];
        cbr[i] = c[13 + i];
    }
    // Entries 26 and 27 are read for the hall only; the other types send an explicit 0.
    cbl[13] = hall ? c[26] : 0;
    cbr[13] = hall ? c[27] : 0;
    sendWords(this, 14, cbl, kCbl);
    sendWords(this, 14, cbr, kCbr);

    const int16_t apf3l[4] = {p[0], 16384, 13107, p[1]};
    const int16_t apf3r[4] = {p[10], 16384, 13107, p[11]};
    sendWords(this, 4, apf3l, kApf3l);
    sendWords(this, 4, apf3r, kApf3r);
    sendWords(this, 1, &p[20], &kFbL);
    sendWords(this, 1, &p[21], &kFbR);

    // Starts at 1 because quad 0 of each side needs the low ratio limit and is left to LateLoop.
    // On the left, k = 1 takes p[4] and p[5], and k = 3 takes p[8] and p[9].
    for (int k = 1; k < 4; ++k)
        sendApf(this, kApfLate[k], p[2 + 2 * k], p[3 + 2 * k]);
    for (int k = 1; k < 4; ++k)
        sendApf(this, kApfLate[4 + k], p[12 + 2 * k], p[13 + 2 * k]);
    LateLoop();
}

int16_t CFxSReverb::LowShelfGainIndex() const
{
    // The cap is reached at a low ratio of 12 on the hall and 11 elsewhere. The shelf filters and
    // LateLoop both use this index, so the limit matches the shelf actually sent.
    return int16_t(std::min<int>(54 + usr[kRevPrmLowRatio], typeSlot(reverbType) == 0 ? 66 : 65));
}

// The late loop's gain (apf6) of the Reverb Time row, lowered where the Low
// Ratio shelf inside the loop would take it past kLateLoopLimit.
void CFxSReverb::LateLoop()
{
    const int16_t* p = Tables().apfc[CUpRevTbl::Row(usr[kRevPrmReverbTime], kRevTimeRows)];
    const int16_t g = LowShelfGainIndex();
    // A shelf that cuts counts as 1, so it never raises the permitted loop gain above the plain
    // limit.
    const double shelf = g > kUpGainIndexUnity ? double(up_tPowFil[std::min<int>(g, kUpGainIndexMax) - kUpGainIndexMin]) : 1.0;
    // A shelf gain of 2 halves the permitted word. Rounding down keeps the product of word and
    // shelf from exceeding the limit.
    const int16_t most = int16_t(std::floor(16384.0 * kLateLoopLimit / shelf));
    // Limits both signs alike, so a negative gain keeps its sign and only loses magnitude.
    auto capped = [most](int16_t w) { return std::max<int16_t>(int16_t(-most), std::min(most, w)); };
    sendApf(this, kApfLate[0], capped(p[2]), capped(p[3]));
    sendApf(this, kApfLate[4], capped(p[12]), capped(p[13]));
}

// Rebuilds all 74 address registers, 36 for the all-passes, 10 for the early lines and 28 for the
// tanks, and the eight early gains. Room size picks the length rows, decay the shape row, and
// initial delay shifts the early taps.
void CFxSReverb::DelayMap()
{
    const UpRevTypeTables& t = Tables();
    const int slot = typeSlot(reverbType);
    const uint32_t fs = GetSampleRate();
    auto D100 = [fs](uint32_t n) { return CUpDly::up_CalDly100(fs, n); };
    // The regions are laid out for 96 kHz; above it the lines are up to twice
    // as long and so are the regions (the machine's memory doubles there).
    const uint32_t span = fs > 96000 ? 2 : 1;
    const int rs = CUpRevTbl::Row(usr[kRevPrmRoomSize], kRevRoomSizeRows);
    const int dc = CUpRevTbl::Row(usr[kRevPrmDecay], kRevDecayRows);
    const int id = CUpRevTbl::Row(usr[kRevPrmInitialDelay], kUpDly200Count);
    const uint16_t* d = t.apfd[rs];
    const uint16_t* l = t.combdl[rs];
    const uint16_t* r = t.combdr[rs];
    const int16_t* s = t.shap[dc];

    // 1. All-pass lines.
    for (int k = 0; k < kRevApfdCount; ++k) {
        // The distance from write to read address is the line length in pairs. Only the base
        // scales with span; D100 already follows the sample rate. Row 1 starts at 9600 up to 96
        // kHz and at 19200 above.
        const uint32_t values[2] = {span * kApfBase[k], span * kApfBase[k] + D100(d[k])};
        up_SendAdrs(2, values, kApfAdrs[k]);
    }

    // 7. Early tap gains.
    sendWords(this, 4, s + 1, kErlGains);
    // A shape row holds the left offset at 0, left gains at 1 to 4, the right offset at 5 and
    // right gains at 6 to 9.
    sendWords(this, 4, s + 6, kErrGains);

    // 2.-4. Initial delay and the early lines.
    const uint32_t I = CUpDly::up_CalDly10(fs, up_tDly200[id]);
    // Fills one write address and four taps. The first tap carries the initial delay, and taps
    // built on it move along with it; the last two plate taps count from base and stay put.
    auto early = [&](uint32_t base, const uint16_t* row, int16_t offset, uint32_t* out) {
        // The offset may be negative: a row value of 100 with an offset of -150 gives 0, leaving
        // the first tap at the initial delay alone.
        const int16_t first = int16_t(int16_t(row[0]) + offset);
        const uint32_t t1 = base + I + D100(uint32_t(std::max<int16_t>(0, first)));
        out[0] = base;
        out[1] = t1;
        out[2] = t1 + D100(row[1]);
        if (slot == 0) {
            out[3] = out[2] + D100(row[2]);
            const uint32_t back = D100(row[3]);
            // This hall tap lies before the first one. With t1 500 past base, a back of 200 gives
            // 300, while 700 would fall before the write address and becomes a delay of 1. Testing
            // t1 > back first avoids unsigned wraparound.
            out[4] = (t1 > back && t1 - back > base) ? t1 - back : base + 1;
        } else if (slot == 1) {
            out[3] = out[2] + D100(row[2]);
            out[4] = out[3] + D100(row[3]);
        } else {
            out[3] = base + D100(row[2]);
            out[4] = base + D100(row[3]);
        }
    };
    uint32_t erl[5], err[5];
    early(span * kRevEarlyL, l, s[0], erl);
    early(span * (slot == 2 ? kRevEarlyRPlate : kRevEarlyRHallRoom), r, s[5], err);
    up_SendAdrs(5, erl, kErlAdrs);
    up_SendAdrs(5, err, kErrAdrs);

    // 5.-6. Tank lines: 13 taps on the hall, 12 elsewhere (the 13th at 0).
    const int taps = slot == 0 ? 13 : 12;
    uint32_t cbl[14], cbr[14];
    cbl[0] = span * kTankL[slot];
    cbr[0] = span * kTankR[slot];
    for (int i = 0; i < 13; ++i) {
        // The first four row entries belong to the early line, so tank taps start at entry 4.
        // Entry 16 is read for the hall only.
        cbl[1 + i] = i < taps ? cbl[0] + D100(l[4 + i]) : 0;
        cbr[1 + i] = i < taps ? cbr[0] + D100(r[4 + i]) : 0;
    }
    up_SendAdrs(14, cbl, kCblAdrs);
    up_SendAdrs(14, cbr, kCbrAdrs);
}
