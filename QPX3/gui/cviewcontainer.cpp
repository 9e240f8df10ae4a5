/*
 * Holds a list of child views and passes drawing, mouse, wheel, key, drag, focus and size events
 * to them. A child's rectangle is relative to the container, so events going down subtract the
 * container's corner and redraw requests going up add it. List order is stacking order: drawing
 * runs from first to last, hit tests and keys from last to first. The child that accepts a press
 * is remembered for the moves and the release, and the view under a drag until the drag leaves it.
 * Children are attached and detached together with the container.
 */
#include "gui/cviewcontainer.h"

#include "gui/cbitmap.h"
#include "gui/ccontrol.h"
#include "gui/cdrawcontext.h"
#include "gui/cframe.h"

#include <algorithm>
#include <cstring>

namespace QPXGUI {

const char* kMsgNewFocusView = "kMsgNewFocusView";
const char* kMsgOldFocusView = "kMsgOldFocusView";
const char* kMsgLooseFocus = "LooseFocus";
const char* kMsgCheckIfViewContainer = "kMsgCheckIfViewContainer";

CViewContainer::CViewContainer(const CRect& rect, CFrame* frame, CBitmap* background)
    : CView(rect), backgroundColor(kBlackCColor)
{
    // Known before the container is attached. It still counts as detached, so children added now
    // just wait in the list.
    pParentFrame = frame;
    setBackground(background);
}

CViewContainer::CViewContainer(const CViewContainer& other)
    : CView(other), backgroundColor(other.backgroundColor), backgroundOffset(other.backgroundOffset),
      bDrawInOffscreen(other.bDrawInOffscreen)
{
    for (CView* child : other.children) {
        CView* copy = child->newCopy();
        if (copy) {
            addView(copy);
            copy->forget();
        }
    }
}

CViewContainer::~CViewContainer()
{
    // Releases two references per child: the container's own and the one the view had when it was
    // handed over. A child meant to outlive the container needs a further reference held
    // elsewhere.
    removeAll(true);
    if (pOffscreenContext)
        pOffscreenContext->forget();
}

int32_t CViewContainer::notify(CBaseObject*, const char* message)
{
    // Compares the pointer, not the text, so a sender has to pass this very constant; an equal
    // string stored elsewhere gets 0.
    return message == kMsgCheckIfViewContainer ? 1 : 0;
}

bool CViewContainer::isTypeOf(const char* name) const
{
    return name && (std::strcmp(name, "CViewContainer") == 0 || CView::isTypeOf(name));
}

bool CViewContainer::addView(CView* view)
{
    // An attached view already belongs to a parent. On false no reference has been taken.
    if (!view || view->isAttached())
        return false;
    view->remember();
    children.push_back(view);
    // In a detached container the view is linked later, by attached(). invalid has to follow
    // attached here, because a plain view drops redraw requests while it is detached.
    if (bIsAttached) {
        view->attached(this);
        view->invalid();
    }
    return true;
}

bool CViewContainer::addView(CView* view, const CRect& area, bool enabled)
{
    if (!addView(view))
        return false;
    view->setMouseEnabled(enabled);
    view->setMouseableArea(area);
    return true;
}

bool CViewContainer::addView(CView* view, CView* before)
{
    if (!view || view->isAttached())
        return false;
    view->remember();
    // Going in before another view means lying beneath it, since later children are drawn over
    // earlier ones.
    auto it = std::find(children.begin(), children.end(), before);
    if (it == children.end() && !children.empty())
        it = children.end() - 1;
    children.insert(it, view);
    if (bIsAttached) {
        view->attached(this);
        view->invalid();
    }
    return true;
}

// Clears the remembered views too; otherwise the next move, release or drag event would go to a
// view that has left the container.
void CViewContainer::unlink(CView* view)
{
    children.erase(std::remove(children.begin(), children.end(), view), children.end());
    if (mouseDownView == view)
        mouseDownView = nullptr;
    if (currentDragView == view)
        currentDragView = nullptr;
}

bool CViewContainer::removeView(CView* view, const bool& withForget)
{
    if (!isChild(view))
        return false;
    // Has to come while the view is still attached, or the request to repaint the area it leaves
    // would go nowhere.
    view->invalid();
    // The frame is told while the view still has its links and its references, since a forget
    // further down may destroy it.
    if (pParentFrame)
        pParentFrame->onViewRemoved(view);
    if (bIsAttached)
        view->removed(this);
    // Off the list before the references go, so the list does not hold a destroyed view.
    unlink(view);
    if (withForget)
        view->forget();
    view->forget();  // the container's own reference
    return true;
}

bool CViewContainer::removeAll(const bool& withForget)
{
    std::vector<CView*> all;
    // The list is emptied first, so a callback from a departing child finds a container without
    // children instead of one half taken apart.
    all.swap(children);
    mouseDownView = nullptr;
    currentDragView = nullptr;
    for (CView* view : all) {
        if (pParentFrame)
            pParentFrame->onViewRemoved(view);
        if (bIsAttached)
            view->removed(this);
        if (withForget)
            view->forget();
        view->forget();
    }
    return true;
}

bool CViewContainer::isChild(CView* view) const
{
    return view && std::find(children.begin(), children.end(), view) != children.end();
}

CView* CViewContainer::getView(int64_t index) const
{
    return index >= 0 && index < int64_t(children.size()) ? children[size_t(index)] : nullptr;
}

bool CViewContainer::attached(CView* parent)
{
    if (bIsAttached)
        return false;
    if (bDrawInOffscreen && !pOffscreenContext)
        pOffscreenContext = new COffscreenContext(pParentFrame, size.width(), size.height(), kBlackCColor);
    // Set before the loop below: a child copies its frame from the container as it attaches.
    pParentFrame = parent ? parent->getFrame() : nullptr;
    // Children see the container attached when they attach.
    bIsAttached = true;
    // Runs over a copy of the list, so a child that adds views during the call does not invalidate
    // the iterators.
    for (CView* child : std::vector<CView*>(children))
        child->attached(this);
    // CView::attached refuses a view that is already attached, so the flag goes down again for it
    // to do its part.
    bIsAttached = false;
    return CView::attached(parent);
}

bool CViewContainer::removed(CView* parent)
{
    if (!bIsAttached)
        return false;
    // The buffer is made again on attaching or on the next draw if offscreen drawing is still on.
    if (pOffscreenContext)
        pOffscreenContext->forget();
    pOffscreenContext = nullptr;
    // Children go first, while the container still has its own links.
    for (CView* child : std::vector<CView*>(children))
        child->removed(this);
    const bool result = CView::removed(parent);
    pParentFrame = nullptr;
    return result;
}

void CViewContainer::looseFocus()
{
    for (CView* child : std::vector<CView*>(children))
        child->looseFocus();
}

void CViewContainer::takeFocus()
{
    for (CView* child : std::vector<CView*>(children))
        child->takeFocus();
}

void CViewContainer::parentSizeChanged()
{
    for (CView* child : std::vector<CView*>(children))
        child->parentSizeChanged();
}

void CViewContainer::setBackgroundColor(const CColor& color)
{
    backgroundColor = color;
    setDirty(true);
}

void CViewContainer::useOffscreen(bool b)
{
    // Switching on just sets the flag; the buffer comes with attached() or the next drawRect.
    bDrawInOffscreen = b;
    if (!b && pOffscreenContext) {
        pOffscreenContext->forget();
        pOffscreenContext = nullptr;
    }
}

bool CViewContainer::hitTest(const CPoint& where, const long buttons)
{
    return CView::hitTest(where, buttons);
}

bool CViewContainer::hitTestSubViews(const CPoint& where, const long buttons)
{
    // where is in the parent's coordinates and the children's areas are in the container's: 150 in
    // a container at 100 becomes 50.
    CPoint local(where.h - size.left, where.v - size.top);
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if ((*it)->getMouseEnabled() && (*it)->hitTest(local, buttons))
            return true;
    return false;
}

CPoint& CViewContainer::frameToLocal(CPoint& point) const
{
    // Each level takes off its own corner and asks the next: a container at 10 inside one at 30
    // turns frame position 50 into 10.
    point.offset(-size.left, -size.top);
    if (pParentView && pParentView->isTypeOf("CViewContainer"))
        return pParentView->frameToLocal(point);
    return point;
}

CPoint& CViewContainer::localToFrame(CPoint& point) const
{
    point.offset(size.left, size.top);
    if (pParentView && pParentView->isTypeOf("CViewContainer"))
        return pParentView->localToFrame(point);
    return point;
}

// Moves rect into the parent's coordinates, cuts it to the container, lets the levels above cut it
// further and moves it back. In a container from 10 to 110, a child at 80..130 becomes 90..140, is
// cut to 90..110 and returns as 80..100.
CRect CViewContainer::getVisibleSize(const CRect rect) const
{
    CRect result = rect;
    result.offset(size.left, size.top);
    result.bound(size);
    // The frame can itself be the container running this code; without the test it would call
    // itself without end.
    if (static_cast<const CView*>(pParentFrame) != this) {
        if (pParentView && pParentView->isTypeOf("CViewContainer"))
            result = static_cast<CViewContainer*>(pParentView)->getVisibleSize(result);
        else if (pParentFrame)
            result = pParentFrame->getVisibleSize(result);
    }
    result.offset(-size.left, -size.top);
    return result;
}

void CViewContainer::invalidRect(const CRect rect)
{
    if (!visible)
        return;
    CRect r = rect;
    r.offset(size.left, size.top);
    r.bound(size);
    // No part of the rectangle lies inside the container, so there is nothing to redraw further
    // up.
    if (r.left >= r.right || r.top >= r.bottom)
        return;
    if (pParentView)
        pParentView->invalidRect(r);
    else if (pParentFrame && static_cast<CView*>(pParentFrame) != this)
        pParentFrame->invalidRect(r);
}

void CViewContainer::invalid()
{
    if (!visible)
        return;
    // size is already in the parent's coordinates, so it goes up unshifted. Unlike CView::invalid
    // this leaves the dirty flag set; drawRect clears it.
    if (pParentView)
        pParentView->invalidRect(size);
    else if (pParentFrame && static_cast<CView*>(pParentFrame) != this)
        pParentFrame->invalidRect(size);
}

bool CViewContainer::isDirty() const
{
    if (dirty)
        return true;
    // A dirty child counts if some of it lies inside the container. One placed fully outside would
    // otherwise report a redraw with nothing to show.
    const CRect whole(0, 0, size.width(), size.height());
    for (CView* child : children)
        if (child->isDirty()) {
            CRect r = child->getViewSize();
            r.bound(whole);
            if (r.width() > 0 && r.height() > 0)
                return true;
        }
    return false;
}

bool CViewContainer::invalidateDirtyViews()
{
    if (!visible)
        return true;
    // The base version looks at the container's own flag alone. The override also reports dirty
    // children and would redraw the whole container for one of them.
    if (CView::isDirty()) {
        invalid();
        return true;
    }
    for (CView* child : std::vector<CView*>(children)) {
        if (!child->isDirty() || !child->isVisible())
            continue;
        // A nested container looks for its own dirty children, which keeps the redrawn area small.
        if (child->isTypeOf("CViewContainer"))
            static_cast<CViewContainer*>(child)->invalidateDirtyViews();
        else
            child->invalid();
    }
    return true;
}

bool CViewContainer::checkUpdateRect(CView* view, const CRect& rect)
{
    return view->checkUpdate(rect) && view->isVisible();
}

void CViewContainer::modifyDrawContext(CCoord save[4], CDrawContext* context)
{
    const CPoint screen = context->getScreenOffset();
    const CPoint off = context->getOffset();
    // restoreDrawContext relies on this order: screen offset in 0 and 1, drawing offset in 2 and
    // 3.
    save[0] = screen.h;
    save[1] = screen.v;
    save[2] = off.h;
    save[3] = off.v;
    // Added to the present offsets, so nesting adds up: a container at 10 inside one at 30 draws
    // from 40.
    context->setScreenOffset(CPoint(screen.h + size.left, screen.v + size.top));
    context->setOffset(CPoint(off.h + size.left, off.v + size.top));
}

void CViewContainer::restoreDrawContext(CDrawContext* context, CCoord save[4])
{
    context->setScreenOffset(CPoint(save[0], save[1]));
    context->setOffset(CPoint(save[2], save[3]));
}

void CViewContainer::draw(CDrawContext* context)
{
    drawRect(context, size);
}

void CViewContainer::drawChildren(CDrawContext* target, const CRect& localArea, bool visibleOnly)
{
    CRect clip;
    // The loop overwrites the target's clip for each child it draws, so the limit common to them
    // is read once beforehand.
    target->getClipRect(clip);
    for (CView* child : std::vector<CView*>(children)) {
        // With visibleOnly false the area alone decides, and hidden children are drawn as well.
        const bool update = visibleOnly ? checkUpdateRect(child, localArea) : child->checkUpdate(localArea);
        if (!update)
            continue;
        CRect r = child->getViewSize();
        r.bound(clip);
        if (r.width() != 0 && r.height() != 0) {
            target->setClipRect(r);
            child->drawRect(target, localArea);
        }
    }
}

void CViewContainer::drawRect(CDrawContext* context, const CRect& updateRect)
{
    // Covers offscreen drawing that was switched on after the container had been attached.
    if (bDrawInOffscreen && !pOffscreenContext)
        pOffscreenContext = new COffscreenContext(pParentFrame, size.width(), size.height(), kBlackCColor);
    drawArea(context, updateRect, bDrawInOffscreen && pOffscreenContext, true);
    setDirty(false);
}

void CViewContainer::drawBackToFront(CDrawContext* context, const CRect& updateRect)
{
    drawArea(context, updateRect, false, false);
}

void CViewContainer::drawArea(CDrawContext* context, const CRect& updateRect, bool offscreen, bool visibleOnly)
{
    if (offscreen) {
        // The context's offsets stay as they are: the buffer starts at the container's own corner.
        drawAreaOn(pOffscreenContext, context, updateRect, visibleOnly);
        return;
    }
    // Onscreen the context's offsets are this container's while it draws.
    CCoord save[4];
    modifyDrawContext(save, context);
    drawAreaOn(nullptr, context, updateRect, visibleOnly);
    restoreDrawContext(context, save);
}

void CViewContainer::drawAreaOn(COffscreenContext* offscreen, CDrawContext* context, const CRect& updateRect,
                                bool visibleOnly)
{
    CDrawContext* target = offscreen ? offscreen : context;
    CRect area = updateRect;
    // area stays in the parent's coordinates and localArea is the same part in the container's:
    // with the corner at 100, an update of 120..180 is 20..80 locally.
    area.bound(size);
    CRect localArea = area;
    localArea.offset(-size.left, -size.top);

    CRect savedClip;
    context->getClipRect(savedClip);
    CRect clip = savedClip;
    if (offscreen && static_cast<CView*>(pParentFrame) != this)
        clip = CRect(0, 0, savedClip.width(), savedClip.height());
    CRect targetClip = localArea;
    targetClip.bound(clip);
    target->setClipRect(targetClip);

    // The background goes first, or it would cover the children.
    drawBackgroundRect(target, localArea);
    drawChildren(target, localArea, visibleOnly);

    // Drawing straight to context leaves the clip of the last child behind, so the caller's clip
    // is put back.
    context->setClipRect(savedClip);
    // Copies just the updated part: area says where it lands, the corner of localArea where in the
    // buffer it starts.
    if (offscreen)
        offscreen->copyFrom(context, area, CPoint(localArea.left, localArea.top));
}

void CViewContainer::drawBackgroundRect(CDrawContext* context, CRect& rect)
{
    if (pBackground) {
        CRect saved;
        context->getClipRect(saved);
        // The bitmap is drawn with its full rectangle, so the clip is what limits it to rect.
        CRect clip = rect;
        clip.bound(saved);
        context->setClipRect(clip);
        const CRect whole(0, 0, pBackground->getWidth(), pBackground->getHeight());
        if (bTransparencyEnabled)
            pBackground->drawTransparent(context, whole, backgroundOffset);
        else
            pBackground->draw(context, whole, backgroundOffset);
        context->setClipRect(saved);
    } else if (!bTransparencyEnabled || backgroundColor.alpha < 255) {
        // A transparent container with an opaque colour draws nothing.
        if (bTransparencyEnabled && backgroundColor.alpha == 255)
            return;
        // Reached by a container without transparency, or by a transparent one whose colour is
        // partly clear, such as alpha 128. The whole container is filled, and the clip set by
        // drawAreaOn limits it to the update.
        context->setFillColor(backgroundColor);
        context->setFrameColor(backgroundColor);
        context->setLineWidth(1);
        context->setLineStyle(kLineSolid);
        context->drawRect(CRect(0, 0, size.width(), size.height()), kDrawFilledAndStroked);
    }
}

CMouseEventResult CViewContainer::onMouseDown(CPoint& where, const long& buttons)
{
    CPoint local(where.h - size.left, where.v - size.top);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        CView* child = *it;
        // The first child that passes these tests settles the press: its answer is returned even
        // if it declines, and views beneath it are not tried.
        if (!child->isVisible() || !child->getMouseEnabled() || !child->hitTest(local, buttons))
            continue;
        // True when a bit from 8 to 128 is set. The listener may then consume the click, in which
        // case the control sees no press and no moves.
        if (child->isTypeOf("CControl") && (buttons & 0xFF) > 7) {
            auto* control = static_cast<CControl*>(child);
            if (control->getListener() && control->getListener()->controlModifierClicked(control, buttons))
                return kMouseEventHandled;
        }
        const CMouseEventResult result = child->onMouseDown(local, buttons);
        // Capture needs this exact result. A child that declines, or that asks for no further
        // events, gets no moves and no release.
        if (result == kMouseEventHandled)
            mouseDownView = child;
        return result;
    }
    return kMouseEventNotHandled;
}

