// Value <-> text conversion: the texts of every kind of parameter, the
// search from a typed text back to a value, and the reverb-time texts.
#include "PrmNumber.h"
#include "PrmRange.h"
#include "PrmTable.h"
#include "TestDirs.h"
#include "TextTestUtil.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <set>
#include <string>

using XJ::prmTable;
using XJ_test::takeOLE;
using XJ_test::u16;

namespace {

uint32_t s32(int32_t v) {
    return static_cast<uint32_t>(v);
}

std::string textOf(uint16_t id, uint32_t value, uint32_t revType = 0, uint32_t roomSize = 30) {
    std::string text;
    if (!prmTable::valueText(id, value, revType, roomSize, text)) {
        return "<refused>";
    }
    return text;
}

struct TextCase {
    uint16_t id;
    uint32_t value;
    const char* text;
};

// One or two values of every kind of text, at its edges.
const TextCase kTextCases[] = {
    // fader level: -INF, then four linear segments
    {16, 0, "-INF"}, {16, 1, "-74.00"}, {16, 13, "-50.00"}, {16, 14, "-49.00"}, {16, 43, "-20.00"},
    {16, 44, "-19.50"}, {16, 63, "-10.00"}, {16, 64, "-9.75"}, {16, 103, "0.00"}, {16, 127, "6.00"},
    {42, 127, "6.00"}, {51, 0, "-INF"}, {124, 103, "0.00"},
    // monitor level
    {73, 0, "-INF"}, {73, 1, "-96.00"}, {73, 2, "-90.00"}, {73, 3, "-87.50"}, {73, 12, "-65.00"},
    {73, 13, "-64.00"}, {73, 47, "-30.00"}, {73, 48, "-29.50"}, {73, 87, "-10.00"}, {73, 88, "-9.75"},
    {76, 127, "0.00"},
    // pans and balances, signed
    {21, s32(-16), "L16"}, {21, s32(-1), "L1"}, {21, 0, "C"}, {24, 5, "R5"}, {37, 16, "R16"},
    {43, s32(-3), "L3"}, {55, 1, "R1"},
    // fixed texts
    {0, 1, "On"}, {3, 0, "Off"}, {80, 1, "On"}, {120, 0, "Off"}, {2, 0, "Norma"}, {2, 1, "Reverse"},
    {4, 0, "40"}, {4, 4, "120"}, {5, 0, "no fix"}, {6, 8, "DODEVAZ 8"},
    {56, 0, "MIX 1 L/R"}, {56, 4, "DAW OUT 1/2"}, {59, 19, "DIRECT OUT 15/16"}, {60, 15, "DIRECT OUT 7/8"},
    {68, 3, "MIX 4 L/R"}, {70, 4, "DAW 9/10"}, {72, 3, "MIXBUS 4"}, {77, 2, "A:S/PDIF B:ADAT"},
    {78, 0, "ALL OFF"}, {78, 11, "1/2+3/4+7/8"}, {78, 15, "1/2+3/4+5/6+7/8"}, {79, 2, "88.2"},
    {88, 1, "Middle"}, {130, 2, "Hard"}, {105, 0, "Hall"}, {105, 2, "Plate"},
    // formulas
    {84, 0, "0.00"}, {84, 7, "0.35"}, {84, 200, "10.00"},
    {89, 0, "-20.00"}, {89, 101, "0.20"}, {131, 200, "20.00"},
    {90, 3, "0.015"}, {132, 200, "1.000"},
    {92, 0, "-18.0"}, {92, 179, "-0.1"}, {97, 180, "0.0"}, {143, 360, "18.0"},
    {93, 0, "0.50"}, {100, 1, "0.53"}, {135, 12, "1.00"}, {140, 60, "16.00"},
    {108, 0, "0.1"}, {108, 1, "1.7"}, {108, 127, "200.0"},
    {112, 1, "0.1"}, {113, 14, "1.4"},
    // listed tables, first and last entries
    {85, 57, "0.092"}, {127, 283, "80.00"}, {86, 24, "9.3"}, {128, 300, "999.0"},
    {87, 0, "1.00"}, {129, 119, "500"}, {87, 120, "INF"},
    {91, 4, "20.0"}, {98, 84, "2.00k"}, {98, 85, "2.12k"}, {141, 72, "1.00k"}, {133, 124, "20.0k"},
    {96, 60, "500.0"},
    {109, 0, "20"}, {110, 60, "20k"}, {116, 1, "22"}, {116, 59, "18k"},
    {115, 1, "0.0"}, {115, 127, "100.0"},
    // no texts: decimal
    {94, 60, "60"}, {107, 10, "10"}, {111, 29, "29"}, {114, 63, "63"}, {125, 200, "200"}, {126, 0, "0"},
    // outside the range: refused
    {16, 128, "<refused>"}, {21, 17, "<refused>"}, {21, s32(-17), "<refused>"}, {60, 16, "<refused>"},
    {85, 56, "<refused>"}, {110, 33, "<refused>"}, {125, s32(-56), "<refused>"}, {144, 0, "<refused>"},
    {115, 0, "<refused>"},
};

TEST(PrmTextTest, ValueToTextCoversEveryKindOfText) {
    for (const TextCase& c : kTextCases) {
        EXPECT_EQ(textOf(c.id, c.value), c.text) << "id " << c.id << " value " << static_cast<int32_t>(c.value);
    }
}

TEST(PrmTextTest, PrmStringHasNoTextForItemsWithoutTableOrOutsideTable) {
    EXPECT_EQ(prmTable::prmString(94, 0), nullptr);
    EXPECT_EQ(prmTable::prmString(126, 65), nullptr);
    EXPECT_EQ(prmTable::prmString(144, 0), nullptr);
    EXPECT_EQ(prmTable::prmString(106, 23), nullptr);  // computed, never a table text
    EXPECT_EQ(prmTable::prmString(85, 300), nullptr);
    EXPECT_EQ(prmTable::prmString(21, s32(-17)), nullptr);
    EXPECT_STREQ(prmTable::prmString(21, s32(-16)), "L16");
}

struct ValueCase {
    uint16_t id;
    const char* text;  // UTF-8
    bool ok;
    int32_t value;
};

const ValueCase kValueCases[] = {
    // fader: the infinity spellings, ties and nearest candidates
    {16, "-INF", true, 0}, {16, "-inf", true, 0}, {16, "-INFINITY", true, 0}, {16, "-\u221E", true, 0},
    {16, "-200", true, 0},  // "-INF" wins its tie with "-74.00"
    {16, "-74", true, 1}, {16, "-73", true, 1}, {16, "-12.50", true, 58}, {16, "-12.4", true, 58},
    {16, "0", true, 103}, {16, "0.00", true, 103}, {16, "7", true, 127}, {16, "6.00", true, 127},
    {16, "  -9.75", true, 64}, {16, "loud", false, 0}, {16, "", false, 0},
    // compressor ratio: a number beyond the last number is "INF"
    {87, "600", true, 120}, {87, "1.02", true, 0}, {87, "1.03", true, 1}, {87, "inf", true, 120},
    {87, "\u221E", true, 120}, {87, "Infinity", true, 120}, {87, "300", true, 118}, {87, "-INF", false, 0},
    // frequencies: "k" suffix, nearest entry
    {98, "2k", true, 84}, {98, "2.1k", true, 85}, {98, "2.00K", true, 84}, {98, "2000", true, 84},
    {98, "3", true, 4},       // below the item's minimum entry: the nearest valid one
    {96, "20", true, 60},     // high shelf starts at 500 Hz
    {98, "25k", true, 124},
    {110, "1.0k", true, 34}, {110, "1000", true, 34}, {110, "20k", true, 60}, {110, "15k", true, 57},
    {116, "20k", true, 59},   // 116 ends at "18k"
    // pans and balances: texts, and plain numbers to the nearest integer (lower on a tie)
    {21, "R5", true, 5}, {21, "c", true, 0}, {21, "l16", true, -16}, {21, "-7", true, -7}, {21, "40", true, 16},
    {21, "-40", true, -16}, {21, "2.5", true, 2}, {21, "-2.5", true, -3}, {21, "2.6", true, 3},
    {43, "7", true, 7}, {43, "L2", true, -2}, {55, "-16", true, -16}, {21, "X", false, 0},
    // the ids next to the pans take no plain numbers
    {25, "1", false, 0}, {41, "1", false, 0}, {56, "3", false, 0}, {25, "on", true, 1},
    // fixed texts, without regard to case
    {2, "norma", true, 0}, {5, "DODEVAZ 3", true, 3}, {5, "dodevaz 8", true, 8}, {77, "a:s/pdif b:adat", true, 2},
    {79, "48", true, 1}, {79, "88.2", true, 2}, {79, "90", true, 2}, {88, "HARD", true, 2},
    {105, "Room", true, 1}, {105, "Spring", false, 0}, {105, "1", false, 0},
    // the output-level knob: whole texts, not their leading number
    {78, "ALL OFF", true, 0}, {78, "1/2", true, 1}, {78, "1/2+3/4", true, 3}, {78, "3/4+5/6", true, 6},
    {78, "1/2+3/4+5/6+7/8", true, 15},
    // formulas
    {92, "-18", true, 0}, {92, "0", true, 180}, {92, "-0.1", true, 179}, {92, "17.96", true, 360},
    {93, "1.00", true, 12}, {84, "5", true, 100}, {90, "0.0051", true, 1}, {108, "200", true, 127},
    {115, "50", true, 64}, {115, "0", true, 1}, {115, "100.0", true, 127},
    // items without texts: the leading integer, always understood
    {94, "60", true, 60}, {94, "12.7", true, 12}, {111, "abc", true, 0}, {125, "-3", true, -3},
    {107, "99999999999", true, 2147483647},
    // outside the table
    {144, "0", false, 0},
};

TEST(PrmTextTest, TextToValueFollowsTheTableSearch) {
    for (const ValueCase& c : kValueCases) {
        bool ok = !c.ok;
        const auto text = u16(c.text);
        const uint32_t v = prmTable::textValue(c.id, text.data(), &ok, 0, 30);
        EXPECT_EQ(ok, c.ok) << "id " << c.id << " text \"" << c.text << "\"";
        EXPECT_EQ(static_cast<int32_t>(v), c.value) << "id " << c.id << " text \"" << c.text << "\"";
    }
}

TEST(PrmTextTest, NullTextIsNotUnderstood) {
    bool ok = true;
    EXPECT_EQ(prmTable::prmValue(16, nullptr, &ok), 0u);
    EXPECT_FALSE(ok);
    ok = true;
    prmTable::prmValueRevTime(106, nullptr, &ok, 0, 30);
    EXPECT_FALSE(ok);
    const auto text = u16("0");
    EXPECT_EQ(prmTable::prmValue(16, text.data(), nullptr), 103u);  // ok may be null
}

// Every text the memory shows reads back as the value it shows.
TEST(PrmTextTest, EveryTextReadsBackAsItsValue) {
    for (uint16_t id = 0; id < 144; ++id) {
        if (id == XJ::kRevTimeId) {
            continue;
        }
        XJ::PrmRange range;
        ASSERT_TRUE(XJ::prmRange(id, range));
        for (int64_t v = range.min; v <= range.max; ++v) {
            const uint32_t value = static_cast<uint32_t>(v);
            std::string text;
            ASSERT_TRUE(prmTable::valueText(id, value, 0, 30, text)) << id << " " << v;
            bool ok = false;
            const auto wide = u16(text);
            EXPECT_EQ(prmTable::textValue(id, wide.data(), &ok, 0, 30), value) << "id " << id << " \"" << text << "\"";
            EXPECT_TRUE(ok);
        }
    }
}

struct RevTimeCase {
    uint32_t type;
    uint32_t roomSize;
    uint32_t time;
    const char* text;
};

const RevTimeCase kRevTimeCases[] = {
    {0, 30, 23, "2.60"},   // Hall at its reference size: the table time
    {0, 29, 23, "2.51"},   // one smaller: 0.965 of it
    {0, 31, 23, "2.69"},   // one larger: 1.035 of it
    {0, 30, 0, "0.300"},   {0, 30, 7, "1.00"},   {0, 30, 57, "10.0"},  {0, 30, 69, "30.0"},
    {0, 0, 0, "0.103"},    // 0.965^30 of 0.3 s
    {1, 19, 6, "0.900"},   // Room's reference size is 19
    {1, 20, 6, "0.931"},   {1, 31, 69, "45.3"},  // 1.035 as a float is a hair short
    {2, 15, 21, "2.40"},   // Plate's is 15
    {2, 0, 47, "2.93"},    {7, 30, 23, "2.60"},  // unknown types count as Hall
    {0, 30, 70, "0.000"},  {0, 30, 71, "0.000"}, {0, 30, 0xFFFFFFFF, "0.000"},
};

TEST(PrmTextTest, ReverbTimeTextsForEveryType) {
    for (const RevTimeCase& c : kRevTimeCases) {
        EXPECT_STREQ(prmTable::prmStringRevTime(c.type, c.roomSize, c.time), c.text)
            << "type " << c.type << " room " << c.roomSize << " time " << c.time;
    }
    // Through the item: the time's range is 0..69.
    EXPECT_EQ(textOf(106, 23, 0, 29), "2.51");
    EXPECT_EQ(textOf(106, 70, 0, 30), "<refused>");
}

TEST(PrmTextTest, ReverbTimeTextsReadBackForEveryTypeAndRoomSize) {
    for (uint32_t type = 0; type < 3; ++type) {
        for (uint32_t room = 0; room <= 31; ++room) {
            for (uint32_t time = 0; time < 70; ++time) {
                const std::string text = prmTable::prmStringRevTime(type, room, time);
                bool ok = false;
                const auto wide = u16(text);
                const uint32_t back = prmTable::textValue(106, wide.data(), &ok, type, room);
                ASSERT_TRUE(ok) << text;
                // Equal texts (short times in small rooms) read as the first of them.
                EXPECT_EQ(prmTable::prmStringRevTime(type, room, back), text);
                EXPECT_LE(back, time);
            }
        }
    }
    bool ok = false;
    const auto between = u16("2.58");
    EXPECT_EQ(prmTable::prmValueRevTime(106, between.data(), &ok, 0, 30), 23u);
    EXPECT_TRUE(ok);
    const auto beyond = u16("99");
    EXPECT_EQ(prmTable::prmValueRevTime(106, beyond.data(), &ok, 0, 30), 69u);
    const auto word = u16("long");
    EXPECT_EQ(prmTable::prmValueRevTime(106, word.data(), &ok, 0, 30), 0u);
    EXPECT_FALSE(ok);
}

TEST(PrmTextTest, DisplayStringsUseTheInfinitySign) {
    EXPECT_EQ(takeOLE(prmTable::createOLEString("-INF")), (std::vector<uint16_t>{'-', 0x221E, 0}));
    EXPECT_EQ(takeOLE(prmTable::createOLEString("-inf")), (std::vector<uint16_t>{'-', 0x221E, 0}));
    EXPECT_EQ(takeOLE(prmTable::createOLEString("INF")), (std::vector<uint16_t>{0x221E, 0}));
    EXPECT_EQ(takeOLE(prmTable::createOLEString("-12.50")), u16("-12.50"));
    EXPECT_EQ(takeOLE(prmTable::createOLEString("")), (std::vector<uint16_t>{0}));
    // Bytes are widened one by one (names of morph systems are 8-bit).
    EXPECT_EQ(takeOLE(prmTable::createOLEString("caf\xE9")), (std::vector<uint16_t>{'c', 'a', 'f', 0xE9, 0}));
}

TEST(PrmNumberTest, ReadsOnlyDecimalNumbers) {
    struct Case {
        const char* text;
        bool isNumber;
        double value;
    } const cases[] = {
        {"2.24k", true, 2240.0}, {"-12.5", true, -12.5}, {"+3", true, 3}, {".5", true, 0.5},
        {"1e3", true, 1000}, {"12 dB", true, 12}, {"0.00", true, 0}, {"0", true, 0}, {"-0", false, 0},
        {"inf", false, 0}, {"nan", false, 0}, {"0x10", false, 0}, {"k", false, 0}, {"", false, 0},
        {"1e999", false, 0}, {"abc", false, 0}, {"L5", false, 0}, {"1/2", true, 1},
    };
    for (const Case& c : cases) {
        const XJ::TextNumber n = XJ::readNumber(c.text);
        EXPECT_EQ(n.isNumber, c.isNumber) << c.text;
        EXPECT_DOUBLE_EQ(n.value, c.value) << c.text;
    }
}

// Builds a decimal-comma locale into a private folder, so the test does not
// depend on what the machine has installed.
class CommaLocaleTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string out = dir_.path() + "/de_DE.UTF-8";
        const std::string cmd = "localedef -i de_DE -f UTF-8 '" + out + "' >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0) {
            GTEST_SKIP() << "localedef cannot build de_DE";
        }
        setenv("LOCPATH", dir_.path().c_str(), 1);
        if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
            GTEST_SKIP() << "de_DE.UTF-8 not loadable";
        }
        ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    }
    void TearDown() override {
        std::setlocale(LC_ALL, "C");
        unsetenv("LOCPATH");
    }
    TempDir dir_;
};

TEST_F(CommaLocaleTest, NumbersStayInTheCLocale) {
    EXPECT_EQ(textOf(16, 58), "-12.50");
    EXPECT_EQ(textOf(106, 23, 0, 29), "2.51");
    EXPECT_EQ(textOf(93, 1), "0.53");
    bool ok = false;
    const auto text = u16("-12.5");
    EXPECT_EQ(prmTable::textValue(16, text.data(), &ok, 0, 30), 58u);
    EXPECT_TRUE(ok);
    const auto comma = u16("-12,5");  // reads as -12
    EXPECT_EQ(prmTable::textValue(16, comma.data(), &ok, 0, 30), 59u);
}

}  // namespace
