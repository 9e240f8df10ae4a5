/*
 * Converts parameter values between the normalised 0..1 scale and plain ranges, formats plain
 * values as text, and maps item numbers to and from 0..1. The range conversions come in pairs of a
 * forward curve and its inverse, sharing the signature (value, lo, hi) so that they can stand in a
 * table. Integer results and integer texts go through TruncToInt64, which gives NaN and huge
 * values a defined result. Nothing is kept between calls.
 */
#include "framework/model/YConvProc.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

const int kTextSize = 256;

// Truncation toward zero without undefined behaviour for NaN or huge values.
int64_t TruncToInt64(double x)
{
    // NaN is the only value that is unequal to itself.
    if (!(x == x))
        return 0;
    // The bound is 2^63, one above INT64_MAX, which a double cannot hold exactly; >= therefore
    // catches the first value that would not fit.
    if (x >= 9.2233720368547758e18)
        return INT64_MAX;
    if (x <= -9.2233720368547758e18)
        return INT64_MIN;
    return int64_t(x);
}

// Keeps the low 16 bits instead of clamping, so 40000 becomes -25536.
int16_t NarrowToShort(double x)
{
    return int16_t(uint16_t(uint64_t(TruncToInt64(x))));
}

double RoundHalfAway(double x)
{
    return x < 0 ? x - 0.5 : x + 0.5;
}

} // namespace

float LinearConvQPXtoYLIB(float v, float lo, float hi)
{
    return (hi - lo) * v + lo;
}

float LinearConvYLIBtoQPX(float y, float lo, float hi)
{
    return (y - lo) / (hi - lo);
}

float ShortConvQPXtoYLIB(float v, float lo, float hi)
{
    const float x = (hi - lo) * v + lo;
    // At exactly 0 the minimum is truncated, not rounded: lo = 1.7 gives 1 here, but 2 for a tiny
    // positive v.
    if (v == 0.0f)
        return float(NarrowToShort(x));
    return float(NarrowToShort(RoundHalfAway(x)));
}

float ShortConvYLIBtoQPX(float y, float lo, float hi)
{
    return (y - lo) / (hi - lo);
}

float Int32ConvQPXtoYLIB(float v, float lo, float hi)
{
    const float x = (hi - lo) * v + lo;
    return float(TruncToInt64(RoundHalfAway(double(x))));
}

float Int32ConvYLIBtoQPX(float y, float lo, float hi)
{
    return (y - lo) / (hi - lo);
}

// ln(hi / lo) is taken in single precision, the rest in double.
float LogConvQPXtoYLIB(float v, float lo, float hi)
{
    // Equal steps of v multiply the result by equal factors: for 20..20000, v = 0.5 gives about
    // 632. lo and hi must be nonzero and of the same sign.
    const float range = std::log(hi / lo);
    return float(double(lo) * std::exp(double(v) * double(range)));
}

float LogConvYLIBtoQPX(float y, float lo, float hi)
{
    // The logarithm has no finite value here, so the bottom of the scale is returned.
    if (y <= 0.0f)
        return 0.0f;
    const float inv = 1.0f / lo;
    const float range = std::log(hi * inv);
    return float(std::log(double(y * inv)) / double(range));
}

// The range arguments are ignored: 0, 0.5 and 1 always give 0.1, 1 and 10.
float ToSpeedConvQPXtoYLIB(float v, float, float)
{
    return float(std::pow(10.0, (double(v) - 0.5) * 2.0));
}

float ToSpeedConvYLIBtoQPX(float y, float, float)
{
    return float(0.5 * std::log(double(y)) / std::log(10.0) + 0.5);
}

// A logarithmic curve with v bent by a power above 1, which keeps the lower half slower: for
// 1..100, v = 0.5 gives about 7.8 instead of 10.
float ToSStoneSpeedConvQPXtoYLIB(float v, float lo, float hi)
{
    const float range = std::log(hi / lo);
    return float(double(lo) * std::exp(std::pow(double(v), 1.164) * double(range)));
}

float ToSStoneSpeedConvYLIBtoQPX(float y, float lo, float hi)
{
    const float range = std::log(hi / lo);
    // The exponent is 1 / 1.164, undoing the forward curve. With hi above lo, y must not be below
    // lo, or the power of a negative number gives NaN.
    return float(std::pow(std::log(double(y) / double(lo)) / double(range), 0.859106529209622));
}

