/*
 * Joins a native view to a frame in both directions. HostView, the view's delegate, finds the
 * frame in the view's owner field, turns native events into toolkit points, button flags and key
 * codes, and reports back whether the frame handled them where the native call expects an answer.
 * Creating a view sets the owner and the delegate, and destroying it clears both; without an owner
 * the handlers do nothing or refuse. A drag shares one static container from entry until exit or
 * drop. The remaining functions resize, invalidate and query the view or set the cursor.
 */
#include "gui/cocoa/nsviewglue.h"

#include "gui/cbitmap.h"
#include "gui/cdrawcontext.h"
#include "gui/cframe.h"
#include "gui/cocoa/cocoadragcontainer.h"

#include "NSView.h"

#include <cmath>

namespace QPXGUI {

namespace {

NSRect toNSRect(const CRect& r)
{
    return NSMakeRect(double(r.left), double(r.top), double(r.width()), double(r.height()));
}

// Origin and size are truncated separately, so the right edge can differ from the truncated sum: x
// 10.6 with width 20.7 gives 10 to 30, although the exact edge is 31.3.
CRect toCRect(const NSRect& r)
{
    const CCoord x = CCoord(std::trunc(r.origin.x)), y = CCoord(std::trunc(r.origin.y));
    return CRect(x, y, x + CCoord(std::trunc(r.size.width)), y + CCoord(std::trunc(r.size.height)));
}

long modifiersFromFlags(uint32_t flags)
{
    long buttons = 0;
    if (flags & NSEvent::ShiftKeyMask)
        buttons |= kModShift;
    if (flags & NSEvent::CommandKeyMask)
        buttons |= kModCommand;
    if (flags & NSEvent::AlternateKeyMask)
        buttons |= kModOption;
    if (flags & NSEvent::ControlKeyMask)
        buttons |= kModControl;
    return buttons;
}

// Combines the button with the modifier keys. Button numbers above 4 add no button flag.
long buttonsFromEvent(const NSEvent& e)
{
    long buttons = 0;
    // A plain move has no button down, but a button number of 0 would read as the left one, so
    // moves skip this step.
    if (e.type != NSEvent::MouseMoved) {
        switch (e.buttonNumber) {
        case 0: buttons = kMouseLeft; break;
        case 1: buttons = kMouseRight; break;
        case 2: buttons = kMouseMiddle; break;
        case 3: buttons = kMouseButton4; break;
        case 4: buttons = kMouseButton5; break;
        default: break;
        }
    }
    return buttons | modifiersFromFlags(e.modifierFlags);
}

// Truncation goes toward zero, so -0.4 becomes 0 just as 0.4 does.
CPoint pointInView(const NSView* view, const NSPoint& windowPoint)
{
    const NSPoint p = view->convertPointFromWindow(windowPoint);
    return CPoint(CCoord(std::trunc(p.x)), CCoord(std::trunc(p.y)));
}

// The frame's native view: paints the frame and hands it the input.
class HostView : public NSViewDelegate {
public:
    static CFrame* frameOf(const NSView* view) { return static_cast<CFrame*>(view->owner); }

    void drawRect(NSView* view, _cairo* cr, const NSRect& rect) override
    {
        CFrame* frame = frameOf(view);
        if (!frame)
            return;
        // The context lasts for this one paint; forget() below gives up the reference created
        // here.
        auto* context = new CDrawContext(frame, cr, nullptr);
        frame->drawRect(context, toCRect(rect));
        context->forget();
    }

    // Answers in order of precedence: a transparent frame is never opaque, a background bitmap
    // then decides by its own alpha, and only without one does the background colour count.
    bool isOpaque(const NSView* view) const override
    {
        CFrame* frame = frameOf(view);
        if (!frame)
            return false;
        if (frame->getTransparency())
            return false;
        if (CBitmap* bg = frame->getBackground())
            return bg->getNoAlpha();
        return frame->getBackgroundColor().alpha == 255;
    }

    bool mouseDown(NSView* view, const NSEvent& e) override
    {
        CFrame* frame = frameOf(view);
        if (!frame)
            return false;
        long buttons = buttonsFromEvent(e);
        // Any count above 1 sets the flag, so the third click of a quick series also arrives as a
        // double click.
        if (e.clickCount > 1)
            buttons |= kMouseDoubleClick;
        // The view takes the keyboard before the frame sees the click, so a focus change made
        // while handling the click comes last and stays in effect.
        view->makeFirstResponder(view);
        CPoint where = pointInView(view, e.locationInWindow);
        return frame->onMouseDown(where, buttons) == kMouseEventHandled;
    }

    bool mouseUp(NSView* view, const NSEvent& e) override
    {
        CFrame* frame = frameOf(view);
        if (!frame)
            return false;
        CPoint where = pointInView(view, e.locationInWindow);
        return frame->onMouseUp(where, buttonsFromEvent(e)) == kMouseEventHandled;
    }

    bool mouseMoved(NSView* view, const NSEvent& e) override
    {
        CFrame* frame = frameOf(view);
        if (!frame)
            return false;
        CPoint where = pointInView(view, e.locationInWindow);
        return frame->onMouseMoved(where, buttonsFromEvent(e)) == kMouseEventHandled;
    }

