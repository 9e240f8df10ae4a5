// The control base: binding, priming, posted changes, writes, reference
// counts and the observer's lifetime.
#include "AbstractController.h"
#include "FakeMemAPI.h"
#include "TestApp.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>
#include <stdexcept>
#include <thread>

namespace {

using zqtest::FakeMemAPI;

// Keeps each value and text that notify receives, so the tests can check what was shown and how
// many times.
class TestControl : public AbstractController {
public:
    using AbstractController::AbstractController;
    std::vector<std::pair<uint32_t, QString>> shown;

protected:
    void notify(ParamChangeEvent* event) override { shown.emplace_back(event->value(), event->text()); }
};

// Logs AddRef and Release into a list shared by several fakes.
class LoggingMemAPI : public FakeMemAPI {
public:
    LoggingMemAPI(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) {}
    ULONG AddRef() override
    {
        log_->push_back(name_ + ".AddRef");
        return FakeMemAPI::AddRef();
    }
    ULONG Release() override
    {
        log_->push_back(name_ + ".Release");
        return FakeMemAPI::Release();
    }

private:
    // Borrowed from the test, so the list has to outlive the fakes that use it.
    std::vector<std::string>* log_;
    std::string name_;
};

class AbstractControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt needs an application object before the first widget is constructed.
        zqtest::ensureApp();
        control = std::make_unique<TestControl>(nullptr);
    }

    // Members are destroyed in reverse order, so the fake outlives the control, whose destructor
    // still unregisters its observer and releases its reference.
    FakeMemAPI mem;
    std::unique_ptr<TestControl> control;
};

TEST_F(AbstractControllerTest, UnboundControlIgnoresChangesAndWritesNothing)
{
    // postEvent takes ownership of the event, so it is not deleted here.
    QCoreApplication::postEvent(control.get(), new ParamChangeEvent(5, "5"));
    zqtest::processPosted();
    EXPECT_TRUE(control->shown.empty());
    control->setVal(3);
    // The odd starting values make an unwanted write to an output visible.
    uint32_t min = 77, max = 77, def = 77;
    bool flag = true;
    EXPECT_FALSE(control->getRange(&min, &max, &flag));
    EXPECT_FALSE(control->getDefaultValue(&def, &flag));
    EXPECT_EQ(min, 77u);
    EXPECT_EQ(def, 77u);
    EXPECT_TRUE(flag);
    EXPECT_TRUE(mem.calls().empty());
}

TEST_F(AbstractControllerTest, BindingShowsTheCurrentValueOnTheNextTurnOfTheEventLoop)
{
    mem.preset(16, 3, 90);
    control->setIDs(16, 3, &mem);
    EXPECT_TRUE(control->shown.empty()) << "nothing is shown inside setIDs";
    // One reference is the fake's own, the other the control's.
    EXPECT_EQ(mem.refCount(), 2);
    EXPECT_EQ(mem.observerCount(16, 3), 1);
    zqtest::processPosted();
    ASSERT_EQ(control->shown.size(), 1u);
    EXPECT_EQ(control->shown[0], std::make_pair(90u, QString("90")));
}

TEST_F(AbstractControllerTest, PrimingSurvivesFailedReads)
{
    mem.preset(16, 3, 90);
    mem.setFailing("GetPrm", true);
    mem.setFailing("GetStringFromValue", true);
    control->setIDs(16, 3, &mem);
    zqtest::processPosted();
    // A failed read still posts one event, with 0 and an empty text; the preset 90 tells that 0
    // from a value really read.
    ASSERT_EQ(control->shown.size(), 1u);
    EXPECT_EQ(control->shown[0].first, 0u);
    EXPECT_TRUE(control->shown[0].second.isEmpty());
}

