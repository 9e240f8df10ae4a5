// The frame in its host view: events injected into the window stand-in,
// modality, hovering, keys and focus.
#include "GuiTestSupport.h"

#include "gui/cocoa/nsviewglue.h"

#include <gtest/gtest.h>

using namespace QPXGUI;
using namespace guitest;

namespace {

// Every handler appends a line to a log shared by several views, so one vector shows the order of
// events across them. Mouse handlers return 1, which takes the event. The log is only pointed to
// and must outlive the view.
class Recorder : public CView {
public:
    Recorder(const CRect& r, std::vector<std::string>* log, const std::string& name, bool focus = false)
        : CView(r), log(log), name(name)
    {
        setWantsFocus(focus);
    }
    CMouseEventResult onMouseDown(CPoint& p, const long& b) override { return add("down", p, b); }
    CMouseEventResult onMouseUp(CPoint& p, const long& b) override { return add("up", p, b); }
    CMouseEventResult onMouseMoved(CPoint& p, const long& b) override { return add("moved", p, b); }
    CMouseEventResult onMouseEntered(CPoint& p, const long& b) override { return add("entered", p, b); }
    CMouseEventResult onMouseExited(CPoint& p, const long& b) override { return add("exited", p, b); }
    int32_t onKeyDown(QpxKeyCode& key) override
    {
        // Logged before the answer, so a refused key shows up too. The numbers are character and
        // virt: "a key 0 2" is a Tab.
        log->push_back(name + " key " + std::to_string(key.character) + " " + std::to_string(key.virt));
        return takeKeys ? 1 : -1;
    }
    void takeFocus() override { log->push_back(name + " takes focus"); }
    void looseFocus() override { log->push_back(name + " loses focus"); }
    CMouseEventResult add(const char* what, const CPoint& p, long b)
    {
        log->push_back(name + " " + what + " " + std::to_string(p.h) + "," + std::to_string(p.v) + " " +
                       std::to_string(b));
        return 1;
    }
    std::vector<std::string>* log;
    std::string name;
    bool takeKeys = false;
};

NSEvent keyEvent(uint16_t c, uint16_t keyCode = 0, uint32_t flags = 0)
{
    NSEvent e;
    e.type = NSEvent::KeyDown;
    e.charactersIgnoringModifiers.push_back(c);
    e.keyCode = keyCode;
    e.modifierFlags = flags;
    return e;
}

// The log is declared before the window, so it is destroyed after it, and views still held by the
// frame never point to a dead log.
class FrameEvents : public ::testing::Test {
protected:
    std::vector<std::string> log;
    WindowFixture w{200, 100};
};

} // namespace

// Each row yields either a character or a virt, with the other 0. The key code matters for the
// keypad: '5' with 0x57 gives virt 29 instead of character 53, and with 0x4C the character 3 gives
// 19 while '\r' still gives 4.
TEST(KeyTranslation, Table)
{
    struct Case {
        uint16_t c;
        uint16_t keyCode;
        int64_t character;
        uint8_t virt;
    };
    const Case cases[] = {
        {'a', 0, 97, 0},         {'5', 0x57, 0, 29},     {0xF70F, 0, 0, 51},  {0xF704, 0, 0, 40},
        {127, 0, 0, 1},          {25, 0, 0, 2},          {13, 0, 0, 4},       {27, 0, 0, 6},
        {0xF700, 0, 0, 12},      {0xF701, 0, 0, 14},     {0xF702, 0, 0, 11},  {0xF703, 0, 0, 13},
        {0xF728, 0, 0, 22},      {0xF729, 0, 0, 10},     {0xF72B, 0, 0, 9},   {0xF739, 0, 0, 3},
        {'*', 0x43, 0, 34},      {'\r', 0x4C, 0, 4},     {3, 0x4C, 0, 19},    {'9', 0x5C, 0, 33},
    };
    for (const Case& k : cases) {
        const QpxKeyCode key = CreateQpxKeyCodeFromNSEvent(keyEvent(k.c, k.keyCode));
        EXPECT_EQ(k.character, key.character) << k.c;
        EXPECT_EQ(k.virt, key.virt) << k.c;
    }
    // An event with two characters translates to no key at all, not to its first character.
    NSEvent two = keyEvent('a');
    two.charactersIgnoringModifiers.push_back('b');
    const QpxKeyCode none = CreateQpxKeyCodeFromNSEvent(two);
    EXPECT_EQ(0, none.character);
    EXPECT_EQ(0, none.virt);
    // All four modifiers together fill the low four bits, 1 + 2 + 4 + 8 = 15.
    const QpxKeyCode mods = CreateQpxKeyCodeFromNSEvent(
        keyEvent('x', 0, NSEvent::ShiftKeyMask | NSEvent::AlternateKeyMask | NSEvent::CommandKeyMask | NSEvent::ControlKeyMask));
    EXPECT_EQ(15, mods.modifier);
}

