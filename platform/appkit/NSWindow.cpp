/*
 * Hosts a view tree without a real window: it paints the tree into a cairo image and turns input
 * events into calls on the view delegates. Mouse presses, hover and drags each remember the view
 * they concern and hold a reference to it, so that the closing call reaches the same view even if
 * the tree has changed meanwhile. The click, move and key helpers build events and pass them
 * through sendEvent, while sendDrag follows its own path.
 */
#include "NSWindow.h"

#include "PngFile.h"

#include <cairo.h>

#include <cmath>

// The view must not be null. The window takes its own reference, so the caller still has to
// release the one it got from create.
NSWindow::NSWindow(NSView* contentView) : content(contentView)
{
    content->retain();
}

NSWindow::~NSWindow()
{
    if (mouseDownView)
        mouseDownView->release();
    if (hoverView)
        hoverView->release();
    if (dragView)
        dragView->release();
    if (image)
        cairo_surface_destroy(image);
    content->release();
}

int NSWindow::width() const
{
    return image ? cairo_image_surface_get_width(image) : 0;
}

int NSWindow::height() const
{
    return image ? cairo_image_surface_get_height(image) : 0;
}

void NSWindow::ensureSurface()
{
    const int w = int(std::lround(content->frame().size.width));
    const int h = int(std::lround(content->frame().size.height));
    if (image && width() == w && height() == h)
        return;
    if (image)
        cairo_surface_destroy(image);
    // Cairo is asked for at least one pixel each way, so an empty frame still yields an image to
    // draw into. A new image starts fully transparent.
    image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w > 0 ? w : 1, h > 0 ? h : 1);
}

bool NSWindow::display()
{
    // Has to be worked out before ensureSurface, which makes the sizes agree. A replaced image has
    // lost its old contents, so a resize repaints the whole tree even when no view is marked.
    const bool resized = !image || width() != int(std::lround(content->frame().size.width)) ||
                         height() != int(std::lround(content->frame().size.height));
    ensureSurface();
    bool painted = resized;
    // Anything marked anywhere?
    struct Probe {
        static bool any(const NSView* v)
        {
            if (v->needsDisplay())
                return true;
            for (int i = 0; i < v->subviewCount(); ++i)
                if (any(v->subviewAt(i)))
                    return true;
            return false;
        }
    };
    painted = painted || Probe::any(content);
    if (painted)
        paintTree(content, resized);
    cairo_surface_flush(image);
    return painted;
}

void NSWindow::paintTree(NSView* view, bool everything)
{
    // The marks are taken even when everything is repainted; otherwise they would cause a needless
    // second paint on the next display.
    std::vector<NSRect> rects = view->takeDirtyRects();
    if (everything) {
        rects.clear();
        rects.push_back(NSMakeRect(0, 0, view->frame().size.width, view->frame().size.height));
    }
    if (view->delegate && !rects.empty()) {
        const NSRect origin = view->frameInWindow();
        cairo_t* cr = cairo_create(image);
        for (const NSRect& r : rects) {
            // Each rectangle gets its own save and restore, because cairo clips only ever shrink:
            // without it the second rectangle would be cut down to its overlap with the first, and
            // the translation would add up.
            cairo_save(cr);
            cairo_translate(cr, origin.origin.x, origin.origin.y);
            cairo_rectangle(cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
            cairo_clip(cr);
            view->delegate->drawRect(view, cr, r);
            cairo_restore(cr);
        }
        cairo_destroy(cr);
    }
    // Children are painted after their superview and in list order, so the last added ends up on
    // top, matching the order hitTest searches.
    for (int i = 0; i < view->subviewCount(); ++i)
        paintTree(view->subviewAt(i), everything);
}

uint32_t NSWindow::pixel(int x, int y) const
{
    if (!image || x < 0 || y < 0 || x >= width() || y >= height())
        return 0;
    // Cairo may hold back drawing, so it is flushed before the memory is read directly.
    cairo_surface_flush(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    // The stride counts bytes, so the row is found on the byte pointer before the cast. With a
    // stride of 400, pixel (3, 2) lies at byte 800 + 12. The value is ARGB with the colours
    // premultiplied by alpha.
    return reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride))[x];
}

bool NSWindow::writePNG(const std::string& path, std::string& why) const
{
    return imagefile::writePng(image, path, why);
}

// The old view hears of the exit before the new one hears of the entry, and both get a copy of the
// triggering event with only the type changed. Staying on the same view sends nothing.
void NSWindow::setHover(NSView* view, const NSEvent& event)
{
    if (view == hoverView)
        return;
    NSView* old = hoverView;
    // Cleared before the callback, while the reference in old keeps the view alive until its exit
    // call has returned.
    hoverView = nullptr;
    if (old && old->delegate) {
        NSEvent exited = event;
        exited.type = NSEvent::MouseExited;
        old->delegate->mouseExited(old, exited);
    }
    if (old)
        old->release();
    hoverView = view;
    if (hoverView)
        hoverView->retain();
    if (hoverView && hoverView->delegate) {
        NSEvent entered = event;
        entered.type = NSEvent::MouseEntered;
        hoverView->delegate->mouseEntered(hoverView, entered);
    }
}

