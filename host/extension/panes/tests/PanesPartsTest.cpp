// The panes' part inside the extension service: host port changes reach its
// flags through the service, and a bus change rebuilds the records.
#include "PaneHostFixture.h"

#include "ExtensionService.h"
#include "HWSetupPages.h"
#include "ItemTable.h"
#include "MemAPITypes.h"
#include "PanesParts.h"
#include "InputChannelController.h"
#include "PaneRecords.h"
#include "PortNames.h"
#include "ThreadRule.h"

#include "DevSimProcess.h"
#include "TrafficBudget.h"
#include "ServiceFixture.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <thread>

namespace panetest {

namespace {
// The constant exists for its initialiser: useOwnHandoverNames runs while the program's globals
// are set up, before gtest starts a test. It takes the same "extpanes" name that the fixture's
// constructor passes to ServiceFixture.
const int kIpcSuffixSet = exttest::useOwnHandoverNames("extpanes");
} // namespace

// Runs the real PanesParts inside a real extension service, with a host and a simulated device
// around them. Tests change the host's mixer, ports or driver and then either call the parts
// directly or let the service idle until it has handled the change.
class PanesPartsTest : public exttest::ServiceFixture {
protected:
    PanesPartsTest() : ServiceFixture("extpanes") {}
    void SetUp() override
    {
        // A fatal gtest failure returns only from the function it happens in. The wrapper makes
        // SetUp stop as well, so that the later steps do not run on a half-made fixture.
        ASSERT_NO_FATAL_FAILURE(ServiceFixture::SetUp());
        ASSERT_NO_FATAL_FAILURE(startDevice());
        // The host's own clock: the panes' checks need no driven time.
        host = new StavioHost(options);
        host->getAudioDevices()->select(kZQDriverName);
        host->getProjectService().newProject("A");
        makeService();
        // PanesParts is built on the service, so makeService has to come first, and initService
        // then takes the parts. The fixture keeps a plain pointer and has no delete for it.
        parts = new PanesParts(service);
        initService(parts);
    }
    // A one-port track "Mic" on analog input 3 (device channel 2), with the
    // stand-in strip module loaded; its pane, held so that a pane taken down
    // cannot come back at the same address.
    void addMicPane(IPtr<KorvaneXJInputChannelController>& pane)
    {
        // getenv gives null for an unset variable and std::string must not be built from null,
        // hence the fallback in the path below.
        const char* stage = std::getenv("ZQ640_TEST_STAGE_DIR");
        ASSERT_TRUE(
            host->getModuleLoader().loadModule(std::string(stage ? stage : "") + "/PaneTest/PaneStripTest.bundle"));
        ASSERT_TRUE(host->getMixer().addTrack({"Mic", true, {"ZQ640 Analog In 3"}}));
        // The new track is looked up only after the service has finished its first idle and has no
        // activation pending. The controller then appears during further idling, so it needs a
        // second wait.
        ASSERT_TRUE(idleUntil([this] { return service->firstIdleDone && !service->activationPending; }));
        Channel* mic = host->getMixer().findChannel("Mic", true);
        ASSERT_TRUE(idleUntil([mic] { return mic->getSubController() != nullptr; }));
        // The cast is unchecked and relies on the controller set on the channel being this class.
        // Assigning to the caller's IPtr is what holds the pane beyond this function.
        pane = static_cast<KorvaneXJInputChannelController*>(mic->getSubController());
    }
    // The user sets the pane's insert mode.
    static void setInsertMode(KorvaneXJInputChannelController* pane, int32 mode)
    {
        // The value is stored in the parameter before parameterChanged is called, because the
        // controller is handed the parameter and its tag but not the number itself.
        IParameter* p = nullptr;
        ASSERT_EQ(pane->getParameter("insertMode", &p), resultOk);
        FUnknownPtr<IValue> insertMode(p);
        insertMode->setInt(mode, false);
        pane->parameterChanged(p, insertMode->getTag());
    }
    // The service idles while the traffic is watched.
    std::function<void(int)> idle = [this](int ms) { idleUntil([] { return false; }, 0, ms); };

