// Parameters, programs and the device storage, on the staged parameter
// memory library.
#include "AurelParams.h"
#include "YSReverbEffect.h"
#include "YSReverbStorage.h"

#include "DeviceSession.h"
#include "ItemTable.h"

#include "framework/model/YPluginCore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Records the ids of Update calls in order.
class Recorder : public IMemObserver {
public:
    // Answers every interface id with this object and takes a reference for the caller, as COM
    // expects.
    HRESULT QueryInterface(REFIID, LPVOID* out) override
    {
        *out = this;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ULONG(++refs); }
    // Counts only and never deletes, because the recorder is a local variable of the test that
    // uses it.
    ULONG Release() override { return ULONG(--refs); }
    HRESULT Update(uint16_t id, uint16_t channel, uint32_t value, const uint16_t*) override
    {
        // The three vectors grow together: the same position in each belongs to the same Update
        // call.
        ids.push_back(id);
        channels.push_back(channel);
        values.push_back(value);
        return S_OK;
    }
    // The starting count of one stands for the test's own hold on the object.
    std::atomic<int> refs{1};
    std::vector<uint16_t> ids, channels;
    std::vector<uint32_t> values;
};

// The order CopyMemAPI has to write in, type first. The copy test fills the source, registers the
// observer and checks the writes from this one list.
const uint16_t kCopyOrder[13] = {FxRevType, FxRevBypass, FxRevTime, FxRevDiff, FxRevIniDly, FxRevHpf, FxRevLpf,
                                 FxRevRoomSize, FxRevHighRatio, FxRevLowRatio, FxRevDecay, FxRevBal, FxRevLowFreq};

std::string display(const YSReverbStorage& s, long index, float value)
{
    // The call is given 255 for a zeroed buffer of 256, which leaves room for the terminator.
    char text[256] = {};
    s.YLibToDisplay(index, value, text, 255);
    return text;
}

} // namespace

