// The editor libraries' storage layer and the memory observers, over the
// channel strip's storage and a recording parameter memory; the observers
// hand the memory's thread's news to the GUI thread.
#include "HmxEditor.h"
#include "HmxObservers.h"
#include "M7QIndexLists.h"
#include "HmxDeviceStorage.h"

#include "FakeMemAPI.h"
#include "QtTestApp.h"
#include "ZQ_DoDevaz/YChannel_StripStorage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <QCoreApplication>

namespace {

using Storage = HmxDeviceStorage<YChannel_StripStorage>;

// Fixture with a channel strip storage that is created but not yet bound to the memory. The memory
// is declared first and the storage is dropped in TearDown, so a storage still holding a reference
// can give it back while the memory exists.
class StorageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QRP_ParameterDefine defines[kDD_NumParams];
        ChannelStripParameterDefines(defines);
        storage = std::make_unique<Storage>(kChannelStripLibIndexList);
        storage->Create(defines, ProgramDefault, 1, kDD_NumParams);
    }
    void TearDown() override { storage.reset(); }

    zqtest::FakeMemAPI mem;
    std::unique_ptr<Storage> storage;
};

// An address without a parameter answers -2, an index without an address -1. The address 70000
// does not fit 16 bits; cut down it would become 4464, so it must be refused as it stands.
TEST_F(StorageTest, LookupsFollowTheListAndAnswerMinusTwoAndMinusOneOutsideIt)
{
    struct Case {
        int address;
        int index;
    } const byAddress[] = {{83, 19}, {84, 0}, {94, 20}, {95, 18}, {103, 17}, {145, -2}, {82, -2}, {126, -2},
                           {-1, -2}, {70000, -2}};
    for (const Case& c : byAddress)
        EXPECT_EQ(storage->M7QIndexToQRPIndex(c.address), c.index) << c.address;
    EXPECT_EQ(storage->QRPIndexToM7QAddress(21), -1) << "the bypass is local";
    EXPECT_EQ(storage->QRPIndexToM7QAddress(19), 83);
    EXPECT_EQ(storage->QRPIndexToM7QAddress(20), 94);
    EXPECT_EQ(storage->QRPIndexToM7QAddress(99), -1);
}

// The resolution is one divided by the count of values, both ends included: 57 to 283 holds 283 -
// 57 + 1 = 227 values, so one step is 1/227, and an on/off parameter gets 1/2.
TEST_F(StorageTest, DeviceRangesGiveOneStepPerDeviceValue)
{
    storage->SetMemAPI(&mem);
    struct Case {
        int address;
        zqtest::ParamSpec spec;
        uint32_t value;
        float resolution;
    } const cases[] = {
        {83, {0, 1, 1, false}, 1, 0.5f},
        {96, {57, 283, 100, false}, 200, 1.0f / 227},
        {87, {0, 99, 10, false}, 42, 1.0f / 100},
    };
    for (const Case& c : cases) {
        // Range and value have to be in the memory before UpdateM7QParameterInfo, which copies
        // them into the storage.
        mem.setSpec(uint16_t(c.address), c.spec);
        mem.preset(uint16_t(c.address), 0, c.value);
        storage->UpdateM7QParameterInfo(c.address);
        const int index = storage->M7QIndexToQRPIndex(c.address);
        EXPECT_FLOAT_EQ(storage->GetResolution(index), c.resolution) << c.address;
        EXPECT_FLOAT_EQ(storage->GetYLibMinValue(index), float(c.spec.min)) << c.address;
        EXPECT_FLOAT_EQ(storage->GetYLibMaxValue(index), float(c.spec.max)) << c.address;
        EXPECT_FLOAT_EQ(storage->GetYLibDefaultValue(index), float(c.spec.def)) << c.address;
        EXPECT_FLOAT_EQ(storage->GetYLibValue(index), float(c.value)) << c.address;
    }
}

