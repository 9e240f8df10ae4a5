// The toolkit timer on the run loop of the thread that starts it.
#include "gui/cqpxguitimer.h"

#include "CFRunLoop.h"

#include <gtest/gtest.h>

#include <vector>

using namespace QPXGUI;

namespace {

// Each call appends once to all three vectors, so index i in each describes the same tick: who
// sent it, which message, and the run loop clock at that moment.
class Listener : public CBaseObject {
public:
    int32_t notify(CBaseObject* sender, const char* message) override
    {
        senders.push_back(sender);
        messages.push_back(message);
        times.push_back(CFAbsoluteTimeGetCurrent());
        // Compared after the push, so 2 means during the second tick. The default of -1 cannot
        // match, since the size is at least 1 here.
        if (stopOnTick == int(times.size()))
            static_cast<CQPXGUITimer*>(sender)->stop();
        return answer;
    }
    std::vector<CBaseObject*> senders;
    std::vector<const char*> messages;
    std::vector<double> times;
    int32_t answer = 1;
    int stopOnTick = -1;
};

class TimerTest : public ::testing::Test {
protected:
    void SetUp() override { ZQClockSetManual(true); }
    void TearDown() override
    {
        // Drops the reference that new gave the fixture, while the listener the timer points to
        // still exists.
        timer->forget();
        ZQClockSetManual(false);
    }
    // With false as the last argument the loop keeps running for the whole time instead of
    // returning after the first source it handles, so one call can cover several ticks.
    void run(double seconds) { CFRunLoopRunInMode(kCFRunLoopDefaultMode, seconds, false); }
    int loopTimers() { return ZQRunLoopTimerCount(CFRunLoopGetCurrent()); }

    // Must stay declared before the timer, whose initializer takes its address.
    Listener listener;
    CQPXGUITimer* timer = new CQPXGUITimer(&listener, 100);
};

} // namespace

TEST_F(TimerTest, CreatedStoppedAndTicksOnePeriodAfterStart)
{
    EXPECT_FALSE(timer->isRunning());
    run(0.5);
    EXPECT_TRUE(listener.times.empty());
    const double started = CFAbsoluteTimeGetCurrent();
    EXPECT_TRUE(timer->start());
    // 0.099 s and then 0.002 s bracket the 100 ms period: nothing at 0.099, one tick by 0.101.
    run(0.099);
    EXPECT_TRUE(listener.times.empty());
    run(0.002);
    ASSERT_EQ(1u, listener.times.size());
    EXPECT_NEAR(started + 0.1, listener.times[0], 1e-6);
    EXPECT_EQ(timer, listener.senders[0]);
    // Compares pointers, not text: the listener must be handed this very constant. The next line
    // checks the wording.
    EXPECT_EQ(CQPXGUITimer::kMsgTimer, listener.messages[0]);
    EXPECT_STREQ("timer fired", CQPXGUITimer::kMsgTimer);
}

TEST_F(TimerTest, StartTwiceMakesOneRunLoopTimerAndStopAnswersWhetherOneRan)
{
    EXPECT_FALSE(timer->stop());
    EXPECT_TRUE(timer->start());
    EXPECT_TRUE(timer->start());
    EXPECT_EQ(1, loopTimers());
    // Ticks fall at 0.1 and 0.2; a second run loop timer left by the repeated start would double
    // the count.
    run(0.25);
    EXPECT_EQ(2u, listener.times.size());
    EXPECT_TRUE(timer->stop());
    EXPECT_EQ(0, loopTimers());
    EXPECT_FALSE(timer->stop());
    run(0.5);
    EXPECT_EQ(2u, listener.times.size());
}

TEST_F(TimerTest, ChangingThePeriod)
{
    EXPECT_FALSE(timer->setFireTime(100));  // unchanged
    EXPECT_TRUE(timer->setFireTime(50));    // stopped: stored only
    EXPECT_FALSE(timer->isRunning());
    EXPECT_EQ(50, timer->getFireTime());

    timer->start();
    run(0.07);
    // Called at 0.07. A restart here would move the second tick to 0.12, past the 0.11 where the
    // count is taken.
    EXPECT_FALSE(timer->setFireTime(50));  // a running timer is left alone
    run(0.04);
    EXPECT_EQ(2u, listener.times.size());  // 0.05 and 0.10

    EXPECT_TRUE(timer->setFireTime(200));  // restarted: the next tick one new period on
    const double changed = CFAbsoluteTimeGetCurrent();
    run(0.3);
    ASSERT_EQ(3u, listener.times.size());
    EXPECT_NEAR(changed + 0.2, listener.times[2], 1e-6);
}

TEST_F(TimerTest, AListenerThatDoesNotHandleStillGetsEveryTick)
{
    listener.answer = 0;
    timer->start();
    run(0.45);
    EXPECT_EQ(4u, listener.times.size());
}

TEST_F(TimerTest, AListenerMayStopTheTimerFromItsTick)
{
    listener.stopOnTick = 2;
    timer->start();
    // Long enough for about ten ticks, so a count of two shows that the stop made inside the
    // callback took effect.
    run(1.0);
    EXPECT_EQ(2u, listener.times.size());
    EXPECT_FALSE(timer->isRunning());
}

TEST_F(TimerTest, ForgettingARunningTimerStopsIt)
{
    // The fixture's own timer is not started in this test, so loopTimers() counts just this one.
    auto* other = new CQPXGUITimer(&listener, 10);
    other->start();
    other->remember();
    other->forget();  // still one reference
    EXPECT_EQ(1, loopTimers());
    other->forget();
    EXPECT_EQ(0, loopTimers());
    run(0.1);
    EXPECT_TRUE(listener.times.empty());
}

TEST(BaseObject, CountsReferencesFromOne)
{
    // Static because a member function of a local class cannot use the enclosing function's
    // automatic variables.
    static int destroyed = 0;
    struct Counted : CBaseObject {
        ~Counted() override { ++destroyed; }
    };
    auto* object = new Counted;
    EXPECT_EQ(1, object->getNbReference());
    object->remember();
    EXPECT_EQ(2, object->getNbReference());
    object->forget();
    EXPECT_EQ(0, destroyed);
    EXPECT_EQ(0, object->notify(nullptr, CQPXGUITimer::kMsgTimer));
    object->forget();
    EXPECT_EQ(1, destroyed);
}
