// Logarithm and power of ten for per-sample gain computers, without calls
// and without branches. Relative error below 1e-9 for Pow10 and absolute
// error below 1e-9 for Log10 over the normal range: far inside 0.001 dB.
//
// Log10 takes positive, finite, normal arguments (subnormals and zero give
// a large negative value, never NaN); Pow10 limits its argument to +-300.
#pragma once

#include <cstdint>
#include <cstring>

inline double FastLog10(double x)
{
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    // x = m * 2^e with m in [sqrt(1/2), sqrt(2)).
    // Unsigned difference: no signed overflow whatever the argument.
    const int64_t e = int64_t(bits - 0x3FE6A09E667F3BCDull) >> 52;
    const uint64_t mbits = bits - (uint64_t(e) << 52);
    double m;
    std::memcpy(&m, &mbits, sizeof m);
    // log(m) = 2 atanh(t), t = (m - 1) / (m + 1), |t| < 0.1716.
    const double t = (m - 1.0) / (m + 1.0);
    const double t2 = t * t;
    const double series = t * (2.0 + t2 * (2.0 / 3.0 + t2 * (2.0 / 5.0 + t2 * (2.0 / 7.0 + t2 * (2.0 / 9.0)))));
    return double(e) * 0.30102999566398120 + series * 0.43429448190325183;
}

inline double FastPow10(double y)
{
    // 10^y = 2^n * 2^f, n the nearest integer to y log2(10), |f| <= 1/2.
    double z = y * 3.3219280948873623;
    z = z < -997.0 ? -997.0 : z;
    z = z > 997.0 ? 997.0 : z;
    const double rounded = (z + 6755399441055744.0) - 6755399441055744.0; // round to nearest
    const double f = (z - rounded) * 0.69314718055994531;
    // e^f, |f| <= 0.347: Taylor to f^8.
    const double p =
        1.0 + f * (1.0 + f * (1.0 / 2 + f * (1.0 / 6 + f * (1.0 / 24 + f * (1.0 / 120 + f * (1.0 / 720 +
                                                                   f * (1.0 / 5040 + f * (1.0 / 40320))))))));
    const uint64_t scale = uint64_t(int64_t(rounded) + 1023) << 52;
    double s;
    std::memcpy(&s, &scale, sizeof s);
    return p * s;
}
