/*
 * Builds each hand-over name from a lead, the maker's prefix, a fixed tail and a suffix taken from
 * the environment. Programs find each other only when their suffixes match.
 */
#include "XJNames.h"

#include "ZQ640Device.h"

#include <cstdio>
#include <cstdlib>


namespace {

constexpr size_t kMaxSuffix = 64;

bool validSuffix(const std::string& s)
{
    if (s.size() > kMaxSuffix)
        return false;
    for (char c : s) {
        // Plain ranges keep the test independent of the locale, and refusing '/' stops a suffix
        // from adding a folder to the name.
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '.' || c == '-' || c == '_';
        if (!ok)
            return false;
    }
    return true;
}

std::string readSuffix()
{
    const char* v = std::getenv("ZQ640_IPC_SUFFIX");
    if (!v)
        return std::string();
    // A bad suffix is dropped whole, not trimmed, so the program then shares names with those that
    // run without one.
    if (!validSuffix(v)) {
        std::fprintf(stderr, "ZQ640_IPC_SUFFIX ignored: only letters, digits, '.', '-' and '_', at most %zu\n",
                     kMaxSuffix);
        return std::string();
    }
    return v;
}

// Semaphore names without a leading slash are the hand-over's own; the
// crash-mark objects carry one.
std::string name(const char* lead, const char* tail)
{
    return std::string(lead) + ZQ640Device::kMakerPrefix + tail + XJNames::Suffix();
}

}  // namespace

namespace XJNames {

const std::string& Suffix()
{
    // A local static is initialised once even when several threads make the first call together.
    static const std::string suffix = readSuffix();
    return suffix;
}

std::string HandoverMutex()
{
    return name("", ".zq640.async");
}

std::string HandoverEvent()
{
    return name("", ".zq640.event");
}

std::string AcknowledgeEvent()
{
    return name("", ".zq640.asyncevt");
}

std::string CrashMarkSegment()
{
    return name("/", ".zq640.pid_sh");
}

std::string CrashMarkGuard()
{
    return name("/", ".zq640.shmutx");
}

}  // namespace XJNames
