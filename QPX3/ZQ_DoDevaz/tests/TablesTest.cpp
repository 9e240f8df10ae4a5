// Value tables, texts, device meter segments and the build identity.
#include "ZQ_DoDevaz/DoDevazClassIds.h"
#include "ZQ_DoDevaz/DoDevazTables.h"

#include "framework/model/YConvProc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

namespace {

// Runs a text procedure on a buffer filled with 0x55. The fill holds no zero byte, so the returned
// string ends where proc put its own terminator, and a character that proc skipped shows up as a
// 'U' in the comparison.
std::string text(void (*proc)(float, char*), float v)
{
    char buffer[32];
    std::memset(buffer, 0x55, sizeof buffer);
    proc(v, buffer);
    return buffer;
}

}  // namespace

TEST(DoDevazTables, TablesHitTheirAnchorValues)
{
    // The index is the step a parameter holds as its plain value. GainTable shows the pattern:
    // step 0 is -18.0, step 180 is 0.0 and step 360 is 18.0.
    const struct {
        const double* table;
        int index;
        double value;
    } kCases[] = {
        {FreqTable, 0, 16},       {FreqTable, 4, 20},        {FreqTable, 32, 100},    {FreqTable, 60, 500},
        {FreqTable, 72, 1000},    {FreqTable, 84, 2000},     {FreqTable, 112, 10000}, {FreqTable, 124, 20000},
        {QTable, 0, 0.5},         {QTable, 12, 1.0},         {QTable, 20, 1.59},      {QTable, 24, 2.0},
        {QTable, 59, 15.1},       {QTable, 60, 16.0},        {AttackTable, 0, 0.010}, {AttackTable, 18, 0.028},
        {AttackTable, 19, 0.029}, {AttackTable, 28, 0.039},  {AttackTable, 83, 0.2},  {AttackTable, 183, 4.0},
        {AttackTable, 200, 6.656}, {AttackTable, 221, 12.49}, {AttackTable, 283, 80.0}, {ReleaseTable, 0, 6.2},
        {ReleaseTable, 164, 100.1}, {ReleaseTable, 300, 999.0}, {RatioTable, 0, 1.0},  {RatioTable, 60, 4.0},
        {RatioTable, 70, 5.0},    {RatioTable, 80, 7.0},     {RatioTable, 86, 10},    {RatioTable, 96, 20},
        {RatioTable, 106, 40},    {RatioTable, 112, 70},     {RatioTable, 115, 100},  {RatioTable, 119, 500},
        {RatioTable, 120, 3000},  {GainTable, 0, -18.0},     {GainTable, 180, 0.0},   {GainTable, 360, 18.0},
        {GrVuValueTable, 36, 1.0}, {EqVuValueTable, 32, 0.9999999999},
    };
    // The tolerance is absolute, so it is tight for 20000 and still lets the last EqVuValueTable
    // entry stand for 1.0, from which it differs by 1e-10.
    for (const auto& c : kCases)
        EXPECT_NEAR(c.value, c.table[c.index], 1e-9) << "index " << c.index;
    // The comparison is strict: two equal neighbours fail just as a falling pair does, so each
    // step must have a frequency of its own.
    for (int i = 1; i < kFreqTableSize; ++i)
        EXPECT_LT(FreqTable[i - 1], FreqTable[i]);
    for (int i = 1; i < kRatioTableSize; ++i)
        EXPECT_LT(RatioTable[i - 1], RatioTable[i]);
    // These entries are linear gains: 0.0630957344 is 10^(-24/20) and 0.5011872336 is 10^(-6/20).
    // With 1.0 at index 36 the three checked points run from -24 dB through -6 dB to 0 dB.
    EXPECT_NEAR(0.0630957344, GrVuValueTable[0], 1e-10);
    EXPECT_NEAR(0.5011872336, GrVuValueTable[18], 1e-10);
}

TEST(DoDevazTables, ValueProceduresGiveZeroOutsideTheirTables)
{
    // The upper indexes here are one past the last entries checked above (124, 283, 300 and 120),
    // so a bound that is off by one shows. Zero is compared exactly because it is a fixed result
    // and not a computed one.
    EXPECT_EQ(0.0, Table2Freq(-1));
    EXPECT_EQ(0.0, Table2Freq(125));
    EXPECT_EQ(0.0, Table2Attack(284));
    EXPECT_EQ(0.0, Table2Release(301));
    EXPECT_EQ(0.0, Table2Ratio(121));
    // Step 400 lies beyond the table's step 360 and still gives 22.0, so a caller has to keep the
    // index in range itself.
    EXPECT_DOUBLE_EQ(-18.0 + 0.1 * 400, Table2Gain(400)) << "no range check";
    EXPECT_DOUBLE_EQ(-40.0, Table2Threshold(200));
    EXPECT_DOUBLE_EQ(20.0, Table2ThresholdOffset(200));
    EXPECT_DOUBLE_EQ(1.0, Table2MakeupRatio(200));
}

