/*
 * Joins a tree of views to one native view: pointer, wheel and key events go down to the views,
 * invalid rectangles go out to the native view, and painting uses a reference-counted draw
 * context. While a modal view is set, it takes presses, moves and wheel in place of its siblings.
 * The hover, focus and modal pointers refer to views in the tree, so removal has to clear them.
 * setFocusView tells the containers above both the old and the new view, and Tab climbs from the
 * focused view to find the next.
 */
#include "gui/cframe.h"

#include "gui/cdrawcontext.h"
#include "gui/cocoa/nsviewglue.h"
#include "gui/qpxguieditorinterface.h"

#include "NSView.h"

#include <chrono>
#include <cstring>

namespace QPXGUI {

namespace {

// setFocusView does not nest (process wide).
bool gInSetFocusView = false;

// Climbs from the view's parent and stops before the frame, so a direct child of the frame sends
// nothing.
void sendToContainersAbove(CView* view, CFrame* frame, const char* message)
{
    for (CView* p = view->getParentView(); p && p != frame; p = p->getParentView())
        p->notify(view, message);
}

} // namespace

CFrame::CFrame(const CRect& rect, void* parent, QPXGUIEditorInterface* ed)
    : CViewContainer(rect, nullptr, nullptr), editor(ed), parentView(parent)
{
    pParentFrame = this;
    bIsAttached = true;
    if (parentView) {
        // The native view is made with the rectangle in the parent's coordinates, so size may move
        // to the origin only after this call: (10, 20, 110, 70) then becomes (0, 0, 100, 50).
        nsView = createNSView(this, parentView, size);
        size = CRect(0, 0, rect.width(), rect.height());
        mouseableArea = size;
        setDropActive(true);
    }
}

// The order matters: the modal view leaves first, the draw context is dropped next, and the
// children are released while the native view still exists.
CFrame::~CFrame()
{
    // A tooltip window still showing (or fading) goes with its frame.
    CBaseObject* tooltip = nullptr;
    int64_t n = 0;
    if (getAttribute(kCFrameTooltipWindowAttribute, sizeof(tooltip), &tooltip, n) && n == sizeof(tooltip) && tooltip)
        tooltip->forget();
    // Passing false keeps the modal view's reference with its owner; removeAll(true) below would
    // otherwise release it with the other children.
    if (modalView)
        removeView(modalView, false);
    if (nsView)
        setCursor(kCursorDefault);
    setDropActive(false);
    if (pFrameContext)
        pFrameContext->forget();
    pFrameContext = nullptr;
    pParentFrame = nullptr;
    modalView = focusView = mouseOverView = nullptr;
    removeAll(true);
    destroyNSView(nsView);
    nsView = nullptr;
}

// Tries its own name, then the base class, so a frame also answers to the names its bases accept.
bool CFrame::isTypeOf(const char* name) const
{
    return name && (std::strcmp(name, "CFrame") == 0 || CViewContainer::isTypeOf(name));
}

void CFrame::idle()
{
    if (openFlag)
        invalidateDirtyViews();
}

void CFrame::doIdleStuff()
{
    if (pFrameContext && pFrameContext->getNeedsFlush())
        pFrameContext->synchronizeCGContext();
    if (editor)
        editor->doIdleStuff();
}

// Keeps the low 32 bits, which wrap after about 49.7 days. Subtracting readings as uint32_t stays
// right across the wrap: 5 minus 4294967290 gives 11.
uint32_t CFrame::getTicks() const
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

long CFrame::getKnobMode() const
{
    return editor ? editor->getKnobMode() : 0;
}

bool CFrame::setPosition(CCoord, CCoord)
{
    return false;
}

bool CFrame::getPosition(CCoord&, CCoord&) const
{
    return openFlag && !nsView;
}

bool CFrame::setSize(CCoord width, CCoord height)
{
    if (!openFlag || (width == size.width() && height == size.height()))
        return false;
    const CRect newSize(size.left, size.top, size.left + width, size.top + height);
    resizeNSView(nsView, newSize);
    setViewSize(newSize, true);
    mouseableArea = size;
    return true;
}

bool CFrame::getSize(CRect* rect) const
{
    if (!openFlag)
        return false;
    getSizeOfNSView(nsView, rect);
    return true;
}

bool CFrame::getSize(CRect& rect) const
{
    return getSize(&rect);
}

void CFrame::beginEdit(long index)
{
    if (editor)
        editor->beginEdit(index);
}

void CFrame::endEdit(long index)
{
    if (editor)
        editor->endEdit(index);
}

bool CFrame::getCurrentMouseLocation(CPoint& where) const
{
    if (!nsView)
        return false;
    return nsViewGetCurrentMouseLocation(nsView, where);
}

// Turns one button number into one button bit and adds a bit for each modifier tested. Numbers
// outside 1 to 5 give no button bit, so the result can consist of modifiers alone.
long CFrame::getCurrentMouseButtons() const
{
    long buttons = 0;
    switch (GetCurrentButtonState()) {
    case 1: buttons = kMouseLeft; break;
    case 2: buttons = kMouseRight; break;
    case 3: buttons = kMouseMiddle; break;
    case 4: buttons = kMouseButton4; break;
    case 5: buttons = kMouseButton5; break;
    default: break;
    }
    const uint32_t modifiers = GetCurrentKeyModifiers();
    if (modifiers & cmdKey)
        buttons |= kModCommand;
    if (modifiers & shiftKey)
        buttons |= kModShift;
    if (modifiers & optionKey)
        buttons |= kModOption;
    if (modifiers & controlKey)
        buttons |= kModControl;
    // Control-click is the secondary click.
    if ((buttons & kModControl) && (buttons & kMouseLeft))
        buttons = (buttons & ~long(kModControl | kMouseLeft)) | kMouseRight;
    return buttons;
}

void CFrame::setCursor(CCursorType type)
{
    if (nsView)
        nsViewSetMouseCursor(type);
}

bool CFrame::setDropActive(bool val)
{
    dropActive = val;
    return true;
}

// Both branches give the caller a reference to hand back with forget, as drawRect does. Without
// the remember, that forget would use up the frame's own reference.
CDrawContext* CFrame::createDrawContext()
{
    if (pFrameContext) {
        pFrameContext->remember();
        return pFrameContext;
    }
    return new CDrawContext(this, nullptr, parentView);
}

void CFrame::scrollRect(const CRect& rect, const CPoint& distance)
{
    if (nsView)
        nsViewScrollRect(nsView, rect, distance);
    else
        invalidRect(rect);
}

void CFrame::draw(CDrawContext* context)
{
    drawRect(context, size);
}

void CFrame::drawRect(CDrawContext* context, const CRect& updateRect)
{
    CDrawContext* ctx = context;
    if (ctx)
        ctx->remember();
    else
        ctx = createDrawContext();
    CRect saved;
    ctx->getClipRect(saved);
    // The clip can shrink but not grow: an update of (0, 0, 100, 100) under a clip of (50, 50,
    // 200, 200) paints within (50, 50, 100, 100).
    CRect clip = updateRect;
    clip.bound(saved);
    ctx->setClipRect(clip);
    if (updateRect.width() > 0 && updateRect.height() > 0)
        CViewContainer::drawRect(ctx, updateRect);
    ctx->setClipRect(saved);
    bFirstDraw = false;
    ctx->forget();
}

void CFrame::invalidRect(const CRect rect)
{
    if (visible && nsView)
        invalidNSViewRect(nsView, rect);
}

void CFrame::invalid()
{
    invalidRect(size);
    dirty = false;
}

void CFrame::invalidate(const CRect& rect)
{
    for (CView* child : children)
        if (child->getViewSize().touches(rect))
            child->setDirty(true);
}

// Focus and hover end before the press reaches a view. With a modal view set, a press outside it
// returns as not handled and is not offered to its siblings.
CMouseEventResult CFrame::onMouseDown(CPoint& where, const long& buttons)
{
    mouseDownView = nullptr;
    if (focusView)
        setFocusView(nullptr);
    if (mouseOverView) {
        CView* over = mouseOverView;
        // Cleared before the call, so code run by onMouseExited finds no hovered view.
        mouseOverView = nullptr;
        over->onMouseExited(where, buttons);
        if (mouseObserver)
            mouseObserver->onMouseExited(over, this);
    }
    if (mouseObserver)
        mouseObserver->onMouseDown(this, where);
    if (modalView) {
        if (!modalView->hitTest(where, buttons))
            return kMouseEventNotHandled;
        if (modalView->onMouseDown(where, buttons) == kMouseEventHandled) {
            mouseDownView = modalView;
            return kMouseEventHandled;
        }
        return kMouseEventNotHandled;
    }
    return CViewContainer::onMouseDown(where, buttons);
}

CMouseEventResult CFrame::onMouseUp(CPoint& where, const long& buttons)
{
    return CViewContainer::onMouseUp(where, buttons);
}

CMouseEventResult CFrame::onMouseMoved(CPoint& where, const long& buttons)
{
    if (mouseObserver)
        mouseObserver->onMouseMoved(this, where);
    if (modalView)
        return modalView->onMouseMoved(where, buttons);
    const CMouseEventResult result = CViewContainer::onMouseMoved(where, buttons);
    if (result != kMouseEventNotHandled)
        return result;
    CView* v = getViewAt(where, true);
    // Hover tracking starts here, once the base class has declined the move. An unchanged view
    // gets a plain move; a change sends the exit to the old view before the new one is entered.
    if (v == mouseOverView) {
        if (!v)
            return kMouseEventNotHandled;
        CPoint local = where;
        v->frameToLocal(local);
        return v->onMouseMoved(local, 0);
    }
    exitMouseOverView(where, buttons);
    if (!v)
        return kMouseEventHandled;
    CPoint local = where;
    v->frameToLocal(local);
    v->onMouseEntered(local, buttons);
    mouseOverView = v;
    if (mouseObserver)
        mouseObserver->onMouseEntered(v, this);
    return kMouseEventHandled;
}

void CFrame::exitMouseOverView(const CPoint& where, long buttons)
{
    if (mouseOverView) {
        CView* old = mouseOverView;
        CPoint local = where;
        old->frameToLocal(local);
        old->onMouseExited(local, buttons);
        if (mouseObserver)
            mouseObserver->onMouseExited(old, this);
    }
    mouseOverView = nullptr;
}

CMouseEventResult CFrame::onMouseExited(CPoint& where, const long& buttons)
{
    exitMouseOverView(where, buttons);
    return kMouseEventHandled;
}

bool CFrame::onWheel(const CPoint& where, const float& distance, const long& buttons)
{
    return onWheel(where, kMouseWheelVertical, distance, buttons);
}

// Refused while a view holds the press, so wheel and drag do not compete. A modal view gets the
// wheel wherever the pointer is.
bool CFrame::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance, const long& buttons)
{
    if (mouseDownView)
        return false;
    CView* view = modalView ? modalView : getViewAt(where, false);
    if (!view)
        return false;
    return view->onWheel(where, axis, distance, buttons);
}

