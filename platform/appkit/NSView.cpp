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
    view->retain();
    view->removeFromSuperview();
    view->parent = this;
    children.push_back(view);
}

void NSView::removeFromSuperview()
{
    if (!parent)
        return;
    auto& siblings = parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent = nullptr;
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
    out.swap(dirty);
    return out;
}

NSPoint NSView::convertPointFromWindow(const NSPoint& point) const
{
    NSPoint p = point;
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