TEST_F(AbstractControllerTest, DeviceChangeOnAnotherThreadOnlyPosts)
{
    control->setIDs(16, 3, &mem);
    zqtest::processPosted();
    // Drops what the binding itself showed, so that the count below covers the device change
    // alone.
    control->shown.clear();

    mem.deviceChange(16, 3, 50);
    // Widgets may be used from the GUI thread only. The observer runs on another one, so nothing
    // may be shown until this thread processes its events.
    EXPECT_NE(mem.lastObserverThread(), std::this_thread::get_id());
    EXPECT_TRUE(control->shown.empty()) << "the receive thread touched the control";
    zqtest::processPosted();
    ASSERT_EQ(control->shown.size(), 1u);
    EXPECT_EQ(control->shown[0], std::make_pair(50u, QString("50")));
    EXPECT_TRUE(mem.writes().empty()) << "a control never writes back what it is told";
}

TEST_F(AbstractControllerTest, SetValWritesThroughSetPrmWithSend)
{
    control->setIDs(21, 7, &mem);
    // The value travels as the unsigned word 4294967292, which the cast below turns back into -4.
    control->setVal(static_cast<uint32_t>(-4));
    const auto writes = mem.writes();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].op, "SetPrm");
    EXPECT_EQ(writes[0].prmId, 21);
    EXPECT_EQ(writes[0].channel, 7);
    EXPECT_EQ(static_cast<int32_t>(writes[0].value), -4);
    EXPECT_EQ(writes[0].index, 0);
    EXPECT_EQ(writes[0].flags, 0);
    EXPECT_TRUE(writes[0].send);
}

TEST_F(AbstractControllerTest, RangeAndDefaultComeFromTheMemory)
{
    control->setIDs(21, 0, &mem);
    // def starts at 1 and isSigned at false, so the expected 0 and true prove that both were
    // written.
    uint32_t min = 0, max = 0, def = 1;
    bool isSigned = false;
    ASSERT_TRUE(control->getRange(&min, &max, &isSigned));
    EXPECT_EQ(static_cast<int32_t>(min), -16);
    EXPECT_EQ(static_cast<int32_t>(max), 16);
    EXPECT_TRUE(isSigned);
    ASSERT_TRUE(control->getDefaultValue(&def, nullptr)) << "the flag output is optional";
    EXPECT_EQ(def, 0u);
}

TEST_F(AbstractControllerTest, RefusedRangeAndDefaultLeaveTheFlagUnwritten)
{
    control->setIDs(200, 0, &mem);  // beyond the item table
    uint32_t min = 0, max = 0, def = 0;
    // Starts true, so a refusal that cleared it would be noticed.
    bool flag = true;
    EXPECT_FALSE(control->getRange(&min, &max, &flag));
    EXPECT_FALSE(control->getDefaultValue(&def, &flag));
    EXPECT_TRUE(flag);
}

TEST_F(AbstractControllerTest, RebindingToAnotherChannelEndsShowingTheNewChannel)
{
    mem.preset(16, 1, 10);
    mem.preset(16, 2, 20);
    control->setIDs(16, 1, &mem);
    mem.deviceChange(16, 1, 11);  // still queued when the strip switches
    control->setIDs(16, 2, &mem);
    zqtest::processPosted();
    ASSERT_FALSE(control->shown.empty());
    // Values of channel 1 may come through first; what counts is that channel 2's 20 is shown
    // last, or the control would be left with a stale value.
    EXPECT_EQ(control->shown.back(), std::make_pair(20u, QString("20")));
    EXPECT_EQ(mem.observerCount(16, 1), 0);
    EXPECT_EQ(mem.observerCount(16, 2), 1);

    control->shown.clear();
    mem.deviceChange(16, 1, 12);
    zqtest::processPosted();
    EXPECT_TRUE(control->shown.empty()) << "the old channel is no longer heard";
}