CMouseEventResult CViewContainer::onMouseUp(CPoint& where, const long& buttons)
{
    if (!mouseDownView)
        return kMouseEventNotHandled;
    CView* view = mouseDownView;
    mouseDownView = nullptr;
    CPoint local(where.h - size.left, where.v - size.top);
    // The handler may remove the view from the container; this reference keeps it alive until the
    // call is over.
    view->remember();
    view->onMouseUp(local, buttons);
    view->forget();
    return kMouseEventHandled;
}

CMouseEventResult CViewContainer::onMouseMoved(CPoint& where, const long& buttons)
{
    if (!mouseDownView)
        return kMouseEventNotHandled;
    CPoint local(where.h - size.left, where.v - size.top);
    // The captured child gets moves even when the pointer has left it. Another result than handled
    // ends the capture, and the child then gets no release.
    if (mouseDownView->onMouseMoved(local, buttons) == kMouseEventHandled)
        return kMouseEventHandled;
    mouseDownView = nullptr;
    return kMouseEventNotHandled;
}

bool CViewContainer::onWheel(const CPoint& where, const float& distance, const long& buttons)
{
    return onWheel(where, kMouseWheelVertical, distance, buttons);
}

bool CViewContainer::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                             const long& buttons)
{
    // getViewAt does its own conversion, so it takes where as it came; the child gets the local
    // point.
    CView* view = getViewAt(where, false);
    if (!view)
        return false;
    CPoint local(where.h - size.left, where.v - size.top);
    return view->onWheel(local, axis, distance, buttons);
}

