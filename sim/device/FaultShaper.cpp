/*
 * Turns one outgoing message into the list of deliveries that carry it. shape works in a fixed
 * order: a one-shot fault on the message itself, then stray bytes in front, then the cutting into
 * pieces. The setters arm faults, shape uses up the one-shot ones, and the random choices share
 * one generator, so they depend on the calls before.
 */
#include "FaultShaper.h"

#include "SysExFormat.h"

namespace devsim {

// The generator keeps its state, so the random choices do not start over.
void FaultShaper::clear()
{
    split_ = 0;
    garbage_ = false;
    truncate_ = 0;
    badChecksum_ = 0;
}

std::string FaultShaper::describe() const
{
    std::string s = "split=" + std::to_string(split_) + " garbage=" + (garbage_ ? "on" : "off");
    s += " truncate=" + std::to_string(truncate_) + " checksum=" + std::to_string(badChecksum_);
    return s;
}

std::vector<std::vector<uint8_t>> FaultShaper::shape(std::vector<uint8_t> msg, bool isDump, std::string* applied)
{
    // With both faults armed a dump takes the checksum fault and the truncation waits for a later
    // message. The sum sits before the F7; the mask keeps it a data byte, so 7F becomes 00.
    if (isDump && badChecksum_ > 0 && msg.size() >= 2) {
        --badChecksum_;
        uint8_t& sum = msg[msg.size() - 2];
        sum = static_cast<uint8_t>((sum + 1) & 0x7F);
        if (applied)
            *applied = "checksum corrupted";
    } else if (truncate_ > 0 && msg.size() >= 2) {
        --truncate_;
        msg.resize(msg.size() / 2);
        if (applied)
            *applied = "truncated to " + std::to_string(msg.size()) + " bytes";
    }

    std::vector<uint8_t> stream;
    if (garbage_) {
        // Data bytes and stray status bytes, never an F0: a real line may
        // carry noise, it does not invent messages.
        static const uint8_t kStray[] = {SysEx::EOX, 0xF8, 0xFE, 0x80, 0xC3};
        std::uniform_int_distribution<int> count(1, 8), pick(0, 9), data(0, 0x7F);
        for (int i = count(rng_); i > 0; --i) {
            const int k = pick(rng_);
            stream.push_back(k < 5 ? kStray[k] : static_cast<uint8_t>(data(rng_)));
        }
    }
    stream.insert(stream.end(), msg.begin(), msg.end());

    std::vector<std::vector<uint8_t>> out;
    if (split_ == 0) {
        out.push_back(std::move(stream));
        return out;
    }
    // Zero has returned above, since the distribution needs an upper bound of at least 1.
    std::uniform_int_distribution<size_t> piece(1, split_);
    for (size_t pos = 0; pos < stream.size();) {
        const size_t n = std::min(piece(rng_), stream.size() - pos);
        out.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(pos),
                         stream.begin() + static_cast<std::ptrdiff_t>(pos + n));
        pos += n;
    }
    return out;
}

}  // namespace devsim
