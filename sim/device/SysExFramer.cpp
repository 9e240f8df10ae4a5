#include "SysExFramer.h"

#include "SysExFormat.h"

namespace devsim {

void SysExFramer::feed(const uint8_t* p, size_t n, const Sink& sink)
{
    for (size_t i = 0; i < n; ++i) {
        const uint8_t b = p[i];
        if (b == SysEx::SOX) {
            if (inMessage_)
                dropped_ += msg_.size();
            msg_.assign(1, b);
            inMessage_ = true;
            continue;
        }
        if (!inMessage_) {
            ++dropped_;
            continue;
        }
        if (msg_.size() >= static_cast<size_t>(SysEx::kMaxMessageLength)) {
            dropped_ += msg_.size() + 1;
            msg_.clear();
            inMessage_ = false;
            continue;
        }
        msg_.push_back(b);
        if (b == SysEx::EOX) {
            inMessage_ = false;
            sink(msg_.data(), msg_.size());
            msg_.clear();
        }
    }
}

void SysExFramer::reset()
{
    if (inMessage_)
        dropped_ += msg_.size();
    msg_.clear();
    inMessage_ = false;
}

size_t SysExFramer::takeDropped()
{
    size_t d = dropped_;
    dropped_ = 0;
    return d;
}

}  // namespace devsim
