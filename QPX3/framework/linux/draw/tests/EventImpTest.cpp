/*
 * Fills a Linux view record with pointer, buttons, clock and window origin, then checks what the
 * event, cursor, tooltip and assert code read from it and report back. Event and cursor objects
 * work on a pointer to the view, so a field changed by the test is seen by the next call, and
 * cursor changes are written into the same record and passed to a sink if one is set. The tooltip
 * service and the assert presenter are installed globally, so a test that installs a local object
 * takes it out again before that object ends.
 */
#include "framework/gui/YEvent.h"
#include "framework/gui/YTooltip.h"
#include "framework/linux/draw/YLinuxEventImp.h"
#include "framework/linux/draw/YLinuxScreen.h"
#include "framework/linux/draw/YLinuxView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(LinuxEvent, ReadsTheViewRecord)
{
    YLinuxView view;
    view.mouse = {30, 12};
    view.buttons = 1;
    view.modifiers = kQRP_ModShift | kQRP_ModCommand;
    view.manualClock = true;
    view.clockMs = 123456;
    YLinuxEventImp imp(&view);
    YEvent e(&imp);
    // The event's origin is subtracted from the view's pointer: 30,12 less 10,2 gives 20,10.
    e.SetOrigin(YPoint{10, 2});
    YPoint p;
    e.GetMouseLocation(p);
    EXPECT_EQ(p, (YPoint{20, 10}));
    EXPECT_EQ(e.GetMouseButtons(), 1);
    EXPECT_EQ(e.GetModifiers(), 9);
    EXPECT_EQ(e.GetTime(), 123456u);
    EXPECT_EQ(e.GetDoubleClickTime(), 500u);
    // The event keeps no snapshot; modifiers and buttons are read from the view on each call.
    view.modifiers = 0;
    view.buttons = 0;
    EXPECT_EQ(e.GetModifiers(), 0);
    EXPECT_EQ(e.GetMouseButtons(), 0);

    // On the real clock only the order can be checked, and two readings may fall in the same
    // millisecond.
    view.manualClock = false;
    const unsigned long a = e.GetTime(), b = e.GetTime();
    EXPECT_LE(a, b);
}

TEST(LinuxEvent, CursorKindsHidesAndWarps)
{
    YLinuxView view;
    view.windowOrigin = {200, 100};
    view.mouse = {5, 5};
    YLinuxEventImp imp(&view);
    YEvent e(&imp);
    e.SetCursor(1);
    EXPECT_EQ(view.cursor.kind, 1);
    e.SetCursor(2);  // unknown kinds are the arrow
    EXPECT_EQ(view.cursor.kind, 0);
    // Hides are counted, so one show after two hides leaves a count of 1.
    e.HideCursor();
    e.HideCursor();
    e.ShowCursor();
    EXPECT_EQ(view.cursor.hideCount, 1);

    // Global and local in one space: warping to where the pointer is does nothing.
    e.SetCursorPos(YPoint{5, 5});
    EXPECT_EQ(view.cursor.warpCount, 0);
    // The target is local and gets the window origin added: 40,7 becomes 240,107. The warp also
    // moves the recorded pointer, so the same call further down finds it already there and is not
    // counted.
    e.SetCursorPos(YPoint{40, 7});
    EXPECT_EQ(view.cursor.warpCount, 1);
    EXPECT_EQ(view.cursor.lastWarp, (YPoint{240, 107}));
    YPoint p;
    e.GetCursorPos(p);  // the global pointer, moved by the warp
    EXPECT_EQ(p, (YPoint{240, 107}));
    e.SetCursorPos(YPoint{40, 7});
    EXPECT_EQ(view.cursor.warpCount, 1);
}

// What a host learns of the cursor, as the changes are made: a hiding drag
// hides, warps back each step and shows at the end; a warp to where the
// pointer is already is not passed on.
TEST(LinuxEvent, CursorChangesReachTheHostAsTheyAreMade)
{
    struct Sink : YLinuxCursorSink {
        std::vector<std::string> calls;
        void CursorKindChanged(long kind) override { calls.push_back("kind " + std::to_string(kind)); }
        void CursorHidden() override { calls.push_back("hide"); }
        void CursorShown() override { calls.push_back("show"); }
        void CursorWarped(const YPoint& p) override
        {
            calls.push_back("warp " + std::to_string(p.h) + "," + std::to_string(p.v));
        }
    } sink;
    YLinuxView view;
    view.windowOrigin = {10, 20};
    view.mouse = {5, 5};
    view.cursorSink = &sink;
    YLinuxEventImp imp(&view);
    YEvent e(&imp);
    e.SetCursor(1);
    e.HideCursor();
    // Without this move the pointer would already be at 5,5 and the first warp below would be
    // dropped. The sink gets global coordinates, 5,5 plus 10,20.
    view.mouse = {5, 2};  // the hand moved three pixels up
    e.SetCursorPos(YPoint{5, 5});
    e.SetCursorPos(YPoint{5, 5});  // already there
    e.ShowCursor();
    e.SetCursor(7);
    EXPECT_EQ(sink.calls, (std::vector<std::string>{"kind 1", "hide", "warp 15,25", "show", "kind 0"}));
    EXPECT_EQ(view.mouse, (YPoint{5, 5})) << "the next reading sees the pointer where it was sent";
}

