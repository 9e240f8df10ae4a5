// The crash-mark segment (shared memory holding the hand-over holder's
// process id in its first 32-bit integer) and the process-liveness query.
#pragma once

#include <cstdint>
#include <string>

namespace XJCrashMark {

constexpr size_t kSegmentSize = 1024;

enum class Recorded {
    kId,       // *id holds the recorded process id
    kNone,     // no segment: no holder recorded
    kUnknown,  // a segment that cannot be read
};

Recorded Read(const std::string& segment, int32_t* id);
// Creates the segment when needed. 0 or the errno of the failing call.
int Write(const std::string& segment, int32_t id);
// 0 or the errno of the unlink.
int Remove(const std::string& segment);

// True while the process exists and has not ended (a zombie has ended).
bool IsProcessRunning(int32_t pid);

// Takes a named mutex's semaphore (a sem_t*), waiting at most ms
// milliseconds; a signal does not cut the wait short. True when taken.
bool TakeWithin(void* semaphore, unsigned ms);
// The count of a named mutex's semaphore (1: free), or -1.
int Count(void* semaphore);

}  // namespace XJCrashMark
