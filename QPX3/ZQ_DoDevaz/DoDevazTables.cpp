/*
 * Holds the strip's parameter scales, texts, defaults and identity as constant data with small
 * conversion functions. A parameter travels as a table index: the Table2 functions turn it into a
 * physical value, the 2Str functions into display text, and the conversion records tie a text
 * function to the framework's two-way scaling. Meter readings use a separate scale from 0 to 8191,
 * split into segments by ascending thresholds. The parameter rows, the initial program, the ranges
 * and the morph defaults share one parameter order, so a change to one must be carried into the
 * others.
 */
#include "DoDevazTables.h"

#include "framework/model/YConvProc.h"

#include "CsmdExModel.h"
#include "DoDevazClassIds.h"
#include "ZQ640Device.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

const double FreqTable[kFreqTableSize] = {
    16, 17, 18, 19, 20, 21.20, 22.40, 23.60, 25, 26.50,
    28, 30, 31.50, 33.50, 35.50, 37.50, 40, 42.50, 45, 47.50,
    50, 53, 56, 60, 63, 67, 71, 75, 80, 85,
    90, 95, 100, 106, 112, 118, 125, 132, 140, 150,
    160, 170, 180, 190, 200, 212, 224, 236, 250, 265,
    280, 300, 315, 335, 355, 375, 400, 425, 450, 475,
    500, 530, 560, 600, 630, 670, 710, 750, 800, 850,
    900, 950, 1000, 1060, 1120, 1180, 1250, 1320, 1400, 1500,
    1600, 1700, 1800, 1900, 2000, 2120, 2240, 2360, 2500, 2650,
    2800, 3000, 3150, 3350, 3550, 3750, 4000, 4250, 4500, 4750,
    5000, 5300, 5600, 6000, 6300, 6700, 7100, 7500, 8000, 8500,
    9000, 9500, 10000, 10600, 11200, 11800, 12500, 13200, 14000, 15000,
    16000, 17000, 18000, 19000, 20000,
};

// 0.5 * 2^(i / 12), two decimals.
const double QTable[kQTableSize] = {
    0.50, 0.53, 0.56, 0.59, 0.63, 0.67, 0.71, 0.75, 0.79, 0.84,
    0.89, 0.94, 1.00, 1.06, 1.12, 1.19, 1.26, 1.33, 1.41, 1.50,
    1.59, 1.68, 1.78, 1.89, 2.00, 2.12, 2.24, 2.38, 2.52, 2.67,
    2.83, 3.00, 3.17, 3.36, 3.56, 3.78, 4.00, 4.24, 4.49, 4.76,
    5.04, 5.34, 5.66, 5.99, 6.35, 6.73, 7.13, 7.55, 8.00, 8.48,
    8.98, 9.51, 10.08, 10.68, 11.31, 11.99, 12.70, 13.45, 14.25, 15.10,
    16.00,
};

// 0.010 + 0.001 i up to 18; then 0.2 * 20^((i - 83) / 100), three decimals
// below 10 ms and two from 10 ms.
const double AttackTable[kAttackTableSize] = {
    0.010, 0.011, 0.012, 0.013, 0.014, 0.015, 0.016, 0.017, 0.018, 0.019,
    0.020, 0.021, 0.022, 0.023, 0.024, 0.025, 0.026, 0.027, 0.028, 0.029,
    0.030, 0.031, 0.032, 0.033, 0.034, 0.035, 0.036, 0.037, 0.039, 0.040,
    0.041, 0.042, 0.043, 0.045, 0.046, 0.047, 0.049, 0.050, 0.052, 0.054,
    0.055, 0.057, 0.059, 0.060, 0.062, 0.064, 0.066, 0.068, 0.070, 0.072,
    0.074, 0.077, 0.079, 0.081, 0.084, 0.086, 0.089, 0.092, 0.095, 0.097,
    0.100, 0.103, 0.107, 0.110, 0.113, 0.117, 0.120, 0.124, 0.128, 0.131,
    0.135, 0.140, 0.144, 0.148, 0.153, 0.157, 0.162, 0.167, 0.172, 0.177,
    0.183, 0.188, 0.194, 0.200, 0.206, 0.212, 0.219, 0.225, 0.232, 0.239,
    0.247, 0.254, 0.262, 0.270, 0.278, 0.287, 0.295, 0.304, 0.313, 0.323,
    0.333, 0.343, 0.353, 0.364, 0.375, 0.387, 0.398, 0.410, 0.423, 0.436,
    0.449, 0.463, 0.477, 0.491, 0.506, 0.522, 0.537, 0.554, 0.571, 0.588,
    0.606, 0.624, 0.643, 0.663, 0.683, 0.704, 0.725, 0.747, 0.770, 0.793,
    0.818, 0.842, 0.868, 0.894, 0.922, 0.950, 0.979, 1.008, 1.039, 1.071,
    1.103, 1.137, 1.171, 1.207, 1.244, 1.281, 1.320, 1.360, 1.402, 1.444,
    1.488, 1.534, 1.580, 1.628, 1.678, 1.729, 1.781, 1.836, 1.891, 1.949,
    2.008, 2.069, 2.132, 2.197, 2.264, 2.333, 2.404, 2.477, 2.552, 2.630,
    2.710, 2.792, 2.877, 2.965, 3.055, 3.148, 3.243, 3.342, 3.444, 3.548,
    3.656, 3.767, 3.882, 4.000, 4.122, 4.247, 4.376, 4.509, 4.646, 4.788,
    4.933, 5.083, 5.238, 5.397, 5.561, 5.730, 5.905, 6.084, 6.269, 6.460,
    6.656, 6.859, 7.067, 7.282, 7.504, 7.732, 7.967, 8.209, 8.459, 8.716,
    8.981, 9.254, 9.536, 9.826, 10.12, 10.43, 10.75, 11.08, 11.41, 11.76,
    12.12, 12.49, 12.87, 13.26, 13.66, 14.08, 14.50, 14.95, 15.40, 15.87,
    16.35, 16.85, 17.36, 17.89, 18.43, 18.99, 19.57, 20.17, 20.78, 21.41,
    22.06, 22.73, 23.42, 24.14, 24.87, 25.63, 26.41, 27.21, 28.04, 28.89,
    29.77, 30.67, 31.61, 32.57, 33.56, 34.58, 35.63, 36.71, 37.83, 38.98,
    40.17, 41.39, 42.65, 43.94, 45.28, 46.66, 48.07, 49.54, 51.04, 52.60,
    54.19, 55.84, 57.54, 59.29, 61.09, 62.95, 64.87, 66.84, 68.87, 70.97,
    73.12, 75.35, 77.64, 80.00,
};