TEST_F(FrameEvents, ClicksThroughTheWindowCarryButtonsModifiersAndDoubleClick)
{
    auto* v = new Recorder(CRect(10, 10, 60, 60), &log, "v");
    w.frame->addView(v);
    // The logged number is a sum of flags. Left is 2, so the control-click gives 2 + 128 = 130 on
    // press and release. The double click adds 1024 to the press only, 1026 and then 2. Button 1
    // is logged as 8.
    w.window.click(20, 30, 0, NSEvent::ControlKeyMask);
    w.window.click(20, 30, 0, 0, 2);
    w.window.click(20, 30, 1);
    EXPECT_EQ((std::vector<std::string>{"v down 20,30 130", "v up 20,30 130", "v down 20,30 1026", "v up 20,30 2",
                                        "v down 20,30 8", "v up 20,30 8"}),
              log);
}

TEST_F(FrameEvents, ModalViewRefusesPressesOutsideIt)
{
    auto* under = new Recorder(CRect(0, 0, 200, 100), &log, "under");
    auto* modal = new Recorder(CRect(50, 20, 100, 60), &log, "modal");
    w.frame->addView(under);
    // The modal view is not added with addView; setting it attaches it. While it is set, a second
    // one is refused.
    EXPECT_TRUE(w.frame->setModalView(modal));
    EXPECT_FALSE(w.frame->setModalView(under));
    CPoint outside(10, 10);
    // The point lies inside "under", yet that view logs nothing. The 2 comes from the frame, since
    // a Recorder would have returned 1.
    EXPECT_EQ(2, w.frame->onMouseDown(outside, kMouseLeft));
    CPoint inside(60, 30);
    EXPECT_EQ(1, w.frame->onMouseDown(inside, kMouseLeft));
    EXPECT_EQ((std::vector<std::string>{"modal down 60,30 2"}), log);
    EXPECT_TRUE(w.frame->setModalView(nullptr));
    EXPECT_FALSE(modal->isAttached());
    // Ending modality detaches the view but leaves it alive, so the test gives up its own
    // reference here.
    modal->forget();
}

TEST_F(FrameEvents, HoverGivesEnteredMovedAndExitedInOrder)
{
    auto* v = new Recorder(CRect(50, 20, 100, 60), &log, "v");
    w.frame->addView(v);
    w.window.moveMouse(10, 10);
    // The move that crosses into the view is reported as entered only, without a moved for the
    // same point. The exit later carries the point outside, 150,90.
    w.window.moveMouse(60, 30);
    w.window.moveMouse(61, 31);
    w.window.moveMouse(150, 90);
    EXPECT_EQ((std::vector<std::string>{"v entered 60,30 0", "v moved 61,31 0", "v exited 150,90 0"}), log);
}

