// The input-channel panes' settings across a rebuild of the host's channels
// and through a saved project, with the hardware-setup and pane parts
// together in the service, the staged parameter memory and a simulated ZQ640.
#include "PaneFixture.h"

#include "korvane/IKorvanePlugin.h"
#include "PaneClassIds.h"
#include "sdk/component/editcontroller.h"

#include <fstream>

namespace hwtest {
namespace {

class PaneCashTest : public PaneFixture {
protected:
    // The input's send back to its default, phase off, strip out.
    void expectInputGivenBack(uint16 channel)
    {
        uint32 level = 0;
        bool isSigned = false;
        memory()->GetPrmDef(ChSendFxBusLevel, &level, &isSigned, 0);
        EXPECT_TRUE(deviceHas(ChSendFxBusLevel, channel, level));
        EXPECT_TRUE(deviceHas(ChPhaseOnf, channel, 0));
        EXPECT_TRUE(deviceHas(ChFxInsPostPatch, channel, 0));
    }
};

TEST_F(PaneCashTest, ARebuildKeepsThePaneSettingsAndSpotData)
{
    withChannelStrips = true;  // the editor is open across the rebuild
    startWithPanes();
    editMic();
    ASSERT_TRUE(deviceHas(FxEqMidGain, uint16(record("Mic")->fxBlock - 1), 33));
    user("Mic", "editInsert", 1);
    ASSERT_NE(pane("Mic")->getEditorWindow(), nullptr);
    ASSERT_TRUE(deviceHas(FxEqMidGain, uint16(record("Mic")->fxBlock - 1), 33)) << "binding the editor kept them";

    // The host's channel list is rebuilt: controllers go and come back.
    const uint16 before = uint16(record("Mic")->fxBlock - 1);
    parts->getPanes()->removeInputChannelArray();
    EXPECT_EQ(parts->getPaneCash()->countInputBuses(), 2u);
    scrub(before);
    parts->getPanes()->makeInputChannelArray(true, false);
    EXPECT_EQ(parts->getPaneCash()->countInputBuses(), 0u) << "applied, then dropped";

    KorvaneXJInputChannelController* mic = pane("Mic");
    ASSERT_NE(mic, nullptr);
    EXPECT_EQ(mic->GetControlValue(kTagInsertMode), 1);
    EXPECT_EQ(mic->GetControlValue(kTagEditInsert), 1);
    EXPECT_NE(mic->getEditorWindow(), nullptr) << "the editor is open again";
    CCustomPanData* r = record("Mic");
    ASSERT_NE(r->fxBlock, 0u) << "the strip is back in the insert";
    const uint16 block = uint16(r->fxBlock - 1);
    // The recalled values stick while the bound editor runs.
    pump(20);
    settle();
    EXPECT_TRUE(deviceHas(ChFxInsPostPatch, 2, block + 1u));
    EXPECT_TRUE(deviceHas(FxEqMidGain, block, 33));
    EXPECT_TRUE(deviceHas(FxCompRatio, block, 5));
    EXPECT_TRUE(deviceHas(FxCompDrive, block, 90));
    EXPECT_EQ(cached(uint16(MorphCompAttack + 5), uint16(block * 9 + 3)), spot);
    EXPECT_EQ(cached(MorphSystemName, block, 0), uint32('Z'));
    EXPECT_EQ(cached(MorphSystemName, block, 1), uint32('Q'));
    // The channel without an insert keeps none.
    EXPECT_EQ(pane("Audio 1")->GetControlValue(kTagInsertMode), 0);
}

TEST_F(PaneCashTest, ReassignedPortsGetNothingFromTheCache)
{
    startWithPanes();
    editMic();
    parts->getPanes()->removeInputChannelArray();
    ASSERT_TRUE(host->getMixer().assignTrackPorts("Mic", true, {"ZQ640 Analog In 5"}));
    parts->getPanes()->makeInputChannelArray(true, false);
    ASSERT_NE(pane("Mic"), nullptr);
    EXPECT_EQ(record("Mic")->firstChannel, 4u);
    EXPECT_EQ(pane("Mic")->GetControlValue(kTagInsertMode), 0);
    EXPECT_EQ(record("Mic")->fxBlock, 0u);
    EXPECT_TRUE(deviceHas(ChFxInsPostPatch, 4, 0));
    EXPECT_EQ(parts->getPaneCash()->countInputBuses(), 0u) << "the unmatched record is dropped";
}

TEST_F(PaneCashTest, AMovedTrackGivesItsFormerInputsBack)
{
    startWithPanes();
    editMic();
    ASSERT_TRUE(deviceHas(ChPhaseOnf, 2, 1));
    // The track moves to other ports; the next installation pass sees it.
    ASSERT_TRUE(host->getMixer().assignTrackPorts("Mic", true, {"ZQ640 Analog In 6"}));
    parts->getPanes()->installChannelControllers();
    EXPECT_EQ(record("Mic")->firstChannel, 5u);
    EXPECT_NE(pane("Mic"), nullptr);
    expectInputGivenBack(2);
}

TEST_F(PaneCashTest, TheProjectStoresThePanesAndRecallsThemToTheDevice)
{
    withChannelStrips = true;  // their editors are reopened
    startWithPanes();
    const uint16 block = editMic();
    ASSERT_TRUE(deviceHas(FxCompRatio, block, 5));
    ASSERT_TRUE(deviceHas(ChSendFxBusLevel, 2, 77));
    ASSERT_TRUE(deviceHas(uint16(MorphCompAttack + 5), uint16(block * 9 + 3), spot));
    // The controllers follow the device from the idle call.
    ASSERT_TRUE(idleUntil([&] { return pane("Mic")->GetControlValue(kTagDriveAmount) == 90; }));

    // Editors open when the project is saved.
    user("Mic", "editInsert", 1);
    ASSERT_NE(pane("Mic")->getEditorWindow(), nullptr);
    choose("eButton", 1);
    ASSERT_TRUE(page()->isEditorOpen());

    std::string error;
    const std::string path = dir.file("song.stv");
    ASSERT_TRUE(host->getProjectService().saveProject(path, error)) << error;
    HWSetupCash* stored = parts->getProjectFile()->find(host->getProjectService().currentProject());
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ(stored->dev.inputBuses.size(), 2u);
    const tagCustomPaneCash* micStored = stored->dev.inputBuses[1];
    EXPECT_STREQ(micStored->busName, "Mic");
    EXPECT_STREQ(micStored->portNames[0], "ZQ640 Analog In 3");
    EXPECT_EQ(micStored->portCount, 1);
    EXPECT_EQ(micStored->insertMode, 1);
    EXPECT_EQ(micStored->reverbSend, 77);
    EXPECT_EQ(micStored->phaseInvert, 1);
    EXPECT_EQ(micStored->drive, 90);
    EXPECT_STREQ(micStored->morphTableName, "ZQ");
    EXPECT_EQ(micStored->editInsert, 1);
    EXPECT_EQ(stored->dev.reverbEditorOpen, 1);
    EXPECT_EQ(stored->dev.inputBuses[0]->portCount, 2);
    user("Mic", "editInsert", 0);
    choose("eButton", 0);

    // The device changes behind the project's back.
    user("Mic", "insertMode", 0);
    user("Mic", "reverbSend", 10);
    user("Mic", "phaseInvert", 0);
    ASSERT_TRUE(deviceHas(ChFxInsPostPatch, 2, 0));
    ASSERT_TRUE(deviceHas(ChSendFxBusLevel, 2, 10));
    scrub(block);

    ASSERT_TRUE(host->getProjectService().openProject(path, error)) << error;
    EXPECT_TRUE(idleUntil([&] { return dev->get(ChSendFxBusLevel, 2) == 77; }, 200)) << dev->get(ChSendFxBusLevel, 2);
    EXPECT_TRUE(deviceHas(ChPhaseOnf, 2, 1));
    ASSERT_TRUE(idleUntil([&] { return dev->get(ChFxInsPostPatch, 2) != 0; }, 200));
    const uint16 now = uint16(dev->get(ChFxInsPostPatch, 2) - 1);
    EXPECT_TRUE(deviceHas(FxCompRatio, now, 5));
    EXPECT_TRUE(deviceHas(FxEqMidGain, now, 33));
    EXPECT_TRUE(deviceHas(FxCompDrive, now, 90));
    EXPECT_EQ(dev->get(uint16(MorphCompAttack + 5), uint16(now * 9 + 3)), spot);
    EXPECT_FALSE(service->recallPending);
    // The editors the project had open are open again.
    ASSERT_NE(pane("Mic"), nullptr);
    EXPECT_NE(pane("Mic")->getEditorWindow(), nullptr);
    EXPECT_TRUE(page()->isEditorOpen());
}

// An edit made in a strip's editor while a project is recalled, still in
// the strip's handler (no idle call of the strip since) when the recall's
// last pass takes the panes down: it is delivered, not dropped with the
// strip. Once the recall is through the device has it, the project reads
// as changed and its save holds it, as after an edit made later. The
// host's clock is the test's: it stands still until the edit is made.
TEST_F(PaneCashTest, AStripEditStillInItsHandlerWhenTheRecallsLastPassComesIsKept)
{
    withChannelStrips = true;
    startWithPanes();
    const uint16 block = editMic();
    ASSERT_TRUE(deviceHas(FxCompDrive, block, 90));
    std::string error;
    const std::string path = dir.file("song.stv");
    ASSERT_TRUE(host->getProjectService().saveProject(path, error)) << error;
    // A project without the Mic track: its strip leaves the device.
    host->getProjectService().newProject("other");
    ASSERT_TRUE(idleUntil([&] { return pane("Audio 1") != nullptr; }));
    pump(5);
    settle();
    ASSERT_TRUE(deviceHas(ChFxInsPostPatch, 2, 0));

    ASSERT_TRUE(host->getProjectService().openProject(path, error)) << error;
    ASSERT_TRUE(idleUntil([&] { return pane("Mic") && pane("Mic")->getCSPlugin(); }));
    ASSERT_TRUE(service->recallPending) << "the last pass came before the edit";
    CustomPaneQpxPlugin* strip = pane("Mic")->getCSPlugin();
    IPtr<Qpx::IEditController> controller(strip->getController());
    ASSERT_NE(controller.get(), nullptr);
    Qpx::ParamID drive = 0;
    ASSERT_TRUE(paramTitled(controller.get(), "Drive", drive)) << "the compressor's drive";
    // What a control of the editor does: shown in the controller, handed to
    // the host for the processor.
    const Qpx::ParamValue edited = controller->plainParamToNormalized(drive, 120);
    controller->setParamNormalized(drive, edited);
    Qpx::IComponentHandler* handler = static_cast<Qpx::EditController*>(controller.get())->getComponentHandler();
    ASSERT_NE(handler, nullptr);
    handler->performEdit(drive, edited);

    // The last pass, from the extension's idle call alone.
    ASSERT_TRUE(idleUntil([&] { return !service->recallPending; }, 5000));
    ASSERT_TRUE(idleUntil([&] { return !service->recallSettling; }, 100));
    pump(20);
    settle();
    ASSERT_TRUE(idleUntil([&] { return dev->get(ChFxInsPostPatch, 2) != 0; }));
    const uint16 now = uint16(dev->get(ChFxInsPostPatch, 2) - 1);
    EXPECT_TRUE(deviceHas(FxCompDrive, now, 120)) << dev->get(FxCompDrive, now);
    EXPECT_TRUE(host->getProjectService().currentProject()->isDirty()) << "the edit does not read as one";
    ASSERT_TRUE(host->getProjectService().saveProject(path, error)) << error;
    HWSetupCash* stored = parts->getProjectFile()->find(host->getProjectService().currentProject());
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ(stored->dev.inputBuses.size(), 2u);
    EXPECT_EQ(stored->dev.inputBuses[1]->drive, 120);
}

TEST_F(PaneCashTest, ARemovedTrackGivesItsInputsBack)
{
    startWithPanes();
    editMic();
    ASSERT_TRUE(deviceHas(ChPhaseOnf, 2, 1));
    ASSERT_TRUE(host->getMixer().removeTrack("Mic", true));
    ASSERT_TRUE(idleUntil([&] { return record("Mic") == nullptr; }, 10));
    expectInputGivenBack(2);
}

// A stored input whose ports no track uses any more: every other input
// still gets its stored settings, the user is told which input found no
// channel, and its settings stay in the project, stored again in their
// place, for when a track is on those ports again.
TEST_F(PaneCashTest, AProjectWithAMissingChannelRecallsTheOthersAndKeepsIt)
{
    startWithPanes();
    const uint16 block = editMic();
    ASSERT_TRUE(deviceHas(ChSendFxBusLevel, 2, 77));
    user("Audio 1", "reverbSend", 44);
    user("Audio 1", "phaseInvert", 1);
    ASSERT_TRUE(deviceHas(ChSendFxBusLevel, 0, 44));
    ASSERT_TRUE(deviceHas(FxCompRatio, block, 5));
    std::string error;
    const std::string path = dir.file("song.stv");
    ASSERT_TRUE(host->getProjectService().saveProject(path, error)) << error;

    user("Mic", "reverbSend", 10);
    ASSERT_TRUE(deviceHas(ChSendFxBusLevel, 2, 10));
    user("Audio 1", "reverbSend", 11);
    user("Audio 1", "phaseInvert", 0);
    ASSERT_TRUE(deviceHas(ChSendFxBusLevel, 0, 11));
    // The project's "Mic" comes back on another input: its stored ports
    // are nowhere in the mixer.
    {
        std::ifstream in(path);
        std::string text, line;
        while (std::getline(in, line)) {
            const size_t at = line.find("ZQ640 Analog In 3");
            if (line.rfind("track\t", 0) == 0 && at != std::string::npos)
                line.replace(at, 17, "ZQ640 Analog In 7");
            text += line + "\n";
        }
        std::ofstream(path) << text;
    }
    const size_t alertsBefore = host->getLog().lines().size();
    ASSERT_TRUE(host->getProjectService().openProject(path, error)) << error;
    ASSERT_TRUE(idleUntil([&] { return record("Mic") && record("Mic")->firstChannel == 6; }, 100));
    for (int i = 0; i < 200; ++i) {
        now += 100;
        service->idle();
    }
    EXPECT_FALSE(service->recallPending) << "the recall gave up after one retry";
    // "Audio 1" has its stored settings; nothing of "Mic"'s reaches its new
    // input.
    EXPECT_TRUE(deviceHas(ChSendFxBusLevel, 0, 44));
    EXPECT_TRUE(deviceHas(ChPhaseOnf, 1, 1)) << "both channels of the pair";
    EXPECT_NE(dev->get(ChSendFxBusLevel, 6), 77u);
    EXPECT_EQ(dev->get(ChFxInsPostPatch, 6), 0u);
    int alerts = 0;
    for (size_t i = alertsBefore; i < host->getLog().lines().size(); ++i) {
        const std::string& l = host->getLog().lines()[i];
        if (l.rfind("alert \"", 0) == 0) {
            ++alerts;
            EXPECT_NE(l.find("\"Mic\" (ZQ640 Analog In 3)"), std::string::npos) << l;
        }
    }
    EXPECT_EQ(alerts, 1);

    // Saved again: "Mic" on its former input stays in its place, whole.
    ASSERT_TRUE(host->getProjectService().saveProject(path, error)) << error;
    const auto set = exttest::readStoredSet(path);
    ASSERT_EQ(set.at("PNNUMS0"), "3");
    EXPECT_EQ(set.at("IBSNAME01"), "Mic");
    EXPECT_EQ(set.at("PNAME01 0"), "ZQ640 Analog In 3");
    EXPECT_EQ(set.at("RSEND0-1"), "77");
    EXPECT_EQ(set.at("IPOINT0-1"), "1");
    EXPECT_EQ(set.at("FXRATIO0-1"), "5");
    EXPECT_EQ(set.at("PNAME02 0"), "ZQ640 Analog In 7");

    // A track on those ports again gets them.
    ASSERT_TRUE(host->getMixer().addTrack({"Mic 2", true, {"ZQ640 Analog In 3"}}));
    ASSERT_TRUE(idleUntil([&] { return pane("Mic 2") != nullptr; }, 100));
    pump(5);
    EXPECT_TRUE(deviceHas(ChSendFxBusLevel, 2, 77));
    ASSERT_TRUE(idleUntil([&] { return dev->get(ChFxInsPostPatch, 2) != 0; }, 100));
    const CCustomPanData* r = record("Mic 2");
    ASSERT_NE(r->fxBlock, 0u);
    const uint16 back = uint16(r->fxBlock - 1);
    EXPECT_TRUE(deviceHas(FxCompRatio, back, 5));
    EXPECT_TRUE(devsim::waitUntil([&] { return dev->get(FxCompRatio, back) == 5; }, 10000));
    EXPECT_EQ(pane("Mic 2")->GetControlValue(kTagReverbSend), 77);
}

TEST_F(PaneCashTest, TheReverbEditorComesFromTheStagedModuleAndFollowsTheType)
{
    startReady();
    choose("eButton", 1);
    ASSERT_TRUE(page()->isEditorOpen()) << "the editor of the staged reverb module";
    CustomPaneQpxPlugin* hall = page()->getAurelXPlugin();
    ASSERT_NE(hall, nullptr);
    EXPECT_EQ(hall->getComponentClassId(), FUID(kCustomPaneRevHallComponentId));
    FUnknownPtr<IKorvanePlugin> linked(hall->getComponent());
    EXPECT_TRUE(linked) << "the device-linked processor";
    std::string title;
    for (const char16* t = page()->getEditorWindow()->getTitle(); t && *t; ++t)
        title.push_back(char(*t));
    EXPECT_NE(title.find(" Aurel"), std::string::npos) << title;

    // Another type while the editor is open: a new plug-in of that type,
    // its editor open again after the next idle call. The new plug-in may
    // get the freed one's address: it is told apart by its class.
    reverbRequests().clear();
    choose("reverbType", 2);
    ASSERT_TRUE(idleUntil([&] {
        CustomPaneQpxPlugin* now = page()->getAurelXPlugin();
        return !reverbRequests().empty() && now && now->getComponentClassId() != FUID(kCustomPaneRevHallComponentId);
    }));
    EXPECT_EQ(reverbRequests().back(), FUID(kCustomPaneRevPlateComponentId));
    EXPECT_EQ(page()->getAurelXPlugin()->getComponentClassId(), FUID(kCustomPaneRevPlateComponentId));
    EXPECT_TRUE(page()->isEditorOpen());
}

TEST_F(PaneCashTest, ThePaneOpensAndClosesTheDevicesReverbEditor)
{
    startWithPanes();
    user("Mic", "editReverb", 1);
    ASSERT_TRUE(page()->isEditorOpen()) << "the editor of the staged reverb module";
    FUnknownPtr<IKorvanePlugin> linked(page()->getAurelXPlugin()->getComponent());
    EXPECT_TRUE(linked);
    EXPECT_EQ(value("eButton")->getInt(), 1);
    EXPECT_EQ(pane("Audio 1")->GetControlValue(kTagEditReverb), 1) << "every pane of the device";
    // A pane installed while the editor is open shows it open.
    ASSERT_TRUE(host->getMixer().addTrack({"Keys", true, {"ZQ640 Analog In 6"}}));
    ASSERT_TRUE(idleUntil([&] { return pane("Keys") != nullptr; }, 10));
    EXPECT_EQ(pane("Keys")->GetControlValue(kTagEditReverb), 1);

    user("Audio 1", "editReverb", 0);
    EXPECT_FALSE(page()->isEditorOpen());
    EXPECT_EQ(value("eButton")->getInt(), 0);
    for (const char* track : {"Mic", "Audio 1", "Keys"})
        EXPECT_EQ(pane(track)->GetControlValue(kTagEditReverb), 0) << track;

    // The closed editor's plug-in leaves the device to the front panel.
    pump(10);
    ASSERT_TRUE(dev->ctl("set " + std::to_string(FxRevDiff) + " 0 4").ok);
    pump(20);
    settle();
    EXPECT_EQ(dev->get(FxRevDiff, 0), 4u);

    // The window's own close box turns the panes' buttons off too.
    user("Keys", "editReverb", 1);
    ASSERT_TRUE(page()->isEditorOpen());
    static_cast<stavio::Window*>(page()->getEditorWindow())->userClose();
    EXPECT_FALSE(page()->isEditorOpen());
    EXPECT_EQ(pane("Mic")->GetControlValue(kTagEditReverb), 0);
}

TEST_F(PaneCashTest, AnOpenReverbEditorSurvivesARebuildWithItsValues)
{
    startWithPanes();
    choose("eButton", 1);
    ASSERT_TRUE(page()->isEditorOpen());
    ASSERT_TRUE(dev->ctl("set " + std::to_string(FxRevDiff) + " 0 9").ok);
    ASSERT_TRUE(idleUntil([&] { return cached(FxRevDiff, 0) == 9; }));

    parts->getPanes()->removeInputChannelArray();
    ASSERT_EQ(parts->getPaneCash()->countReverbButtons(), 1u);
    EXPECT_EQ(device()->reverbParams[1], 9u) << "the stored reverb values refreshed";
    // The editor went with the old channel list, and the device changed
    // behind the cache.
    page()->closeAurelXEditor();
    ASSERT_TRUE(dev->ctl("set " + std::to_string(FxRevDiff) + " 0 4").ok);
    ASSERT_TRUE(devsim::waitUntil([&] { return cached(FxRevDiff, 0) == 4; }, 10000));

    parts->getPanes()->makeInputChannelArray(true, false);
    EXPECT_TRUE(page()->isEditorOpen());
    EXPECT_TRUE(deviceReaches(FxRevDiff, 0, 9));
    EXPECT_EQ(parts->getPaneCash()->countReverbButtons(), 0u);
    // The reopened editor's plug-in keeps the recalled value, and shows it.
    pump(20);
    settle();
    EXPECT_EQ(dev->get(FxRevDiff, 0), 9u);
    EXPECT_EQ(cached(FxRevDiff, 0), 9u);
    EXPECT_EQ(pane("Mic")->GetControlValue(kTagEditReverb), 1);
}

} // namespace
} // namespace hwtest
