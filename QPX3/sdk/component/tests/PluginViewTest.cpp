// Editor views: the plain view, the controller's view, and the view that
// hosts a frame of the GUI toolkit, idling on its timer.
#include "ComponentTestUtil.h"
#include "PlugFrame.h"

#include "sdk/component/editcontroller.h"
#include "sdk/component/qpxguieditor.h"

#include "gui/cframe.h"
#include "gui/cqpxguitimer.h"

#include "CFRunLoop.h"
#include "NSView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Ostrel;
using namespace Ostrel::Qpx;
using namespace comptest;

namespace {

// A controller that keeps what its views tell it.
class Owner : public EditController {
public:
    // The three view reports are only written down, so their order can be compared as a list of
    // words.
    void editorAttached(EditorView*) override { events.push_back("attached"); }
    void editorRemoved(EditorView*) override { events.push_back("removed"); }
    void editorDestroyed(EditorView*) override { events.push_back("destroyed"); }
    // Replaces the base version, so the gesture is recorded here and not passed to a component
    // handler.
    ResultCode beginEdit(ParamID id) override
    {
        events.push_back("begin " + std::to_string(id));
        return resultOk;
    }
    ResultCode endEdit(ParamID id) override
    {
        events.push_back("end " + std::to_string(id));
        return resultOk;
    }
    std::vector<std::string> events;
};

// A frame that keeps what reaches it.
class RecordingFrame : public QPXGUI::CFrame {
public:
    using CFrame::CFrame;
    void idle() override { ++idles; }
    int32_t onKeyDown(QPXGUI::QpxKeyCode& key) override
    {
        keys.push_back(key);
        // Positive means the key was used and -1 that it was not, which lets a test see the editor
        // turn both answers into result codes.
        return key.character == 'x' ? 1 : -1;
    }
    int32_t onKeyUp(QPXGUI::QpxKeyCode& key) override
    {
        keys.push_back(key);
        return 1;
    }
    bool onWheel(const QPXGUI::CPoint& where, const float& distance, const long& buttons) override
    {
        wheelAt = where;
        wheelDistance = distance;
        wheelButtons = buttons;
        // Claims only positive distances, so one test can check both the used and the unused
        // wheel.
        return distance > 0;
    }
    int idles = 0;
    std::vector<QPXGUI::QpxKeyCode> keys;
    QPXGUI::CPoint wheelAt;
    float wheelDistance = 0;
    long wheelButtons = 0;
};

// A module editor: its frame has the size given to open, whatever rectangle
// the view was made with.
class Editor : public QPXGUIEditor {
public:
    // Passes the rectangle on unchanged; open later makes a frame of another size on purpose.
    Editor(Owner* owner, ViewRect* size) : QPXGUIEditor(owner, size) {}
    bool open(void* parent) override
    {
        // Counted before the failure check, so a refused open still shows up as an attempt.
        ++opens;
        if (!openSucceeds)
            return false;
        recording = new RecordingFrame(QPXGUI::CRect(0, 0, 400, 300), parent, this);
        // Both pointers name the same object. frame is the one the base class works with,
        // recording gives the tests the derived type.
        frame = recording;
        return true;
    }
    void close() override
    {
        ++closes;
        // Gives up the frame, which exists only if open succeeded. Both pointers are cleared with
        // it, so what the frame recorded must be read before the editor is removed.
        if (frame)
            frame->forget();
        frame = nullptr;
        recording = nullptr;
    }
    bool openSucceeds = true;
    int opens = 0;
    int closes = 0;
    RecordingFrame* recording = nullptr;
};

// Builds an editor with a host window and host frame around it, on a clock under the test's
// control, so that timer ticks can be counted exactly.
class EditorViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come before the editor is made and its timer started, so that the ticks follow the
        // manual clock from the beginning.
        ZQClockSetManual(true);
        ViewRect size{0, 0, 10, 10};
        editor = new Editor(owner, &size);
    }
    void TearDown() override
    {
        // A test that releases the editor itself sets the pointer to null. The editor goes before
        // the owner because it reports its destruction to it.
        if (editor)
            editor->release();
        window->release();
        plugFrame->release();
        owner->release();
        ZQClockSetManual(false);
    }
    // The false keeps the loop running for the whole time instead of returning after the first
    // source handled, so several ticks can fall into one call.
    void run(double seconds) { CFRunLoopRunInMode(kCFRunLoopDefaultMode, seconds, false); }

    Owner* owner = new Owner;
    Editor* editor = nullptr;
    // Much smaller than the 400 by 300 frame, which makes the resize on attaching visible.
    NSView* window = NSView::create(NSMakeRect(0, 0, 50, 50));
    qpx3host::PlugFrame* plugFrame = new qpx3host::PlugFrame(window);
};

} // namespace