void NSWindow::sendEvent(const NSEvent& event)
{
    // Set before any delegate runs, so that code asking for the mouse location outside the event
    // sees this event's position.
    ZQSetMouseLocation(event.locationInWindow);
    switch (event.type) {
    case NSEvent::LeftMouseDown:
    case NSEvent::RightMouseDown:
    case NSEvent::OtherMouseDown: {
        // Button numbers start at 0 but the state uses 0 for no button, so primary 0 becomes 1 and
        // middle 2 becomes 3.
        ZQSetMouseButtonState(uint32_t(event.buttonNumber + 1));
        NSView* target = content->hitTest(event.locationInWindow);
        if (mouseDownView)
            mouseDownView->release();
        mouseDownView = target;
        if (target) {
            target->retain();
            if (target->delegate)
                target->delegate->mouseDown(target, event);
        }
        break;
    }
    case NSEvent::LeftMouseUp:
    case NSEvent::RightMouseUp:
    case NSEvent::OtherMouseUp: {
        ZQSetMouseButtonState(0);
        // The release goes to the view that took the press, wherever the pointer is now. The
        // member is cleared first and the reference dropped only after the callback, so the view
        // lives through its own mouseUp.
        NSView* target = mouseDownView;
        mouseDownView = nullptr;
        if (target) {
            if (target->delegate)
                target->delegate->mouseUp(target, event);
            target->release();
        }
        break;
    }
    case NSEvent::LeftMouseDragged:
    case NSEvent::RightMouseDragged:
    case NSEvent::OtherMouseDragged:
        // Drags also stay with the pressed view, even outside its frame; without one they are
        // dropped. Hover is left as it was until the next plain move.
        if (mouseDownView && mouseDownView->delegate)
            mouseDownView->delegate->mouseMoved(mouseDownView, event);
        break;
    case NSEvent::MouseMoved: {
        NSView* target = content->hitTest(event.locationInWindow);
        // Hover is updated first, so a view gets mouseEntered before its first mouseMoved.
        setHover(target, event);
        if (target && target->delegate)
            target->delegate->mouseMoved(target, event);
        break;
    }
    case NSEvent::MouseExited:
        setHover(nullptr, event);
        break;
    case NSEvent::ScrollWheel: {
        NSView* target = content->hitTest(event.locationInWindow);
        if (target && target->delegate)
            target->delegate->scrollWheel(target, event);
        break;
    }
    case NSEvent::KeyDown:
    case NSEvent::KeyUp: {
        // Keys ignore the pointer and go to the first responder alone; if it does not take the
        // key, no superview is tried.
        NSView* target = content->firstResponder();
        if (target && target->delegate) {
            if (event.type == NSEvent::KeyDown)
                target->delegate->keyDown(target, event);
            else
                target->delegate->keyUp(target, event);
        }
        break;
    }
    default:
        break;
    }
}

void NSWindow::click(double x, double y, int button, uint32_t modifiers, int clickCount)
{
    NSEvent e;
    e.locationInWindow.x = x;
    e.locationInWindow.y = y;
    e.buttonNumber = button;
    e.modifierFlags = modifiers;
    e.clickCount = clickCount;
    // Buttons 0 and 1 have their own event types and all others share the OtherMouse ones, where
    // buttonNumber tells them apart.
    e.type = button == 0 ? NSEvent::LeftMouseDown : button == 1 ? NSEvent::RightMouseDown : NSEvent::OtherMouseDown;
    sendEvent(e);
    e.type = button == 0 ? NSEvent::LeftMouseUp : button == 1 ? NSEvent::RightMouseUp : NSEvent::OtherMouseUp;
    sendEvent(e);
}

void NSWindow::moveMouse(double x, double y, uint32_t modifiers)
{
    NSEvent e;
    // A move counts as a drag while a pressed view is held. Since click also sends the release, a
    // drag must start with a down event given to sendEvent. The left type serves for every button,
    // as sendEvent treats the three drag types alike.
    e.type = mouseDownView ? NSEvent::LeftMouseDragged : NSEvent::MouseMoved;
    e.locationInWindow.x = x;
    e.locationInWindow.y = y;
    e.modifierFlags = modifiers;
    sendEvent(e);
}

void NSWindow::key(uint16_t character, uint16_t keyCode, uint32_t modifiers)
{
    NSEvent e;
    e.type = NSEvent::KeyDown;
    e.charactersIgnoringModifiers.push_back(character);
    e.keyCode = keyCode;
    e.modifierFlags = modifiers;
    sendEvent(e);
    e.type = NSEvent::KeyUp;
    sendEvent(e);
}

// Compares the view under the pointer with the one that last had the drag, and sends exit and
// entry when they differ. The result is the delegate's operation, except for a drop, which gives 1
// when taken and 0 when not.
uint32_t NSWindow::sendDrag(DragPhase phase, const NSPoint& location, const NSPasteboard& pasteboard)
{
    ZQSetMouseLocation(location);
    // An exit counts as having no target, so it takes the same path as moving off every view.
    NSView* target = phase == DragExited ? nullptr : content->hitTest(location);
    if (target != dragView) {
        if (dragView) {
            if (dragView->delegate)
                dragView->delegate->draggingExited(dragView, pasteboard);
            dragView->release();
        }
        dragView = target;
        if (!dragView)
            return NSDragOperationNone;
        dragView->retain();
        // Arriving on a view sends draggingEntered alone, and draggingUpdated follows from the
        // next call. A drop straight onto a new view is announced with draggingEntered and then
        // goes on to the drop below.
        if (phase != DragPerform)
            return dragView->delegate ? dragView->delegate->draggingEntered(dragView, pasteboard)
                                      : NSDragOperationNone;
        if (dragView->delegate)
            dragView->delegate->draggingEntered(dragView, pasteboard);
    }
    if (!dragView)
        return NSDragOperationNone;
    if (phase == DragPerform) {
        NSView* view = dragView;
        // A drop ends the drag, so the view is forgotten before the callback and gets no
        // draggingExited afterwards. The next drag over it starts with draggingEntered again.
        dragView = nullptr;
        const bool taken = view->delegate && view->delegate->performDragOperation(view, pasteboard);
        view->release();
        return taken ? 1 : 0;
    }
    return dragView->delegate ? dragView->delegate->draggingUpdated(dragView, pasteboard) : NSDragOperationNone;
}