// The next receiver is asked only while the result is still kKeyNotHandled. Tab comes last, so a
// focused view can use that key itself; Shift reverses the direction.
int32_t CFrame::onKeyDown(QpxKeyCode& keyCode)
{
    int32_t result = kKeyNotHandled;
    if (focusView)
        result = focusView->onKeyDown(keyCode);
    if (result == kKeyNotHandled && modalView)
        result = modalView->onKeyDown(keyCode);
    if (result == kKeyNotHandled && keyCode.virt == VKEY_TAB)
        result = advanceNextFocusView(focusView, (keyCode.modifier & MODIFIER_SHIFT) != 0) ? kKeyHandled
                                                                                           : kKeyNotHandled;
    return result;
}

int32_t CFrame::onKeyUp(QpxKeyCode& keyCode)
{
    int32_t result = kKeyNotHandled;
    if (focusView)
        result = focusView->onKeyUp(keyCode);
    if (result == kKeyNotHandled && modalView)
        result = modalView->onKeyUp(keyCode);
    return result;
}

// Null takes the present modal view out without releasing a reference. A new view is recorded
// before addView runs, so code called from there already sees it as modal.
bool CFrame::setModalView(CView* view)
{
    if (view && (modalView || view->isAttached()))
        return false;
    if (modalView)
        removeView(modalView, false);
    modalView = view;
    if (view)
        return addView(view);
    return true;
}

