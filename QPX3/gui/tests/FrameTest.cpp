// The frame in its host's native view: native view, size, mouse state, and
// what it passes to its editor.
#include "gui/cframe.h"
#include "gui/qpxguieditorinterface.h"

#include "NSView.h"

#include <gtest/gtest.h>

#include <vector>

using namespace QPXGUI;

namespace {

// Begin and end go into one vector, the end as the negated index, so order and pairing can be
// compared at once. This needs a non-zero index, as 0 would look the same both ways. Knob mode 2
// differs from the 0 a frame without an editor reports.
class Editor : public QPXGUIEditorInterface {
public:
    void doIdleStuff() override { ++idles; }
    long getKnobMode() const override { return 2; }
    void beginEdit(long index) override { edits.push_back(index); }
    void endEdit(long index) override { edits.push_back(-index); }
    int idles = 0;
    std::vector<long> edits;
};

class FrameTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Button and modifier state is set through free functions, not on the window, so it would
        // carry over into the next test if it weren't reset.
        ZQSetMouseButtonState(0);
        ZQSetKeyModifiers(0);
        window->release();
    }
    NSView* window = NSView::create(NSMakeRect(0, 0, 800, 600));
    Editor editor;
};

} // namespace

TEST_F(FrameTest, MakesItsNativeViewInTheParentAndMovesItsSizeToTheOrigin)
{
    // The rectangle's origin goes to the native view and the frame's own view starts at (0, 0),
    // 430 - 30 = 400 wide and 340 - 40 = 300 high. getSize gives the place in the parent again,
    // and forgetting the frame removes the native view.
    auto* frame = new CFrame(CRect(30, 40, 430, 340), window, &editor);
    ASSERT_EQ(1, window->subviewCount());
    auto* native = static_cast<NSView*>(frame->getPlatformView());
    EXPECT_EQ(native, window->subviewAt(0));
    EXPECT_EQ(frame, native->owner);
    EXPECT_EQ(30, native->frame().origin.x);
    EXPECT_EQ(400, native->frame().size.width);
    EXPECT_EQ(CRect(0, 0, 400, 300), frame->getViewSize());
    EXPECT_EQ(window, frame->getSystemWindow());
    CRect nativeSize;
    EXPECT_TRUE(frame->getSize(nativeSize));
    EXPECT_EQ(CRect(30, 40, 430, 340), nativeSize);
    frame->forget();
    EXPECT_EQ(0, window->subviewCount());
}

TEST_F(FrameTest, SetSizeOnlyWhileOpenAndWhenItChanges)
{
    auto* frame = new CFrame(CRect(0, 0, 100, 100), window, &editor);
    // Asking for the current size returns false, as nothing changes.
    EXPECT_FALSE(frame->setSize(100, 100));
    EXPECT_TRUE(frame->setSize(250, 120));
    EXPECT_EQ(250, frame->getViewSize().width());
    EXPECT_EQ(120, static_cast<NSView*>(frame->getPlatformView())->frame().size.height);
    frame->setOpenFlag(false);
    // 10 x 10 would be a change, so it is the cleared open flag that refuses it.
    EXPECT_FALSE(frame->setSize(10, 10));
    CRect r;
    EXPECT_FALSE(frame->getSize(r));
    frame->forget();
}

TEST_F(FrameTest, WithoutParentThereIsNoNativeViewAndNoMouse)
{
    // Without a parent the rectangle keeps its origin (5, 5). A failed mouse query leaves the
    // caller's point untouched, and the calls meant for an editor do nothing.
    auto* frame = new CFrame(CRect(5, 5, 50, 50), nullptr, nullptr);
    EXPECT_EQ(nullptr, frame->getPlatformView());
    EXPECT_EQ(CRect(5, 5, 50, 50), frame->getViewSize());
    CPoint where(7, 9);
    EXPECT_FALSE(frame->getCurrentMouseLocation(where));
    EXPECT_EQ(CPoint(7, 9), where);
    EXPECT_EQ(0, frame->getKnobMode());
    frame->doIdleStuff();
    frame->beginEdit(1);
    QpxKeyCode key;
    EXPECT_EQ(kKeyNotHandled, frame->onKeyDown(key));
    EXPECT_EQ(kKeyNotHandled, frame->onKeyUp(key));
    EXPECT_FALSE(frame->onWheel(where, 1.f, 0));
    frame->forget();
}

TEST_F(FrameTest, MouseLocationIsInTheFramesCoordinates)
{
    auto* frame = new CFrame(CRect(100, 50, 300, 250), window, &editor);
    // Relative to the frame's origin this is (50.9, 25.5), and the fractions are cut off, not
    // rounded, giving (50, 25).
    ZQSetMouseLocation(NSPoint{150.9, 75.5});
    CPoint where;
    EXPECT_TRUE(frame->getCurrentMouseLocation(where));
    EXPECT_EQ(CPoint(50, 25), where);
    frame->forget();
}

TEST_F(FrameTest, MouseButtonsAndModifiers)
{
    // Buttons count from 1, and an unknown one such as 9 gives no flag. Control with the left
    // button turns into the right button and is used up by that, while Shift stays. With the right
    // button already down, Control is kept as a modifier.
    struct Case {
        uint32_t button, modifiers;
        long buttons;
    } cases[] = {
        {0, 0, 0},
        {1, 0, kMouseLeft},
        {2, 0, kMouseRight},
        {3, 0, kMouseMiddle},
        {4, 0, kMouseButton4},
        {5, 0, kMouseButton5},
        {9, 0, 0},
        {0, cmdKey | shiftKey, kModCommand | kModShift},
        {0, optionKey | controlKey, kModOption | kModControl},
        {1, controlKey, kMouseRight},  // control-click is the secondary click
        {1, controlKey | shiftKey, kMouseRight | kModShift},
        {2, controlKey, kMouseRight | kModControl},
    };
    auto* frame = new CFrame(CRect(0, 0, 10, 10), window, &editor);
    for (const Case& c : cases) {
        ZQSetMouseButtonState(c.button);
        ZQSetKeyModifiers(c.modifiers);
        EXPECT_EQ(c.buttons, frame->getCurrentMouseButtons()) << c.button << " " << c.modifiers;
    }
    frame->forget();
}

TEST_F(FrameTest, EditorWorkIsPassedOn)
{
    auto* frame = new CFrame(CRect(0, 0, 10, 10), window, &editor);
    EXPECT_EQ(&editor, frame->getEditor());
    EXPECT_EQ(2, frame->getKnobMode());
    frame->doIdleStuff();
    EXPECT_EQ(1, editor.idles);
    frame->beginEdit(3);
    frame->endEdit(3);
    EXPECT_EQ((std::vector<long>{3, -3}), editor.edits);
    frame->forget();
}
