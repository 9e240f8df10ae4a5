// The interface's port names, their channel numbers and the lookup of system
// ports in the host's registry.
#include "PaneHostFixture.h"

#include "PortNames.h"
#include "Text16.h"

namespace panetest {

// Any temporary made by u16 lives until the end of the return expression, so the pointer is good
// for the duration of the call and must not be kept beyond it.
static int32 no(bool raw, const char* name, const DigitalState* st)
{
    return portNoOfName(raw, c16(u16(name)), st);
}

// The spot checks pin the block borders: analog from 0, ADAT A up to 15, S/PDIF A up to 17, S/PDIF
// B up to 27. Raw port numbers are positions in this table, so moving an entry also breaks the raw
// cases below. The null at kInputPortCount marks the end of the list.
TEST(PortNames, TableHoldsTheDriversNamesInOrder)
{
    EXPECT_EQ(utf8Of(k_InputPortListZQ640[0]), "ZQ640 Analog In 1");
    EXPECT_EQ(utf8Of(k_InputPortListZQ640[15]), "ZQ640 ADAT A In 8");
    EXPECT_EQ(utf8Of(k_InputPortListZQ640[17]), "ZQ640 S/PDIF A In R");
    EXPECT_EQ(utf8Of(k_InputPortListZQ640[27]), "ZQ640 S/PDIF B In R");
    EXPECT_EQ(k_InputPortListZQ640[kInputPortCount], nullptr);
}

TEST(PortNames, ChannelNumbersByModeAndRate)
{
    // The first field is the digital mode and the second the sample rate. Modes 0 and 1 must give
    // the same answers as ADAT, and 2 and 3 the same as S/PDIF.
    const DigitalState adat48{0, 48000}, adat48b{1, 48000}, adat96{0, 96000}, adat96b{1, 96000};
    const DigitalState spdif48{2, 48000}, spdif96{3, 96000};
    // With raw set, expected is the table position and the state is ignored. Otherwise port A
    // starts at channel 8, after the eight analog inputs, and port B starts behind the channels
    // port A uses: 8 in ADAT mode at 48000, 4 at 96000, 2 in S/PDIF mode. So ADAT B In 3, which is
    // offset 2, gives 8+8+2=18, 8+4+2=14 or 8+2+2=12. Without a state, port A still resolves but
    // port B gives -1.
    struct Case {
        const char* name;
        bool raw;
        const DigitalState* state;
        int32 expected;
    } cases[] = {
        {"ZQ640 Analog In 1", false, nullptr, 0},
        {"ZQ640 Analog In 8", false, nullptr, 7},
        {"ZQ640 ADAT A In 1", false, nullptr, 8},
        {"ZQ640 ADAT A In 8", false, &spdif48, 15},
        {"ZQ640 S/PDIF A In L", false, &adat96, 8},
        {"ZQ640 S/PDIF A In R", false, &spdif48, 9},
        {"ZQ640 S/PDIF A In R", true, &spdif48, 17},
        // Port B follows port A's mode and, in ADAT mode, the rate.
        {"ZQ640 ADAT B In 3", false, &spdif48, 12},
        {"ZQ640 ADAT B In 3", false, &spdif96, 12},
        {"ZQ640 ADAT B In 3", false, &adat48, 18},
        {"ZQ640 ADAT B In 3", false, &adat48b, 18},
        {"ZQ640 ADAT B In 3", false, &adat96, 14},
        {"ZQ640 ADAT B In 3", false, &adat96b, 14},
        {"ZQ640 ADAT B In 3", true, &adat48, 20},
        {"ZQ640 ADAT B In 3", true, nullptr, 20},
        {"ZQ640 ADAT B In 3", false, nullptr, -1},
        {"ZQ640 S/PDIF B In L", false, &spdif48, 10},
        {"ZQ640 S/PDIF B In L", false, &adat48, 16},
        {"ZQ640 S/PDIF B In L", false, &adat96, 12},
        {"ZQ640 S/PDIF B In R", false, &adat96, 13},
        // Case and length count.
        {"zq640 analog in 1", false, &adat48, -1},
        {"ZQ640 Analog In 1 ", false, &adat48, -1},
        {"ZQ640 Analog In", false, &adat48, -1},
        {"", false, &adat48, -1},
    };
    // The failure text shows the name and the raw flag but not the state, so rows that differ only
    // in state have to be told apart by the expected value.
    for (const Case& c : cases)
        EXPECT_EQ(no(c.raw, c.name, c.state), c.expected) << c.name << (c.raw ? " raw" : "");
    // The null name goes straight to portNoOfName, because the helper would first try to convert
    // it.
    EXPECT_EQ(portNoOfName(false, nullptr, &adat48), -1);
}

TEST(PortNames, HostPortWithoutDeviceMemoryLosesPortB)
{
    IPtr<IPort> a(new Port(toText16("ZQ640 S/PDIF A In R"), true, "audio", "system"), false);
    IPtr<IPort> b(new Port(toText16("ZQ640 ADAT B In 1"), true, "audio", "system"), false);
    auto dev = namedDevice("ZQ640");
    EXPECT_EQ(getPortNoZQ640(false, a, nullptr), 9);
    // Knowing the device's name is not enough. Port B's channel depends on port A's mode, and with
    // no mode to read the lookup answers -1 instead of assuming one. The raw lookup on the next
    // line needs no mode and gives table position 18.
    EXPECT_EQ(getPortNoZQ640(false, b, dev.get()), -1);
    EXPECT_EQ(getPortNoZQ640(true, b, nullptr), 18);
    EXPECT_EQ(getPortNoZQ640(false, nullptr, dev.get()), -1);
}

// The last argument set to true means that case is ignored. Two null strings do not count as the
// same here, unlike in sameAsUtf8, where null stands for empty text.
TEST(StrCmpTest, CaseAndNulls)
{
    EXPECT_TRUE(StrCmp::IsContained("Mixer ABC 5", "abc", true));
    EXPECT_FALSE(StrCmp::IsContained("Mixer ABC 5", "abc", false));
    EXPECT_TRUE(StrCmp::IsSame("ZQ640", "zq640", true));
    EXPECT_FALSE(StrCmp::IsSame("ZQ640", "zq640", false));
    EXPECT_FALSE(StrCmp::IsSame(nullptr, nullptr, true));
    EXPECT_FALSE(StrCmp::IsContained("x", nullptr, false));
    EXPECT_EQ(StrCmp::GetLowerCaseString("S/PDIF A"), "s/pdif a");
}

// Port names are matched against UTF-8 names without a copy: the same
// answer as comparing utf8Of's text, for every kind of unit.
TEST(Text16Test, SameAsUtf8AgreesWithUtf8Of)
{
    const std::u16string texts[] = {u"", u"ZQ640 Analog In 1", u"Ein\u00e9", u"\u6e2c\u8a66", u"\U0001F3B5 In",
                                    std::u16string(1, char16_t(0xD800)) + u"x", u"x" + std::u16string(1, char16_t(0xDC00))};
    // These are near misses: a text cut short, one a character too long, an accented letter cut
    // after its first byte, and two possible spellings of a replaced surrogate. A comparison that
    // stops at the shorter text would wrongly accept some of them.
    const char* others[] = {"", "ZQ640 Analog In", "ZQ640 Analog In 12", "Ein\xc3", "\xef\xbf\xbdx", "?x"};
    for (const std::u16string& t : texts) {
        const char16* text = reinterpret_cast<const char16*>(t.c_str());
        // utf8Of is the reference, so the test holds whatever it writes for a lone surrogate, as
        // long as sameAsUtf8 agrees.
        const std::string utf8 = utf8Of(text);
        EXPECT_TRUE(sameAsUtf8(text, utf8.c_str())) << utf8;
        for (const char* o : others)
            EXPECT_EQ(sameAsUtf8(text, o), utf8 == o) << utf8 << " against " << o;
    }
    EXPECT_TRUE(sameAsUtf8(nullptr, ""));
    EXPECT_TRUE(sameAsUtf8(reinterpret_cast<const char16*>(u""), nullptr));
    EXPECT_FALSE(sameAsUtf8(nullptr, "x"));
}

using PortLookup = StavioFixture;

TEST_F(PortLookup, FindPortTakesSystemAudioPortsOfTheDirection)
{
    PortRegistry* reg = host->getPortRegistry();
    IPort *p1 = port("ZQ640 Analog In 1"), *p2 = nullptr;
    ASSERT_NE(p1, nullptr);
    // The pointers start as a non-null dummy that is never dereferenced, which proves that
    // FindPort itself writes null for an empty name. Empty names ask for nothing, so the call
    // still succeeds.
    IPort* a = reinterpret_cast<IPort*>(1);
    IPort* b = reinterpret_cast<IPort*>(1);
    EXPECT_EQ(FindPort(reg, true, "", "", &a, &b), 1);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(b, nullptr);

    EXPECT_EQ(FindPort(reg, true, "ZQ640 Analog In 1", "ZQ640 Analog In 2", &a, &b), 1);
    EXPECT_EQ(a, p1);
    EXPECT_EQ(b, port("ZQ640 Analog In 2"));
    // Outputs are not inputs; case and trailing blanks count.
    EXPECT_EQ(FindPort(reg, false, "ZQ640 Analog In 1", "", &a, &p2), 0);
    EXPECT_EQ(FindPort(reg, true, "zq640 analog in 1", "", &a, &p2), 0);
    EXPECT_EQ(FindPort(reg, true, "ZQ640 Analog In 1 ", "", &a, &p2), 0);
    // Both names must be found. One miss fails the whole call even though the first port exists.
    EXPECT_EQ(FindPort(reg, true, "ZQ640 Analog In 1", "Nothing", &a, &b), 0);
    EXPECT_EQ(FindPort(nullptr, true, "ZQ640 Analog In 1", "", &a, &b), 0);
    EXPECT_EQ(isFindPort(reg, true, p1), 1);
    EXPECT_EQ(isFindPort(reg, false, p1), 0);

    // A name longer than the buffers never matches, even a registered one.
    const std::string longName = "ZQ640 " + std::string(300, 'x');
    IPtr<IPort> foreign(new Port(toText16(longName), true, "audio", "system"), false);
    EXPECT_EQ(FindPort(reg, true, longName.c_str(), "", &a, &b), 0);
    EXPECT_EQ(isFindPort(reg, true, foreign), 0);
    // A port that is not in the registry, under a name that is.
    IPtr<IPort> midi(new Port(toText16("ZQ640 Analog In 1"), true, "midi", "system"), false);
    EXPECT_EQ(isFindPort(reg, true, midi), 1);  // the registry holds an audio port of that name
}

TEST_F(PortLookup, SystemPortNamesMustNameTheDevice)
{
    ASSERT_TRUE(host->getMixer().addTrack({"Mic", true, {"ZQ640 Analog In 3"}}));
    ASSERT_TRUE(host->getMixer().addTrack({"Pair", true, {"ZQ640 ADAT A In 1", "ZQ640 ADAT A In 2"}}));
    ASSERT_TRUE(host->getMixer().addTrack({"Built", true, {"Built-in In L"}}));
    PortRegistry* reg = host->getPortRegistry();
    IDevice* mic = host->getMixer().findChannel("Mic", true);
    IDevice* pair = host->getMixer().findChannel("Pair", true);
    IDevice* built = host->getMixer().findChannel("Built", true);
    ASSERT_TRUE(mic && pair && built);
    // The device name has a suffix that the port names lack. What has to agree is the port name's
    // first word, here ZQ640, as the test with the blankless name below shows.
    EXPECT_EQ(checkSystemPortName(host, reg, "ZQ640 (1)", mic), 1);
    EXPECT_EQ(checkSystemPortName(host, reg, "ZQ640 (1)", pair), 1);
    EXPECT_EQ(checkSystemPortName(host, reg, "Other Box", mic), 0);
    EXPECT_EQ(checkSystemPortName(host, reg, nullptr, mic), 0);
    EXPECT_EQ(checkSystemPortName(host, reg, "ZQ640 (1)", built), 0);  // no such system port
    EXPECT_EQ(checkSystemPortName(nullptr, reg, "ZQ640 (1)", mic), 0);
    // A port the driver no longer offers leaves an empty place: not ours.
    ASSERT_TRUE(host->getAudioDevices()->select("Built-in Audio"));
    EXPECT_EQ(checkSystemPortName(host, reg, "ZQ640 (1)", mic), 0);
}

TEST_F(PortLookup, PortNameWithoutBlankNeverMatches)
{
    // A registry port named like the whole device: no first word to compare.
    options.drivers.push_back({"Bare", [](int32, int32) {
                                   return std::vector<PortRegistry::PortSpec>{{toText16("ZQ640"), true},
                                                                              {toText16("ZQ640"), false}};
                               }});
    // The host was built by the first SetUp, before the extra driver was added, so it is torn down
    // and built again. The framework's own TearDown at the end then pairs with this second SetUp.
    // Pointers taken from the fixture before this point must not be used after it.
    TearDown();
    SetUp();
    ASSERT_TRUE(host->getAudioDevices()->select("Bare"));
    ASSERT_TRUE(host->getMixer().addTrack({"Bare", true, {"ZQ640"}}));
    IDevice* bare = host->getMixer().findChannel("Bare", true);
    ASSERT_NE(bare, nullptr);
    // The port itself is found, so the 0 on the next line comes from the missing blank, even
    // though port and device have identical names.
    EXPECT_EQ(isFindPort(host->getPortRegistry(), true, port("ZQ640")), 1);
    EXPECT_EQ(checkSystemPortName(host, host->getPortRegistry(), "ZQ640", bare), 0);
}

} // namespace panetest
