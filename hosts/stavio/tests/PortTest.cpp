// System ports follow the audio driver, its rate and digital modes; tracks
// are made of ports and can be re-assigned; listeners hear of every change.
#include "TestHost.h"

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
    // A track whose ports the driver lacks keeps their places, empty.
    Channel* audio1 = host->getMixer().findChannel("Audio 1", true);
    ASSERT_NE(audio1, nullptr);
    IPtr<BusDescriptor> bus(new BusDescriptor, false);
    ASSERT_EQ(audio1->fillBusDescriptor(bus), resultOk);
    EXPECT_EQ(bus->countPorts(), 2);
    EXPECT_EQ(bus->getPort(0), nullptr);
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