    PanesParts* parts = nullptr;
};

// Walks one change through the whole chain: the device's digital mode changes the host's ports,
// that raises the service's flags, and the idle check works the flags off and rebuilds the
// records.
TEST_F(PanesPartsTest, PortChangesReachTheFlagsAndRebuildTheRecords)
{
    ASSERT_NE(parts->getMixer(), nullptr);
    parts->makeQPXMixerDependency();
    // The dependency is counted on the mixer device itself. The count must be back at 0 once
    // removeQPXMixerDependency has run at the end of the test.
    EXPECT_EQ(host->getUpdateHandler()->countDependents(host->getMixer().getMixerDevice()), 1u);

    parts->makeInputChannelArray(true, true);
    // The new project brings one input track, "Audio 1". "Mic" is added after this array was made,
    // so a second record can later come only from a rebuild.
    ASSERT_EQ(parts->getRecords().size(), 1u);
    ASSERT_TRUE(host->getMixer().addTrack({"Mic", true, {"ZQ640 Analog In 3"}}));
    // Adding a track may raise flags too. All three are cleared here so that the checks below see
    // what the digital mode change does and nothing older.
    service->busChanged = service->inputPortsChanged = service->outputPortsChanged = false;

    host->getAudioDevices()->setDigitalMode(2);  // ADAT A goes: ports removed, registry told
    EXPECT_TRUE(service->inputPortsChanged);
    EXPECT_TRUE(service->busChanged);
    // Outputs first, then the inputs: the new track is in the records.
    for (int i = 0; i < 3 && (service->inputPortsChanged || service->outputPortsChanged); ++i)
        EXPECT_TRUE(parts->onIdleCheckChangeBus());
    // The loop above is bounded, so a flag that is never lowered fails here instead of hanging the
    // test. busChanged is not in the loop's condition but must be down as well.
    EXPECT_FALSE(service->inputPortsChanged || service->outputPortsChanged || service->busChanged);
    ASSERT_EQ(parts->getRecords().size(), 2u);
    // With no flag raised the idle check reports false, which tells the caller that there was
    // nothing to do.
    EXPECT_FALSE(parts->onIdleCheckChangeBus());
    // Records follow the order of the tracks, "Audio 1" and then "Mic". Both pointers belong to
    // the present array and are not used after removeInputChannelArray below.
    const CCustomPanData* audio1 = parts->getRecords()[0];
    const CCustomPanData* mic = parts->getRecords()[1];
    EXPECT_NE(audio1->device, nullptr);
    EXPECT_EQ(audio1->portCount, 2u);
    // Channels are counted from 0: the stereo track holds 0 and 1, and "Mic" on analog input 3
    // holds channel 2.
    EXPECT_EQ(audio1->firstChannel, 0u);
    EXPECT_EQ(audio1->secondChannel, 1u);
    // The start value 99 makes a read that stores nothing show up as a mismatch with the record's
    // mode.
    uint32 mode = 99;
    ASSERT_EQ(audio1->device->getMemAPI()->GetPrm(SysDigitalMode, 0, &mode, 0), 0);
    EXPECT_EQ(audio1->digitalMode, mode);
    EXPECT_NE(mic->device, nullptr);
    EXPECT_EQ(mic->firstChannel, 2u);

    // A second owner of a port gets no device.
    ASSERT_TRUE(host->getMixer().addTrack({"Dup", true, {"ZQ640 Analog In 1"}}));
    // The array is taken down before it is made again. "Dup" asks for analog input 1, which "Audio
    // 1" already owns as channel 0, so its record is still created but stays without a device.
    parts->removeInputChannelArray();
    parts->makeInputChannelArray(true, true);
    ASSERT_EQ(parts->getRecords().size(), 3u);
    EXPECT_EQ(parts->getRecords()[2]->device, nullptr);

    // The interface's own input buses, by the device's own name.
    HostMixer* m = parts->getMixer();
    EXPECT_EQ(m->checkBus(true, host->getMixer().findChannel("Audio 1", true)), 0);
    EXPECT_EQ(m->checkBus(true, host->getMixer().findChannel("Mic", true)), 0);

    parts->removeQPXMixerDependency();
    EXPECT_EQ(host->getUpdateHandler()->countDependents(host->getMixer().getMixerDevice()), 0u);
}

// Here findEqualBus starts after the given index, stops at the first record that has a device and
// compares that one alone. It returns the index of a match or 0 for none; index 0 cannot be a
// match, as the search begins behind the start.
TEST_F(PanesPartsTest, FindEqualBusLooksAtTheFirstLaterRecordWithADeviceOnly)
{
    // getZQDevice can still give null while the device is being found, so the predicate tests the
    // pointer before it asks for the port.
    ASSERT_TRUE(devsim::waitUntil([this] {
        CkNetDevInfo* d = service->getZQDevice(true);
        return d && d->IsOpenPort();
    }, 10000));
    ASSERT_TRUE(host->getMixer().addTrack({"Mic", true, {"ZQ640 Analog In 3"}}));
    ASSERT_TRUE(host->getMixer().addTrack({"Gtr", true, {"ZQ640 Analog In 4"}}));
    parts->removeInputChannelArray();
    parts->makeInputChannelArray(true, true);
    const auto& r = parts->getRecords();
    ASSERT_EQ(r.size(), 3u);
    // All three records need a device at the start, since one without it would be skipped and
    // shift the results below.
    ASSERT_TRUE(r[0]->device && r[1]->device && r[2]->device);
    // A search key, not a record of the array. The records hold channels 0/1 (Audio 1), 2 (Mic)
    // and 3 (Gtr), so this key fits Gtr. From index 0 the search meets Mic, sees channel 2 instead
    // of 3 and gives up; from index 1 it meets Gtr and returns 2.
    CCustomPanData onIn4;
    onIn4.portCount = 1;
    onIn4.firstChannel = 3;
    onIn4.secondChannel = 256;
    EXPECT_EQ(parts->findEqualBus(0, &onIn4), 0) << "Mic comes first and is elsewhere";
    EXPECT_EQ(parts->findEqualBus(1, &onIn4), 2);
    EXPECT_EQ(parts->findEqualBus(2, &onIn4), 0) << "nothing after the last";
    // A record without device is passed over.
    CCustomPanData onIn3 = onIn4;
    onIn3.firstChannel = 2;
    EXPECT_EQ(parts->findEqualBus(0, &onIn3), 1);
    // Uninstalling takes the device from Mic's record but leaves the record in place. The search
    // from index 0 now steps over it and reaches Gtr, which it could not do before.
    ASSERT_TRUE(parts->UninstallChannelControllers(r[1], false));
    EXPECT_EQ(parts->findEqualBus(0, &onIn4), 2);
    EXPECT_FALSE(parts->isChangedPortAssign(r[2]));
    ASSERT_TRUE(host->getMixer().assignTrackPorts("Gtr", true, {"ZQ640 Analog In 5"}));
    // The record still describes input 4 while the track now uses input 5. The difference shows
    // without the array having been rebuilt.
    EXPECT_TRUE(parts->isChangedPortAssign(r[2]));
}

// Follows the controllers through their life: installed with the array, exchanging values with the
// device in both directions, gone when another driver is selected, back with the first one, and
// dropped with a removed track.
TEST_F(PanesPartsTest, ControllersFollowTheChannelsAndTheDriver)
{
    // An open port is not enough here, because the test reads and writes device values: it also
    // waits until the device's data has been received.
    ASSERT_TRUE(devsim::waitUntil([this] {
        CkNetDevInfo* d = service->getZQDevice(true);
        return d && d->IsOpenPort() && d->allDataReceived.load() != 0;
    }, 10000));
    const char* stage = std::getenv("ZQ640_TEST_STAGE_DIR");
    ASSERT_TRUE(host->getModuleLoader().loadModule(std::string(stage ? stage : "") + "/PaneTest/PaneStripTest.bundle"));
    ASSERT_TRUE(host->getMixer().addTrack({"Mic", true, {"ZQ640 Analog In 3"}}));
    ASSERT_TRUE(host->getMixer().addTrack({"Dup", true, {"ZQ640 Analog In 1"}}));
    parts->makeInputChannelArray(true, true);
    Channel* audio1 = host->getMixer().findChannel("Audio 1", true);
    Channel* mic = host->getMixer().findChannel("Mic", true);
    Channel* dup = host->getMixer().findChannel("Dup", true);
    ASSERT_NE(audio1->getSubController(), nullptr);
    ASSERT_NE(mic->getSubController(), nullptr);
    EXPECT_EQ(dup->getSubController(), nullptr) << "the first owner of a port wins";

    IZQMemAPI* mem = service->getZQDevice(true)->getMemAPI();
    // 9 is neither of the two expected values, so a read that leaves v untouched fails the check.
    uint32 v = 9;
    mem->GetPrm(ChPairOnf, 0, &v, 0);
    EXPECT_EQ(v, 1u) << "a two-port channel is a pair";
    mem->GetPrm(ChPairOnf, 2, &v, 0);
    EXPECT_EQ(v, 0u);

    // The mono channel hosts the channel strip (the test module offers the mono class only).
    auto* micPane = static_cast<KorvaneXJInputChannelController*>(mic->getSubController());
    // The strip module was loaded before the array was made; the pane is expected to have found
    // its plug-in by the time it is installed.
    EXPECT_NE(micPane->getCSPlugin(), nullptr);
    // A pane edit reaches the device.
    IParameter* p = nullptr;
    ASSERT_EQ(micPane->getParameter("reverbSend", &p), resultOk);
    FUnknownPtr<IValue> send(p);
    send->setInt(99, false);
    micPane->parameterChanged(p, send->getTag());
    // "Mic" is on analog input 3, so its send is read back at channel 2, counted from 0.
    mem->GetPrm(ChSendFxBusLevel, 2, &v, 0);
    EXPECT_EQ(v, 99u);
    // A device change reaches the pane through the service's idle call.
    mem->SetPrm(ChSendFxBusLevel, 2, 40, 0, 0, false);
    // The write above goes to the device's memory without passing the pane. The pane shows 40 in
    // place of 99 once the service has idled.
    service->idle();
    EXPECT_EQ(micPane->GetControlValue(kTagReverbSend), 40);

    // Another driver: every controller goes, the records stay.
    service->busChanged = service->inputPortsChanged = service->outputPortsChanged = false;
    // Selecting a driver raises the port flags, and the loop works them off one call at a time. At
    // most four calls are made, so a flag that stays up ends in a failed check.
    ASSERT_TRUE(host->getAudioDevices()->select("Built-in Audio"));
    for (int i = 0; i < 4 && (service->inputPortsChanged || service->outputPortsChanged); ++i)
        parts->onIdleCheckChangeBus();
    EXPECT_EQ(audio1->getSubController(), nullptr);
    EXPECT_EQ(mic->getSubController(), nullptr);
    EXPECT_EQ(parts->getRecords().size(), 3u);
    // Back again: installed anew.
    ASSERT_TRUE(host->getAudioDevices()->select(kZQDriverName));
    for (int i = 0; i < 4 && (service->inputPortsChanged || service->outputPortsChanged); ++i)
        parts->onIdleCheckChangeBus();
    EXPECT_NE(audio1->getSubController(), nullptr);
    EXPECT_NE(mic->getSubController(), nullptr);

    // A removed track: the records are rebuilt without it.
    ASSERT_TRUE(host->getMixer().removeTrack("Mic", true));
    // The flags are raised by hand after the track is gone. Only the inputs are marked, so one
    // call is enough to rebuild; "Audio 1" and "Dup" remain. The mic pointer is not used from here
    // on.
    service->inputPortsChanged = service->busChanged = true;
    parts->onIdleCheckChangeBus();
    EXPECT_EQ(parts->getRecords().size(), 2u);
    parts->removeInputChannelArray();
    EXPECT_EQ(audio1->getSubController(), nullptr);
}

// A strip put on a pane's insert right after the pane appeared: the project's
// activation and a port change that moved no channel leave the pane where it
// is, so the strip stays on the insert and the device agrees with the pane.
TEST_F(PanesPartsTest, AnInsertMadeRightAfterThePaneAppearedStays)
{
    IPtr<KorvaneXJInputChannelController> pane;
    ASSERT_NO_FATAL_FAILURE(addMicPane(pane));
    Channel* mic = host->getMixer().findChannel("Mic", true);

    ASSERT_NO_FATAL_FAILURE(setInsertMode(pane.get(), 1));
    ASSERT_EQ(pane->GetControlValue(kTagInsertMode), 1);
    uint32_t block = 0;
    // The predicate assigns as it tests, so when the wait succeeds block holds the number of the
    // strip on the post insert. The cases below compare against that number, not just against 0.
    ASSERT_TRUE(devsim::waitUntil([&] { return (block = dev->get(ChFxInsPostPatch, 2)) != 0; }, 5000))
        << "the strip went on the post insert";
    // The idle callback waits on a condition that never holds, so the service keeps idling for the
    // whole time asked and can still send whatever it has pending.
    EXPECT_TRUE(devsim::trafficSettles(*dev, 6000, idle));

    struct Case {
        const char* what;
        std::function<void()> happen;
    };
    // The first case changes nothing and serves as the baseline. The other two raise the service's
    // flags directly, so each event comes alone and without a moved channel.
    const Case cases[] = {
        {"the host's own changes are handled", [] {}},
        {"the project is activated", [this] { service->activationPending = true; }},
        {"the host's input ports change, no channel moves",
         [this] { service->inputPortsChanged = service->busChanged = true; }},
    };
    for (const Case& c : cases) {
        c.happen();
        // The service lowers these flags itself when it has dealt with them. Looking at the pane
        // before that would pass without the change having been handled.
        EXPECT_TRUE(idleUntil([this] {
            return !service->activationPending && !service->inputPortsChanged && !service->busChanged;
        })) << c.what;
        auto* now = static_cast<KorvaneXJInputChannelController*>(mic->getSubController());
        EXPECT_EQ(now, pane.get()) << c.what << ": the same pane";
        // Checked as a fatal failure because the next line reads through the pointer.
        ASSERT_NE(now, nullptr) << c.what;
        EXPECT_EQ(now->GetControlValue(kTagInsertMode), 1) << c.what;
        EXPECT_TRUE(devsim::trafficSettles(*dev, 6000, idle)) << c.what;
        EXPECT_EQ(dev->get(ChFxInsPostPatch, 2), block) << c.what << ": the strip is still on the insert";
    }
}

// The user moves the strip to the other insert point and then the pane goes,
// as at the host's quit: the channel's strip leaves the device with it, so
// that the next program finds the block free.
TEST_F(PanesPartsTest, AStripMovedToTheOtherInsertPointLeavesWithThePane)
{
    IPtr<KorvaneXJInputChannelController> pane;
    ASSERT_NO_FATAL_FAILURE(addMicPane(pane));

    // One row for each insert mode: mode 1 holds the strip on the post insert, mode 2 on the pre
    // insert. The order matters, as the second row moves the strip that the first one placed.
    struct Step {
        int32 mode;
        uint16 held, free;
    } steps[] = {{1, ChFxInsPostPatch, ChFxInsPrePatch}, {2, ChFxInsPrePatch, ChFxInsPostPatch}};
    for (const Step& s : steps) {
        ASSERT_NO_FATAL_FAILURE(setInsertMode(pane.get(), s.mode));
        // Both points are tested in one predicate, so the wait ends only when the strip has
        // arrived at the new point and has also left the other.
        EXPECT_TRUE(devsim::waitUntil([&] { return dev->get(s.held, 2) != 0 && dev->get(s.free, 2) == 0; }, 5000))
            << "insert mode " << s.mode;
        EXPECT_TRUE(devsim::trafficSettles(*dev, 6000, idle)) << "insert mode " << s.mode;
    }
    // Drops the test's own reference. While it was held, removing the array could not have
    // destroyed the pane.
    pane = nullptr;

    parts->removeInputChannelArray();
    // The last step left the strip on the pre insert, so that is the point that has to be cleared.
    // The post insert was empty already and must not be filled again.
    EXPECT_TRUE(devsim::waitUntil([&] { return dev->get(ChFxInsPrePatch, 2) == 0; }, 5000))
        << "the strip stayed on the pre insert of a channel without pane";
    EXPECT_EQ(dev->get(ChFxInsPostPatch, 2), 0u);
    EXPECT_TRUE(devsim::trafficSettles(*dev, 6000, idle));
}

TEST_F(PanesPartsTest, PortBNumbersFollowTheDevicesDigitalMode)
{
    ASSERT_TRUE(devsim::waitUntil([this] {
        CkNetDevInfo* d = service->getZQDevice(true);
        return d && d->allDataReceived.load() != 0;
    }, 10000));
    CkNetDevInfo* d = service->getZQDevice(true);
    ASSERT_NE(d->getMemAPI(), nullptr);
    // The port is made by hand and not taken from the host's list, so the same port can be asked
    // about in each mode.
    IPtr<IPort> b3(new Port(toText16("ZQ640 ADAT B In 3"), true, "audio", "system"), false);
    const uint32 rate = d->record().sampleRate;
    // In modes 2 and 3 the number is 12 at any rate. In modes 0 and 1 it depends on the sample
    // rate: at 48000 it is 18, at 96000 it is 14.
    struct Case {
        uint32 mode;
        int32 expected;
    } cases[] = {{2, 12}, {3, 12}, {0, rate <= 48000 ? 18 : 14}, {1, rate <= 48000 ? 18 : 14}};
    for (const Case& c : cases) {
        ASSERT_EQ(d->getMemAPI()->SetPrm(SysDigitalMode, 0, c.mode, 0, 0, false), 0);
        EXPECT_EQ(getPortNoZQ640(false, b3, d), c.expected) << "mode " << c.mode;
    }
    EXPECT_EQ(getPortNoZQ640(true, b3, d), 20);
}

// "tag=value", as the recording pane logs a device value.
std::string shown(int32 tag, uint32 value)
{
    return std::to_string(tag) + "=" + std::to_string(value);
}

// Takes the controller's place in a record and writes down what it is told, in order. An empty log
// therefore proves that a device value or an edit did not reach the pane.
struct RecordingPane : IInputChannelPane {
    std::vector<std::string> log;
    void SetMemAPIToCustomPane(int32 tag, uint32 value) override
    {
        log.push_back(shown(tag, value));
    }
    void SetFxBlockID() override { log.push_back("block"); }
    void OnOffReverbButton(bool on) override { log.push_back(on ? "reverb on" : "reverb off"); }
};

// Drives PaneValues directly, on one handmade stereo record for "Audio 1" and the device's real
// memory interface. Edits go in through SetCustomPaneValueToMemAPI and are read back from the
// memory; device values go in through SetMemAPIToCustomPane and are read back from the pane's log.
class PaneValuesTest : public PanesPartsTest {
protected:
    void SetUp() override
    {
        PanesPartsTest::SetUp();
        ASSERT_TRUE(devsim::waitUntil([this] {
            CkNetDevInfo* d = service->getZQDevice(true);
            return d && d->allDataReceived.load() != 0;
        }, 10000));
        d = service->getZQDevice(true);
        mem = d->getMemAPI();
        ASSERT_NE(mem, nullptr);
        rec.channel = host->getMixer().findChannel("Audio 1", true);
        rec.portCount = 2;
        rec.firstChannel = 0;
        rec.secondChannel = 1;
        rec.device = d;
        rec.controller = &pane;
        records.push_back(&rec);
    }
    uint32 get(uint16 id, uint16 ch)
    {
        uint32 v = 0;
        // EXPECT and not ASSERT, since gtest's fatal checks return without a value and cannot be
        // used in a function that returns one.
        EXPECT_EQ(mem->GetPrm(id, ch, &v, 0), 0);
        return v;
    }
    void set(uint16 id, uint16 ch, uint32 v) { ASSERT_EQ(mem->SetPrm(id, ch, v, 0, 0, false), 0); }