TEST(LinuxEvent, WarpsAreClampedToSixteenBits)
{
    struct Case {
        long x;
        long expected;
    };
    // The upper limit is 32766, so 32767 is itself lowered by one, while the lower limit is the
    // full -32768. Values in between pass unchanged.
    const Case kCases[] = {{40000, 32766}, {32767, 32766}, {-40000, -32768}, {100, 100}};
    for (const Case& k : kCases) {
        YLinuxView view;
        YLinuxCursorAPI cursor(&view);
        cursor.SetCursorPos(YPoint{k.x, 0});
        EXPECT_EQ(view.cursor.lastWarp.h, k.expected) << k.x;
    }
}

struct RecordingPresenter : YLinuxTooltipPresenter {
    std::vector<std::string> calls;
    void ShowTooltip(const char* text, const YPoint& at) override
    {
        calls.push_back(std::string(text) + " " + std::to_string(at.h) + "," + std::to_string(at.v));
    }
    void HideTooltip() override { calls.push_back("hide"); }
};

TEST(LinuxScreen, TooltipsAppearBelowTheAnchorInGlobalCoordinates)
{
    RecordingPresenter presenter;
    YLinuxView view;
    view.windowOrigin = {300, 200};
    view.tooltips = &presenter;
    YPoint anchor = {125, 40};
    // The anchor is changed in place as well as passed on: 125 + 300 = 425 across, and 40 + 200
    // plus a drop of 15 = 255 down.
    nsShowTooltip(&view, "Gain", &anchor);
    EXPECT_EQ(anchor, (YPoint{425, 255}));
    nsHideTooltip(&view);
    EXPECT_EQ(presenter.calls, (std::vector<std::string>{"Gain 425,255", "hide"}));
    YRect r = {0, 0, 7, 7};
    // Only the left and top corner is replaced, with the window origin; the 7s show that right and
    // bottom are left as they came.
    getSizeOfNSViewScreen(&view, &r);
    EXPECT_EQ(r, (YRect{300, 200, 7, 7}));
}


TEST(LinuxScreen, TooltipTimerFiresOnTheHostClock)
{
    YLinuxTooltipService service;
    QRP_SetTooltipService(&service);
    {
        // The inner block ends the tooltip while the service is still installed.
        YTooltip tip(nullptr, 1000);  // no pane: firing shows nothing and stops
        // The delay counts from the clock at the moment of entering, so this has to come first:
        // 5000 + 1000 is due at 6000, and a tick at 5999 is still too early.
        service.SetClock(5000);
        tip.onMouseEntered(nullptr);
        EXPECT_TRUE(service.IsRunning());
        service.Tick(5999);
        EXPECT_TRUE(service.IsRunning());
        service.Tick(6000);
        EXPECT_FALSE(service.IsRunning());
        tip.onMouseEntered(nullptr);
        // Leaving before the delay has passed stops the timer without any tick.
        tip.onMouseExited(nullptr);
        EXPECT_FALSE(service.IsRunning());
    }
    QRP_SetTooltipService(nullptr);
}

struct Answer : QRP_AssertPresenter {
    std::string title, text;
    int answer = 0;
    int Ask(const char* t, const char* x) override
    {
        title = t;
        text = x;
        return answer;
    }
};

TEST(LinuxScreen, AssertDialogText)
{
    Answer presenter;
    QRP_SetAssertPresenter(&presenter);
    // Starts at a value the presenter does not return, so the 0 checked below must have been
    // written by the call. The return value is separate from the answer.
    int result = -1;
    EXPECT_EQ(QRP_OpenMacAssertDialog("a", 12, result), 0);
    EXPECT_EQ(presenter.title, "QRP ASSERT");
    EXPECT_EQ(presenter.text, "QRP ASSERT a file, 12 line");
    EXPECT_EQ(result, 0);
    QRP_SetAssertPresenter(nullptr);

    testing::internal::CaptureStderr();
    // With no presenter installed the text goes to stderr and this default becomes the answer.
    // Capturing has to begin before the dialog call.
    QRP_SetAssertDefaultAnswer(1);
    QRP_OpenMacAssertDialog("b.cpp", 7, result);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "QRP ASSERT b.cpp file, 7 line\n");
    EXPECT_EQ(result, 1);
}

} // namespace