TEST(ReverbStorage, NewBuildsOpenAtTheirFirstProgram)
{
    struct Case {
        long type;
        const char* program;
        float reverbTime, roomSize;
        long storageType;
    };
    // The times and sizes are plain parameter values, not seconds: 23 is a row of the time
    // parameter. The storage type expected is the build's type plus two.
    const Case cases[] = {{0, "Large Hall", 23, 29, 2}, {1, "Warm Room", 6, 15, 3}, {2, "Plate1", 21, 18, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        YSReverbEffect effect(nullptr, c.type);
        YSReverbStorage* storage = CreateReverbParameterStorage(&effect, c.type);
        // The effect keeps the storage created for it, so this test disposes of the effect and
        // does not delete the storage. Tests that pass a null effect delete it themselves.
        EXPECT_EQ(storage, effect.GetReverbStorage());
        char name[256];
        storage->GetProgramName(name, 255);
        EXPECT_STREQ(c.program, name);
        EXPECT_FLOAT_EQ(c.reverbTime, storage->GetYLibValue(kAurel_ReverbTime));
        EXPECT_FLOAT_EQ(c.roomSize, storage->GetYLibValue(kAurel_RoomSize));
        EXPECT_FLOAT_EQ(127, storage->GetYLibValue(kAurel_Mix));
        EXPECT_EQ(c.storageType, storage->GetType());
        EXPECT_EQ(6, storage->GetNumPrograms());
        EXPECT_EQ(12, storage->GetNumParameters());
        // Six programs means banks 0 to 5; index 6 must give null, and the value list of program 9
        // must come back empty.
        ASSERT_NE(nullptr, storage->ConstGetBank(5));
        EXPECT_STREQ("Plate2", storage->ConstGetBank(5)->name);
        EXPECT_EQ(nullptr, storage->ConstGetBank(6));
        EXPECT_EQ(12u, storage->ConstGetNormalizedDefaultValueList(3).size());
        EXPECT_TRUE(storage->ConstGetNormalizedValueList(9).empty());
        EXPECT_EQ(4, storage->GetZoom());
        EXPECT_FALSE(storage->IsAutozoom());
        EXPECT_TRUE(storage->IsParaBoxOpen());
        effect.DoDispose();
    }
}

TEST(ReverbStorage, DeviceMapAndIdentity)
{
    YSReverbStorage storage(1);
    EXPECT_EQ(FxRevTime, storage.QRPIndexToM7QIndex(kAurel_ReverbTime));
    EXPECT_EQ(FxRevBal, storage.QRPIndexToM7QIndex(kAurel_Mix));
    EXPECT_EQ(FxRevBypass, storage.QRPIndexToM7QIndex(kAurel_Bypass));
    EXPECT_EQ(kAurel_Decay, storage.M7QIndexToQRPIndex(FxRevDecay));
    // The mapping does not run both ways for every item: a device item without a parameter yields
    // the no-effect index, which callers have to check for.
    EXPECT_EQ(kM7Q_NoEffectIndex, storage.M7QIndexToQRPIndex(FxRevType)) << "the type has no parameter";

    EXPECT_STREQ("64vr", AurelBuildOf(1).idString);
    EXPECT_EQ(0x36347670, AurelBuildOf(2).id);
    EXPECT_EQ(0x36347668, AurelBuildOf(0).id);
    EXPECT_EQ(0, AurelBuildOf(7).reverbType) << "an unknown type is the hall";
}

TEST(ReverbStorage, UnitsAreAppendedOnce)
{
    devsim::StagedMemory mem;
    ASSERT_TRUE(mem.ok()) << "staged MemAPI_ZQ640.bundle not usable";
    struct Case {
        long index;
        float value;
        const char* unit; // null: none
    };
    const Case cases[] = {{kAurel_ReverbTime, 23, "s"},  {kAurel_InitialDelay, 20, "ms"}, {kAurel_HPF, 4, "Hz"},
                          {kAurel_LPF, 50, "Hz"},        {kAurel_LowFreq, 32, "Hz"},      {kAurel_Mix, 64, "%"},
                          {kAurel_Decay, 27, nullptr},   {kAurel_RoomSize, 29, nullptr},  {kAurel_Diffusion, 10, nullptr},
                          {kAurel_HighRatio, 8, nullptr}, {kAurel_LowRatio, 12, nullptr}};
    YSReverbStorage* storage = CreateReverbParameterStorage(nullptr, 0);
    // The first pass formats with no device memory attached, the second with it attached. Both
    // have to end in exactly one unit, whichever side supplied the text.
    for (bool bound : {false, true}) {
        if (bound)
            storage->SetMemAPI(mem.memory, 0, false);
        for (const Case& c : cases) {
            const std::string t = display(*storage, c.index, c.value);
            SCOPED_TRACE(testing::Message() << (bound ? "device" : "own") << " text of " << c.index << ": " << t);
            ASSERT_FALSE(t.empty());
            if (c.unit) {
                const std::string u = c.unit;
                ASSERT_GE(t.size(), u.size());
                EXPECT_EQ(u, t.substr(t.size() - u.size()));
                // Catches a unit added twice: for "ms" the last four characters must not be
                // "msms". A text too short to hold two units is compared with an empty string and
                // passes.
                EXPECT_NE(u + u, t.size() >= 2 * u.size() ? t.substr(t.size() - 2 * u.size()) : "");
            } else {
                // The cast matters because isdigit is undefined for a negative char. A trailing
                // point is accepted as the end of a number.
                EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(t.back())) || t.back() == '.');
            }
        }
    }
    // A unit that does not fit is cut, never written past the buffer.
    char small[4];
    // Filled with a visible character first, so a zero in the last byte can only have come from
    // the call. The limit of 3 leaves that fourth byte for the terminator.
    std::memset(small, 'x', sizeof(small));
    storage->YLibToDisplay(kAurel_InitialDelay, 127, small, 3);
    EXPECT_EQ(0, small[3]);
    // Detached while the device memory still exists, before the storage is deleted.
    storage->SetMemAPI(nullptr, 0, false);
    delete storage;
}

