/*
 * Keeps two bounded queues, one of log lines and one of the host's writes. The add functions for
 * lines build a Line and pass it to push, which keeps the byte total and drops the oldest; text is
 * put together when lines is called. Writes get consecutive numbers, on which the lookups by
 * number rely.
 */
#include "TrafficLog.h"

#include <cstdio>

namespace devsim {

std::string hexBytes(const uint8_t* p, size_t n, size_t keep)
{
    std::string s;
    char b[4];
    for (size_t i = 0; i < n; ++i) {
        // For 100 bytes and a keep of 48, bytes 0 to 39 are printed, then the note, then i jumps
        // to 92 for the last 8. keep must be at least 8, because the subtraction is unsigned.
        if (n > keep && i == keep - 8) {
            s += "... (" + std::to_string(n) + " bytes) ... ";
            i = n - 8;
        }
        std::snprintf(b, sizeof b, "%02X", p[i]);
        s += b;
        if (i + 1 < n)
            s += ' ';
    }
    return s;
}

void TrafficLog::add(int64_t ms, Dir dir, const std::string& what, const uint8_t* bytes, size_t n)
{
    std::string text = what;
    // A text of 200 characters keeps its first 120 and ends in "... (200 characters)".
    if (text.size() > kMaxText)
        text = text.substr(0, kMaxText - 40) + "... (" + std::to_string(what.size()) + " characters)";
    push(Line{ms, dir, std::move(text), bytes && n ? hexBytes(bytes, n) : std::string(), 0});
}

void TrafficLog::addMeterBlock(int64_t ms, size_t words)
{
    // Other lines have a count of 0, so one of them in between starts a new fold. The folded line
    // keeps the time of its first block.
    if (!lines_.empty() && lines_.back().meterBlocks > 0) {
        ++lines_.back().meterBlocks;
        return;
    }
    push(Line{ms, kOut, "meter block, " + std::to_string(words) + " words", std::string(), 1});
}

void TrafficLog::push(Line line)
{
    bytes_ += cost(line);
    lines_.push_back(std::move(line));
    // The newest line stays even when it exceeds the byte limit alone.
    while (lines_.size() > 1 && (lines_.size() > limit_ || bytes_ > maxBytes_)) {
        bytes_ -= cost(lines_.front());
        lines_.pop_front();
    }
}

std::string TrafficLog::format(const Line& l)
{
    static const char* const kDir[] = {"in ", "out", "evt"};
    char head[48];
    std::snprintf(head, sizeof head, "%8lld.%03lld %s ", static_cast<long long>(l.ms / 1000),
                  static_cast<long long>(l.ms % 1000), kDir[l.dir]);
    std::string s = head + l.what;
    if (l.meterBlocks > 1)
        s += " (x" + std::to_string(l.meterBlocks) + ")";
    if (!l.hex.empty())
        s += ": " + l.hex;
    return s;
}

std::vector<std::string> TrafficLog::lines(size_t maxBytes) const
{
    std::vector<std::string> out;
    size_t used = 0;
    for (auto it = lines_.rbegin(); it != lines_.rend(); ++it) {
        std::string s = format(*it);
        // used never passes maxBytes, so the subtraction cannot wrap. The walk goes from the
        // newest line back and stops at the first that does not fit.
        if (s.size() + 1 > maxBytes - used)
            break;
        used += s.size() + 1;
        out.push_back(std::move(s));
    }
    return std::vector<std::string>(out.rbegin(), out.rend());
}

void TrafficLog::addWrite(int64_t ms, const std::string& item)
{
    writes_.push_back(Write{nextSeq_++, ms, item});
    if (writes_.size() > maxWrites_)
        writes_.pop_front();
}

void TrafficLog::addMalformed(int64_t ms, const uint8_t* bytes, size_t n, const char* why)
{
    ++malformed_;
    add(ms, kIn, std::string("malformed message (") + why + "), dropped", bytes, n);
}

std::vector<TrafficLog::Write> TrafficLog::writesAfter(uint64_t after, size_t max) const
{
    std::vector<Write> out;
    if (writes_.empty() || after >= writes_.back().seq)
        return out;
    const uint64_t first = writes_.front().seq;
    // Numbers are consecutive, so the index follows directly: with 5 as the first kept and after =
    // 7 it is 3, the write numbered 8.
    size_t i = after < first ? 0 : static_cast<size_t>(after - first + 1);
    for (; i < writes_.size() && out.size() < max; ++i)
        out.push_back(writes_[i]);
    return out;
}

uint64_t TrafficLog::writesLostAfter(uint64_t after) const
{
    const uint64_t firstKept = writes_.empty() ? nextSeq_ : writes_.front().seq;
    // With 5 as the first kept and after = 2, writes 3 and 4 are gone: 5 - 2 - 1 = 2.
    return firstKept > after + 1 ? firstKept - after - 1 : 0;
}

}  // namespace devsim