const double ReleaseTable[kReleaseTableSize] = {
    6.2, 6.3, 6.4, 6.5, 6.6, 6.8, 6.9, 7.0, 7.1, 7.2,
    7.4, 7.5, 7.6, 7.7, 7.9, 8.0, 8.1, 8.3, 8.4, 8.6,
    8.7, 8.9, 9.0, 9.2, 9.3, 9.5, 9.7, 9.8, 10.0, 10.2,
    10.3, 10.5, 10.7, 10.9, 11.1, 11.2, 11.4, 11.6, 11.8, 12.0,
    12.2, 12.5, 12.7, 12.9, 13.1, 13.3, 13.6, 13.8, 14.0, 14.3,
    14.5, 14.8, 15.0, 15.3, 15.5, 15.8, 16.1, 16.3, 16.6, 16.9,
    17.2, 17.5, 17.8, 18.1, 18.4, 18.7, 19.0, 19.4, 19.7, 20.0,
    20.4, 20.7, 21.1, 21.4, 21.8, 22.2, 22.6, 22.9, 23.3, 23.7,
    24.1, 24.5, 25.0, 25.4, 25.8, 26.3, 26.7, 27.2, 27.6, 28.1,
    28.6, 29.1, 29.6, 30.1, 30.6, 31.1, 31.7, 32.2, 32.7, 33.3,
    33.9, 34.4, 35.0, 35.6, 36.2, 36.9, 37.5, 38.1, 38.8, 39.4,
    40.1, 40.8, 41.5, 42.2, 42.9, 43.7, 44.4, 45.2, 45.9, 46.7,
    47.5, 48.3, 49.2, 50.0, 50.9, 51.7, 52.6, 53.5, 54.4, 55.3,
    56.3, 57.3, 58.2, 59.2, 60.2, 61.3, 62.3, 63.4, 64.5, 65.6,
    66.7, 67.8, 69.0, 70.1, 71.3, 72.6, 73.8, 75.1, 76.3, 77.6,
    79.0, 80.3, 81.7, 83.1, 84.5, 85.9, 87.4, 88.9, 90.4, 92.0,
    93.5, 95.1, 96.7, 98.4, 100.1, 101.8, 103.5, 105.3, 107.1, 108.9,
    110.8, 112.7, 114.6, 116.5, 118.5, 120.6, 122.6, 124.7, 126.8, 129.0,
    131.2, 133.4, 135.7, 138.0, 140.4, 142.8, 145.2, 147.7, 150.2, 152.8,
    155.4, 158.0, 160.7, 163.5, 166.3, 169.1, 172.0, 174.9, 177.9, 180.9,
    184.0, 187.2, 190.4, 193.6, 196.9, 200.3, 203.7, 207.2, 210.7, 214.3,
    218.0, 221.7, 225.5, 229.3, 233.2, 237.2, 241.2, 245.4, 249.5, 253.8,
    258.1, 262.5, 267.0, 271.6, 276.2, 280.9, 285.7, 290.6, 295.5, 300.6,
    305.7, 310.9, 316.2, 321.6, 327.1, 332.7, 338.4, 344.1, 350.0, 356.0,
    362.1, 368.2, 374.5, 380.9, 387.4, 394.0, 400.7, 407.6, 414.5, 421.6,
    428.8, 436.1, 443.5, 451.1, 458.8, 466.6, 474.6, 482.7, 490.9, 499.3,
    507.8, 516.5, 525.3, 534.2, 543.4, 552.6, 562.1, 571.6, 581.4, 591.3,
    601.4, 611.7, 622.1, 632.7, 643.5, 654.5, 665.6, 677.0, 688.5, 700.3,
    712.2, 724.4, 736.7, 749.3, 762.1, 775.1, 788.3, 801.8, 815.4, 829.3,
    843.5, 857.9, 872.5, 887.4, 902.5, 917.9, 933.6, 949.5, 965.7, 982.2,
    999.0,
};

