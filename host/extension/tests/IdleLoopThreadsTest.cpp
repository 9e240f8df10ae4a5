// The idle loop on the host's thread against the threads that feed it: the
// parameter memory's receive thread (front-panel edits, the version answer
// that ends a dump) and the USB plug-in's threads (unplug, plug, a rate
// change). Meant for the ThreadSanitizer build; every build runs it too.
#include "ExtensionFixture.h"

#include "ItemTable.h"
#include "Observers.h"

#include <atomic>
#include <thread>

namespace exttest {

class IdleLoopThreads : public ExtensionTest {};

TEST_F(IdleLoopThreads, DeviceEventsFromOtherThreadsMeetTheIdleLoop)
{
    startDevice();
    start();
    ASSERT_TRUE(service->isClaimed());
    ASSERT_TRUE(waitForDump());
    ASSERT_TRUE(idleUntil([&] { return find(calls, "makeQPXMixerDependency") != std::string::npos; }, 100));

    struct Item {
        uint16 id, ch;
    } const items[] = {{FxRevTime, 0}, {SysLineOut4Level, 0}, {ChHpfOnf, 2}, {FxRevDiff, 0}};
    auto observe = [&](bool on) {
        IZQMemAPI* memory = device()->getMemAPI();
        IMemObserver* observer = device()->getMemObserver();
        for (const Item& i : items) {
            if (on)
                ASSERT_EQ(memory->RegisterObserver(i.id, i.ch, observer), S_OK);
            else
                memory->UnregisterObserver(i.id, i.ch, observer);
        }
    };
    observe(true);
    parts->component = true;  // a rate change hides the open setup window
    parts->windowOpen = true;

    // The device side, on a thread of its own: panel edits in bursts, a
    // rate change and back, an unplug and a plug.
    std::atomic<bool> done{false};
    std::thread panel([&] {
        const char* events[] = {"rate 96000", "rate 48000", "unplug", "plug"};
        for (int round = 0; round < 4; ++round) {
            for (int n = 0; n < 20; ++n) {
                for (const Item& i : items)
                    dev->ctl("set " + std::to_string(i.id) + " " + std::to_string(i.ch) + " " +
                             std::to_string((n + round) % 2));
            }
            dev->ctl(events[round]);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        done = true;
    });
    bool unplugSeen = false;
    ASSERT_TRUE(idleUntil([&] {
        unplugSeen = unplugSeen || !service->isClaimed();
        return done.load();
    }, 20, 60000));
    panel.join();
    EXPECT_NE(find(calls, "pane 3/2="), std::string::npos) << "panel edits applied meanwhile";
    EXPECT_NE(find(calls, "setup 76/0="), std::string::npos);
    EXPECT_NE(find(calls, "hideSetupWindow"), std::string::npos);
    EXPECT_TRUE(unplugSeen);

    // Settled: claimed again after the plug, with a new dump, and a last
    // panel edit reaches the pane through the loop.
    ASSERT_TRUE(idleUntil([&] { return service->isClaimed() && device() && device()->allDataReceived.load(); }, 20));
    observe(true);
    calls.clear();
    ASSERT_TRUE(dev->ctl("set " + std::to_string(ChHpfOnf) + " 2 1").ok);
    EXPECT_TRUE(idleUntil([&] { return find(calls, "pane 3/2=1") != std::string::npos; }, 20));
    observe(false);
}

} // namespace exttest
