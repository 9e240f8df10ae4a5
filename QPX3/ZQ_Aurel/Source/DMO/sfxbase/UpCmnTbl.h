// Common tables of the coefficient library: the filter frequency list, the
// initial-delay list, the gain curves and the frequency tangent.
// Constant data and pure functions.
#pragma once

#include <cstdint>

enum {
    kUpHzCount = 61,         // t_Hz
    kUpDly200Count = 128,    // up_tDly200
    kUpPowFilCount = 49,     // up_tPowFil, up_tSqrtFil: gain index 40..88
    kUpWetCount = 129,       // up_tWet, up_tWet2
    kUpVolCount = 128,       // up_tVol
    kUpGainIndexMin = 40,
    kUpGainIndexMax = 88,
    kUpGainIndexUnity = 64,  // 0 dB
};

extern const float t_Hz[kUpHzCount];
extern const uint16_t up_tDly200[kUpDly200Count];
extern const float up_tPowFil[kUpPowFilCount];
extern const float up_tSqrtFil[kUpPowFilCount];
extern const int16_t up_tWet[kUpWetCount];
extern const int16_t up_tWet2[kUpWetCount];
extern const float up_tVol[kUpVolCount];

class CUpCmnTbl {
public:
    // tan(pi f / fs) of t_Hz[index] in single precision; 8 at or above
    // 0.4604166 fs. The index reads the last entry when beyond the table.
    static float tanFcFs(int16_t index, uint32_t fs);
};
