// The toolkit's native view glue: the frame's own native view inside the
// host's parent view (painting and input through its delegate), key
// translation, cursor and the native pointer state.
#pragma once

#include "gui/cevents.h"
#include "gui/cgeometry.h"

struct NSEvent;

namespace QPXGUI {

class CFrame;

// A new native view for the frame, added to the parent view (when given).
void* createNSView(CFrame* frame, void* parentView, const CRect& rect);
// Takes the view out of its superview and releases it.
void destroyNSView(void* view);
// Sets the view's frame rectangle, with autoresizing held off meanwhile.
void resizeNSView(void* view, const CRect& rect);
// The view's frame, each coordinate truncated to an integer.
void getSizeOfNSView(void* view, CRect* rect);
void invalidNSViewRect(void* view, const CRect& rect);
// Scrolls by redrawing: the whole rectangle is marked.
void nsViewScrollRect(void* view, const CRect& rect, const CPoint& distance);
// The window's mouse location outside the event stream, in the view's
// coordinates, each coordinate truncated; true.
bool nsViewGetCurrentMouseLocation(void* view, CPoint& point);
void nsViewSetMouseCursor(int32_t type);
// A key event as the toolkit's key record.
QpxKeyCode CreateQpxKeyCodeFromNSEvent(const NSEvent& event);

} // namespace QPXGUI
