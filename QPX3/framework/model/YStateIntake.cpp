/*
 * Decodes a plug-in state and decides whether it is whole before the effect is given anything from
 * it. Check goes through the bytes in order: size, tag, values, then chunk. The first failure
 * leaves through Refuse, which sets the reason and empties both result buffers. The effect judges
 * the chunk through a property call, and the values it reports back are compared with those
 * already decoded.
 */
#include "framework/model/YStateIntake.h"

#include "framework/model/YEffect.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kTagBytes = 4;
constexpr size_t kValueBytes = 4;

float bigEndianFloat(const uint8_t* b)
{
    // Shifting makes the result independent of the host's byte order: 3F 80 00 00 gives
    // 0x3F800000, which is 1.0f.
    const uint32_t u = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

constexpr size_t kMaxChunkValues = sizeof(QRP_ChunkCheck::values) / sizeof(float);

// A value as the message shows it: enough digits to tell two apart.
std::string text(float v)
{
    char out[32];
    std::snprintf(out, sizeof out, "%.9g", double(v));
    return out;
}

std::string plural(size_t n, const char* one)
{
    return std::to_string(n) + " " + one + (n == 1 ? "" : "s");
}

}  // namespace

bool YStateIntake::Refuse(const std::string& text)
{
    why = "the state " + text;
    values.clear();
    chunk.clear();
    return false;
}

bool YStateIntake::Check(YEffect& effect, long parameterCount, const void* data, size_t size)
{
    why.clear();
    values.clear();
    chunk.clear();
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (!bytes && size > 0)
        return Refuse("is missing");
    if (size > kMaxStateBytes)
        return Refuse("is larger than " + std::to_string(kMaxStateBytes) + " bytes");
    // Must come before the subtraction below, which would wrap around for fewer than four bytes.
    if (size < kTagBytes)
        return Refuse("ends before its tag");
    const size_t count = parameterCount > 0 ? size_t(parameterCount) : 0;
    const size_t after = size - kTagBytes;
    // With 3 parameters 12 bytes are needed: 10 bytes end inside value 3, while 8 bytes hold 2 of
    // the 3 values.
    if (after < count * kValueBytes) {
        const size_t whole = after / kValueBytes;
        if (after % kValueBytes != 0)
            return Refuse("ends inside value " + std::to_string(whole + 1) + " of the effect's " +
                          std::to_string(count));
        return Refuse("holds " + std::to_string(whole) + " of the effect's " + plural(count, "value"));
    }
    // Reserved only now, when the state is known to hold that many values.
    values.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        values.push_back(bigEndianFloat(bytes + kTagBytes + i * kValueBytes));
        if (!std::isfinite(values.back()))
            return Refuse("holds value " + std::to_string(i + 1) + " of the effect's " + std::to_string(count) +
                          " as " + text(values.back()) + ", which is no number a parameter takes");
    }
    const uint8_t* rest = bytes + kTagBytes + count * kValueBytes;
    const size_t restSize = after - count * kValueBytes;
    if (restSize > 0) {
        // Points into the caller's bytes; the intake copies the chunk only after it has passed.
        QRP_ChunkCheck check{rest, long(restSize), false, {}, 0, {}};
        if (!effect.GetEffectProperty(kQRP_EffectProperty_ChunkReadable, &check))
            return Refuse("has " + plural(restSize, "byte") + " after the effect's " + plural(count, "value") +
                          ", and this effect keeps no chunk (a state of another effect?)");
        if (!check.readable) {
            // Ends the text inside the array, whatever the effect wrote there.
            check.why[sizeof check.why - 1] = 0;
            return Refuse(check.why[0] ? std::string(check.why) : std::string("has a chunk the effect cannot read"));
        }
        // The chunk's own copy of the values must be the values: a state
        // has one truth, which device, plug-in and editor all take.
        const size_t both = std::min(count, size_t(std::max(0L, std::min(check.valueCount, long(kMaxChunkValues)))));
        // A negative valueCount counts as 0. With 10 parameters and a valueCount of 4, only the
        // first four are compared.
        for (size_t i = 0; i < both; ++i) {
            const float own = check.values[i];
            if (!std::isfinite(own))
                return Refuse("has a chunk that holds value " + std::to_string(i + 1) + " as " + text(own) +
                              ", which is no number a parameter takes");
            // Compared exactly, without tolerance; both sides are finite by now.
            if (own != values[i])
                return Refuse("holds value " + std::to_string(i + 1) + " of the effect's " + std::to_string(count) +
                              " as " + text(values[i]) + " and its chunk holds it as " + text(own));
        }
    }
    chunk.assign(rest, rest + restSize);
    return true;
}
