/*
 * Keeps a reference-counted tree of views and the pointer and keyboard state that goes with it. A
 * superview holds one reference per child while the child's parent pointer is plain, so attaching
 * and detaching must change both together. Coordinate conversion and hit testing walk the parent
 * links up to the root, which also stores the first responder.
 */
#include "NSView.h"

#include <algorithm>
#include <atomic>

namespace {

NSPoint mouseLocation;
std::atomic<uint32_t> buttonState{0};
std::atomic<uint32_t> keyModifiers{0};

}  // namespace

NSView* NSView::create(const NSRect& frame)
{
    return new NSView(frame);
}

NSView::~NSView()
{
    // A child that someone else still references outlives this view, so its parent link is cleared
    // before the release and it becomes the root of its own tree.
    for (NSView* child : children) {
        child->parent = nullptr;
        child->release();
    }
}

void NSView::retain()
{
    ++refCount;
}

void NSView::release()
{
    if (--refCount == 0)
        delete this;
}

const NSView* NSView::windowView() const
{
    const NSView* v = this;
    while (v->parent)
        v = v->parent;
    return v;
}

NSView* NSView::subviewAt(int index) const
{
    return index >= 0 && index < int(children.size()) ? children[size_t(index)] : nullptr;
}

void NSView::addSubview(NSView* view)
{
    if (!view || view == this || view->parent == this)
        return;
    for (const NSView* v = this; v; v = v->parent)
        if (v == view)
            return;  // a view cannot hold its own ancestor
    // The new reference comes first: removal drops the old superview's reference, which may be the
    // last one and would delete the view before it is attached here.
    view->retain();
    view->removeFromSuperview();
    view->parent = this;
    children.push_back(view);
}

void NSView::removeFromSuperview()
{
    if (!parent)
        return;
    // The root must be found while the parent link is still set. If the responder is this view or
    // lies below it, walking up from the responder reaches this view, and the root forgets it; the
    // responder pointer holds no reference.
    NSView* root = const_cast<NSView*>(windowView());
    for (NSView* r = root->responder; r; r = r->parent)
        if (r == this) {
            root->responder = nullptr;
            break;
        }
    auto& siblings = parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent = nullptr;
    // Drops the superview's reference, which may delete this view, so no member may be touched
    // afterwards.
    release();
}

void NSView::setNeedsDisplayInRect(const NSRect& rect)
{
    if (rect.size.width > 0 && rect.size.height > 0)
        dirty.push_back(rect);
}

std::vector<NSRect> NSView::takeDirtyRects()
{
    std::vector<NSRect> out;
    // Swapping empties the list before the caller paints, so a rectangle marked during painting
    // waits for the next call.
    out.swap(dirty);
    return out;
}

NSPoint NSView::convertPointFromWindow(const NSPoint& point) const
{
    NSPoint p = point;
    // Stops before the root, whose own origin does not count in window coordinates. With a parent
    // at (10, 20) under the root and this view at (5, 5) in it, window point (30, 40) becomes (15,
    // 15).
    for (const NSView* v = this; v->parent; v = v->parent) {
        p.x -= v->frameRect.origin.x;
        p.y -= v->frameRect.origin.y;
    }
    return p;
}

NSPoint NSView::mouseLocationOutsideOfEventStream() const
{
    return mouseLocation;
}

void ZQSetMouseLocation(const NSPoint& windowLocation)
{
    mouseLocation = windowLocation;
}

NSPoint ZQGetMouseLocation()
{
    return mouseLocation;
}

void ZQSetMouseButtonState(uint32_t state)
{
    buttonState = state;
}

uint32_t GetCurrentButtonState()
{
    return buttonState;
}

void ZQSetKeyModifiers(uint32_t modifiers)
{
    keyModifiers = modifiers;
}

uint32_t GetCurrentKeyModifiers()
{
    return keyModifiers;
}

NSRect NSView::frameInWindow() const
{
    NSRect r = NSMakeRect(0, 0, frameRect.size.width, frameRect.size.height);
    for (const NSView* v = this; v->parent; v = v->parent) {
        r.origin.x += v->frameRect.origin.x;
        r.origin.y += v->frameRect.origin.y;
    }
    return r;
}

// Children are asked before this view's own bounds are tested, so a child reaching outside its
// superview can still be hit. A view without a delegate is passed over, but its children are not.
NSView* NSView::hitTest(const NSPoint& windowPoint)
{
    // Front-most (last added) subviews first.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (NSView* hit = (*it)->hitTest(windowPoint))
            return hit;
    if (!delegate)
        return nullptr;
    const NSRect r = frameInWindow();
    // The right and bottom edges are outside: a view at x 10 with width 20 takes 10 up to but not
    // including 30, so adjoining views never share a point.
    if (windowPoint.x >= r.origin.x && windowPoint.x < r.origin.x + r.size.width && windowPoint.y >= r.origin.y &&
        windowPoint.y < r.origin.y + r.size.height)
        return this;
    return nullptr;
}

void NSView::makeFirstResponder(NSView* view)
{
    const_cast<NSView*>(windowView())->responder = view;
}

NSView* NSView::firstResponder() const
{
    return windowView()->responder;
}

namespace {
std::atomic<int32_t> currentCursor{NSCursorArrow};
}  // namespace

void ZQSetCursor(NSCursorKind cursor)
{
    currentCursor = cursor;
}

NSCursorKind ZQGetCursor()
{
    return NSCursorKind(currentCursor.load());
}

namespace {
struct PendingWarp {
    const NSView* window = nullptr;
    NSPoint location;
};
// One slot for the whole process: a later warp replaces one not yet taken, even for another
// window. The window pointer is only compared, never followed.
PendingWarp pendingWarp;
std::atomic<int32_t> hideCount{0};
}  // namespace

void ZQWarpMouse(const NSView* view, const NSPoint& windowLocation)
{
    if (!view)
        return;
    mouseLocation = windowLocation;
    pendingWarp.window = view->windowView();
    pendingWarp.location = windowLocation;
}

bool ZQTakeMouseWarp(const NSView* window, NSPoint& windowLocation)
{
    if (!window || pendingWarp.window != window)
        return false;
    windowLocation = pendingWarp.location;
    pendingWarp.window = nullptr;
    return true;
}

void ZQHideCursor()
{
    ++hideCount;
}

void ZQShowCursor()
{
    --hideCount;
}

int32_t ZQCursorHideCount()
{
    return hideCount;
}
