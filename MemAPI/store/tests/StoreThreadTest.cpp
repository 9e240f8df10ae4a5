// Several threads on one store: every operation is atomic under the
// memory-access lock, so the strips stay packed and the all-channel writes
// are never seen half done.
#include "StripHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

namespace {

using namespace strip_test;

TEST(StoreThreads, ConcurrentOperationsKeepTheMemoryConsistent)
{
    TestStore s;
    std::atomic<bool> stop{false};
    std::atomic<int> tornReads{0};
    std::vector<std::thread> threads;
    for (uint32_t t = 0; t < 3; ++t) {
        threads.emplace_back([&s, t] {
            std::mt19937 rng(t + 11);
            for (int i = 0; i < 3000; ++i) {
                const uint16_t ch = static_cast<uint16_t>(rng() % 16);
                switch (rng() % 4) {
                case 0:
                    assign(s, ch, (rng() & 1) != 0);
                    break;
                case 1:
                    removeStrip(s, ch);
                    break;
                case 2:
                    s.set(ChPairOnf, ch, rng() & 1);
                    break;
                default:
                    s.set(ChSendFxBusLevel, SMD_ALL_CH, (i & 1) ? 10 : 20);
                    break;
                }
            }
        });
    }
    // A reader under the same lock sees every channel at the same level.
    std::thread reader([&] {
        CsmdCore& core = *s.api().GetCore();
        while (!stop) {
            core.Lock();
            uint32_t first = 0;
            core.ReadValue(ChSendFxBusLevel, 0, 0, &first);
            for (uint16_t ch = 1; ch < SMD_INPUT_CH_NUM; ++ch) {
                uint32_t v = 0;
                core.ReadValue(ChSendFxBusLevel, ch, 0, &v);
                if (v != first)
                    ++tornReads;
            }
            core.Unlock();
        }
    });
    for (std::thread& t : threads)
        t.join();
    stop = true;
    reader.join();
    EXPECT_EQ(tornReads.load(), 0);
    EXPECT_TRUE(packed(s));
}

}  // namespace
