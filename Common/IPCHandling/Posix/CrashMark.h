// The crash-mark segment (a file of the hand-over's folder holding the
// hand-over holder's process id in its first 32-bit integer and, at byte 8,
// the 64-bit start time of that process, so that a later process given the
// same id is not taken for it) and the process-liveness query.
#pragma once

#include <cstdint>
#include <string>

namespace XJCrashMark {

constexpr size_t kSegmentSize = 1024;

enum class Recorded {
    kId,       // *id holds the recorded process id
    kNone,     // no segment: no holder recorded
    kUnknown,  // cannot tell: a segment that cannot be read or is not this
               // user's own, or no folder to look in
};

// *startTime (when given) receives the recorded start time, 0 when none.
Recorded Read(const std::string& segment, int32_t* id, uint64_t* startTime = nullptr);
// Records `id` with its start time, replacing the segment whole, so a writer
// killed at any point leaves no mark that cannot be read. 0 or the errno of
// the failing call.
int Write(const std::string& segment, int32_t id);
// 0 or the errno of the unlink.
int Remove(const std::string& segment);

// True while the process exists and has not ended (a zombie has ended);
// with a start time other than 0, only when it is the process that started
// then (ids are reused).
bool IsProcessRunning(int32_t pid, uint64_t startTime = 0);
// When the process started (clock ticks after boot), 0 when unknown.
uint64_t ProcessStartTime(int32_t pid);

// Takes a named mutex's semaphore (a sem_t*), waiting at most ms
// milliseconds; a signal does not cut the wait short. True when taken.
bool TakeWithin(void* semaphore, unsigned ms);
// The count of a named mutex's semaphore (1: free), or -1.
int Count(void* semaphore);

}  // namespace XJCrashMark
