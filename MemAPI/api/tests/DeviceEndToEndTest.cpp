// The staged library end to end over a fake driver: client writes reach the
// wire, device messages reach the memory and its observers on the library's
// receive thread.
#include "BulkDump.h"
#include "DeviceLink.h"
#include "MemObserverRecorder.h"
#include "SetPrmMessage.h"
#include "SysExCodec.h"
#include "SysExFormat.h"

#include "CsmdFile.h"
#include "FileItemList.h"
#include "ItemTable.h"
#include "ParamMemory.h"

namespace {

using PRM_INFO = IModelService::PRM_INFO;

class MemAPIDeviceTest : public DeviceLinkFixture {};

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

// Writes made while a dump the client asked for is on its way: the device
// built the dump before it took them, so the dump holds older values.
struct DumpKind {
    const char* name;
    IModelService::XJ_COMMAND request;
    unsigned int type;
    const T_FILE_ITEM* list;
    const char* dataName;
};
void PrintTo(const DumpKind& kind, std::ostream* os) { *os << kind.name; }

class DumpAnswerTest : public MemAPIDeviceTest, public testing::WithParamInterface<DumpKind> {
protected:
    static constexpr uint16_t kId = ChSendMixBus1Level;
    static constexpr uint16_t kCh = 2;
    // Changes with every dump, to see it land; no write below touches it.
    static constexpr uint16_t kMarkerId = ChSendMixBus2Level;
    static constexpr uint16_t kMarkerCh = 7;
    static constexpr uint32_t kOld = 103;     // the initial value, in both memories

    void SetUp() override
    {
        MemAPIDeviceTest::SetUp();
        ASSERT_NE(nullptr, memory);
        ASSERT_EQ(S_OK, memory->OpenPort());
        service = queryInterface<IModelService>(memory, IID_IModelService);
        ASSERT_NE(nullptr, service);
        ASSERT_EQ(S_OK, memory->RegisterObserver(kId, kCh, &level));
        ASSERT_EQ(S_OK, memory->RegisterObserver(kMarkerId, kMarkerCh, &marker));
    }
    void TearDown() override
    {
        if (service) {
            memory->UnregisterObserver(kId, kCh, &level);
            memory->UnregisterObserver(kMarkerId, kMarkerCh, &marker);
            if (patchWatched >= 0)
                memory->UnregisterObserver(ChFxInsPrePatch, uint16_t(patchWatched), &patch);
            service->Release();
        }
        MemAPIDeviceTest::TearDown();
    }

    void request() { ASSERT_EQ(S_OK, service->SendCommand(GetParam().request, nullptr, 0)); }

    // The device's answer holding `value` (and what `prepare` gives it),
    // delivered; returns once the receive thread has recalled it: its
    // marker has come, or with `followed`, a change the device sends after
    // it (for a memory that may rightly end as it was).
    void land(uint32_t value, unsigned int type = 0, const std::function<void(ParamMemory&)>& prepare = {},
              bool followed = false)
    {
        const DumpKind& kind = GetParam();
        std::unique_ptr<ParamMemory> device = ParamMemory::make();
        ASSERT_TRUE(device);
        if (prepare)
            prepare(*device);
        const uint32_t mark = ++dumps_;
        device->write(SMD_FLAG_CLIP, SMD_MODE_ALL, 0, value, kId, kCh);
        device->write(SMD_FLAG_CLIP, SMD_MODE_ALL, 0, mark, kMarkerId, kMarkerCh);
        CsmdFile file(device->core());
        uint32_t size = 0;
        ASSERT_EQ(0, file.GetCnvFileDataSize(&size, SMD_DATA_VERSION, kind.list, SMD_ALL_CH));
        Bytes image(size, 0);
        ASSERT_EQ(0, file.GetCnvFileData(image.data(), size, kind.dataName, 0, SMD_DATA_VERSION, kind.list,
                                         SMD_ALL_CH));
        Bytes msg;
        ASSERT_TRUE(SysEx::encodeBulkDump(image.data(), int(size), type ? type : kind.type, msg));
        driver.deliver(0, msg);
        if (followed) {
            driver.deliver(0, setPrmMessage(SysLineOut1Level, 0, 10 + mark));
            ASSERT_TRUE(eventually([&] {
                uint32_t v = 0;
                return memory->GetPrm(SysLineOut1Level, 0, &v, 0) == S_OK && v == 10 + mark;
            }));
            return;
        }
        ASSERT_TRUE(eventually([&] {
            uint32_t v = 0;
            return memory->GetPrm(kMarkerId, kMarkerCh, &v, 0) == S_OK && v == mark;
        }));
    }