    CkNetDevInfo* d = nullptr;
    IZQMemAPI* mem = nullptr;
    CCustomPanData rec;
    RecordingPane pane;
    // Declared before values, which is built from it while it is still empty. PaneValues works on
    // this very vector, so records that SetUp or a test puts in later are seen.
    std::vector<CCustomPanData*> records;
    PaneValues values{records, [this] { return parts->getMixer()->getChannels(true); }};
};

TEST_F(PaneValuesTest, InsertFollowsTheBlockAndDriveLandsOneShort)
{
    uint16 ch = 0;
    EXPECT_EQ(PaneValues::GetFxBlockID(&rec, &ch), mem);
    // The record counts blocks from 1, with 0 for none, while the memory is addressed from 0.
    // Without a block 0 - 1 in 16 bits gives 65535, which callers can take as "no block".
    EXPECT_EQ(ch, 65535);
    values.SetCustomPaneValueToMemAPI(&rec, kTagInsertMode, 0);  // no block: nothing
    EXPECT_TRUE(pane.log.empty());

    values.SetCustomPaneValueToMemAPI(&rec, kTagInsertMode, 1);  // post
    ASSERT_NE(rec.fxBlock, 0u);
    EXPECT_EQ(get(ChFxInsPostPatch, 0), rec.fxBlock);
    // Insert mode and insert position are numbered differently: mode 1, the post insert, is
    // position 2. Position 0 means no insert, as the end of the test shows.
    EXPECT_EQ(PaneValues::getInsertPointPosition(&rec), 2);
    EXPECT_EQ(pane.log.back(), "block");
    PaneValues::GetFxBlockID(&rec, &ch);
    EXPECT_EQ(ch, rec.fxBlock - 1);

    struct Case {
        // A step of exactly two is cut to one: from 100 to 102 writes 101, and from 102 to 100
        // also writes 101. Steps of one or three, and an unchanged value, are written as given.
        uint32 current, pane, written;
    } cases[] = {{100, 102, 101}, {102, 100, 101}, {100, 101, 101}, {100, 103, 103}, {100, 100, 100}};
    for (const Case& c : cases) {
        set(FxCompDrive, ch, c.current);
        values.SetCustomPaneValueToMemAPI(&rec, kTagDriveAmount, c.pane);
        EXPECT_EQ(get(FxCompDrive, ch), c.written) << c.current << " -> " << c.pane;
    }
    values.SetCustomPaneValueToMemAPI(&rec, kTagMorphFactor, 60);
    EXPECT_EQ(get(FxMorphValue, ch), 60u);

    values.SetCustomPaneValueToMemAPI(&rec, kTagInsertMode, 0);
    EXPECT_EQ(rec.fxBlock, 0u);
    EXPECT_EQ(get(ChFxInsPostPatch, 0), 0u);
    EXPECT_EQ(PaneValues::getInsertPointPosition(&rec), 0);
}

// The memory also tells of the insert point the strip just left (its patch
// now 0): the record keeps the block of the point that holds the strip, and
// turning the insert off then gives it back.
TEST_F(PaneValuesTest, TheBlockStaysKnownWhenThePointTheStripLeftIsNotified)
{
    // held is the point the strip is on after the move from one mode to the other, left the one it
    // came from. Both directions are run, and each ends with the insert off, so the next starts
    // without a block.
    struct Case {
        uint32 from, to;
        uint16 held, left;
    } cases[] = {{1, 2, ChFxInsPrePatch, ChFxInsPostPatch}, {2, 1, ChFxInsPostPatch, ChFxInsPrePatch}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "insert mode " << c.from << " -> " << c.to);
        values.SetCustomPaneValueToMemAPI(&rec, kTagInsertMode, c.from);
        values.SetCustomPaneValueToMemAPI(&rec, kTagInsertMode, c.to);
        ASSERT_NE(get(c.held, 0), 0u);
        // Plays the memory's notice for the abandoned point, whose value is now 0. Were that 0
        // taken into fxBlock, the record would lose the strip that the other point still holds.
        values.SetMemAPIToCustomPane(c.left, 0, get(c.left, 0));
        EXPECT_EQ(rec.fxBlock, get(c.held, 0));

        values.SetCustomPaneValueToMemAPI(&rec, kTagInsertMode, 0);
        EXPECT_EQ(rec.fxBlock, 0u);
        EXPECT_EQ(get(ChFxInsPrePatch, 0), 0u);
        EXPECT_EQ(get(ChFxInsPostPatch, 0), 0u);
    }
}

