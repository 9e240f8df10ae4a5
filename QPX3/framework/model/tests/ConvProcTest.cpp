/*
 * Checks the value, text and item conversions against fixed answers. In the two table tests each
 * row holds a function pointer with its input and expected result, so one loop can call every
 * procedure through a shared signature and print the row's label or value when it fails. The item
 * conversions are called directly, ending with a round trip over four items.
 */
#include "framework/model/YConvProc.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The limits lo and hi go to proc as its second and third arguments. A tolerance of 0 demands the
// exact float.
struct ValueCase {
    const char* what;
    float (*proc)(float, float, float);
    float value, lo, hi, expected, tolerance;
};

TEST(ConvProc, ValueProcedures)
{
    // Over -12..12 the short conversion of 0.53 is -12 + 0.53 * 24 = 0.72, which rounds to 1. The
    // speed rows pass 0 for both limits and fit 10^(2v - 1), so 0.75 gives 10^0.5. The bi row
    // feeds the forward result straight back, so it pins the round trip and not the value in
    // between.
    const ValueCase cases[] = {
        {"short: 0.5 -> 0", ShortConvQPXtoYLIB, 0.5f, -12, 12, 0, 0},
        {"short: 0.51 (0.24) -> 0", ShortConvQPXtoYLIB, 0.51f, -12, 12, 0, 0},
        {"short: 0.52 (0.48) -> 0", ShortConvQPXtoYLIB, 0.52f, -12, 12, 0, 0},
        {"short: 0.53 (0.72) -> 1", ShortConvQPXtoYLIB, 0.53f, -12, 12, 1, 0},
        {"short: 0 truncates", ShortConvQPXtoYLIB, 0.0f, -12.7f, 12, -12, 0},
        {"short: rounds away from zero", ShortConvQPXtoYLIB, 0.01f, -12, 12, -12, 0},
        {"int32: 0.25 -> -5", Int32ConvQPXtoYLIB, 0.25f, -10, 10, -5, 0},
        {"int32: -5.5 rounds to -6", Int32ConvQPXtoYLIB, 0.225f, -10, 10, -6, 0},
        {"linear", LinearConvQPXtoYLIB, 0.25f, -10, 10, -5, 1e-6f},
        {"linear back", LinearConvYLIBtoQPX, -5, -10, 10, 0.25f, 1e-6f},
        {"log: geometric middle", LogConvQPXtoYLIB, 0.5f, 20, 20000, 632.456f, 0.01f},
        {"log back", LogConvYLIBtoQPX, 632.456f, 20, 20000, 0.5f, 1e-5f},
        {"log back of 0", LogConvYLIBtoQPX, 0, 20, 20000, 0, 0},
        {"speed 0.75", ToSpeedConvQPXtoYLIB, 0.75f, 0, 0, 3.16228f, 1e-4f},
        {"speed 0 -> 0.1", ToSpeedConvQPXtoYLIB, 0.0f, 0, 0, 0.1f, 1e-6f},
        {"speed back", ToSpeedConvYLIBtoQPX, 10.0f, 0, 0, 1.0f, 1e-6f},
        {"stone 1 -> hi", ToSStoneSpeedConvQPXtoYLIB, 1.0f, 0.5f, 50, 50, 1e-3f},
        {"stone back", ToSStoneSpeedConvYLIBtoQPX, 50, 0.5f, 50, 1, 1e-5f},
        {"bi 0.5 round trip", ToBiSpeedConvYLIBtoQPX, ToBiSpeedConvQPXtoYLIB(0.5f, 1, 100), 1, 100, 0.5f, 1e-5f},
    };
    for (const ValueCase& c : cases)
        EXPECT_NEAR(c.proc(c.value, c.lo, c.hi), c.expected, c.tolerance) << c.what;
}

struct TextCase {
    void (*proc)(float, char*);
    float value;
    const char* expected;
};

TEST(ConvProc, TextProcedures)
{
    // The integer formats drop the fraction, so -7.9 prints as -7. For the last row 70000 - 65536
    // leaves 4464.
    const TextCase cases[] = {
        {Float2Str10_3_Vol, -54.0f, "[]"},
        {Float2Str10_3_Vol, -53.999f, "   -53.999"},
        {Float2Str5_2_Bix10, 0.5f, " 5.50"},
        {Float2Str10_3_Bix10, 1.0f, "    10.000"},
        {Float2Str5_2_x10, 0.25f, " 2.50"},
        {Float2Str10_3_x10, 0.5f, "     5.000"},
        {Float2Str5_3, 1.5f, "1.500"},
        {Float2Str5_1, 2.25f, "  2.2"},
        {Float2Str5_2, -1.5f, "-1.50"},
        {Float2Str6_2, 3.0f, "  3.00"},
        {Float2Str10_2, 12.5f, "     12.50"},
        {Float2Str10_3, 0.125f, "     0.125"},
        {Float2StrInt32, -7.9f, "-7"},
        {Float2StrShort2_, 5.7f, " 5"},
        {Float2StrShort3_0, 7.0f, "007"},
        {Float2StrShort, 70000.0f, "4464"}, // narrowed to 16 bits
    };
    for (const TextCase& c : cases) {
        // The procedures receive no buffer length, so the array is far larger than the longest
        // expected text.
        char text[256] = {};
        c.proc(c.value, text);
        EXPECT_EQ(std::string(text), c.expected) << c.value;
    }
}

TEST(ConvProc, Items)
{
    // A resolution of 0.25 stands for four items, numbered 0 to 3, so the top of the range must
    // stay on item 3 and not become 4.
    EXPECT_EQ(FloatToItemized(1.0f, 0.25f), 3);
    EXPECT_EQ(FloatToItemized(0.5f, 1.0f), 0);
    EXPECT_EQ(FloatToItemized(0.5f, 0.0f), 0);
    EXPECT_EQ(FloatToItemized(-1.0f, 0.25f), 0);
    EXPECT_FLOAT_EQ(ItemizedToFloat(7, 0.25f), 1.0f);
    EXPECT_FLOAT_EQ(ItemizedToFloat(-1, 0.25f), 0.0f);
    for (long k = 0; k < 4; ++k)
        EXPECT_EQ(FloatToItemized(ItemizedToFloat(k, 0.25f), 0.25f), k);
}

} // namespace