namespace {

// Offers a key to the children, topmost first, until one takes it.
int32_t KeyToChildren(const std::vector<CView*>& children, int32_t (CView::*handler)(QpxKeyCode&),
                      QpxKeyCode& keyCode)
{
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        // A pointer to a virtual member function still reaches the child's override, so one loop
        // serves both key events.
        const int32_t result = ((*it)->*handler)(keyCode);
        if (result != kKeyNotHandled)
            return result;
    }
    return kKeyNotHandled;
}

} // namespace

int32_t CViewContainer::onKeyDown(QpxKeyCode& keyCode)
{
    return KeyToChildren(children, &CView::onKeyDown, keyCode);
}

int32_t CViewContainer::onKeyUp(QpxKeyCode& keyCode)
{
    return KeyToChildren(children, &CView::onKeyUp, keyCode);
}

CView* CViewContainer::getViewAt(const CPoint& where, bool deep) const
{
    if (!pParentFrame || !visible)
        return nullptr;
    const CPoint local(where.h - size.left, where.v - size.top);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        CView* child = *it;
        if (!child->isVisible())
            continue;
        const CRect& area = child->getMouseableArea();
        // Both edges count, so a position shared by neighbours goes to the later one in the list:
        // 50 with areas 0..50 and 50..100 finds the second.
        if (local.h < area.left || local.h > area.right || local.v < area.top || local.v > area.bottom)
            continue;
        // The nested container's answer stands, even null when the pointer is over a part of it
        // without children.
        if (deep && child->isTypeOf("CViewContainer"))
            return static_cast<CViewContainer*>(child)->getViewAt(local, deep);
        return child;
    }
    return nullptr;
}

