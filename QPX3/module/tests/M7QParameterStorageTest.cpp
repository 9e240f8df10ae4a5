// The device-linked storage on the staged parameter-memory library.
#include "module/YM7QParameterStorage.h"

#include "DeviceSession.h"
#include "ItemTable.h"

#include "framework/model/YConvProc.h"
#include "framework/model/YPluginCore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <vector>

namespace {

// The arguments of one requested copy, without the final flag. The memories are kept as plain
// pointers with no reference taken, which is enough for comparing them.
struct CopyCall {
    IZQMemAPI* from;
    uint16_t fromChannel;
    IZQMemAPI* to;
    uint16_t toChannel;
};

// Replaces the copying with a record of it, so no values move between memories or channels in
// these tests; they can check only which copies the storage asked for.
class TestStorage : public YM7QParameterStorage {
public:
    long GetType() const override { return 7; }
    void CopyMemAPI(IZQMemAPI* from, uint16_t fc, IZQMemAPI* to, uint16_t tc, bool) override
    {
        copies.push_back({from, fc, to, tc});
    }
    std::vector<CopyCall> copies;
};

const QRP_ConvProcTable kShort = {Float2StrShort, ShortConvQPXtoYLIB, ShortConvYLIBtoQPX};
const char* kOnOff[] = {"Off", "On", nullptr};
// The position in this array is the parameter index that kList pairs with a device id. All three
// have the range 0 to 1 here, which lets a test notice when binding puts the device's range in its
// place.
const QRP_ParameterDefine kDefines[3] = {
    {kQRP_ParameterKind_Continuous, 0, 1, 0, "Drive", "", &kShort, nullptr, 0, 0},
    {kQRP_ParameterKind_Continuous, 0, 1, 0, "Ratio", "", &kShort, nullptr, 0, 0},
    {kQRP_ParameterKind_Bool, 0, 1, 0, "Bypass", "", &kShort, kOnOff, kQRP_ParameterFlag_Bypass, 0},
};
// All defaults are 0, so a value such as 37 seen after binding can only have come from the memory.
const float kValues[3] = {0, 0, 0};
const QRP_BankDefine kBank = {"Init", kValues};
// The bypass id is listed and therefore maps both ways, but it is no item of the memory: the
// storage neither registers observers for it nor gets a written value back.
const QRP_M7QIndexInfo kList[] = {
    {0, FxCompDrive}, {1, FxCompRatio}, {2, kM7Q_BypassDeviceId}, {kM7Q_NoEffectIndex, 0xFFFF}};

// Counts Update calls; reference counted like a client's observer.
class Observer : public IMemObserver {
public:
    // Answers every interface id with itself and, as COM requires, counts the reference it hands
    // out.
    HRESULT QueryInterface(REFIID, LPVOID* out) override
    {
        *out = this;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ULONG(++refs); }
    // Does not delete at 0, since the tests keep the observer on the stack and read the count
    // after the storage has let go.
    ULONG Release() override { return ULONG(--refs); }
    HRESULT Update(uint16_t id, uint16_t channel, uint32_t value, const uint16_t*) override
    {
        ++updates;
        lastId = id;
        lastChannel = channel;
        lastValue = value;
        return S_OK;
    }
    std::atomic<int> refs{1};
    std::atomic<int> updates{0};
    uint16_t lastId = 0, lastChannel = 0;
    uint32_t lastValue = 0;
};

class Core : public YPluginCore {
public:
    Core() : YPluginCore(nullptr) {}
    void SetParameter(long index, float value) override { values.push_back({index, value}); }
    std::vector<std::pair<long, float>> values;
};

// Reads a COM reference count, which has no getter, from what Release returns. With a count of 3,
// AddRef makes it 4 and Release returns 3, leaving it as it was.
ULONG refCount(IUnknown* p)
{
    p->AddRef();
    return p->Release();
}

class M7QStorage : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp makes the framework skip the test body, so the tests may use
    // mem.memory without checking it.
    void SetUp() override
    {
        ASSERT_TRUE(mem.ok()) << "staged MemAPI_ZQ640.bundle not usable";
        storage.Create(kDefines, &kBank, 1, 3);
        storage.SetIndexInfoList(kList);
    }
    // Declared before the storage and thus destroyed after it, so the memory outlives the storage
    // bound to it.
    devsim::StagedMemory mem;
    TestStorage storage;
};

}  // namespace

