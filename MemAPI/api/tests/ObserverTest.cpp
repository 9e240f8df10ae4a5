// Observer registration, the references it holds, and observers that call
// back into the interface from inside Update.
#include "MemAPIFixture.h"

#include "ItemTable.h"

#include <cstdlib>

namespace {

class ObserverTest : public MemAPIFixture {};

TEST_F(ObserverTest, EachRegistrationHoldsAReferenceAndGetsACall)
{
    // One reference belongs to the test and one to the registration, which makes 2.
    MemObserverRecorder& o = watch(ChSendMixBus1Level, 3);
    EXPECT_EQ(2, o.refs());
    // The same observer under the same key is not merged with its first registration: one change
    // then gives two calls.
    ASSERT_EQ(S_OK, memory->RegisterObserver(ChSendMixBus1Level, 3, &o));
    EXPECT_EQ(3, o.refs());
    set(ChSendMixBus1Level, 3, 10);
    EXPECT_EQ(2u, o.count());

    // Removes one of the two registrations. The next change adds a single call, taking the count
    // from 2 to 3.
    ASSERT_EQ(S_OK, memory->UnregisterObserver(ChSendMixBus1Level, 3, &o));
    EXPECT_EQ(2, o.refs());
    set(ChSendMixBus1Level, 3, 11);
    EXPECT_EQ(3u, o.count());

    ASSERT_EQ(S_OK, memory->UnregisterObserver(ChSendMixBus1Level, 3, &o));
    EXPECT_EQ(1, o.refs());
    // Known key, observer no longer there: fine. Key never used: refused.
    EXPECT_EQ(S_OK, memory->UnregisterObserver(ChSendMixBus1Level, 3, &o));
    EXPECT_EQ(1, o.refs());
    EXPECT_EQ(E_FAIL, memory->UnregisterObserver(ChSendMixBus1Level, 4, &o));
    EXPECT_EQ(E_POINTER, memory->RegisterObserver(ChSendMixBus1Level, 3, nullptr));
    set(ChSendMixBus1Level, 3, 12);
    EXPECT_EQ(3u, o.count());
}

TEST_F(ObserverTest, ObserversAreCalledInRegistrationOrderOnTheWritersThread)
{
    std::vector<int> order;
    MemObserverRecorder& a = watch(ChHpfOnf, 0);
    MemObserverRecorder& b = watch(ChHpfOnf, 0);
    a.onUpdate = [&](uint16_t, uint16_t, uint32_t) { order.push_back(1); };
    b.onUpdate = [&](uint16_t, uint16_t, uint32_t) { order.push_back(2); };
    std::thread writer([&] { set(ChHpfOnf, 0, 1); });
    // The id is taken before join, because a joined thread object no longer has one.
    const std::thread::id writerId = writer.get_id();
    writer.join();
    // Reading the vector without a lock is fine here, since join has ended the thread that filled
    // it.
    EXPECT_EQ((std::vector<int>{1, 2}), order);
    ASSERT_EQ(1u, a.count());
    EXPECT_EQ(writerId, a.calls()[0].thread);
    EXPECT_EQ(u"On", a.calls()[0].text);
}

TEST_F(ObserverTest, AnObserverMayCallBackIntoTheInterface)
{
    MemObserverRecorder& reentrant = watch(ChSendMixBus1Level, 0);
    MemObserverRecorder& follower = watch(ChSendFxBusLevel, 0);
    // This recorder lives on the stack while the memory lasts until TearDown, so it must be
    // unregistered before the test ends.
    MemObserverRecorder late;
    uint32_t readBack = 0;
    std::u16string textBack;
    // The callback runs inside SetPrm on the same thread. If the memory held a plain mutex while
    // calling observers, the first GetPrm here would hang.
    reentrant.onUpdate = [&](uint16_t id, uint16_t ch, uint32_t) {
        ASSERT_EQ(S_OK, memory->GetPrm(id, ch, &readBack, 0));
        uint16_t* text = nullptr;
        ASSERT_EQ(S_OK, memory->GetStringFromValue(id, ch, readBack, &text));
        textBack = u16(text);
        // The text was allocated for the caller, who has to free it.
        std::free(text);
        // Register one observer and drop itself in the middle of the walk,
        // and write another value (told at once, from inside this call).
        ASSERT_EQ(S_OK, memory->RegisterObserver(id, ch, &late));
        ASSERT_EQ(S_OK, memory->UnregisterObserver(id, ch, &reentrant));
        ASSERT_EQ(S_OK, memory->SetPrm(ChSendFxBusLevel, 0, 64, 0, 0, false));
    };
    ASSERT_EQ(S_OK, set(ChSendMixBus1Level, 0, 127));
    EXPECT_EQ(127u, readBack);
    EXPECT_EQ(u"6.00", textBack);
    ASSERT_EQ(1u, follower.count());
    EXPECT_EQ(64u, follower.calls()[0].value);
    // The observer registered during the walk waits for the next change.
    EXPECT_EQ(0u, late.count());
    ASSERT_EQ(S_OK, set(ChSendMixBus1Level, 0, 100));
    EXPECT_EQ(1u, late.count());
    // Still 1 after the second change, as the observer removed itself during the first.
    EXPECT_EQ(1u, reentrant.count());
    memory->UnregisterObserver(ChSendMixBus1Level, 0, &late);
    EXPECT_EQ(1, late.refs());
}

// An observer that deletes itself when its count reaches zero.
class OwnedObserver final : public MemObserverRecorder {
public:
    // The counter belongs to the test, so it can still be read once the object is gone.
    explicit OwnedObserver(int* deleted) : deleted_(deleted) {}
    ULONG Release() override
    {
        // The count is kept in a local because no member may be touched after delete this. For the
        // same reason the counter is raised before the delete.
        const ULONG n = MemObserverRecorder::Release();
        if (n == 0) {
            ++*deleted_;
            delete this;
        }
        return n;
    }

private:
    int* deleted_;
};

TEST_F(ObserverTest, AnObserverDroppedByAnEarlierOneIsNotCalled)
{
    int deleted = 0;
    auto* victim = new OwnedObserver(&deleted);
    MemObserverRecorder& killer = watch(ChPhaseOnf, 6);
    ASSERT_EQ(S_OK, memory->RegisterObserver(ChPhaseOnf, 6, victim));
    victim->Release();  // registration holds the last reference
    EXPECT_EQ(0, deleted);
    int victimCalls = 0;
    victim->onUpdate = [&](uint16_t, uint16_t, uint32_t) { ++victimCalls; };
    killer.onUpdate = [&](uint16_t id, uint16_t ch, uint32_t) {
        // This gives up the last reference, so the victim is deleted while the walk that would
        // reach it next is still running. The walk must check that a registration still stands
        // before calling it, or it would call a deleted object.
        memory->UnregisterObserver(id, ch, victim);
    };
    ASSERT_EQ(S_OK, set(ChPhaseOnf, 6, 1));
    EXPECT_EQ(1, deleted);
    EXPECT_EQ(0, victimCalls);
    EXPECT_EQ(1u, killer.count());
}

// A plain TEST is used because the test releases the memory itself and checks what happens then.
TEST(ObserverLifetime, TheLastReleaseGivesBackEveryRegistration)
{
    int deleted = 0;
    auto log = std::make_shared<LinkLog>();
    IZQMemAPI* memory = makeRecordedMemory(log);
    ASSERT_EQ(S_OK, memory->Create());
    auto* o = new OwnedObserver(&deleted);
    memory->RegisterObserver(ChPairOnf, 0, o);
    memory->RegisterObserver(ChPairOnf, 0, o);
    memory->RegisterObserver(FxRevTime, 0, o);
    // One own reference and three registrations make 4; giving up the own one leaves 3.
    o->Release();
    EXPECT_EQ(3, o->refs());
    EXPECT_EQ(0u, memory->Release());
    // The three references are dropped one by one and the object is deleted once, with the last of
    // them.
    EXPECT_EQ(1, deleted);
}

}  // namespace
