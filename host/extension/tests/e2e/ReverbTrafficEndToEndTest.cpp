// The reverb settings between the device, the hardware-setup page and a
// project: after a recall or a front-panel change the host and the device
// agree on one value at once, and the host stops writing.
#include "HostSession.h"

#include "ItemIds.h"

namespace exttest {
namespace {

class ReverbTraffic : public HostSession {
protected:
    const std::string setupWindow = "AudioHardwareSetupPanel";
};

TEST_F(ReverbTraffic, ARecalledProjectOfAnotherReverbTypeSettlesOnItsTime)
{
    startHost();
    // Two projects, each made on the device's front panel and saved: a
    // plate and a room with a time apart from its type's preset.
    struct Stored {
        uint32 type, time;
        std::string file;
    };
    Stored stored[] = {{2, 11, dir.file("plate.stv")}, {1, 30, dir.file("room.stv")}};
    for (Stored& s : stored) {
        front(FxRevType, 0, s.type);
        front(FxRevTime, 0, s.time);
        ASSERT_TRUE(settles());
        ASSERT_TRUE(save(s.file));
        EXPECT_EQ(readStoredSet(s.file)["RTYPE0"], std::to_string(s.type));
        EXPECT_EQ(readStoredSet(s.file)["RTIME0"], std::to_string(s.time));
    }
    // The device goes to hall; each project brings its reverb back.
    front(FxRevType, 0, 0);
    ASSERT_TRUE(settles());
    for (const Stored& s : stored) {
        ASSERT_TRUE(openRecalled(s.file));
        EXPECT_TRUE(settles()) << "recall of " << s.file;
        EXPECT_EQ(device(FxRevType, 0), s.type) << s.file;
        EXPECT_EQ(device(FxRevTime, 0), s.time) << s.file;
    }
}

TEST_F(ReverbTraffic, AFrontPanelTypeChangeAndTimeSettleWithAndWithoutTheWindow)
{
    startHost();
    for (bool window : {false, true}) {
        if (window) {
            ASSERT_TRUE(host->getDeviceService().openMenuEntry("Audio Hardware Setup "));
            ASSERT_TRUE(idleUntil([&] { return host->getWindows().findOpen(setupWindow) != nullptr; }));
        }
        const uint32 type = device(FxRevType, 0) == 1 ? 2 : 1;
        const uint32 time = window ? 25 : 40;
        front(FxRevType, 0, type);
        front(FxRevTime, 0, time);
        EXPECT_TRUE(settles()) << (window ? "window open" : "window closed");
        EXPECT_EQ(device(FxRevType, 0), type);
        EXPECT_EQ(device(FxRevTime, 0), time) << "the front panel's time stays";
    }
    // The page shows what the device has.
    stavio::Window* w = host->getWindows().findOpen(setupWindow);
    ASSERT_NE(w, nullptr);
    stavio::FormControl* time = w->findControl("reverbTime");
    ASSERT_TRUE(time && time->value);
    EXPECT_EQ(time->value->getInt(), 25);
}

} // namespace
} // namespace exttest
