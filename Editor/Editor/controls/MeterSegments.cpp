/*
 * Turns a meter word into a count of lit segments: table() picks the threshold table for a meter
 * type, and dsp_GetMeterSegNum() binary-searches it for how many thresholds the word has reached.
 * The tables must stay in ascending order for that search. Their lengths are repeated in table(),
 * so a table that grows or shrinks needs its size changed there too.
 */
#include "MeterSegments.h"

const uint16_t seg30_dB_Tbl[30] = {2026, 2435, 2845, 3255, 3664, 4073, 4483, 4790, 5098, 5404,
                                   5712, 6019, 6326, 6531, 6736, 6838, 6941, 7043, 7145, 7247,
                                   7350, 7453, 7555, 7657, 7760, 7862, 7965, 8067, 8169, 32768};

const uint16_t seg37_dB_Tbl[37] = {2026, 2435, 2845, 3255, 3562, 3869, 4176, 4483, 4688, 4893,
                                   5098, 5302, 5507, 5712, 5865, 6019, 6173, 6326, 6429, 6531,
                                   6633, 6736, 6838, 6941, 7043, 7145, 7247, 7350, 7453, 7555,
                                   7657, 7760, 7862, 7965, 8067, 8169, 32768};

const uint16_t seg53_dB_Tbl[53] = {2026, 2435, 2845, 3050, 3255, 3459, 3664, 3869, 4022, 4176, 4329,
                                   4483, 4637, 4790, 4944, 5098, 5251, 5404, 5558, 5712, 5865, 6019,
                                   6173, 6326, 6429, 6531, 6633, 6736, 6838, 6941, 7043, 7145, 7196,
                                   7247, 7299, 7350, 7401, 7453, 7504, 7555, 7606, 7657, 7708, 7760,
                                   7811, 7862, 7913, 7965, 8016, 8067, 8118, 8169, 32768};

// The offsets do not simply double the index: index 16 reads word 36, while words 32 and 34 belong
// to indices 24 and 25.
const int32_t stripChToMeterDataIndex[kMeterIndexCount] = {
    0,  2,  4,  6,  8,  10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30,  // inputs 1-8, ADAT A
    36, 38, 40, 42, 44, 46, 48, 50,                                  // ADAT B
    32, 34,                                                          // S/PDIF A
    52, 54, 56, 58, 60, 62};                                         // S/PDIF B, DAW, master

namespace NS_MeterSegments {

const uint16_t* table(int type, int* size)
{
    switch (type) {
    case 0:
        *size = 30;
        return seg30_dB_Tbl;
    case 1:
        *size = 37;
        return seg37_dB_Tbl;
    case 2:
        *size = 53;
        return seg53_dB_Tbl;
    default:
        *size = 0;
        return nullptr;
    }
}

int topCount(int type)
{
    int size = 0;
    return table(type, &size) ? size - 1 : -1;
}

int overMarkHeight(int type) { return type == 2 ? 6 : 5; }

}  // namespace NS_MeterSegments

int32_t dsp_GetMeterSegNum(unsigned short type, unsigned short value, unsigned short* count)
{
    *count = 0;
    int size = 0;
    const uint16_t* tbl = NS_MeterSegments::table(type, &size);
    if (!tbl)
        return static_cast<int32_t>(0x80000000u);
    // Thresholds below lo are at or under the value, and hi is either the last index or a
    // threshold above it. For type 0 and value 3000 the range narrows from 0..29 to 2..3.
    int lo = 0;
    int hi = size - 1;
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (tbl[mid] <= value)
            lo = mid + 1;
        else
            hi = mid;
    }
    // One or two candidates are left. For 3000, index 3 (3255) is too high and index 2 (2845) is
    // reached, so the count is 3.
    if (tbl[hi] <= value)
        *count = static_cast<unsigned short>(hi + 1);
    else
        *count = static_cast<unsigned short>(tbl[lo] <= value ? lo + 1 : lo);
    return 0;
}
