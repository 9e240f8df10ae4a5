/*
 * Checks how the parameter storage turns define and bank tables into ranges, names and values. The
 * fixture gives each test a fresh storage with five parameters and two programs, and the tests
 * then read and change it through its normalised, plain, item and text forms. Several of them pin
 * what happens at the edges: a bad index, a missing conversion table, no programs, or names that
 * are too long.
 */
#include "framework/model/YConvProc.h"
#include "framework/model/YParameterStorage.h"

#include <gtest/gtest.h>

namespace {

const char* kThree[] = {"A", "B", "C", nullptr};
const char* kFour[] = {"1", "2", "3", "4", nullptr};
const char* kOnOff[] = {"Off", "On", nullptr};
const QRP_ConvProcTable kLinear = {Float2Str5_2, LinearConvQPXtoYLIB, LinearConvYLIBtoQPX};

// Mode states a range of 5..50 although it has items, which lets a test show that the items win.
const QRP_ParameterDefine kDefines[] = {
    {0, -10.0f, 10.0f, 0.0f, "Gain", "dB", &kLinear, nullptr, 0, 0},
    {1, 5.0f, 50.0f, 0.5f, "Mode", "", &kLinear, kThree, 8, 1},
    {2, 0.0f, 1.0f, 0.0f, "Bypass", "", &kLinear, kOnOff, 0x10, 0},
    {1, 0.0f, 0.0f, 0.0f, "Steps", "", &kLinear, kFour, 0, 0},
    {0, 0.0f, 1.0f, 0.0f, "Raw", "", nullptr, nullptr, 0, 0}, // no table
};
// Each row needs one plain value per define, in the same order, because Create is told there are
// five.
const float kProgram0[] = {0.0f, 1.0f, 1.0f, 3.0f, 0.25f};
const float kProgram1[] = {5.0f, 2.0f, 0.0f, 0.0f, 0.75f};
const QRP_BankDefine kBanks[] = {{"First", kProgram0}, {"Second", kProgram1}};

class StorageTest : public ::testing::Test {
protected:
    void SetUp() override { s.Create(kDefines, kBanks, 2, 5); }
    YParameterStorageBase s;
};

TEST_F(StorageTest, ItemsOverrideTheDefinedRange)
{
    EXPECT_EQ(s.GetYLibMinValue(1), 0.0f);
    EXPECT_EQ(s.GetYLibMaxValue(1), 2.0f);
    // The resolution is one over the number of items, here 1/3, while a parameter without items
    // answers 0.01.
    EXPECT_FLOAT_EQ(s.GetResolution(1), 1.0f / 3.0f);
    // 0.5 / (1/3) = 1.5, which truncates to item 1. In the other direction item 2 is the last of
    // three and becomes 2 / 2 = 1.0.
    EXPECT_EQ(s.NormalizedToYLib(1, 0.5f), 1.0f);
    s.SetItemizedValue(1, 2);
    EXPECT_EQ(s.GetNormalizedValue(1), 1.0f);
    EXPECT_FLOAT_EQ(s.GetResolution(0), 0.01f);
    EXPECT_EQ(s.GetFlags(1), 8);
    EXPECT_EQ(s.GetGroupID(1), 1);
}

TEST_F(StorageTest, BankValuesArePlainAndStoredNormalised)
{
    // The plain value 0 in -10..10 is stored as (0 + 10) / 20 = 0.5.
    EXPECT_FLOAT_EQ(s.GetNormalizedValue(0), 0.5f);
    EXPECT_EQ(s.GetItemizedValue(3), 3);
    EXPECT_TRUE(s.GetBoolValue(2));
    s.SetProgram(1);
    EXPECT_FLOAT_EQ(s.GetYLibValue(0), 5.0f);
    // The default follows the selected program: 5 in -10..10 gives 15 / 20 = 0.75.
    EXPECT_FLOAT_EQ(s.GetNormalizedDefaultValue(0), 0.75f);
    s.SetProgram(7); // ignored
    EXPECT_EQ(s.GetProgram(), 1);
    char name[16];
    QRP_GetText(name, [&](char* t, long n) { s.GetProgramName(t, n); });
    EXPECT_STREQ(name, "Second");
}

TEST_F(StorageTest, BoolConversionsTruncate)
{
    // A plain 0.7 truncates to 0 and so means off, while a normalised 0.5 with two items already
    // reaches item 1, which is on.
    EXPECT_EQ(s.YLibToNormalized(2, 0.7f), 0.0f);
    EXPECT_EQ(s.NormalizedToYLib(2, 0.5f), 1.0f);
    char text[8];
    QRP_GetText(text, [&](char* t, long n) { s.YLibToDisplay(2, 1.0f, t, n); });
    EXPECT_STREQ(text, "On");
}

TEST_F(StorageTest, DisplayParsing)
{
    float v = 0;
    // The number is not held to the range, as 12.5 lies above the maximum of 10.
    EXPECT_TRUE(s.DisplayToYLib(0, "12.5", v));
    EXPECT_EQ(v, 12.5f);
    EXPECT_FALSE(s.DisplayToYLib(0, "12.5 dB", v));
    EXPECT_EQ(v, 12.5f);
    v = 99;
    // A null text leaves the target as it was, which the 99 makes visible.
    EXPECT_FALSE(s.DisplayToYLib(0, nullptr, v));
    EXPECT_EQ(v, 99);
    // Trailing text makes the answer false, yet the leading number is still converted: 5 gives (5
    // + 10) / 20 = 0.75. Callers must look at the result and not at the target.
    EXPECT_FALSE(s.DisplayToNormalized(0, "5 dB", v));
    EXPECT_FLOAT_EQ(v, 0.75f);
}

TEST_F(StorageTest, IncrementSteps)
{
    // Four items lie 1/3 apart in normalised steps, so two steps from 0 give 2/3. Results are held
    // within 0..1, and an unknown index returns the value it was given.
    EXPECT_EQ(s.IncrementNormalizedValue(3, 1.0f, 1, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(s.IncrementNormalizedValue(3, 0.0f, 2, 1.0f), 2.0f / 3.0f);
    EXPECT_EQ(s.IncrementNormalizedValue(0, 0.995f, 1, 1.0f), 1.0f);
    EXPECT_EQ(s.IncrementNormalizedValue(2, 0.3f, -1, 1.0f), 0.0f);
    EXPECT_EQ(s.IncrementNormalizedValue(9, 0.3f, 1, 1.0f), 0.3f);
}

TEST_F(StorageTest, NullConversionTablePassesValuesThrough)
{
    EXPECT_FLOAT_EQ(s.GetYLibValue(4), 0.25f);
    // The table starts with a text procedure so that the call can be seen to clear it.
    QRP_ConvProcTable table = {Float2Str5_2, nullptr, nullptr};
    s.GetConvProcTable(4, table);
    EXPECT_EQ(table.textProc, nullptr);
    char text[8] = "keep";
    s.GetParameterDisplay(4, text, 7);
    // Without a text procedure there is nothing to format, and the caller's buffer keeps its
    // content.
    EXPECT_STREQ(text, "keep");
}

TEST_F(StorageTest, OutOfRangeAnswers)
{
    // With five parameters the valid indices are 0 to 4. Getters answer with fixed fallbacks, the
    // setter does nothing, and a conversion returns its input.
    EXPECT_EQ(s.GetKind(-1), -1);
    EXPECT_EQ(s.GetYLibMaxValue(5), 1.0f);
    EXPECT_EQ(s.GetNormalizedValue(5), 0.0f);
    EXPECT_EQ(s.GetResolution(5), 0.0f);
    s.SetNormalizedValue(5, 0.3f);
    EXPECT_EQ(s.NormalizedToYLib(5, 0.3f), 0.3f);
}

TEST(Storage, GroupsAppendEveryTime)
{
    // The entry with a null name ends the list and is not counted, so two passes give 2 + 2 groups
    // and index 3 is the second EQ.
    const QRP_ParamGroupDefine groups[] = {{1, 0, "Comp"}, {2, 1, "EQ"}, {0, 0, nullptr}};
    YParameterStorageBase s;
    s.SetParamGroupDefine(groups);
    s.SetParamGroupDefine(groups);
    EXPECT_EQ(s.GetNumParamGroups(), 4);
    QRP_Storage_ParamGroup g = {};
    s.GetParamGroupInfo(3, &g);
    EXPECT_EQ(g.id, 2);
    EXPECT_STREQ(g.name, "EQ");
}

TEST(Storage, NoProgramIsInert)
{
    YParameterStorageBase s;
    // Defines are kept without any program, but there is no value list, so setting a value has no
    // effect and reading it gives 0.
    s.Create(kDefines, kBanks, 0, 5);
    EXPECT_EQ(s.GetNumParameters(), 5);
    s.SetNormalizedValue(0, 0.5f);
    EXPECT_EQ(s.GetNormalizedValue(0), 0.0f);
    EXPECT_TRUE(s.ConstGetNormalizedValueList().empty());
    s.SetProgramName("x");
    char name[4] = "abc";
    s.GetProgramName(name, 3);
    EXPECT_STREQ(name, "abc");
    YParameterStorageBase nothing;
    // Null tables override the counts passed with them, so nothing is read through the null
    // pointers.
    nothing.Create(nullptr, nullptr, 3, 3);
    EXPECT_EQ(nothing.GetNumParameters(), 0);
    EXPECT_EQ(nothing.GetNumPrograms(), 0);
}

TEST(Storage, LongNamesAreCutTo255)
{
    const std::string longName(400, 'n');
    const QRP_ParameterDefine d[] = {{0, 0, 1, 0, longName.c_str(), "", &kLinear, nullptr, 0, 0}};
    const float v[] = {0.0f};
    const QRP_BankDefine b[] = {{longName.c_str(), v}};
    YParameterStorageBase s;
    s.Create(d, b, 1, 1);
    // The buffer has room for more than 255 characters, so the cut comes from the storage and not
    // from the caller's array.
    char name[300];
    QRP_GetText(name, [&](char* t, long n) { s.GetParameterName(0, t, n); });
    EXPECT_EQ(std::string(name).size(), 255u);
}

} // namespace
