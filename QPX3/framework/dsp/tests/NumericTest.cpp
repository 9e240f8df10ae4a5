/*
 * Checks the numeric helpers, the CFREXP float splitter and the CLOG_LIN logarithm and power
 * against fixed values or the standard library. Integer and power-of-two results are mostly
 * compared exactly, table results within a tolerance. Each test builds what it needs, so they
 * share no state and can run in any order.
 */
#include "framework/dsp/numeric.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

TEST(Numeric, SampleRateFamilies)
{
    // The cases pin the switch from 1 to 2 between 65066 and 65067, and that a NaN rate gets 3.
    const struct {
        float fs;
        int id;
    } cases[] = {{44100.0f, 0}, {48000.0f, 1}, {65066.0f, 1}, {65067.0f, 2}, {88200.0f, 2}, {96000.0f, 3}, {192000.0f, 3},
                 {NAN, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(getFSid(c.fs), c.id) << c.fs;
}

TEST(Numeric, ValueMappings)
{
    EXPECT_EQ(float2int(1.0f, 8), 7);
    EXPECT_EQ(float2int(0.5f, 8), 4);
    // -0.2 * 8 is -1.6, so the expected -1 means truncation toward zero; a floor would give -2.
    EXPECT_EQ(float2int(-0.2f, 8), -1);
    EXPECT_FLOAT_EQ(float2lin(0.25f, 10.0f, 20.0f), 12.5f);
    // 10^(-60 * 0.5 / 20) is 0.031623; taking off 0.001 and dividing by 0.999 makes 0.030653. That
    // correction lets the curve meet 0 and 1 at its ends.
    EXPECT_NEAR(float2expz(0.5f, 60.0f), 0.030653f, 1e-6);
    EXPECT_FLOAT_EQ(float2expz(0.0f, 60.0f), 0.0f);
    EXPECT_FLOAT_EQ(float2expz(1.0f, 60.0f), 1.0f);
    EXPECT_EQ(ExpLinCoef(0.0f), std::ldexp(1.0f, -16));
    EXPECT_EQ(ExpLinCoef(0.5f), std::ldexp(1.0f, -8));
    // 0.53125 is halfway from 8/16 to 9/16, so the result is halfway between 2^-8 and 2^-7 on a
    // straight line.
    EXPECT_EQ(ExpLinCoef(0.53125f), 1.5f * std::ldexp(1.0f, -8));
    EXPECT_EQ(ExpLinCoef(2.0f), 1.0f);
    EXPECT_EQ(ExpLinCoef(-1.0f), 0.0f);
}

TEST(Numeric, GetMemAnswersABlock)
{
    void* p = GetMem(16);
    ASSERT_NE(p, nullptr);
    ReleaseMem(p);
    void* empty = GetMem(0);
    EXPECT_NE(empty, nullptr);
    ReleaseMem(empty);
}

TEST(Frexp, DecomposesNativeFloats)
{
    CFREXP f;
    short e = 99;
    EXPECT_EQ(f.kfrexp(1.0f, &e), 0);
    EXPECT_EQ(e, 0);
    // The fraction leaves out the leading 1 and counts in units of 2^-23: 0.5 * 2^23 is 2^22, with
    // the sign of the input.
    EXPECT_EQ(f.kfrexp(-3.0f, &e), -(1L << 22)); // 1.5 * 2^1
    EXPECT_EQ(e, 1);
    EXPECT_EQ(f.kldexp(0, 0), 1.0f);
    EXPECT_EQ(f.kldexp(-(1L << 22), 1), -3.0f);
    EXPECT_EQ(f.kldexp(0, -3), 0.125f);
    const long fraction = f.kfrexp(0.7f, &e);
    const float back = f.kldexp(fraction, e);
    EXPECT_EQ(back, 0.7f);
    unsigned char bytes[4] = {1, 2, 3, 4};
    CFREXP::unix2float(bytes);
    EXPECT_EQ(bytes[0], 4);
    CFREXP::unix2float(bytes);
    EXPECT_EQ(std::memcmp(bytes, "\x01\x02\x03\x04", 4), 0);
}

TEST(LogLin, TableLogarithmAndPower)
{
    CLOG_LIN t;
    for (float x : {0.001f, 0.5f, 1.0f, 2.0f, 10.0f, 12345.0f})
        EXPECT_NEAR(t.log10(x), std::log10(x), 2e-6) << x;
    for (float x : {-3.0f, -0.5f, 0.0f, 0.3f, 2.0f})
        EXPECT_NEAR(t.pow10(x) / std::pow(10.0f, x), 1.0f, 2e-6) << x;
    EXPECT_NEAR(t.ipow(2.0f, 10.0f), 1024.0f, 0.01f);
    // Just below a power of two the interpolation reaches into the next octave.
    EXPECT_NEAR(t.pow10(std::log10(2.0f) * 3.0f - 1e-7f), 8.0f, 1e-4f);
    EXPECT_NEAR(t.log10(std::nextafter(2.0f, 0.0f)), std::log10(2.0f), 1e-6f);
}

} // namespace
