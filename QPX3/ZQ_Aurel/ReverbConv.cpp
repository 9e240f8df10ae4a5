/*
 * Turns stored parameter indices into seconds, milliseconds, hertz or text, and finds the index
 * for a typed value. Towards the display, index16 truncates and limits the value before it selects
 * a table entry. The other way, nearest searches the same tables and the caller limits its result
 * to the parameter's own range. Reverb time uses a logarithmic formula for typed values but
 * ReverbTimeTable for its index text. The text functions build on these conversions and write to a
 * buffer the caller owns.
 */
#include "ReverbConv.h"

#include "Source/DMO/sfxbase/UpCmnTbl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// The header's extern declaration gives this pointer external linkage; a const at namespace scope
// would otherwise be private to its source file.
const uint16_t* const InitialDelayTable = up_tDly200;

const float* const FilterCutoffTable = t_Hz;

// The searches stop at these counts, so a shorter list would be read past its end.
static_assert(int(kInitialDelayCount) == int(kUpDly200Count) && int(kFilterCutoffCount) == int(kUpHzCount),
              "the display tables are the calculator's lists");

namespace {

const size_t kText = 256;

// Halves move away from zero: 2.5 gives 3 and -2.5 gives -3.
int64_t roundAway(double x)
{
    return int64_t(x < 0 ? -std::floor(-x + 0.5) : std::floor(x + 0.5));
}

// The argument truncated to 16 bits and limited to lo..hi.
int index16(float v, int lo, int hi)
{
    // Limiting before the cast keeps the conversion to int16_t defined; NaN becomes 0.
    const float c = std::max(-32768.0f, std::min(32767.0f, std::isnan(v) ? 0.0f : v));
    return std::max(lo, std::min(hi, int(int16_t(c))));
}

// Nearest entry of an ascending table: the first i with table[i] >= x;
// count when none; 0 for i = 0; i when x lies above the geometric mean of
// the two neighbours, else i - 1.
template <typename Get>
int nearest(float x, int count, Get table)
{
    int i = 0;
    // The negated comparison is also true for NaN, which therefore runs to count.
    while (i < count && !(table(i) >= x))
        ++i;
    if (i == count)
        return count;
    if (i == 0)
        return 0;
    // Same test as x * x > table(i) * table(i - 1): between 100 and 200, 141 picks the lower entry
    // and 142 the upper.
    return x / table(i) > table(i - 1) / x ? i : i - 1;
}

void frequencyText(float f, char* text)
{
    if (f < 1000.0f)
        std::snprintf(text, kText, "%4dHz", int(f));
    else if (f < 10000.0f)
        std::snprintf(text, kText, "%3.1fkHz", double(f / 1000.0f));
    else
        std::snprintf(text, kText, "%3dkHz", int(f / 1000.0f));
}

} // namespace

// Linear map of a..b onto c..d without limiting, so x outside a..b extrapolates; a and b must
// differ.
double RealToReal(double x, double a, double b, double c, double d)
{
    return (d - c) * (x - a) / (b - a) + c;
}

double IntToReal(int64_t x, int64_t a, int64_t b, double c, double d)
{
    return c + double(x - a) / double(b - a) * (d - c);
}

int64_t RealToInt(double x, double a, double b, int64_t c, int64_t d)
{
    return roundAway(double(d - c) * (x - a) / (b - a) + double(c));
}

int64_t IntToInt(int64_t x, int64_t a, int64_t b, int64_t c, int64_t d)
{
    return roundAway(double(d - c) * double(x - a) / double(b - a) + double(c));
}

// Inverse of RealToLog: x = a gives c, x = b gives d. The ratios x / a and b / a must be positive.
double LogToReal(double x, double a, double b, double c, double d)
{
    return c + std::log(x / a) / (std::log(b / a) / (d - c));
}

int64_t LogToInt(double x, double a, double b, int64_t c, int64_t d)
{
    return roundAway(LogToReal(x, a, b, double(c), double(d)));
}

double RealToLog(double x, double a, double b, double c, double d)
{
    return c * std::exp(std::log(d / c) / (b - a) * (x - a));
}

double IntToLog(int64_t x, int64_t a, int64_t b, double c, double d)
{
    return RealToLog(double(x), double(a), double(b), c, d);
}

// For type 1, size 17 is two steps below 19, so the factor is 0.965 squared, about 0.931; size 21
// gives 1.035 squared, about 1.071.
float GetActualReverbTime(int16_t type, int16_t roomSize, int16_t index)
{
    const int16_t R = type == 1 ? 19 : type == 2 ? 15 : 30;
    const int16_t n = int16_t(R - roomSize);
    const float factor = float(n > 0 ? std::pow(0.965, n) : std::pow(1.035, -n));
    // Bounded: a stray index reads the last row.
    const int row = std::max(0, std::min(int(index), kRevTimeRows - 1));
    const float t = factor * ReverbTimeTable[row];
    return float(std::trunc(t * 1000.0f + 0.5f)) * 0.001f;
}

float ConvYLIBtoDisp_InitDly(float v)
{
    return float(InitialDelayTable[index16(v, 0, 127)]) * 0.1f;
}

float ConvYLIBtoDisp_HPF(float v)
{
    return FilterCutoffTable[index16(v, 0, 52)];
}

float ConvYLIBtoDisp_LPF(float v)
{
    return FilterCutoffTable[index16(v, 34, 60)];
}

