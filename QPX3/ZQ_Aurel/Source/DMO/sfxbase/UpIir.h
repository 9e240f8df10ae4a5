// First- and second-order filter design and 16-bit quantisation of the
// coefficient library. Sign convention of every filter:
//   y = b0 x + b1 x1 + b2 x2 + a1 y1 + a2 y2 (feedback terms added).
// A CUpIir object only holds the coefficients of one design.
#pragma once

#include <cstdint>

class CLogicalRegs;

// 1: (b0, b1, a1); 2: (b0, b1, b2, a1, a2); 3: (b0, b2, a1, a2).
enum UP_IIR_ORDER { kUpIirOrder1 = 1, kUpIirOrder2 = 2, kUpIirOrder3 = 3 };

enum UP_IIR_TYPE {
    kUpIirLpf1 = 0,
    kUpIirHpf1 = 1,
    kUpIirLowShelf1 = 2,
    kUpIirHighShelf1 = 3,
    kUpIirLpf2 = 4,
    kUpIirHpf2 = 5,
    kUpIirLowShelf2 = 6,
    kUpIirHighShelf2 = 7,
    kUpIirBandPass = 8,
    kUpIirNotch = 9,
    kUpIirPeaking = 10,
    kUpIirGain = 11,
};

struct UP_SET_IIR_COEF {
    int16_t c[5];
};

struct UP_SET_IIR_DCOEF {
    int16_t c[5];
    float f[5];
};

struct UP_SET_IIR_FCOEF {
    float f[5];
};

// Coefficients of an order: 3, 5, 4; 0 for any other order.
int up_IIRCount(int order);

// Quantises given coefficients (packed by order) with the get_IIRCoef rule.
void up_IIR_FtoI(const UP_SET_IIR_FCOEF* in, int order, int16_t shiftB, int16_t shiftA, UP_SET_IIR_COEF* out);

class CUpIir {
public:
    CUpIir();

    void set_IIRParam(uint32_t fs, int order, int type, int16_t freqIndex, int16_t gainIndex, int16_t q);
    void get_IIRCoef(int order, int16_t shiftB, int16_t shiftA, UP_SET_IIR_COEF* out) const;
    void up_SetIIRD(uint32_t fs, int order, int16_t shiftB, int16_t shiftA, int type, int16_t freqIndex,
                    int16_t gainIndex, int16_t q, UP_SET_IIR_DCOEF* out);
    void up_SetIIR(uint32_t fs, int order, int16_t shiftB, int16_t shiftA, int type, int16_t freqIndex,
                   int16_t gainIndex, int16_t q, UP_SET_IIR_COEF* out);
    static void up_SendIIRD(CLogicalRegs* regs, const uint16_t* registers, int order, const UP_SET_IIR_DCOEF* coef);
    void up_SendIIR(CLogicalRegs* regs, const uint16_t* registers, int order, int16_t shiftB, int16_t shiftA, int type,
                    int16_t freqIndex, int16_t gainIndex, int16_t q);

    // The packed single-precision coefficients of the last design.
    const float* Coefficients() const { return coef; }

private:
    float coef[5];
};