// 3000 stands for an infinite ratio.
const double RatioTable[kRatioTableSize] = {
    1, 1.05, 1.1, 1.15, 1.2, 1.25, 1.3, 1.35, 1.4, 1.45,
    1.5, 1.55, 1.6, 1.65, 1.7, 1.75, 1.8, 1.85, 1.9, 1.95,
    2, 2.05, 2.1, 2.15, 2.2, 2.25, 2.3, 2.35, 2.4, 2.45,
    2.5, 2.55, 2.6, 2.65, 2.7, 2.75, 2.8, 2.85, 2.9, 2.95,
    3, 3.05, 3.1, 3.15, 3.2, 3.25, 3.3, 3.35, 3.4, 3.45,
    3.5, 3.55, 3.6, 3.65, 3.7, 3.75, 3.8, 3.85, 3.9, 3.95,
    4, 4.1, 4.2, 4.3, 4.4, 4.5, 4.6, 4.7, 4.8, 4.9,
    5.0, 5.2, 5.4, 5.6, 5.8, 6.0, 6.2, 6.4, 6.6, 6.8,
    7.0, 7.5, 8.0, 8.5, 9.0, 9.5, 10.0, 11, 12, 13,
    14, 15, 16, 17, 18, 19, 20, 22, 24, 26,
    28, 30, 32, 34, 36, 38, 40, 45, 50, 55,
    60, 65, 70, 80, 90, 100, 150, 200, 300, 500,
    3000,
};

// Reduction meter thresholds: -24 dB .. 0 dB as linear gains.
const double GrVuValueTable[kGrVuValueTableSize] = {
    0.0630957344, 0.0794328235, 0.1000000000, 0.1258925412,
    0.1412537545, 0.1584893192, 0.1778279410, 0.1995262315,
    0.2238721139, 0.2511886432, 0.2818382931, 0.3162277660,
    0.3548133892, 0.3758374043, 0.3981071706, 0.4216965034,
    0.4466835922, 0.4731512590, 0.5011872336, 0.5208348069,
    0.5411902951, 0.5623413252, 0.5843862650, 0.6072254984,
    0.6309573445, 0.6556921737, 0.6813182151, 0.7079457844,
    0.7356987193, 0.7644516106, 0.7943282347, 0.8254675398,
    0.8577288145, 0.8912509381, 0.9261898131, 0.9623875587,
    1.0000000000,
};

// Level meter thresholds: -63 dB .. -3 dB, then just under full scale.
const double EqVuValueTable[kEqVuValueTableSize] = {
    0.0007079458, 0.0010000000, 0.0015848932, 0.0022387211,
    0.0031622777, 0.0050118723, 0.0070794578, 0.0100000000,
    0.0158489319, 0.0223872114, 0.0316227766, 0.0398107171,
    0.0501187234, 0.0630957344, 0.0794328235, 0.1000000000,
    0.1258925412, 0.1412537545, 0.1584893192, 0.1778279410,
    0.1995262315, 0.2238721139, 0.2511886432, 0.2818382931,
    0.3162277660, 0.3548133892, 0.3981071706, 0.4466835922,
    0.5011872336, 0.5623413252, 0.6309573445, 0.7079457844,
    0.9999999999,
};

// The expansion has no outer parentheses, so it suits a plain initialiser list but not use inside
// a larger expression.
#define GAIN_ROW(i) -18.0 + 0.1 * (i)
// Thirty-six groups of ten and one last entry make 361 values, from -18.0 dB at index 0 through 0
// dB at 180 to +18.0 dB at 360. Table2Gain computes the same scale by formula.
const double GainTable[kGainTableSize] = {
#define G10(b) GAIN_ROW(b), GAIN_ROW(b + 1), GAIN_ROW(b + 2), GAIN_ROW(b + 3), GAIN_ROW(b + 4), GAIN_ROW(b + 5), \
               GAIN_ROW(b + 6), GAIN_ROW(b + 7), GAIN_ROW(b + 8), GAIN_ROW(b + 9)
    G10(0), G10(10), G10(20), G10(30), G10(40), G10(50), G10(60), G10(70), G10(80), G10(90),
    G10(100), G10(110), G10(120), G10(130), G10(140), G10(150), G10(160), G10(170), G10(180), G10(190),
    G10(200), G10(210), G10(220), G10(230), G10(240), G10(250), G10(260), G10(270), G10(280), G10(290),
    G10(300), G10(310), G10(320), G10(330), G10(340), G10(350), GAIN_ROW(360),
#undef G10
};
#undef GAIN_ROW

