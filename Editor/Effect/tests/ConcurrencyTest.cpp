// The editor libraries while the parameter memory notifies from threads of
// its own: values and meter blocks arrive on the memory's threads while the
// GUI rebinds, changes the sample rate and edits. Built on its own so that
// the ThreadSanitizer build runs it (label tsan); every build runs it too.
#include "LibraryFixture.h"

#include "ItemIds.h"

#include <atomic>
#include <thread>

namespace hmxtest {
namespace {

TEST_P(LibraryTest, DeviceChangesFromAnotherThreadWhileTheGuiRebindsAndEdits)
{
    const Build& b = GetParam();
    const uint16_t address = b.channelStrip ? FxCompDrive : FxRevTime;
    const zqtest::ParamSpec range = mem.spec(address);
    ASSERT_NE(open(0), nullptr);
    // The GUI's edits: a saved state put back, every value written.
    MemStream state;
    ASSERT_EQ(effect->getQpxComponent()->getState(&state), Ostrel::resultOk);
    mem.clearCalls();
    std::atomic<bool> done{false};
    std::thread device([&] {
        for (int i = 0; !done; ++i)
            mem.deviceChange(address, 0, uint32_t(range.min + i % (range.max - range.min + 1)));
    });
    for (int i = 0; i < 30; ++i) {
        effect->setCh(0);
        effect->setFs(i % 2 ? 44100 : 48000);
        state.position = 0;
        EXPECT_EQ(effect->getQpxComponent()->setState(&state), Ostrel::resultOk);
        spin(3);
    }
    done = true;
    device.join();
    spin(20);
    EXPECT_FALSE(mem.writes().empty());
    for (int bound : b.bound)
        EXPECT_EQ(mem.observerCount(uint16_t(bound), 0), 1) << bound;
    // The last word is the device's: the editor shows it.
    mem.deviceChange(address, 0, uint32_t(range.max));
    mem.deviceChange(address, 0, uint32_t(range.min));
    spin(60);
    const QImage atMin = shot();
    mem.deviceChange(address, 0, uint32_t(range.max));
    EXPECT_TRUE(settle([&] { return shot() != atMin; }));
}

// Only the channel strip shows meters.
using MeterTest = LibraryTest;

TEST_P(MeterTest, MeterBlocksFromAnotherThreadWhileTheGuiRebinds)
{
    ASSERT_NE(open(1), nullptr);
    ASSERT_EQ(mem.meterObserverCount(), 1);
    std::atomic<bool> done{false};
    std::atomic<int> sent{0};
    std::thread meters([&] {
        // Full blocks and short ones: a short block must be refused, not read past.
        for (int i = 0; !done; ++i) {
            std::vector<unsigned int> block(i % 3 ? 100 : size_t(i % 40), unsigned(i % 128));
            mem.pushMeter(block);
            ++sent;
        }
    });
    for (int i = 0; i < 30; ++i) {
        effect->setCh(1 + i % 2);
        effect->setFs(i % 2 ? 44100 : 48000);
        spin(3);
    }
    done = true;
    meters.join();
    spin(20);
    EXPECT_GT(sent.load(), 0);
    EXPECT_EQ(mem.meterObserverCount(), 1) << "one meter registration, whatever the channel changes";
    window.reset();
    EXPECT_EQ(mem.meterObserverCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Builds, LibraryTest, ::testing::ValuesIn(builds()), buildName);
INSTANTIATE_TEST_SUITE_P(Builds, MeterTest, ::testing::Values(builds().front()), buildName);

}  // namespace
}  // namespace hmxtest