TEST(DoDevazTables, GoldenTexts)
{
    // Leading blanks are part of each expected text. The edges matter most: an index outside the
    // table prints a formatted zero, attack times drop from three decimals to two at 10, and 119.9
    // is cut to step 119 (" 500") where rounding would reach step 120 (" INF").
    const struct {
        const char* why;
        void (*proc)(float, char*);
        float value;
        const char* text;
    } kCases[] = {
        {"infinite ratio", Ratio2Str, 120, " INF"},
        {"500 right-aligned", Ratio2Str, 119, " 500"},
        {"ten", Ratio2Str, 86, "10.0"},
        {"one", Ratio2Str, 0, "1.00"},
        {"outside", Ratio2Str, 121, "0.00"},
        {"1 kHz", Freq2Str, 72, " 1.00k"},
        {"950 Hz", Freq2Str, 71, "950.0"},
        {"10 kHz", Freq2Str, 112, " 10.0k"},
        {"outside", Freq2Str, 125, "  0.0"},
        {"negative", Freq2Str, -1, "  0.0"},
        {"three decimals", Attack2Str, 200, "6.656"},
        {"just below 10", Attack2Str, 213, "9.826"},
        {"from 10", Attack2Str, 214, "10.12"},
        {"longest", Attack2Str, 283, "80.00"},
        {"outside", Attack2Str, 300, "0.000"},
        {"release", Release2Str, 164, "100.1"},
        {"offset middle", ThresholdOffset2Str, 100, " 0.500"},
        {"make-up full", MakeupRatio2Str, 200, " 1.000"},
        {"gain floor", Gain2Str, 0, "-18.0"},
        {"gain zero", Gain2Str, 180, "  0.0"},
        {"drive", Drive2Str, 100, " 5.00"},
        {"q", Q2Str, 20, " 1.59"},
        {"truncated", Ratio2Str, 119.9f, " 500"},
        {"option", Option2Str, 5, "0.05"},
        {"level reference", LvRef2Str, -6, "-6dB"},
        {"level 8170", XjLevel2Str, 8170, "0"},
        {"level over", XjLevel2Str, 8191, "OVER"},
        {"level floor", XjLevel2Str, 1732, "-oo"},
        {"no reduction", XjGr2Str, 8190, "0"},
        {"deepest", XjGr2Str, 5916, "-24.0"},
    };
    // text() returns a std::string, so this compares characters and not pointers.
    for (const auto& c : kCases)
        EXPECT_EQ(c.text, text(c.proc, c.value)) << c.why;
}

TEST(DoDevazTables, DeviceMeterSegments)
{
    // The values sit in pairs on both sides of a change: 1732 lights no level segment and 1733 the
    // first, 5916 gives no reduction segment and 5917 one. The reduction count grows towards no
    // reduction: 8190, shown as "0" above, gives 36, while 5916, shown as "-24.0", gives 0.
    const struct {
        uint16_t value;
        long level;
        long reduction;
    } kCases[] = {
        {0, 0, 0}, {1732, 0, 0}, {1733, 1, 0}, {5916, 14, 0}, {5917, 14, 1}, {8170, 33, 35}, {8190, 33, 36}, {8191, 34, 36},
    };
    for (const auto& c : kCases) {
        // No expected count is -1, so a level call that returns 0 without storing a count is
        // caught.
        long n = -1;
        EXPECT_EQ(0, dsp_GetXjLevelMeterSegNum(c.value, &n));
        EXPECT_EQ(c.level, n) << c.value;
        EXPECT_EQ(0, dsp_GetXjGrMeterSegNum(c.value, &n));
        EXPECT_EQ(c.reduction, n) << c.value;
    }
    // 8192 has only bit 13 set, so its low 13 bits are 0 and the reduction reads 0.0. The level
    // conversion treats the same input differently and stays at its full 1.0.
    EXPECT_FLOAT_EQ(0.0f, XjGrConvYLIBtoQPX(8192, 0, 8191)) << "low 13 bits only";
    EXPECT_FLOAT_EQ(1.0f, XjLevelConvYLIBtoQPX(8192, 0, 8191));
    EXPECT_FLOAT_EQ(1.0f, XjLevelConvYLIBtoQPX(8191, 0, 8191));
    // The range arguments are both 0, yet the results span 0 to 8191, so the scale does not come
    // from them. Half of 8191 is 4095.5, and the whole number 4096 is expected.
    EXPECT_FLOAT_EQ(4096.0f, XjGrConvQPXtoYLIB(0.5f, 0, 0));
    EXPECT_FLOAT_EQ(8191.0f, XjLevelConvQPXtoYLIB(1.0f, 0, 0));
}

