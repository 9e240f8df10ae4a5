// A plug-in state from outside, taken whole or not at all. A state is a
// four-byte tag (not checked), one big-endian 32-bit float per parameter of
// the effect (its normalized value), and then the effect's chunk: the rest
// of the bytes, which an effect that keeps no chunk never has. Check reads
// the bytes into the intake's own buffers and asks the effect whether it
// takes the chunk whole. A state has one truth: every value must be a
// finite number, and a chunk that keeps its own copy of the values must
// hold the same ones. Only a state that passes may reach the effect, and
// then all of it does. A refused state leaves everything as it was and Why
// says what is wrong with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class YEffect;

class YStateIntake {
public:
    // No state of ours comes near this.
    static constexpr size_t kMaxStateBytes = 1u << 20;

    // Whether the state in bytes is whole for an effect of parameterCount
    // parameters; false with the reason in Why(). Changes nothing of the
    // effect.
    bool Check(YEffect& effect, long parameterCount, const void* bytes, size_t size);

    const std::string& Why() const { return why; }
    // After a successful Check: the normalized values as the state holds
    // them, and the chunk (empty when the state has none).
    const std::vector<float>& Values() const { return values; }
    const std::vector<uint8_t>& Chunk() const { return chunk; }

private:
    bool Refuse(const std::string& text);

    std::string why;
    std::vector<float> values;
    std::vector<uint8_t> chunk;
};
