// Names, clean-up and probes shared by the hand-over tests.
//
// Every test process gets a suffix of its own (ZQ640_IPC_SUFFIX, set before
// any static object of the library is made, and inherited by the peer
// programs it starts), so parallel runs never share a semaphore; and a
// runtime folder of its own (XDG_RUNTIME_DIR), where the key of the private
// names is kept. Everything
// named with it is removed when the process exits, and what a crashed run
// left is removed by the next one.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include <sys/types.h>

namespace ipctest {

// ".zqtest-<pid>-<hex>"
const std::string& Suffix();

// A name for a test's own semaphore, removed with the rest.
std::string RawName(const std::string& tag);

// Removes the hand-over mutex, event, acknowledge event and crash mark (and
// their private forms) so a test starts from nothing. The crash-mark guard stays: the library holds it
// open for the life of the process.
void ResetHandoverNames();

// Count of a named semaphore, or nullopt when it does not exist.
std::optional<int> SemValue(const std::string& name);

// The process id in the crash mark, or nullopt when there is no mark.
std::optional<int> RecordedHolder();
// Writes a crash mark directly (size 1024), as another program would, with
// the holder's start time (0: none, as an older program wrote it).
void PlantMark(int pid, uint64_t startTime = 0);

// A process id that is not running.
int DeadPid();

// Another local user's id, to whom tests give objects they made.
constexpr uid_t kOtherUser = 65534;
// The files under /dev/shm that hold a named semaphore and a named segment.
std::string semPath(const std::string& name);
std::string shmPath(const std::string& name);

class Stopwatch {
public:
    Stopwatch() : start_(std::chrono::steady_clock::now()) {}
    double seconds() const
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

private:
    std::chrono::steady_clock::time_point start_;
};

// Each test starts and ends without hand-over objects in the system. The
// reset runs before the members of a derived fixture open any.
class HandoverFixture : public ::testing::Test {
protected:
    HandoverFixture() { ResetHandoverNames(); }
    ~HandoverFixture() override { ResetHandoverNames(); }
};

}  // namespace ipctest
