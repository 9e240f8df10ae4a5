// What crossed the wire, for `zq640-devsim ctl log`: one line per message
// or event, the oldest dropped beyond a limit. Runs of meter blocks fold
// into one line with a count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace devsim {

class TrafficLog {
public:
    enum Dir { kIn, kOut, kEvent };

    explicit TrafficLog(size_t limit = 4000) : limit_(limit) {}

    // ms: time on the daemon's clock; bytes may be empty (events).
    void add(int64_t ms, Dir dir, const std::string& what, const uint8_t* bytes = nullptr, size_t n = 0);
    // A meter block: folded with the one before when that was one too.
    void addMeterBlock(int64_t ms, size_t words);
    void clear() { lines_.clear(); }
    std::vector<std::string> lines() const;

private:
    struct Line {
        int64_t ms;
        Dir dir;
        std::string what;
        std::string hex;
        int meterBlocks = 0;
    };
    void push(Line line);

    size_t limit_;
    std::deque<Line> lines_;
};

// Bytes as "F0 7D 10 ...", the middle of long runs left out.
std::string hexBytes(const uint8_t* p, size_t n, size_t keep = 48);

}  // namespace devsim