TEST_F(StorageTest, UpdateReadsTheBoundChannelAndIgnoresForeignAddresses)
{
    storage->SetMemAPI(&mem);
    storage->SetCh(5);
    mem.setSpec(84, {0, 100, 0, false});
    // Channel 5 holds 77 and channel 0 holds 3, so reading the wrong channel would show.
    mem.preset(84, 5, 77);
    mem.preset(84, 0, 3);
    storage->UpdateM7QParameterInfo(84);
    EXPECT_FLOAT_EQ(storage->GetYLibValue(0), 77.0f);
    // Drops the calls made for address 84, so the log shows only what the two foreign addresses
    // cause.
    mem.clearCalls();
    storage->UpdateM7QParameterInfo(145);
    storage->UpdateM7QParameterInfo(126);
    EXPECT_TRUE(mem.calls().empty());
}

// The fixture's memory exists but was never handed to the storage, so its call log must stay
// empty.
TEST_F(StorageTest, WithoutAMemoryNothingIsRead)
{
    storage->UpdateM7QParameterInfo(84);
    EXPECT_TRUE(mem.calls().empty());
}

// A memory whose text for every value is the infinity sign, or fails.
class TextMem : public zqtest::FakeMemAPI {
public:
    bool infinity = true;
    HRESULT GetStringFromValue(uint16_t, uint16_t, uint32_t, uint16_t** text) override
    {
        if (!infinity)
            return E_FAIL;
        // Allocated on the heap because the text has to outlive this call; the second unit is the
        // terminator.
        auto* t = static_cast<uint16_t*>(std::malloc(2 * sizeof(uint16_t)));
        t[0] = 0x221E;
        t[1] = 0;
        *text = t;
        return S_OK;
    }
};

TEST_F(StorageTest, InfinityDisplaysAsINFAndAFailedTextAsTheDecimalValue)
{
    TextMem text;
    storage->SetMemAPI(&text);
    char buffer[32];
    storage->YLibToDisplay(0, 12.0f, buffer, sizeof buffer - 1);
    EXPECT_STREQ(buffer, "INF");
    text.infinity = false;
    // The value is cut to a whole number, not rounded, so 12.7 gives "12". The negative value
    // below is raised to 0 before it becomes text.
    storage->YLibToDisplay(0, 12.7f, buffer, sizeof buffer - 1);
    EXPECT_STREQ(buffer, "12");
    storage->YLibToDisplay(0, -4.0f, buffer, sizeof buffer - 1);
    EXPECT_STREQ(buffer, "0") << "device values are never negative";
    // The text memory is a local and dies before TearDown drops the storage, so the storage has to
    // let go of it here.
    storage->SetMemAPI(nullptr);
}

TEST_F(StorageTest, ADeviceTextFillsAtMostLengthCharacters)
{
    TextMem text;
    text.infinity = false;
    storage->SetMemAPI(&text);
    // Four bytes for a length of 3: the length does not count the terminator, so "12345" is cut to
    // "123" and the last x must become the zero.
    char buffer[4] = {'x', 'x', 'x', 'x'};
    storage->YLibToDisplay(0, 12345.0f, buffer, 3);
    EXPECT_STREQ(buffer, "123");
    storage->SetMemAPI(nullptr);
}

TEST_F(StorageTest, ATextLongerThanTheBufferIsCutAndTerminated)
{
    const uint16_t text[] = {'1', '2', '3', '4', '5', '6', 0};
    char buffer[4] = {'x', 'x', 'x', 'x'};
    // Here the size is that of the whole buffer, terminator included, unlike the length
    // YLibToDisplay takes; four bytes again leave three characters.
    storage->WideStrToAsciiStr(text, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "123");
    // Each unit outside ASCII becomes one question mark, so the text keeps its length of three.
    const uint16_t accented[] = {'a', 0xE9, 0x4E2D, 0};
    char out[8];
    storage->WideStrToAsciiStr(accented, out, sizeof out);
    EXPECT_STREQ(out, "a??");
}