// Each kind of miss has its own answer: index 5 lies past the three parameters and gives the
// no-device id, while a device id outside kList gives the no-effect index. No meters were created,
// so meter index 0 is a miss as well.
TEST_F(M7QStorage, MapsIndicesBothWaysIncludingIdsBeyondTheMemory)
{
    EXPECT_EQ(FxCompDrive, storage.QRPIndexToM7QIndex(0));
    EXPECT_EQ(kM7Q_BypassDeviceId, storage.QRPIndexToM7QIndex(2));
    EXPECT_EQ(kM7Q_NoDeviceId, storage.QRPIndexToM7QIndex(5));
    EXPECT_EQ(1, storage.M7QIndexToQRPIndex(FxCompRatio));
    EXPECT_EQ(2, storage.M7QIndexToQRPIndex(kM7Q_BypassDeviceId));
    EXPECT_EQ(kM7Q_NoEffectIndex, storage.M7QIndexToQRPIndex(FxEqBypass));
    EXPECT_EQ(kM7Q_NoDeviceId, storage.MeterQRPIndexToM7QIndex(0));
}

// The value is written to channel 3 before binding, so it can reach the storage only by being read
// during SetMemAPI. Binding also tells the plug-in core, and passes 37 itself, not a value scaled
// to 0 to 1.
TEST_F(M7QStorage, BindingReadsRangeDefaultAndValueOfTheChannel)
{
    ASSERT_EQ(S_OK, mem.memory->SetPrm(FxCompDrive, 3, 37, 0, 0, false));
    Core core;
    storage.SetPluginCore(&core);
    storage.SetMemAPI(mem.memory, 3, false);
    EXPECT_EQ(mem.memory, storage.GetMemAPI());
    EXPECT_EQ(3, storage.GetCh());
    uint32_t lo = 0, hi = 0;
    bool isSigned = false;
    ASSERT_EQ(S_OK, mem.memory->GetPrmMinMax(FxCompDrive, &lo, &hi, &isSigned));
    EXPECT_FLOAT_EQ(float(lo), storage.GetYLibMinValue(0));
    EXPECT_FLOAT_EQ(float(hi), storage.GetYLibMaxValue(0));
    EXPECT_FLOAT_EQ(37.0f, storage.GetYLibValue(0));
    ASSERT_FALSE(core.values.empty());
    EXPECT_EQ(0, core.values.front().first);
    EXPECT_FLOAT_EQ(37.0f, core.values.front().second);
    storage.SetMemAPI(nullptr, 0, false);
}

// The observer's count shows who holds it: 1 of its own, 1 for the storage and 1 for each id
// registered with the memory, so 4 with two ids.
TEST_F(M7QStorage, ObserversFollowTheBindingAndSkipIdsBeyondTheMemory)
{
    Observer o;
    storage.AddMemObserver(&o);
    EXPECT_EQ(2, o.refs.load()) << "the storage holds one reference";
    storage.SetMemAPI(mem.memory, 2, false);
    EXPECT_EQ(3 + 1, o.refs.load()) << "two device ids registered; 145 never";

    mem.memory->SetPrm(FxCompRatio, 2, 11, 0, 0, false);
    EXPECT_EQ(1, o.updates.load());
    EXPECT_EQ(FxCompRatio, o.lastId);
    mem.memory->SetPrm(FxCompRatio, 1, 12, 0, 0, false);
    EXPECT_EQ(1, o.updates.load()) << "another channel";

    // Compared against a count taken here rather than 0, so it does not matter whether the first
    // binding asked for a copy.
    const size_t copies = storage.copies.size();
    storage.SetMemAPI(mem.memory, 2, false);
    EXPECT_EQ(copies, storage.copies.size()) << "same memory and channel: nothing happens";
    EXPECT_EQ(4, o.refs.load());

    // Changing the channel on the same memory asks for one copy, from the old channel 2 to the new
    // channel 5, and moves the registrations along.
    storage.SetMemAPI(mem.memory, 5, false);
    ASSERT_EQ(copies + 1, storage.copies.size());
    EXPECT_EQ(2, storage.copies.back().fromChannel);
    EXPECT_EQ(5, storage.copies.back().toChannel);
    mem.memory->SetPrm(FxCompRatio, 2, 13, 0, 0, false);
    EXPECT_EQ(1, o.updates.load()) << "the old channel's registration is gone";
    mem.memory->SetPrm(FxCompDrive, 5, 14, 0, 0, false);
    EXPECT_EQ(2, o.updates.load());

    // Removing the observer while still bound gives back the two registrations and the storage's
    // own reference, from 4 down to 1.
    storage.RemoveMemObserver(&o);
    EXPECT_EQ(1, o.refs.load());
    storage.SetMemAPI(nullptr, 0, false);
}

