/*
 * Checks that a thread role goes to its first caller, refuses other threads, and can be taken
 * again after a release or by an explicit bind. Where thread checks are compiled in, it also
 * checks that a call off the main thread aborts with the function's name.
 */
#include "ThreadRule.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(ThreadRole, TheFirstCallerHoldsItUntilReleased) {
    zq::ThreadRole role("audio");
    EXPECT_TRUE(role.heldByCaller());
    // Starts as the opposite of the expected answer, so the check cannot pass unless the thread
    // wrote it.
    bool other = true;
    std::thread([&] { other = role.heldByCaller(); }).join();
    EXPECT_FALSE(other);
    EXPECT_TRUE(role.heldByCaller());

    // Processing stopped: the next run may come from another thread.
    role.release();
    std::thread([&] { other = role.heldByCaller(); }).join();
    EXPECT_TRUE(other);
    EXPECT_FALSE(role.heldByCaller());

    role.bindToCurrent();
    EXPECT_TRUE(role.heldByCaller());
}

#if defined(ZQ_THREAD_CHECKS)
void enterOnMain() { ZQ_EXPECT_MAIN_THREAD(); }

TEST(ThreadRuleDeathTest, ACallOffTheMainThreadAbortsAndSaysWhere) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Bound explicitly, because otherwise the first check would bind whichever thread made it.
    zq::mainThreadRole().bindToCurrent();
    enterOnMain();  // the holder passes
    EXPECT_DEATH(std::thread(enterOnMain).join(),
                 "thread rule broken: enterOnMain called off the main thread");
}
#endif

} // namespace
