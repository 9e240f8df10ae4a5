// A user's work with the input channels' panes: the extension inside the
// stand-in host with the staged parameter memory, the staged channel-strip
// and reverb modules and a simulated ZQ640, from a new track to a reopened
// project.
#include "PaneFixture.h"

#include "CustomPanePlugin.h"
#include "korvane/IKorvanePlugin.h"
#include "TrafficBudget.h"

#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace hwtest {
namespace {

class PaneEndToEndTest : public PaneFixture {
protected:
    // A front-panel edit on the simulator.
    void front(uint16 id, uint16 channel, uint32 v)
    {
        ASSERT_TRUE(dev->ctl("set " + std::to_string(id) + " " + std::to_string(channel) + " " + std::to_string(v)).ok);
    }
    // The host's idle calls (the extension's, the hosted plug-ins' timers)
    // until cond holds.
    bool pumpUntil(const std::function<bool()>& cond)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!cond()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            pump(1);
        }
        return true;
    }
    // The device's traffic settles after a user action, the host making its
    // idle calls meanwhile.
    ::testing::AssertionResult trafficSettles()
    {
        return devsim::trafficSettles(*dev, 6000, [this](int ms) {
            for (int t = 0; t < ms; t += 20) {
                now += 20;
                host->pumpIdle();
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    bool paneShows(const char* track, int32 tag, int32 v)
    {
        return idleUntil([&] { return pane(track) && pane(track)->GetControlValue(tag) == v; });
    }
};

TEST_F(PaneEndToEndTest, ATrackOnTheFirstAnalogInputFromPaneToDeviceAndThroughTheProject)
{
    withChannelStrips = true;
    startReady();
    host->getProjectService().newProject("session");
    ASSERT_TRUE(host->getMixer().removeTrack("Audio 1", true));
    ASSERT_TRUE(host->getMixer().addTrack({"Vox", true, {"ZQ640 Analog In 1"}}));
    ASSERT_TRUE(idleUntil([&] { return pane("Vox") != nullptr; }, 10));
    pump(5);  // the host's deferred messages of the track changes
    settle();
    EXPECT_TRUE(trafficSettles()) << "after the new track";

    // The host shows the pane of an analog input with its strip.
    KorvaneXJInputChannelController* vox = pane("Vox");  // until the next idle call
    ASSERT_EQ(record("Vox")->firstChannel, 0u);
    ASSERT_EQ(record("Vox")->portCount, 1u);
    for (const char* shown : {"showInserts", "showReverb", "showPhaseInvert", "showHighPassFilter", "showPhantomPower"})
        EXPECT_EQ(vox->testCondition(shown), resultOk) << shown;
    EXPECT_EQ(vox->testCondition("showInputPad"), resultFalse);
    ASSERT_NE(vox->getCSPlugin(), nullptr) << "the staged mono channel strip";

    // Pane edits reach the simulated device.
    user("Vox", "reverbSend", 64);
    user("Vox", "phaseInvert", 1);
    user("Vox", "insertMode", 1);
    ASSERT_NE(record("Vox")->fxBlock, 0u);
    const uint16 block = uint16(record("Vox")->fxBlock - 1);
    user("Vox", "driveAmount", 120);
    EXPECT_TRUE(trafficSettles()) << "after the pane edits";
    EXPECT_TRUE(deviceHas(ChSendFxBusLevel, 0, 64));
    EXPECT_TRUE(deviceHas(ChPhaseOnf, 0, 1));
    EXPECT_TRUE(deviceHas(ChFxInsPostPatch, 0, block + 1u));
    EXPECT_TRUE(deviceHas(FxCompDrive, block, 120));
    user("Vox", "editInsert", 1);
    ASSERT_NE(pane("Vox")->getEditorWindow(), nullptr);
    EXPECT_TRUE(trafficSettles()) << "after opening the editor";
    std::string title;
    for (const char16* t = pane("Vox")->getEditorWindow()->getTitle(); t && *t; ++t)
        title.push_back(char(*t));
    EXPECT_NE(title.find(" Channel Strip 1"), std::string::npos) << title;

    // Front-panel edits reach the pane.
    front(ChSendFxBusLevel, 0, 30);
    front(ChHpfOnf, 0, 1);
    front(FxCompDrive, block, 50);
    front(HaP48VOnf, 0, 1);
    EXPECT_TRUE(trafficSettles()) << "after the front-panel edits";
    EXPECT_TRUE(paneShows("Vox", kTagReverbSend, 30));
    EXPECT_TRUE(paneShows("Vox", kTagHighPassFilter, 1));
    EXPECT_TRUE(paneShows("Vox", kTagDriveAmount, 50));
    EXPECT_TRUE(paneShows("Vox", kTagPhantomPower, 1));

    std::string error;
    const std::string path = dir.file("session.stv");
    ASSERT_TRUE(host->getProjectService().saveProject(path, error)) << error;

    // The user changes everything, then reopens the saved project.
    user("Vox", "editInsert", 0);
    user("Vox", "reverbSend", 5);
    user("Vox", "phaseInvert", 0);
    user("Vox", "highPassFilter", 0);
    user("Vox", "insertMode", 0);
    EXPECT_TRUE(trafficSettles()) << "after the second pane edits";
    ASSERT_TRUE(deviceHas(ChFxInsPostPatch, 0, 0));
    ASSERT_TRUE(deviceHas(ChSendFxBusLevel, 0, 5));
    ASSERT_TRUE(host->getProjectService().openProject(path, error)) << error;
    EXPECT_TRUE(trafficSettles()) << "after reopening the project";

    // The device and the pane are back as saved.
    EXPECT_TRUE(idleUntil([&] { return dev->get(ChSendFxBusLevel, 0) == 30; }, 200)) << dev->get(ChSendFxBusLevel, 0);
    EXPECT_TRUE(deviceHas(ChPhaseOnf, 0, 1));
    EXPECT_TRUE(deviceHas(ChHpfOnf, 0, 1));
    ASSERT_TRUE(idleUntil([&] { return dev->get(ChFxInsPostPatch, 0) != 0; }, 200));
    const uint16 recalled = uint16(dev->get(ChFxInsPostPatch, 0) - 1);
    EXPECT_TRUE(deviceHas(FxCompDrive, recalled, 50));
    ASSERT_NE(pane("Vox"), nullptr);
    EXPECT_TRUE(paneShows("Vox", kTagReverbSend, 30));
    EXPECT_TRUE(paneShows("Vox", kTagPhaseInvert, 1));
    EXPECT_TRUE(paneShows("Vox", kTagHighPassFilter, 1));
    EXPECT_TRUE(paneShows("Vox", kTagInsertMode, 1));
    EXPECT_TRUE(paneShows("Vox", kTagDriveAmount, 50));
    EXPECT_EQ(pane("Vox")->GetControlValue(kTagEditInsert), 1);
    EXPECT_NE(pane("Vox")->getEditorWindow(), nullptr) << "the editor the project had open";
}

// A track moved to other inputs as the project is activated: the activation's
// idle step meets the move before the bus check does. The track gets a new
// pane on its new inputs, the inputs it left are reset, and the project's
// entry names the new ports.
TEST_F(PaneEndToEndTest, ATrackMovedAsTheProjectIsActivatedGetsANewPane)
{
    startWithPanes();
    // Held, so that a pane taken down cannot come back at the same address.
    IPtr<KorvaneXJInputChannelController> before(pane("Mic"));
    ASSERT_NE(before.get(), nullptr);
    const uint32 neutralSend = dev->get(ChSendFxBusLevel, 7);  // an input nobody touched
    user("Mic", "phaseInvert", 1);
    const int32 send = neutralSend == 77 ? 78 : 77;
    user("Mic", "reverbSend", send);
    ASSERT_TRUE(trafficSettles());
    ASSERT_EQ(dev->get(ChPhaseOnf, 2), 1u);

    // From Analog In 3 (channel 2) to Analog In 6 (channel 5), and the
    // project activated before the next idle call.
    ASSERT_TRUE(host->getMixer().assignTrackPorts("Mic", true, {"ZQ640 Analog In 6"}));
    service->activationPending = true;
    ASSERT_TRUE(idleUntil([&] { return !service->activationPending; }, 10));

    // Right after that idle step, before any bus check: the pane is new and
    // lies on the new inputs, the memory has the old ones reset, and the
    // project's entry names the new ports.
    EXPECT_NE(pane("Mic"), before.get()) << "the pane of the old inputs was kept";
    CCustomPanData* r = record("Mic");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->firstChannel, 5u);
    EXPECT_EQ(cached(ChPhaseOnf, 2), 0u) << "the old input is not reset";
    EXPECT_EQ(cached(ChSendFxBusLevel, 2), neutralSend);
    HWSetupCash* entry = parts->getProjectFile()->find(host->getProjectService().currentProject());
    ASSERT_NE(entry, nullptr);
    bool named = false;
    for (const tagCustomPaneCash* b : entry->dev.inputBuses)
        if (std::string(b->busName) == "Mic") {
            EXPECT_STREQ(b->portNames[0], "ZQ640 Analog In 6");
            EXPECT_EQ(b->phaseInvert, 1);
            EXPECT_EQ(b->reverbSend, send);
            named = true;
        }
    EXPECT_TRUE(named) << "the project's entry has no Mic";

    // And the device agrees once the traffic has settled.
    pump(10);
    EXPECT_TRUE(trafficSettles());
    EXPECT_EQ(dev->get(ChPhaseOnf, 2), 0u);
    EXPECT_EQ(dev->get(ChSendFxBusLevel, 2), neutralSend);
    EXPECT_EQ(dev->get(ChPhaseOnf, 5), 1u) << "the track's settings stayed behind";
    EXPECT_EQ(dev->get(ChSendFxBusLevel, 5), uint32(send));
    EXPECT_EQ(pane("Mic") ? pane("Mic")->GetControlValue(kTagPhaseInvert) : -1, 1);
}

TEST_F(PaneEndToEndTest, InstallationLinksDigitalFadersAndPairsTwoPortChannels)
{
    startWithPanes();
    ASSERT_TRUE(host->getMixer().addTrack({"Adat", true, {"ZQ640 ADAT A In 1"}}));
    ASSERT_TRUE(idleUntil([&] { return pane("Adat") != nullptr; }, 10));
    pump(5);
    const uint16 adat = uint16(record("Adat")->firstChannel);
    ASSERT_GE(adat, 8);
    // The front panel says otherwise; the next installation sets them.
    front(ChFaderLinkOnf, 0, 1);
    front(ChPairOnf, 0, 0);
    front(ChPairOnf, 2, 1);
    front(ChFaderLinkOnf, adat, 0);
    // The installation decides from what the memory has heard of the
    // device: the last of the edits, and so all of them, has reached it.
    ASSERT_TRUE(devsim::waitUntil([&] { return cached(ChFaderLinkOnf, adat) == 0; }, 10000));
    ASSERT_EQ(cached(ChFaderLinkOnf, 0), 1u);
    ASSERT_EQ(cached(ChPairOnf, 0), 0u);
    ASSERT_EQ(cached(ChPairOnf, 2), 1u);
    parts->getPanes()->removeInputChannelArray();
    parts->getPanes()->makeInputChannelArray(true, false);
    EXPECT_TRUE(trafficSettles()) << "after the installation";
    EXPECT_TRUE(deviceHas(ChFaderLinkOnf, adat, 1)) << "a digital input";
    EXPECT_TRUE(deviceHas(ChFaderLinkOnf, 0, 0)) << "an analog input";
    EXPECT_TRUE(deviceHas(ChPairOnf, 0, 1)) << "Audio 1 on two ports";
    EXPECT_TRUE(deviceHas(ChPairOnf, 2, 0)) << "Mic on one";

    // Another installation pass and the interface's defaults: nothing bound
    // is written again, nor undone.
    devsim::WriteLog before;
    std::string why;
    ASSERT_TRUE(devsim::readWrites(dev->socket(), std::nullopt, before, why)) << why;
    parts->getPanes()->removeInputChannelArray();
    parts->getPanes()->makeInputChannelArray(true, false);
    service->InitMR();
    EXPECT_TRUE(trafficSettles()) << "after the defaults";
    std::vector<devsim::Write> writes;
    ASSERT_TRUE(devsim::writesSince(*dev, before.next, writes, why)) << why;
    for (const devsim::Write& w : writes)
        EXPECT_TRUE(w.item.rfind("prm 0 ", 0) != 0 && w.item.rfind("prm 1 ", 0) != 0) << "written again: " << w.item;
    EXPECT_TRUE(deviceHas(ChFaderLinkOnf, adat, 1)) << "the defaults undid the link";
    EXPECT_TRUE(deviceHas(ChPairOnf, 0, 1)) << "the defaults undid the pair";
}

TEST_F(PaneEndToEndTest, TheEditorsCloseBoxTurnsEditInsertOff)
{
    withChannelStrips = true;
    startWithPanes();
    user("Mic", "insertMode", 1);
    user("Mic", "editInsert", 1);
    IWindow* window = pane("Mic")->getEditorWindow();
    ASSERT_NE(window, nullptr);
    static_cast<stavio::Window*>(window)->userClose();
    EXPECT_TRUE(trafficSettles()) << "after the close box";
    EXPECT_EQ(pane("Mic")->getEditorWindow(), nullptr);
    EXPECT_EQ(pane("Mic")->GetControlValue(kTagEditInsert), 0);
    pump(5);
    // The button opens it again.
    user("Mic", "editInsert", 1);
    EXPECT_NE(pane("Mic")->getEditorWindow(), nullptr);
}

TEST_F(PaneEndToEndTest, TheHostedChannelStripIsBoundToItsBlockBothWays)
{
    withChannelStrips = true;
    startWithPanes();
    user("Mic", "insertMode", 1);
    ASSERT_NE(record("Mic")->fxBlock, 0u);
    EXPECT_TRUE(trafficSettles()) << "after the insert";
    const uint16 block = uint16(record("Mic")->fxBlock - 1);
    user("Mic", "editInsert", 1);
    ASSERT_NE(pane("Mic")->getEditorWindow(), nullptr);
    pump(5);

    // Processor and controller found each other through the host's
    // messages: the controller publishes the strip's device parameters and
    // reaches the extension's service with its processor.
    CustomPaneQpxPlugin* strip = pane("Mic")->getCSPlugin();
    ASSERT_NE(strip, nullptr);
    // Held: should the pane be rebuilt, the checks fail instead of reading freed memory.
    IPtr<Qpx::IEditController> controller(strip->getController());
    ASSERT_NE(controller.get(), nullptr);
    ASSERT_GT(controller->getParameterCount(), 0);
    FUnknownPtr<IExternalEffectUsingXQF> external(controller.get());
    ASSERT_TRUE(external);
    EXPECT_EQ(external->hostReadyForSetPortConnections(), service->HostReadyForSetPortConnections(nullptr));
    Qpx::ParamID drive = 0;
    ASSERT_TRUE(paramTitled(controller.get(), "Drive", drive)) << "the compressor's drive";
    auto plain = [&] { return std::lround(controller->normalizedParamToPlain(drive, controller->getParamNormalized(drive))); };

    // A front-panel change reaches the hosted controller (and so its editor).
    for (uint32 v : {uint32(dev->get(FxCompDrive, block) == 50 ? 60 : 50), 150u}) {
        front(FxCompDrive, block, v);
        EXPECT_TRUE(trafficSettles()) << "after a front-panel edit";
        EXPECT_TRUE(pumpUntil([&] { return plain() == long(v); })) << v << ": " << plain();
    }

    // An edit in the hosted controller (what its editor's controls call) reaches the device.
    controller->setParamNormalized(drive, controller->plainParamToNormalized(drive, 120));
    EXPECT_TRUE(trafficSettles()) << "after the hosted controller's edit";
    EXPECT_TRUE(deviceHas(FxCompDrive, block, 120));
    EXPECT_EQ(plain(), 120);
    pump(5);  // the edit delivered to the processor: nothing goes back
    EXPECT_EQ(dev->get(FxCompDrive, block), 120u);
}

} // namespace
} // namespace hwtest