CViewContainer* CViewContainer::getContainerAt(const CPoint& where, bool deep) const
{
    if (!pParentFrame)
        return nullptr;
    auto* self = const_cast<CViewContainer*>(this);
    if (!deep)
        return self;
    CView* child = getViewAt(where, false);
    if (child && child->isTypeOf("CViewContainer")) {
        const CPoint local(where.h - size.left, where.v - size.top);
        return static_cast<CViewContainer*>(child)->getContainerAt(local, deep);
    }
    // The descent ends in the innermost container, where the topmost view at the point is no
    // container or there is none.
    return self;
}

void CViewContainer::onDragEnter(CDragContainer* drag, const CPoint& where)
{
    if (!pParentFrame)
        return;
    const CPoint local(where.h - size.left, where.v - size.top);
    // An enter that arrives while a view is still remembered gives that view its leave first.
    if (currentDragView)
        currentDragView->onDragLeave(drag, local);
    currentDragView = getViewAt(where, false);
    if (currentDragView)
        currentDragView->onDragEnter(drag, local);
}

void CViewContainer::onDragMove(CDragContainer* drag, const CPoint& where)
{
    if (!pParentFrame)
        return;
    const CPoint local(where.h - size.left, where.v - size.top);
    CView* view = getViewAt(where, false);
    // On a change of view the new one gets an enter and no move; its moves start with the next
    // event.
    if (view != currentDragView) {
        if (currentDragView)
            currentDragView->onDragLeave(drag, local);
        if (view)
            view->onDragEnter(drag, local);
        currentDragView = view;
    } else if (currentDragView) {
        currentDragView->onDragMove(drag, local);
    }
}