// The plain view stores its parent and rectangle and declines the rest. It says notImplemented
// about platform types, yet attaches to whatever it is given.
TEST(PluginView, PlainViewDefaults)
{
    ViewRect size{1, 2, 30, 40};
    auto* view = new CPluginView(&size);
    EXPECT_EQ(notImplemented, view->isPlatformTypeSupported(kPlatformTypeNSView));
    int parent = 0;
    EXPECT_EQ(resultOk, view->attached(&parent, "anything"));
    EXPECT_EQ(&parent, view->getSystemWindow());
    EXPECT_EQ(invalidArgument, view->getSize(nullptr));
    // A null size is accepted and ignored here, as the unchanged 30 and 40 show, while
    // QPXGUIEditor refuses it.
    EXPECT_EQ(resultOk, view->onSize(nullptr));
    ViewRect got{};
    EXPECT_EQ(resultOk, view->getSize(&got));
    EXPECT_EQ(30, got.right);
    EXPECT_EQ(40, got.bottom);
    EXPECT_EQ(resultFalse, view->onWheel(1.f));
    EXPECT_EQ(resultFalse, view->onKeyDown('a', 0, 0));
    EXPECT_EQ(resultFalse, view->onKeyUp('a', 0, 0));
    EXPECT_EQ(resultFalse, view->onFocus(true));
    EXPECT_EQ(resultFalse, view->canResize());
    EXPECT_EQ(resultFalse, view->checkSizeConstraint(&got));
    EXPECT_EQ(resultOk, view->removed());
    EXPECT_EQ(nullptr, view->getSystemWindow());
    EXPECT_STREQ("CPluginView", view->isA());
    void* obj = nullptr;
    ASSERT_EQ(resultOk, view->queryInterface(IPlugView::iid, &obj));
    static_cast<IPlugView*>(obj)->release();
    view->release();

    // No rectangle means an empty one. The output still holds 30 from before, so the 0 proves that
    // it was written.
    auto* empty = new CPluginView(nullptr);
    EXPECT_EQ(resultOk, empty->getSize(&got));
    EXPECT_EQ(0, got.right);
    empty->release();
}

// The view keeps a reference to its controller for as long as it lives, so it can still report its
// own destruction before giving that reference back.
TEST(PluginView, ControllerViewReportsToItsController)
{
    auto* owner = new Owner;
    auto* view = new EditorView(owner);
    EXPECT_EQ(2u, refCount(static_cast<IEditController*>(owner)));
    view->attached(nullptr, kPlatformTypeNSView);
    view->removed();
    view->release();
    EXPECT_EQ((std::vector<std::string>{"attached", "removed", "destroyed"}), owner->events);
    EXPECT_EQ(1u, refCount(static_cast<IEditController*>(owner)));
    owner->release();

    // Without a controller there is nobody to report to, so attaching and destruction must skip
    // the reports.
    auto* orphan = new EditorView(nullptr);
    orphan->attached(nullptr, "NSView");
    orphan->release();
}

// Type names are compared exactly, including case, and null is refused. The check comes before any
// other work: no frame is opened, nothing is reported, and the parent is not stored.
TEST_F(EditorViewTest, AnotherPlatformTypeIsRefusedWithoutStartingTheTimer)
{
    EXPECT_EQ(resultOk, editor->isPlatformTypeSupported("NSView"));
    EXPECT_EQ(invalidArgument, editor->isPlatformTypeSupported("HIView"));
    EXPECT_EQ(invalidArgument, editor->isPlatformTypeSupported("nsview"));
    EXPECT_EQ(invalidArgument, editor->isPlatformTypeSupported(nullptr));
    EXPECT_EQ(resultFalse, editor->attached(window, kPlatformTypeHIView));
    EXPECT_FALSE(editor->getTimer()->isRunning());
    EXPECT_EQ(0, editor->opens);
    EXPECT_TRUE(owner->events.empty());
    EXPECT_EQ(nullptr, editor->getSystemWindow());
}

