/*
 * Collects incoming bytes into messages with a small state machine. The message in progress lives
 * in members, so it survives from one feed to the next until its F7, a new F0, the length limit or
 * reset ends it. Each ending either hands the bytes to a sink or adds them to the dropped count.
 */
#include "SysExFramer.h"

#include "SysExFormat.h"

namespace devsim {

void SysExFramer::feed(const uint8_t* p, size_t n, const Sink& sink, const Sink& malformed)
{
    // A message given up before its end: malformed already, or just cut.
    auto giveUp = [&] {
        if (bad_ && malformed)
            malformed(msg_.data(), msg_.size());
        else
            dropped_ += msg_.size();
        msg_.clear();
        inMessage_ = false;
        bad_ = false;
    };
    for (size_t i = 0; i < n; ++i) {
        const uint8_t b = p[i];
        if (b == SysEx::SOX) {
            if (inMessage_)
                giveUp();
            msg_.assign(1, b);
            inMessage_ = true;
            continue;
        }
        if (!inMessage_) {
            ++dropped_;
            continue;
        }
        // Checked before the byte is stored, so msg_ stays within the limit. The rest of the
        // overlong message is then dropped as bytes outside a message, until the next F0.
        if (msg_.size() >= static_cast<size_t>(SysEx::kMaxMessageLength)) {
            if (!bad_ || !malformed)
                ++dropped_;  // this byte
            giveUp();
            continue;
        }
        msg_.push_back(b);
        if (b == SysEx::EOX) {
            // The pointer refers to msg_, which is cleared right after, so a sink that needs the
            // bytes later must copy them.
            if (!bad_)
                sink(msg_.data(), msg_.size());
            else if (malformed)
                malformed(msg_.data(), msg_.size());
            else
                dropped_ += msg_.size();
            msg_.clear();
            inMessage_ = false;
            bad_ = false;
        } else if (b & 0x80) {
            bad_ = true;
        }
    }
}

void SysExFramer::reset(const Sink& malformed)
{
    if (inMessage_ && bad_ && malformed)
        malformed(msg_.data(), msg_.size());
    else if (inMessage_)
        dropped_ += msg_.size();
    msg_.clear();
    inMessage_ = false;
    bad_ = false;
}

size_t SysExFramer::takeDropped()
{
    size_t d = dropped_;
    dropped_ = 0;
    return d;
}

}  // namespace devsim