bool CFrame::removeView(CView* view, const bool& withForget)
{
    if (view && view == modalView)
        modalView = nullptr;
    return CViewContainer::removeView(view, withForget);
}

// The pointers are cleared first, because releasing the children can run code that asks the frame
// for them.
bool CFrame::removeAll(const bool& withForget)
{
    modalView = nullptr;
    focusView = nullptr;
    mouseOverView = nullptr;
    return CViewContainer::removeAll(withForget);
}

// Clears the pointers directly instead of through setFocusView, so the departing view gets no
// looseFocus or onMouseExited call from here.
void CFrame::onViewRemoved(CView* view)
{
    if (mouseOverView == view)
        mouseOverView = nullptr;
    if (focusView == view)
        focusView = nullptr;
}

// focusView changes before anyone is told, so receivers that ask for it get the new view. The new
// view's containers hear first, then the old one's. A nested call from any receiver, even on
// another frame, is ignored.
void CFrame::setFocusView(CView* view)
{
    if (view == focusView || gInSetFocusView)
        return;
    gInSetFocusView = true;
    CView* old = focusView;
    focusView = view;
    if (view && view->wantsFocus()) {
        view->setDirty(true);
        sendToContainersAbove(view, this, kMsgNewFocusView);
    }
    if (old) {
        if (old->wantsFocus()) {
            old->setDirty(true);
            sendToContainersAbove(old, this, kMsgOldFocusView);
        }
        // Outside the test above, because a view that does not want focus can still have been
        // stored as focusView.
        old->looseFocus();
    }
    gInSetFocusView = false;
}

