/*
 * Holds the value, dirty and edit-gesture rules shared by controls. Dirtiness is derived: the
 * current value is compared with oldValue, which setDirty either syncs or forces apart. Wheel and
 * arrow steps go through stepValue, which clamps first and then brackets the listener call between
 * beginEdit and endEdit.
 */
#include "gui/ccontrol.h"

#include "gui/cbitmap.h"
#include "gui/cframe.h"

#include <cmath>
#include <cstring>

namespace QPXGUI {

void IMultiBitmapControl::autoComputeHeightOfOneImage()
{
    // Cross-casts from this mixin to the view half of the same object; a non-view keeps its old
    // height.
    if (auto* view = dynamic_cast<CView*>(this))
        heightOfOneImage = view->getViewSize().height();
}

CControl::CControl(const CRect& rect, CControlListener* l, long t, CBitmap* background)
    : CView(rect), listener(l), tag(t)
{
    bTransparencyEnabled = false;
    mouseEnabled = true;
    setBackground(background);
}

CControl::CControl(const CControl& c)
    : CView(c), listener(c.listener), tag(c.tag), oldValue(c.oldValue), defaultValue(c.defaultValue),
      value(c.value), vmin(c.vmin), vmax(c.vmax), wheelInc(c.wheelInc)
{
}

CControl::~CControl() = default;

bool CControl::isTypeOf(const char* name) const
{
    return name && (std::strcmp(name, "CControl") == 0 || CView::isTypeOf(name));
}

bool CControl::isDirty() const
{
    // NaN counts as a change.
    return !(value == oldValue) || CView::isDirty();
}

void CControl::setDirty(bool val)
{
    CView::setDirty(val);
    // oldValue must differ from value for isDirty to answer true: value 0.5 gets -1, while value
    // -1 gets 0.
    if (val)
        oldValue = value == -1.f ? 0.f : -1.f;
    else
        oldValue = value;
}

void CControl::bounceValue()
{
    if (value > vmax)
        value = vmax;
    else if (value < vmin)
        value = vmin;
}

bool CControl::checkDefaultValue(long buttons)
{
    if (buttons != (kMouseLeft | kModCommand))
        return false;
    // The match on buttons is exact, so one extra modifier already fails it. The bracket opens
    // even when the value is at its default; valueChanged then stays silent unless the control is
    // dirty.
    beginEdit();
    value = getDefaultValue();
    if (isDirty() && listener)
        listener->valueChanged(this);
    endEdit();
    return true;
}

void CControl::beginEdit()
{
    if (listener)
        listener->controlBeginEdit(this);
    if (pParentFrame) {
        pParentFrame->setFocusView(this);
        pParentFrame->beginEdit(tag);
    }
}

void CControl::endEdit()
{
    // Reverse order of beginEdit, so the frame's edit nests inside the listener's.
    if (pParentFrame)
        pParentFrame->endEdit(tag);
    if (listener)
        listener->controlEndEdit(this);
}

void CControl::doIdleStuff()
{
    if (pParentFrame)
        pParentFrame->doIdleStuff();
}

void CControl::drawBackgroundAt(CDrawContext* context, const CPoint& offset)
{
    if (!pBackground)
        return;
    if (bTransparencyEnabled)
        pBackground->drawTransparent(context, size, offset);
    else
        pBackground->draw(context, size, offset);
}

void CControl::notifyIfDirty()
{
    if (isDirty() && listener)
        listener->valueChanged(this);
    // Asked again because the listener may have changed the value or cleared the dirty state.
    if (isDirty())
        invalid();
}

void CControl::stepValue(float step)
{
    value += step * wheelInc;
    // Clamping comes before the dirty test: at vmax 1 with oldValue 1, a step up returns to 1 and
    // sends nothing.
    bounceValue();
    if (isDirty() && listener) {
        beginEdit();
        listener->valueChanged(this);
        endEdit();
    }
}

bool CControl::stepByWheel(float distance, long buttons)
{
    if (!getMouseEnabled())
        return false;
    if (buttons & kModShift)
        distance *= 0.1f;
    stepValue(distance);
    return true;
}

int32_t CControl::stepByArrowKey(const QpxKeyCode& keyCode)
{
    float step;
    switch (keyCode.virt) {
    case VKEY_LEFT:
    case VKEY_DOWN: step = -1.f; break;
    case VKEY_UP:
    case VKEY_RIGHT: step = 1.f; break;
    default: return kKeyNotHandled;
    }
    if (keyCode.modifier & MODIFIER_SHIFT)
        step *= 0.1f;
    stepValue(step);
    return kKeyHandled;
}

} // namespace QPXGUI
