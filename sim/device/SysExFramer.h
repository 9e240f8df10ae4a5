// Cuts the byte stream the host writes into whole System Exclusive
// messages. A message may be split over writes; F0 restarts a message, bytes
// outside a message are dropped, and an overlong message is given up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace devsim {

class SysExFramer {
public:
    using Sink = std::function<void(const uint8_t* msg, size_t len)>;

    // Calls sink once per whole message, in order.
    void feed(const uint8_t* p, size_t n, const Sink& sink);
    // Forgets a message in progress (the port was closed or reopened).
    void reset();
    // Bytes dropped since the last call: outside a message, cut-off starts
    // and overlong messages.
    size_t takeDropped();

private:
    std::vector<uint8_t> msg_;
    bool inMessage_ = false;
    size_t dropped_ = 0;
};

}  // namespace devsim
