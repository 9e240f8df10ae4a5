// Faults of the link, each with the staged library over it: the library
// keeps running, drops what it cannot use, and its memory stays what the
// device and its client made it.
#include "EndToEndFixture.h"

namespace {

using namespace devsim;

// Brings up the fixture and opens the port before a test arms its fault, so the opening traffic
// stays undisturbed.
class Faults : public EndToEnd {
protected:
    void SetUp() override
    {
        EndToEnd::SetUp();
        // A fatal failure in the base SetUp() returns from that function alone, so it is checked
        // here; going on would use a library that may not exist.
        if (HasFatalFailure())
            return;
        open();
    }
    // Edits the device while the port is closed, so that only a dump can
    // bring them to the library; the port is open again afterwards.
    void editWhileAway()
    {
        ASSERT_EQ(S_OK, lib->memory->ClosePort());
        // The counter gives each round new values, 1 and 201 first, then 2 and 202, so a second
        // round in the same test still leaves the library behind the device.
        ctl("set 48 0 " + std::to_string(++edits_));
        ctl("set 21 4 -7");
        ctl("set 97 5 " + std::to_string(200 + edits_));
        ASSERT_EQ(S_OK, lib->memory->OpenPort());
        ASSERT_NE(lib->sceneHex(), dev.text("image scene"));
    }
    // Success means the request went out, not that the dump has landed; callers wait for that.
    void requestAll() { ASSERT_EQ(S_OK, lib->service->SendCommand(IModelService::XJ_REQUEST_ALL, nullptr, 0)); }
    // A one-shot fault has struck (its count in `fault` is back to 0).
    bool struck(const std::string& fault)
    {
        return waitUntil([&] { return dev.status()["faults"].find(fault + "=0") != std::string::npos; });
    }

private:
    int edits_ = 0;
};

TEST_F(Faults, DeliveriesSplitAtAnyBoundary)
{
    for (const char* n : {"1", "2", "7", "64"}) {
        SCOPED_TRACE(n);
        ctl(std::string("fault split ") + n);
        editWhileAway();
        requestAll();
        EXPECT_TRUE(inStep());
        // The level goes to 9 and then 10 in each round. With a single value the second round
        // would find it in the library already and pass without a delivery.
        ctl("set 49 0 9");
        EXPECT_TRUE(libraryHas(MasterMixBus2Level, 0, 9));
        ctl("set 49 0 10");
        EXPECT_TRUE(libraryHas(MasterMixBus2Level, 0, 10));
    }
}

TEST_F(Faults, GarbageBetweenMessages)
{
    ctl("fault garbage on");
    ctl("fault split 5");
    editWhileAway();
    requestAll();
    EXPECT_TRUE(inStep());
    ASSERT_EQ(S_OK, lib->service->StartMeter());
    for (uint32_t v : {11u, 12u, 13u}) {
        ctl("set 50 0 " + std::to_string(v));
        EXPECT_TRUE(libraryHas(MasterMixBus3Level, 0, v));
    }
    ASSERT_TRUE(meters.waitFor(meters.blocks().size() + 3));
    EXPECT_EQ(MeterSignal::kWords, meters.blocks().back().size());
}

TEST_F(Faults, ATruncatedMessageIsDroppedAndTheNextOneTaken)
{
    // Nothing else from the device in between: the cut message is the edit.
    ASSERT_EQ(S_OK, lib->service->StopMeter());
    const uint32_t before = lib->get(MasterMixBus1Level, 0);
    ctl("fault truncate");
    ctl("set 48 0 60");
    // The marker edit follows the cut message. Once it is heard, the cut one has been dealt with,
    // and the level can be read without waiting.
    ASSERT_TRUE(heardAllBefore());
    EXPECT_EQ(before, lib->get(MasterMixBus1Level, 0)) << "the cut message changed nothing";
    ctl("set 48 0 61");
    EXPECT_TRUE(libraryHas(MasterMixBus1Level, 0, 61));
    EXPECT_TRUE(inStep());
}

TEST_F(Faults, ABulkDumpWithABadChecksumIsDropped)
{
    editWhileAway();
    const std::string before = lib->sceneHex();
    ctl("fault checksum");
    requestAll();
    ASSERT_TRUE(struck("checksum"));
    // The fault count tells that the device sent the bad dump; the marker tells that the library
    // has got past it. The marker lies outside the scene, so the comparison with before still
    // holds.
    ASSERT_TRUE(heardAllBefore());
    EXPECT_EQ(before, lib->sceneHex()) << "nothing of the bad dump was taken";
    requestAll();
    EXPECT_TRUE(inStep()) << "the next dump is";
}

TEST_F(Faults, AFailingWriteDropsWhatWasBufferedAndTheNextWriteGoesThrough)
{
    ctl("fault write-fail");
    ASSERT_EQ(S_OK, lib->memory->SetPrm(MasterMixBus1Level, 0, 70, 0, 0, true));
    EXPECT_EQ(70u, lib->get(MasterMixBus1Level, 0)) << "the library keeps what its client set";
    // The fault must strike before the marker is written, or the marker could be buffered with the
    // 70 and dropped along with it.
    ASSERT_TRUE(struck("write-fail"));
    ASSERT_TRUE(deviceTookAllBefore());
    EXPECT_NE(70u, dev.get(MasterMixBus1Level, 0)) << "the refused write never arrived";
    ASSERT_EQ(S_OK, lib->memory->SetPrm(MasterMixBus1Level, 0, 71, 0, 0, true));
    EXPECT_TRUE(deviceHas(MasterMixBus1Level, 0, 71));
    EXPECT_TRUE(inStep());
}

TEST_F(Faults, AWriteThatNeverCompletesDoesNotStopTheOutput)
{
    ctl("fault write-hang");
    ASSERT_EQ(S_OK, lib->memory->SetPrm(MasterMixBus1Level, 0, 70, 0, 0, true));
    EXPECT_EQ(70u, lib->get(MasterMixBus1Level, 0));
    ASSERT_TRUE(struck("write-hang"));
    ASSERT_TRUE(deviceTookAllBefore()) << "later writes still go out";
    EXPECT_NE(70u, dev.get(MasterMixBus1Level, 0)) << "the swallowed write never arrived";
    ASSERT_EQ(S_OK, lib->memory->SetPrm(MasterMixBus1Level, 0, 72, 0, 0, true));
    EXPECT_TRUE(deviceHas(MasterMixBus1Level, 0, 72));
}

TEST_F(Faults, UnplugInTheMiddleOfAWrite)
{
    ctl("fault unplug-mid-write");
    uint8_t* scene = nullptr;
    uint32_t size = 0;
    // Sets 99 in the library alone, so that the interrupted scene dump is what would have carried
    // it to the device.
    lib->memory->SetPrm(MasterMixBus1Level, 0, 99, 0, 0, false);
    ASSERT_EQ(S_OK, lib->memory->GetSceneData(&scene, &size, false));
    ASSERT_EQ(S_OK, lib->memory->SetSceneData(scene, size, IZQMemAPI::SEND_ONLY));
    std::free(scene);
    ASSERT_TRUE(heardStatus(IStatusObserver::STATUS_DEVICE_PRESENT, 0));
    EXPECT_EQ("0", dev.status()["dumps-loaded"]) << "half a dump is no dump";
    EXPECT_EQ(99u, lib->get(MasterMixBus1Level, 0));

    ctl("plug");
    ASSERT_TRUE(heardStatus(IStatusObserver::STATUS_DEVICE_PRESENT, 1));
    ASSERT_EQ(S_OK, lib->memory->ClosePort());
    ASSERT_EQ(S_OK, lib->openLikeTheApplication());
    EXPECT_TRUE(inStep()) << "the device's memory, whole, is the library's again";
    // The opening dump overwrites the library, so the 99 that never reached the device is lost.
    EXPECT_NE(99u, lib->get(MasterMixBus1Level, 0));
}

}  // namespace
