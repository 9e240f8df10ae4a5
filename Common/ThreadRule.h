// Which thread may call an entry point, checked on entry in debug and test
// builds (ZQ_THREAD_CHECKS). A broken rule prints where and aborts, so the
// test that broke it fails; release builds check nothing.
//
// Declarations say their thread with a tag on the line above:
//   // [main thread] Rebuild the view.
//   // [audio thread] Render one block.
//   // [caller's thread, lock held] Queue an event.
#pragma once

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

namespace zq {

// A role one thread holds at a time: the program's main thread, or an
// object's audio thread (released when processing stops, so a host may
// move processing to another thread between runs).
class ThreadRole {
public:
    explicit ThreadRole(const char* name) : name_(name) {}
    ThreadRole(const ThreadRole&) = delete;
    ThreadRole& operator=(const ThreadRole&) = delete;

    // The calling thread holds the role from now on.
    void bindToCurrent() { owner_.store(currentId(), std::memory_order_release); }
    // Nobody holds the role; the next check binds its caller.
    void release() { owner_.store(0, std::memory_order_release); }

    // Binds the caller when nobody holds the role; true when the caller holds it.
    bool heldByCaller() {
        const size_t me = currentId();
        size_t expected = 0;
        if (owner_.compare_exchange_strong(expected, me, std::memory_order_acq_rel))
            return true;
        return expected == me;
    }

    const char* name() const { return name_; }

private:
    static size_t currentId() {
        // Never 0: 0 means "nobody".
        return std::hash<std::thread::id>()(std::this_thread::get_id()) | 1u;
    }

    const char* name_;
    std::atomic<size_t> owner_{0};
};

// The program's main thread: main() binds it, or the first check does.
inline ThreadRole& mainThreadRole() {
    static ThreadRole role("main");
    return role;
}

[[noreturn]] inline void threadRuleBroken(const ThreadRole& role, const char* function,
                                          const char* file, int line) {
    std::fprintf(stderr, "thread rule broken: %s called off the %s thread (%s:%d)\n",
                 function, role.name(), file, line);
    std::fflush(stderr);
    std::abort();
}

} // namespace zq

#if defined(ZQ_THREAD_CHECKS)
#define ZQ_EXPECT_THREAD(role)                                                   \
    do {                                                                         \
        ::zq::ThreadRole& zqRole_ = (role);                                      \
        if (!zqRole_.heldByCaller())                                             \
            ::zq::threadRuleBroken(zqRole_, __func__, __FILE__, __LINE__);       \
    } while (0)
#else
#define ZQ_EXPECT_THREAD(role) ((void)0)
#endif

#define ZQ_EXPECT_MAIN_THREAD() ZQ_EXPECT_THREAD(::zq::mainThreadRole())
