// Names, clean-up and probes shared by the hand-over tests.
//
// Every test process gets a suffix of its own (ZQ640_IPC_SUFFIX, set before
// any static object of the library is made, and inherited by the peer
// programs it starts), so parallel runs never share a semaphore. Everything
// named with it in the hand-over's folder is removed when the process
// exits, and what a crashed run left is removed by the next one.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace ipctest {

// ".zqtest-<pid>-<hex>"
const std::string& Suffix();

// A name for a test's own semaphore, removed with the rest.
std::string RawName(const std::string& tag);

// Removes the hand-over mutex, event, acknowledge event and crash mark so a
// test starts from nothing. The crash-mark guard stays: the library holds it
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

// A local user of the test's own: an id no account has and no other test
// process uses, with, when asked for, a runtime folder /run/user/<id> of its
// own (mode 0700) as the system makes one at login. The folder and all in
// it go at the end. Needs root.
class TestUser {
public:
    TestUser(int index, bool withRuntime);  // index 0..7, one per user of a process
    ~TestUser();
    TestUser(const TestUser&) = delete;
    TestUser& operator=(const TestUser&) = delete;

    uid_t id() const { return id_; }
    bool ready() const { return ready_; }
    std::string runtime() const;
    // Where its programs keep the hand-over's objects.
    std::string handoverFolder() const { return runtime() + "/zq640-handover"; }
    // Arguments that run a program as this user (before the program's own):
    // a ProgramCopy's path, never a program of the build tree.
    std::vector<std::string> asUser(const std::string& program) const;

private:
    uid_t id_;
    bool ready_ = false;
};

// A copy of a program of the build that any user can run. The build tree
// may lie below a folder only its owner may enter (a clone in a home folder
// or below `mktemp -d`), where another user cannot reach its programs; the
// copy lies in a folder of its own below /tmp (not $TMPDIR, which may be as
// private), both mode 0755, and goes with this object. The programs copied
// load only system libraries.
class ProgramCopy {
public:
    explicit ProgramCopy(const std::string& program);
    ~ProgramCopy();
    ProgramCopy(const ProgramCopy&) = delete;
    ProgramCopy& operator=(const ProgramCopy&) = delete;

    // Empty when the copy could not be made.
    const std::string& path() const { return path_; }

private:
    std::string folder_;
    std::string path_;
};

// Removes a folder and everything in it (no link followed).
void RemoveTree(const std::string& path);
// The files in the hand-over's folder that hold a named semaphore and the
// crash-mark segment.
std::string semPath(const std::string& name);
std::string segmentPath(const std::string& name);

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