bool CFrame::advanceNextFocusView(CView* oldFocus, bool reverse)
{
    // Focus stays inside a modal view: a container moves it among its own views, while a plain
    // view takes it once and then returns false.
    if (modalView) {
        if (modalView->isTypeOf("CViewContainer"))
            return static_cast<CViewContainer*>(modalView)->advanceNextFocusView(oldFocus, reverse);
        if (focusView == modalView)
            return false;
        setFocusView(modalView);
        return true;
    }
    if (!oldFocus)
        oldFocus = focusView;
    if (oldFocus && isChild(oldFocus)) {
        if (CViewContainer::advanceNextFocusView(oldFocus, reverse))
            return true;
        // With no further view to go to, the focus is cleared, so the next Tab starts over without
        // an old view.
        setFocusView(nullptr);
        return false;
    }
    if (oldFocus) {
        // Let each container on the way up try to move on from the branch just left. For a view K
        // inside a container A of the frame, A tries to go on from K; if it fails, the frame goes
        // on from A.
        CView* child = oldFocus;
        for (CView* parent = oldFocus->getParentView(); parent; parent = parent->getParentView()) {
            if (parent == this)
                return advanceNextFocusView(child, reverse);
            if (parent->isTypeOf("CViewContainer") &&
                static_cast<CViewContainer*>(parent)->advanceNextFocusView(child, reverse))
                return true;
            child = parent;
        }
    }
    return CViewContainer::advanceNextFocusView(nullptr, reverse);
}

} // namespace QPXGUI
