// Gain, wet, level and output curves of the coefficient library, in the
// library's gain index (i stands for i - 64 dB, 40..88). Pure functions.
#pragma once

#include <cstdint>

enum CURVE_TYPE { kUpCurve0 = 0, kUpCurve1 = 1 };
enum CURVE_TYPE_OUT { kUpCurveOut0 = 0, kUpCurveOut1 = 1 };

class CLogicalRegs;

class CUpGain {
public:
    // 10^((i - 64) / 20), limited to the table's ends.
    static float gain(int16_t gainIndex);
    // min(32767, trunc((w[index] >> shift) * gain)), w the wet curve.
    static int16_t up_GetWetCoe(int curve, int16_t index, int16_t gainIndex, int16_t shift);
    static int16_t up_GetWetCoeD(int curve, int16_t index, int16_t gainIndex, int16_t shift, float* value);
    static int16_t up_GetLvlCoe(int16_t gainIndex, int16_t shift);
    static int16_t up_GetLvlCoeD(int16_t gainIndex, int16_t shift, float* value);
    static int16_t up_GetOutCoe(int curve, int16_t index, int16_t gainIndex, int16_t shift);
    static int16_t up_GetOutCoeD(int curve, int16_t index, int16_t gainIndex, int16_t shift, float* value);
    // Feedback word a (b - 64).
    static int16_t up_CalFb(int16_t a, int16_t b);
    static int16_t up_CalFbD(int16_t a, int16_t b, float* value);
    static void up_SendFb(CLogicalRegs* regs, uint16_t reg, int16_t a, int16_t b);
};