    void mouseExited(NSView* view, const NSEvent& e) override
    {
        CFrame* frame = frameOf(view);
        if (!frame)
            return;
        CPoint where = pointInView(view, ZQGetMouseLocation());
        frame->onMouseExited(where, buttonsFromEvent(e));
    }

    // Each axis is sent as its own wheel event: a diagonal scroll makes two calls, horizontal
    // first, and an axis with no movement makes none.
    void scrollWheel(NSView* view, const NSEvent& e) override
    {
        CFrame* frame = frameOf(view);
        if (!frame)
            return;
        const long buttons = modifiersFromFlags(e.modifierFlags);
        const CPoint where = pointInView(view, e.locationInWindow);
        if (e.deltaX != 0)
            frame->onWheel(where, kMouseWheelHorizontal, float(e.deltaX), buttons);
        if (e.deltaY != 0)
            frame->onWheel(where, kMouseWheelVertical, float(e.deltaY), buttons);
    }

    bool keyDown(NSView* view, const NSEvent& e) override
    {
        CFrame* frame = frameOf(view);
        if (!frame)
            return false;
        QpxKeyCode key = CreateQpxKeyCodeFromNSEvent(e);
        return frame->onKeyDown(key) == kKeyHandled;
    }

    bool keyUp(NSView* view, const NSEvent& e) override
    {
        CFrame* frame = frameOf(view);
        if (!frame)
            return false;
        QpxKeyCode key = CreateQpxKeyCodeFromNSEvent(e);
        return frame->onKeyUp(key) == kKeyHandled;
    }

    // Drags, with one current container for the process.
    uint32_t draggingEntered(NSView* view, const NSPasteboard& pasteboard) override
    {
        CFrame* frame = frameOf(view);
        if (!frame)
            return NSDragOperationNone;
        // Releases a container left over from a drag that got neither an exit nor a drop; the
        // assignment below would otherwise lose it.
        endDrag();
        currentDrag = new CocoaDragContainer(pasteboard);
        // Set before the frame hears of the drag, so a view that accepts it can replace this
        // cursor in its own handler.
        nsViewSetMouseCursor(kCursorNotAllowed);
        frame->onDragEnter(currentDrag, mouseIn(view));
        return NSDragOperationGeneric;
    }

    uint32_t draggingUpdated(NSView* view, const NSPasteboard&) override
    {
        CFrame* frame = frameOf(view);
        // Uses the container made on entry and ignores the pasteboard passed in. Without a
        // container there was no accepted entry, so the move is refused.
        if (!frame || !currentDrag)
            return NSDragOperationNone;
        frame->onDragMove(currentDrag, mouseIn(view));
        return NSDragOperationGeneric;
    }

    void draggingExited(NSView* view, const NSPasteboard&) override
    {
        CFrame* frame = frameOf(view);
        if (!frame || !currentDrag)
            return;
        // The frame needs the container for this call, so it is released last. Resetting the
        // cursor after the call overrides whatever the views had set.
        frame->onDragLeave(currentDrag, mouseIn(view));
        nsViewSetMouseCursor(kCursorDefault);
        endDrag();
    }