TEST_F(PaneValuesTest, NoFreeBlockBindsNothing)
{
    // Every strip taken by other channels.
    for (uint16 c = 8; c < 16; ++c)
        mem->SetFxPatch(SMD_FX_TYPE_CHANNEL_STRIP, c, SMD_FX_INSERT_POST);
    EXPECT_FALSE(PaneValues::checkInsertEffect(&rec));
    // Emptied so that the check below sees only what the failed insert does. The pane must not get
    // its "block" call when no strip could be bound.
    pane.log.clear();
    values.SetCustomPaneValueToMemAPI(&rec, kTagInsertMode, 1);
    EXPECT_EQ(rec.fxBlock, 0u);
    EXPECT_TRUE(pane.log.empty()) << "no strip bound";
    uint16 ch = 0;
    PaneValues::GetFxBlockID(&rec, &ch);
    EXPECT_EQ(ch, 65535);
}

TEST_F(PaneValuesTest, PhaseAndSendWrites)
{
    set(ChPhaseOnf, 0, 0);
    set(ChPhaseOnf, 1, 0);
    set(ChSendFxBusLevel, 0, 10);
    set(ChSendFxBusLevel, 1, 10);
    values.SetCustomPaneValueToMemAPI(&rec, kTagPhaseInvert, 1);
    EXPECT_EQ(get(ChPhaseOnf, 0), 1u);
    EXPECT_EQ(get(ChPhaseOnf, 1), 1u);
    // Phase goes to both inputs of the stereo record, the send to the first channel only: 0 goes
    // from 10 to 90 while channel 1 keeps its 10.
    values.SetCustomPaneValueToMemAPI(&rec, kTagReverbSend, 90);
    EXPECT_EQ(get(ChSendFxBusLevel, 0), 90u);
    EXPECT_EQ(get(ChSendFxBusLevel, 1), 10u);
    rec.portCount = 1;
    values.SetCustomPaneValueToMemAPI(&rec, kTagHighPassFilter, 1);
    EXPECT_EQ(get(ChHpfOnf, 0), 1u);
}

