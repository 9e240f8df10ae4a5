// Meter values to lit segments: pure functions over the device's meter
// words, shared by the meters and their tests.
#pragma once

#include <cstdint>

// Meter types: 0 = 30 segments, 1 = 37, 2 = 53. The last threshold of each
// table (32768) is the over state.
constexpr int kMeterTypeCount = 3;
constexpr int kMeterIndexCount = 32;

extern const uint16_t seg30_dB_Tbl[30];
extern const uint16_t seg37_dB_Tbl[37];
extern const uint16_t seg53_dB_Tbl[53];

// Word offset of each meter index's value pair in a meter block.
extern const int32_t stripChToMeterDataIndex[kMeterIndexCount];

// Writes the number of thresholds of the type's table at or below `value`
// (0 first). 0x80000000 for an unknown type, the count then stays 0.
int32_t dsp_GetMeterSegNum(unsigned short type, unsigned short value, unsigned short* count);

namespace NS_MeterSegments {

// Thresholds of a meter type and their number; null and 0 for an unknown type.
const uint16_t* table(int type, int* size);
// The highest count below over (29, 36, 52); -1 for an unknown type.
int topCount(int type);
// Rows of the over mark at the top of the lit image.
int overMarkHeight(int type);

}  // namespace NS_MeterSegments
