// Faults the device can put on what it sends, to see the host cope as it
// must with a real USB link: deliveries split at any boundary, garbage
// between messages, a truncated message, a bulk dump with a bad checksum.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace devsim {

class FaultShaper {
public:
    explicit FaultShaper(uint32_t seed = 0x5A640) : rng_(seed) {}

    // Deliveries of at most n bytes, cut at random places (0: whole messages).
    void setSplit(size_t n) { split_ = n; }
    // A few stray bytes before every message.
    void setGarbage(bool on) { garbage_ = on; }
    // The next message loses its second half and its F7.
    void truncateNext() { ++truncate_; }
    // The next bulk dump carries a checksum that is off by one.
    void corruptNextDump() { ++badChecksum_; }
    void clear();
    std::string describe() const;

    // The deliveries that carry one message to the host. What a one-shot
    // fault did is added to *applied (empty when nothing).
    std::vector<std::vector<uint8_t>> shape(std::vector<uint8_t> msg, bool isDump, std::string* applied);

private:
    std::mt19937 rng_;
    size_t split_ = 0;
    bool garbage_ = false;
    int truncate_ = 0;
    int badChecksum_ = 0;
};

}  // namespace devsim
