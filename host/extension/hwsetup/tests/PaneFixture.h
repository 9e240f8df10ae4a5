// The hardware-setup and pane parts together in the service, inside the
// stand-in host with the staged parameter memory and a simulated ZQ640: a
// project whose activation installed the input channels' panes, and the
// user's edits of a pane as the host delivers them.
#pragma once

#include "HWSetupFixture.h"

#include "CustomPaneCash.h"
#include "DeviceInfo.h"
#include "InputChannelController.h"
#include "ItemTable.h"
#include "Mixer.h"
#include "PanesParts.h"

#include <chrono>
#include <thread>

namespace hwtest {

class PaneFixture : public HWSetupTest {
protected:
    void SetUp() override
    {
        HWSetupTest::SetUp();
        withPanes = true;
    }
    // The device ready, a track "Mic" on the third analog input, and a
    // project whose activation installed the panes.
    void startWithPanes()
    {
        startReady();
        host->getProjectService().newProject("song");
        ASSERT_TRUE(host->getMixer().addTrack({"Mic", true, {"ZQ640 Analog In 3"}}));
        ASSERT_TRUE(idleUntil([&] { return pane("Mic") && pane("Audio 1"); }, 10))
            << parts->getPanes()->getRecords().size() << " records, driver ours " << service->isDriverOurs()
            << ", claimed " << service->isClaimed();
        // The host's deferred messages of the new track, so no bus check
        // waits for a later idle call.
        pump(5);
        settle();
    }
    KorvaneXJInputChannelController* pane(const char* track)
    {
        stavio::Channel* c = host->getMixer().findChannel(track, true);
        return c ? static_cast<KorvaneXJInputChannelController*>(c->getSubController()) : nullptr;
    }
    CCustomPanData* record(const char* track)
    {
        for (CCustomPanData* r : parts->getPanes()->getRecords())
            if (r->channel == static_cast<IDevice*>(host->getMixer().findChannel(track, true)))
                return r;
        return nullptr;
    }
    uint32 spot = 0;  // the spot-data value editMic set
    // The user changes a pane value: the host tells the controller.
    void user(const char* track, const char* name, int32 v)
    {
        KorvaneXJInputChannelController* c = pane(track);
        ASSERT_NE(c, nullptr) << track;
        IParameter* p = nullptr;
        ASSERT_EQ(c->getParameter(name, &p), resultOk) << name;
        FUnknownPtr<IValue> value(p);
        value->setInt(v, false);
        c->parameterChanged(p, value->getTag());
    }
    // The Mic pane with a channel strip on post insert, its settings and
    // spot data set; the block's channel.
    uint16 editMic()
    {
        user("Mic", "insertMode", 1);
        CCustomPanData* r = record("Mic");
        if (!r) {
            ADD_FAILURE() << "no record of Mic";
            return 0;
        }
        EXPECT_NE(r->fxBlock, 0u);
        const uint16 block = uint16(r->fxBlock - 1);
        user("Mic", "driveAmount", 90);
        user("Mic", "reverbSend", 77);
        user("Mic", "phaseInvert", 1);
        memory()->SetPrm(FxEqMidGain, block, 33, 0, 0, true);
        memory()->SetPrm(FxCompRatio, block, 5, 0, 0, true);
        // Spot 3, entry 5 of the Focus Blend table and the table's name.
        spot = cached(uint16(MorphCompAttack + 5), uint16(block * 9 + 3)) == 3 ? 4 : 3;
        memory()->SetPrm(uint16(MorphCompAttack + 5), uint16(block * 9 + 3), spot, 0, 0, true);
        EXPECT_EQ(cached(uint16(MorphCompAttack + 5), uint16(block * 9 + 3)), spot);
        memory()->SetPrm(MorphSystemName, block, 'Z', 0, 0, true);
        memory()->SetPrm(MorphSystemName, block, 'Q', 1, 0, true);
        memory()->SetPrm(MorphSystemName, block, 0, 2, 0, true);
        return block;
    }
    // Another user of the block leaves other values in it. Between a
    // removal and a rebuild: no idle call, whose bus check would rebuild
    // the list at once.
    void scrub(uint16 block)
    {
        const uint32 marker = dev->get(ChSendFxBusLevel, 15) == 1 ? 2 : 1;
        memory()->SetPrm(ChSendFxBusLevel, 15, marker, 0, 0, true);
        ASSERT_TRUE(deviceReaches(ChSendFxBusLevel, 15, marker));
        memory()->SetPrm(FxEqMidGain, block, 0, 0, 0, true);
        memory()->SetPrm(FxCompRatio, block, 0, 0, 0, true);
        memory()->SetPrm(FxCompDrive, block, 0, 0, 0, true);
        memory()->SetPrm(uint16(MorphCompAttack + 5), uint16(block * 9 + 3), spot + 1, 0, 0, true);
        memory()->SetPrm(MorphSystemName, block, 'x', 0, 0, true);
        EXPECT_TRUE(deviceReaches(FxEqMidGain, block, 0));
        EXPECT_TRUE(deviceReaches(uint16(MorphCompAttack + 5), uint16(block * 9 + 3), spot + 1));
    }
    // The host's idle calls as the program makes them: the extension's, the
    // hosted plug-ins' and the timers of their editors.
    void pump(int times)
    {
        for (int i = 0; i < times; ++i) {
            now += 20;
            host->pumpIdle();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // The id of a hosted controller's parameter of that title.
    static bool paramTitled(Qpx::IEditController* controller, const char* wanted, Qpx::ParamID& id)
    {
        for (int32 i = 0; i < controller->getParameterCount(); ++i) {
            Qpx::ParameterInfo info{};
            if (controller->getParameterInfo(i, info) != resultOk)
                return false;
            std::string title;
            for (const char16* t = info.title; *t; ++t)
                title.push_back(char(*t));
            if (title == wanted) {
                id = info.id;
                return true;
            }
        }
        return false;
    }
    bool deviceReaches(uint16 id, uint16 channel, uint32 v)
    {
        return devsim::waitUntil([&] { return dev->get(id, channel) == v; }, 10000);
    }
    uint32 cached(uint16 id, uint16 channel, uint16 index = 0)
    {
        uint32 v = 0;
        memory()->GetPrm(id, channel, &v, index);
        return v;
    }
};

} // namespace hwtest
