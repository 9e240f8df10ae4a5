// The staged library end to end over a fake driver: client writes reach the
// wire, device messages reach the memory and its observers on the library's
// receive thread.
#include "DeviceLink.h"
#include "MemObserverRecorder.h"
#include "SysExCodec.h"

#include "ItemTable.h"

namespace {

using PRM_INFO = IModelService::PRM_INFO;

class MemAPIDeviceTest : public DeviceLinkFixture {
protected:
    Bytes setPrmMessage(uint16_t id, uint16_t ch, uint32_t value, uint16_t flags = 0)
    {
        Bytes msg;
        SysEx::encodeSetPrm(PRM_INFO{id, ch, value, flags}, msg);
        return msg;
    }
};

TEST_F(MemAPIDeviceTest, ClientWritesReachTheWire)
{
    EXPECT_EQ(1, memory->IsOpenPort());
    ASSERT_EQ(S_OK, memory->OpenPort());
    EXPECT_EQ(0, memory->IsOpenPort());

    ASSERT_EQ(S_OK, memory->SetPrm(ChSendMixBus1Level, 5, 90, 0, 0, true));
    EXPECT_TRUE(wroteSoon(setPrmMessage(ChSendMixBus1Level, 5, 90)));

    ASSERT_EQ(S_OK, memory->SetFxPatch(SMD_FX_TYPE_CHANNEL_STRIP, 3, SMD_FX_INSERT_POST));
    Bytes assign;
    SysEx::encodeFxAssign(PRM_INFO{0, 3, 0, 1}, true, assign);
    EXPECT_TRUE(wroteSoon(assign));

    ASSERT_EQ(S_OK, memory->ClosePort());
    EXPECT_EQ(1, memory->IsOpenPort());
}

TEST_F(MemAPIDeviceTest, DeviceChangesReachObserversOnTheReceiveThread)
{
    MemObserverRecorder level;
    ASSERT_EQ(S_OK, memory->RegisterObserver(ChSendMixBus1Level, 2, &level));
    ASSERT_EQ(S_OK, memory->OpenPort());
    driver.deliver(0, setPrmMessage(ChSendMixBus1Level, 2, 90));
    ASSERT_TRUE(eventually([&] { return level.count() == 1; }));
    const auto call = level.calls()[0];
    EXPECT_EQ(90u, call.value);
    EXPECT_EQ(u"-3.25", call.text);
    EXPECT_NE(std::this_thread::get_id(), call.thread);
    uint32_t v = 0;
    ASSERT_EQ(S_OK, memory->GetPrm(ChSendMixBus1Level, 2, &v, 0));
    EXPECT_EQ(90u, v);
    EXPECT_EQ(0, memory->IsDirty());
    memory->UnregisterObserver(ChSendMixBus1Level, 2, &level);
}

TEST_F(MemAPIDeviceTest, ADigitalModeChangeFromTheDeviceResetsIt)
{
    ASSERT_EQ(S_OK, memory->OpenPort());
    driver.deliver(0, setPrmMessage(SysDigitalMode, 0, 1));
    ASSERT_TRUE(eventually([&] { return driver.resetCount(0) == 1; }));
    uint32_t cached = 0;
    ASSERT_EQ(S_OK, memory->GetCachePrm(SysDigitalMode, 0, &cached, 0));
    EXPECT_EQ(1u, cached);

    // The same change made by a client goes to the device and resets nothing.
    ASSERT_EQ(S_OK, memory->SetPrm(SysDigitalMode, 0, 2, 0, 0, true));
    EXPECT_TRUE(wroteSoon(setPrmMessage(SysDigitalMode, 0, 2)));
    EXPECT_EQ(1, driver.resetCount(0));
}

TEST_F(MemAPIDeviceTest, StoringASceneSendsItAndCleansTheScene)
{
    IModelService* service = queryInterface<IModelService>(memory, IID_IModelService);
    ASSERT_NE(nullptr, service);
    EXPECT_EQ(0, service->IsExistDevice());
    service->Release();

    ASSERT_EQ(S_OK, memory->OpenPort());
    ASSERT_EQ(S_OK, memory->SetPrm(ChSendMixBus1Level, 0, 50, 0, 0, true));
    EXPECT_EQ(0, memory->IsDirty());
    uint8_t* data = nullptr;
    uint32_t size = 0;
    ASSERT_EQ(S_OK, memory->GetSceneData(&data, &size, false));
    ASSERT_EQ(S_OK, memory->SetSceneData(data, size, IZQMemAPI::SEND_STORE));
    free(data);
    EXPECT_EQ(1, memory->IsDirty());
    Bytes store;
    SysEx::encodeStore(1, store);
    EXPECT_TRUE(wroteSoon(store));
    const Bytes dumpHeader = {0xF0, ZQ640Device::kMakerId, 0x00, ZQ640Device::kModel1};
    EXPECT_TRUE(wroteSoon(dumpHeader));
}

}  // namespace