float ToBiSpeedConvQPXtoYLIB(float v, float lo, float hi)
{
    const float range = std::log(hi / lo);
    // The power below 1 bends the other way: for 1..100, v = 0.5 gives about 18.8. The inverse
    // uses 1 / 0.65.
    return float(double(lo) * std::exp(std::pow(double(v), 0.65) * double(range)));
}

float ToBiSpeedConvYLIBtoQPX(float y, float lo, float hi)
{
    const float range = std::log(hi / lo);
    return float(std::pow(std::log(double(y) / double(lo)) / double(range), 1.5384615384615383));
}

void Float2Str10_3_Vol(float value, char* text)
{
    // The bottom of a volume range reads as "off".
    if (value == -54.0f)
        std::snprintf(text, kTextSize, "[]");
    else
        std::snprintf(text, kTextSize, "%10.3f", double(value));
}

void Float2Str5_2_Bix10(float value, char* text)
{
    // Shows 0..1 as 1..10, so 0.5 reads " 5.50".
    std::snprintf(text, kTextSize, "%5.2f", double(value) * 9.0 + 1.0);
}

void Float2Str10_3_Bix10(float value, char* text)
{
    std::snprintf(text, kTextSize, "%10.3f", double(value) * 9.0 + 1.0);
}

void Float2Str5_2_x10(float value, char* text)
{
    std::snprintf(text, kTextSize, "%5.2f", double(value * 10.0f));
}

void Float2Str10_3_x10(float value, char* text)
{
    std::snprintf(text, kTextSize, "%10.3f", double(value * 10.0f));
}

void Float2Str5_3(float value, char* text)
{
    std::snprintf(text, kTextSize, "%5.3f", double(value));
}

void Float2Str5_1(float value, char* text)
{
    std::snprintf(text, kTextSize, "%5.1f", double(value));
}

void Float2Str5_2(float value, char* text)
{
    std::snprintf(text, kTextSize, "%5.2f", double(value));
}

void Float2Str6_2(float value, char* text)
{
    std::snprintf(text, kTextSize, "%6.2f", double(value));
}

void Float2Str10_2(float value, char* text)
{
    std::snprintf(text, kTextSize, "%10.2f", double(value));
}

void Float2Str10_3(float value, char* text)
{
    std::snprintf(text, kTextSize, "%10.3f", double(value));
}

void Float2StrInt32(float value, char* text)
{
    std::snprintf(text, kTextSize, "%ld", long(TruncToInt64(value)));
}

void Float2StrShort2_(float value, char* text)
{
    std::snprintf(text, kTextSize, "%2d", int(NarrowToShort(value)));
}

void Float2StrShort3_0(float value, char* text)
{
    // Zero-padded to three characters including a sign: 7 reads "007" and -7 reads "-07".
    std::snprintf(text, kTextSize, "%03d", int(NarrowToShort(value)));
}

void Float2StrShort(float value, char* text)
{
    std::snprintf(text, kTextSize, "%d", int(NarrowToShort(value)));
}

namespace {

long ItemCount(float resolution)
{
    // A resolution of 0.25 gives 4.5, truncated to 4 items.
    return long(TruncToInt64(1.0f / resolution + 0.5f));
}

} // namespace

long FloatToItemized(float value, float resolution)
{
    if (resolution <= 0.0f)
        return 0;
    const long n = ItemCount(resolution);
    if (n <= 1)
        return 0;
    // Splits 0..1 into n equal bands. With n = 4, 0.5 gives item 2, while 1.0 gives 4 and is
    // clamped to 3.
    long k = long(TruncToInt64(float(n) * value));
    if (k < 0)
        k = 0;
    if (k > n - 1)
        k = n - 1;
    return k;
}

float ItemizedToFloat(long item, float resolution)
{
    if (resolution <= 0.0f)
        return 0.0f;
    const long n = ItemCount(resolution);
    // Also keeps the division by n - 1 below from dividing by zero.
    if (n <= 1)
        return 0.0f;
    // Items spread over the full range, so with n = 4 item 2 becomes 0.667. FloatToItemized takes
    // that back to 2, since 0.667 * 4 is 2.67.
    float v = float(item) / float(n - 1);
    if (v < 0.0f)
        v = 0.0f;
    if (v > 1.0f)
        v = 1.0f;
    return v;
}
