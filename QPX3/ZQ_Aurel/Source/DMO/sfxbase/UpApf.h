// All-pass coefficient quadruples in the machine's order (out<-in,
// write<-in, out<-delayed, write<-delayed). Pure functions.
#pragma once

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

class CUpApf {
public:
    // AP(g, v) as words; 16384 + |g|, or 16384 for g = 16384.
    static int32_t up_SetApfC(int16_t g, int16_t v, UP_SET_APFC* out);
    static void up_SendApfC(CLogicalRegs* regs, const uint16_t* registers, int16_t g, int16_t v);
    static void up_SendApfCP(CLogicalRegs* regs, const uint16_t* registers, const UP_SET_APFC* quadruple);
};
