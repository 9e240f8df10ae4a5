/*
 * Writes a float as four bytes, most significant first, and reads it back by shifts, so host byte
 * order plays no part: 1.0f gives 3F 80 00 00.
 */
#include "module/QpxStateFloat.h"

#include <cstdint>
#include <cstring>

namespace QpxState {

void putFloat(float value, Ostrel::uint8 out[4])
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    for (int i = 0; i < 4; ++i)
        out[i] = Ostrel::uint8(bits >> (24 - 8 * i));
}

float getFloat(const Ostrel::uint8 in[4])
{
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits = (bits << 8) | in[i];
    float value = 0;
    std::memcpy(&value, &bits, 4);
    return value;
}

} // namespace QpxState