    // A scene holding `value`, sent to the device.
    static HRESULT sendScene(IZQMemAPI* m, uint32_t value, IZQMemAPI::SEND mode)
    {
        std::unique_ptr<ParamMemory> scene = ParamMemory::make();
        if (!scene)
            return E_FAIL;
        scene->write(SMD_FLAG_CLIP, SMD_MODE_ALL, 0, value, kId, kCh);
        CsmdFile file(scene->core());
        uint32_t size = 0;
        if (file.GetCnvFileDataSize(&size, SMD_DATA_VERSION, fileItemMemoryTbl_CurrentScene, SMD_ALL_CH) != 0)
            return E_FAIL;
        Bytes image(size, 0);
        if (file.GetCnvFileData(image.data(), size, kDataNameCurrentScene, 0, SMD_DATA_VERSION,
                                fileItemMemoryTbl_CurrentScene, SMD_ALL_CH) != 0)
            return E_FAIL;
        return m->SetSceneData(image.data(), size, mode);
    }

    uint32_t value()
    {
        uint32_t v = 0;
        EXPECT_EQ(S_OK, memory->GetPrm(kId, kCh, &v, 0));
        return v;
    }
    uint32_t lastTold()
    {
        const auto calls = level.calls();
        return calls.empty() ? ~0u : calls.back().value;
    }
    // As the plug-ins write: a value equal to the memory's is not sent.
    void writeIfChanged(uint32_t v)
    {
        if (value() != v) {
            ASSERT_EQ(S_OK, memory->SetPrm(kId, kCh, v, 0, 0, true));
        }
    }

