// End to end: defaults of a new project, the window and the device changing
// each other, and a saved project recalling the settings to the device.
#include "HWSetupFixture.h"

#include "DeviceInfo.h"
#include "ItemTable.h"
#include "PageValues.h"

namespace hwtest {
namespace {

std::string set(uint16 id, uint16 ch, uint32 v)
{
    return "set " + std::to_string(id) + " " + std::to_string(ch) + " " + std::to_string(v);
}

TEST_F(HWSetupTest, ANewProjectSendsTheDefaults)
{
    startReady();
    ASSERT_TRUE(dev->ctl(set(ChHpfFreq, 5, 4)).ok);
    ASSERT_TRUE(dev->ctl(set(PatchFxSend, 0, 3)).ok);
    ASSERT_TRUE(idleUntil([&] { return device()->GetCashParam(PatchFxSend, 0) == 3; }));
    reverbRequests().clear();
    host->getProjectService().newProject("fresh");
    for (uint16 c = 0; c < 8; ++c)
        EXPECT_TRUE(deviceHas(ChHpfFreq, c, 2)) << c;
    EXPECT_TRUE(deviceHas(PatchFxSend, 0, 0));
    EXPECT_EQ(device()->mixSetup[0].isDest, 1);
    // The reverb plug-in is made again for the device's type.
    EXPECT_FALSE(reverbRequests().empty());
}

TEST_F(HWSetupTest, TheWindowAndTheFrontPanelChangeEachOther)
{
    startReady();
    choose("phonesSource0", 3);
    EXPECT_TRUE(deviceHas(PatchHeadPhone1Output, 0, 3));
    choose("reverbTime", 33);
    EXPECT_TRUE(deviceHas(FxRevTime, 0, 33));

    // Front-panel edits reach the page through the idle call.
    ASSERT_TRUE(dev->ctl(set(SysLineOut3Level, 0, 42)).ok);
    ASSERT_TRUE(dev->ctl(set(FxRevTime, 0, 12)).ok);
    EXPECT_TRUE(idleUntil([&] { return value("masterLevel2")->getInt() == 42; }));
    EXPECT_TRUE(idleUntil([&] { return value("reverbTime")->getInt() == 12; }));
    EXPECT_EQ(device()->masterLevel[2], 42u);
    // Shown, not sent back: the device keeps what it reported.
    EXPECT_EQ(dev->get(FxRevTime, 0), 12u);
}

TEST_F(HWSetupTest, ASavedProjectRecallsTheSettingsToTheDevice)
{
    startReady();
    host->getProjectService().newProject("song");
    ASSERT_TRUE(deviceHas(PatchFxSend, 0, 0));
    choose("reverbType", 1);
    ASSERT_TRUE(deviceHas(FxRevType, 0, 1));
    choose("reverbTime", 21);
    choose("reverbLevel0", 11);
    choose("reverbLevel3", 99);
    choose("reverbDestination", 2);
    choose("phonesSource0", 2);
    choose("phonesSource1", 1);
    ASSERT_TRUE(dev->ctl(set(FxRevDiff, 0, 7)).ok);
    ASSERT_TRUE(dev->ctl(set(FxRevLowFreq, 0, 3)).ok);
    ASSERT_TRUE(deviceHas(PatchFxSend, 0, 2));
    ASSERT_TRUE(idleUntil([&] { return device()->GetCashParam(FxRevLowFreq, 0) == 3; }));
    // Open the window on the master-level page, so the project keeps it.
    component()->openHWSetupDialogByTagOfTab(kFirstPageTag + 3);

    const std::vector<std::pair<uint16, uint16>> kept = {
        {FxRevType, 0},      {FxRevTime, 0},      {FxRevDiff, 0},      {FxRevLowFreq, 0},
        {FxRevBus1Level, 0}, {FxRevBus2Level, 0}, {FxRevBus3Level, 0}, {FxRevBus4Level, 0},
        {PatchFxSend, 0},    {PatchHeadPhone1Output, 0}, {PatchHeadPhone2Output, 0},
    };
    std::vector<uint32> captured;
    for (auto [id, ch] : kept)
        captured.push_back(dev->get(id, ch));
    EXPECT_EQ(captured[0], 1u);
    EXPECT_EQ(captured[4], 11u);
    EXPECT_EQ(captured[7], 99u);

    std::string error;
    const std::string path = dir.file("song.stv");
    ASSERT_TRUE(host->getProjectService().saveProject(path, error)) << error;

    // The device is changed behind the project's back.
    const uint32 other[] = {2, 50, 1, 1, 5, 6, 7, 8, 0, 0, 0};
    for (size_t i = 0; i < kept.size(); ++i)
        ASSERT_TRUE(dev->ctl(set(kept[i].first, kept[i].second, other[i])).ok);
    ASSERT_TRUE(idleUntil([&] { return device()->GetCashParam(PatchHeadPhone2Output, 0) == 0; }));
    component()->HideWindow();

    auto reopened = host->getProjectService().openProject(path, error);
    ASSERT_TRUE(reopened) << error;
    for (size_t i = 0; i < kept.size(); ++i)
        EXPECT_TRUE(idleUntil([&] { return dev->get(kept[i].first, kept[i].second) == captured[i]; }, 200))
            << "id " << kept[i].first << " device " << dev->get(kept[i].first, kept[i].second) << " stored "
            << captured[i];
    // The window comes back on the stored page.
    EXPECT_TRUE(idleUntil([&] { return component()->isWindowOpen(); }, 200));
    EXPECT_EQ(component()->getTabToOpen(), kFirstPageTag + 3);
}

} // namespace
} // namespace hwtest