void CViewContainer::onDragLeave(CDragContainer* drag, const CPoint& where)
{
    if (!pParentFrame)
        return;
    const CPoint local(where.h - size.left, where.v - size.top);
    if (currentDragView)
        currentDragView->onDragLeave(drag, local);
    currentDragView = nullptr;
}

bool CViewContainer::onDrop(CDragContainer* drag, const CPoint& where)
{
    if (!pParentFrame)
        return false;
    const CPoint local(where.h - size.left, where.v - size.top);
    CView* view = getViewAt(where, false);
    // The drop may land on another view than the last move did. The old one gets its leave, and
    // the new one receives the drop without an enter.
    if (view != currentDragView) {
        if (currentDragView)
            currentDragView->onDragLeave(drag, local);
        currentDragView = view;
    }
    if (!view)
        return false;
    const bool result = view->onDrop(drag, local);
    // Sent whether or not the drop was accepted, which ends the drag for the view.
    view->onDragLeave(drag, local);
    currentDragView = nullptr;
    return result;
}

bool CViewContainer::advanceNextFocusView(CView* oldFocus, bool reverse)
{
    std::vector<CView*> order(children);
    if (reverse)
        std::reverse(order.begin(), order.end());
    // Without oldFocus the search starts at the first view; otherwise the views up to and
    // including it are passed over. With A, B, C and B in focus it goes on to C, or to A in
    // reverse.
    bool candidate = oldFocus == nullptr;
    for (CView* view : order) {
        if (!candidate) {
            if (view == oldFocus)
                candidate = true;
            continue;
        }
        if (view->wantsFocus()) {
            if (pParentFrame)
                pParentFrame->setFocusView(view);
            view->takeFocus();
            return true;
        }
        // A container that does not want the focus itself may hold a view that does, so it is
        // searched from its own start.
        if (view->isTypeOf("CViewContainer") &&
            static_cast<CViewContainer*>(view)->advanceNextFocusView(nullptr, reverse))
            return true;
    }
    // The search does not wrap around. An oldFocus that is not a direct child also ends here,
    // since no view then becomes a candidate.
    return false;
}

