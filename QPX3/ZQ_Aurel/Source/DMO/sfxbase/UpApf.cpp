/*
 * Turns table rows into all-pass sections and sends them to a register file. up_SetApf works out
 * gains and delay addresses without touching registers, and the up_SendApfAll overloads transfer
 * the result, the longer one computing it first at the register file's sample rate. Single
 * sections take the shorter path from up_SetApfC through up_SendApfCP.
 */
#include "UpApf.h"

#include "LogicalRegs.h"
#include "UpDly.h"

#include <algorithm>
#include <cmath>

namespace {

// Entry i of a caller's table, its last entry beyond the end, 0 when empty.
template <typename T>
T entry(const T* table, size_t count, long i)
{
    if (!table || count == 0)
        return T{};
    return table[size_t(std::min<long>(std::max<long>(i, 0), long(count) - 1))];
}

} // namespace

int32_t CUpApf::up_SetApfC(int16_t g, int16_t v, UP_SET_APFC* out)
{
    // The general formula would give 16384 + 16384 = 32768 here, one more than a 16-bit word
    // holds, so this gain gets its own quadruple.
    if (g == 16384) {
        if (out) {
            out->c[0] = 16384;
            out->c[1] = 0;
            out->c[2] = 0;
            out->c[3] = v;
        }
        return 16384;
    }
    // For g = -8192 the magnitude is 8192, giving the words -8192, 8192, 24576, v and the result
    // 24576.
    const int16_t a = int16_t(g < 0 ? -g : g);
    if (out) {
        out->c[0] = g;
        out->c[1] = int16_t(16384 - a);
        out->c[2] = int16_t(16384 + a);
        out->c[3] = v;
    }
    return 16384 + a;
}

void up_fSetApfC(int16_t g, int16_t v, UP_SET_FAPFC* out)
{
    UP_SET_APFC w;
    CUpApf::up_SetApfC(g, v, &w);
    if (out)
        for (int i = 0; i < 4; ++i)
            out->c[i] = float(w.c[i]) / 32768.0f;
}

void CUpApf::up_SendApfC(CLogicalRegs* regs, const uint16_t* registers, int16_t g, int16_t v)
{
    UP_SET_APFC w;
    up_SetApfC(g, v, &w);
    up_SendApfCP(regs, registers, &w);
}

void CUpApf::up_SendApfCP(CLogicalRegs* regs, const uint16_t* registers, const UP_SET_APFC* quadruple)
{
    if (regs && quadruple)
        regs->up_SendCoef(4, quadruple->c, registers);
}

uint16_t CUpApf::SectionCount(uint16_t kind)
{
    if (kind == 2)
        return 2;
    if (kind == 4)
        return 4;
    return kind >= 7 ? 8 : 6;
}

void CUpApf::up_SetApf(uint32_t fs, uint16_t position, int16_t correction, uint16_t size, uint16_t row,
                       uint16_t kind, uint32_t base, const UP_APF_TABLES& tables, UP_SET_APF* out)
{
    if (!out)
        return;
    const uint16_t count = SectionCount(kind);
    // This choice must agree with SectionCount: kinds other than 2 and 4 use the third mask table,
    // whose 8 bits cover the longest chain.
    const uint8_t* masks = kind == 2 ? tables.density2 : kind == 4 ? tables.density4 : tables.density6;
    const unsigned mask = entry(masks, tables.densityCount, position);
    const UP_APF_ROW r = entry(tables.rows, tables.rowCount, row);
    const double percent = size <= 6 && tables.apfCor && tables.apfCorCount
                               ? double(entry(tables.apfCor, tables.apfCorCount, size))
                               : 100.0;
    *out = UP_SET_APF{};
    out->count = count;
    uint32_t w = base;
    for (uint16_t k = 0; k < count; ++k) {
        const double t = double(r.t[k]) * percent / 100.0;
        // With correction 0, a scaled t of 101 gives trunc(94.94) - 56 = 38, and one of 50.5 gives
        // 47 - 56 = -9, which entry() turns into index 0.
        const long i = long(std::trunc(0.94 * t)) + correction - 56;
        const int16_t m = entry(tables.revGain2, tables.revGain2Count, i);
        UP_SET_APFC& q = out->apf[k];
        if (mask >> k & 1u) {
            q.c[0] = int16_t(-m);
            q.c[1] = int16_t(16384 - m);
            q.c[2] = int16_t(16384 + m);
            q.c[3] = m;
        } else {
            q.c[0] = 16384;
            q.c[1] = q.c[2] = q.c[3] = 0;
        }
        // A delay of D samples takes D + 1 words, written at the first and read at the last. At
        // 44100 Hz a table delay of 1000 gives D = 440, so from base 0 the addresses are 0 and 440
        // and the next line starts at 441. Sections that are off keep their memory too.
        const uint32_t length = CUpDly::up_CalDly100(fs, r.dly[k]) + 1;
        out->wadr[k] = w;
        out->radr[k] = w + length - 1;
        w += length;
    }
}

void CUpApf::up_SendApfAll(CLogicalRegs* regs, const UP_INDEXES_APF* indexes, uint16_t count, const UP_SET_APF* set)
{
    if (!regs || !indexes || !set)
        return;
    // The local buffer and the index lists hold 8 sections, so a larger count is cut.
    count = std::min<uint16_t>(count, 8);
    int16_t words[32];
    for (uint16_t k = 0; k < count; ++k)
        std::copy(set->apf[k].c, set->apf[k].c + 4, words + 4 * k);
    // Holds back publishing until the scope ends, so the new gains and addresses appear together
    // and not in three stages.
    CRegsUpdate update(regs);
    regs->up_SendCoef(uint16_t(4 * count), words, indexes->coef);
    regs->up_SendAdrs(count, set->wadr, indexes->wadr);
    regs->up_SendAdrs(count, set->radr, indexes->radr);
}

void CUpApf::up_SendApfAll(CLogicalRegs* regs, const UP_INDEXES_APF* indexes, uint16_t position, int16_t correction,
                           uint16_t size, uint16_t row, uint16_t kind, uint32_t base, const UP_APF_TABLES& tables)
{
    if (!regs)
        return;
    UP_SET_APF set;
    up_SetApf(regs->GetSampleRate(), position, correction, size, row, kind, base, tables, &set);
    up_SendApfAll(regs, indexes, set.count, &set);
}