TEST_F(FrameEvents, TabMovesTheFocusForwardAndBack)
{
    auto* a = new Recorder(CRect(0, 0, 10, 10), &log, "a", true);
    auto* skip = new Recorder(CRect(10, 0, 20, 10), &log, "skip", false);
    auto* b = new Recorder(CRect(20, 0, 30, 10), &log, "b", true);
    for (CView* v : {static_cast<CView*>(a), static_cast<CView*>(skip), static_cast<CView*>(b)})
        w.frame->addView(v);
    w.window.click(100, 90);  // makes the frame's view first responder
    log.clear();
    // With no focus view yet, the first Tab goes straight to "a" and no key is logged. On the
    // second, "a" is offered the key, refuses it with -1, and the frame moves on past "skip",
    // which doesn't want focus, to "b". Character 25 is also translated to virt 2, and with Shift
    // the focus goes back.
    w.window.key(9);
    EXPECT_EQ(a, w.frame->getFocusView());
    w.window.key(9);
    EXPECT_EQ(b, w.frame->getFocusView());
    w.window.key(25, 0, NSEvent::ShiftKeyMask);
    EXPECT_EQ(a, w.frame->getFocusView());
    EXPECT_EQ((std::vector<std::string>{"a takes focus", "a key 0 2", "a loses focus", "b takes focus", "b key 0 2",
                                        "b loses focus", "a takes focus"}),
              log);
    // A focus view that takes the key keeps it.
    a->takeKeys = true;
    QpxKeyCode tab;
    tab.virt = VKEY_TAB;
    EXPECT_EQ(1, w.frame->onKeyDown(tab));
    EXPECT_EQ(a, w.frame->getFocusView());
}

TEST_F(FrameEvents, WheelThroughTheWindowReachesTheViewUnderThePointer)
{
    struct Wheel : CView {
        explicit Wheel(std::vector<std::string>* log) : CView(CRect(0, 0, 50, 50)), log(log) {}
        bool onWheel(const CPoint& p, const float& d, const long& b) override
        {
            log->push_back("wheel " + std::to_string(p.h) + " " + std::to_string(int(d)) + " " + std::to_string(b));
            return true;
        }
        std::vector<std::string>* log;
    };
    auto* v = new Wheel(&log);
    w.frame->addView(v);
    NSEvent e;
    e.type = NSEvent::ScrollWheel;
    e.locationInWindow.x = 5;
    e.locationInWindow.y = 5;
    // One event with both deltas set arrives as two onWheel calls, horizontal first: 2, then 3.
    // Shift appears as 16 in each.
    e.deltaX = 2;
    e.deltaY = 3;
    e.modifierFlags = NSEvent::ShiftKeyMask;
    w.window.sendEvent(e);
    EXPECT_EQ((std::vector<std::string>{"wheel 5 2 16", "wheel 5 3 16"}), log);
}

TEST_F(FrameEvents, SizeMovesTheNativeViewAndLaysOutChildren)
{
    auto* v = new CView(CRect(0, 0, 10, 10));
    // The frame grows by 250 - 200 = 50, so the right edge goes from 10 to 60 while the left stays
    // at 0. No height flag is set, so the bottom stays at 10.
    v->setAutosizeFlags(kSizeWidth | kDontSizeLeft);
    w.frame->addView(v);
    EXPECT_TRUE(w.frame->setSize(250, 120));
    EXPECT_EQ(250, w.native()->frame().size.width);
    EXPECT_EQ(CRect(0, 0, 60, 10), v->getViewSize());
}

TEST_F(FrameEvents, PaintingGoesThroughTheWindowSurface)
{
    w.frame->setBackgroundColor(kGreenCColor);
    EXPECT_EQ(argb(kGreenCColor), w.paint(100, 50));
    w.frame->setCursor(kCursorNotAllowed);
    EXPECT_EQ(NSCursorOperationNotAllowed, ZQGetCursor());
    w.frame->setCursor(kCursorDefault);
    EXPECT_EQ(NSCursorArrow, ZQGetCursor());
}