void CViewContainer::setViewSize(const CRect& rect, bool invalid)
{
    if (rect == size)
        return;
    // CView::setViewSize overwrites size, and the differences below need the old one.
    const CRect old = size;
    CView::setViewSize(rect, invalid);
    const CCoord dw = rect.width() - old.width();
    const CCoord dh = rect.height() - old.height();
    // A mere move changes nothing for the children, whose rectangles are relative to the
    // container.
    if (dw != 0 || dh != 0) {
        const CCoord n = CCoord(children.size());
        CCoord i = 0;
        for (CView* child : std::vector<CView*>(children)) {
            CRect s = child->getViewSize();
            CRect m = child->getMouseableArea();
            const CRect before = s;
            const int64_t flags = child->getAutosizeFlags();
            if (autosizeFlags & kColumnLayout) {
                // A child grows by its share and moves by the shares of those before it: dw 30
                // with three children adds 10 to each and shifts them by 0, 10 and 20. The loop
                // does not run without children, so n is not 0 here.
                const CCoord shift = (dw / n) * i;
                s.offset(shift, 0);
                m.offset(shift, 0);
                s.right += dw / n;
                m.right += dw / n;
            } else if (dw != 0 && (flags & kSizeWidth)) {
                s.right += dw;
                m.right += dw;
                // With the left edge following too, the child keeps its width and moves instead of
                // stretching.
                if (!(flags & kDontSizeLeft)) {
                    s.left += dw;
                    m.left += dw;
                }
            }
            if (autosizeFlags & kRowLayout) {
                const CCoord shift = (dh / n) * i;
                s.offset(0, shift);
                m.offset(0, shift);
                s.bottom += dh / n;
                m.bottom += dh / n;
            } else if (dh != 0 && (flags & kSizeHeight)) {
                s.bottom += dh;
                m.bottom += dh;
                if (!(flags & kDontSizeTop)) {
                    s.top += dh;
                    m.top += dh;
                }
            }
            // The mouse area was changed in step with the rectangle and is set separately, because
            // CView::setViewSize does not touch it.
            if (s != before) {
                child->setViewSize(s, true);
                child->setMouseableArea(m);
            }
            ++i;
        }
    }
    parentSizeChanged();
    // The buffer was made for the old size, so a new one takes its place.
    if (pOffscreenContext && bDrawInOffscreen) {
        pOffscreenContext->forget();
        pOffscreenContext = new COffscreenContext(pParentFrame, size.width(), size.height(), kBlackCColor);
    }
}

} // namespace QPXGUI