TEST_F(AbstractControllerTest, ReferenceCountsBalance)
{
    std::vector<std::string> log;
    LoggingMemAPI a(&log, "a"), b(&log, "b");
    control->setIDs(16, 0, &a);
    control->setIDs(17, 0, &a);
    EXPECT_EQ(a.refCount(), 2) << "rebinding to the same memory takes no second reference";

    // Leaves only the switch from a to b in the log.
    log.clear();
    control->setIDs(16, 0, &b);
    // The new reference is taken before the old one goes.
    EXPECT_EQ(log, (std::vector<std::string>{"b.AddRef", "a.Release"}));
    EXPECT_EQ(a.refCount(), 1);
    EXPECT_EQ(b.refCount(), 2);
    EXPECT_EQ(a.observerCount(), 0);

    // a and b are locals and go before the fixture's control, so the control has to let go of b
    // here.
    control.reset();
    EXPECT_EQ(b.refCount(), 1);
    EXPECT_EQ(b.observerCount(), 0);
}

TEST_F(AbstractControllerTest, UnbindingKeepsTheIdsAndBindingAgainWorks)
{
    control->setIDs(16, 4, &mem);
    // A null memory unbinds, yet the new ids are stored.
    control->setIDs(18, 5, nullptr);
    EXPECT_EQ(mem.refCount(), 1);
    EXPECT_EQ(mem.observerCount(), 0);
    EXPECT_EQ(control->prmId(), 18);
    EXPECT_EQ(control->channel(), 5);
    EXPECT_EQ(control->memApi(), nullptr);
    // Clears events left from the first binding, so that the single entry checked at the end can
    // come from the last one alone.
    zqtest::processPosted();
    control->shown.clear();
    control->setVal(1);
    EXPECT_TRUE(mem.writes().empty());

    mem.preset(18, 5, 33);
    control->setIDs(18, 5, &mem);
    zqtest::processPosted();
    ASSERT_EQ(control->shown.size(), 1u);
    EXPECT_EQ(control->shown[0].first, 33u);
}

TEST_F(AbstractControllerTest, DestroyingTheControlUnregistersAndReleases)
{
    control->setIDs(16, 0, &mem);
    mem.deviceChange(16, 0, 40);  // left queued for a control about to go
    control.reset();
    EXPECT_EQ(mem.observerCount(), 0);
    EXPECT_EQ(mem.refCount(), 1);
    // Qt discards events still queued for a destroyed object, so nothing may be delivered here.
    zqtest::processPosted();
}

// A memory whose UnregisterObserver removes the observer and then throws.
class ThrowingMemAPI : public FakeMemAPI {
public:
    HRESULT UnregisterObserver(uint16_t prmId, uint16_t channel, IMemObserver* observer) override
    {
        FakeMemAPI::UnregisterObserver(prmId, channel, observer);
        throw std::runtime_error("unregister failed");
    }
};

TEST_F(AbstractControllerTest, NoObserverOutlivesItsControlEvenWhenUnregisteringThrows)
{
    ThrowingMemAPI throwing;
    control->setIDs(16, 0, &throwing);
    control.reset();  // the leak checker sees an observer left behind
    // The reference is given back although the unregistering threw. The exception must also stay
    // inside the control: one leaving a destructor ends the program.
    EXPECT_EQ(throwing.refCount(), 1);
}

TEST_F(AbstractControllerTest, ObserverIsNotReferenceCountedAndHandsOutNothing)
{
    MemObserver observer(control.get());
    // Points at something known, so that even a null written by QueryInterface would show.
    void* out = &observer;
    EXPECT_EQ(observer.QueryInterface(IID_IUnknown.toCFUUIDBytes(), &out), E_FAIL);
    EXPECT_EQ(out, &observer) << "nothing written";
    // The observer is a local object; a Release that deleted it would break the test.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(observer.AddRef(), 0u);
        EXPECT_EQ(observer.Release(), 0u);
    }
    MemObserver orphan(nullptr);
    // With no control to post to, Update reports failure.
    EXPECT_EQ(orphan.Update(0, 0, 1, nullptr), E_FAIL);
}

}  // namespace
