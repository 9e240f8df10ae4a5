// The native view stand-in the frame lives in.
#include "NSView.h"

#include <gtest/gtest.h>

// Checks the view tree: who holds a view, how points pass from the window to a nested view, and
// how areas to redraw pile up. create() gives the caller a reference and addSubview() adds one of
// the parent's, so each test releases what it created.
TEST(NativeView, SubviewsAreHeldAndMoved)
{
    NSView* window = NSView::create(NSMakeRect(0, 0, 500, 400));
    NSView* other = NSView::create(NSMakeRect(0, 0, 10, 10));
    NSView* child = NSView::create(NSMakeRect(10, 20, 100, 50));
    window->addSubview(child);
    child->release();  // the window holds it now
    EXPECT_EQ(window, child->superview());
    other->addSubview(child);  // moved, still alive
    EXPECT_EQ(0, window->subviewCount());
    EXPECT_EQ(other, child->superview());
    child->addSubview(other);  // a view cannot hold its ancestor
    EXPECT_EQ(0, child->subviewCount());
    // The parent's reference is the last one, and removal gives it up; without this the next check
    // would touch a destroyed view.
    child->retain();
    child->removeFromSuperview();
    EXPECT_EQ(nullptr, child->superview());
    child->release();
    window->release();
    other->release();
}

TEST(NativeView, WindowPointsConvertThroughEveryFrame)
{
    NSView* window = NSView::create(NSMakeRect(0, 0, 500, 400));
    NSView* outer = NSView::create(NSMakeRect(10, 20, 300, 300));
    NSView* inner = NSView::create(NSMakeRect(5, 6, 100, 100));
    window->addSubview(outer);
    outer->addSubview(inner);
    EXPECT_EQ(window, inner->windowView());
    NSPoint p = inner->convertPointFromWindow(NSPoint{100, 100});
    // The origins are subtracted along the way: 100 - 10 - 5 = 85 and 100 - 20 - 6 = 74.
    EXPECT_EQ(85, p.x);
    EXPECT_EQ(74, p.y);
    ZQSetMouseLocation(NSPoint{30, 40});
    EXPECT_EQ(30, inner->mouseLocationOutsideOfEventStream().x);
    inner->release();
    outer->release();
    window->release();
}

TEST(NativeView, DisplayRectanglesAreCollectedUntilTaken)
{
    NSView* view = NSView::create(NSMakeRect(0, 0, 50, 50));
    EXPECT_FALSE(view->needsDisplay());
    view->setNeedsDisplayInRect(NSMakeRect(1, 2, 3, 4));
    view->setNeedsDisplayInRect(NSMakeRect(0, 0, 0, 5));  // empty: ignored
    EXPECT_TRUE(view->needsDisplay());
    // Taking the rectangles also empties the list.
    auto rects = view->takeDirtyRects();
    ASSERT_EQ(1u, rects.size());
    EXPECT_EQ(3, rects[0].size.width);
    EXPECT_FALSE(view->needsDisplay());
    view->release();
}
