// Which host buses belong to the interface, and the port-change flags that
// rebuild the per-bus state on a later idle call.
#include "PaneHostFixture.h"

#include "HostMixer.h"
#include "ItemTable.h"

#include <vector>

namespace panetest {

class HostMixerTest : public StavioFixture {
protected:
    void SetUp() override
    {
        StavioFixture::SetUp();
        // The device is looked up through the function when needed, so a test that swaps it
        // affects the mixer already built.
        mixer = std::make_unique<HostMixer>(host, [this] { return device.get(); });
    }
    void TearDown() override
    {
        // The mixer uses the host, so it goes before the base class shuts that down.
        mixer.reset();
        StavioFixture::TearDown();
    }
    IDevice* track(const std::string& name, const std::vector<std::string>& ports, bool input = true)
    {
        // A non-fatal check, since the fatal kind cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(host->getMixer().addTrack({name, input, ports}));
        return host->getMixer().findChannel(name, input);
    }
    std::unique_ptr<HostMixer> mixer;
};

TEST_F(HostMixerTest, StereoBusesTakeALeftRightPairOfTheRegistry)
{
    // Registry audio inputs 0.. are Analog In 1..; outputs likewise.
    EXPECT_EQ(mixer->checkStereoBus(true, track("In 3-4", {"ZQ640 Analog In 3", "ZQ640 Analog In 4"})), 0);
    // Counted from 0, a pair must start at an even input: Analog In 3 and 4 are 2 and 3 and pass,
    // In 2 and 3 are 1 and 2 and do not. Swapped sides are refused too.
    EXPECT_EQ(mixer->checkStereoBus(true, track("In 2-3", {"ZQ640 Analog In 2", "ZQ640 Analog In 3"})), -1);
    EXPECT_EQ(mixer->checkStereoBus(true, track("In 4-3", {"ZQ640 Analog In 4", "ZQ640 Analog In 3"})), -1);
    // One input port is enough, on either side of a pair; an output bus must have both.
    EXPECT_EQ(mixer->checkStereoBus(true, track("Mono", {"ZQ640 Analog In 6"})), 0);
    IDevice* monoOut = track("Out mono", {"ZQ640 Analog Out 1"}, false);
    ASSERT_NE(monoOut, nullptr);
    EXPECT_EQ(mixer->checkStereoBus(false, monoOut), -1);
    EXPECT_EQ(mixer->checkStereoBus(false, host->getMixer().findChannel("Main", false)), 0);
    EXPECT_EQ(mixer->checkStereoBus(true, nullptr), -1);
}

TEST_F(HostMixerTest, TheFirstOwnerOfAPortWins)
{
    // The project's own channel came first, so the two tracks added next, which reuse its ports,
    // lose to it.
    IDevice* audio1 = host->getMixer().findChannel("Audio 1", true);  // Analog In 1 and 2
    IDevice* dup = track("Dup", {"ZQ640 Analog In 1"});
    IDevice* second = track("Second", {"ZQ640 Analog In 2"});
    IDevice* own = track("Own", {"ZQ640 Analog In 5", "ZQ640 Analog In 6"});
    IDevice* spdif = track("Digital", {"ZQ640 S/PDIF A In L", "ZQ640 S/PDIF A In R"});
    EXPECT_EQ(mixer->checkBus(true, audio1), 0);
    EXPECT_EQ(mixer->checkBus(true, dup), -1);
    EXPECT_EQ(mixer->checkBus(true, second), -1) << "a stereo owner holds its second port too";
    EXPECT_EQ(mixer->checkBus(true, own), 0);
    EXPECT_EQ(mixer->checkBus(true, spdif), 0);
    // Outputs need no owner check; the wrong direction is not in the list.
    EXPECT_EQ(mixer->checkBus(false, host->getMixer().findChannel("Main", false)), 0);
    EXPECT_EQ(mixer->checkBus(false, audio1), -1);
    EXPECT_EQ(mixer->checkBus(true, nullptr), -1);
    // Another device's name, or no device at all.
    device = namedDevice("Other Box");
    // The same bus passed above, so the refusal comes from the device alone.
    EXPECT_EQ(mixer->checkBus(true, audio1), -1);
    device.reset();
    EXPECT_EQ(mixer->checkBus(true, audio1), -1);
}

TEST_F(HostMixerTest, BusInfoCountsAndIds)
{
    EXPECT_NE(mixer->getChannelNode(0), nullptr);
    // An index past the end or below zero gives null.
    EXPECT_EQ(mixer->getChannelNode(3), nullptr);
    EXPECT_EQ(mixer->getChannelNode(-1), nullptr);
    IDevice* mono = track("Vocal", {"ZQ640 Analog In 7"});
    // The name must match exactly, including case, and within the given direction.
    EXPECT_EQ(mixer->FindBus(true, "Vocal"), mono);
    EXPECT_EQ(mixer->FindBus(false, "Vocal"), nullptr);
    EXPECT_EQ(mixer->FindBus(true, "vocal"), nullptr);

    // Positions count within the bus, not in the registry: Analog In 7 on its own is 0, and the
    // second port of Main is 1.
    int32 pos[2] = {-1, -1};
    const char16* names[2] = {nullptr, nullptr};
    ASSERT_TRUE(mixer->GetIOBusInfo(mono, pos, names, true));
    EXPECT_EQ(toUtf8(names[0]), "ZQ640 Analog In 7");
    EXPECT_EQ(pos[0], 0);
    EXPECT_FALSE(mixer->GetIOBusInfo(mono, pos, names, false));
    IDevice* main = host->getMixer().findChannel("Main", false);
    ASSERT_TRUE(mixer->GetIOBusInfo(main, pos, names, false));
    EXPECT_EQ(pos[1], 1);
    EXPECT_EQ(mixer->GetOutputBusCategory(main), 0);

    FUnknownPtr<IIOChannel> monoIo(mono), mainIo(main);
    EXPECT_EQ(mixer->GetCountPin(monoIo), 1);
    EXPECT_EQ(mixer->GetCountPin(mainIo), 2);
    EXPECT_EQ(mixer->GetCountPin(nullptr), 0);
    // No channel gives 0; a channel gives the id of the device the fixture holds.
    EXPECT_EQ(mixer->GetGuid(nullptr), 0u);
    EXPECT_EQ(mixer->GetGuid(monoIo), device->GetGuid());

    // The 7 marks values that were not written. Buses 0 to 3 get consecutive ids, so bus 2 is the
    // first id plus 2, while bus 4 leaves both values as they were.
    uint16 onf = 7, level = 7;
    for (int32 m = 0; m < 4; ++m) {
        EXPECT_EQ(HostMixer::GetOutputBusRevID(m, &onf, &level), 0);
        EXPECT_EQ(onf, FxRevMixBus1Onf + m);
        EXPECT_EQ(level, FxRevBus1Level + m);
    }
    onf = level = 7;
    HostMixer::GetOutputBusRevID(4, &onf, &level);
    EXPECT_EQ(onf, 7);
    EXPECT_EQ(level, 7);
}

TEST_F(HostMixerTest, PortConfigurationOfAChannel)
{
    FUnknownPtr<IIOChannel> io(track("Pair", {"ZQ640 S/PDIF A In L", "ZQ640 S/PDIF A In R"}));
    PortConfig config{9, 9, 9};
    mixer->ConvertPortNo3(io, nullptr, &config);  // no record: untouched
    EXPECT_EQ(config.count, 9u);
    // Differs from the channel on purpose: the result below is 2 ports, 8 and 9, so the values
    // come from the channel's ports and not from this record.
    const PortConfig stored{1, 4, 0};
    mixer->ConvertPortNo3(io, &stored, &config);
    EXPECT_EQ(config.count, 2u);
    EXPECT_EQ(config.first, 8u);
    EXPECT_EQ(config.second, 9u);
}

TEST_F(HostMixerTest, MixerDependencyLivesUntilRemoved)
{
    struct Dependent : IDependent {
        void update(FUnknown*, int32 message) override { messages.push_back(message); }
        ResultCode queryInterface(const TUID, void** obj) override
        {
            *obj = nullptr;
            return noInterface;
        }
        // Fixed counts, because the object lives on the test's stack and must not be deleted by a
        // release.
        uint32 addRef() override { return 1; }
        uint32 release() override { return 1; }
        std::vector<int32> messages;
    } dependent;
    mixer->makeQPXMixerDependency(&dependent);
    EXPECT_EQ(host->getUpdateHandler()->countDependents(host->getMixer().getMixerDevice()), 1u);
    track("New", {"ZQ640 Analog In 8"});
    // The message comes while the track is added, without an idle call.
    EXPECT_FALSE(dependent.messages.empty());
    mixer->removeQPXMixerDependency();
    EXPECT_EQ(host->getUpdateHandler()->countDependents(host->getMixer().getMixerDevice()), 0u);
    mixer->makeQPXMixerDependency(&dependent);
    // TearDown resets the mixer again, which does nothing on an empty pointer.
    mixer.reset();  // the destructor removes it too
    EXPECT_EQ(host->getUpdateHandler()->countDependents(host->getMixer().getMixerDevice()), 0u);
}

// Records of the input channels as a bus change sees them.
struct Records : IBusRecords {
    std::vector<IDevice*> buses;
    std::vector<std::string> log;
    HostMixer* mixer = nullptr;
    int32 countRecords() override { return int32(buses.size()); }
    // A negative index turns into a huge unsigned one, so the same comparison refuses it.
    IDevice* recordBus(int32 i) override { return size_t(i) < buses.size() ? buses[size_t(i)] : nullptr; }
    void rebuildRecords() override
    {
        log.push_back("rebuild");
        // Takes the current inputs, so the count matches again at the next check.
        buses = mixer->getChannels(true);
    }
    void reinstallControllers() override { log.push_back("reinstall"); }
};

class PortChangeTest : public HostMixerTest, public IPortRegistryNotification {
protected:
    void SetUp() override
    {
        HostMixerTest::SetUp();
        records.mixer = mixer.get();
        records.buses = mixer->getChannels(true);
        // Registered after the records are filled, and removed in TearDown before the host goes,
        // since the registry calls this object directly.
        host->getPortRegistry()->addPortNotification(this);
    }
    void TearDown() override
    {
        host->getPortRegistry()->removePortNotification(this);
        HostMixerTest::TearDown();
    }
    void onPortChange(IPort* port, int32 change) override { HostMixer::onPortChange(flags, port, change); }