float ConvYLIBtoDisp_LowFreq(float v)
{
    return FilterCutoffTable[index16(v, 1, 59)];
}

// Returns 61, one past the last index, for a frequency above the table or NaN; the three functions
// below limit it to their ranges.
float ConvDisptoYLIB_Freq(float hz)
{
    return float(nearest(hz, kFilterCutoffCount, [](int i) { return FilterCutoffTable[i]; }));
}

float ConvDisptoYLIB_LowFreq(float hz)
{
    return std::max(1.0f, std::min(59.0f, ConvDisptoYLIB_Freq(hz)));
}

float ConvDisptoYLIB_LPF(float hz)
{
    return std::max(34.0f, std::min(60.0f, ConvDisptoYLIB_Freq(hz)));
}

float ConvDisptoYLIB_HPF(float hz)
{
    return std::max(0.0f, std::min(52.0f, ConvDisptoYLIB_Freq(hz)));
}

float ConvDisptoYLIBInitDelay(float ms)
{
    return float(nearest(ms, kInitialDelayCount, [](int i) { return float(InitialDelayTable[i]) * 0.1f; }));
}

float ConvDisptoYLIB_InitDly(float ms)
{
    return std::max(0.0f, std::min(127.0f, ConvDisptoYLIBInitDelay(ms)));
}

// With 0.3..30 on 0..69, x = 1 gives i of about 18.04, hence 18. Zero gives minus infinity and a
// negative x NaN; both end at first.
float ConvDisptoYLIBExp(float x, float lo, float hi, float first, float last)
{
    const float i = first + std::log(x / lo) / (std::log(hi / lo) / (last - first));
    float r = std::trunc(i + 0.5f);
    if (std::isnan(r))
        r = first;
    return std::max(first, std::min(last, r));
}

// Rounds to a whole index before the exponential, so 18 gives about 0.997 on the reverb time
// scale, not exactly 1.
float ConvYLIBtoDispLog(float v, float lo, float hi, float first, float last)
{
    float i = std::trunc(v + 0.5f);
    i = std::max(first, std::min(last, std::isnan(i) ? first : i));
    return lo * std::exp((i - first) * std::log(hi / lo) / (last - first));
}

float ConvDisptoYLIB_RevTime(float x)
{
    return ConvDisptoYLIBExp(x, 0.3f, 30.0f, 0.0f, 69.0f);
}

float ConvYLIBtoDisp_RevTime(float v)
{
    return ConvYLIBtoDispLog(v, 0.3f, 30.0f, 0.0f, 69.0f);
}

// Float2ApfStr undoes this offset and scale: -0.25 is stored as 750 and shown as -0.250.
float ApfInputToYLIB(float x)
{
    return x * 1000.0f + 1000.0f;
}

float ApfDInputToYLIB(float x)
{
    return x * 100.0f;
}

void Float2RevTimeStr(float seconds, char* text)
{
    if (seconds < 1.0f)
        std::snprintf(text, kText, "%4.3fs", double(seconds));
    else if (seconds < 10.0f)
        std::snprintf(text, kText, "%4.2fs", double(seconds));
    else
        std::snprintf(text, kText, "%4.1fs", double(seconds));
}

// Adding 0.5 before index16 truncates rounds to the nearest row: 17.6 shows row 18. The delay and
// filter texts truncate instead.
void Float2RevTimeIndexStr(float value, char* text)
{
    Float2RevTimeStr(ReverbTimeTable[index16(value + 0.5f, 0, kRevTimeRows - 1)], text);
}

void Float2InitDlyStr(float value, char* text)
{
    std::snprintf(text, kText, "%3.1fms", double(ConvYLIBtoDisp_InitDly(value)));
}

void Float2HPFStr(float value, char* text)
{
    frequencyText(ConvYLIBtoDisp_HPF(value), text);
}

void Float2LPFStr(float value, char* text)
{
    frequencyText(ConvYLIBtoDisp_LPF(value), text);
}

void Float2LowFreqStr(float value, char* text)
{
    frequencyText(ConvYLIBtoDisp_LowFreq(value), text);
}

// 1 shows 0%, 64 shows 50% and 127 shows 100%; the int cast drops fractions.
void Float2MixStr(float value, char* text)
{
    const int i = index16(value, -32768, 32767);
    std::snprintf(text, kText, "%3d%%", int((i - 64) / 63.0 * 50.0 + 50.0));
}

// Values other than 1 and 2 show Hall, matching the fallback reference size of 30 in
// GetActualReverbTime.
void Float2TypeStr(float value, char* text)
{
    const int t = index16(value, -32768, 32767);
    std::snprintf(text, kText, "%s", t == 1 ? "Room" : t == 2 ? "Plate" : "Hall");
}

void Float2RatioStr(float value, char* text)
{
    std::snprintf(text, kText, "%.1f", index16(value, -32768, 32767) / 10.0);
}

void Float2ApfStr(float value, char* text)
{
    std::snprintf(text, kText, "%.3f", (index16(value, -32768, 32767) - 1000) / 1000.0);
}

// Rounds in double without index16, so it has no 16-bit limit; 1234 shows 12.34ms.
void Float2ApfDStr(float value, char* text)
{
    std::snprintf(text, kText, "%.2fms", std::trunc(double(value) + 0.5) / 100.0);
}

void Float2ApfDStr_InputConv(float value, char* text)
{
    std::snprintf(text, kText, "%.2f", std::trunc(double(value) + 0.5) / 100.0);
}