// Lower bounds on the 0 to 8191 meter scale. They must stay ascending, because segments stops at
// the first one above the reading.
const uint16_t Xjled_dB_Tbl[kXjledDbTblSize] = {
    1733, 2037, 2578, 2804, 3108, 3528, 3773, 4079, 4492, 4789, 5097, 5303, 5507, 5714, 5918, 6122, 6327,
    6430, 6532, 6634, 6737, 6839, 6942, 7044, 7146, 7249, 7351, 7454, 7556, 7658, 7761, 7863, 8170, 8191,
};
const uint16_t Xjled_GR_Tbl[kXjledGrTblSize] = {
    5917, 6122, 6327, 6430, 6532, 6634, 6737, 6839, 6942, 7044, 7146, 7249, 7300, 7351, 7402, 7454, 7505, 7556,
    7591, 7626, 7658, 7694, 7728, 7761, 7797, 7831, 7863, 7899, 7933, 7966, 8002, 8036, 8068, 8104, 8138, 8190,
};
// One entry more than the thresholds, indexed by the number of thresholds reached: a reading of 0
// gives "-oo", 1733 gives "-63", 8170 gives "0" and 8191 gives "OVER".
const char* const Xjled_dB_Str_Tbl[kXjledDbTblSize + 1] = {
    "-oo", "-63", "-60", "-56", "-53", "-50", "-46", "-43", "-40", "-36", "-33", "-30",
    "-28", "-26", "-24", "-22", "-20", "-18", "-17", "-16", "-15", "-14", "-13", "-12",
    "-11", "-10", "-9",  "-8",  "-7",  "-6",  "-5",  "-4",  "-3",  "0",   "OVER",
};
// Again one text more than thresholds. Readings below 5917 show "-24.0", and 8190 or above shows
// "0", meaning no reduction.
const char* const Xjled_GR_Str_Tbl[kXjledGrTblSize + 1] = {
    "-24.0", "-22.0", "-20.0", "-18.0", "-17.0",  "-16.0",  "-15.0",  "-14.0",  "-13.0",  "-12.0",
    "-11.0", "-10.0", "-9.0",  "-8.5",  "-8.0",   "-7.5",   "-7.0",   "-6.5",   "-6.0",   "-5.666",
    "-5.333", "-5.0", "-4.666", "-4.333", "-4.0", "-3.666", "-3.333", "-3.0",   "-2.666", "-2.333",
    "-2.0",  "-1.666", "-1.333", "-1.0", "-0.666", "-0.333", "0",
};

// Even values that run up to 78, directly below the range of EQ_INDEX, so the two sets do not
// overlap.
const uint16_t GR_INDEX[kDeviceMeterChannels] = {64, 66, 68, 70, 72, 74, 76, 78};
const uint16_t EQ_INDEX[kDeviceMeterChannels] = {80, 82, 84, 86, 88, 90, 92, 94};

namespace {

// The array sits in a struct because a function cannot return a bare array.
struct DefaultTable {
    int16_t spots[kDefaultTabSpots][kDefaultTabEntries];
};

// The device's factory morph points in the plug-in's parameter order; the
// spots past them are empty.
constexpr DefaultTable makeDefaultTable()
{
    // Value initialisation is needed for use in a constant expression before C++20, and leaves any
    // column without a source value at 0.
    DefaultTable t{};
    for (int s = 0; s < kDefaultTabSpots; ++s) {
        // Tested before smd_MdtInitTbl is read, so the loop does not index past the device's
        // points when the plug-in has more spots.
        if (s >= SMD_MORPH_POINT_NUM) {
            for (int16_t& e : t.spots[s])
                e = -1;
            continue;
        }
        const T_MIXER_MORPH& m = smd_MdtInitTbl[s];
        // Column e belongs to row e + 1 of QPX_Param: attack is column 0 but parameter 1, and
        // peqGain is column 16 but parameter 17. Drive, row 0, has no column here. The explicit
        // casts are required where narrowing inside braces would be an error.
        const int16_t row[kDefaultTabEntries] = {
            int16_t(m.attack),  int16_t(m.release), int16_t(m.ratio),   int16_t(m.knee),    int16_t(m.threshOfst),
            int16_t(m.makeupOfst), int16_t(m.scFreq), int16_t(m.scGain), int16_t(m.scQual), int16_t(m.hsvFreq),
            int16_t(m.hsvGain), int16_t(m.midFreq), int16_t(m.midGain), int16_t(m.midQual), int16_t(m.lsvFreq),
            int16_t(m.lsvGain), int16_t(m.peqGain)};
        for (int e = 0; e < kDefaultTabEntries; ++e)
            t.spots[s][e] = row[e];
    }
    return t;
}

// Evaluated at compile time, so the table is ready before any static initialiser runs and a bad
// index in the builder would stop the build.
constexpr DefaultTable kDefaultTable = makeDefaultTable();

}  // namespace

// A reference to the array within the struct, which gives users plain two-dimensional indexing
// without a copy.
const int16_t (&defaultTab)[kDefaultTabSpots][kDefaultTabEntries] = kDefaultTable.spots;

// ---- value procedures ------------------------------------------------------

