// What crossed the wire, for `zq640-devsim ctl log`: one line per message
// or event, the oldest dropped beyond a count of lines or of bytes. Long
// texts and payloads are shortened. Runs of meter blocks fold into one line
// with a count.
//
// Beside the lines, the host's writes of items (`ctl writes`): each with a
// number that only grows, its time and the item it wrote, so a test can
// tell whether the traffic of an action settles; and the count of malformed
// messages from the host. `log clear` leaves both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

namespace devsim {

class TrafficLog {
public:
    enum Dir { kIn, kOut, kEvent };

    static constexpr size_t kMaxBytes = 512u << 10;
    // Longer descriptions keep their start and say how long they were.
    static constexpr size_t kMaxText = 160;

    static constexpr size_t kMaxWrites = 100000;

    // maxWrites: the host's writes kept (at least 1), the oldest dropped.
    explicit TrafficLog(size_t limit = 4000, size_t maxBytes = kMaxBytes, size_t maxWrites = kMaxWrites)
        : limit_(limit), maxBytes_(maxBytes), maxWrites_(maxWrites ? maxWrites : 1)
    {
    }

    // ms: time on the daemon's clock; bytes may be empty (events).
    void add(int64_t ms, Dir dir, const std::string& what, const uint8_t* bytes = nullptr, size_t n = 0);
    // A meter block: folded with the one before when that was one too.
    void addMeterBlock(int64_t ms, size_t words);
    void clear()
    {
        lines_.clear();
        bytes_ = 0;
    }

    struct Write {
        uint64_t seq;      // 1 for the first write the daemon saw
        int64_t ms;
        std::string item;  // e.g. "prm 48 0 0"; see writtenItem()
    };
    void addWrite(int64_t ms, const std::string& item);
    // A malformed message from the host (a data byte from 80 up, or a length
    // that does not match its kind), dropped:
    // a line, and counted for good, so a test of the host sees it.
    void addMalformed(int64_t ms, const uint8_t* bytes, size_t n, const char* why = "a data byte from 80 up");
    // Malformed messages from the host since the daemon started.
    uint64_t malformed() const { return malformed_; }
    // The kept writes numbered above `after`, oldest first, at most max.
    std::vector<Write> writesAfter(uint64_t after, size_t max) const;
    // The number the next write gets.
    uint64_t nextWrite() const { return nextSeq_; }
    // Writes numbered above `after` that are no longer kept.
    uint64_t writesLostAfter(uint64_t after) const;
    // Oldest first; with maxBytes, only the newest lines whose text (and a
    // line break each) fits in it.
    std::vector<std::string> lines(size_t maxBytes = SIZE_MAX) const;
    // What the kept lines take, roughly their text.
    size_t bytes() const { return bytes_; }

private:
    struct Line {
        int64_t ms;
        Dir dir;
        std::string what;
        std::string hex;
        int meterBlocks = 0;
    };
    void push(Line line);
    static size_t cost(const Line& l) { return l.what.size() + l.hex.size() + 32; }
    static std::string format(const Line& l);

    size_t limit_;
    size_t maxBytes_;
    size_t maxWrites_;
    size_t bytes_ = 0;
    std::deque<Line> lines_;
    std::deque<Write> writes_;
    uint64_t nextSeq_ = 1;
    uint64_t malformed_ = 0;
};

// Bytes as "F0 7D 10 ...", the middle of long runs left out.
std::string hexBytes(const uint8_t* p, size_t n, size_t keep = 48);

}  // namespace devsim