TEST_F(M7QStorage, WatchedItemsAreHeardOnTheChannelOnceAndFollowIt)
{
    // An item that is no parameter here; a write of the value it has is no
    // change, so each write flips it.
    auto flip = [&](uint16_t channel) {
        uint32_t value = 0;
        mem.memory->GetPrm(FxEqBypass, channel, &value, 0);
        const uint32_t flipped = value ? 0u : 1u;
        EXPECT_EQ(S_OK, mem.memory->SetPrm(FxEqBypass, channel, flipped, 0, 0, false));
        return flipped;
    };
    Observer o;
    storage.AddMemObserver(&o);
    storage.SetMemAPI(mem.memory, 2, false);
    // Set while bound; a parameter's id among them is not registered twice.
    storage.SetWatchedItems({FxEqBypass, FxCompRatio, FxEqBypass});
    // The three ids given shrink to one: the repeated FxEqBypass is kept once, and FxCompRatio is
    // left out because it is already registered as a parameter.
    EXPECT_EQ(std::vector<uint16_t>{FxEqBypass}, storage.GetWatchedItems());
    EXPECT_EQ(3 + 1 + 1, o.refs.load()) << "two parameters and the item";

    uint32_t value = flip(2);
    EXPECT_EQ(1, o.updates.load());
    EXPECT_EQ(FxEqBypass, o.lastId);
    EXPECT_EQ(value, o.lastValue);
    flip(3);
    EXPECT_EQ(1, o.updates.load()) << "another channel";
    // A second registration of this id would bring the count to 3 with this single write.
    mem.memory->SetPrm(FxCompRatio, 2, 9, 0, 0, false);
    EXPECT_EQ(2, o.updates.load()) << "heard once";

    storage.SetMemAPI(mem.memory, 3, false);
    flip(2);
    EXPECT_EQ(2, o.updates.load()) << "the old channel's registration is gone";
    value = flip(3);
    EXPECT_EQ(3, o.updates.load());
    EXPECT_EQ(3, o.lastChannel);
    EXPECT_EQ(value, o.lastValue);

    // An empty list ends only the extra watching. The references of the two parameters stay until
    // the observer is removed below.
    storage.SetWatchedItems({});
    flip(3);
    EXPECT_EQ(3, o.updates.load()) << "no longer watched";
    storage.RemoveMemObserver(&o);
    EXPECT_EQ(1, o.refs.load());
    storage.SetMemAPI(nullptr, 0, false);
}

// With nothing else bound, a temporary memory becomes the bound one too. It is then held twice,
// once in each role, hence two more references, and clearing it must return both.
TEST_F(M7QStorage, TemporaryMemoryBindsChannelZeroAndUnbindingReturnsEveryReference)
{
    const ULONG before = refCount(mem.memory);
    Observer o;
    storage.AddMemObserver(&o);
    storage.SetTempMemAPI(mem.memory);
    EXPECT_EQ(mem.memory, storage.GetMemAPI());
    EXPECT_EQ(mem.memory, storage.GetTempMemAPI());
    EXPECT_EQ(0, storage.GetCh());
    EXPECT_EQ(before + 2, refCount(mem.memory));

    storage.SetTempMemAPI(nullptr);
    EXPECT_EQ(nullptr, storage.GetMemAPI());
    EXPECT_EQ(nullptr, storage.GetTempMemAPI());
    EXPECT_EQ(before, refCount(mem.memory));
    // Back from 4 to 2: the storage keeps its own reference to the observer, so a later binding
    // can register it again.
    EXPECT_EQ(2, o.refs.load()) << "unregistered from the memory";
    mem.memory->SetPrm(FxCompDrive, 0, 3, 0, 0, false);
    EXPECT_EQ(0, o.updates.load());
    storage.RemoveMemObserver(&o);
}

TEST_F(M7QStorage, TemporaryMemoryWhileAnotherIsBoundIsCopiedIntoIt)
{
    devsim::StagedMemory other;
    ASSERT_TRUE(other.ok());
    storage.SetMemAPI(mem.memory, 4, false);
    // Drops whatever the binding above recorded, so that the single entry below belongs to
    // SetTempMemAPI.
    storage.copies.clear();
    storage.SetTempMemAPI(other.memory);
    EXPECT_EQ(mem.memory, storage.GetMemAPI()) << "the bound memory stays";
    ASSERT_EQ(1u, storage.copies.size());
    EXPECT_EQ(other.memory, storage.copies[0].from);
    EXPECT_EQ(0, storage.copies[0].fromChannel);
    EXPECT_EQ(mem.memory, storage.copies[0].to);
    EXPECT_EQ(4, storage.copies[0].toChannel);
    // The temporary memory is a local that is destroyed before the fixture's storage, so the
    // storage has to let go of it first.
    storage.SetTempMemAPI(nullptr);
    storage.SetMemAPI(nullptr, 0, false);
}

