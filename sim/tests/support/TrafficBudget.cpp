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

constexpr int64_t kQuietMs = 1000;
// Writes of one item allowed within kQuietMs.
constexpr size_t kMostWritesPerItem = 2;
constexpr int kPollMs = 50;
constexpr size_t kShownWrites = 12;

struct Write {
    uint64_t seq = 0;
    int64_t ms = 0;
    std::string item;
};

struct Answer {
    int64_t now = 0;
    uint64_t next = 0;
    uint64_t lost = 0;
    uint64_t malformed = 0;
    std::vector<Write> writes;
};

// `writes [AFTER]`; false with the reason when the daemon does not answer.
bool askWrites(const std::string& socket, const std::string& after, Answer& a, std::string& why)
{
    ControlReply reply;
    std::string error;
    if (!sendControl(socket, after.empty() ? "writes" : "writes " + after, reply, &error, 3000)) {
        why = "the simulator does not answer: " + error;
        return false;
    }
    if (!reply.ok) {
        why = "the simulator refuses `writes`: " + reply.text;
        return false;
    }
    std::istringstream in(reply.text);
    std::string head;
    std::getline(in, head);
    unsigned long long next = 0, lost = 0, malformed = 0;
    long long now = 0;
    if (std::sscanf(head.c_str(), "now=%lld next=%llu lost=%llu malformed=%llu", &now, &next, &lost, &malformed) !=
        4) {
        why = "unexpected answer to `writes`: " + head;
        return false;
    }
    a.now = now;
    a.next = next;
    a.lost = lost;
    a.malformed = malformed;
    a.writes.clear();
    for (std::string line; std::getline(in, line);) {
        std::istringstream l(line);
        Write w;
        if (l >> w.seq >> w.ms && std::getline(l >> std::ws, w.item))
            a.writes.push_back(std::move(w));
    }
    return true;
}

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
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    Answer a;
    std::string why;
    if (!askWrites(socketPath, std::string(), a, why))
        return ::testing::AssertionFailure() << why;
    const int64_t start = a.now;
    uint64_t seen = a.next - 1;
    int64_t lastWrite = start;
    size_t total = 0;
    std::map<std::string, std::deque<int64_t>> times;  // per item, within the last second
    std::deque<Write> recent;
    for (;;) {
        if (wait)
            wait(kPollMs);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
        if (!askWrites(socketPath, std::to_string(seen), a, why))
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
            while (!t.empty() && t.front() <= w.ms - kQuietMs)
                t.pop_front();
            recent.push_back(w);
            if (recent.size() > kShownWrites)
                recent.pop_front();
            if (t.size() > kMostWritesPerItem)
                return ::testing::AssertionFailure()
                       << "item \"" << w.item << "\" written " << t.size() << " times within "
                       << (t.back() - t.front()) << " ms, " << (w.ms - start) << " ms after the call"
                       << shown(recent, start);
        }
        // An answer cut at its limit leaves more to fetch before the clock counts.
        if (seen + 1 >= a.next && a.now - lastWrite >= kQuietMs)
            return ::testing::AssertionSuccess() << total << " writes, quiet after " << (lastWrite - start) << " ms";
        if (std::chrono::steady_clock::now() > deadline)
            return ::testing::AssertionFailure() << "no quiet second within " << timeoutMs << " ms (" << total
                                                 << " writes since the call)" << shown(recent, start);
    }
}

}  // namespace devsim
