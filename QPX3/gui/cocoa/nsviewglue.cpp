#include "gui/cocoa/nsviewglue.h"

#include "NSView.h"

#include <cmath>

namespace QPXGUI {

namespace {

NSRect toNSRect(const CRect& r)
{
    return NSMakeRect(double(r.left), double(r.top), double(r.width()), double(r.height()));
}

} // namespace

void* createNSView(CFrame* frame, void* parentView, const CRect& rect)
{
    NSView* view = NSView::create(toNSRect(rect));
    view->owner = frame;
    if (parentView) {
        static_cast<NSView*>(parentView)->addSubview(view);
        view->release();  // the parent holds it now
    }
    return view;
}

void destroyNSView(void* view)
{
    if (!view)
        return;
    auto* v = static_cast<NSView*>(view);
    v->owner = nullptr;
    if (v->superview())
        v->removeFromSuperview();
    else
        v->release();
}

void resizeNSView(void* view, const CRect& rect)
{
    if (!view)
        return;
    auto* v = static_cast<NSView*>(view);
    const uint64_t mask = v->autoresizingMask();
    v->setAutoresizingMask(0);
    v->setFrame(toNSRect(rect));
    v->setAutoresizingMask(mask);
}

void getSizeOfNSView(void* view, CRect* rect)
{
    if (!view || !rect)
        return;
    const NSRect f = static_cast<NSView*>(view)->frame();
    rect->left = CCoord(std::trunc(f.origin.x));
    rect->top = CCoord(std::trunc(f.origin.y));
    rect->right = rect->left + CCoord(std::trunc(f.size.width));
    rect->bottom = rect->top + CCoord(std::trunc(f.size.height));
}

void invalidNSViewRect(void* view, const CRect& rect)
{
    if (view)
        static_cast<NSView*>(view)->setNeedsDisplayInRect(toNSRect(rect));
}

bool nsViewGetCurrentMouseLocation(void* view, CPoint& point)
{
    auto* v = static_cast<NSView*>(view);
    const NSPoint p = v->convertPointFromWindow(v->mouseLocationOutsideOfEventStream());
    point.h = CCoord(std::trunc(p.x));
    point.v = CCoord(std::trunc(p.y));
    return true;
}

} // namespace QPXGUI
