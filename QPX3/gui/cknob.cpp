/*
 * Rotary controls that map a value to an angle and back. compute derives a linear relation from
 * the value range and the two angles; valueToPoint uses it to place the handle and valueFromPoint
 * to read the pointer. A press opens an edit and picks circular or linear dragging, moves change
 * the value and notify the listener, and the release closes the edit. CAnimKnob keeps this
 * handling but draws one frame of a tall bitmap instead of a handle.
 */
#include "gui/cknob.h"

#include "gui/cbitmap.h"
#include "gui/cdrawcontext.h"
#include "gui/cframe.h"

#include <cmath>
#include <cstring>

namespace QPXGUI {

namespace {

const float kTwoPi = 6.2831855f;

} // namespace

CKnob::CKnob(const CRect& size, CControlListener* listener, long tag, CBitmap* background, CBitmap* handle,
             const CPoint& o)
    : CControl(size, listener, tag, background), offset(o), colorHandle(kWhiteCColor),
      colorShadowHandle(kGreyCColor), pHandle(handle)
{
    if (pHandle) {
        pHandle->remember();
        // Half the handle's width plus a margin, cut to a whole number: a width of 15 gives 10.
        inset = CCoord(double(pHandle->getWidth()) * 0.5 + 2.5);
    }
    radius = float(size.right - size.left) * 0.5f;
    // setStartAngle runs compute, which divides by rangeAngle, so a non-zero value has to be in
    // place first.
    rangeAngle = 1.f;
    // The start is 225 degrees, at the lower left. The negative range of 270 degrees runs
    // clockwise over the top to the lower right.
    setStartAngle(3.9269907f);
    setRangeAngle(-4.712389f);
    bWantsFocus = true;
}

CKnob::CKnob(const CKnob& o)
    : CControl(o), offset(o.offset), colorHandle(o.colorHandle), colorShadowHandle(o.colorShadowHandle),
      pHandle(o.pHandle), inset(o.inset), startAngle(o.startAngle), rangeAngle(o.rangeAngle),
      halfAngle(o.halfAngle), aCoef(o.aCoef), bCoef(o.bCoef), radius(o.radius), zoomFactor(o.zoomFactor)
{
    // The copy shares the bitmap and needs its own reference, since each destructor forgets one.
    if (pHandle)
        pHandle->remember();
}

CKnob::~CKnob()
{
    if (pHandle)
        pHandle->forget();
}

bool CKnob::isTypeOf(const char* name) const
{
    return (name && std::strcmp(name, "CKnob") == 0) || CControl::isTypeOf(name);
}

// Sets up value = aCoef * angle + bCoef and must run again when an angle or the value range
// changes. With values 0 to 1 and the default angles, aCoef is about -0.212 and bCoef 0.833, so
// straight up (1.571) gives 0.5. halfAngle is half of the unused gap, here 45 degrees.
void CKnob::compute()
{
    aCoef = (vmax - vmin) / rangeAngle;
    bCoef = vmin - aCoef * startAngle;
    halfAngle = (kTwoPi - std::fabs(rangeAngle)) * 0.5f;
    setDirty(true);
}

void CKnob::setStartAngle(float val)
{
    startAngle = val;
    compute();
}

void CKnob::setRangeAngle(float val)
{
    rangeAngle = val;
    compute();
}

void CKnob::setColorHandle(CColor color)
{
    colorHandle = color;
    setDirty(true);
}

void CKnob::setColorShadowHandle(CColor color)
{
    colorShadowHandle = color;
    setDirty(true);
}

void CKnob::setHandleBitmap(CBitmap* bitmap)
{
    if (pHandle)
        pHandle->forget();
    pHandle = bitmap;
    if (pHandle) {
        pHandle->remember();
        inset = CCoord(double(pHandle->getWidth()) * 0.5 + 2.5);
    }
}

// The point is relative to the knob's top-left corner, and the sine is subtracted because y grows
// downwards. With radius 20, inset 7 and an angle straight up, the result is (20, 7).
void CKnob::valueToPoint(CPoint& point) const
{
    const float alpha = (value - bCoef) / aCoef;
    point.h = CCoord(radius + (radius - float(inset)) * std::cos(alpha) + 0.5f);
    point.v = CCoord(radius - (radius - float(inset)) * std::sin(alpha) + 0.5f);
}

float CKnob::valueFromPoint(CPoint& point) const
{
    float alpha = float(std::atan2(double(radius - float(point.v)), double(float(point.h) - radius)));
    if (alpha < 0.f)
        alpha += kTwoPi;
    float d = alpha - startAngle;
    auto bring = [](float x) {
        if (x < 0.f)
            return x + kTwoPi;
        if (double(x) > 6.283185307179586)
            return x - kTwoPi;
        return x;
    };
    // For a clockwise range, d is measured from the end angle, where vmax lies. The gap is split
    // in the middle: with the default angles, a pointer at 260 degrees gives 305 and vmin, one at
    // 280 gives 325 and vmax.
    if (rangeAngle < 0.f) {
        d -= rangeAngle;
        const float e = bring(d);
        if (e > halfAngle - rangeAngle)
            return vmax;
        if (e > -rangeAngle)
            return vmin;
        // Bring d back by a turn where the angle passed zero: a pointer at 320 degrees gives 365,
        // which becomes 5, just short of vmax.
        if (d > halfAngle - rangeAngle)
            d -= kTwoPi;
        else if (d < -halfAngle)
            d += kTwoPi;
        return d * aCoef + vmax;
    }
    const float e = bring(d);
    if (e > rangeAngle + halfAngle)
        return vmin;
    if (e > rangeAngle)
        return vmax;
    if (d > rangeAngle + halfAngle)
        d -= kTwoPi;
    else if (d < -halfAngle)
        d += kTwoPi;
    return d * aCoef + vmin;
}

CMouseEventResult CKnob::onMouseDown(CPoint& where, const long& buttons)
{
    beginEdit();
    if (checkDefaultValue(buttons)) {
        // The edit closes here because the return code asks for no up event, which would otherwise
        // close it.
        endEdit();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    firstPoint = where;
    range = 200.f;
    // A position unlikely to equal where, so the onMouseMoved call at the end acts on a circular
    // press at once. Linear mode stores where instead, and the press alone leaves the value as it
    // is.
    lastPoint = CPoint(-1, -1);
    modeLinear = false;
    fEntryState = oldValue;
    startValue = value;
    coef = (vmax - vmin) / range;
    oldButton = buttons;

    const long mode = pParentFrame ? pParentFrame->getKnobMode() : 0;
    const bool option = (buttons & kModOption) != 0;
    // Option swaps the modes: it turns linear dragging off in mode 2 and on in the others.
    const bool linear = ((mode == 2 && !option) || (mode != 2 && option)) && (buttons & kMouseLeft);
    if (linear) {
        if (buttons & kModShift)
            range *= zoomFactor;
        lastPoint = where;
        modeLinear = true;
        coef = (vmax - vmin) / range;
    } else {
        CPoint local(where.h - size.left, where.v - size.top);
        fEntryState = valueFromPoint(local);
    }
    return onMouseMoved(where, buttons);
}

CMouseEventResult CKnob::onMouseMoved(CPoint& where, const long& buttons)
{
    if (!(buttons & kMouseLeft))
        return kMouseEventHandled;
    if (where == lastPoint)
        return kMouseEventHandled;
    lastPoint = where;
    if (modeLinear) {
        // Up and right both raise the value: 20 up and 10 right make 30, or 0.15 for values 0 to 1
        // over a range of 200.
        const CCoord diff = (firstPoint.v - where.v) + (where.h - firstPoint.h);
        if (buttons != oldButton) {
            range = 200.f;
            if (buttons & kModShift)
                range *= zoomFactor;
            const float newCoef = (vmax - vmin) / range;
            // Shift the start so that the value does not jump when the scale changes in mid-drag:
            // old and new scale give the same value for the present diff.
            startValue += float(diff) * (coef - newCoef);
            coef = newCoef;
            oldButton = buttons;
        }
        value = float(diff) * coef + startValue;
        bounceValue();
    } else {
        where.offset(-size.left, -size.top);
        const float v = valueFromPoint(where);
        value = v;
        // A jump of more than half the range means the pointer crossed the gap, so the value stays
        // at the near end: from 0.9 to 0.1 gives vmax. fEntryState is kept, so the value holds
        // there until the pointer comes back.
        if (fEntryState - v > (vmax - vmin) / 2)
            value = vmax;
        else if (v - fEntryState > (vmax - vmin) / 2)
            value = vmin;
        else
            fEntryState = v;
    }
    if (!(value == oldValue) && listener)
        listener->valueChanged(this);
    if (isDirty())
        invalid();
    return kMouseEventHandled;
}

CMouseEventResult CKnob::onMouseUp(CPoint&, const long&)
{
    endEdit();
    return kMouseEventHandled;
}

bool CKnob::onWheel(const CPoint&, const float& distance, const long& buttons)
{
    return stepByWheel(distance, buttons);
}

int32_t CKnob::onKeyDown(QpxKeyCode& keyCode)
{
    return stepByArrowKey(keyCode);
}

void CKnob::draw(CDrawContext* context)
{
    drawBackgroundAt(context, offset);
    drawHandle(context);
    setDirty(false);
}

void CKnob::drawHandle(CDrawContext* context)
{
    CPoint p;
    valueToPoint(p);
    if (pHandle) {
        const CCoord w = pHandle->getWidth(), h = pHandle->getHeight();
        const CCoord l = size.left + p.h - w / 2, t = size.top + p.v - h / 2;
        pHandle->drawTransparent(context, CRect(l, t, l + w, t + h), CPoint(0, 0));
        return;
    }
    // Without a bitmap the handle is two lines, the shadow first and the main colour one pixel to
    // the right and up.
    CPoint origin(size.left + size.width() / 2 - 1, size.top + size.height() / 2);
    p.offset(size.left - 1, size.top);
    context->setFrameColor(colorShadowHandle);
    context->moveTo(p);
    context->lineTo(origin);
    p.offset(1, -1);
    origin.offset(1, -1);
    context->setFrameColor(colorHandle);
    context->moveTo(p);
    context->lineTo(origin);
}

// CAnimKnob

CAnimKnob::CAnimKnob(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                     const CPoint& offset)
    : CKnob(size, listener, tag, background, nullptr, offset)
{
    heightOfOneImage = size.height();
    if (background && heightOfOneImage)
        subPixmaps = int16_t(background->getHeight() / heightOfOneImage);
    inset = 0;
}

CAnimKnob::CAnimKnob(const CRect& size, CControlListener* listener, long tag, long frames, CCoord h,
                     CBitmap* background, const CPoint& offset)
    : CKnob(size, listener, tag, background, nullptr, offset), subPixmaps(frames)
{
    // With a background and a non-zero h, this replaces the frame count passed in by the bitmap's
    // height divided by h.
    setHeightOfOneImage(h);
    inset = 0;
}

CAnimKnob::CAnimKnob(const CAnimKnob& o)
    : CKnob(o), IMultiBitmapControl(o), subPixmaps(o.subPixmaps), bInverseBitmap(o.bInverseBitmap)
{
    setHeightOfOneImage(o.heightOfOneImage);
}

bool CAnimKnob::isTypeOf(const char* name) const
{
    return (name && std::strcmp(name, "CAnimKnob") == 0) || CKnob::isTypeOf(name);
}

void CAnimKnob::setHeightOfOneImage(const CCoord& h)
{
    heightOfOneImage = h;
    if (pBackground && h)
        subPixmaps = int16_t(pBackground->getHeight() / h);
}

// Also looks past a clear dirty flag when the value's point has moved since the last draw; the
// base class then decides.
bool CAnimKnob::isDirty() const
{
    CPoint p;
    valueToPoint(p);
    if (!dirty && p == lastDrawnPoint)
        return false;
    return CControl::isDirty();
}

void CAnimKnob::draw(CDrawContext* context)
{
    CPoint where(0, 0);
    if (value >= 0.f && heightOfOneImage > 0) {
        const CCoord total = (subPixmaps - 1) * heightOfOneImage;
        CCoord y = bInverseBitmap ? CCoord((1.f - value) * float(total)) : CCoord(value * float(total));
        // Round y down to the start of a frame, so no slice spans two. With 31 frames of height
        // 40, total is 1200 and a value of 0.51 gives 612, which becomes 600. At 1200 no k is
        // larger, and the last frame is kept.
        for (CCoord k = 0; k <= total; k += heightOfOneImage)
            if (k > y) {
                y = std::max<CCoord>(k - heightOfOneImage, 0);
                break;
            }
        where.v = y;
    }
    drawBackgroundAt(context, where);
    // Kept for isDirty, which compares the next value's point with it.
    valueToPoint(lastDrawnPoint);
    setDirty(false);
}

} // namespace QPXGUI
