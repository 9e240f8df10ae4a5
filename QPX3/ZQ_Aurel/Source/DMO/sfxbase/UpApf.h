// All-pass coefficient quadruples in the machine's order (out<-in,
// write<-in, out<-delayed, write<-delayed), and chains of all-pass sections
// laid end to end in delay memory. Pure functions.
#pragma once

#include <cstddef>
#include <cstdint>

class CLogicalRegs;

struct UP_SET_APFC {
    int16_t c[4];
};

struct UP_SET_FAPFC {
    float c[4];
};

// AP(g, v) as floats: (g, 16384 - |g|, 16384 + |g|, v) / 32768 in 16-bit
// arithmetic, or (16384, 0, 0, v) for g = 16384.
void up_fSetApfC(int16_t g, int16_t v, UP_SET_FAPFC* out);

// An all-pass chain: up to 8 sections, each a quadruple with the write
// and read addresses of its line.
struct UP_SET_APF {
    uint16_t count;
    UP_SET_APFC apf[8];
    uint32_t wadr[8];
    uint32_t radr[8];
};

// The registers a chain goes to: 4 coefficient registers per section, then
// one write and one read address register per section.
struct UP_INDEXES_APF {
    uint16_t coef[32];
    uint16_t wadr[8];
    uint16_t radr[8];
};

// One row of an all-pass table: per section the gain entry t and the
// line's delay in 10 us units.
struct UP_APF_ROW {
    uint16_t t[8];
    uint16_t dly[8];
};

// The tables an all-pass chain is built from, supplied by the caller.
// An index outside a table reads its nearest end; an empty (null) table
// reads 0, except that an empty percentage table scales nothing.
struct UP_APF_TABLES {
    const int16_t* revGain2;     // section gain by trunc(0.94 t) + correction - 56
    size_t revGain2Count;
    const uint8_t* apfCor;       // percentage for t by size index 0-6
    size_t apfCorCount;
    const uint8_t* density2;     // section masks (bit k: section k on) by position
    const uint8_t* density4;
    const uint8_t* density6;     // six and eight sections
    size_t densityCount;
    const UP_APF_ROW* rows;      // the all-pass table
    size_t rowCount;
};

class CUpApf {
public:
    // AP(g, v) as words; 16384 + |g|, or 16384 for g = 16384.
    static int32_t up_SetApfC(int16_t g, int16_t v, UP_SET_APFC* out);
    static void up_SendApfC(CLogicalRegs* regs, const uint16_t* registers, int16_t g, int16_t v);
    static void up_SendApfCP(CLogicalRegs* regs, const uint16_t* registers, const UP_SET_APFC* quadruple);

    // Sections of a chain: 2 for kind 2, 4 for kind 4, else 6; 8 from kind 7.
    static uint16_t SectionCount(uint16_t kind);
    // A chain of all-pass sections from the base address on, each line
    // D100(delay) + 1 long. Section k of table row `row`: gain
    // m = revGain2[trunc(0.94 t) + correction - 56], with t scaled by
    // apfCor[size] percent while size <= 6; on by bit k of the density mask
    // at `position`: (-m, 16384 - m, 16384 + m, m), else (16384, 0, 0, 0).
    static void up_SetApf(uint32_t fs, uint16_t position, int16_t correction, uint16_t size, uint16_t row,
                          uint16_t kind, uint32_t base, const UP_APF_TABLES& tables, UP_SET_APF* out);
    // count * 4 coefficient words, then count write and count read addresses.
    static void up_SendApfAll(CLogicalRegs* regs, const UP_INDEXES_APF* indexes, uint16_t count,
                              const UP_SET_APF* set);
    // up_SetApf at the register file's rate, then all of its sections sent.
    static void up_SendApfAll(CLogicalRegs* regs, const UP_INDEXES_APF* indexes, uint16_t position,
                              int16_t correction, uint16_t size, uint16_t row, uint16_t kind, uint32_t base,
                              const UP_APF_TABLES& tables);
};