namespace {

template <size_t N>
double lookup(const double (&table)[N], long n)
{
    // An index outside the table yields 0.0, so callers need no range check of their own, but they
    // cannot tell a bad index from a real zero.
    return n >= 0 && n < long(N) ? table[n] : 0.0;
}

long indexOf(float value)
{
    // Truncation toward zero; NaN and huge values fall outside every table.
    if (!(std::fabs(value) < 1e9f))
        return -1;
    // The fraction is dropped, not rounded: 3.9 gives 3 and -0.5 gives 0.
    return long(value);
}

}  // namespace

// Out-of-range indices give 0 Hz. Index 4 is 20 Hz, 72 is 1000 Hz and 124 is 20000 Hz.
double Table2Freq(long n) { return lookup(FreqTable, n); }
// The formula versions have no limits, unlike the table lookups: index -1 gives -18.1 dB here.
double Table2Gain(long n) { return 0.1 * double(n) - 18.0; }
double Table2Q(long n) { return lookup(QTable, n); }
double Table2Option(long n) { return 0.01 * double(n); }
// Index 200, the top of the parameter, gives 10.0.
double Table2Drive(long n) { return 0.05 * double(n); }
// Counts downward from 0 dB in steps of 0.2 dB, so index 100 gives -20 dB.
double Table2Threshold(long n) { return -0.2 * double(n); }
double Table2Attack(long n) { return lookup(AttackTable, n); }
double Table2Release(long n) { return lookup(ReleaseTable, n); }
double Table2Ratio(long n) { return lookup(RatioTable, n); }
// Centred on index 100: 0 gives -20 dB, 100 gives 0 dB and 200 gives +20 dB.
double Table2ThresholdOffset(long n) { return 0.2 * double(n) - 20.0; }
double Table2MakeupRatio(long n) { return 0.005 * double(n); }

// Callers give at least 16 bytes; every text below fits.
void Freq2Str(float value, char* text)
{
    // The unit changes with size to keep the number five characters wide: 950 prints as 950.0,
    // 1060 as 1.06k and 10600 as 10.6k, the narrower ones padded with a space.
    const double f = lookup(FreqTable, indexOf(value));
    if (f < 1000.0)
        std::snprintf(text, 16, "%5.1f", f);
    else if (f < 10000.0)
        std::snprintf(text, 16, "%5.2fk", f / 1000.0);
    else
        std::snprintf(text, 16, "%5.1fk", f / 1000.0);
}

void Q2Str(float value, char* text) { std::snprintf(text, 16, "%5.2f", lookup(QTable, indexOf(value))); }

void Attack2Str(float value, char* text)
{
    const double a = lookup(AttackTable, indexOf(value));
    // Matches the table's own precision, so no digits are lost: 9.826 keeps three decimals and
    // 10.12 two, both five characters wide.
    std::snprintf(text, 16, a < 10.0 ? "%5.3f" : "%5.2f", a);
}

void Release2Str(float value, char* text) { std::snprintf(text, 16, "%5.1f", lookup(ReleaseTable, indexOf(value))); }

void Ratio2Str(float value, char* text)
{
    const double r = lookup(RatioTable, indexOf(value));
    // Every branch fills four characters: 1.05, 19.0, then 150 and INF with a leading space. The
    // last branch catches the 3000 entry, the one table value of 1000 or more.
    if (r < 10.0)
        std::snprintf(text, 16, "%4.2f", r);
    else if (r < 100.0)
        std::snprintf(text, 16, "%4.1f", r);
    else if (r < 1000.0)
        std::snprintf(text, 16, "%4.0f", r);
    else
        std::snprintf(text, 16, "%s", " INF");
}

void Gain2Str(float value, char* text) { std::snprintf(text, 16, "%5.1f", Table2Gain(indexOf(value))); }
void Drive2Str(float value, char* text) { std::snprintf(text, 16, "%5.2f", Table2Drive(indexOf(value))); }

void ThresholdOffset2Str(float value, char* text)
{
    // Shows the position within the range, not decibels. Adding 20 and dividing by 40 undoes the
    // offset scale, so index 100 (0 dB) prints 0.500 and index 200 prints 1.000.
    std::snprintf(text, 16, "%6.3f", (Table2ThresholdOffset(indexOf(value)) + 20.0) / 40.0);
}

void MakeupRatio2Str(float value, char* text)
{
    std::snprintf(text, 16, "%6.3f", Table2MakeupRatio(indexOf(value)));
}

void Option2Str(float value, char* text) { std::snprintf(text, 16, "%.2f", Table2Option(indexOf(value))); }
// Going through a signed 16-bit value lets a negative level stored as unsigned print correctly:
// 65530 becomes -6dB.
void LvRef2Str(float value, char* text) { std::snprintf(text, 16, "%ddB", int(int16_t(indexOf(value)))); }

// ---- device meters -----------------------------------------------------------

float XjGrConvYLIBtoQPX(float value, float, float)
{
    // The mask keeps the low 13 bits, so the result stays within 0 to 1 and 8192 wraps to 0. An
    // index of -1 masks to 8191 and gives 1.0, the no-reduction end.
    return float(indexOf(value) & 0x1FFF) / 8191.0f;
}