namespace hwtest {
namespace {

TEST_F(HWSetupTest, DeviceReportsReachThePageOnlyFromTheIdleCall)
{
    startReady();
    const int32 before = value("masterLevel0")->getInt();
    const uint32 level = before == 30 ? 31 : 30;
    ASSERT_TRUE(dev->ctl(set(SysLineOut1Level, 0, level)).ok);
    // The memory has it (receive thread); the page waits for the idle call.
    ASSERT_TRUE(devsim::waitUntil([&] { return device()->GetCashParam(SysLineOut1Level, 0) == level; }));
    EXPECT_EQ(value("masterLevel0")->getInt(), before);
    service->idle();
    EXPECT_EQ(value("masterLevel0")->getInt(), int32(level));
}

// The device takes 4 (one above the table's maximum) for the headphone
// sources and the reverb send as mix 4; so opening the device with no mix
// flagged as destination leaves its routing as it is.
TEST_F(HWSetupTest, OpeningTheDeviceKeepsItsRoutingWithoutADestination)
{
    startReady();
    memory()->SetPrm(PatchHeadPhone1Output, 0, 4, 0, 0, true);
    ASSERT_TRUE(deviceHas(PatchHeadPhone1Output, 0, 3));

    ASSERT_TRUE(dev->ctl(set(PatchFxSend, 0, 2)).ok);
    ASSERT_TRUE(dev->ctl(set(PatchHeadPhone2Output, 0, 1)).ok);
    ASSERT_TRUE(idleUntil([&] { return device()->GetCashParam(PatchHeadPhone2Output, 0) == 1; }));
    // The record follows the device's send (mix 3 now) once the memory
    // reports it; waited for here, so that no report comes after the
    // flags are cleared below.
    EXPECT_TRUE(idleUntil([&] { return device()->mixSetup[2].isDest == 1; }));
    for (int32 m = 0; m < 4; ++m)
        device()->mixSetup[m].isDest = 0;
    parts->RegstHardwareSetupControllers(false, 0);
    parts->RegstHardwareSetupControllers(true, 0);
    for (int i = 0; i < 10; ++i)
        service->idle();
    EXPECT_EQ(dev->get(PatchFxSend, 0), 2u);
    EXPECT_EQ(dev->get(PatchHeadPhone2Output, 0), 1u);
    EXPECT_EQ(device()->GetHPhonePopupIndex(kHeadPhone2), 1);

    // A mix flagged in its place moves the send there.
    for (int32 m = 0; m < 4; ++m)
        device()->mixSetup[m].isDest = m == 3 ? 1 : 0;
    parts->RegstHardwareSetupControllers(false, 0);
    parts->RegstHardwareSetupControllers(true, 0);
    EXPECT_TRUE(deviceHas(PatchFxSend, 0, 3));
}

} // namespace
} // namespace hwtest
