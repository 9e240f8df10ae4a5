/*
 * Checks that YEvent shifts points and rectangles by its origin, that its double-click time can be
 * overridden, and that nested guards put its origin back; a FakeEventImp supplies the platform
 * state and logs the cursor calls.
 */
#include "framework/gui/YEvent.h"

#include "FakeEventImp.h"

#include <gtest/gtest.h>

namespace {

TEST(Event, ConvertsByTheOrigin)
{
    FakeEventImp imp;
    YEvent e(&imp);
    e.SetOrigin(YPoint{100, 40});
    YPoint p = {130, 45};
    EXPECT_EQ(e.ConvertGlobalToLocalPoint(p), (YPoint{30, 5}));
    EXPECT_EQ(e.ConvertLocalToGlobalPoint(p), (YPoint{130, 45}));
    YRect r = {100, 40, 120, 60};
    EXPECT_EQ(e.ConvertGlobalToLocalRect(r), (YRect{0, 0, 20, 20}));

    imp.mouse = {150, 50};
    imp.cursor = {110, 41};
    e.GetMouseLocation(p);
    EXPECT_EQ(p, (YPoint{50, 10}));
    e.GetCursorPos(p);
    EXPECT_EQ(p, (YPoint{10, 1}));
    // Going to global adds the origin: 100 + 1 and 40 + 2 make 101,42.
    e.SetCursorPos(YPoint{1, 2});
    EXPECT_EQ(imp.calls.back(), "pos 101,42");
}

TEST(Event, DoubleClickOverrideAndCursorKinds)
{
    FakeEventImp imp;
    YEvent e(&imp);
    EXPECT_EQ(e.GetDoubleClickTime(), 500u);
    e.SetDoubleClickTime(200);
    EXPECT_EQ(e.GetDoubleClickTime(), 200u);
    // Zero drops the override, so the back-end's 500 shows again.
    e.SetDoubleClickTime(0);
    EXPECT_EQ(e.GetDoubleClickTime(), 500u);
    e.SetCursor(0);
    e.SetCursor(1);
    // Kind 0 arrives as InitCursor, kind 1 as SetCursor.
    EXPECT_EQ(imp.calls, (std::vector<std::string>{"init", "set 1"}));
}

TEST(Event, NestedGuardsRestoreInTurn)
{
    FakeEventImp imp;
    YEvent e(&imp);
    e.SetOrigin(YPoint{10, 10});
    YPoint o;
    {
        YEventStateSt outer(&e);
        e.SetOrigin(YPoint{50, 50});
        {
            YEventStateSt inner(&e);
            e.SetOrigin(YPoint{70, 70});
        }
        // The inner guard has put back the origin it found.
        EXPECT_EQ(e.GetOrigin(o), (YPoint{50, 50}));
    }
    EXPECT_EQ(e.GetOrigin(o), (YPoint{10, 10}));
}

} // namespace
