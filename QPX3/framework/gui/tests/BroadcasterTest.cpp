/*
 * Checks the two-way registration between broadcasters and listeners, and how it behaves when one
 * side is destroyed, silenced or altered in the middle of a broadcast. Recorder stores each tag
 * and value it hears and then runs an optional callback, which lets a test change the listener
 * list from inside the walk.
 */
#include "framework/gui/YBroadcaster.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

struct Recorder : YListener {
    std::vector<std::pair<long, float>> values;
    std::function<void()> onValue;
    void ListenToValueChanged(long tag, float value) override
    {
        values.emplace_back(tag, value);
        if (onValue)
            onValue();
    }
};

TEST(Broadcaster, RegistrationIsMutualFromEitherSide)
{
    YBroadcaster b;
    Recorder l;
    EXPECT_TRUE(l.AddBroadcaster(&b));
    EXPECT_TRUE(b.HasListener(&l));
    EXPECT_FALSE(b.AddListener(&l));  // already there: one entry
    EXPECT_FALSE(b.AddListener(nullptr));
    EXPECT_TRUE(b.RemoveListener(&l));
    EXPECT_FALSE(l.HasBroadcaster(&b));
    EXPECT_FALSE(b.RemoveListener(&l));
}

TEST(Broadcaster, EitherSideMayBeDestroyedFirst)
{
    Recorder l;
    {
        YBroadcaster b;
        b.AddListener(&l);
    }
    EXPECT_FALSE(l.HasBroadcaster(nullptr));

    YBroadcaster b;
    {
        Recorder gone;
        // Registered ahead of l, so the broadcast would come to the dead entry first if it had
        // stayed.
        b.AddListener(&gone);
        b.AddListener(&l);
    }
    b.BroadcastValueChanged(1, 0.5f);  // must not reach the destroyed one
    ASSERT_EQ(l.values.size(), 1u);
    EXPECT_TRUE(b.HasListener(&l));
}

TEST(Broadcaster, FlagsAndGuardsSilence)
{
    YBroadcaster b;
    Recorder l;
    b.AddListener(&l);
    {
        YBroadcastingStateSt off(&b, false);
        b.BroadcastValueChanged(3, 1.0f);
    }
    EXPECT_TRUE(b.IsBroadcasting());
    b.SetBroadcasting(false);
    {
        YBroadcastingStateSt stillOff(&b, true);
        EXPECT_TRUE(b.IsBroadcasting());
    }
    EXPECT_FALSE(b.IsBroadcasting());  // back to what it was
    // Switched back on, so that the next silence can come only from the listener's guard.
    b.SetBroadcasting(true);
    {
        YListeningStateSt deaf(&l, false);
        b.BroadcastValueChanged(4, 1.0f);
    }
    EXPECT_TRUE(l.values.empty());
    b.BroadcastValueChanged(5, 0.25f);
    // Only tag 5 got through; 3 and 4 were sent under a guard.
    ASSERT_EQ(l.values.size(), 1u);
    EXPECT_EQ(l.values[0].first, 5);
}

TEST(Broadcaster, ListenersMayChangeTheListDuringABroadcast)
{
    YBroadcaster b;
    Recorder first;
    auto second = std::make_unique<Recorder>();
    Recorder late;
    first.onValue = [&] {
        second.reset();  // removes itself from b on destruction
        b.AddListener(&late);
    };
    b.AddListener(&first);
    b.AddListener(second.get());
    b.BroadcastValueChanged(1, 0.5f);
    EXPECT_EQ(first.values.size(), 1u);
    EXPECT_TRUE(late.values.empty());  // added during the walk: told next time
    // The callback runs again: the reset has nothing left to destroy and the repeated add is
    // refused as a duplicate, so late hears this value once.
    b.BroadcastValueChanged(1, 0.6f);
    EXPECT_EQ(late.values.size(), 1u);
}

} // namespace