TEST_F(StorageTest, WithoutAMemoryTextsAreTheBaseStoragesOwn)
{
    // A plain storage with the same defines serves as the reference. Its calls name
    // YParameterStorageBase explicitly, which bypasses any override in between.
    YChannel_StripStorage plain;
    QRP_ParameterDefine defines[kDD_NumParams];
    ChannelStripParameterDefines(defines);
    plain.Create(defines, ProgramDefault, 1, kDD_NumParams);
    for (long index : {0L, 10L, 20L}) {
        char ours[64], base[64];
        storage->YLibToDisplay(index, 3.0f, ours, sizeof ours - 1);
        plain.YParameterStorageBase::YLibToDisplay(index, 3.0f, base, sizeof base - 1);
        EXPECT_STREQ(ours, base) << index;
        // Both start at -1, so the comparison also holds when a text is refused and the value is
        // left alone.
        float a = -1, b = -1;
        EXPECT_EQ(storage->DisplayToYLib(index, "5", a), plain.YParameterStorageBase::DisplayToYLib(index, "5", b));
        EXPECT_FLOAT_EQ(a, b);
    }
}

TEST_F(StorageTest, EntryGoesThroughTheMemoryWhileBound)
{
    storage->SetMemAPI(&mem);
    storage->SetCh(2);
    float value = -1;
    ASSERT_TRUE(storage->DisplayToYLib(0, "42", value));
    EXPECT_FLOAT_EQ(value, 42.0f);
    // The value 42 alone would not prove who converted the text, so the log must show the memory
    // being asked, for address 84 (index 0) on the bound channel 2.
    bool asked = false;
    for (const zqtest::MemCall& c : mem.calls())
        asked |= c.op == "GetValueFromString" && c.prmId == 84 && c.channel == 2;
    EXPECT_TRUE(asked);
    storage->SetMemAPI(nullptr);
}

// Binding takes one reference, binding the same memory again adds none, and unbinding gives it
// back; otherwise repeated binding would leak the memory.
TEST_F(StorageTest, TheBoundMemoryIsHeldByOneReference)
{
    const int before = mem.refCount();
    storage->SetMemAPI(&mem);
    EXPECT_EQ(mem.refCount(), before + 1);
    storage->SetMemAPI(&mem);
    EXPECT_EQ(mem.refCount(), before + 1);
    storage->SetMemAPI(nullptr);
    EXPECT_EQ(mem.refCount(), before);
}

TEST_F(StorageTest, BitmapListMapsNamesToPathsUpToTheEndMark)
{
    // The entry with a null name ends the list, so "d.png" behind it is not found. Names are
    // matched with case, and a null name finds nothing.
    const QRP_M7QPixmapInfo list[] = {
        {"a.png", ":/x/a.png"}, {"b.png", ":/x/b.png"}, {nullptr, ":/x/c.png"}, {"d.png", ":/x/d.png"}};
    storage->SetBitmapInfoList(list);
    EXPECT_STREQ(storage->QRPResourceNameToM7QPixmapName("b.png"), ":/x/b.png");
    EXPECT_EQ(storage->QRPResourceNameToM7QPixmapName("d.png"), nullptr);
    EXPECT_EQ(storage->QRPResourceNameToM7QPixmapName("B.png"), nullptr);
    EXPECT_EQ(storage->QRPResourceNameToM7QPixmapName(nullptr), nullptr);
}

// Registering and updating everything through the storage must leave the memory without observers.
TEST_F(StorageTest, NothingIsRegisteredByTheStorageItself)
{
    storage->SetMemAPI(&mem);
    storage->SetCh(1);
    storage->RegisterMemAPI();
    storage->UpdateAllM7QParameterInfo();
    EXPECT_EQ(mem.observerCount(), 0);
    EXPECT_TRUE(storage->GetAvailable());
    storage->SetMemAPI(nullptr);
}