// A stereo pane's phase and high-pass the device holds apart (a write to
// one input lost): told of either input, the second takes the first's
// value, which the pane shows; a mono pane's neighbour is left alone.
TEST_F(PaneValuesTest, AStereoPaneGivesItsInputsOneValueAgain)
{
    // Example: phase is 0 on the left and 1 on the right, and the right input is told. The right
    // one is written back to 0 and the pane hears nothing. In the last row the count is 1, so the
    // neighbour keeps its 1.
    struct Case {
        uint16 id;
        uint32 count, left, right;
        uint16 told;  // the input whose value came
        uint32 after;
    } cases[] = {
        {ChPhaseOnf, 2, 0, 1, 0, 0}, {ChPhaseOnf, 2, 0, 1, 1, 0}, {ChPhaseOnf, 2, 1, 0, 1, 1},
        {ChHpfOnf, 2, 1, 0, 0, 1},   {ChHpfOnf, 2, 0, 1, 1, 0},   {ChPhaseOnf, 1, 0, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << ": " << c.count << " inputs, " << c.left << "/" << c.right
                                        << ", input " << c.told << " told");
        rec.portCount = c.count;
        set(c.id, 0, c.left);
        set(c.id, 1, c.right);
        pane.log.clear();
        values.SetMemAPIToCustomPane(c.id, c.told, c.told == 0 ? c.left : c.right);
        EXPECT_EQ(get(c.id, 0), c.left);
        EXPECT_EQ(get(c.id, 1), c.after);
        const int32 tag = c.id == ChPhaseOnf ? kTagPhaseInvert : kTagHighPassFilter;
        // The pane shows the first input's value, so it is told when that input reports and left
        // alone when the second does.
        EXPECT_EQ(pane.log, c.told == 0 ? std::vector<std::string>{shown(tag, c.left)} : std::vector<std::string>{});
    }
}