float XjLevelConvYLIBtoQPX(float value, float, float)
{
    // Converting to unsigned turns a negative index into a huge number, so the one test below
    // covers both ends. Unlike the reduction version, a reading past 8191 holds at full scale
    // instead of wrapping.
    const uint32_t v = uint32_t(indexOf(value));
    if (v > 8191u)
        return 1.0f;
    return float(v) / 8191.0f;
}

float XjGrConvQPXtoYLIB(float value, float, float)
{
    // Adding a half rounds to nearest: 0.5 becomes 4096 and 1.0 becomes 8191.5, cut to 8191.
    const float scaled = value * 8191.0f + 0.5f;
    // Negative values and NaN fail the comparison and give 0, which also keeps them out of the
    // conversion to unsigned.
    return float(scaled > 0.0f ? uint32_t(scaled) : 0u);
}

float XjLevelConvQPXtoYLIB(float value, float minimum, float maximum)
{
    return XjGrConvQPXtoYLIB(value, minimum, maximum);
}

namespace {

template <size_t N>
long segments(const uint16_t (&table)[N], uint16_t value)
{
    // Counts the thresholds at or below the value, from 0 to N. That is why each text table has N
    // + 1 entries, and why any result is a valid index into it.
    long count = 0;
    while (count < long(N) && value >= table[count])
        ++count;
    return count;
}

uint16_t meterValue(float value)
{
    // The -1 for an unusable float becomes 65535, above every threshold, so it reads as the top
    // segment: "OVER" for a level, "0" for a reduction.
    return uint16_t(indexOf(value));
}

}  // namespace

long dsp_GetXjLevelMeterSegNum(uint16_t value, long* count)
{
    // A null count is accepted and nothing is written; the return value is 0 either way.
    if (count)
        *count = segments(Xjled_dB_Tbl, value);
    return 0;
}

long dsp_GetXjGrMeterSegNum(uint16_t value, long* count)
{
    if (count)
        *count = segments(Xjled_GR_Tbl, value);
    return 0;
}

long dsp_GetXjLevelMeterStr(uint16_t value, char* text)
{
    // Copies without a size limit, so the caller's buffer must hold the longest text and its
    // terminator. Five bytes are enough for the level texts.
    std::strcpy(text, Xjled_dB_Str_Tbl[segments(Xjled_dB_Tbl, value)]);
    return 0;
}

long dsp_GetXjGrMeterStr(uint16_t value, char* text)
{
    // The longest reduction text is six characters, such as "-5.666", so at least seven bytes are
    // needed.
    std::strcpy(text, Xjled_GR_Str_Tbl[segments(Xjled_GR_Tbl, value)]);
    return 0;
}

void XjGr2Str(float value, char* text) { dsp_GetXjGrMeterStr(meterValue(value), text); }
void XjLevel2Str(float value, char* text) { dsp_GetXjLevelMeterStr(meterValue(value), text); }

// ---- parameter table -----------------------------------------------------------

const QRP_ConvProcTable DriveConv = {Drive2Str, ShortConvQPXtoYLIB, ShortConvYLIBtoQPX};
// Each record lists the text function first, then the conversion from plug-in to device scale,
// then the way back. The text function expects a table index, so a record must be paired with a
// parameter range that fits its table.
const QRP_ConvProcTable AttackConv = {Attack2Str, ShortConvQPXtoYLIB, ShortConvYLIBtoQPX};
const QRP_ConvProcTable ReleaseConv = {Release2Str, ShortConvQPXtoYLIB, ShortConvYLIBtoQPX};
const QRP_ConvProcTable RatioConv = {Ratio2Str, ShortConvQPXtoYLIB, ShortConvYLIBtoQPX};
const QRP_ConvProcTable ThresholdOffsetConv = {ThresholdOffset2Str, ShortConvQPXtoYLIB, ShortConvYLIBtoQPX};
const QRP_ConvProcTable MakeupRatioConv = {MakeupRatio2Str, ShortConvQPXtoYLIB, ShortConvYLIBtoQPX};
const QRP_ConvProcTable FreqConv = {Freq2Str, ShortConvQPXtoYLIB, ShortConvYLIBtoQPX};
// The shelf records hold the same functions as FreqConv; the narrower ranges of the shelves come
// from their parameter rows.
const QRP_ConvProcTable LSHFreqConv = {Freq2Str, ShortConvQPXtoYLIB, ShortConvYLIBtoQPX};
const QRP_ConvProcTable HSHFreqConv = {Freq2Str, ShortConvQPXtoYLIB, ShortConvYLIBtoQPX};
const QRP_ConvProcTable GainConv = {Gain2Str, ShortConvQPXtoYLIB, ShortConvYLIBtoQPX};
const QRP_ConvProcTable QConv = {Q2Str, ShortConvQPXtoYLIB, ShortConvYLIBtoQPX};
const QRP_ConvProcTable OptionConv = {Option2Str, ShortConvQPXtoYLIB, ShortConvYLIBtoQPX};
const QRP_ConvProcTable LvRefConv = {LvRef2Str, ShortConvQPXtoYLIB, ShortConvYLIBtoQPX};
// The meters have their own conversions on the 0 to 8191 scale in place of the framework's short
// ones.
const QRP_ConvProcTable XjGrConv = {XjGr2Str, XjGrConvQPXtoYLIB, XjGrConvYLIBtoQPX};
const QRP_ConvProcTable XjLevelConv = {XjLevel2Str, XjLevelConvQPXtoYLIB, XjLevelConvYLIBtoQPX};