TEST(ObserverTest, WithoutAHostUpdatesFailAndNoInterfaceIsHandedOut)
{
    MemObserver memObserver(nullptr);
    MeterObserver meterObserver(nullptr);
    EXPECT_EQ(memObserver.Update(84, 0, 1, nullptr), HRESULT(0x80000008));
    const unsigned int block[2] = {1, 2};
    EXPECT_EQ(meterObserver.Update(block, 2), HRESULT(0x80000008));
    // Starts non-null to prove that a refused query clears the pointer.
    void* out = &memObserver;
    EXPECT_EQ(memObserver.QueryInterface(IID_IModelService.toCFUUIDBytes(), &out), HRESULT(0x80000008));
    EXPECT_EQ(out, nullptr);
    // Both reference calls answer 0; the observers here are plain locals whose lifetime is their
    // scope.
    EXPECT_EQ(memObserver.AddRef(), 0u);
    EXPECT_EQ(meterObserver.Release(), 0u);
}

TEST(ObserverTest, ModelServiceComesFromTheMemoryWithAReference)
{
    zqtest::FakeMemAPI mem;
    const int before = mem.refCount();
    // Points at the memory beforehand, so the later checks see a pointer the call itself has
    // written.
    IModelService* service = static_cast<IModelService*>(&mem);
    ASSERT_EQ(MeterObserver::GetModelService(&mem, &service), S_OK);
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(mem.refCount(), before + 1);
    // The caller owns the reference it was given and has to release it.
    service->Release();
    service = static_cast<IModelService*>(&mem);
    // Without a memory the call fails and clears the old pointer, so a caller cannot go on using
    // it.
    EXPECT_NE(MeterObserver::GetModelService(nullptr, &service), S_OK);
    EXPECT_EQ(service, nullptr);
}

// An editor that records on which thread changes reach it.
class ThreadRecordingEditor : public HmxEditor {
public:
    ThreadRecordingEditor() : HmxEditor(nullptr) {}
    void parameterChanged(int address, int value) override { record(address, value); }
    void meterChanged(const uint32_t* values, uint32_t count) override
    {
        // A meter block is recorded under address -1 with its first value; an empty block records
        // -1 and its data is not read.
        record(-1, count ? int(values[0]) : -1);
    }
    struct Call {
        int address;
        int value;
        std::thread::id thread;
    };
    std::vector<Call> calls()
    {
        // Returns a copy made under the lock, as record may be running on another thread.
        std::lock_guard<std::mutex> g(m);
        return made;
    }

private:
    void record(int address, int value)
    {
        std::lock_guard<std::mutex> g(m);
        made.push_back({address, value, std::this_thread::get_id()});
    }
    std::mutex m;
    std::vector<Call> made;
};

TEST(ObserverTest, TheMemorysNewsReachTheEditorOnTheGuiThreadOnly)
{
    // Posted events need the application object.
    hmxtest::ensureApp();
    ThreadRecordingEditor editor;
    MemObserver memObserver(&editor);
    MeterObserver meterObserver(&editor);
    const unsigned int block[2] = {7, 8};
    std::thread notifying([&] {
        EXPECT_EQ(memObserver.Update(84, 0, 5, nullptr), S_OK);
        EXPECT_EQ(meterObserver.Update(block, 2), S_OK);
    });
    // After the join both updates have returned, and this thread has not run any events yet, so a
    // recorded call could only have been made on the notifying thread.
    notifying.join();
    EXPECT_TRUE(editor.calls().empty()) << "applied on the memory's thread";

    // Delivers what was posted to this editor, on the calling thread. Events of equal priority
    // keep their order, so the parameter comes before the meter block.
    QCoreApplication::sendPostedEvents(&editor);
    const std::vector<ThreadRecordingEditor::Call> calls = editor.calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].address, 84);
    EXPECT_EQ(calls[0].value, 5);
    EXPECT_EQ(calls[1].address, -1) << "the meter block";
    EXPECT_EQ(calls[1].value, 7);
    for (const auto& c : calls)
        EXPECT_EQ(c.thread, std::this_thread::get_id());
}

}  // namespace