// Takes each whole value of a parameter to its normalized form and back. The result must be exact,
// because text procedures cut the fraction off: a value that came back slightly low would show the
// step below.
TEST(DoDevazTables, ShortConversionRoundTripsEveryPlainValueOfEveryParameter)
{
    for (int i = 0; i < kDD_NumParams; ++i) {
        const sQPXCalcDefParam& p = QPX_Param[i];
        // A fatal check, since the table is dereferenced below. It stands before the skip, so
        // itemized parameters need a conversion table too.
        ASSERT_NE(nullptr, p.convTable) << i;
        if (p.kind != 0)
            continue;
        const QRP_ConvProcTable& t = *p.convTable;
        for (int n = int(p.min); n <= int(p.max); ++n) {
            const float v = t.yLibToNormalizedProc(float(n), p.min, p.max);
            EXPECT_EQ(float(n), t.normalizedToYLibProc(v, p.min, p.max)) << "parameter " << i << " value " << n;
        }
        // One step is the normalized distance between neighbouring plain values; a range of 0 to
        // 360 would give 1/360.
        EXPECT_FLOAT_EQ(1.0f / (p.max - p.min), p.step) << i;
    }
}

TEST(DoDevazTables, ParameterTableProgramAndIdentity)
{
    EXPECT_STREQ("Drive", QPX_Param[kDD_Drive].name);
    EXPECT_STREQ("", QPX_Param[kDD_ThresholdOffset].name);
    EXPECT_STREQ("", QPX_Param[kDD_MakeupRatio].name);
    EXPECT_STREQ("Total Gain", QPX_Param[kDD_TotalGain].name);
    EXPECT_EQ(kQRP_ParameterFlag_Bypass, QPX_Param[kDD_Bypass].flags);
    EXPECT_EQ(0, QPX_Param[kDD_EqBypass].flags);
    EXPECT_STREQ("Middle", QPX_Param[kDD_Knee].itemTable[1]);
    EXPECT_STREQ("Init1", ProgramDefault[0].name);
    // Plain steps by parameter index, not shown values. Inserting a parameter moves the ones
    // behind it, and the list must move with it: a missing last initializer would silently become
    // 0.
    const float init[kDD_NumParams] = {100, 221, 164, 120, 1, 100, 100, 60, 180, 20, 112,
                                       180, 84,  180, 20,  32, 180, 180, 0, 0,   0,  0};
    for (int i = 0; i < kDD_NumParams; ++i)
        EXPECT_EQ(init[i], ProgramDefault[0].values[i]) << i;
    EXPECT_STREQ("Equalizer VU R", QPX_VuParam[2].name);
    // Compares addresses, so an equal copy of the conversion table would not do.
    EXPECT_EQ(&XjGrConv, QPX_VuParam[0].convTable);

    EXPECT_EQ(22, Get_kNumParams());
    EXPECT_EQ(1, Get_kNumPrograms());
    EXPECT_EQ(2, Get_kNumInputs());
    EXPECT_EQ(3, Get_kNumVuChannels());
    EXPECT_STREQ("ZQ Ch Strip [s]", Get_QRP_PLUGIN_NAME());
    EXPECT_STREQ("cstS", Get_QRP_PLUGIN_ID_STRING());
    // The number is the ID string packed with its first character in the highest byte: 'c', 's',
    // 't', 'S' are 0x63, 0x73, 0x74, 0x53, and 0x63737453 is 1668510803. Change both together.
    EXPECT_EQ(1668510803, Get_QRP_PLUGIN_ID());
    EXPECT_EQ(65537, Get_QRP_32BIT_VERSION_WITHOUT_INNER());
    EXPECT_EQ(16777494, Get_QRP_QPX_VENDOR_VERSION());
    EXPECT_STREQ("Fx|Dynamics", Get_QRP_QPX_SUBCATEGORY());
    EXPECT_EQ(1, Get_MonoStereo());
    EXPECT_STREQ("com.korvane.QPX3.ZQ640-DoDevaz_s", Get_QRP_MAC_BUNDLE_ID());
    // Only the scheme is compared; the address behind it is left open.
    EXPECT_EQ(0, std::strncmp("mailto:", Get_QRP_QPX_VENDOR_MAILTO(), 7));
    EXPECT_STREQ("3814BC2B-A340-41D8-9A93-F91DD2121E57", DoDevazClassIds::kCustomPaneChannelStripStereoComponentId);
    EXPECT_STREQ("2244165B-8F19-489D-9270-9A7536119AFD", DoDevazClassIds::kChannelStripMonoControllerId);
    EXPECT_EQ(-1, defaultTab[9][16]);
    EXPECT_EQ(184, defaultTab[0][0]);
    EXPECT_EQ(68, GR_INDEX[2]);
    EXPECT_EQ(94, EQ_INDEX[7]);
}
