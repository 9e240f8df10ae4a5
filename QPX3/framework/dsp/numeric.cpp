/*
 * Maps normalised control values to levels and indices, hands out memory that is never null, and
 * computes fast logarithms and powers from tables. CLOG_LIN works through CFREXP: a logarithm
 * splits the float into exponent and fraction and interpolates on the fraction, and a power does
 * the reverse. The constructors fill the tables and nothing writes to them afterwards, so the
 * const methods only read.
 */
#include "framework/dsp/numeric.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

void* GetMem(unsigned long size)
{
    // malloc(0) may return null, which would be mistaken for a lack of memory.
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw SMacException{-108};
    return p;
}

void ReleaseMem(void* p)
{
    std::free(p);
}

float float2lin(float x, float lo, float hi)
{
    return lo + x * (hi - lo);
}

int float2int(float x, int n)
{
    const float product = float(n) * x;
    // Out of int's range saturates rather than overflowing.
    int t;
    // NaN goes first because converting it to int is undefined. The limit 2147483647.0f rounds to
    // 2^31, so >= catches each float too large for int.
    if (!(product == product))
        t = 0;
    else if (product >= 2147483647.0f)
        t = 2147483647;
    else if (product <= -2147483648.0f)
        t = -2147483647 - 1;
    else
        t = int(product);
    // x = 1 would give n, one past the last index: with n = 4, 0.99 gives 3 and 1.0 gives 4,
    // lowered to 3.
    return t < n - 1 ? t : n - 1;
}

float float2expz(float x, float range)
{
    // Subtracting c, the level at x = 0, makes the curve start at exactly 0 and end at 1. With
    // range 40, c is 0.01 and x = 0.5 gives (0.1 - 0.01) / 0.99, about 0.091. range must not be 0.
    const float c = float(std::pow(10.0, -double(range) / 20.0));
    const float v = float(std::pow(10.0, double(range) * (double(x) - 1.0) / 20.0));
    return (v - c) / (1.0f - c);
}

namespace {

const float kPowersOfTwo[17] = {
    1.0f / 65536, 1.0f / 32768, 1.0f / 16384, 1.0f / 8192, 1.0f / 4096, 1.0f / 2048,
    1.0f / 1024,  1.0f / 512,   1.0f / 256,   1.0f / 128,  1.0f / 64,   1.0f / 32,
    1.0f / 16,    1.0f / 8,     1.0f / 4,     1.0f / 2,    1.0f,
};

uint32_t FloatBits(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof(bits));
    return bits;
}

float BitsFloat(uint32_t bits)
{
    float v;
    std::memcpy(&v, &bits, sizeof(v));
    return v;
}

} // namespace

float ExpLinCoef(float x)
{
    if (!(x >= 0.0f))
        return 0.0f;
    // Sixteen octaves, linear within each: x = 0.53125 gives y = 8.5 and 1.5 / 256. x = 0 gives 1
    // / 65536, not 0.
    const float y = x > 1.0f ? 16.0f : 16.0f * x;
    const int i = int(y);
    return (1.0f + (y - float(i))) * kPowersOfTwo[i];
}

int getFSid(float fs)
{
    // The limits are geometric means of neighbouring rates, such as sqrt(44100 * 48000).
    if (fs < 46008.69483043395f)
        return 0;
    if (fs < 65066.1202162846f)
        return 1;
    if (fs < 92017.3896608679f)
        return 2;
    return 3;
}

// ---- CFREXP ----

CFREXP::CFREXP() : exponentTable(static_cast<int16_t*>(GetMem(256 * sizeof(int16_t))))
{
    for (int i = 0; i < 256; ++i)
        exponentTable[i] = int16_t(i - 127);
}

CFREXP::~CFREXP()
{
    ReleaseMem(exponentTable);
}

long CFREXP::kfrexp(float v, short* e) const
{
    const uint32_t bits = FloatBits(v);
    const uint32_t biased = (bits >> 23) & 0xFF;
    if (e)
        *e = exponentTable[biased];
    // The implied leading 1 is left out: 1.5 gives 0x400000 with exponent 0.
    const long fraction = long(bits & 0x7FFFFF);
    return (bits & 0x80000000u) ? -fraction : fraction;
}

float CFREXP::kldexp(long m, short e) const
{
    const uint32_t biased = uint32_t((int(e) + 127) & 0xFF);
    const uint32_t magnitude = m < 0 ? uint32_t(0) - uint32_t(m) : uint32_t(m);
    uint32_t bits = (biased << 23) | (magnitude & 0x7FFFFF);
    if (m < 0)
        bits |= 0x80000000u;
    return BitsFloat(bits);
}

void CFREXP::unix2float(unsigned char* p)
{
    if (!p)
        return;
    unsigned char t = p[0];
    p[0] = p[3];
    p[3] = t;
    t = p[1];
    p[1] = p[2];
    p[2] = t;
}

// ---- CLOG_LIN ----

CLOG_LIN::CLOG_LIN() : logTable(nullptr), powerTable(nullptr)
{
    logTable = static_cast<float*>(GetMem(kTableSize * sizeof(float)));
    try {
        powerTable = static_cast<float*>(GetMem(kTableSize * sizeof(float)));
    } catch (...) {
        // The destructor does not run when a constructor throws, so the first table is freed here.
        ReleaseMem(logTable);
        throw;
    }
    for (int i = 0; i < kTableSize; ++i) {
        logTable[i] = float(std::log10(1.0 + double(i) / kTableSize));
        powerTable[i] = float(std::pow(2.0, double(i) / kTableSize));
    }
}

CLOG_LIN::~CLOG_LIN()
{
    ReleaseMem(logTable);
    ReleaseMem(powerTable);
}

float CLOG_LIN::log10(float x) const
{
    short e = 0;
    const long f = frexp.kfrexp(x, &e);
    const long magnitude = f < 0 ? -f : f;
    // The top 15 fraction bits pick the entry and the low 8 interpolate. For 3.0, i is 16384 and e
    // is 1: 0.1761 + 0.3010 = 0.4771.
    const long i = magnitude >> 8;
    const float r = float(magnitude - 256 * i) / 256.0f;
    // Past the last entry the table continues in the next octave: log10(2),
    // not entry 0 again.
    const float next = i + 1 < kTableSize ? logTable[i + 1] : 0.301029995f;
    return (1.0f - r) * logTable[i] + r * next + float(e) * 0.301029995f;
}

float CLOG_LIN::pow10(float x) const
{
    const float y = x * 3.321928095f;
    if (!(y == y))
        return y;
    // floor, not truncation, keeps the fraction non-negative: x = -0.5 gives y = -1.66, a = -2 and
    // a fraction of 0.34.
    float a = std::floor(y);
    const float t = (y - a) * float(kTableSize);
    long i = long(std::floor(t));
    const float r = t - float(i);
    i &= kTableSize - 1;
    // Exponents beyond the float's range wrap as the byte layout does.
    if (!(a >= -32768.0f))
        a = -32768.0f;
    // Both limits keep the cast to short defined.
    if (a > 32767.0f)
        a = 32767.0f;
    const float s = frexp.kldexp(0, short(a));
    // Past the last entry comes 2^1, not entry 0 (2^0) again.
    const float next = i + 1 < kTableSize ? powerTable[i + 1] : 2.0f;
    return s * ((1.0f - r) * powerTable[i] + r * next);
}

float CLOG_LIN::ipow(float a, float b) const
{
    return pow10(log10(a) * b);
}