    bool performDragOperation(NSView* view, const NSPasteboard&) override
    {
        CFrame* frame = frameOf(view);
        if (!frame || !currentDrag)
            return false;
        // The answer is kept in a local because the container is released before returning.
        const bool taken = frame->onDrop(currentDrag, mouseIn(view));
        nsViewSetMouseCursor(kCursorDefault);
        endDrag();
        return taken;
    }

private:
    // The drag handlers receive no event with a position, so the point comes from the window's
    // current pointer state.
    static CPoint mouseIn(NSView* view)
    {
        CPoint where(0, 0);
        nsViewGetCurrentMouseLocation(view, where);
        return where;
    }
    static void endDrag()
    {
        if (currentDrag)
            currentDrag->forget();
        currentDrag = nullptr;
    }
    static CocoaDragContainer* currentDrag;
};

CocoaDragContainer* HostView::currentDrag = nullptr;

} // namespace

// With a parent, the parent's reference keeps the view alive; without one, the reference from
// creation stays with the caller. destroyNSView() deals with both cases.
void* createNSView(CFrame* frame, void* parentView, const CRect& rect)
{
    NSView* view = NSView::create(toNSRect(rect));
    view->owner = frame;
    view->delegate = new HostView;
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
    // Owner and delegate are cleared before the view leaves its superview, so callbacks during the
    // removal cannot reach the frame or the deleted delegate.
    v->owner = nullptr;
    delete v->delegate;
    v->delegate = nullptr;
    // Inside a superview, the removal drops the parent's reference. Otherwise the reference from
    // creation is still held and is released directly.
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
    *rect = toCRect(static_cast<NSView*>(view)->frame());
}

void invalidNSViewRect(void* view, const CRect& rect)
{
    if (view)
        static_cast<NSView*>(view)->setNeedsDisplayInRect(toNSRect(rect));
}

void nsViewScrollRect(void* view, const CRect& rect, const CPoint&)
{
    invalidNSViewRect(view, rect);
}

bool nsViewGetCurrentMouseLocation(void* view, CPoint& point)
{
    // The view is used without a test, so callers must pass one that exists.
    auto* v = static_cast<NSView*>(view);
    point = pointInView(v, v->mouseLocationOutsideOfEventStream());
    return true;
}

// Types not listed, kCursorDefault among them, give the arrow.
void nsViewSetMouseCursor(int32_t type)
{
    switch (type) {
    case kCursorHSize: ZQSetCursor(NSCursorResizeLeftRight); break;
    case kCursorVSize: ZQSetCursor(NSCursorResizeUpDown); break;
    case kCursorSizeAll: ZQSetCursor(NSCursorCrosshair); break;
    case kCursorCopy: ZQSetCursor(NSCursorDragCopy); break;
    case kCursorNotAllowed: ZQSetCursor(NSCursorOperationNotAllowed); break;
    case kCursorHand: ZQSetCursor(NSCursorOpenHand); break;
    default: ZQSetCursor(NSCursorArrow); break;
    }
}

// Fills the virtual key or the character only when the event carries exactly one character;
// otherwise just the modifiers are set. The character is looked up first and the hardware key code
// second.
QpxKeyCode CreateQpxKeyCodeFromNSEvent(const NSEvent& e)
{
    QpxKeyCode key;
    if (e.charactersIgnoringModifiers.size() == 1) {
        const uint16_t c = e.charactersIgnoringModifiers[0];
        uint8_t virt = 0;
        switch (c) {
        case 8: case 127: virt = VKEY_BACK; break;
        // 25 is the back-tab character that Shift+Tab produces. Both map to the same key, so the
        // direction has to be read from the shift modifier.
        case 9: case 25: virt = VKEY_TAB; break;
        case 13: virt = VKEY_RETURN; break;
        case 27: virt = VKEY_ESCAPE; break;
        case 32: virt = VKEY_SPACE; break;
        case 0xF700: virt = VKEY_UP; break;
        case 0xF701: virt = VKEY_DOWN; break;
        case 0xF702: virt = VKEY_LEFT; break;
        case 0xF703: virt = VKEY_RIGHT; break;
        case 0xF727: virt = VKEY_INSERT; break;
        case 0xF728: virt = VKEY_DELETE; break;
        case 0xF729: virt = VKEY_HOME; break;
        case 0xF72B: virt = VKEY_END; break;
        case 0xF72C: virt = VKEY_PAGEUP; break;
        case 0xF72D: virt = VKEY_PAGEDOWN; break;
        case 0xF730: virt = VKEY_PAUSE; break;
        case 0xF738: virt = VKEY_PRINT; break;
        case 0xF739: virt = VKEY_CLEAR; break;
        case 0xF740: virt = VKEY_NEXT; break;
        case 0xF741: virt = VKEY_SELECT; break;
        case 0xF746: virt = VKEY_HELP; break;
        default:
            // Relies on the F-key constants being consecutive: 0xF706 is 2 past the start and
            // gives F3, and 0xF70F gives F12.
            if (c >= 0xF704 && c <= 0xF70F)
                virt = uint8_t(VKEY_F1 + (c - 0xF704));
            break;
        }
        // Keypad keys send ordinary characters such as "5", so only the hardware key code tells
        // them from the main keys.
        if (!virt) {
            switch (e.keyCode) {
            case 0x41: virt = VKEY_DECIMAL; break;
            case 0x43: virt = VKEY_MULTIPLY; break;
            case 0x45: virt = VKEY_ADD; break;
            case 0x4B: virt = VKEY_DIVIDE; break;
            case 0x4C: virt = VKEY_ENTER; break;
            case 0x4E: virt = VKEY_SUBTRACT; break;
            // Keypad 8 and 9 are listed singly because the codes skip 0x5A. The run below covers 0
            // to 7, so 0x57 gives 0x57 - 0x52 = 5.
            case 0x5B: virt = VKEY_NUMPAD8; break;
            case 0x5C: virt = VKEY_NUMPAD9; break;
            default:
                if (e.keyCode >= 0x52 && e.keyCode <= 0x59)
                    virt = uint8_t(VKEY_NUMPAD0 + (e.keyCode - 0x52));
                break;
            }
        }
        key.virt = virt;
        // A recognised key leaves the character at 0: Escape sets only the virtual key, while "a"
        // sets only the character, 97.
        key.character = virt ? 0 : c;
    }
    if (e.modifierFlags & NSEvent::ShiftKeyMask)
        key.modifier |= MODIFIER_SHIFT;
    if (e.modifierFlags & NSEvent::AlternateKeyMask)
        key.modifier |= MODIFIER_ALTERNATE;
    if (e.modifierFlags & NSEvent::CommandKeyMask)
        key.modifier |= MODIFIER_COMMAND;
    if (e.modifierFlags & NSEvent::ControlKeyMask)
        key.modifier |= MODIFIER_CONTROL;
    return key;
}

} // namespace QPXGUI
