/*
 * Computes 16-bit gain words from curve tables and a gain index, and sends feedback words to a
 * register. The wet, level and output methods scale a curve value down by shift, multiply it by
 * gain() and limit the product. Their D forms call the plain form and also return the word as a
 * float, so both describe the same rounded value.
 */
#include "UpGain.h"

#include "LogicalRegs.h"
#include "UpCmnTbl.h"

#include <algorithm>

namespace {

int16_t limit32767(float x)
{
    // The limits come before the cast because converting a float outside the 16-bit range is
    // undefined; values within it are cut toward zero.
    if (x >= 32767.0f)
        return 32767;
    if (x <= -32768.0f)
        return -32768;
    return int16_t(x);
}

int16_t clampIndex(int16_t i, int16_t last)
{
    return std::max<int16_t>(0, std::min<int16_t>(i, last));
}

} // namespace

float CUpGain::gain(int16_t i)
{
    i = std::max<int16_t>(kUpGainIndexMin, std::min<int16_t>(i, kUpGainIndexMax));
    return up_tPowFil[i - kUpGainIndexMin];
}

int16_t CUpGain::up_GetWetCoe(int curve, int16_t index, int16_t gainIndex, int16_t shift)
{
    const int16_t* w = curve == kUpCurve0 ? up_tWet : curve == kUpCurve1 ? up_tWet2 : nullptr;
    if (!w)
        return 0;
    const int16_t word = int16_t(w[clampIndex(index, kUpWetCount - 1)] >> shift);
    return limit32767(float(word) * gain(gainIndex));
}

int16_t CUpGain::up_GetWetCoeD(int curve, int16_t index, int16_t gainIndex, int16_t shift, float* value)
{
    const int16_t word = up_GetWetCoe(curve, index, gainIndex, shift);
    // Dividing by the shifted full scale takes the shift out again: with shift 1 a word of 8192
    // gives 8192 / 16384 = 0.5.
    if (value)
        *value = float(word) / float(32768 >> shift);
    return word;
}

int16_t CUpGain::up_GetLvlCoe(int16_t gainIndex, int16_t shift)
{
    // At unity gain, shift 0 gives 32768, which is limited to 32767, while shift 1 gives exactly
    // 16384.
    return limit32767(float(32768 >> shift) * gain(gainIndex));
}

int16_t CUpGain::up_GetLvlCoeD(int16_t gainIndex, int16_t shift, float* value)
{
    const int16_t word = up_GetLvlCoe(gainIndex, shift);
    if (value)
        *value = float(word) / float(32768 >> shift);
    return word;
}

int16_t CUpGain::up_GetOutCoe(int curve, int16_t index, int16_t gainIndex, int16_t shift)
{
    float base;
    // The product needs 32 bits. Index 64 gives 64 * 32768 / 127 = 16513 before the shift, and 127
    // gives the full 32768.
    if (curve == kUpCurveOut0)
        base = float((int32_t(clampIndex(index, 127)) * 32768 / 127) >> shift);
    else if (curve == kUpCurveOut1)
        base = float(32768 >> shift) * up_tVol[clampIndex(index, kUpVolCount - 1)];
    else
        return 0;
    return limit32767(base * gain(gainIndex));
}

int16_t CUpGain::up_GetOutCoeD(int curve, int16_t index, int16_t gainIndex, int16_t shift, float* value)
{
    const int16_t word = up_GetOutCoe(curve, index, gainIndex, shift);
    if (value)
        *value = float(word) / float(32768 >> shift);
    return word;
}

int16_t CUpGain::up_CalFb(int16_t a, int16_t b)
{
    // b is centred on 64, which gives no feedback; a = 256 with b = 127 gives 256 * 63 = 16128.
    return int16_t(int32_t(a) * (int32_t(b) - 64));
}

int16_t CUpGain::up_CalFbD(int16_t a, int16_t b, float* value)
{
    const int16_t word = up_CalFb(a, b);
    if (value)
        *value = float(word) / 32768.0f;
    return word;
}

void CUpGain::up_SendFb(CLogicalRegs* regs, uint16_t reg, int16_t a, int16_t b)
{
    if (!regs)
        return;
    float value = 0;
    const int16_t word = up_CalFbD(a, b, &value);
    // Both forms go out and the register's kind decides which one is stored.
    regs->up_SendDualCoef(1, &word, &value, &reg);
}
