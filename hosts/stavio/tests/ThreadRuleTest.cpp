// The host's thread rules hold: its services, windows and idle pump are the
// main thread's, and a pane's blocks come from one audio thread. A call from
// another thread ends the program with the rule it broke (test builds).
#include "TestHost.h"

#include "Scenario.h"

#include <functional>
#include <thread>

namespace stavio_test {

class HostThreadRules : public HostTest {
protected:
    void SetUp() override
    {
#ifndef ZQ_THREAD_CHECKS
        GTEST_SKIP() << "thread rules are checked in debug and test builds only";
#endif
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        HostTest::SetUp();
    }
    // Runs f on a thread of its own and waits for it.
    template <class F>
    static void elsewhere(F f)
    {
        std::thread(f).join();
    }
};

TEST_F(HostThreadRules, MainThreadCallsFromAnotherThreadEndTheProgram)
{
    start();
    ASSERT_TRUE(host->getDeviceService().openMenuEntry("Test Hardware Setup"));
    Window* panel = host->getWindows().findOpen("TestPanel");
    ASSERT_NE(panel, nullptr);
    struct Case {
        const char* what;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"the idle pump", [&] { host->pumpIdle(); }},
        {"an alert", [&] {
             host->getAnswers().alerts.push_back({1, false});
             void* obj = nullptr;
             host->createHostObject(IAlert::iid, &obj);
             static_cast<IAlert*>(obj)->showMessage(nullptr, nullptr, 0, 0);
         }},
        {"a new project", [&] { host->getProjectService().newProject("B"); }},
        {"a track", [&] { host->getMixer().addTrack({"Late", true, {"ZQ640 Analog In 3"}}); }},
        {"the device menu", [&] { host->getDeviceService().openMenuEntry("Test Hardware Setup"); }},
        {"a window", [&] { panel->toFront(); }},
        {"a user's edit", [&] { panel->userSet("volume", "2"); }},
    };
    for (const Case& c : cases)
        EXPECT_DEATH(elsewhere(c.call), "thread rule broken: .* off the main thread") << c.what;
    // On the main thread they go on.
    host->pumpIdle();
    EXPECT_TRUE(panel->userSet("volume", "2"));
}

TEST_F(HostThreadRules, APanesBlocksComeFromOneAudioThread)
{
    start();
    ASSERT_TRUE(host->getModuleLoader().loadModule(testStage() + "/QPX3/QpxGainTest.bundle"));
    std::string why;
    const int pane = host->getPanes().open("QPX Test Gain", 44100, 512, why);
    ASSERT_GT(pane, 0) << why;
    // Its audio thread is the first to process it, here another thread.
    bool processed = false;
    elsewhere([&] { processed = host->getPanes().process(pane, 64, why); });
    EXPECT_TRUE(processed) << why;
    EXPECT_DEATH(host->getPanes().process(pane, 64, why), "thread rule broken: .* off the audio thread");
    // A pane opened anew has an audio role of its own.
    ASSERT_TRUE(host->getPanes().close(pane));
    const int next = host->getPanes().open("QPX Test Gain", 44100, 512, why);
    EXPECT_TRUE(host->getPanes().process(next, 64, why)) << why;
}

} // namespace stavio_test
