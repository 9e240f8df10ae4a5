/*
 * Provides what a view does before it is specialised: a rectangle with an optional background,
 * refusals for mouse, wheel, key and drop events, and a small store of keyed data. Redraw requests
 * climb to the parent view, or to the frame when there is no parent view, and coordinate
 * conversions climb through the containers. attached sets the links this relies on and removed
 * clears them, so a redraw request from a detached view goes nowhere. The background is shared by
 * reference count, while attributes are owned blocks in a linked list.
 */
#include "gui/cview.h"

#include "gui/cbitmap.h"
#include "gui/cdrawcontext.h"
#include "gui/cframe.h"
#include "gui/cviewcontainer.h"

#include <cstdlib>
#include <cstring>

namespace QPXGUI {

// The mouse area starts equal to the rectangle but is kept apart from it: setViewSize leaves it
// alone, so whoever moves a view has to move the area as well.
CView::CView(const CRect& r) : size(r), mouseableArea(r) {}

CView::CView(const CView& v)
    : CBaseObject(), size(v.size), mouseableArea(v.mouseableArea), mouseEnabled(v.mouseEnabled),
      bTransparencyEnabled(v.bTransparencyEnabled), bWantsFocus(v.bWantsFocus), autosizeFlags(v.autosizeFlags),
      pBackground(v.pBackground)
{
    if (pBackground)
        pBackground->remember();
    for (const Attribute* a = v.attributes; a; a = a->next)
        setAttribute(a->key, a->size, a->data);
}

CView::~CView()
{
    if (pBackground)
        pBackground->forget();
    // next is read before the node goes. Nodes and data come from malloc, hence free.
    while (attributes) {
        Attribute* next = attributes->next;
        std::free(attributes->data);
        std::free(attributes);
        attributes = next;
    }
}

void CView::draw(CDrawContext* context)
{
    if (pBackground) {
        if (bTransparencyEnabled)
            pBackground->drawTransparent(context, size, CPoint(0, 0));
        else
            pBackground->draw(context, size, CPoint(0, 0));
    }
    setDirty(false);
}

void CView::drawRect(CDrawContext* context, const CRect&)
{
    draw(context);
}

void CView::invalidRect(const CRect rect)
{
    if (!bIsAttached || !visible)
        return;
    // The parent view goes first because a container shifts the rectangle into its own parent's
    // coordinates and clips it before passing it on.
    if (pParentView)
        pParentView->invalidRect(rect);
    else if (pParentFrame)
        pParentFrame->invalidRect(rect);
}

void CView::invalid()
{
    // The flag stands for a redraw still to be requested; left set, it would make
    // invalidateDirtyViews request the same area again.
    setDirty(false);
    invalidRect(size);
}

void CView::setVisible(bool state)
{
    if (visible != state) {
        visible = state;
        setDirty(true);
    }
}

// A container returns this answer as it is, without trying the views beneath and without sending
// later moves or the release here.
CMouseEventResult CView::onMouseDown(CPoint&, const long&) { return kMouseEventNotImplemented; }
CMouseEventResult CView::onMouseUp(CPoint&, const long&) { return kMouseEventNotImplemented; }
CMouseEventResult CView::onMouseMoved(CPoint&, const long&) { return kMouseEventNotImplemented; }
CMouseEventResult CView::onMouseEntered(CPoint&, const long&) { return kMouseEventNotImplemented; }
CMouseEventResult CView::onMouseExited(CPoint&, const long&) { return kMouseEventNotImplemented; }

bool CView::hitTest(const CPoint& where, const long)
{
    return where.h >= mouseableArea.left && where.h <= mouseableArea.right && where.v >= mouseableArea.top &&
           where.v <= mouseableArea.bottom;
}

bool CView::onWheel(const CPoint&, const float&, const long&)
{
    return false;
}

bool CView::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance, const long& buttons)
{
    // Both axes end in the overload without an axis, so a view has one method to override. A
    // horizontal 1 arrives as -1, or as 1 with Shift held.
    if (axis == kMouseWheelHorizontal && !(buttons & kModShift))
        return onWheel(where, -distance, buttons);
    return onWheel(where, distance, buttons);
}

bool CView::onDrop(CDragContainer*, const CPoint&)
{
    return false;
}

// This answer lets the container offer the key to its next child.
int32_t CView::onKeyDown(QpxKeyCode&) { return kKeyNotHandled; }
int32_t CView::onKeyUp(QpxKeyCode&) { return kKeyNotHandled; }