    IModelService* service = nullptr;
    MemObserverRecorder level;
    MemObserverRecorder marker;
    MemObserverRecorder patch;  // a strip's assignment, on channel patchWatched
    int patchWatched = -1;
    uint32_t dumps_ = 0;
};

TEST_P(DumpAnswerTest, AWriteMadeWhileTheDumpIsOnItsWayIsKept)
{
    request();
    ASSERT_EQ(S_OK, memory->SetPrm(kId, kCh, 90, 0, 0, true));
    ASSERT_TRUE(wroteSoon(setPrmMessage(kId, kCh, 90)));
    land(kOld);
    EXPECT_EQ(90u, value());
    EXPECT_EQ(90u, lastTold());
    // So a later write of the old value is not taken for a repeat.
    writeIfChanged(kOld);
    EXPECT_TRUE(wroteSoon(setPrmMessage(kId, kCh, kOld)));
}

// A client's recall into memory alone (nothing sent) while the dump is on
// its way is no answer of the device: the dump, when it lands, still gets
// the writes sent since its request put back over it.
TEST_P(DumpAnswerTest, AClientsRecallIntoMemoryIsNoAnswerOfTheDevice)
{
    request();
    ASSERT_EQ(S_OK, memory->SetPrm(kId, kCh, 90, 0, 0, true));
    ASSERT_TRUE(wroteSoon(setPrmMessage(kId, kCh, 90)));
    ASSERT_EQ(S_OK, sendScene(memory, 88, IZQMemAPI::SEND_NONE));
    EXPECT_EQ(88u, value());
    land(kOld);
    EXPECT_EQ(90u, value()) << "the device's answer lost the write sent after its request";
}

TEST_P(DumpAnswerTest, EveryWayOfWritingIsKept)
{
    using Write = std::function<HRESULT(IZQMemAPI*)>;
    const struct {
        const char* name;
        Write write;
    } kWrites[] = {
        // Kept as the value it gave, not as the step.
        {"relative", [](IZQMemAPI* m) { return m->SetPrm(kId, kCh, 10, 0, kMemFlagRelative, true); }},
        {"list", [](IZQMemAPI* m) {
             const IZQMemAPI::PRM list[] = {{kId, kCh, 90, 0, 0}};
             return m->SetPrms(list, 1);
         }},
        {"sync", [](IZQMemAPI* m) { return m->SetPrmSync(kId, kCh, 91, 0, 0); }},
        {"every channel", [](IZQMemAPI* m) { return m->SetPrmAllCh(kId, 92, true); }},
        {"every bus", [](IZQMemAPI* m) { return m->SetPrmAllBus(kId, kCh, 93, true); }},
    };
    for (const auto& w : kWrites) {
        SCOPED_TRACE(w.name);
        request();
        ASSERT_EQ(S_OK, w.write(memory));
        const uint32_t written = value();
        ASSERT_NE(kOld, written);
        land(kOld);
        EXPECT_EQ(written, value());
        EXPECT_EQ(written, lastTold());
    }
}

// A scene sent while the dump is on its way: the device holds it over what
// the dump holds.
TEST_P(DumpAnswerTest, ASceneSentWhileTheDumpIsOnItsWayIsKept)
{
    for (const IZQMemAPI::SEND mode : {IZQMemAPI::SEND_ONLY, IZQMemAPI::SEND_STORE}) {
        SCOPED_TRACE(mode);
        const uint32_t sent = mode == IZQMemAPI::SEND_ONLY ? 94 : 95;
        request();
        ASSERT_EQ(S_OK, sendScene(memory, sent, mode));
        ASSERT_EQ(sent, value());
        land(kOld, 0, {}, true);
        EXPECT_EQ(sent, value());
        EXPECT_EQ(sent, lastTold());
    }
}

// A strip assigned or removed while the dump is on its way: the device
// did it on what the dump holds, and so does the memory.
TEST_P(DumpAnswerTest, AStripAssignedOrRemovedWhileTheDumpIsOnItsWayIsKept)
{
    constexpr SMD_FX_TYPE_CATEGORY kStrip = SMD_FX_TYPE_CHANNEL_STRIP;
    constexpr uint16_t kStripCh = 3;
    ASSERT_EQ(S_OK, memory->RegisterObserver(ChFxInsPrePatch, kStripCh, &patch));
    patchWatched = kStripCh;
    const auto held = [&](uint16_t id, uint16_t ch) {
        uint32_t v = 0;
        EXPECT_EQ(S_OK, memory->GetPrm(id, ch, &v, 0));
        return v;
    };

    request();
    ASSERT_EQ(S_OK, memory->SetFxPatch(kStrip, kStripCh, SMD_FX_INSERT_PRE));
    const uint32_t unit = held(ChFxInsPrePatch, kStripCh);
    ASSERT_NE(0u, unit);
    // A setting of the new strip, made after it was assigned.
    ASSERT_EQ(S_OK, memory->SetPrm(FxCompDrive, uint16_t(unit - 1), 150, 0, 0, true));
    land(kOld);
    EXPECT_EQ(unit, held(ChFxInsPrePatch, kStripCh));
    EXPECT_EQ(150u, held(FxCompDrive, uint16_t(unit - 1)));
    ASSERT_FALSE(patch.calls().empty());
    EXPECT_EQ(unit, patch.calls().back().value);

    request();
    ASSERT_EQ(S_OK, memory->ResetFxPatch(kStrip, kStripCh));
    land(kOld, 0, [&](ParamMemory& device) {
        ASSERT_EQ(SMD_OK, device.store().SetFxPatch(kStrip, kStripCh, SMD_FX_INSERT_PRE, SMD_MODE_ALL, 0));
    });
    EXPECT_EQ(0u, held(ChFxInsPrePatch, kStripCh));
    EXPECT_EQ(0u, patch.calls().back().value);
}

TEST_P(DumpAnswerTest, EveryDumpAskedForBeforeTheWriteKeepsIt)
{
    request();
    request();
    ASSERT_EQ(S_OK, memory->SetPrm(kId, kCh, 90, 0, 0, true));
    land(kOld);
    EXPECT_EQ(90u, value());
    land(kOld);
    EXPECT_EQ(90u, value());
    EXPECT_EQ(90u, lastTold());
    // Both answered: a dump nobody asked for is the device's state.
    land(40);
    EXPECT_EQ(40u, value());
    EXPECT_EQ(40u, lastTold());
}

TEST_P(DumpAnswerTest, OnlyTheDumpsAskedForBeforeTheWriteKeepIt)
{
    request();
    ASSERT_EQ(S_OK, memory->SetPrm(kId, kCh, 90, 0, 0, true));
    request();  // built after the write: the device's value from here on
    land(kOld);
    EXPECT_EQ(90u, value());
    land(60);
    EXPECT_EQ(60u, value());
    EXPECT_EQ(60u, lastTold());
}

TEST_P(DumpAnswerTest, ADumpWithNoWriteBeforeItIsTakenAsItIs)
{
    request();
    land(40);
    EXPECT_EQ(40u, value());
    EXPECT_EQ(40u, lastTold());
    EXPECT_EQ(1, memory->IsDirty());
    const Bytes all = written();
    EXPECT_EQ(all.end(), std::search(all.begin(), all.end(), std::begin(SysEx::header_parameterChange),
                                    std::end(SysEx::header_parameterChange)))
        << "a dump sends nothing back";
}

TEST_P(DumpAnswerTest, ClosingThePortOrUnpluggingForgetsTheWrites)
{
    request();
    ASSERT_EQ(S_OK, memory->SetPrm(kId, kCh, 90, 0, 0, true));
    ASSERT_EQ(S_OK, memory->ClosePort());
    ASSERT_EQ(S_OK, memory->OpenPort());
    land(40);
    EXPECT_EQ(40u, value());

    request();
    ASSERT_EQ(S_OK, memory->SetPrm(kId, kCh, 90, 0, 0, true));
    driver.unplug(0);
    driver.flush();
    driver.plug(0);
    driver.flush();
    land(50);
    EXPECT_EQ(50u, value());
}

const DumpKind kDumpKinds[] = {
    {"AllData", IModelService::XJ_REQUEST_ALL, SysEx::kDumpAll, fileItemMemoryTbl_AllData, kDataNameAll},
    {"Scene", IModelService::XJ_REQUEST_SCENE, SysEx::kDumpScene, fileItemMemoryTbl_CurrentScene,
     kDataNameCurrentScene},
};
INSTANTIATE_TEST_SUITE_P(Dumps, DumpAnswerTest, testing::ValuesIn(kDumpKinds),
                         [](const testing::TestParamInfo<DumpKind>& info) { return std::string(info.param.name); });

}  // namespace
