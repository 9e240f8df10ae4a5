// Value conversions and display texts of the reverb's parameters.
#include "AurelIdentity.h"
#include "ReverbConv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// The conversion gets no buffer length, so its text and the closing zero must fit into 256
// characters. The result is returned as a std::string, which lets EXPECT_EQ compare characters and
// not pointers.
std::string text(void (*proc)(float, char*), float v)
{
    char buf[256] = {};
    proc(v, buf);
    return buf;
}

} // namespace

TEST(ReverbConv, DisplayTexts)
{
    struct Case {
        const char* what;
        void (*proc)(float, char*);
        float value;
        const char* text;
    };
    // The values sit on both sides of each switch in format and each limit. Leading spaces are
    // part of the expected text: "  20Hz", " 20kHz" and "8.0kHz" all take six characters. Mix runs
    // from 1 and not from 0, so 64 gives (64 - 1) / 126 = 50%. An all-pass coefficient is stored
    // as 1000 + 1000 * c, so 1500 shows 0.500, and an all-pass delay is stored in hundredths of a
    // millisecond.
    const Case cases[] = {
        {"below 1 s: three decimals", Float2RevTimeStr, 0.999f, "0.999s"},
        {"at 1 s: two decimals", Float2RevTimeStr, 1.0f, "1.00s"},
        {"below 10 s", Float2RevTimeStr, 9.99f, "9.99s"},
        {"at 10 s: one decimal", Float2RevTimeStr, 10.0f, "10.0s"},
        {"Reverb Time index 0", Float2RevTimeIndexStr, 0, "0.300s"},
        {"Reverb Time index 69", Float2RevTimeIndexStr, 69, "30.0s"},
        {"Reverb Time index beyond", Float2RevTimeIndexStr, 300, "30.0s"},
        {"initial delay 0", Float2InitDlyStr, 0, "0.1ms"},
        {"initial delay 127", Float2InitDlyStr, 127, "200.0ms"},
        {"HPF 0", Float2HPFStr, 0, "  20Hz"},
        {"HPF limited to 52", Float2HPFStr, 60, "8.0kHz"},
        {"LPF limited to 34", Float2LPFStr, 0, "1.0kHz"},
        {"LPF 60", Float2LPFStr, 60, " 20kHz"},
        {"Low Freq limited to 1", Float2LowFreqStr, 0, "  22Hz"},
        {"Low Freq 59", Float2LowFreqStr, 100, " 18kHz"},
        {"Mix 1", Float2MixStr, 1, "  0%"},
        {"Mix 64", Float2MixStr, 64, " 50%"},
        {"Mix 127", Float2MixStr, 127, "100%"},
        {"ratio", Float2RatioStr, 14, "1.4"},
        {"type 1", Float2TypeStr, 1, "Room"},
        {"type 2", Float2TypeStr, 2, "Plate"},
        {"type other", Float2TypeStr, 7, "Hall"},
        {"all-pass coefficient", Float2ApfStr, 1500, "0.500"},
        {"all-pass delay", Float2ApfDStr, 1234.6f, "12.35ms"},
        {"all-pass delay for typing", Float2ApfDStr_InputConv, 1234.6f, "12.35"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, text(c.proc, c.value)) << c.what;
}

TEST(ReverbConv, FrequencyAndDelayToIndex)
{
    struct Case {
        const char* what;
        float (*conv)(float);
        float in;
        float index;
    };
    // A frequency goes to the nearer entry on a logarithmic scale: the border between 20 and 22 Hz
    // is sqrt(20 * 22) = 20.98 Hz, so 20.9 gives 0 and 21.0 gives 1. The plain conversions return
    // one past the last index for values beyond their table (61 and 128), and the per-parameter
    // ones limit that to their own range.
    const Case cases[] = {
        {"20 Hz and below", ConvDisptoYLIB_Freq, 10.0f, 0},
        {"20.9 Hz: below the geometric mean of 20 and 22", ConvDisptoYLIB_Freq, 20.9f, 0},
        {"21 Hz: above it", ConvDisptoYLIB_Freq, 21.0f, 1},
        {"exact entry", ConvDisptoYLIB_Freq, 1000.0f, 34},
        {"25 kHz: past the table", ConvDisptoYLIB_Freq, 25000.0f, 61},
        {"LPF limits 61 to 60", ConvDisptoYLIB_LPF, 25000.0f, 60},
        {"LPF limits to 34", ConvDisptoYLIB_LPF, 100.0f, 34},
        {"HPF limits to 52", ConvDisptoYLIB_HPF, 20000.0f, 52},
        {"Low Freq limits to 1", ConvDisptoYLIB_LowFreq, 20.0f, 1},
        {"Low Freq limits to 59", ConvDisptoYLIB_LowFreq, 20000.0f, 59},
        {"initial delay 0.1 ms", ConvDisptoYLIB_InitDly, 0.1f, 0},
        {"initial delay 200 ms", ConvDisptoYLIB_InitDly, 200.0f, 127},
        {"initial delay beyond", ConvDisptoYLIBInitDelay, 300.0f, 128},
        {"initial delay limited", ConvDisptoYLIB_InitDly, 300.0f, 127},
    };
    // Indices are small whole numbers, which a float holds exactly, so an exact comparison is
    // right here.
    for (const Case& c : cases)
        EXPECT_EQ(c.index, c.conv(c.in)) << c.what;
}

TEST(ReverbConv, ActualReverbTimeFollowsRoomSize)
{
    // The arguments are type, room size and time index. At the reference size, 30 for the hall,
    // the table value comes back unscaled.
    EXPECT_FLOAT_EQ(ReverbTimeTable[23], GetActualReverbTime(0, 30, 23));
    // One size step away from the reference changes the time by 3.5%, rounded to whole
    // milliseconds: 2.6 s becomes 2.691 s at size 31 and 2.509 s at size 29.
    EXPECT_FLOAT_EQ(float(std::trunc(2.6f * 1.035f * 1000.0f + 0.5f)) * 0.001f, GetActualReverbTime(0, 31, 23));
    EXPECT_FLOAT_EQ(float(std::trunc(2.6f * 0.965f * 1000.0f + 0.5f)) * 0.001f, GetActualReverbTime(0, 29, 23));
    EXPECT_FLOAT_EQ(0.3f, GetActualReverbTime(1, 19, 0)) << "room reference 19";
    EXPECT_FLOAT_EQ(0.3f, GetActualReverbTime(2, 15, 0)) << "plate reference 15";
    EXPECT_FLOAT_EQ(30.0f, GetActualReverbTime(0, 30, 500)) << "a stray index reads the last row";
    EXPECT_FLOAT_EQ(0.3f, GetActualReverbTime(0, 30, -4));
}

TEST(ReverbConv, CoordinateHelpers)
{
    EXPECT_DOUBLE_EQ(5.0, RealToReal(0.5, 0, 1, 0, 10));
    // 1 of 0..4 lands on 2.5 of 0..10, the tie that shows the rounding rule.
    EXPECT_EQ(3, IntToInt(1, 0, 4, 0, 10)) << "2.5 rounds away from zero";
    // The input lies below its source range and is not limited: -0.25 maps to -2.5, which rounds
    // to -3.
    EXPECT_EQ(-3, RealToInt(-0.25, 0, 1, 0, 10));
    // 100 is one decade above 10 on a scale of two decades, so it maps to 1 of 0..2; the next
    // check goes the opposite way.
    EXPECT_NEAR(1.0, LogToReal(100, 10, 1000, 0, 2), 1e-12);
    EXPECT_NEAR(100.0, RealToLog(1, 0, 2, 10, 1000), 1e-9);
    EXPECT_NEAR(0.3f, ConvYLIBtoDisp_RevTime(0), 1e-6);
    EXPECT_NEAR(30.0f, ConvYLIBtoDisp_RevTime(69), 1e-4);
    // 100 s is longer than the last table row of 30 s, so the last index is returned.
    EXPECT_EQ(69.0f, ConvDisptoYLIB_RevTime(100.0f));
    EXPECT_EQ(2500.0f, ApfInputToYLIB(1.5f));
}

// The tests link the room build's identity.
TEST(ReverbBuild, RoomIdentity)
{
    EXPECT_STREQ("Aurel Room", Get_QRP_PLUGIN_NAME());
    EXPECT_STREQ("64vr", Get_QRP_PLUGIN_ID_STRING());
    // The number holds the four characters of the ID string, first character in the highest byte:
    // 0x36 '6', 0x34 '4', 0x76 'v', 0x72 'r'.
    EXPECT_EQ(0x36347672, Get_QRP_PLUGIN_ID());
    EXPECT_EQ(12, Get_kNumParams());
    EXPECT_EQ(6, Get_kNumPrograms());
    EXPECT_EQ(0, Get_kNumVuChannels());
    // The same type number that Float2TypeStr shows as "Room".
    EXPECT_EQ(1, Get_AurelReverbType());
    EXPECT_STREQ("Fx|Reverb", Get_QRP_QPX_SUBCATEGORY());
    const std::string id = Get_QRP_MAC_BUNDLE_ID();
    // Only the last 22 characters are compared, so the part of the ID before them may differ.
    EXPECT_EQ(".QPX3.ZQ640-Aurel_ROOM", id.substr(id.size() - 22));
}
