/*
 * Scales between pixels and values in 64-bit integers, adding half the divisor before dividing to
 * round.
 */
#include "FaderMath.h"

#include <cstdint>

namespace NS_FaderMath {

int valueFromPos(int p, int min, int max, int travel)
{
    if (travel <= 0 || p <= 0)
        return min;
    if (p >= travel)
        return max;
    const uint64_t r = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    const uint64_t t = static_cast<uint64_t>(travel);
    const uint64_t up = static_cast<uint64_t>(p);
    if (r < t)
        return min + static_cast<int>((2 * up * r + t) / (2 * t));
    // Splits r into whole multiples of t and a rest, which keeps the products small: r = 127, t =
    // 100, p = 50 gives 50 + 2800 / 200 = 64.
    return min + static_cast<int>(up * (r / t) + (2 * up * (r % t) + t) / (2 * t));
}

int posFromValue(int v, int min, int max, int travel)
{
    if (travel <= 0 || v < min || max <= min)
        return 0;
    if (v > max)
        return travel;
    const uint64_t r = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    const uint64_t d = static_cast<uint64_t>(static_cast<int64_t>(v) - min);
    const uint64_t t = static_cast<uint64_t>(travel);
    // Wide ranges drop 13 low bits and truncate instead of rounding; r >> 13 is at least 64 here,
    // never 0.
    if (r > 524287)
        return static_cast<int>((d >> 13) * t / (r >> 13));
    if (r > t)
        return static_cast<int>((2 * t * d + r) / (2 * r));
    return static_cast<int>(d * (t / r) + (2 * d * (t % r) + r) / (2 * r));
}

}  // namespace NS_FaderMath
