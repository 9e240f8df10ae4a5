// Cuts the byte stream the host writes into whole System Exclusive
// messages. A message may be split over writes; F0 restarts a message, bytes
// outside a message are dropped, and an overlong message is given up. A
// message with a byte from 80 up between its F0 and F7 is malformed (every
// data byte is below 80): a real interface drops it, so it goes to its own
// sink and never to the decoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace devsim {

class SysExFramer {
public:
    using Sink = std::function<void(const uint8_t* msg, size_t len)>;

    // Calls sink once per whole message, in order, and malformed once per
    // malformed message (what was received of it, up to its F7 or up to the
    // F0 or limit that cut it off); without malformed, those are dropped
    // bytes.
    void feed(const uint8_t* p, size_t n, const Sink& sink, const Sink& malformed = nullptr);
    // Forgets a message in progress (the port was closed or reopened); one
    // that was malformed goes to malformed when given.
    void reset(const Sink& malformed = nullptr);
    // Bytes dropped since the last call: outside a message, cut-off starts
    // and overlong messages.
    size_t takeDropped();

private:
    std::vector<uint8_t> msg_;
    bool inMessage_ = false;
    bool bad_ = false;  // a data byte from 80 up came in this message
    size_t dropped_ = 0;
};

}  // namespace devsim
