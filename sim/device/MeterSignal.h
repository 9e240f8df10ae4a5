// The device's test signal: the levels its meter blocks carry. Each word
// pair of the block (level, peak) follows one signal whose peak is settable
// and which either holds still or moves below its peak at a rate of its own.
//
// Levels are on the device's meter scale: 102.4 units per dB, 8169 at 0 dB,
// 32768 and above is over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace devsim {

class MeterSignal {
public:
    // Word pairs of a block: the mixer's 32 meter positions (words 0-63),
    // the channel strips' gain reduction (64-79) and levels (80-95).
    static constexpr int kPairs = 48;
    static constexpr size_t kWords = 2 * kPairs;
    static constexpr uint32_t kZeroDb = 8169;
    static constexpr uint32_t kMaxLevel = 0x1FFFFF;  // 21 bits

    MeterSignal();

    // False for a pair outside 0..kPairs-1.
    bool set(int pair, uint32_t peak, bool steady);
    void setAll(uint32_t peak, bool steady);

    // The block at a time (milliseconds on any steady clock).
    std::vector<uint32_t> frame(int64_t ms) const;

private:
    struct Signal {
        uint32_t peak;
        bool steady;
    };
    Signal signals_[kPairs];
};

}  // namespace devsim
