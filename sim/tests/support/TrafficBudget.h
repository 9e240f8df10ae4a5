// The traffic budget of an end-to-end test: after a user action (a recall,
// a preset load, an edit, a front-panel change, a hand-over) the host's
// writes to the device must come to rest, and no item may be written again
// and again while they do.
//
// Counted: the host's writes of items as the simulator numbers them
// (`ctl writes`): parameter changes (by id, channel and index), accepted
// bulk dumps (by type), stores, effect assignments (by channel) and the
// monitor-matrix mode. Not counted: everything the device says (meter
// blocks, its answers, front-panel changes), and the host's reads and
// polls: parameter and dump requests, meter start and stop, the version
// exchange and port opening. Programs legitimately poll those (the
// application asks for the versions and all data on every open, the meters
// restart with each hand-over), so they may go on during a quiet second.
#pragma once

#include "DevSimProcess.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace devsim {

// Call right after a user action. Waits (up to timeoutMs) for a quiet
// second of host-to-device writes on the simulator's log, and fails when
// none comes, when any item was written more than twice within one second
// from the call on, or when the host ever sent a malformed message. The failure names the item and shows the last writes.
// usage: EXPECT_TRUE(devsim::trafficSettles(sim));
::testing::AssertionResult trafficSettles(const DevSimProcess& sim, int timeoutMs = 6000);
::testing::AssertionResult trafficSettles(const std::string& socketPath, int timeoutMs = 6000);
// The same for a test whose own thread must keep working while it waits
// (a GUI thread that sends the writes): wait(ms) passes the time between
// two looks at the log, e.g. [](int ms) { QTest::qWait(ms); }.
using BudgetWait = std::function<void(int ms)>;
::testing::AssertionResult trafficSettles(const DevSimProcess& sim, int timeoutMs, const BudgetWait& wait);
::testing::AssertionResult trafficSettles(const std::string& socketPath, int timeoutMs, const BudgetWait& wait);
// The same after an action that itself makes several values of an item
// (a drag): the item may be written that many times, once per value.
using WriteAllowance = std::map<std::string, size_t>;
::testing::AssertionResult trafficSettles(const std::string& socketPath, int timeoutMs, const BudgetWait& wait,
                                          const WriteAllowance& allowed);

// The simulator's log of the host's writes, read alike by the budget and by
// tests that check what reached the device.
// One write: its number, the simulator's clock and the item ("prm 68 0 0").
struct Write {
    uint64_t seq = 0;
    int64_t ms = 0;
    std::string item;
};

// The simulator's answer to `writes [AFTER]`: its clock, the number of the
// host's next write, the writes it no longer keeps, the malformed messages
// it dropped, and at most one page of writes numbered above AFTER.
struct WriteLog {
    int64_t now = 0;
    uint64_t next = 0;
    uint64_t lost = 0;
    uint64_t malformed = 0;
    std::vector<Write> writes;
};

// Reads the answer's text; false with the reason when it is not one.
bool parseWrites(const std::string& text, WriteLog& log, std::string& why);
// Asks `writes [AFTER]` of the simulator at socketPath; false with the
// reason when it does not answer or its answer is not one.
bool readWrites(const std::string& socketPath, std::optional<uint64_t> after, WriteLog& log, std::string& why);
// The number the simulator gives the host's next write; 0 when it does not
// answer.
uint64_t nextWrite(const DevSimProcess& sim);
// Every write numbered `from` or later, page by page; false with the reason
// when the simulator does not answer or no longer keeps them all.
bool writesSince(const DevSimProcess& sim, uint64_t from, std::vector<Write>& writes, std::string& why);

}  // namespace devsim