TEST_F(PaneValuesTest, DeviceValuesReachTheControllerThatShowsThem)
{
    // For HaP48VOnf the second number is a pair of channels and not a channel: pair 0 covers this
    // pane's channels 0 and 1, pairs 1 and 4 lie elsewhere. The send of channel 1 is not shown
    // either, since a stereo pane shows the first channel's.
    struct Case {
        uint16 id, channel;
        uint32 value;
        std::string expected;  // empty: nothing
    } cases[] = {
        {ChSendFxBusLevel, 0, 77, shown(kTagReverbSend, 77)},
        {ChSendFxBusLevel, 1, 77, ""},
        {ChPhaseOnf, 0, 1, shown(kTagPhaseInvert, 1)},
        {ChHpfOnf, 0, 1, shown(kTagHighPassFilter, 1)},
        {HaP48VOnf, 0, 1, shown(kTagPhantomPower, 1)},
        {HaP48VOnf, 1, 1, ""},
        {HaP48VOnf, 4, 1, ""},
        {ChPairOnf, 0, 1, ""},
    };
    for (const Case& c : cases) {
        pane.log.clear();
        values.SetMemAPIToCustomPane(c.id, c.channel, c.value);
        EXPECT_EQ(pane.log.empty() ? std::string() : pane.log[0], c.expected) << c.id << "/" << c.channel;
    }
    // A channel no longer in the mixer hears nothing.
    rec.channel = host->getMixer().findChannel("Main", false);
    pane.log.clear();
    values.SetMemAPIToCustomPane(ChSendFxBusLevel, 0, 5);
    EXPECT_TRUE(pane.log.empty());
}