// An observer counts the writes that change something: repeating the current value gives 0
// updates, one more than it gives 1. The storage's own writes are reported to its observers like
// any others.
TEST_F(M7QStorage, SetPrmToMemAPISendsOnlyChanges)
{
    Observer o;
    storage.AddMemObserver(&o);
    storage.SetMemAPI(mem.memory, 1, false);
    const uint32_t current = storage.GetPrmFromMemAPI(FxCompDrive);
    storage.SetPrmToMemAPI(FxCompDrive, current);
    EXPECT_EQ(0, o.updates.load());
    storage.SetPrmToMemAPI(FxCompDrive, current + 1);
    EXPECT_EQ(1, o.updates.load());
    EXPECT_EQ(current + 1, storage.GetPrmFromMemAPI(FxCompDrive));
    // An id beyond the memory can be written without effect and reads as 0, not as the 1 just
    // sent.
    storage.SetPrmToMemAPI(kM7Q_BypassDeviceId, 1);
    EXPECT_EQ(0u, storage.GetPrmFromMemAPI(kM7Q_BypassDeviceId));
    storage.RemoveMemObserver(&o);
    storage.SetMemAPI(nullptr, 0, false);
}

// Two sources of text meet here. The bypass has no item in the memory and gets its words from
// kOnOff, so 1 shows as On, while the ratio shows the device's own text for 120.
TEST_F(M7QStorage, TextsComeFromTheDeviceWhileBound)
{
    char text[64];
    storage.SetMemAPI(mem.memory, 0, false);
    QRP_GetText(text, [&](char* t, long n) { storage.YLibToDisplay(2, 1, t, n); });
    EXPECT_STREQ("On", text);
    QRP_GetText(text, [&](char* t, long n) { storage.YLibToDisplay(2, 0, t, n); });
    EXPECT_STREQ("Off", text);

    // The expected text is asked of the memory itself, so no device wording is fixed in the test.
    // The string belongs to the caller, who frees it once it is converted.
    uint16_t* device = nullptr;
    ASSERT_EQ(S_OK, mem.memory->GetStringFromValue(FxCompRatio, 0, 120, &device));
    char expected[64];
    storage.WideStrToAsciiStr(device, expected, sizeof expected);
    std::free(device);
    QRP_GetText(text, [&](char* t, long n) { storage.YLibToDisplay(1, 120, t, n); });
    EXPECT_STREQ(expected, text);

    // text still holds the device's wording for 120, so this checks the way back; -1 makes an
    // untouched result show.
    float value = -1;
    ASSERT_TRUE(storage.DisplayToYLib(1, text, value));
    EXPECT_FLOAT_EQ(120.0f, value);
    storage.SetMemAPI(nullptr, 0, false);
}

// Infinity is spelled INF only when it is the whole string; followed by another character it turns
// into a question mark like a character without an ASCII form. The size includes the final zero,
// so 4 leaves room for "12." only, and a null string gives an empty text.
TEST(M7QStorageText, WideToAsciiCutsAndSpellsInfinity)
{
    TestStorage s;
    const uint16_t inf[] = {0x221E, 0};
    const uint16_t infPlus[] = {0x221E, 'x', 0};
    const uint16_t word[] = {'1', '2', '.', '5', 'k', 0};
    char out[8];
    s.WideStrToAsciiStr(inf, out, sizeof out);
    EXPECT_STREQ("INF", out);
    s.WideStrToAsciiStr(infPlus, out, sizeof out);
    EXPECT_STREQ("?x", out);
    s.WideStrToAsciiStr(word, out, 4);
    EXPECT_STREQ("12.", out);
    s.WideStrToAsciiStr(nullptr, out, sizeof out);
    EXPECT_STREQ("", out);
}

// Meters have their own list and need no bound memory. With the range 0 to 100, 0.5 becomes 50, 25
// becomes 0.25, and 0.42 is shown as 42. Index 3 lies past the single meter, so its value comes
// back as given.
TEST(M7QStorageMeters, MeterDefinitionsConvertThroughTheirProcedures)
{
    TestStorage s;
    const QRP_ParameterDefine meters[1] = {
        {kQRP_ParameterKind_Continuous, 0, 100, 0, "Level", "dB", &kShort, nullptr, 0, 0}};
    s.CreateMeter(meters, 1);
    ASSERT_EQ(1u, s.ConstGetMeterParameterList().size());
    EXPECT_STREQ("Level", s.ConstGetMeterParameterList()[0].name);
    EXPECT_FLOAT_EQ(50.0f, s.MeterNormalizedToYLib(0, 0.5f));
    EXPECT_FLOAT_EQ(0.25f, s.MeterYLibToNormalized(0, 25));
    EXPECT_FLOAT_EQ(0.5f, s.MeterNormalizedToYLib(3, 0.5f)) << "out of range: unchanged";
    char text[16];
    QRP_GetText(text, [&](char* t, long n) { s.MeterNormalizedToDisplay(0, 0.42f, t, n); });
    EXPECT_STREQ("42", text);
}
