// The device's sample rate reaches the channel strips the extension hosts
// for the input tracks, when the rate changes and when a strip is made.
#include "HostSession.h"

#include <cstdlib>

namespace exttest {
namespace {

class SampleRate : public HostSession {
protected:
    void SetUp() override
    {
        HostSession::SetUp();
        // A recording channel strip (the mono strip's class) in place of
        // the staged one: its log says every processing set-up it gets.
        const char* stage = std::getenv("ZQ640_TEST_STAGE_DIR");
        ASSERT_NE(stage, nullptr);
        plugInModules.push_back(std::string(stage) + "/PaneTest/PaneStripTest.bundle");
    }
    std::string stripLog()
    {
        auto log = reinterpret_cast<const char* (*)()>(moduleSymbol("PaneStrip_log"));
        return log ? log() : std::string();
    }
    void clearStripLog()
    {
        if (auto clear = reinterpret_cast<void (*)()>(moduleSymbol("PaneStrip_clear")))
            clear();
    }
    int count(const std::string& text)
    {
        const std::string log = stripLog();
        int n = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++n;
        return n;
    }
};

TEST_F(SampleRate, ADeviceRateChangeReachesEveryHostedStrip)
{
    startHost();
    ASSERT_TRUE(host->getMixer().addTrack({"Kick", true, {"ZQ640 Analog In 3"}}));
    ASSERT_TRUE(host->getMixer().addTrack({"Snare", true, {"ZQ640 Analog In 4"}}));
    ASSERT_TRUE(idleUntil([&] { return pane("Kick") && pane("Snare"); })) << log();
    ASSERT_TRUE(settles());
    ASSERT_NE(moduleSymbol("PaneStrip_log"), nullptr);

    for (const char* rate : {"48000", "44100"}) {  // the simulator starts at 44100
        clearStripLog();
        ASSERT_TRUE(sim->ctl(std::string("rate ") + rate).ok);
        const std::string seen = std::string("rate=") + rate;
        EXPECT_TRUE(idleUntil([&] { return count(seen) >= 2; })) << rate << ":\n" << stripLog();
        EXPECT_TRUE(settles());
        EXPECT_EQ(count(seen), 2) << "once for each strip:\n" << stripLog();
    }
    // A strip made later starts at the device's rate.
    clearStripLog();
    ASSERT_TRUE(host->getMixer().addTrack({"Hat", true, {"ZQ640 Analog In 5"}}));
    ASSERT_TRUE(idleUntil([&] { return pane("Hat") != nullptr; }));
    idle(200);
    EXPECT_GE(count("rate=44100"), 1) << stripLog();
}

} // namespace
} // namespace exttest