TEST_F(PaneValuesTest, PhantomPowerReachesThePanesOfItsPairOnly)
{
    // Panes on channels 1/2 (stereo), 3, 4, 3 again and 5/6: pair 1 is
    // channels 2 and 3 (counted from 0), and two matches end the walk.
    struct Pane {
        uint32 count, first, second;
    } layout[] = {{2, 0, 1}, {1, 2, 0}, {1, 3, 0}, {1, 2, 0}, {2, 4, 5}};
    // Both vectors get their full size at once. records and the controller fields keep pointers to
    // the elements, which growing a vector would invalidate.
    std::vector<CCustomPanData> recs(5);
    std::vector<RecordingPane> panes(5);
    records.clear();
    for (size_t i = 0; i < recs.size(); ++i) {
        recs[i] = rec;
        recs[i].portCount = layout[i].count;
        recs[i].firstChannel = layout[i].first;
        recs[i].secondChannel = layout[i].second;
        recs[i].controller = &panes[i];
        records.push_back(&recs[i]);
    }
    values.SetMemAPIToCustomPane(HaP48VOnf, 1, 1);
    // Pair 1 is matched by pane 1 on channel 2 and pane 2 on channel 3. Pane 3 is on channel 2 as
    // well, but the walk has ended by then.
    const size_t heard[] = {0, 1, 1, 0, 0};
    for (size_t i = 0; i < panes.size(); ++i)
        EXPECT_EQ(panes[i].log.size(), heard[i]) << "pane " << i;
    EXPECT_EQ(panes[1].log[0], shown(kTagPhantomPower, 1));

    // A stereo pane on the pair hears it once; pair 3 (channels 6/7) no one.
    for (auto& p : panes)
        p.log.clear();
    // Pane 1 now covers channels 2 and 3, so it accounts for both matches by itself. Pane 2 on
    // channel 3 is therefore no longer reached.
    recs[1].portCount = 2;
    recs[1].secondChannel = 3;
    values.SetPhantomZQ640(1, 0);
    EXPECT_EQ(panes[1].log, (std::vector<std::string>{shown(kTagPhantomPower, 0)}));
    EXPECT_TRUE(panes[2].log.empty()) << "two matches already";
    values.SetPhantomZQ640(3, 1);
    // The logs were not cleared after the previous call, so pane 1 still has its one entry from
    // there. Pair 3 must add none.
    for (size_t i = 0; i < panes.size(); ++i)
        EXPECT_EQ(panes[i].log.size(), i == 1 ? 1u : 0u) << "pane " << i;
}

TEST_F(PaneValuesTest, ANewControllerIsFilledFromTheDevice)
{
    set(ChSendFxBusLevel, 0, 33);
    values.SetRequestToMemAPI(&rec);
    ASSERT_FALSE(pane.log.empty());
    // The insert mode comes first, and as 0 because the record has no block. The send may stand
    // anywhere in the log.
    EXPECT_EQ(pane.log[0], shown(kTagInsertMode, 0));
    EXPECT_NE(std::find(pane.log.begin(), pane.log.end(), shown(kTagReverbSend, 33)), pane.log.end());
}

// The controller's creator as the controller sees it.
struct Owner : IChannelControllerOwner {
    // Decides how a new controller starts: with null its insert mode begins at 1, with a memory
    // set it begins at the 0 found in TextListsFromTheTemporaryMemory.
    IZQMemAPI* temp = nullptr;
    PaneValues* values = nullptr;
    CCustomPanData* rec = nullptr;
    std::vector<std::string> log;
    IZQMemAPI* GetTempMemAPI() override { return temp; }
    IGuiDescription* getGuiDescription() override { return nullptr; }
    PaneValues* getPaneValues() override { return values; }
    CCustomPanData* GetCCustomPanData(KorvaneXJInputChannelController*) override { return rec; }
    void openAurelX(int32 on, IIOChannel*) override { log.push_back("reverb " + std::to_string(on)); }
    void openHWSetupDialogByTagOfTab(int32 tag) override { log.push_back("tab " + std::to_string(tag)); }
    void removeChannelController(KorvaneXJInputChannelController*) override { log.push_back("removed"); }
};

class ChannelControllerTest : public PaneValuesTest {
protected:
    void SetUp() override
    {
        PaneValuesTest::SetUp();
        // The owner is filled before the controller is made, because the controller reaches the
        // values and its record through it.
        owner.values = &values;
        owner.rec = &rec;
        FUnknownPtr<IIOChannel> io(rec.channel);
        controller = new KorvaneXJInputChannelController(&owner, io);
        controller->initialize(host->context());
        rec.controller = controller;
    }
    void TearDown() override
    {
        if (controller) {
            // The controller goes before the base class takes down what it was initialised with.
            // It was created with new here, so this release gives back the test's own reference.
            controller->terminate();
            controller->release();
        }
        PaneValuesTest::TearDown();
    }
    // The user sets a pane value: the host tells the controller.
    void user(const char* name, int32 v)
    {
        IParameter* p = nullptr;
        ASSERT_EQ(controller->getParameter(name, &p), resultOk) << name;
        FUnknownPtr<IValue> value(p);
        value->setInt(v, false);
        controller->parameterChanged(p, value->getTag());
    }

    Owner owner;
    KorvaneXJInputChannelController* controller = nullptr;
};

TEST_F(ChannelControllerTest, PaneEditsReachTheDevice)
{
    EXPECT_EQ(controller->GetControlValue(kTagInsertMode), 1) << "no temporary memory: post by default";
    // The control already stands at 1 but no block is bound yet. user() calls parameterChanged
    // itself, so setting the same value still claims one.
    user("insertMode", 1);
    ASSERT_NE(rec.fxBlock, 0u);
    const uint16 ch = uint16(rec.fxBlock - 1);
    set(FxCompDrive, ch, 100);
    // 100 to 102 is a step of two, so the device gets 101, the same shortening as when PaneValues
    // is called directly.
    user("driveAmount", 102);
    EXPECT_EQ(get(FxCompDrive, ch), 101u);
    user("phaseInvert", 1);
    EXPECT_EQ(get(ChPhaseOnf, 0), 1u);
    EXPECT_EQ(get(ChPhaseOnf, 1), 1u);
    user("reverbSend", 64);
    EXPECT_EQ(get(ChSendFxBusLevel, 0), 64u);

    // From the device back to the pane.
    values.SetMemAPIToCustomPane(ChSendFxBusLevel, 0, 12);
    // The value was only passed to the pane, not written to the memory. The memory still has the
    // user's 64, which shows that updating a control does not count as an edit.
    EXPECT_EQ(controller->GetControlValue(kTagReverbSend), 12);
    EXPECT_EQ(get(ChSendFxBusLevel, 0), 64u) << "no echo to the device";

    user("insertMode", 0);
    EXPECT_EQ(rec.fxBlock, 0u);
    user("editReverb", 1);
    user("pagePhones", 1);
    user("pageReverb", 0);
    // Exactly two entries: opening the reverb editor and the phones page are passed to the owner,
    // while pageReverb with value 0 asks for nothing.
    EXPECT_EQ(owner.log, (std::vector<std::string>{"reverb 1", "tab " + std::to_string(kFirstPageTag)}));
}

