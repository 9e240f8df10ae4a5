// Logarithm and power of ten for per-sample gain computers, without calls
// and without branches. Relative error below 1e-9 for Pow10 and absolute
// error below 1e-9 for Log10 over the normal range: far inside 0.001 dB.
//
// Log10 takes positive, finite, normal arguments (subnormals and zero give
// a large negative value, never NaN); Pow10 limits its argument to +-300.
//
// The Double2 forms work on two values at once (one SSE2 or NEON register)
// and give, lane by lane, exactly the scalar forms' results.
//
// The Float4 forms work on four floats at once, for gain computers that
// need no more than 1e-4 dB: error below 1e-6 (1 + |result|) for Log10
// (positive, finite, normal arguments), relative error below 1e-5 for Pow10, whose argument
// is limited to +-37.
#pragma once

#include <cstdint>
#include <cstring>

typedef double Double2 __attribute__((vector_size(16)));
typedef uint64_t UInt2 __attribute__((vector_size(16)));
typedef float Float4 __attribute__((vector_size(16)));
typedef int32_t Int4 __attribute__((vector_size(16)));
typedef uint32_t UInt4 __attribute__((vector_size(16)));

namespace fastmath_detail {

constexpr uint64_t kSqrtHalfBits = 0x3FE6A09E667F3BCDull;  // sqrt(1/2)
constexpr uint64_t kExponentBias = 1024ull << 52;
constexpr uint64_t kTwo52Bits = 0x4330000000000000ull;     // 2^52
constexpr double kTwo52 = 4503599627370496.0;
constexpr double kRoundMagic = 6755399441055744.0;          // 1.5 * 2^52

template <class T>
inline T log10Series(T m)
{
    // log(m) = 2 atanh(t), t = (m - 1) / (m + 1), |t| < 0.1716.
    const T t = (m - 1.0) / (m + 1.0);
    const T t2 = t * t;
    return t * (2.0 + t2 * (2.0 / 3.0 + t2 * (2.0 / 5.0 + t2 * (2.0 / 7.0 + t2 * (2.0 / 9.0)))));
}

template <class T>
inline T expPoly(T f)
{
    // e^f, |f| <= 0.347: Taylor to f^8.
    return 1.0 + f * (1.0 + f * (1.0 / 2 + f * (1.0 / 6 + f * (1.0 / 24 + f * (1.0 / 120 + f * (1.0 / 720 +
                                                                   f * (1.0 / 5040 + f * (1.0 / 40320))))))));
}

}  // namespace fastmath_detail

inline double FastLog10(double x)
{
    using namespace fastmath_detail;
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    // x = m * 2^e with m in [sqrt(1/2), sqrt(2)).
    // Unsigned difference: no signed overflow whatever the argument.
    const int64_t e = int64_t(bits - kSqrtHalfBits) >> 52;
    const uint64_t mbits = bits - (uint64_t(e) << 52);
    double m;
    std::memcpy(&m, &mbits, sizeof m);
    return double(e) * 0.30102999566398120 + log10Series(m) * 0.43429448190325183;
}

inline Double2 FastLog10(Double2 x)
{
    using namespace fastmath_detail;
    const UInt2 bits = (UInt2)x;  // a vector cast keeps the bits
    // The exponent plus 1024, by a logical shift; for normal arguments it
    // is the scalar form's exponent.
    const UInt2 biased = (bits - kSqrtHalfBits + kExponentBias) >> 52;
    const Double2 m = (Double2)(bits - (biased << 52) + kExponentBias);
    // A small integer as a double: placed in the mantissa of 2^52.
    const Double2 e = (Double2)(biased | kTwo52Bits) - (kTwo52 + 1024.0);
    return e * 0.30102999566398120 + log10Series(m) * 0.43429448190325183;
}

inline double FastPow10(double y)
{
    using namespace fastmath_detail;
    // 10^y = 2^n * 2^f, n the nearest integer to y log2(10), |f| <= 1/2.
    double z = y * 3.3219280948873623;
    z = z < -997.0 ? -997.0 : z;
    z = z > 997.0 ? 997.0 : z;
    const double rounded = (z + kRoundMagic) - kRoundMagic; // round to nearest
    const double f = (z - rounded) * 0.69314718055994531;
    const uint64_t scale = uint64_t(int64_t(rounded) + 1023) << 52;
    double s;
    std::memcpy(&s, &scale, sizeof s);
    return expPoly(f) * s;
}

inline Double2 FastPow10(Double2 y)
{
    using namespace fastmath_detail;
    Double2 z = y * 3.3219280948873623;
    z = z < -997.0 ? Double2{-997.0, -997.0} : z;
    z = z > 997.0 ? Double2{997.0, 997.0} : z;
    const Double2 shifted = z + kRoundMagic;
    const Double2 rounded = shifted - kRoundMagic;
    const Double2 f = (z - rounded) * 0.69314718055994531;
    // The low bits of 1.5 * 2^52 + n hold n; the rest shifts out.
    return expPoly(f) * (Double2)(((UInt2)shifted + 1023) << 52);
}

// Four at a time in float precision (see the top of this file).
inline Float4 FastLog10(Float4 x)
{
    const Int4 bits = (Int4)x;
    // x = m * 2^e with m in [sqrt(1/2), sqrt(2)).
    const Int4 e = (bits - 0x3F3504F3) >> 23;
    const Float4 m = (Float4)((UInt4)bits - ((UInt4)e << 23));
    // log(m) = 2 atanh(t), t = (m - 1) / (m + 1), |t| < 0.1716.
    const Float4 t = (m - 1.0f) / (m + 1.0f);
    const Float4 t2 = t * t;
    const Float4 ln = t * (2.0f + t2 * (2.0f / 3.0f + t2 * (2.0f / 5.0f + t2 * (2.0f / 7.0f))));
    return __builtin_convertvector(e, Float4) * 0.30102999566f + ln * 0.43429448190f;
}

inline Float4 FastPow10(Float4 y)
{
    // 10^y = 2^n * e^f, n the nearest integer to y log2(10), |f| <= ln(2) / 2.
    Float4 z = y * 3.32192809489f;
    z = z < -125.0f ? Float4{-125.0f, -125.0f, -125.0f, -125.0f} : z;
    z = z > 125.0f ? Float4{125.0f, 125.0f, 125.0f, 125.0f} : z;
    const Float4 shifted = z + 12582912.0f;  // 1.5 * 2^23: n in the low bits
    const Float4 f = (z - (shifted - 12582912.0f)) * 0.69314718056f;
    const Float4 p =
        1.0f + f * (1.0f + f * (1.0f / 2 + f * (1.0f / 6 + f * (1.0f / 24 + f * (1.0f / 120 + f * (1.0f / 720))))));
    return p * (Float4)(((UInt4)shifted + 127) << 23);
}