// Follows the full path: attaching opens the frame, takes over its size, asks the host to resize,
// reports to the controller and starts the timer. Removing undoes it.
TEST_F(EditorViewTest, AttachOpensTheFrameSizesTheHostWindowAndIdlesOnTheTimer)
{
    // Set before attaching, because the resize request during attaching goes through this host
    // frame.
    editor->setFrame(plugFrame);
    ASSERT_EQ(resultOk, editor->attached(window, kPlatformTypeNSView));
    EXPECT_TRUE(editor->getTimer()->isRunning());
    EXPECT_EQ(1, editor->opens);
    EXPECT_EQ(window, editor->getSystemWindow());
    EXPECT_EQ(std::vector<std::string>{"attached"}, owner->events);

    ViewRect size{};
    editor->getSize(&size);
    EXPECT_EQ(0, size.left);
    // The 10 by 10 rectangle from construction has been replaced by the size of the frame.
    EXPECT_EQ(400, size.right);
    EXPECT_EQ(300, size.bottom);
    EXPECT_EQ(1, plugFrame->resizeCount());
    EXPECT_EQ(400, window->frame().size.width);
    EXPECT_EQ(300, window->frame().size.height);
    // The frame's native view lives in the host's view.
    ASSERT_EQ(1, window->subviewCount());
    EXPECT_EQ(editor->recording->getPlatformView(), window->subviewAt(0));

    run(0.35);
    // With a tick about every 100 ms, 0.35 seconds hold three, near 0.1, 0.2 and 0.3.
    EXPECT_EQ(3, editor->recording->idles);
    // Only the timer's own message pointer counts, not its text.
    std::string sameText = QPXGUI::CQPXGUITimer::kMsgTimer;
    // The copy has the same characters at another address and is answered with 0. Code that wants
    // an idle call must pass kMsgTimer itself.
    EXPECT_EQ(0, editor->notify(nullptr, sameText.c_str()));
    EXPECT_EQ(1, editor->notify(nullptr, QPXGUI::CQPXGUITimer::kMsgTimer));
    EXPECT_EQ(4, editor->recording->idles);

    EXPECT_EQ(resultOk, editor->removed());
    EXPECT_FALSE(editor->getTimer()->isRunning());
    EXPECT_EQ(1, editor->closes);
    EXPECT_EQ(0, window->subviewCount());
    EXPECT_EQ((std::vector<std::string>{"attached", "removed"}), owner->events);
    // The frame is gone by now, so a timer still running would reach into a closed editor.
    run(0.5);  // nothing runs any more
}

// attached succeeds and is reported even when no frame could be made. The host is not asked to
// resize, and the view keeps the rectangle it was made with.
TEST_F(EditorViewTest, AnOpenThatFailsStillAttaches)
{
    editor->openSucceeds = false;
    editor->setFrame(plugFrame);
    EXPECT_EQ(resultOk, editor->attached(window, kPlatformTypeNSView));
    EXPECT_EQ(0, plugFrame->resizeCount());
    EXPECT_EQ(std::vector<std::string>{"attached"}, owner->events);
    ViewRect size{};
    editor->getSize(&size);
    EXPECT_EQ(10, size.right);
    // Without a frame keys and wheel are not taken and the timer ticks harmlessly.
    EXPECT_EQ(resultFalse, editor->onKeyDown('x', 0, 0));
    EXPECT_EQ(resultFalse, editor->onKeyUp('x', 0, 0));
    EXPECT_EQ(resultFalse, editor->onWheel(1.f));
    run(0.25);
    // The answer 1 says the message was recognized, not that a frame received it.
    EXPECT_EQ(1, editor->notify(nullptr, QPXGUI::CQPXGUITimer::kMsgTimer));
    editor->removed();
}

