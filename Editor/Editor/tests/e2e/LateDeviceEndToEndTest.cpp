// The mixer started while its interface cannot be reached (its simulator
// not yet running, or every place the simulator has for clients taken by
// other programs): it covers its pages as for a device unplugged, and takes
// the device once it appears, as one plugged in later: it holds the port,
// shows what the device holds and follows the front panel.
#include "AppFixture.h"
#include "ItemIds.h"
#include "TrafficBudget.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTest>

#include <memory>
#include <string>

namespace {

// Input 1's fader in the main window (the strips, kStripWidth wide, start
// at (2, 29) + (0, 17)), and a point of the no-device cover.
constexpr int kStripWidth = 51;
const QRect kFader(2 + 32, 29 + 17 + 300, 16, 163);
const QRect kCoverPoint(4, 29 + 4, 1, 1);
// How long the device stays away once the mixer has said it is missing.
constexpr int kAwayMs = 15000;

class LateDeviceEndToEnd : public e2e::AppFixture {
protected:
    bool covered() const
    {
        const QImage corner = shot(kCoverPoint);
        return !corner.isNull() && corner.pixel(0, 0) == qRgb(17, 17, 17);
    }
};

TEST_F(LateDeviceEndToEnd, AnInterfaceThatAppearsAfterTheStartIsTaken)
{
    enum class Late { Simulator, Places };
    const struct {
        const char* what;
        Late late;
    } cases[] = {{"its simulator not yet running", Late::Simulator}, {"its places all taken", Late::Places}};
    const std::string socket = dir.path() + "/late.sock";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<devsim::TakenPlaces> taken;
        if (c.late == Late::Simulator) {
            EXPECT_EQ(sim->stop(), 0);
            sim.reset();
            deviceSocket = socket;
        } else {
            taken.reset(new devsim::TakenPlaces(sim->socket()));
            ASSERT_TRUE(taken->all()) << taken->held();
        }
        startApplication();
        ASSERT_TRUE(waitForWindow()) << "no window";
        // Said: no device. The device stays away past the mixer's first
        // attempts to open it, which end without a sign.
        ASSERT_TRUE(within(60000, [&] { return covered(); })) << "no cover";
        QTest::qWait(kAwayMs);
        if (c.late == Late::Simulator) {
            sim.reset(new devsim::DevSimProcess({}, socket));
            ASSERT_TRUE(sim->running());
        } else {
            EXPECT_EQ(sim->status()["holder"], "none");
        }
        // Input 1's fader at the top on the device, before the mixer has it.
        ASSERT_TRUE(sim->ctl("set " + std::to_string(ChSendMixBus1Level) + " 0 127").ok);
        taken.reset();

        ASSERT_TRUE(within(60000, [&] { return sim->status()["holder"] != "none" && !covered(); }))
            << sim->text("status");
        EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the opening";
        // Input 2's fader set to the top by the front panel: input 1's, read
        // from the device, comes to look the same, and moves when the front
        // panel sets its bottom.
        ASSERT_TRUE(sim->ctl("set " + std::to_string(ChSendMixBus1Level) + " 1 127").ok);
        QImage top;
        EXPECT_TRUE(within(20000, [&] {
            top = shot(kFader);
            return e2e::differingPixels(top, shot(kFader.translated(kStripWidth, 0)), 0) == 0;
        })) << "input 1's fader does not show the device's level";
        ASSERT_TRUE(sim->ctl("set " + std::to_string(ChSendMixBus1Level) + " 0 0").ok);
        EXPECT_TRUE(within(10000, [&] { return e2e::differingPixels(top, shot(kFader)) > 20; }))
            << "input 1's fader does not follow the device";
        EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the front-panel changes";
        EXPECT_EQ(quitApplication(), 0);
        deviceSocket.clear();
        // The next start is a first one too: no current data of its own to
        // give the device.
        ASSERT_TRUE(settingFile().isEmpty() || QFile::remove(settingFile()));
    }
}

}  // namespace