namespace {
// The framework's own tables.
const QRP_ConvProcTable kNormalConv = {Float2Str10_3, LinearConvQPXtoYLIB, LinearConvYLIBtoQPX};
const QRP_ConvProcTable kIntConv = {Float2StrShort, ShortConvQPXtoYLIB, ShortConvYLIBtoQPX};
}  // namespace

// The null entry ends the list, so a new name must go before it.
const char* KneeTable[4] = {"Soft", "Middle", "Hard", nullptr};
const char* BypassTable[3] = {"Off", "On", nullptr};

// A row's position is its parameter number. The second and third fields are the lowest and highest
// index, and in the rows with a step the fourth is 1 / (highest - lowest): attack runs from 57 to
// 283, giving 1 / 226. Change both together. The switches have a step of 0.
const sQPXCalcDefParam QPX_Param[kDD_NumParams] = {
    {0, 0, 200, 1.0f / 200, "Drive", "", &DriveConv, nullptr, 0},
    {0, 57, 283, 1.0f / 226, "Attack", "ms", &AttackConv, nullptr, 0},
    {0, 24, 300, 1.0f / 276, "Release", "ms", &ReleaseConv, nullptr, 0},
    {0, 0, 120, 1.0f / 120, "Ratio", "", &RatioConv, nullptr, 0},
    {1, 0, 2, 0.5f, "Knee", "", &kNormalConv, KneeTable, 0},
    {0, 0, 200, 1.0f / 200, "", "", &ThresholdOffsetConv, nullptr, 0},
    {0, 0, 200, 1.0f / 200, "", "", &MakeupRatioConv, nullptr, 0},
    {0, 4, 124, 1.0f / 120, "Side Chain F", "Hz", &FreqConv, nullptr, 0},
    {0, 0, 360, 1.0f / 360, "Side Chain G", "dB", &GainConv, nullptr, 0},
    {0, 0, 60, 1.0f / 60, "Side Chain Q", "", &QConv, nullptr, 0},
    {0, 60, 124, 1.0f / 64, "High F", "Hz", &HSHFreqConv, nullptr, 0},
    {0, 0, 360, 1.0f / 360, "High G", "dB", &GainConv, nullptr, 0},
    {0, 4, 124, 1.0f / 120, "Mid F", "Hz", &FreqConv, nullptr, 0},
    {0, 0, 360, 1.0f / 360, "Mid G", "dB", &GainConv, nullptr, 0},
    {0, 0, 60, 1.0f / 60, "Mid Q", "", &QConv, nullptr, 0},
    {0, 4, 72, 1.0f / 68, "Low F", "Hz", &LSHFreqConv, nullptr, 0},
    {0, 0, 360, 1.0f / 360, "Low G", "dB", &GainConv, nullptr, 0},
    {0, 0, 360, 1.0f / 360, "Total Gain", "dB", &GainConv, nullptr, 0},
    {2, 0, 1, 0, "Equalizer Bypass", "", &kNormalConv, BypassTable, 0},
    {2, 0, 1, 0, "Compressor Bypass", "", &kNormalConv, BypassTable, 0},
    {0, 0, 120, 1.0f / 120, "Morph", "", &kIntConv, nullptr, 0},
    {2, 0, 1, 0, "Bypass", "", &kNormalConv, BypassTable, kQRP_ParameterFlag_Bypass},
};

// Reduction comes first and the levels follow, one in the mono build and two in the stereo build.
// The 8191 maximum matches the divisor in the meter conversions.
const sQPXCalcDefParam QPX_VuParam[kDD_NumVuChannels] = {
    {0, 0, 8191, 0, "Compressor GR", "dB", &XjGrConv, nullptr, 0},
#if defined(QRP_DODEVAZ_MONO)
    {0, 0, 8191, 0, "Equalizer VU", "dB", &XjLevelConv, nullptr, 0},
#else
    {0, 0, 8191, 0, "Equalizer VU L", "dB", &XjLevelConv, nullptr, 0},
    {0, 0, 8191, 0, "Equalizer VU R", "dB", &XjLevelConv, nullptr, 0},
#endif
};

namespace {
// Table indices in the row order of QPX_Param, not physical values. Attack 221 is 12.49 ms,
// release 164 is 100.1 ms, ratio 120 is the infinite one, high frequency 112 is 10000 Hz, and each
// gain of 180 is 0 dB. Knee 1 is "Middle", and both bypass sections start off.
const float kInit1[kDD_NumParams] = {100, 221, 164, 120, 1, 100, 100, 60, 180, 20, 112,
                                     180, 84,  180, 20,  32, 180, 180, 0, 0,   0,  0};
}  // namespace