void CView::setViewSize(const CRect& rect, bool invalid)
{
    size = rect;
    if (invalid)
        setDirty(true);
}

CRect CView::getVisibleSize() const
{
    if (pParentView && pParentView->isTypeOf("CViewContainer"))
        return static_cast<CViewContainer*>(pParentView)->getVisibleSize(size);
    if (pParentFrame)
        return pParentFrame->getVisibleSize(size);
    // With neither a parent container nor a frame there is nothing to be visible in, so the result
    // is empty.
    return CRect(0, 0, 0, 0);
}

// A plain view has no origin of its own: its rectangle is in the container's coordinates, so the
// container does the work. The point is changed in place and returned.
CPoint& CView::frameToLocal(CPoint& point) const
{
    if (pParentView && pParentView->isTypeOf("CViewContainer"))
        return pParentView->frameToLocal(point);
    return point;
}

CPoint& CView::localToFrame(CPoint& point) const
{
    if (pParentView && pParentView->isTypeOf("CViewContainer"))
        return pParentView->localToFrame(point);
    return point;
}

void CView::setBackground(CBitmap* background)
{
    // Taken before the old one is released, so setting the same bitmap again cannot destroy it.
    if (background)
        background->remember();
    if (pBackground)
        pBackground->forget();
    pBackground = background;
    setDirty(true);
}

bool CView::removed(CView*)
{
    if (!bIsAttached)
        return false;
    pParentView = nullptr;
    pParentFrame = nullptr;
    bIsAttached = false;
    return true;
}

bool CView::attached(CView* parent)
{
    if (bIsAttached)
        return false;
    pParentView = parent;
    // The frame is read once, here, so a container needs its own frame set before its children
    // attach.
    pParentFrame = parent ? parent->getFrame() : nullptr;
    bIsAttached = true;
    return true;
}

QPXGUIEditorInterface* CView::getEditor() const
{
    return pParentFrame ? pParentFrame->getEditor() : nullptr;
}

// Containers ask this before casting a child, so an override has to pass names it does not know on
// to its base.
bool CView::isTypeOf(const char* name) const
{
    return name && std::strcmp(name, "CView") == 0;
}

bool CView::setAttribute(uint32_t key, int64_t n, const void* buffer)
{
    if (n < 0)
        return false;
    Attribute** tail = &attributes;
    for (Attribute* a = attributes; a; a = a->next) {
        if (a->key == key) {
            if (a->size < n) {
                // On failure realloc leaves the old block valid, so the attribute stays as it was.
                void* grown = std::realloc(a->data, size_t(n));
                if (!grown)
                    return false;
                a->data = grown;
                a->size = n;
            }
            if (n)
                std::memcpy(a->data, buffer, size_t(n));
            return true;
        }
        tail = &a->next;
    }
    auto* entry = static_cast<Attribute*>(std::malloc(sizeof(Attribute)));
    if (!entry)
        return false;
    // malloc(0) may return null, which would look like a lack of memory, so an empty attribute
    // still gets one byte.
    entry->data = std::malloc(n ? size_t(n) : 1);
    if (!entry->data) {
        std::free(entry);
        return false;
    }
    if (n)
        std::memcpy(entry->data, buffer, size_t(n));
    entry->size = n;
    entry->key = key;
    entry->next = nullptr;
    *tail = entry;
    return true;
}

bool CView::getAttributeSize(uint32_t key, int64_t& outSize) const
{
    for (const Attribute* a = attributes; a; a = a->next)
        if (a->key == key) {
            outSize = a->size;
            return true;
        }
    return false;
}

bool CView::getAttribute(uint32_t key, int64_t inSize, void* buffer, int64_t& outSize) const
{
    for (const Attribute* a = attributes; a; a = a->next)
        if (a->key == key) {
            // A buffer that is too small gets nothing and outSize stays untouched;
            // getAttributeSize tells how much is needed.
            if (inSize < a->size)
                return false;
            std::memcpy(buffer, a->data, size_t(a->size));
            outSize = a->size;
            return true;
        }
    return false;
}

bool CView::removeAttribute(uint32_t key)
{
    // link points at the pointer that leads to the node, so the first node is unlinked like one
    // further down.
    for (Attribute** link = &attributes; *link; link = &(*link)->next)
        if ((*link)->key == key) {
            Attribute* gone = *link;
            *link = gone->next;
            std::free(gone->data);
            std::free(gone);
            return true;
        }
    return false;
}

} // namespace QPXGUI
