// The set path: what is queued for the device, who is told, the dirty flag
// and the digital-mode hook; and the batch and bulk setters built on it.
#include "MemAPIFixture.h"

#include "ItemTable.h"

namespace {

using Cmd = IModelService;

class SetPrmTest : public MemAPIFixture {};

TEST_F(SetPrmTest, QueuesTheCallersValueThenNotifiesWithTheStoredOne)
{
    // Registering does not notify by itself: the count is 1 after the first write.
    MemObserverRecorder& level = watch(ChSendMixBus1Level, 0);

    ASSERT_EQ(S_OK, set(ChSendMixBus1Level, 0, 90, true));
    ASSERT_EQ(1u, log->commands().size());
    // Copied by value because commands() returns a temporary vector.
    const auto c = log->commands()[0];
    EXPECT_EQ(Cmd::XJ_SET_PRM, c.cmd);
    EXPECT_EQ(ChSendMixBus1Level, c.record.prmId);
    EXPECT_EQ(0, c.record.channel);
    EXPECT_EQ(90u, c.record.value);
    EXPECT_EQ(0, c.record.flags);
    ASSERT_EQ(1u, level.count());
    EXPECT_EQ(90u, level.calls()[0].value);
    // 90 lies 13 steps below 103, which reads 0.00; at 0.25 a step that makes -3.25.
    EXPECT_EQ(u"-3.25", level.calls()[0].text);

    // Clipped in memory, sent as given.
    ASSERT_EQ(S_OK, set(ChSendMixBus1Level, 0, 200, true));
    // The record keeps the caller's 200 while memory, observer value and observer text all show
    // the top of the range, 127.
    EXPECT_EQ(200u, log->commands().back().record.value);
    EXPECT_EQ(127u, get(ChSendMixBus1Level, 0));
    ASSERT_EQ(2u, level.count());
    EXPECT_EQ(127u, level.calls()[1].value);
    EXPECT_EQ(u"6.00", level.calls()[1].text);
}

TEST_F(SetPrmTest, SameValueQueuesButNotifiesOnlyWhenForced)
{
    MemObserverRecorder& level = watch(ChSendMixBus2Level, 4);
    ASSERT_EQ(S_OK, set(ChSendMixBus2Level, 4, 90, true));
    // Clears the flag set by the first write, so the IsDirty check below speaks only for the
    // repeated one.
    memory->ClearDirty();

    ASSERT_EQ(S_OK, set(ChSendMixBus2Level, 4, 90, true));
    EXPECT_EQ(2u, commands(Cmd::XJ_SET_PRM).size());
    EXPECT_EQ(1u, level.count());
    // IsDirty answers 1 for no unsaved changes and 0 for some. Queuing a command does not set the
    // flag by itself; a changed value does.
    EXPECT_EQ(1, memory->IsDirty());

    // The force flag does two things here: it travels to the device in the record, and it makes an
    // unchanged value notify again.
    ASSERT_EQ(S_OK, set(ChSendMixBus2Level, 4, 90, true, kMemFlagForce));
    EXPECT_EQ(kMemFlagForce, commands(Cmd::XJ_SET_PRM).back().record.flags);
    EXPECT_EQ(2u, level.count());
}

TEST_F(SetPrmTest, RelatedValuesNotifyTheirObserversToo)
{
    // Paired channels with fader link on: both levels move.
    ASSERT_EQ(S_OK, set(ChPairOnf, 0, 1));
    // Registered after the pairing write, so whatever pairing itself changes is not counted.
    MemObserverRecorder& left = watch(ChSendMixBus1Level, 0);
    MemObserverRecorder& right = watch(ChSendMixBus1Level, 1);
    ASSERT_EQ(S_OK, set(ChSendMixBus1Level, 0, 90, true));
    ASSERT_EQ(1u, left.count());
    ASSERT_EQ(1u, right.count());
    EXPECT_EQ(90u, right.calls()[0].value);
    // The partner channel changes in memory and its observer is told, but only the caller's own
    // write is queued. The pairing write above is not counted either, since set() does not send
    // unless asked.
    EXPECT_EQ(1u, commands(Cmd::XJ_SET_PRM).size());

    // The reverb-time text depends on the room size.
    MemObserverRecorder& room = watch(FxRevRoomSize, 0);
    MemObserverRecorder& time = watch(FxRevTime, 0);
    ASSERT_EQ(S_OK, set(FxRevRoomSize, 0, 30));
    ASSERT_EQ(1u, room.count());
    EXPECT_EQ(u"30", room.calls()[0].text);
    ASSERT_EQ(1u, time.count());
    // The time value is still 23; the observer is told only because its text went from 2.51 to
    // 2.60. A notification therefore does not imply a new value.
    EXPECT_EQ(23u, time.calls()[0].value);
    EXPECT_EQ(u"2.60", time.calls()[0].text);

    // A morph-system name: value 0 and the whole name.
    MemObserverRecorder& name = watch(MorphSystemName, 2);
    // One call writes a single character, yet the observer receives the whole resulting name. The
    // value is reported as 0 because the text carries the content.
    ASSERT_EQ(S_OK, memory->SetPrm(MorphSystemName, 2, 'X', 0, 0, false));
    ASSERT_EQ(1u, name.count());
    EXPECT_EQ(0u, name.calls()[0].value);
    EXPECT_EQ(u"X1 Basic", name.calls()[0].text);

}

TEST_F(SetPrmTest, OnlySceneParametersMakeTheSceneDirty)
{
    struct Case {
        uint16_t id;
        uint16_t ch;
        uint32_t value;
        bool dirty;
    };
    const Case cases[] = {
        {ChSendMixBus1Level, 3, 50, true},   {FxRevRoomSize, 0, 10, true}, {MasterMixBus1Level, 0, 10, true},
        {PatchLineOut1Output, 0, 5, false},  {SysLineOut1Level, 0, 9, false}, {HaP48VOnf, 1, 1, false},
        {DawSendFxBusLevel, 0, 20, false},
    };
    for (const Case& c : cases) {
        // Cleared for each row, so a flag left by an earlier row cannot hide a wrong result.
        memory->ClearDirty();
        ASSERT_EQ(S_OK, set(c.id, c.ch, c.value, true));
        EXPECT_EQ(c.dirty ? 0 : 1, memory->IsDirty()) << "id " << c.id;
    }
    // A write that changes nothing leaves the flag as it was, either way.
    ASSERT_EQ(S_OK, set(ChSendMixBus1Level, 3, 50));
    EXPECT_EQ(1, memory->IsDirty());
    ASSERT_EQ(S_OK, set(ChSendMixBus1Level, 3, 60));
    // The first 60 is a change and sets the flag; the second is not, and must not clear it.
    ASSERT_EQ(S_OK, set(ChSendMixBus1Level, 3, 60));
    EXPECT_EQ(0, memory->IsDirty());
}

TEST_F(SetPrmTest, RefusedWritesFailAndKeepTheMemory)
{
    EXPECT_EQ(E_FAIL, set(kMemPrmCount, 0, 1, true));
    // The id is checked before anything is queued, so a refused write never reaches the device
    // even with send on.
    EXPECT_TRUE(log->commands().empty());
    // Channels run from 0 to 27, so 28 is the first one refused.
    EXPECT_EQ(E_FAIL, set(ChSendMixBus1Level, 28, 1));   // no such channel
    EXPECT_EQ(E_FAIL, set(SysDigitalMode, 1, 1));        // single item, channel 1
    EXPECT_EQ(0u, get(SysDigitalMode, 0));
    // The refused digital-mode write was made without send, which would otherwise trigger a reset.
    // Neither the memory nor the device hook saw it.
    EXPECT_EQ(0, log->resets());
    uint32_t v = 0;
    EXPECT_EQ(E_FAIL, memory->GetPrm(kMemPrmCount, 0, &v, 0));
    // A null output gives E_FAIL here, whereas the range and default queries answer E_POINTER.
    EXPECT_EQ(E_FAIL, memory->GetPrm(ChPairOnf, 0, nullptr, 0));
    EXPECT_EQ(E_FAIL, memory->GetCachePrm(ChPairOnf, 0, nullptr, 0));
}

TEST_F(SetPrmTest, DigitalModeFromTheDeviceRefreshesTheCacheAndResetsTheDevice)
{
    ASSERT_EQ(S_OK, set(ChSendMixBus1Level, 0, 50, true));
    uint32_t cached = 0;
    ASSERT_EQ(S_OK, memory->GetCachePrm(ChSendMixBus1Level, 0, &cached, 0));
    // The cache is a separate copy that ordinary writes leave alone: memory holds 50 while the
    // cache still has the initial 103.
    EXPECT_EQ(103u, cached);  // the copy taken at creation

    // From the device: no send.
    ASSERT_EQ(S_OK, set(SysDigitalMode, 0, 1, false));
    EXPECT_EQ(1, log->resets());
    // SysDigitalMode is among the ids on purpose: its cached value must equal the new mode, which
    // holds only if the copy is taken after the mode is stored.
    const uint16_t ids[] = {ChSendMixBus1Level, SysDigitalMode, ChPairOnf, FxCompAttack, MorphCompAttack};
    for (uint16_t id : ids) {
        ASSERT_EQ(S_OK, memory->GetCachePrm(id, 0, &cached, 0));
        EXPECT_EQ(get(id, 0), cached) << "id " << id;
    }
    ASSERT_EQ(S_OK, set(ChSendMixBus1Level, 0, 60, true));
    ASSERT_EQ(S_OK, memory->GetCachePrm(ChSendMixBus1Level, 0, &cached, 0));
    // Memory now holds 60, but the cache keeps the 50 it took at the last mode change.
    EXPECT_EQ(50u, cached);

    // From a client: queued, no reset.
    ASSERT_EQ(S_OK, set(SysDigitalMode, 0, 2, true));
    EXPECT_EQ(1, log->resets());
    EXPECT_EQ(SysDigitalMode, commands(Cmd::XJ_SET_PRM).back().record.prmId);
    ASSERT_EQ(S_OK, memory->GetCachePrm(ChSendMixBus1Level, 0, &cached, 0));
    // A client's mode change refreshes the cache as well, from 50 to 60. Only the device reset
    // depends on where the change came from.
    EXPECT_EQ(60u, cached);
}

TEST_F(SetPrmTest, SetPrmsSendsTheStoredRecordsAsOneBatch)
{
    struct Case {
        const char* name;
        std::vector<IZQMemAPI::PRM> list;
        std::vector<uint16_t> sent;  // ids, in order
    };
    // Each record starts with id, channel and value. Ids 144 and 200 lie past the table, which
    // ends at 143, and channel 28 does not exist, so those records are refused.
    const std::vector<Case> cases = {
        {"bad middle", {{16, 0, 50, 0, 0}, {200, 0, 1, 0, 0}, {17, 1, 40, 0, 0}}, {16, 17}},
        // The last stored record closes the batch, even when a refused one
        // follows it.
        {"bad last", {{16, 2, 51, 0, 0}, {17, 2, 41, 0, 0}, {16, 28, 1, 0, 0}}, {16, 17}},
        {"all bad", {{144, 0, 1, 0, 0}}, {}},
    };
    for (const Case& c : cases) {
        log->clear();
        // The result is S_OK even when every record is refused, so a caller cannot learn from it
        // which ones were stored.
        ASSERT_EQ(S_OK, memory->SetPrms(c.list.data(), static_cast<uint16_t>(c.list.size()))) << c.name;
        const auto sent = commands(Cmd::XJ_SET_PRM);
        ASSERT_EQ(c.sent.size(), sent.size()) << c.name;
        for (size_t i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(c.sent[i], sent[i].record.prmId) << c.name;
            // more is true on every record but the last one sent. With two records the flags are
            // true, then false; in "bad last" the false must land on id 17, not on the refused
            // record after it.
            EXPECT_EQ(i + 1 < sent.size(), sent[i].more) << c.name << " record " << i;
            EXPECT_FALSE(sent[i].sync);
        }
    }
    EXPECT_EQ(50u, get(16, 0));
    EXPECT_EQ(41u, get(17, 2));
    EXPECT_EQ(E_POINTER, memory->SetPrms(nullptr, 1));
}

TEST_F(SetPrmTest, SetPrmSyncWritesThenSendsSynchronously)
{
    ASSERT_EQ(S_OK, memory->SetPrmSync(ChSendMixBus1Pan, 5, static_cast<uint32_t>(-3), 0, 0));
    EXPECT_EQ(static_cast<uint32_t>(-3), get(ChSendMixBus1Pan, 5));
    const auto sent = log->commands();
    ASSERT_EQ(1u, sent.size());
    EXPECT_TRUE(sent[0].sync);
    EXPECT_EQ(ChSendMixBus1Pan, sent[0].record.prmId);
    EXPECT_EQ(E_FAIL, memory->SetPrmSync(kMemPrmCount, 0, 0, 0, 0));
    // The count is still 1: a write that memory refuses is not sent.
    EXPECT_EQ(1u, log->commands().size());
}

TEST_F(SetPrmTest, SetPrmAllChWritesEveryChannelAndKeepsUnsavedChanges)
{
    // Channels 0 and 27 are the two ends of the range, so a loop that starts late or stops early
    // leaves one of them without a call.
    MemObserverRecorder& first = watch(ChSendFxBusLevel, 0);
    MemObserverRecorder& last = watch(ChSendFxBusLevel, 27);
    ASSERT_EQ(S_OK, memory->SetPrmAllCh(ChSendFxBusLevel, 50, true));
    const auto sent = log->commands();
    ASSERT_EQ(1u, sent.size());
    // The device gets one command with the all-channels marker instead of 28 separate ones, while
    // memory is written channel by channel.
    EXPECT_EQ(kMemAllChannels, sent[0].record.channel);
    EXPECT_EQ(50u, sent[0].record.value);
    for (uint16_t ch = 0; ch < 28; ++ch)
        EXPECT_EQ(50u, get(ChSendFxBusLevel, ch)) << ch;
    EXPECT_EQ(1u, first.count());
    EXPECT_EQ(1u, last.count());
    EXPECT_EQ(0, memory->IsDirty());

    // Nothing changes: the flag stays set.
    ASSERT_EQ(S_OK, memory->SetPrmAllCh(ChSendFxBusLevel, 50, false));
    // 0 means unsaved changes, left by the first call. Writing 50 again changes nothing, so it
    // neither clears the flag nor notifies.
    EXPECT_EQ(0, memory->IsDirty());
    EXPECT_EQ(1u, first.count());

    // The parameter has no entry per channel, so the call is refused rather than applied to its
    // single value.
    EXPECT_EQ(E_FAIL, memory->SetPrmAllCh(MasterMixBus1Level, 10, false));  // no channel array
    EXPECT_EQ(E_FAIL, memory->SetPrmAllCh(kMemPrmCount, 10, true));
}

TEST_F(SetPrmTest, SetPrmAllBusWritesFourIdsAndRefusesIdsPastTheTable)
{
    // The fourth id of the run, so its notification shows that the write reached the end.
    MemObserverRecorder& bus4 = watch(ChSendMixBus4Level, 5);
    ASSERT_EQ(S_OK, memory->SetPrmAllBus(ChSendMixBus1Level, 5, 77, true));
    const auto sent = commands(Cmd::XJ_SET_PRM);
    ASSERT_EQ(4u, sent.size());
    for (uint16_t k = 0; k < 4; ++k) {
        // The four buses are consecutive ids counted up from the one passed in, so the caller must
        // pass the first of them.
        EXPECT_EQ(ChSendMixBus1Level + k, sent[k].record.prmId);
        EXPECT_EQ(5, sent[k].record.channel);
        EXPECT_EQ(77u, get(ChSendMixBus1Level + k, 5));
    }
    EXPECT_EQ(1u, bus4.count());
    EXPECT_EQ(0, memory->IsDirty());
    ASSERT_EQ(S_OK, memory->SetPrmAllBus(ChSendMixBus1Level, 5, 77, false));
    EXPECT_EQ(0, memory->IsDirty());

    // 141: the fourth id would be 144. Nothing is sent or written.
    log->clear();
    // The old value is kept and before + 1 is written, so even a partial write of the first id
    // would show. 141 + 3 is 144, one past the table, and the range is checked before the first
    // write.
    const uint32_t before = get(MorphEqLsvFreq, 5);
    EXPECT_EQ(E_FAIL, memory->SetPrmAllBus(MorphEqLsvFreq, 5, before + 1, true));
    EXPECT_TRUE(log->commands().empty());
    EXPECT_EQ(before, get(MorphEqLsvFreq, 5));
    // Here the fourth id still falls inside the table, so the whole run is accepted.
    EXPECT_EQ(S_OK, memory->SetPrmAllBus(MorphEqMidQual, 5, 30, true));
    EXPECT_EQ(4u, log->commands().size());
}

TEST(MemAPIWithoutCreate, AnswersOnlyWhatNeedsNoMemory)
{
    auto log = std::make_shared<LinkLog>();
    IZQMemAPI* memory = makeRecordedMemory(log);
    uint32_t v = 0;
    uint8_t* data = nullptr;
    uint32_t size = 0;
    EXPECT_EQ(E_FAIL, memory->GetPrm(ChPairOnf, 0, &v, 0));
    EXPECT_EQ(E_FAIL, memory->SetPrm(ChPairOnf, 0, 1, 0, 0, true));
    EXPECT_EQ(E_FAIL, memory->GetSceneData(&data, &size, false));
    EXPECT_EQ(E_FAIL, memory->OpenPort());
    EXPECT_EQ(E_FAIL, memory->ChkFxPatch(SMD_FX_TYPE_CHANNEL_STRIP, 0));
    // 1 is the "no" answer of both queries: no unsaved changes and no open port.
    EXPECT_EQ(1, memory->IsDirty());
    EXPECT_EQ(1, memory->IsOpenPort());
    uint32_t lo = 0, hi = 0;
    bool isSigned = true;
    // Ranges and this level text need only the item table, so they work before Create.
    EXPECT_EQ(S_OK, memory->GetPrmMinMax(ChSendMixBus1Level, &lo, &hi, &isSigned));
    uint16_t* text = nullptr;
    ASSERT_EQ(S_OK, memory->GetStringFromValue(ChSendMixBus1Level, 0, 103, &text));
    EXPECT_EQ(u"0.00", u16(text));
    free(text);
    EXPECT_TRUE(log->commands().empty());
    // Release returns 0, so the reference from makeRecordedMemory was the only one left.
    EXPECT_EQ(0u, memory->Release());
}

TEST(MemAPICreate, SecondCreateKeepsTheMemory)
{
    auto log = std::make_shared<LinkLog>();
    IZQMemAPI* memory = makeRecordedMemory(log);
    ASSERT_EQ(S_OK, memory->Create());
    ASSERT_EQ(S_OK, memory->SetPrm(ChSendMixBus1Level, 0, 10, 0, 0, false));
    EXPECT_EQ(S_OK, memory->Create());
    uint32_t v = 0;
    ASSERT_EQ(S_OK, memory->GetPrm(ChSendMixBus1Level, 0, &v, 0));
    // A second Create that rebuilt the memory would bring back the default, 103.
    EXPECT_EQ(10u, v);
    EXPECT_EQ(0u, memory->Release());

    // A model service that cannot be made fails Create.
    auto* failing = new MemAPI(nullptr, IID_IUnknown, false, [](IUnknown*) -> ModelLink* { return nullptr; });
    EXPECT_EQ(E_FAIL, failing->Create());
    // After a failed Create the object behaves as if Create had never been called: reads fail, but
    // it can still be released.
    EXPECT_EQ(E_FAIL, failing->GetPrm(ChSendMixBus1Level, 0, &v, 0));
    EXPECT_EQ(0u, failing->Release());
}

}  // namespace