// A size change always updates the stored rectangle and reaches the frame only once there is one.
TEST_F(EditorViewTest, SizeChangesReachTheFrameAndNullIsRefused)
{
    EXPECT_EQ(invalidArgument, editor->onSize(nullptr));
    ViewRect small{0, 0, 20, 30};
    EXPECT_EQ(resultOk, editor->onSize(&small));  // no frame yet: only the rectangle
    editor->attached(window, kPlatformTypeNSView);
    EXPECT_EQ(invalidArgument, editor->onSize(nullptr));
    // The offset tells the two apart: the frame gets the size, 510 - 10 = 500 by 410 - 10 = 400,
    // while the view keeps the edges, so right stays 510.
    ViewRect bigger{10, 10, 510, 410};
    EXPECT_EQ(resultOk, editor->onSize(&bigger));
    EXPECT_EQ(500, editor->recording->getViewSize().width());
    EXPECT_EQ(400, editor->recording->getViewSize().height());
    ViewRect size{};
    editor->getSize(&size);
    EXPECT_EQ(510, size.right);
    editor->removed();
}

// The editor translates each key for the frame, and the frame's answer decides the result.
TEST_F(EditorViewTest, KeysAreTranslatedForTheFrame)
{
    editor->attached(window, kPlatformTypeNSView);
    EXPECT_EQ(resultOk, editor->onKeyDown('x', 0, 1));
    // The frame does receive this key, but it is not an 'x', so the answer is -1 and the host
    // hears resultFalse.
    EXPECT_EQ(resultFalse, editor->onKeyDown(0, 0x91, 4));
    EXPECT_EQ(resultOk, editor->onKeyUp('y', 7, 8));
    // Refers to memory inside the frame, so it may be used only until removed closes it.
    const auto& keys = editor->recording->keys;
    ASSERT_EQ(3u, keys.size());
    EXPECT_EQ('x', keys[0].character);
    EXPECT_EQ(QPXGUI::MODIFIER_SHIFT, keys[0].modifier);
    EXPECT_EQ(0x41, keys[1].character);
    EXPECT_EQ(0x91, keys[1].virt);
    EXPECT_EQ(8, keys[1].modifier);
    EXPECT_EQ('y', keys[2].character);
    EXPECT_EQ(7, keys[2].virt);
    // Bits 4 and 8 change places in translation: 8 arrives as 4 here, and 4 arrived as 8 above.
    EXPECT_EQ(4, keys[2].modifier);
    editor->removed();
}

// The virtual code keeps only its low byte, 0x1234 becoming 0x34. Modifier 15 stays 15, since
// swapping two set bits changes nothing.
TEST(KeyTranslation, Table)
{
    struct Case {
        char16 key;
        int16 keyMsg, modifiers;
        int64_t character;
        uint8_t virt, modifier;
    } cases[] = {
        {0, 0x91, 0, 0x41, 0x91, 0},      // a virtual key above 127 gives its character
        {0, 0x7F, 0, 0, 0x7F, 0},         // below 128 a zero key stays 0
        {char16(0xE9), 0, 0, 0, 0, 0},    // é is two bytes of UTF-8: no character
        {'a', 0, 1, 'a', 0, 1},
        {'a', 0, 2, 'a', 0, 2},
        {'a', 0, 4, 'a', 0, 8},
        {'a', 0, 8, 'a', 0, 4},
        {'a', 0, 16 | 32, 'a', 0, 0},      // other bits are dropped
        {'b', int16(0x1234), 15, 'b', 0x34, 15},
    };
    for (const Case& c : cases) {
        QPXGUI::QpxKeyCode code;
        // Filled with a wrong value first, so the rows that expect 0 prove that the field was
        // written.
        code.character = 99;
        code.modifier = 99;
        // True even in the rows that yield no character.
        EXPECT_TRUE(translateKeyMessage(code, c.key, c.keyMsg, c.modifiers));
        EXPECT_EQ(c.character, code.character) << c.key << " " << c.keyMsg;
        EXPECT_EQ(c.virt, code.virt) << c.key << " " << c.keyMsg;
        EXPECT_EQ(c.modifier, code.modifier) << c.key << " " << c.modifiers;
    }
}

