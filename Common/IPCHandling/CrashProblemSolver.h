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
    // Records this process as the holder unless another running process is
    // recorded. Call right after taking the hand-over mutex.
    void WriteMark();
    // Removes the record. Call right before releasing the hand-over mutex.
    void DeleteMark();
};