    FLock lock{"ZQ30M-ZQ640_PortHandler_Lock"};
    bool busChanged = false, outputChanged = false, inputChanged = false;
    // Refers to the three values above instead of copying them, so a test can set or read them
    // directly; they must be declared first.
    PortFlags flags{&lock, busChanged, outputChanged, inputChanged};
    Records records;
};

TEST_F(PortChangeTest, AnInputChangeWaitsForTheRegistryMessage)
{
    host->getAudioDevices()->setDigitalMode(2);  // ADAT A inputs go away
    EXPECT_TRUE(inputChanged);
    // Without the bus-changed flag nothing is done, and the input flag stays set for a later call.
    EXPECT_EQ(mixer->onIdleCheckChangeBus(flags, &records), 0);
    EXPECT_TRUE(inputChanged);
    EXPECT_TRUE(records.log.empty());

    busChanged = true;  // the registry's message
    if (outputChanged) {  // the ADAT A outputs went too: they come first
        EXPECT_EQ(mixer->onIdleCheckChangeBus(flags, &records), 1);
        EXPECT_TRUE(records.log.empty());
    }
    // The number of inputs still equals the number of records, so the controllers are put back
    // without a rebuild.
    EXPECT_EQ(mixer->onIdleCheckChangeBus(flags, &records), 1);
    EXPECT_EQ(records.log, std::vector<std::string>{"reinstall"});
    EXPECT_FALSE(inputChanged || busChanged || outputChanged);
    EXPECT_EQ(mixer->onIdleCheckChangeBus(flags, &records), 0);

    // A new input track changes the count: the records are rebuilt.
    track("Late", {"ZQ640 Analog In 8"});
    inputChanged = busChanged = true;
    // One record against two input channels: the counts differ, which asks for a rebuild and
    // leaves two records.
    EXPECT_EQ(mixer->onIdleCheckChangeBus(flags, &records), 1);
    EXPECT_EQ(records.log.back(), "rebuild");
    EXPECT_EQ(records.countRecords(), 2);
}

TEST_F(PortChangeTest, AnOutputChangeAloneLeavesThePanes)
{
    // These ports are handed straight to the callback and are not in the registry.
    IPtr<IPort> out(new Port(toText16("ZQ640 Analog Out 1"), false, "audio", "system"), false);
    IPtr<IPort> midi(new Port(toText16("Keys"), true, "midi", "system"), false);
    IPtr<IPort> app(new Port(toText16("Bus"), true, "audio", "application"), false);
    // None of these four may set a flag: a MIDI port, an application's port, a mere activity
    // change, and no port.
    onPortChange(midi, kPortsAdded);
    onPortChange(app, kPortsAdded);
    onPortChange(out, kPortActivityChanged);
    onPortChange(nullptr, kPortsAdded);
    EXPECT_FALSE(inputChanged || outputChanged);

    onPortChange(out, kPortsChanged);
    EXPECT_TRUE(outputChanged);
    busChanged = true;
    // An output change is consumed without touching the records.
    EXPECT_EQ(mixer->onIdleCheckChangeBus(flags, &records), 1);
    EXPECT_TRUE(records.log.empty());
    EXPECT_FALSE(outputChanged || busChanged);

    // Output and input together: outputs first, the input on the next call.
    outputChanged = inputChanged = busChanged = true;
    EXPECT_EQ(mixer->onIdleCheckChangeBus(flags, &records), 1);
    EXPECT_TRUE(records.log.empty());
    // The bus-changed flag must outlast the output step, or the waiting input change would not be
    // handled by the next call.
    EXPECT_TRUE(busChanged && inputChanged);
    EXPECT_EQ(mixer->onIdleCheckChangeBus(flags, &records), 1);
    EXPECT_EQ(records.log.size(), 1u);

    // The bus-changed flag alone is cleared.
    busChanged = true;
    // Returns 0 as nothing was rebuilt, yet the flag does not linger to release a later input
    // change too early.
    EXPECT_EQ(mixer->onIdleCheckChangeBus(flags, &records), 0);
    EXPECT_FALSE(busChanged);
}

} // namespace panetest
