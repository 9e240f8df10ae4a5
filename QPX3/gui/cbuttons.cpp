/*
 * Turns mouse events into control values and draws the bitmap frame that belongs to the value. A
 * press opens an edit and passes straight on to the class's own onMouseMoved, so a click and a
 * drag share one path; onMouseUp closes the edit. COnOffButton differs by finishing everything in
 * the press. CPressButtonBase keeps the value from before the press for the kick, movie and rocker
 * controls, while CSwitchBase maps the pointer to one of several positions. In each draw, the
 * dirty flag is cleared once the frame is painted.
 */
#include "gui/cbuttons.h"

#include "gui/cbitmap.h"

#include <cmath>
#include <cstring>

namespace QPXGUI {

namespace {

// All four edges count as inside, unlike a half-open test. Two rectangles that share an edge both
// contain a point on it, so the order of the tests in CRockerSwitch decides which half wins.
bool insideClosed(const CRect& r, const CPoint& p)
{
    return p.h >= r.left && p.h <= r.right && p.v >= r.top && p.v <= r.bottom;
}

// A null name matches nothing. The isTypeOf methods try their own class name and then go directly
// to CControl, so the shared bases CPressButtonBase and CSwitchBase add no name of their own.
bool named(const char* name, const char* own)
{
    return name && std::strcmp(name, own) == 0;
}

} // namespace

// COnOffButton

COnOffButton::COnOffButton(const CRect& size, CControlListener* listener, long tag, CBitmap* background, long s)
    : CControl(size, listener, tag, background), style(s)
{
}

bool COnOffButton::isTypeOf(const char* name) const
{
    return named(name, "COnOffButton") || CControl::isTypeOf(name);
}

void COnOffButton::draw(CDrawContext* context)
{
    if (pBackground) {
        // The bitmap holds two frames of equal height, off above on. With a 40 pixel high bitmap,
        // any value other than 0 is drawn from row 20.
        const CPoint offset(0, value == 0.f ? 0 : pBackground->getHeight() / 2);
        drawBackgroundAt(context, offset);
    }
    setDirty(false);
}

CMouseEventResult COnOffButton::onMouseDown(CPoint&, const long& buttons)
{
    if (!(buttons & kMouseLeft))
        return kMouseEventNotHandled;
    // The fraction is cut off before the test, so 1 turns into 0, while 0 and 0.7 both turn into
    // 1.
    value = std::trunc(value) != 0.f ? 0.f : 1.f;
    invalid();
    // The style decides whether the listener hears of the change before or after doIdleStuff.
    // Exactly one of the two blocks can run unless the listener changes the style, and a style
    // that is neither constant reports nothing.
    if (listener && style == kPreListenerUpdate) {
        beginEdit();
        listener->valueChanged(this);
        endEdit();
    }
    doIdleStuff();
    if (listener && style == kPostListenerUpdate) {
        beginEdit();
        listener->valueChanged(this);
        endEdit();
    }
    // The edit is already closed, so the button asks for no move or release events.
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

// CPressButtonBase

CPressButtonBase::CPressButtonBase(const CRect& size, CControlListener* listener, long tag, CCoord h,
                                   CBitmap* background, const CPoint& o)
    : CControl(size, listener, tag, background), offset(o)
{
    // An inherited member, so it can't be set in the initializer list.
    heightOfOneImage = h;
}

CPressButtonBase::CPressButtonBase(const CPressButtonBase& other)
    : CControl(other), IMultiBitmapControl(other), offset(other.offset)
{
}

CMouseEventResult CPressButtonBase::onMouseDown(CPoint& where, const long& buttons)
{
    if (!(buttons & kMouseLeft))
        return kMouseEventNotHandled;
    // Must be saved before the move handler runs, because that handler overwrites value and later
    // moves compare against this copy. The edit begun here is ended by the subclass's onMouseUp.
    fEntryState = value;
    beginEdit();
    return onMouseMoved(where, buttons);
}

// Works from the saved value and not the current one, so repeated moves inside don't flip it back
// and forth. Starting from 0, the value is 1 inside, 0 after dragging out and 1 again on return. A
// start value of 0.5 gives 0 inside.
void CPressButtonBase::toggleWhileInside(const CPoint& where)
{
    if (insideClosed(size, where))
        value = fEntryState == 0.f ? 1.f : 0.f;
    else
        value = fEntryState;
}

// CKickButton

CKickButton::CKickButton(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                         const CPoint& o)
    : CPressButtonBase(size, listener, tag, size.height(), background, o)
{
}

CKickButton::CKickButton(const CRect& size, CControlListener* listener, long tag, CCoord h, CBitmap* background,
                         const CPoint& o)
    : CPressButtonBase(size, listener, tag, h, background, o)
{
}

bool CKickButton::isTypeOf(const char* name) const
{
    return named(name, "CKickButton") || CControl::isTypeOf(name);
}

void CKickButton::draw(CDrawContext* context)
{
    bounceValue();
    // The second frame is shown for any value but 0: with an offset of 0 and frames 20 high, it
    // starts at row 20.
    CPoint where = offset;
    if (value != 0.f)
        where.v += heightOfOneImage;
    drawBackgroundAt(context, where);
    setDirty(false);
}

// Only redraws during the drag. The listener is called from onMouseUp, so sliding off the button
// before release cancels the kick.
CMouseEventResult CKickButton::onMouseMoved(CPoint& where, const long& buttons)
{
    if (!(buttons & kMouseLeft))
        return kMouseEventHandled;
    toggleWhileInside(where);
    if (isDirty())
        invalid();
    return kMouseEventHandled;
}

// Sends a pulse: the listener first sees the pressed value, then 0. After a release outside, value
// is normally 0 already and only the second call is made. Both calls come before endEdit, so they
// belong to one edit.
CMouseEventResult CKickButton::onMouseUp(CPoint&, const long&)
{
    if (value != 0.f && listener)
        listener->valueChanged(this);
    value = 0;
    if (listener)
        listener->valueChanged(this);
    if (isDirty())
        invalid();
    endEdit();
    return kMouseEventHandled;
}

// CMovieButton

CMovieButton::CMovieButton(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                           const CPoint& o)
    : CPressButtonBase(size, listener, tag, size.height(), background, o), buttonState(value)
{
}

CMovieButton::CMovieButton(const CRect& size, CControlListener* listener, long tag, CCoord h,
                           CBitmap* background, const CPoint& o)
    : CPressButtonBase(size, listener, tag, h, background, o), buttonState(value)
{
}

bool CMovieButton::isTypeOf(const char* name) const
{
    return named(name, "CMovieButton") || CControl::isTypeOf(name);
}

void CMovieButton::draw(CDrawContext* context)
{
    bounceValue();
    drawBackgroundAt(context, CPoint(0, value != 0.f ? heightOfOneImage : 0));
    buttonState = value;
    setDirty(false);
}

CMouseEventResult CMovieButton::onMouseMoved(CPoint& where, const long& buttons)
{
    if (!(buttons & kMouseLeft))
        return kMouseEventHandled;
    toggleWhileInside(where);
    // Handled on each move, where CKickButton waits for the release.
    notifyIfDirty();
    return kMouseEventHandled;
}

// Leaves value as the last move set it, so the button stays in its new state, unlike CKickButton,
// which returns to 0.
CMouseEventResult CMovieButton::onMouseUp(CPoint&, const long&)
{
    endEdit();
    return kMouseEventHandled;
}

// Switches

CSwitchBase::CSwitchBase(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                         const CPoint& o, bool h)
    : CControl(size, listener, tag, background), offset(o), horizontal(h)
{
    defaultValue = 0;
}

// zoneSize is left at 0 in the copy, since each accepted press computes it again.
CSwitchBase::CSwitchBase(const CSwitchBase& other)
    : CControl(other), IMultiBitmapControl(other), offset(other.offset), frameCount(other.frameCount),
      positionCount(other.positionCount), horizontal(other.horizontal)
{
}

void CSwitchBase::draw(CDrawContext* context)
{
    // Adding 0.5 before the cut rounds to the nearest frame. With 4 positions, value 0.33 gives
    // 0.99 + 0.5, so frame 1, and value 1 gives frame 3.
    const long frame = long(float(positionCount - 1) * value + 0.5f);
    drawBackgroundAt(context, CPoint(0, frame * heightOfOneImage));
    setDirty(false);
}

CMouseEventResult CSwitchBase::onMouseDown(CPoint& where, const long& buttons)
{
    if (!(buttons & kMouseLeft))
        return kMouseEventNotHandled;
    // Keeps computeZoneSize from dividing by zero. A switch built without a background by the
    // short constructors has no positions and refuses the press here.
    if (positionCount <= 0)
        return kMouseEventNotHandled;
    // Has to come before onMouseMoved, which divides by it. The call is virtual, so
    // CHorizontalSwitch can supply its own zones.
    zoneSize = computeZoneSize();
    beginEdit();
    if (checkDefaultValue(buttons)) {
        // This return asks for no release event, so onMouseUp can't be counted on to close the
        // edit.
        endEdit();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    return onMouseMoved(where, buttons);
}

// The zones split one frame's height, or the bitmap's width for a horizontal switch. A frame 60
// high with 3 positions gives zones of 20.
double CSwitchBase::computeZoneSize() const
{
    if (horizontal)
        return double(pBackground ? pBackground->getWidth() : 0) / double(positionCount);
    return double(heightOfOneImage) / double(positionCount);
}

CMouseEventResult CSwitchBase::onMouseMoved(CPoint& where, const long& buttons)
{
    if (!(buttons & kMouseLeft))
        return kMouseEventHandled;
    const double d = horizontal ? double(where.h - size.left) : double(where.v - size.top);
    // With zones of 20 and 3 positions, a pointer 45 pixels in gives position 2 and value 2 / 2 =
    // 1. At 60 pixels the position is 3 and the value 1.5, which is clamped to 1; a pointer before
    // the start clamps to 0.
    const long position = zoneSize > 0 ? long(d / zoneSize) : 0;
    // A single position would divide by zero, so its value is fixed at 0.
    value = positionCount > 1 ? float(position) / float(positionCount - 1) : 0.f;
    if (value > 1.f)
        value = 1.f;
    else if (value < 0.f)
        value = 0.f;
    notifyIfDirty();
    return kMouseEventHandled;
}

CMouseEventResult CSwitchBase::onMouseUp(CPoint&, const long&)
{
    endEdit();
    return kMouseEventHandled;
}

CVerticalSwitch::CVerticalSwitch(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                                 const CPoint& offset)
    : CSwitchBase(size, listener, tag, background, offset, false)
{
    heightOfOneImage = size.height();
    // One position per frame: a bitmap 80 high on a control 20 high gives 4. Without a background
    // or with no height, both counts stay 0.
    if (background && heightOfOneImage > 0)
        frameCount = positionCount = long(background->getHeight() / heightOfOneImage);
}

// The caller sets the frame height and counts, so nothing is derived from the bitmap and there may
// be fewer or more frames than positions.
CVerticalSwitch::CVerticalSwitch(const CRect& size, CControlListener* listener, long tag, long frames,
                                 CCoord h, long positions, CBitmap* background, const CPoint& offset)
    : CSwitchBase(size, listener, tag, background, offset, false)
{
    heightOfOneImage = h;
    frameCount = frames;
    positionCount = positions;
}

bool CVerticalSwitch::isTypeOf(const char* name) const
{
    return named(name, "CVerticalSwitch") || CControl::isTypeOf(name);
}

// This form sets horizontalStrip, which switches both draw and computeZoneSize to frames lying
// side by side. A bitmap 120 wide on a control 30 wide gives 4 positions.
CHorizontalSwitch::CHorizontalSwitch(const CRect& size, CControlListener* listener, long tag,
                                     CBitmap* background, const CPoint& offset)
    : CSwitchBase(size, listener, tag, background, offset, true), horizontalStrip(true)
{
    heightOfOneImage = size.height();
    if (background && size.width() > 0)
        frameCount = positionCount = long(background->getWidth() / size.width());
}

// horizontalStrip stays false here, so frames are stacked vertically and drawn by CSwitchBase,
// although the pointer is still measured from the left edge.
CHorizontalSwitch::CHorizontalSwitch(const CRect& size, CControlListener* listener, long tag, long frames,
                                     CCoord h, long positions, CBitmap* background, const CPoint& offset)
    : CSwitchBase(size, listener, tag, background, offset, true)
{
    heightOfOneImage = h;
    frameCount = frames;
    positionCount = positions;
}

bool CHorizontalSwitch::isTypeOf(const char* name) const
{
    return named(name, "CHorizontalSwitch") || CControl::isTypeOf(name);
}

void CHorizontalSwitch::draw(CDrawContext* context)
{
    if (!horizontalStrip) {
        CSwitchBase::draw(context);
        return;
    }
    const long frame = long(float(positionCount - 1) * value + 0.5f);
    // Frames are stepped sideways by the control's width: frame 2 of a control 30 wide starts at
    // column 60.
    drawBackgroundAt(context, CPoint(frame * size.width(), 0));
    setDirty(false);
}

double CHorizontalSwitch::computeZoneSize() const
{
    // A horizontal strip: the zones divide the control, one per position.
    if (horizontalStrip)
        return double(size.width()) / double(positionCount);
    return CSwitchBase::computeZoneSize();
}

// CRockerSwitch

CRockerSwitch::CRockerSwitch(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                             const CPoint& o, long st)
    : CPressButtonBase(size, listener, tag, size.height(), background, o), style(st)
{
}

CRockerSwitch::CRockerSwitch(const CRect& size, CControlListener* listener, long tag, CCoord h,
                             CBitmap* background, const CPoint& o, long st)
    : CPressButtonBase(size, listener, tag, h, background, o), style(st)
{
}

bool CRockerSwitch::isTypeOf(const char* name) const
{
    return named(name, "CRockerSwitch") || CControl::isTypeOf(name);
}

// Three stacked frames: -1 uses the first, 0 the second and 1 the third. With frames 20 high and
// no offset they start at rows 0, 20 and 40. Any other value also shows the first frame.
void CRockerSwitch::draw(CDrawContext* context)
{
    CPoint where = offset;
    if (value == 1.f)
        where.v += 2 * heightOfOneImage;
    else if (value == 0.f)
        where.v += heightOfOneImage;
    drawBackgroundAt(context, where);
    setDirty(false);
}

CMouseEventResult CRockerSwitch::onMouseMoved(CPoint& where, const long& buttons)
{
    if (!(buttons & kMouseLeft))
        return kMouseEventHandled;
    // Bit 2 of the style splits the control into left and right halves; without it the halves are
    // top and bottom.
    if (style & 2) {
        const CCoord mid = size.left + size.width() / 2;
        // The first half is tested first and owns the middle line. With left 10 and width 40, mid
        // is 30, and a pointer at exactly 30 gives -1. Outside both halves the value from before
        // the press returns.
        if (insideClosed(CRect(size.left, size.top, mid, size.bottom), where))
            value = -1;
        else if (insideClosed(CRect(mid, size.top, size.right, size.bottom), where))
            value = 1;
        else
            value = fEntryState;
    } else {
        const CCoord mid = size.top + size.height() / 2;
        if (insideClosed(CRect(size.left, size.top, size.right, mid), where))
            value = -1;
        else if (insideClosed(CRect(size.left, mid, size.right, size.bottom), where))
            value = 1;
        else
            value = fEntryState;
    }
    notifyIfDirty();
    return kMouseEventHandled;
}

CMouseEventResult CRockerSwitch::onMouseUp(CPoint&, const long&)
{
    // The rocker springs back to its middle position. This handler makes no valueChanged call of
    // its own, only a redraw if the value changed.
    value = 0;
    if (isDirty())
        invalid();
    endEdit();
    return kMouseEventHandled;
}

// Acts as a complete press and release in one call: the listener gets -1 or 1, then 0, inside a
// single edit. A positive distance gives -1, anything else 1. With the mouse disabled the event is
// reported as not handled and the value is untouched.
bool CRockerSwitch::onWheel(const CPoint&, const float& distance, const long&)
{
    if (!getMouseEnabled())
        return false;
    value = distance > 0 ? -1.f : 1.f;
    beginEdit();
    if (isDirty() && listener)
        listener->valueChanged(this);
    value = 0;
    if (listener)
        listener->valueChanged(this);
    endEdit();
    return true;
}

} // namespace QPXGUI
