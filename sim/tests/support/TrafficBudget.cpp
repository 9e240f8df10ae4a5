/*
 * Reads the simulator's log of writes over the control socket and judges whether the traffic has
 * come to rest. readWrites sends the command and hands the answer to parseWrites; writesSince and
 * trafficSettles call it in a loop, passing the last sequence number they have seen so that the
 * next answer continues after it. The shorter overloads of trafficSettles all lead to the one that
 * takes a WriteAllowance, where the polling and the counting happen.
 */
#include "TrafficBudget.h"

#include "ControlClient.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <deque>
#include <map>
#include <sstream>
#include <thread>

namespace devsim {

namespace {

// Serves twice: as the silence that ends the wait and as the window in which the writes of one
// item are counted.
constexpr int64_t kQuietMs = 1000;
// Writes of one item allowed within kQuietMs.
constexpr size_t kMostWritesPerItem = 2;
constexpr int kPollMs = 50;
constexpr size_t kShownWrites = 12;

std::string shown(const std::deque<Write>& recent, int64_t since)
{
    std::ostringstream s;
    s << "; the last writes (ms after the call):";
    for (const Write& w : recent)
        s << "\n  " << (w.ms - since) << " " << w.item;
    if (recent.empty())
        s << " none";
    return s.str();
}

}  // namespace

bool parseWrites(const std::string& text, WriteLog& log, std::string& why)
{
    std::istringstream in(text);
    std::string head;
    std::getline(in, head);
    unsigned long long next = 0, lost = 0, malformed = 0;
    long long now = 0;
    if (std::sscanf(head.c_str(), "now=%lld next=%llu lost=%llu malformed=%llu", &now, &next, &lost, &malformed) !=
        4) {
        why = "unexpected answer to `writes`: " + head;
        return false;
    }
    // Filled apart from log, so that a bad line further down leaves the caller's log as it was.
    WriteLog read;
    read.now = now;
    read.next = next;
    read.lost = lost;
    read.malformed = malformed;
    for (std::string line; std::getline(in, line);) {
        std::istringstream l(line);
        Write w;
        // The item is the rest of the line, blanks included: "17 5300 prm 68 0 0" gives seq 17, ms
        // 5300 and the item "prm 68 0 0". A line without an item is an error.
        if (!(l >> w.seq >> w.ms) || !std::getline(l >> std::ws, w.item) || w.item.empty()) {
            why = "unexpected write in the answer to `writes`: " + line;
            return false;
        }
        read.writes.push_back(std::move(w));
    }
    log = std::move(read);
    return true;
}

bool readWrites(const std::string& socketPath, std::optional<uint64_t> after, WriteLog& log, std::string& why)
{
    ControlReply reply;
    std::string error;
    const std::string command = after ? "writes " + std::to_string(*after) : "writes";
    if (!sendControl(socketPath, command, reply, &error, 3000)) {
        why = "the simulator does not answer: " + error;
        return false;
    }
    if (!reply.ok) {
        why = "the simulator refuses `" + command + "`: " + reply.text;
        return false;
    }
    return parseWrites(reply.text, log, why);
}

// Taken before an action, the result can serve as the `from` of writesSince.
uint64_t nextWrite(const DevSimProcess& sim)
{
    WriteLog log;
    std::string why;
    return readWrites(sim.socket(), std::nullopt, log, why) ? log.next : 0;
}

// On failure, writes may still hold the pages fetched before the one that failed.
bool writesSince(const DevSimProcess& sim, uint64_t from, std::vector<Write>& writes, std::string& why)
{
    writes.clear();
    // The command excludes the number it is given, so from 17 asks for what follows 16. A from of
    // 0 stays 0, as the unsigned subtraction would wrap.
    for (uint64_t after = from > 0 ? from - 1 : 0;;) {
        WriteLog page;
        if (!readWrites(sim.socket(), after, page, why))
            return false;
        if (page.lost > 0) {
            why = "the simulator no longer keeps " + std::to_string(page.lost) + " of the writes from " +
                  std::to_string(from) + " on";
            return false;
        }
        // An answer ends at its limit; the rest follows the last write.
        for (Write& w : page.writes) {
            after = w.seq;
            writes.push_back(std::move(w));
        }
        // With next at 21 the log ends at 20: after 18 another page is asked for, after 20 the
        // loop ends. An empty page must end it too, because `after` would not move and the same
        // request would repeat.
        if (page.writes.empty() || after + 1 >= page.next)
            return true;
    }
}

::testing::AssertionResult trafficSettles(const DevSimProcess& sim, int timeoutMs)
{
    return trafficSettles(sim.socket(), timeoutMs, nullptr);
}

::testing::AssertionResult trafficSettles(const std::string& socketPath, int timeoutMs)
{
    return trafficSettles(socketPath, timeoutMs, nullptr);
}

::testing::AssertionResult trafficSettles(const DevSimProcess& sim, int timeoutMs, const BudgetWait& wait)
{
    return trafficSettles(sim.socket(), timeoutMs, wait);
}

::testing::AssertionResult trafficSettles(const std::string& socketPath, int timeoutMs, const BudgetWait& wait)
{
    return trafficSettles(socketPath, timeoutMs, wait, WriteAllowance());
}

::testing::AssertionResult trafficSettles(const std::string& socketPath, int timeoutMs, const BudgetWait& wait,
                                          const WriteAllowance& allowed)
{
    // The deadline runs on this process's clock, while the quiet second and the window per item
    // are measured on the simulator's, which stamps the writes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    WriteLog a;
    std::string why;
    if (!readWrites(socketPath, std::nullopt, a, why))
        return ::testing::AssertionFailure() << why;
    const int64_t start = a.now;
    // Writes already numbered at this first look are left out: with next at 42, seen becomes 41
    // and counting begins at write 42.
    uint64_t seen = a.next - 1;
    // Starting from the call's own time lets an action that causes no writes succeed after one
    // quiet second.
    int64_t lastWrite = start;
    size_t total = 0;
    std::map<std::string, std::deque<int64_t>> times;  // per item, within the last second
    std::deque<Write> recent;
    for (;;) {
        if (wait)
            wait(kPollMs);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
        if (!readWrites(socketPath, seen, a, why))
            return ::testing::AssertionFailure() << why << shown(recent, start);
        if (a.lost > 0)
            return ::testing::AssertionFailure()
                   << a.lost << " writes came faster than the simulator keeps them" << shown(recent, start);
        // A real interface drops such a message: whatever the host meant by
        // it never happened.
        if (a.malformed > 0)
            return ::testing::AssertionFailure() << "the host sent " << a.malformed
                                                 << " malformed messages (see the simulator's `log`)"
                                                 << shown(recent, start);
        for (Write& w : a.writes) {
            seen = w.seq;
            lastWrite = std::max(lastWrite, w.ms);
            ++total;
            std::deque<int64_t>& t = times[w.item];
            t.push_back(w.ms);
            // Keeps only the writes less than a second older than this one. Writes at 100, 600 and
            // 1100 ms leave two, since 100 is dropped; with the last at 1099 all three stay and
            // the default limit of two is exceeded.
            while (!t.empty() && t.front() <= w.ms - kQuietMs)
                t.pop_front();
            recent.push_back(w);
            if (recent.size() > kShownWrites)
                recent.pop_front();
            const auto allowance = allowed.find(w.item);
            // An allowance can only raise the limit: 5 permits five writes in the window, while 1
            // still leaves two.
            const size_t most =
                allowance == allowed.end() ? kMostWritesPerItem : std::max(kMostWritesPerItem, allowance->second);
            if (t.size() > most)
                return ::testing::AssertionFailure()
                       << "item \"" << w.item << "\" written " << t.size() << " times within "
                       << (t.back() - t.front()) << " ms, " << (w.ms - start) << " ms after the call"
                       << shown(recent, start);
        }
        // An answer cut at its limit leaves more to fetch before the clock counts.
        if (seen + 1 >= a.next && a.now - lastWrite >= kQuietMs)
            return ::testing::AssertionSuccess() << total << " writes, quiet after " << (lastWrite - start) << " ms";
        // Tested after the quiet check, so a quiet second found in the last pass still counts as
        // success.
        if (std::chrono::steady_clock::now() > deadline)
            return ::testing::AssertionFailure() << "no quiet second within " << timeoutMs << " ms (" << total
                                                 << " writes since the call)" << shown(recent, start);
    }
}

}  // namespace devsim