// The editor itself looks up the mouse position, buttons and modifiers, since the host passes only
// a distance.
TEST_F(EditorViewTest, WheelGoesToTheMousePositionInTheFrame)
{
    editor->attached(window, kPlatformTypeNSView);
    NSRect placed = NSMakeRect(20, 30, 400, 300);
    static_cast<NSView*>(editor->recording->getPlatformView())->setFrame(placed);
    ZQSetMouseLocation(NSPoint{120.7, 80.2});
    ZQSetMouseButtonState(1);
    ZQSetKeyModifiers(shiftKey);
    EXPECT_EQ(resultOk, editor->onWheel(2.5f));
    // The position is relative to the frame's native view and loses its fraction: 120.7 - 20 =
    // 100.7 becomes 100, and 80.2 - 30 = 50.2 becomes 50.
    EXPECT_EQ(100, editor->recording->wheelAt.h);
    EXPECT_EQ(50, editor->recording->wheelAt.v);
    EXPECT_EQ(2.5f, editor->recording->wheelDistance);
    EXPECT_EQ(long(QPXGUI::kMouseLeft | QPXGUI::kModShift), editor->recording->wheelButtons);
    EXPECT_EQ(resultFalse, editor->onWheel(-1.f));  // the frame did not use it
    // Mouse and key state are global, so they are reset for the tests that follow.
    ZQSetMouseButtonState(0);
    ZQSetKeyModifiers(0);
    editor->removed();
}

// Setting the rate changes the period at once, but starts the timer again only if it was running.
TEST_F(EditorViewTest, IdleRateRestartsARunningTimerOnly)
{
    editor->setIdleRate(50);  // before attaching: only the period
    EXPECT_FALSE(editor->getTimer()->isRunning());
    EXPECT_EQ(50, editor->getTimer()->getFireTime());
    editor->attached(window, kPlatformTypeNSView);
    run(0.12);
    // At 50 ms, ticks fall at 0.05 and 0.10 within 0.12 seconds.
    EXPECT_EQ(2, editor->recording->idles);
    editor->setIdleRate(100);
    EXPECT_TRUE(editor->getTimer()->isRunning());
    // The change comes at 0.12, so the next tick is at 0.22 and the one after at 0.32, past the
    // end at 0.27. The old period would have given three ticks here instead of one.
    run(0.15);  // the next tick one new period after the change
    EXPECT_EQ(3, editor->recording->idles);
    editor->removed();
}

// Host modes 0 to 2 pass through unchanged; anything else tried here falls back to 0.
TEST_F(EditorViewTest, KnobModeAndEditGesturesGoToTheController)
{
    struct Case {
        int32 hostMode;
        long knobMode;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {5, 0}, {-1, 0}};
    for (const Case& c : cases) {
        owner->setKnobMode(c.hostMode);
        EXPECT_EQ(c.knobMode, editor->getKnobMode()) << c.hostMode;
    }
    // The mode is shared by the whole class, so it is put back before other tests run.
    owner->setKnobMode(0);
    editor->beginEdit(4);
    editor->endEdit(4);
    EXPECT_EQ((std::vector<std::string>{"begin 4", "end 4"}), owner->events);
}

// remember and forget work on the same count as release, so toolkit code and host code can both
// hold the editor.
TEST_F(EditorViewTest, EditorsCountedAndRememberedThroughTheViewCount)
{
    // Already includes the editor made by the fixture, so the checks compare with this number
    // rather than with fixed ones.
    const int32_t before = QPXGUI::openCount;
    ViewRect size{0, 0, 1, 1};
    auto* second = new Editor(owner, &size);
    EXPECT_EQ(before + 1, QPXGUI::openCount);
    second->remember();
    EXPECT_EQ(2, second->getRefCount());
    second->forget();
    EXPECT_EQ(1, second->getRefCount());
    second->release();
    EXPECT_EQ(before, QPXGUI::openCount);
    editor->release();
    // Keeps TearDown from releasing the editor a second time.
    editor = nullptr;
    EXPECT_EQ(before - 1, QPXGUI::openCount);
    // Neither editor was attached, so destruction is the only thing reported.
    EXPECT_EQ((std::vector<std::string>{"destroyed", "destroyed"}), owner->events);
}