TEST(ReverbStorage, CopyWritesThirteenItemsInOrder)
{
    Recorder rec; // outlives the memories it is registered with
    devsim::StagedMemory from, to;
    ASSERT_TRUE(from.ok() && to.ok());
    // Gives type 2, bypass 1, and then 3 + i for the rest, from 5 for the third item to 15 for the
    // last. Those eleven values all differ, so a value copied to the wrong item would show.
    for (size_t i = 0; i < 13; ++i)
        ASSERT_EQ(S_OK, from.memory->SetPrm(kCopyOrder[i], 0, i == 0 ? 2 : uint32_t(i == 1 ? 1 : 3 + i), 0, 0, false));
    // Only the destination is observed, so filling the source above leaves no entries in the
    // recorder.
    for (uint16_t id : kCopyOrder)
        ASSERT_EQ(S_OK, to.memory->RegisterObserver(id, 0, &rec));

    YSReverbStorage storage(0);
    storage.CopyMemAPI(from.memory, 0, to.memory, 0, false);
    // The type comes first; the memory then resets the parameters to that
    // type's defaults (its own notifications), and the twelve copies follow.
    // The type comes first; the memory then resets the parameters to that
    // type's defaults and re-announces linked items (its own
    // notifications); the twelve copies follow in order among them.
    ASSERT_GE(rec.ids.size(), 13u);
    EXPECT_EQ(FxRevType, rec.ids.front());
    // A single cursor moves forward through the record and never back, so each copy must be found
    // after the one before it, while notifications in between are skipped.
    size_t j = 1;
    for (size_t i = 1; i < 13; ++i) {
        SCOPED_TRACE(i);
        uint32_t expected = 0;
        // Read back from the source instead of recomputed, so the test compares with what that
        // memory really holds after all its items were set.
        from.memory->GetPrm(kCopyOrder[i], 0, &expected, 0);
        // Both id and value must match; an announcement of the same item with another value, such
        // as a reset to its default, is not taken for the copy.
        while (j < rec.ids.size() && !(rec.ids[j] == kCopyOrder[i] && rec.values[j] == expected))
            ++j;
        ASSERT_LT(j, rec.ids.size()) << "write of " << kCopyOrder[i] << " missing or out of order";
        ++j;
        EXPECT_EQ(expected, to.get(kCopyOrder[i], 0));
    }
    EXPECT_EQ(2u, to.get(FxRevType, 0));

    // Cleared so that the three calls below, one onto the same memory, one without a source and
    // one without a destination, must add nothing.
    rec.ids.clear();
    storage.CopyMemAPI(to.memory, 0, to.memory, 0, false);
    storage.CopyMemAPI(nullptr, 0, to.memory, 0, false);
    storage.CopyMemAPI(from.memory, 0, nullptr, 0, false);
    EXPECT_TRUE(rec.ids.empty()) << "same or missing memory: nothing copied";
    for (uint16_t id : kCopyOrder)
        to.memory->UnregisterObserver(id, 0, &rec);
}

TEST(ReverbStorage, TemporaryMemoryTakesTheBuildsReverbType)
{
    devsim::StagedMemory mem;
    ASSERT_TRUE(mem.ok());
    // One memory serves both passes, so the second must overwrite the 2 left by the first; a type
    // that was never written would be noticed.
    for (long type : {2L, 1L}) {
        YSReverbStorage* storage = CreateReverbParameterStorage(nullptr, type);
        storage->SetTempMemAPI(mem.memory);
        EXPECT_EQ(uint32_t(type), mem.get(FxRevType, 0));
        EXPECT_EQ(mem.memory, storage->GetMemAPI());
        // Detached before the storage goes, as the memory is used again in the next pass.
        storage->SetTempMemAPI(nullptr);
        delete storage;
    }
}

TEST(ReverbEffect, ProgramChangeResendsEveryValueInIndexOrder)
{
    // Stands in for the plug-in core and records each value sent to it instead of acting on it.
    struct Core : YPluginCore {
        Core() : YPluginCore(nullptr) {}
        void SetParameter(long index, float value) override { calls.push_back({index, value}); }
        std::vector<std::pair<long, float>> calls;
    };
    YSReverbEffect effect(nullptr, 0);
    CreateReverbParameterStorage(&effect, 0);
    Core* core = new Core;
    effect.DoSetPluginCore(core);
    effect.GetParameterStorage()->SetProgram(3);
    // Drops whatever selecting the program may have sent, so the count below covers ProgramChange
    // alone.
    core->calls.clear();
    effect.ProgramChange();
    ASSERT_EQ(12u, core->calls.size());
    for (long i = 0; i < 12; ++i) {
        EXPECT_EQ(i, core->calls[size_t(i)].first);
        EXPECT_FLOAT_EQ(ProgramDefault[3].values[i], core->calls[size_t(i)].second);
    }
    // Asking for another type leaves the effect at type 0, the one it was constructed with.
    effect.ChangeReverbType(2);
    EXPECT_EQ(0, effect.GetReverbType());
    effect.DoDispose();
}
