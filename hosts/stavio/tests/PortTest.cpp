// System ports follow the audio driver, its rate and digital modes; tracks
// are made of ports and can be re-assigned; listeners hear of every change.
#include "TestHost.h"

#include "FileUtil.h"

#include <algorithm>
#include <fstream>

namespace stavio_test {

static size_t countInputs(const std::vector<PortRegistry::PortSpec>& p)
{
    return size_t(std::count_if(p.begin(), p.end(), [](const PortRegistry::PortSpec& s) { return s.input; }));
}

TEST(Zq640Ports, FollowRateAndDigitalMode)
{
    struct Case {
        int32 rate, mode;
        size_t inputs;
        const char* why;
    } cases[] = {
        {48000, 0, 28, "8 analog, 2x8 ADAT, 2x2 S/PDIF"},
        {96000, 0, 20, "ADAT carries 4 channels above 48 kHz"},
        {48000, 2, 20, "port A optical in S/PDIF mode: no ADAT A"},
        {48000, 3, 12, "both optical ports in S/PDIF mode"},
        {88200, 1, 16, "ADAT A at 4, no ADAT B"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(countInputs(zq640Ports(c.rate, c.mode)), c.inputs) << c.why;
    auto p = zq640Ports(48000, 0);
    EXPECT_EQ(toUtf8(p[0].name), "ZQ640 Analog In 1");
    EXPECT_EQ(toUtf8(p[16].name), "ZQ640 S/PDIF A In L");
    EXPECT_EQ(toUtf8(p[27].name), "ZQ640 S/PDIF B In R");
}

TEST_F(HostTest, RateChangeRemovesPortsAndReportsTheRestChanged)
{
    start();
    clearEvents();
    PortRegistry* reg = host->getPortRegistry();
    IPort* analog1 = reg->findPort(toText16("ZQ640 Analog In 1").c_str(), true);
    ASSERT_NE(analog1, nullptr);
    ASSERT_TRUE(host->getAudioDevices()->setSampleRate(96000));
    std::string e = events();
    EXPECT_NE(e.find("port ZQ640 ADAT A In 5 102\n"), std::string::npos);
    EXPECT_EQ(e.find("port ZQ640 ADAT A In 4 102\n"), std::string::npos);
    EXPECT_NE(e.find("port ZQ640 Analog In 1 103\n"), std::string::npos);
    EXPECT_NE(e.find("registry 102\n"), std::string::npos);
    EXPECT_NE(e.find("registry 103\n"), std::string::npos);
    // Ports that stay keep their identity.
    EXPECT_EQ(reg->findPort(toText16("ZQ640 Analog In 1").c_str(), true), analog1);
    EXPECT_FALSE(host->getAudioDevices()->setSampleRate(12345));
}

TEST_F(HostTest, DriverChangeReplacesEverySystemPort)
{
    start();
    clearEvents();
    ASSERT_TRUE(host->getAudioDevices()->select("Built-in Audio"));
    std::string e = events();
    EXPECT_NE(e.find("port ZQ640 Analog In 1 102\n"), std::string::npos);
    EXPECT_NE(e.find("port Built-in In L 100\n"), std::string::npos);
    EXPECT_NE(e.find("registry 100\n"), std::string::npos);
}

TEST_F(HostTest, ATrackWhosePortsTheNewDeviceLacksKeepsTheirPlacesEmpty)
{
    start();
    ASSERT_TRUE(host->getMixer().addTrack({"Guitar", true, {"ZQ640 Analog In 3", "ZQ640 Analog In 4"}}));
    ASSERT_TRUE(host->getAudioDevices()->select("Built-in Audio"));
    Channel* guitar = host->getMixer().findChannel("Guitar", true);
    ASSERT_NE(guitar, nullptr);
    IPtr<BusDescriptor> bus(new BusDescriptor, false);
    ASSERT_EQ(guitar->fillBusDescriptor(bus), resultOk);
    EXPECT_EQ(bus->countPorts(), 2);
    EXPECT_EQ(bus->getPort(0), nullptr);
}

// Another audio device: the tracks go to its ports by position, as a DAW
// moves them (the new device's first inputs for the old one's first), and
// come back the same way; a track with a port that has no place on the new
// device keeps its ports. The channels stay the extensions' objects; the
// project keeps the tracks as they are now without being marked changed
// (the device is the host's setting, not an edit). A change of rate or
// digital mode on the same device moves nothing.
TEST_F(HostTest, AnotherAudioDeviceTakesTheTracksByPosition)
{
    start();
    AudioDeviceManager* audio = host->getAudioDevices();
    ASSERT_TRUE(audio->select("Built-in Audio"));
    host->getProjectService().newProject("On built-in");
    const std::vector<TrackConfig> builtIn = {{"Audio 1", true, {"Built-in In L", "Built-in In R"}},
                                              {"Main", false, {"Built-in Out L", "Built-in Out R"}}};
    ASSERT_EQ(host->getMixer().getTracks(), builtIn);
    Project* project = host->getProjectService().currentProject();
    ASSERT_FALSE(project->isDirty());
    Channel* audio1 = host->getMixer().findChannel("Audio 1", true);

    ASSERT_TRUE(audio->select("Ostrel ZQ640"));
    const std::vector<TrackConfig> onInterface = {{"Audio 1", true, {"ZQ640 Analog In 1", "ZQ640 Analog In 2"}},
                                                  {"Main", false, {"ZQ640 Analog Out 1", "ZQ640 Analog Out 2"}}};
    EXPECT_EQ(host->getMixer().getTracks(), onInterface);
    EXPECT_EQ(host->getMixer().findChannel("Audio 1", true), audio1) << "the channel object stays";
    IPtr<BusDescriptor> bus(new BusDescriptor, false);
    ASSERT_EQ(audio1->fillBusDescriptor(bus), resultOk);
    ASSERT_NE(bus->getPort(1), nullptr);
    EXPECT_EQ(toUtf8(bus->getPort(1)->getName()), "ZQ640 Analog In 2");
    EXPECT_FALSE(project->isDirty());
    EXPECT_EQ(project->getTracks(), onInterface);
    std::string error;
    ASSERT_TRUE(host->getProjectService().saveProject(dir.file("moved.stavio"), error)) << error;
    IPtr<Project> saved = Project::load(dir.file("moved.stavio"), error);
    ASSERT_TRUE(saved) << error;
    EXPECT_EQ(saved->getTracks(), onInterface);

    // Places the other device lacks: kept; back again, the rest return.
    ASSERT_TRUE(host->getMixer().addTrack({"Guitar", true, {"ZQ640 Analog In 2", "ZQ640 Analog In 3"}}));
    ASSERT_TRUE(host->getMixer().addTrack({"Keys", true, {"ZQ640 ADAT A In 5"}}));
    ASSERT_TRUE(audio->select("Built-in Audio"));
    EXPECT_EQ(host->getMixer().getTracks(),
              (std::vector<TrackConfig>{builtIn[0], builtIn[1],
                                        {"Guitar", true, {"ZQ640 Analog In 2", "ZQ640 Analog In 3"}},
                                        {"Keys", true, {"ZQ640 ADAT A In 5"}}}));
    ASSERT_TRUE(audio->select("Ostrel ZQ640"));
    const std::vector<TrackConfig> back = {onInterface[0], onInterface[1],
                                           {"Guitar", true, {"ZQ640 Analog In 2", "ZQ640 Analog In 3"}},
                                           {"Keys", true, {"ZQ640 ADAT A In 5"}}};
    EXPECT_EQ(host->getMixer().getTracks(), back);

    // Same device: names stay, even where the ports went.
    ASSERT_TRUE(audio->setSampleRate(96000));
    audio->setDigitalMode(3);
    EXPECT_EQ(host->getMixer().getTracks(), back);
}

// Why an input track has no pane, and the way out: the menu entries that
// give it other ports or choose another device.
TEST_F(HostTest, APaneRefusalSaysWhyAndNamesTheWayOut)
{
    start();
    ASSERT_TRUE(host->getMixer().addTrack({"Twin", true, {"ZQ640 Analog In 1"}}));
    ASSERT_TRUE(host->getMixer().addTrack({"Odd", true, {"ZQ640 Analog In 2", "ZQ640 Analog In 3"}}));
    ASSERT_TRUE(host->getMixer().addTrack({"Mic", true, {"ZQ640 Analog In 5"}}));
    struct Case {
        const char* device;
        const char* track;
        const char* why;
    };
    const Case cases[] = {
        {"Ostrel ZQ640", "Twin", "it shares the port \"ZQ640 Analog In 1\" with the track \"Audio 1\""},
        {"Ostrel ZQ640", "Odd", "not a left and right pair"},
        {"Ostrel ZQ640", "Mic", "no extension serves the ports of the audio device \"Ostrel ZQ640\""},
        {"Built-in Audio", "Audio 1", "no extension serves the ports of the audio device \"Built-in Audio\""},
        {"Built-in Audio", "Mic",
         "its port \"ZQ640 Analog In 5\" is not one of the audio device \"Built-in Audio\"; choose that device in "
         "Devices > Audio Device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.device) + ", " + c.track);
        ASSERT_TRUE(host->getAudioDevices()->select(c.device));
        std::string error;
        EXPECT_FALSE(host->getTrackPanes().open(c.track, error));
        EXPECT_EQ(error.rfind("the track \"" + std::string(c.track) + "\" has no pane: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
        EXPECT_NE(error.find("Tracks > Move Track to Other Ports"), std::string::npos) << error;
    }
    std::string error;
    EXPECT_FALSE(host->getTrackPanes().open("Nobody", error));
    EXPECT_EQ(error, "there is no input track \"Nobody\"");
}

// The audio device chosen last is the one the next start is on; one no
// longer offered (or none kept) gives the first; nothing is kept unasked.
TEST(AudioDeviceSetting, TheChosenDeviceIsTheNextStartsDevice)
{
    TempDir dir;
    HostOptions options;
    options.poolPath = dir.file("pool.txt");
    options.dataFolder = dir.file("data");
    options.rememberAudioDevice = true;
    auto startedOn = [&](const HostOptions& o, const char* choose) {
        StavioHost* host = new StavioHost(o);
        const std::string first = host->getAudioDevices()->current()->name;
        if (choose) {
            EXPECT_TRUE(host->getAudioDevices()->select(choose));
        }
        host->shutdown();
        host->release();
        return first;
    };
    EXPECT_EQ(startedOn(options, nullptr), "Built-in Audio");
    EXPECT_EQ(startedOn(options, "Ostrel ZQ640"), "Built-in Audio");
    EXPECT_EQ(startedOn(options, nullptr), "Ostrel ZQ640");
    EXPECT_EQ(startedOn(options, nullptr), "Ostrel ZQ640") << "a start that chose nothing keeps it";
    std::string text;
    ASSERT_TRUE(readFile(options.poolPath, text));
    EXPECT_NE(text.find("\nStavio\tAudioDevice\ts\tOstrel ZQ640\n"), std::string::npos) << text;

    HostOptions without = options;
    without.rememberAudioDevice = false;
    EXPECT_EQ(startedOn(without, "Built-in Audio"), "Built-in Audio");
    EXPECT_EQ(startedOn(options, nullptr), "Ostrel ZQ640") << "a host told not to keep it changed it";

    std::ofstream(options.poolPath) << "Stavio\tAudioDevice\ts\tGone Device\n";
    EXPECT_EQ(startedOn(options, nullptr), "Built-in Audio");
}

TEST_F(HostTest, DigitalModeRemovesAndRestoresAdatPorts)
{
    start();
    clearEvents();
    host->getAudioDevices()->setDigitalMode(2);
    EXPECT_NE(events().find("port ZQ640 ADAT A In 1 102\n"), std::string::npos);
    EXPECT_EQ(host->getPortRegistry()->findPort(toText16("ZQ640 ADAT A In 1").c_str(), true), nullptr);
    host->getAudioDevices()->setDigitalMode(0);
    EXPECT_NE(events().find("port ZQ640 ADAT A In 1 100\n"), std::string::npos);
}

TEST_F(HostTest, TracksAreAddedRemovedAndReassigned)
{
    start();
    clearEvents();
    ASSERT_TRUE(host->getMixer().addTrack({"Guitar", true, {"ZQ640 Analog In 3", "ZQ640 Analog In 4"}}));
    Channel* guitar = host->getMixer().findChannel("Guitar", true);
    ASSERT_NE(guitar, nullptr);
    EXPECT_NE(events().find("mixer 100\n"), std::string::npos);
    EXPECT_FALSE(host->getMixer().addTrack({"Guitar", true, {"ZQ640 Analog In 5"}}));      // same name
    EXPECT_FALSE(host->getMixer().addTrack({"Wide", true, {"a", "b", "c"}}));              // three ports
    EXPECT_FALSE(host->getMixer().addTrack({"Twice", true, {"ZQ640 Analog In 5", "ZQ640 Analog In 5"}}));
    EXPECT_FALSE(host->getMixer().assignTrackPorts("Guitar", true, {"ZQ640 Analog In 3", "ZQ640 Analog In 3"}));
    clearEvents();
    ASSERT_TRUE(host->getMixer().assignTrackPorts("Guitar", true, {"ZQ640 ADAT A In 1"}));
    std::string e = events();
    EXPECT_NE(e.find("port ZQ640 Analog In 3 103\n"), std::string::npos);
    EXPECT_NE(e.find("port ZQ640 ADAT A In 1 103\n"), std::string::npos);
    // The channel object stays; its bus is the new one.
    EXPECT_EQ(host->getMixer().findChannel("Guitar", true), guitar);
    IPtr<BusDescriptor> bus(new BusDescriptor, false);
    guitar->fillBusDescriptor(bus);
    ASSERT_EQ(bus->countPorts(), 1);
    EXPECT_EQ(toUtf8(bus->getPort(0)->getName()), "ZQ640 ADAT A In 1");
    ASSERT_TRUE(host->getMixer().removeTrack("Guitar", true));
    EXPECT_EQ(host->getMixer().findChannel("Guitar", true), nullptr);
    EXPECT_FALSE(host->getMixer().removeTrack("Guitar", true));
}

// An input track moved onto an input another input track uses (either of
// a stereo track's two, as the first or the second port) is refused with
// that track and port named, by the mixer and by the script's assign-ports:
// nothing moves and no port is reported changed. Outputs are shared; a
// track keeps a port of its own.
TEST_F(HostTest, AMoveOntoAnotherInputTracksPortIsRefusedNamingIt)
{
    start();
    ASSERT_TRUE(host->getMixer().addTrack({"Audio 2", true, {"ZQ640 Analog In 3"}}));
    const std::vector<TrackConfig> before = host->getMixer().getTracks();
    const struct {
        std::vector<std::string> ports;
        const char* port;
    } refused[] = {
        {{"ZQ640 Analog In 1"}, "ZQ640 Analog In 1"},
        {{"ZQ640 Analog In 2"}, "ZQ640 Analog In 2"},
        {{"ZQ640 Analog In 4", "ZQ640 Analog In 2"}, "ZQ640 Analog In 2"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.port);
        clearEvents();
        std::string why;
        EXPECT_FALSE(host->getMixer().assignTrackPorts("Audio 2", true, r.ports, &why));
        EXPECT_EQ(why, "The port \"" + std::string(r.port) + "\" is used by the track \"Audio 1\": choose another port.");
        EXPECT_EQ(host->getMixer().getTracks(), before);
        EXPECT_EQ(events().find("port "), std::string::npos) << events();
    }
    expectRefused(*host, {{"assign-ports in \"Audio 2\" \"ZQ640 Analog In 1\"",
                           "The port \"ZQ640 Analog In 1\" is used by the track \"Audio 1\""}});
    EXPECT_EQ(host->getMixer().getTracks(), before);

    // Its own port kept, a free one taken; an output onto another's ports.
    ASSERT_TRUE(host->getMixer().assignTrackPorts("Audio 2", true, {"ZQ640 Analog In 3", "ZQ640 Analog In 4"}));
    ASSERT_TRUE(host->getMixer().addTrack({"Cue", false, {"ZQ640 Analog Out 3", "ZQ640 Analog Out 4"}}));
    const std::vector<std::string> mainPorts = host->getMixer().getTracks()[1].ports;
    ASSERT_FALSE(host->getMixer().getTracks()[1].input);
    EXPECT_TRUE(host->getMixer().assignTrackPorts("Cue", false, mainPorts));
}

TEST_F(HostTest, ChannelsListsTheMixerChannelsInOrder)
{
    start();
    host->getMixer().addTrack({"B", true, {"ZQ640 Analog In 5"}});
    host->getMixer().addTrack({"C", false, {"ZQ640 Analog Out 3", "ZQ640 Analog Out 4"}});
    Node* channels = host->getMixer().getChannelsNode();
    std::vector<std::string> names;
    for (int32 i = 0; i < channels->countChildren(); ++i)
        names.push_back(toUtf8(channels->getChild(i)->getTitle()));
    EXPECT_EQ(names, (std::vector<std::string>{"Audio 1", "Main", "B", "C"}));
    FUnknownPtr<IIOChannel> c(channels->getChild(3));
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->isInput());
    EXPECT_EQ(c->getPortCount(), 2);
}

} // namespace stavio_test

namespace stavio_test {

// The FireWire driver is on offer only while its description names a
// service; its ports are the devices' sequences.
TEST(FireWireDriver, OfferedWhenItsDescriptionNamesAService)
{
    struct Case {
        const char* text;
        bool offered;
        std::vector<std::string> ins, outs;
    };
    const Case cases[] = {
        {"", false, {}, {}},
        {"# nothing\ndevice 1 \"Lost\"\n  in \"In 1\"\n", false, {}, {}},
        {"service active\ndevice 0x512 \"PX512\"\n  in \"In 1\" \"In 2\"\n  out \"Out 1\"\n", true,
         {"PX512 In 1", "PX512 In 2"}, {"PX512 Out 1"}},
        {"service\n", true, {}, {}},
    };
    for (const Case& c : cases) {
        std::vector<PortRegistry::PortSpec> ports;
        EXPECT_EQ(fireWirePorts(c.text, ports), c.offered) << c.text;
        std::vector<std::string> ins, outs;
        for (auto& p : ports)
            (p.input ? ins : outs).push_back(toUtf8(p.name));
        EXPECT_EQ(ins, c.ins) << c.text;
        EXPECT_EQ(outs, c.outs) << c.text;
    }

    TempDir dir;
    std::ofstream(dir.file("fw.desc")) << cases[2].text;
    const char* old = std::getenv("ZQ640_FWDRIVER_DESC");
    const std::string keep = old ? old : "";
    auto names = [] {
        std::vector<std::string> n;
        for (auto& d : defaultAudioDrivers())
            n.push_back(d.name);
        return n;
    };
    setenv("ZQ640_FWDRIVER_DESC", dir.file("fw.desc").c_str(), 1);
    const std::vector<std::string> with = names();
    setenv("ZQ640_FWDRIVER_DESC", dir.file("missing.desc").c_str(), 1);
    const std::vector<std::string> without = names();
    if (old)
        setenv("ZQ640_FWDRIVER_DESC", keep.c_str(), 1);
    else
        unsetenv("ZQ640_FWDRIVER_DESC");
    EXPECT_EQ(with, (std::vector<std::string>{"Built-in Audio", "Ostrel ZQ640", "Korvane Ostrel FW"}));
    EXPECT_EQ(without, (std::vector<std::string>{"Built-in Audio", "Ostrel ZQ640"}));
}

} // namespace stavio_test
