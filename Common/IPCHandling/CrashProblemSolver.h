// The crash mark: which process holds the device hand-over mutex, so that a
// mutex left taken by a holder that died can be freed.
#pragma once

class CXJMutex;

class CCrashProblemSolver {
public:
    // Frees the hand-over mutex when the recorded holder no longer runs, and
    // removes its mark in the same step under the guard, so a second checker
    // cannot free it again for the next holder.
    void Check(CXJMutex* mutex);
    // Check for a side whose wait for the mutex timed out. Also frees a
    // mutex seen taken with no holder recorded at kUnmarkedChecks checks in
    // a row: a holder killed between taking it and writing its mark, or
    // between removing its mark and releasing it.
    void CheckWhileWaiting(CXJMutex* mutex);
    // Records this process as the holder unless another running process is
    // recorded. Call right after taking the hand-over mutex.
    void WriteMark();
    // Removes the record. Call right before releasing the hand-over mutex.
    void DeleteMark();

    static constexpr int kUnmarkedChecks = 3;
    // How long the crash-mark guard is waited for. It is held for a few
    // system calls: one held longer was left by a process that died in it.
    static constexpr unsigned kGuardWaitMs = 500;

private:
    int mUnmarkedSeen = 0;
};
