// The staged library over the staged bulk plug-in and a simulator of its
// own: opening as the application does, changes both ways, scene dumps,
// meters, two clients, unplugging and the sample rate.
#include "EndToEndFixture.h"
#include "UsbBulk.h"

#include <atomic>
#include <cstdlib>
#include <thread>

namespace {

using namespace devsim;

TEST_F(EndToEnd, OpeningLikeTheApplicationBringsTheDevicesMemoryVersionsAndMeters)
{
    // What the device holds before anybody asks.
    ctl("set 48 0 77");
    // Arguments are id, channel, value and an optional index, with ids as plain numbers: 16 5 90
    // is read back below as ChSendMixBus1Level, channel 5, value 90.
    ctl("set 16 5 90");
    ctl("set 105 0 2");    // Plate loads its preset in the device
    ctl("set 81 2 1");     // 48 V on the third pair: outside the scene
    ctl("set 126 3 66 4"); // a letter of strip 3's morph name
    // Holds the library's level at the moment a version status arrives. Zero stands for not yet
    // captured, which works because the expected level, 77, is not zero. It is atomic since the
    // callback may run on another thread than the test.
    std::atomic<uint32_t> levelWhenVersionsCame{0};
    status.onNotify = [&] {
        if (status.notes().back().type == IStatusObserver::STATUS_VERSION)
            levelWhenVersionsCame = lib->get(MasterMixBus1Level, 0);
    };

    ASSERT_EQ(S_OK, lib->openLikeTheApplication());
    EXPECT_TRUE(inStep()) << "the all-data dump landed in memory";
    EXPECT_EQ(77u, lib->get(MasterMixBus1Level, 0));
    EXPECT_EQ(90u, lib->get(ChSendMixBus1Level, 5));
    EXPECT_EQ(2u, lib->get(FxRevType, 0));
    // The test does not set the reverb time itself: 21 is what the device worked out when type 2
    // was chosen.
    EXPECT_EQ(21u, lib->get(FxRevTime, 0));
    EXPECT_EQ(1u, lib->get(HaP48VOnf, 2));
    EXPECT_EQ(66u, lib->get(MorphSystemName, 3, 4));

    // The length is that of three pointers, one for each version text compared below, so 24 where
    // a pointer has 8 bytes.
    ASSERT_TRUE(heardStatus(IStatusObserver::STATUS_VERSION, 3 * sizeof(void*)));
    RecordingStatusObserver::Note versions;
    for (const auto& n : status.notes()) {
        if (n.type == IStatusObserver::STATUS_VERSION)
            versions = n;
    }
    EXPECT_EQ((std::vector<std::u16string>{u"V1.00", u"V1.02", u"V1.00"}), versions.texts);
    // The note can be visible before the callback has stored the level, so this is a second wait.
    // Had the versions come first, the level from before the dump would have been captured.
    ASSERT_TRUE(waitUntil([&] { return levelWhenVersionsCame != 0; }));
    EXPECT_EQ(77u, levelWhenVersionsCame) << "the versions come after the dump";

    ASSERT_TRUE(meters.waitFor(3));
    for (const auto& block : meters.blocks())
        EXPECT_EQ(MeterSignal::kWords, block.size());

    auto s = dev.status();
    EXPECT_EQ("EDITOR\\n1.0.4", s["identification"]);
    EXPECT_EQ("0", s["monitor-mode"]);
    EXPECT_EQ("3", s["port-open-messages"]);
    EXPECT_EQ("on", s["meters"]);
    EXPECT_NE("none", s["holder"]);
    // The callback refers to a local of this body, while status stays registered until TearDown().
    status.onNotify = nullptr;
}

TEST_F(EndToEnd, ClientChangesReachTheDevicesMemory)
{
    open();
    // The last argument decides whether the change also goes to the device; the calls with false
    // further down change the library's memory alone.
    ASSERT_EQ(S_OK, lib->memory->SetPrm(ChSendMixBus1Level, 3, 90, 0, 0, true));
    EXPECT_TRUE(deviceHas(ChSendMixBus1Level, 3, 90));
    ASSERT_EQ(S_OK, lib->memory->SetPrmAllCh(ChHpfOnf, 1, true));
    // One marker write confirms the whole batch: writes arrive in order, so once the device has
    // the marker the loop can read all 28 channels without waiting.
    EXPECT_TRUE(deviceTookAllBefore());
    for (uint16_t ch = 0; ch < 28; ++ch)
        EXPECT_EQ(1u, dev.get(ChHpfOnf, ch)) << ch;
    ASSERT_EQ(S_OK, lib->memory->SetPrm(FxRevType, 0, 1, 0, 0, true));
    EXPECT_TRUE(deviceHas(FxRevTime, 0, 6)) << "the device ran the reverb-type rule itself";
    ASSERT_EQ(S_OK, lib->memory->SetFxPatch(SMD_FX_TYPE_CHANNEL_STRIP, 3, SMD_FX_INSERT_POST));
    EXPECT_TRUE(deviceHas(ChFxInsPostPatch, 3, 1));
    ASSERT_EQ(S_OK, lib->memory->ResetFxPatch(SMD_FX_TYPE_CHANNEL_STRIP, 3));
    EXPECT_TRUE(deviceHas(ChFxInsPostPatch, 3, 0));
    EXPECT_TRUE(inStep());

    // A parameter request brings the device's value back over a local one.
    ASSERT_EQ(S_OK, lib->memory->SetPrm(MasterMixBus2Level, 0, 33, 0, 0, false));
    // The 33 above stayed in the library, so the device still holds 103, a value this test did not
    // write. Its answer has to replace the 33.
    IModelService::PRM_INFO request{MasterMixBus2Level, 0, 0, 0};
    ASSERT_EQ(S_OK, lib->service->SendCommand(IModelService::XJ_REQUEST_PRM, &request, sizeof request));
    EXPECT_TRUE(libraryHas(MasterMixBus2Level, 0, 103));
}

TEST_F(EndToEnd, FrontPanelEditsReachTheLibrarysObservers)
{
    open();
    MemObserverRecorder level, name;
    ASSERT_EQ(S_OK, lib->memory->RegisterObserver(MasterMixBus1Level, 0, &level));
    ASSERT_EQ(S_OK, lib->memory->RegisterObserver(MorphSystemName, 2, &name));

    ctl("set 48 0 77");
    ASSERT_TRUE(waitUntil([&] { return level.count() == 1; }));
    EXPECT_EQ(77u, level.calls()[0].value);
    // Observers are called on a thread other than the one that runs the test, so an observer has
    // to cope with that.
    EXPECT_NE(std::this_thread::get_id(), level.calls()[0].thread);
    ctl("set 48 0 77 forced");
    EXPECT_TRUE(waitUntil([&] { return level.count() == 2; })) << "a forced change is told though unchanged";
    ctl("set 126 2 65 7");
    EXPECT_TRUE(libraryHas(MorphSystemName, 2, 65, 7));
    EXPECT_TRUE(waitUntil([&] { return name.count() == 1; }));

    lib->memory->UnregisterObserver(MasterMixBus1Level, 0, &level);
    lib->memory->UnregisterObserver(MorphSystemName, 2, &name);

    // A digital-mode change on the device makes the library reset it.
    ctl("set 77 0 3");
    EXPECT_TRUE(libraryHas(SysDigitalMode, 0, 3));
    EXPECT_TRUE(waitUntil([&] { return dev.text("log").find("device reset") != std::string::npos; }));
}

TEST_F(EndToEnd, NewMorphPointsRecomputeTheStripInTheDeviceToo)
{
    open();
    const uint16_t strip = 2;
    ASSERT_EQ(S_OK, lib->memory->SetPrm(FxMorphValue, strip, 15, 0, 0, true));  // on point 1
    ASSERT_TRUE(deviceHas(FxMorphValue, strip, 15));
    const uint32_t before = lib->get(FxCompAttack, strip);

    // The strip's points as an editor hands them over: the morph value is
    // unchanged, so only the forced write makes the device work it out.
    std::vector<T_SMD_PRMINFO> points{{MorphSystemName, 0, 'M', strip}};
    // Entries address a point as strip * SMD_MORPH_POINT_NUM + p, so the points of strip 2 follow
    // one another. Point p gets 100 + p, and with the morph value resting on point 1 the attack
    // must come out as 101.
    for (uint16_t p = 0; p < SMD_MORPH_POINT_NUM; ++p)
        points.push_back({MorphCompAttack, 0, 100u + p, static_cast<uint16_t>(strip * SMD_MORPH_POINT_NUM + p)});
    // SetMorphData() gets a bare pointer without a length, so the list has to end with this entry.
    points.push_back({SMD_PRMINFO_END, 0, 0, 0});
    ASSERT_EQ(S_OK, lib->memory->SetMorphData(points.data()));
    // Read without a wait, since the library's own result must be in place when SetMorphData()
    // returns; the device's copy comes later over the link and is waited for.
    ASSERT_EQ(101u, lib->get(FxCompAttack, strip));
    ASSERT_NE(before, 101u);
    EXPECT_TRUE(deviceHas(FxCompAttack, strip, 101)) << dev.text("log");
    EXPECT_TRUE(inStep());
}

TEST_F(EndToEnd, SceneDumpsLeaveDeviceAndLibraryEqualBothWays)
{
    open();
    // Library to device: the scene sent and stored.
    ASSERT_EQ(S_OK, lib->memory->SetPrm(MasterMixBus1Level, 0, 12, 0, 0, false));
    // Negative pans are passed as their unsigned 32-bit pattern: -5 becomes 4294967291.
    ASSERT_EQ(S_OK, lib->memory->SetPrm(ChSendMixBus2Pan, 9, static_cast<uint32_t>(-5), 0, 0, false));
    ASSERT_EQ(S_OK, lib->memory->SetPrm(FxEqMidGain, 2, 250, 0, 0, false));
    ASSERT_EQ(12u, lib->get(MasterMixBus1Level, 0));
    ASSERT_NE(lib->sceneHex(), dev.text("image scene"));
    uint8_t* scene = nullptr;
    uint32_t size = 0;
    // GetSceneData() hands over a buffer that the caller releases with free(), here once
    // SetSceneData() has returned.
    ASSERT_EQ(S_OK, lib->memory->GetSceneData(&scene, &size, false));
    ASSERT_EQ(S_OK, lib->memory->SetSceneData(scene, size, IZQMemAPI::SEND_STORE));
    std::free(scene);
    EXPECT_TRUE(heardStatus(IStatusObserver::STATUS_FUNCTION, 1)) << "the store is acknowledged";
    EXPECT_TRUE(inStep());
    EXPECT_EQ("1", dev.status()["stored-scenes"]);

    // Device to library: edits made while another program held the port.
    ASSERT_EQ(S_OK, lib->memory->ClosePort());
    ctl("set 49 0 21");
    ctl("set 22 7 -3");
    ASSERT_NE(lib->sceneHex(), dev.text("image scene"));
    ASSERT_EQ(S_OK, lib->memory->OpenPort());
    ASSERT_EQ(S_OK, lib->service->SendCommand(IModelService::XJ_REQUEST_SCENE, nullptr, 0));
    EXPECT_TRUE(inStep());
    EXPECT_EQ(static_cast<uint32_t>(-3), lib->get(ChSendMixBus2Pan, 7));
}

TEST_F(EndToEnd, MetersFollowTheTestSignalUntilStopped)
{
    open();
    ctl("meter 0 5000 steady");
    // Takes one copy of the blocks, so both words are read from the same block. Blocks from before
    // the command may still come in, hence the wait on the latest one.
    auto steady = [&] {
        const auto blocks = meters.blocks();
        return !blocks.empty() && blocks.back()[0] == 5000 && blocks.back()[1] == 5000;
    };
    ASSERT_TRUE(waitUntil(steady));
    const size_t from = meters.blocks().size();
    ASSERT_TRUE(meters.waitFor(from + 10));
    std::vector<unsigned> moving;
    const auto blocks = meters.blocks();
    for (size_t i = from; i < blocks.size(); ++i)
        moving.push_back(blocks[i][10]);
    // After sorting, the first and last are the lowest and highest, so first less than last means
    // the word took at least two values.
    std::sort(moving.begin(), moving.end());
    EXPECT_LT(moving.front(), moving.back()) << "the other inputs move";

    ASSERT_EQ(S_OK, lib->service->StopMeter());
    EXPECT_EQ("off", dev.status()["meters"]);
    const size_t after = meters.blocks().size();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_LE(meters.blocks().size(), after + 1) << "at most one block was on its way";
}

TEST_F(EndToEnd, TheSecondClientCannotOpenThePortWhileTheFirstHoldsIt)
{
    open();
    StagedMemory second;
    ASSERT_TRUE(second.ok());
    // IsExistDevice() answers 0 for a device that is there and 1 for none.
    EXPECT_EQ(0, second.service->IsExistDevice()) << "both see the device";
    // Refused as held by another client, which a caller may wait out.
    EXPECT_EQ(kUsbPortBusy, second.memory->OpenPort());
    EXPECT_EQ(1, second.memory->IsOpenPort());

    ASSERT_EQ(S_OK, lib->memory->ClosePort());
    ASSERT_EQ(S_OK, second.memory->OpenPort());
    ASSERT_EQ(S_OK, second.memory->SetPrm(MasterMixBus3Level, 0, 44, 0, 0, true));
    EXPECT_TRUE(deviceHas(MasterMixBus3Level, 0, 44));
    EXPECT_EQ(kUsbPortBusy, lib->memory->OpenPort()) << "and now the first cannot";
}

TEST_F(EndToEnd, UnplugReplugAndSampleRateReachTheStatusObservers)
{
    open();
    ctl("unplug");
    // The status length carries the event's value: 0 for unplugged, 1 for plugged in, and the rate
    // in hertz for a sample-rate status.
    ASSERT_TRUE(heardStatus(IStatusObserver::STATUS_DEVICE_PRESENT, 0));
    EXPECT_EQ(1, lib->service->IsExistDevice());
    // The 3 goes nowhere but the library, and the reopening below replaces it with the device's
    // own level.
    EXPECT_EQ(S_OK, lib->memory->SetPrm(MasterMixBus1Level, 0, 3, 0, 0, true)) << "the library goes on";

    ctl("plug");
    ASSERT_TRUE(heardStatus(IStatusObserver::STATUS_DEVICE_PRESENT, 1));
    ASSERT_TRUE(heardStatus(IStatusObserver::STATUS_SAMPLE_RATE, 44100));
    EXPECT_EQ(0, lib->service->IsExistDevice());
    // The client reopens, as the application does on the device-present event.
    ASSERT_EQ(S_OK, lib->memory->ClosePort());
    ASSERT_EQ(S_OK, lib->openLikeTheApplication());
    EXPECT_TRUE(inStep());
    ASSERT_EQ(S_OK, lib->memory->SetPrm(MasterMixBus1Level, 0, 5, 0, 0, true));
    EXPECT_TRUE(deviceHas(MasterMixBus1Level, 0, 5));

    ctl("rate 48000");
    ASSERT_TRUE(heardStatus(IStatusObserver::STATUS_SAMPLE_RATE, 48000));
    unsigned rate = 0;
    EXPECT_EQ(S_OK, lib->service->GetSampleRate(&rate));
    EXPECT_EQ(48000u, rate);
    EXPECT_TRUE(libraryHas(SysFsCode, 0, 1)) << "the rate code follows in memory";
}

}  // namespace
