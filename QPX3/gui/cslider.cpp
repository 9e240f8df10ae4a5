/*
 * Draws a handle bitmap along one axis of a control and turns mouse drags into values. The
 * constructors reduce two ways of describing the travel to the same fields: rangeHandle is the
 * distance the handle moves, minTmp and maxTmp the limits it is drawn within. A press records the
 * pointer's reference position in delta, a move turns the pointer position less delta into a
 * value, and the release closes the edit that the press opened. Handle positions are relative to
 * the view's corner, while mouse points arrive in the parent's coordinates.
 */
#include "gui/cslider.h"

#include "gui/cbitmap.h"
#include "gui/cdrawcontext.h"

#include <cstring>

namespace QPXGUI {

CSlider::CSlider(const CRect& size, CControlListener* listener, long tag, long minPosition, long maxPosition,
                 CBitmap* handle, CBitmap* background, const CPoint& o, long s)
    : CControl(size, listener, tag, background), offset(o), pHandle(handle), style(s)
{
    // minPosition comes in the parent's coordinates and is made relative to the view: 110 with
    // size.left 100 gives minPos 10.
    minPos = horizontal() ? minPosition - size.left : minPosition - size.top;
    rangeHandle = maxPosition - minPosition;
    if (pHandle) {
        pHandle->remember();
        widthOfSlider = pHandle->getWidth();
        heightOfSlider = pHandle->getHeight();
    }
    minTmp = minPos;
    // Covers the travel plus the handle itself; without a bitmap the handle counts as 1 wide and 1
    // high.
    maxTmp = minTmp + rangeHandle + (horizontal() ? widthOfSlider : heightOfSlider);
    widthControl = size.width();
    heightControl = size.height();
    bWantsFocus = true;
}

CSlider::CSlider(const CRect& size, CControlListener* listener, long tag, const CPoint& oh, long travelLength,
                 CBitmap* handle, CBitmap* background, const CPoint& o, long s)
    : CControl(size, listener, tag, background), offset(o), offsetHandle(oh), pHandle(handle), style(s)
{
    if (pHandle) {
        pHandle->remember();
        widthOfSlider = pHandle->getWidth();
        heightOfSlider = pHandle->getHeight();
    }
    // travelLength spans the whole track, so the handle's own length comes off: 100 with a handle
    // 20 wide leaves rangeHandle 80.
    rangeHandle = travelLength - (horizontal() ? widthOfSlider : heightOfSlider);
    minTmp = horizontal() ? oh.h : oh.v;
    maxTmp = minTmp + rangeHandle + (horizontal() ? widthOfSlider : heightOfSlider);
    widthControl = size.width();
    heightControl = size.height();
    bWantsFocus = true;
}

// delta, oldVal and oldButton are left at their defaults, so a copy made during a drag starts
// without one.
CSlider::CSlider(const CSlider& o)
    : CControl(o), offset(o.offset), offsetHandle(o.offsetHandle), pHandle(o.pHandle), style(o.style),
      widthOfSlider(o.widthOfSlider), heightOfSlider(o.heightOfSlider), rangeHandle(o.rangeHandle),
      minTmp(o.minTmp), maxTmp(o.maxTmp), minPos(o.minPos), widthControl(o.widthControl),
      heightControl(o.heightControl), zoomFactor(o.zoomFactor), bDrawTransparentEnabled(o.bDrawTransparentEnabled),
      bFreeClick(o.bFreeClick)
{
    if (pHandle)
        pHandle->remember();
}

CSlider::~CSlider()
{
    if (pHandle)
        pHandle->forget();
}

bool CSlider::isTypeOf(const char* name) const
{
    return (name && std::strcmp(name, "CSlider") == 0) || CControl::isTypeOf(name);
}

void CSlider::setOffsetHandle(const CPoint& val)
{
    offsetHandle = val;
    minTmp = (horizontal() ? val.h : val.v) + minPos;
    maxTmp = minTmp + rangeHandle + (horizontal() ? widthOfSlider : heightOfSlider);
}

void CSlider::setHandle(CBitmap* handle)
{
    if (pHandle)
        pHandle->forget();
    pHandle = handle;
    if (pHandle) {
        pHandle->remember();
        widthOfSlider = pHandle->getWidth();
        heightOfSlider = pHandle->getHeight();
    }
}

void CSlider::setViewSize(const CRect& rect, bool invalid)
{
    // Differences are taken against the old size, so the base call that overwrites size has to
    // come last.
    if (horizontal()) {
        minPos += rect.left - size.left;
        rangeHandle += rect.width() - size.width();
    } else {
        minPos += rect.top - size.top;
        rangeHandle += rect.height() - size.height();
    }
    widthControl = rect.width();
    heightControl = rect.height();
    CView::setViewSize(rect, invalid);
}

// Distance from the left or top end as a fraction: value 0.25 gives 0.25 with kLeft or kTop and
// 0.75 otherwise, so the handle of a kBottom slider rises with its value.
float CSlider::drawFraction() const
{
    return (style & (kLeft | kTop)) ? value : 1.f - value;
}

void CSlider::draw(CDrawContext* context)
{
    const float fraction = drawFraction();
    if (pBackground) {
        const CRect r(size.left, size.top, size.left + widthControl, size.top + heightControl);
        if (bTransparencyEnabled)
            pBackground->drawTransparent(context, r, offset);
        else
            pBackground->draw(context, r, offset);
    }
    if (pHandle) {
        // Truncated to whole units: fraction 0.5 of a rangeHandle of 81 gives 40.
        const CCoord pos = CCoord(int32_t(fraction * float(rangeHandle)));
        CRect r;
        if (horizontal()) {
            r.top = offsetHandle.v;
            r.bottom = r.top + heightOfSlider;
            r.left = offsetHandle.h + pos;
            if (r.left < minTmp)
                r.left = minTmp;
            r.right = r.left + widthOfSlider;
            if (r.right > maxTmp)
                r.right = maxTmp;
        } else {
            r.left = offsetHandle.h;
            r.right = r.left + widthOfSlider;
            r.top = offsetHandle.v + pos;
            if (r.top < minTmp)
                r.top = minTmp;
            r.bottom = r.top + heightOfSlider;
            if (r.bottom > maxTmp)
                r.bottom = maxTmp;
        }
        // Up to here the rectangle is relative to the view; the bitmap is drawn in the parent's
        // coordinates.
        r.offset(size.left, size.top);
        if (bDrawTransparentEnabled)
            pHandle->drawTransparent(context, r, CPoint(0, 0));
        else
            pHandle->draw(context, r, CPoint(0, 0));
    }
    setDirty(false);
}

CMouseEventResult CSlider::onMouseDown(CPoint& where, const long& buttons)
{
    if (!(buttons & kMouseLeft))
        return kMouseEventNotHandled;
    // delta becomes the pointer position that stands for fraction 0, so onMouseMoved needs just a
    // subtraction and a division.
    delta = horizontal() ? size.left + offsetHandle.h : size.top + offsetHandle.v;
    if (!bFreeClick) {
        const CCoord pos = CCoord(int32_t(drawFraction() * float(rangeHandle)));
        CRect handle;
        if (horizontal()) {
            handle.left = offsetHandle.h + pos;
            handle.top = offsetHandle.v;
        } else {
            handle.left = offsetHandle.h;
            handle.top = offsetHandle.v + pos;
        }
        handle.right = handle.left + widthOfSlider;
        handle.bottom = handle.top + heightOfSlider;
        handle.offset(size.left, size.top);
        if (where.h < handle.left || where.h > handle.right || where.v < handle.top || where.v > handle.bottom)
            return kMouseEventNotHandled;
        // Keeps the grabbed spot under the pointer. With delta at 105, the handle at 145 and a
        // press at 150, delta becomes 110; with rangeHandle 80 the move then gives 40 / 80, the
        // fraction already shown.
        delta += horizontal() ? where.h - handle.left : where.v - handle.top;
    } else {
        // A free click centres the handle on the pointer: a handle 20 wide adds 9.
        delta += horizontal() ? widthOfSlider / 2 - 1 : heightOfSlider / 2 - 1;
    }
    // Marks that no reference value has been taken yet; the first move replaces it.
    oldVal = vmin - 1;
    oldButton = buttons;
    beginEdit();
    // The result returned here keeps the parent container from sending a release, so the edit has
    // to be closed at once.
    if (checkDefaultValue(buttons)) {
        endEdit();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    // With Shift held the press alone leaves the value where it is; fine movement starts with the
    // first move.
    if (buttons & kModShift)
        return kMouseEventHandled;
    return onMouseMoved(where, buttons);
}

CMouseEventResult CSlider::onMouseMoved(CPoint& where, const long& buttons)
{
    // Still reported as handled: another result makes the container drop its capture, and
    // onMouseUp with its endEdit would not come.
    if (!(buttons & kMouseLeft))
        return kMouseEventHandled;
    const float normalized = (value - vmin) / (vmax - vmin);
    if (oldVal == vmin - 1)
        oldVal = normalized;
    // oldVal is the anchor for fine movement. It follows the value while Shift is up and stays
    // fixed while Shift stays down, so pressing Shift in mid drag carries on from the current
    // value.
    if (buttons != oldButton) {
        oldVal = normalized;
        if (buttons & kModShift)
            oldButton = buttons;
    } else if (!(oldButton & kModShift)) {
        oldVal = normalized;
    }
    // A handle with no room to move would divide by zero, so it yields 0 here.
    float v = rangeHandle ? float((horizontal() ? where.h : where.v) - delta) / float(rangeHandle) : 0.f;
    if (style & (kRight | kBottom))
        v = 1.f - v;
    // Moves away from the anchor at reduced speed: oldVal 0.5, v 0.7 and zoomFactor 10 give 0.52.
    if (buttons & kModShift)
        v = oldVal + (v - oldVal) / zoomFactor;
    value = vmin + (vmax - vmin) * v;
    // v is not limited above: a pointer beyond the travel can give less than 0 or more than 1, so
    // bounceValue has to run before notifyIfDirty.
    bounceValue();
    notifyIfDirty();
    return kMouseEventHandled;
}

CMouseEventResult CSlider::onMouseUp(CPoint&, const long&)
{
    endEdit();
    return kMouseEventHandled;
}

bool CSlider::onWheel(const CPoint&, const float& distance, const long& buttons)
{
    return stepByWheel(distance, buttons);
}

int32_t CSlider::onKeyDown(QpxKeyCode& keyCode)
{
    return stepByArrowKey(keyCode);
}

} // namespace QPXGUI