const QRP_BankDefine ProgramDefault[1] = {{"Init1", kInit1}};

// First and last usable index into the table, the same limits as the attack row of QPX_Param:
// 0.092 ms at 57 and 80.00 ms at 283.
const CONV_PARAM::Range CONV_PARAM::AttackParamTable = {AttackTable, 57, 283};
const CONV_PARAM::Range CONV_PARAM::ReleaseParamTable = {ReleaseTable, 24, 300};
const CONV_PARAM::Range CONV_PARAM::RatioParamTable = {RatioTable, 0, 120};
const CONV_PARAM::Range CONV_PARAM::SideChainFreq = {FreqTable, 4, 124};
const CONV_PARAM::Range CONV_PARAM::AllGainTable = {GainTable, 0, 360};
const CONV_PARAM::Range CONV_PARAM::AllQTable = {QTable, 0, 60};
const CONV_PARAM::Range CONV_PARAM::HighFreq = {FreqTable, 60, 124};
const CONV_PARAM::Range CONV_PARAM::MidFreq = {FreqTable, 4, 124};
const CONV_PARAM::Range CONV_PARAM::LowFreq = {FreqTable, 4, 72};
// Indexed by parameter number, 0 to 17. Drive, knee and the two unnamed rows have a null table
// because they are not looked up, so check the pointer before using it. The limits repeat those of
// QPX_Param.
const CONV_PARAM::Range CONV_PARAM::prm[18] = {
    {nullptr, 0, 0},     {AttackTable, 57, 283}, {ReleaseTable, 24, 300}, {RatioTable, 0, 120},
    {nullptr, 0, 0},     {nullptr, 0, 0},        {nullptr, 0, 0},         {FreqTable, 4, 124},
    {GainTable, 0, 360}, {QTable, 0, 60},        {FreqTable, 60, 124},    {GainTable, 0, 360},
    {FreqTable, 4, 124}, {GainTable, 0, 360},    {QTable, 0, 60},         {FreqTable, 4, 72},
    {GainTable, 0, 360}, {GainTable, 0, 360},
};

// ---- identity -----------------------------------------------------------------

#if defined(QRP_DODEVAZ_MONO)
#define DD_BUILD(stereo, mono) mono
#else
// Chooses at compile time, so one binary carries a single identity. The stereo form applies unless
// the mono macro is defined.
#define DD_BUILD(stereo, mono) stereo
#endif

long Get_kNumParams() { return kDD_NumParams; }
long Get_kNumPrograms() { return 1; }
long Get_kNumInputs() { return kDD_NumChannels; }
long Get_kNumOutputs() { return kDD_NumChannels; }
long Get_kNumVuChannels() { return kDD_NumVuChannels; }
const char* Get_QRP_PLUGIN_NAME() { return DD_BUILD(DoDevazClassIds::kStereoName, DoDevazClassIds::kMonoName); }
const char* Get_QRP_QPX_EFFECT_NAME() { return Get_QRP_PLUGIN_NAME(); }
const char* Get_QRP_QPX_PRODUCT_STRING() { return Get_QRP_PLUGIN_NAME(); }
const char* Get_QRP_PLUGIN_ID_STRING() { return DD_BUILD("cstS", "cstM"); }
long Get_QRP_PLUGIN_ID()
{
    const char* id = Get_QRP_PLUGIN_ID_STRING();
    // Packs the four characters with the first in the top byte: "cstS" gives 0x63737453. The
    // unsigned casts prevent sign extension of a character and a signed shift into the top bit.
    return long(uint32_t(uint8_t(id[0])) << 24 | uint32_t(uint8_t(id[1])) << 16 | uint32_t(uint8_t(id[2])) << 8 |
                uint32_t(uint8_t(id[3])));
}
const char* Get_QRP_SHORT_VERSION_STRING_TMP() { return "1.0.1"; }
const char* Get_QRP_SHORT_VERSION_STRING_WITHOUT_INNER_TMP() { return "1.0.1"; }
long Get_QRP_32BIT_VERSION_WITHOUT_INNER() { return 0x10001; }
long Get_QRP_QPX_VENDOR_VERSION() { return 0x01000116; }
const char* Get_QRP_QPX_SUBCATEGORY() { return "Fx|Dynamics"; }
const char* Get_QRP_MAC_BUNDLE_ID()
{
    // Static so the returned pointer stays valid after the call; the text is joined once, on the
    // first call.
    static const std::string id =
        std::string(ZQ640Device::kMakerPrefix) + DD_BUILD(".QPX3.ZQ640-DoDevaz_s", ".QPX3.ZQ640-DoDevaz_m");
    return id.c_str();
}
long Get_QRP_AU_MANUFACTURER_ID() { return 0; }
// 1 for the stereo build and 0 for the mono one, so this is a flag and not a channel count.
long Get_MonoStereo() { return DD_BUILD(1, 0); }
long Get_UseMidi() { return 0; }
long Get_UseChunk() { return 0; }