#if defined(ZQ_THREAD_CHECKS)
// A pane edit belongs to the host's main thread: from any other the
// extension stops and names the entry.
TEST_F(ChannelControllerTest, AnEditOffTheMainThreadAborts)
{
    // In this style gtest runs the death test in a freshly started copy of the program instead of
    // a plain fork, which matters because other threads are running here.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Makes the present thread the main one, so that the thread started below is certain to be
    // another.
    zq::mainThreadRole().bindToCurrent();
    EXPECT_DEATH(std::thread([&] { user("phaseInvert", 1); }).join(),
                 "thread rule broken: parameterChanged called off the main thread");
}
#endif

TEST_F(ChannelControllerTest, NoFreeBlockTurnsTheInsertBackOff)
{
    for (uint16 c = 8; c < 16; ++c)
        mem->SetFxPatch(SMD_FX_TYPE_CHANNEL_STRIP, c, SMD_FX_INSERT_POST);
    user("insertMode", 1);
    // The failed insert is put back in the control too, so the pane does not show a strip that the
    // device does not have.
    EXPECT_EQ(controller->GetControlValue(kTagInsertMode), 0);
    EXPECT_EQ(rec.fxBlock, 0u);
    EXPECT_EQ(get(ChFxInsPostPatch, 0), 0u);
}

TEST_F(ChannelControllerTest, ConditionsAndTitles)
{
    struct Case {
        const char* name;
        uint32 first;
        int32 expected;
    } cases[] = {{"hasInserts", 0, 0},        {"showSetupPhones", 9, 0},   {"showInserts", 9, 0},
                 {"showReverb", 9, 0},        {"showPhantomPower", 0, 0},  {"showPhantomPower", 9, 1},
                 {"showPhaseInvert", 9, 1},   {"showHighPassFilter", 3, 0}, {"showInputPad", 0, 1},
                 {"somethingElse", 0, 1}};
    for (const Case& c : cases) {
        // The condition is worked out from the record at the time of the call, so changing
        // firstChannel is enough. Phantom power gives 0 on channel 0 and 1 on channel 9; an
        // unknown name gives 1.
        rec.firstChannel = c.first;
        EXPECT_EQ(controller->testCondition(c.name), c.expected) << c.name << " " << c.first;
    }
    // The three numbers are the port count, the first and the second channel, counted from 0. {2,
    // 2, 3} becomes "3-4" and {1, 4, 0} becomes "5", its last number being ignored. Without a
    // device name the title carries no channel.
    const uint32 pair[3] = {2, 2, 3}, mono[3] = {1, 4, 0};
    EXPECT_EQ(KorvaneXJInputChannelController::channelStripTitle("ZQ640", pair), "ZQ640 Channel Strip 3-4");
    EXPECT_EQ(KorvaneXJInputChannelController::channelStripTitle("ZQ640", mono), "ZQ640 Channel Strip 5");
    EXPECT_EQ(KorvaneXJInputChannelController::channelStripTitle(nullptr, mono), "ZQ Channel Strip");
}

TEST_F(ChannelControllerTest, TextListsFromTheTemporaryMemory)
{
    // Set before the controller is made, as the starting values and the kind of its parameters are
    // checked right after initialize.
    owner.temp = mem;
    auto* c = new KorvaneXJInputChannelController(&owner, nullptr);
    c->initialize(host->context());
    IParameter* p = nullptr;
    ASSERT_EQ(c->getParameter("driveAmount", &p), resultOk);
    FUnknownPtr<IValue> drive(p);
    EXPECT_EQ(drive->getKind(), kValueText);
    EXPECT_EQ(c->GetControlValue(kTagInsertMode), 0);
    EXPECT_EQ(c->getParameter("nothing", &p), resultFalse);
    c->release();
    // The release above was the last one, and the controller reports its end to the owner as it
    // goes.
    EXPECT_EQ(owner.log.back(), "removed");
}

// Needs no host or device, since the functions are static and work on plain records. Channels 7
// and 8 are the two sides of the border between analog and digital inputs.
TEST(PaneConditions, AnalogAndDigitalChannels)
{
    CCustomPanData analog, digital;
    analog.firstChannel = 7;
    digital.firstChannel = 8;
    // Phase, high-pass and phantom power change with the border: 0 on channel 7, 1 on channel 8.
    // Tags just below the first and just above the last one give 1, like the missing record
    // further down.
    struct Case {
        int32 tag, analog, digital;
    } cases[] = {{kTagInsertMode, 0, 0},      {kTagPhaseInvert, 0, 1},    {kTagHighPassFilter, 0, 1},
                 {kTagDriveAmount, 1, 1},     {kTagReverbSend, 0, 0},     {kTagPagePhones, 0, 0},
                 {kTagPageReverb, 0, 0},      {kTagPhantomPower, 0, 1},   {kTagInsertMode - 1, 1, 1},
                 {kTagPhantomPower + 1, 1, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(PaneValues::testConditionPane(&analog, c.tag), c.analog) << c.tag;
        EXPECT_EQ(PaneValues::testConditionPane(&digital, c.tag), c.digital) << c.tag;
    }
    EXPECT_EQ(PaneValues::testConditionPane(nullptr, kTagInsertMode), 1);
    // Filled with 9 first, so the zeros checked below must have been written by the call, even
    // though there is no record to read from.
    uint32 triple[3] = {9, 9, 9};
    PaneValues::changePortNoToChannelNo(nullptr, triple);
    EXPECT_EQ(triple[0] + triple[1] + triple[2], 0u);
}

} // namespace panetest
