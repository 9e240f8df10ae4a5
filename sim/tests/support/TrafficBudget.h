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

#include <functional>
#include <string>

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

}  // namespace devsim
