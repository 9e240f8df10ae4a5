// Channel strips the device holds when the mixer gets it (a DAW host that
// died left one on input 1), on the staged library and a simulated ZQ640:
// the strips and the effect manager take them from the device's dump or a
// front-panel change, show them on and count their units as taken, so the
// unit a user's strip then gets is one of its own, in the library as on the
// device.
#include "EffectManager.h"
#include "EffectStackFixture.h"
#include "PopupMenuBoxController2.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

constexpr int kInputChannels = 28;

struct Case {
    const char* name;
    bool beforeOpen;  // in the dump that answers the port's opening, else a front-panel change
    bool pair;        // inputs 1-2 linked, as a stereo track leaves them
    int userStrip;
};

const Case kCases[] = {
    {"Dump", true, false, 1},
    {"DumpOfAPair", true, true, 2},
    {"FrontPanel", false, false, 1},
    {"FrontPanelOfAPair", false, true, 2},
};

class DeviceInserts : public EffectStackTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        if (GetParam().beforeOpen) {
            ASSERT_NO_FATAL_FAILURE(leaveHostsStrip());
        }
        ASSERT_NO_FATAL_FAILURE(EffectStackTest::SetUp());
        if (!GetParam().beforeOpen) {
            ASSERT_NO_FATAL_FAILURE(leaveHostsStrip());
        }
    }

    // What a killed host leaves: the strip on input 1 post-fader, on unit 0
    // (units 0 and 1 for a linked pair).
    void leaveHostsStrip()
    {
        set(ChFxInsPostPatch, 0, 1);
        // Linking moves the strip to a stereo one, on units 0 and 1.
        if (GetParam().pair)
            set(ChPairOnf, 0, 1);
    }
    void set(uint16_t id, uint16_t channel, uint32_t value)
    {
        ASSERT_TRUE(dev.ctl("set " + std::to_string(id) + " " + std::to_string(channel) + " " + std::to_string(value)).ok);
    }

    // Each input channel's patch (post before pre, 0 none), from the device
    // or from the application's library.
    template <typename Get>
    static std::map<int, uint32_t> patches(Get get)
    {
        std::map<int, uint32_t> p;
        for (int ch = 0; ch < kInputChannels; ++ch) {
            const uint32_t post = get(ChFxInsPostPatch, uint16_t(ch));
            const uint32_t patch = post != 0 ? post : get(ChFxInsPrePatch, uint16_t(ch));
            if (patch != 0)
                p[ch] = patch;
        }
        return p;
    }
    std::map<int, uint32_t> onDevice() const
    {
        return patches([this](uint16_t id, uint16_t ch) { return dev.get(id, ch); });
    }
    std::map<int, uint32_t> inLibrary() const
    {
        return patches([this](uint16_t id, uint16_t ch) {
            uint32_t v = 0;
            doc->memApi()->GetPrm(id, ch, &v, 0);
            return v;
        });
    }
};

std::string describe(const std::map<int, uint32_t>& patches)
{
    std::string text;
    for (const auto& p : patches)
        text += " " + std::to_string(p.first) + ":" + std::to_string(p.second);
    return text;
}

TEST_P(DeviceInserts, AStripOnTheDeviceIsShownAndItsUnitStaysItsOwn)
{
    const Case& c = GetParam();
    page = std::make_unique<QWidget>();
    auto* hostStrip = new DoDevaz(page.get(), 0, doc.get());
    auto* userStrip = new DoDevaz(page.get(), c.userStrip, doc.get());
    EffectManager* effects = doc->effectManager();
    ASSERT_TRUE(devsim::waitUntil([&] { return inLibrary() == onDevice(); })) << describe(inLibrary());

    EXPECT_TRUE(zqtest::waitOnGui([&] { return hostStrip->effectModule()->onOffButton()->isOn(); }))
        << "input 1's strip shows its effect off";
    EXPECT_TRUE(effects->isEffectAssigned(0));
    EXPECT_EQ(effects->chEffectID(0), 0);
    EXPECT_TRUE(hostStrip->effectModule()->editButton()->isEnabled());
    EXPECT_EQ(doc->fxInsPosStatus(0), 1) << "post-fader";
    EXPECT_EQ(hostStrip->insertPointMenu()->currentIndex(), 1) << "MON.FX";

    ASSERT_FALSE(userStrip->effectModule()->onOffButton()->isOn());
    userStrip->effectModule()->onOffButton()->setOn(true);
    const auto userChannel = uint16_t(c.userStrip);
    ASSERT_TRUE(devsim::waitUntil([&] { return onDevice().count(userChannel) == 1; })) << dev.text("log");
    EXPECT_TRUE(trafficSettles()) << "after the on button";

    const std::map<int, uint32_t> device = onDevice();
    EXPECT_EQ(device.size(), c.pair ? 3u : 2u) << describe(device);
    std::map<uint32_t, int> owners;
    for (const auto& p : device)
        EXPECT_TRUE(owners.emplace(p.second, p.first).second) << "two channels on one unit:" << describe(device);
    EXPECT_TRUE(zqtest::waitOnGui([&] { return inLibrary() == device; }))
        << "library" << describe(inLibrary()) << ", device" << describe(device);
    EXPECT_EQ(effects->chEffectID(0), int(device.at(0)) - 1);
    EXPECT_EQ(effects->chEffectID(c.userStrip), int(device.at(c.userStrip)) - 1);
    EXPECT_TRUE(hostStrip->effectModule()->onOffButton()->isOn());
    EXPECT_TRUE(userStrip->effectModule()->onOffButton()->isOn());
}

INSTANTIATE_TEST_SUITE_P(Device, DeviceInserts, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
