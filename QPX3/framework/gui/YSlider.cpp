/*
 * Turns mouse movement along one axis into a control value and paints it as a moving knob or a
 * frame of a strip. A slider press records the starting value and point; each drag then asks
 * PointToValue for a new value and broadcasts it if it differs. The reference, movement and ramp
 * fields carry a gesture between events, so MouseDown has to come before MouseDragged. Slide
 * switches replace the calculation with a snap to items. Toggle switches share only the direction
 * bits and pick one of two items by border zones.
 */
#include "framework/gui/YSlider.h"

#include "framework/gui/YCanvas.h"
#include "framework/gui/YEvent.h"
#include "framework/model/YConvProc.h"

#include <algorithm>

namespace {

float Limit01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

long DefaultDirection(const YRect& r)
{
    // The comparison is strict, so a square counts as horizontal. The vertical default is
    // reversed, which puts value 1 at the top.
    if (r.right - r.left < r.bottom - r.top)
        return kQRP_Slider_Vertical | kQRP_Slider_Reversed;
    return kQRP_Slider_Horizontal | kQRP_Slider_Forward;
}

// Allocates a slider of the family with its direction and knob, in this order.
template <class Slider>
Slider* NewSlider(YGuiEditor* editor, const YRect& rect, const YRect& knobRect, long tag, long direction)
{
    auto* slider = new Slider(editor, rect, tag);
    slider->SetDirection(direction);
    slider->SetKnobSize(knobRect);
    return slider;
}

// Allocates a toggle switch with its direction; equal borders keep the thirds.
template <class Switch>
Switch* NewToggleSwitch(YGuiEditor* editor, const YRect& rect, long tag, long direction, long nearBorder,
                        long farBorder)
{
    auto* sw = new Switch(editor, rect, tag);
    sw->SetDirection(direction);
    // Equal borders would leave no point strictly between them, so the middle zone would be empty;
    // they serve as the request for the constructor's values instead.
    if (nearBorder != farBorder)
        sw->SetBorder(nearBorder, farBorder);
    return sw;
}

} // namespace

// ---- YSlider ---------------------------------------------------------------

YSlider::YSlider(YGuiEditor* editor, const YRect& rect, long tag)
    : YControl(editor, rect, tag), mDirection(DefaultDirection(rect))
{
    // Until SetKnobSize is called, the knob is a square as thick as the control: a 100 by 20
    // slider gets a 20 by 20 knob and 80 pixels of travel.
    const long thickness = (mDirection & kQRP_Slider_Horizontal) ? rect.bottom - rect.top : rect.right - rect.left;
    mKnob = YRect{0, 0, thickness, thickness};
}

YSlider::~YSlider() = default;

// The given knob and direction replace the constructor's defaults outright. A direction of 0
// therefore means vertical and not reversed, since only those two bits are tested.
YSlider* YSlider::Create(YGuiEditor* editor, const YRect& rect, const YRect& knobRect, long tag, long direction)
{
    auto* slider = new YSlider(editor, rect, tag);
    slider->SetKnobSize(knobRect);
    slider->SetDirection(direction);
    return slider;
}

void YSlider::SetKnobSize(const YRect& rect)
{
    mKnob = rect;
    WantUpdate(true);
}

// Moves the stored knob rectangle along the axis by the value's share of the travel. With a track
// of 110 and a knob of 10 the travel is 100, so value 0.25 puts the knob 25 pixels from the left
// or top end, or 75 when reversed.
void YSlider::GetKnobSize(YRect& rect)
{
    YRect r;
    GetSize(r);
    const long range = std::max(0L, GetMouseMoveWidth());
    const float v = IsReversed() ? 1.0f - GetValue() : GetValue();
    // Adding 0.5 before the cast rounds to the nearest pixel. The limits keep the knob within the
    // travel.
    const long pos = std::min(range, std::max(0L, long(v * float(range) + 0.5f)));
    const long dx = r.left + (IsHorizontal() ? pos : 0);
    const long dy = r.top + (IsHorizontal() ? 0 : pos);
    rect = QRP_Offset(mKnob, YPoint{dx, dy});
}

long YSlider::GetBackWidth()
{
    YRect r;
    GetSize(r);
    return IsHorizontal() ? r.right - r.left : r.bottom - r.top;
}

long YSlider::GetKnobWidth() { return IsHorizontal() ? mKnob.right - mKnob.left : mKnob.bottom - mKnob.top; }

// Zero or negative when the knob is as long as the track or longer; GetKnobSize limits that to 0
// and MoveRange to 1. Both call it virtually, so an override rescales the pointer calculations and
// the knob position together.
long YSlider::GetMouseMoveWidth() { return GetBackWidth() - GetKnobWidth(); }

long YSlider::MoveRange() { return std::max(1L, GetMouseMoveWidth()); }

bool YSlider::HitTest(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time)
{
    return HitTestPart(event, point, buttons, modifiers, time) != kQRP_SliderHit_Outside;
}

long YSlider::HitTestPart(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time)
{
    // The call must name YPane: an unqualified HitTest would reach YSlider::HitTest, which calls
    // this method again without end.
    if (!YPane::HitTest(event, point, buttons, modifiers, time))
        return kQRP_SliderHit_Outside;
    YRect knob;
    GetKnobSize(knob);
    return QRP_RectContains(knob, point) ? kQRP_SliderHit_Knob : kQRP_SliderHit_Track;
}

// Picks the calculation for a drag. Hide-linear mode wins over the ramp state; jump mode, linear
// mode and a ramp press on the knob all end in the linear calculation, because their ramp state is
// 0.
float YSlider::PointToValue(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time)
{
    if (mEditMode == kQRP_SliderEditMode_HideLinear)
        return PointToValue_HideLinear(event, point, buttons, modifiers, time);
    if (mRampState != 0)
        return PointToValue_Ramp(event, point, buttons, modifiers, time);
    return PointToValue_Linear(event, point, buttons, modifiers, time);
}

// Absolute calculation that depends on the pointer alone, not on the gesture so far. With a track
// of 110 and a knob of 10, the start lies 5 pixels in, half a knob; a pointer 30 pixels from the
// origin gives (30 - 5) / 100 = 0.25.
float YSlider::PointToValue_Jump(YEvent*, const YPoint& point, long, long, unsigned long)
{
    YRect r;
    GetSize(r);
    const long origin = IsHorizontal() ? r.left : r.top;
    const long range = MoveRange();
    // The knob's centre follows the pointer.
    const long start = origin + (GetBackWidth() - range) / 2;
    float v = float(AlongAxis(point) - start) / float(range);
    if (IsReversed())
        v = 1.0f - v;
    return Limit01(v);
}

// Relative calculation: the value at the reference plus the distance moved since. It adds to
// mMovement on each call, so it may run only once per event, before mLastPoint moves on; a second
// call would count the same distance twice.
float YSlider::PointToValue_Linear(YEvent*, const YPoint& point, long, long, unsigned long)
{
    const long coordinate = AlongAxis(point);
    const long last = AlongAxis(mLastPoint);
    // Movement across the axis alone leaves the value untouched, so a press that has not moved yet
    // changes nothing here.
    if (coordinate == last)
        return GetValue();
    mMovement += coordinate - last;
    const float factor = mFine ? mFineFactor : 1.0f;
    // Distance before mFineBase is already part of the reference. With a travel of 100 and
    // reference 0.5, a coarse move of 20 gives 0.7; switching to fine makes 0.7 the reference and
    // 20 the base, and 20 more pixels add (40 - 20) / 100 * 0.25 = 0.05.
    float delta = float(mMovement - mFineBase) / float(MoveRange()) * factor;
    if (IsReversed())
        delta = -delta;
    return Limit01(mReference + delta);
}

// Linear calculation that forgets overshoot at either end, so turning back takes effect at once.
float YSlider::PointToValue_HideLinear(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                       unsigned long time)
{
    const float v = PointToValue_Linear(event, point, buttons, modifiers, time);
    // Movement toward value 1 is negative on a reversed slider.
    const long towardOne = IsReversed() ? -mMovement : mMovement;
    // Starting from 0.9 with a travel of 100, a move of 30 stops at 1. Restarting there makes 10
    // pixels back give 0.9; without it the sum would still be 0.9 + 0.2 and the value would stay
    // at 1.
    if ((v <= 0.0f && towardOne < 0) || (v >= 1.0f && towardOne > 0)) {
        mReference = v;
        mMovement = 0;
    }
    return v;
}

// Steps the value toward the pointer while the button is held. It advances only when an event
// calls it, and returns the current value while the waiting time has not passed or once the ramp
// has ended in state 3.
float YSlider::PointToValue_Ramp(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                 unsigned long time)
{
    const bool first = mNextRampTime == 0;
    if (mRampState == 3 || (!first && time <= mNextRampTime))
        return GetValue();
    const float target = PointToValue_Jump(event, point, buttons, modifiers, time);
    const float current = GetValue();
    float v = current;
    // A ramp keeps the direction chosen at the press. When the value reaches or passes the
    // pointer, state 3 ends it for the rest of the gesture, even if the pointer moves on.
    if (mRampState == 1 && target > current)
        v = IncrementNormalizedValue(current, 1, 1.0f);
    else if (mRampState == 2 && target < current)
        v = IncrementNormalizedValue(current, -1, 1.0f);
    else
        mRampState = 3;
    const float factor = mFine ? mFineFactor : 1.0f;
    // The first step comes with the press itself, followed by a pause of 500. Later steps are 30
    // apart, or 30 / 0.25 = 120 in fine mode.
    mNextRampTime = first ? time + 500 : time + static_cast<unsigned long>(30.0f / factor);
    return v;
}

// Resets all gesture state, then lets the edit mode decide how the press begins. Without the
// primary button it falls through to MouseDragged, which passes it to MouseUp, so the answer is
// false.
bool YSlider::MouseDown(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time)
{
    const long hit = HitTestPart(event, point, buttons, modifiers, time);
    mFine = IsFineMode(modifiers);
    mReference = GetValue();
    mLastPoint = point;
    mCursor.Press(point);
    mMovement = 0;
    mFineBase = 0;
    mRampState = 0;
    mNextRampTime = 0;
    // Keeps the value that a drag without fine mode would start from, so that leaving fine mode
    // can return to it.
    mCoarseReference = GetValue();
    if (buttons & kQRP_ButtonPrimary) {
        const float v = PointToValue_Jump(event, point, buttons, modifiers, time);
        switch (mEditMode) {
        case kQRP_SliderEditMode_HideLinear:
            mCursor.Hide(event);
            break;
        case kQRP_SliderEditMode_Jump:
            mCoarseReference = v;
            // A fine press leaves the value alone and drags on from it. The pointer's value is
            // kept in mCoarseReference, so the knob goes to the pointer with the first movement
            // after fine mode ends.
            if (!mFine) {
                mReference = v;
                BroadcastValueChanged(GetTag(), v);
            }
            return true;
        case kQRP_SliderEditMode_Linear:
            // A press beside the knob is refused here, before any value is broadcast or drag
            // begun.
            if (hit != kQRP_SliderHit_Knob)
                return false;
            break;
        // State 0 drags the knob linearly, 1 ramps up, 2 ramps down and 3 holds the value still.
        case kQRP_SliderEditMode_Ramp:
            if (hit == kQRP_SliderHit_Knob)
                mRampState = 0;
            else if (hit == kQRP_SliderHit_ClickRect)
                mRampState = 3;
            else
                mRampState = v > GetValue() ? 1 : 2;
            break;
        default:
            break;
        }
    }
    return MouseDragged(event, point, buttons, modifiers, time);
}

// Handles a change of fine mode first, then computes and broadcasts the value. Rebasing has to
// come before PointToValue, or the new factor would also scale the distance already covered and
// the knob would leap.
bool YSlider::MouseDragged(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time)
{
    if (!(buttons & kQRP_ButtonPrimary))
        return MouseUp(event, point, buttons, modifiers, time);
    const bool fine = IsFineMode(modifiers);
    if (fine != mFine) {
        mFine = fine;
        // This mode restarts from the current value in both directions and needs no base, since it
        // drops old movement at the ends anyway.
        if (mEditMode == kQRP_SliderEditMode_HideLinear) {
            mReference = GetValue();
            mMovement = 0;
        } else if (fine) {
            mReference = GetValue();
            // mMovement itself runs on, because the coarse position is worked out from the whole
            // distance once fine mode ends.
            mFineBase = mMovement;
        } else {
            // Back where the coarse drag would have put the knob.
            mReference = mCoarseReference;
            mFineBase = 0;
        }
    }
    const float value = PointToValue(event, point, buttons, modifiers, time);
    // Only a real change is broadcast, so a still pointer or a value held at an end sends nothing.
    if (value != GetValue())
        BroadcastValueChanged(GetTag(), value);
    // Comes after PointToValue, which measures from the previous point. The next distance counts
    // from the point that Step returns, not necessarily from the pointer.
    mLastPoint = mCursor.Step(event, point);
    return true;
}

// Only ends the cursor handling. The value was already sent by the press or the drags, and the
// gesture fields stay until the next press resets them.
bool YSlider::MouseUp(YEvent* event, const YPoint&, long, long, unsigned long)
{
    mCursor.Release(event);
    return false;
}

// ---- YKnobSlider -----------------------------------------------------------

YKnobSlider::YKnobSlider(YGuiEditor* editor, const YRect& rect, long tag) : YSlider(editor, rect, tag) {}

YKnobSlider::~YKnobSlider() = default;

YKnobSlider* YKnobSlider::Create(YGuiEditor* editor, const YRect& rect, const YRect& knobRect, long tag,
                                 YBitmap* backBitmap, const YPoint& backOffset, YBitmap* knobBitmap,
                                 const YPoint& knobOffset, long direction)
{
    auto* slider = NewSlider<YKnobSlider>(editor, rect, knobRect, tag, direction);
    slider->SetBackBitmap(backBitmap, backOffset);
    slider->SetKnobBitmap(knobBitmap, knobOffset);
    return slider;
}

// Paints the background first so that the knob lies over it. The knob rectangle is worked out anew
// from the value on each draw.
void YKnobSlider::Draw(YCanvas* canvas, unsigned long time)
{
    YRect back, knob;
    GetCanvasEnableRect_SuperViewOrigin(back);
    GetKnobSize(knob);
    Draw_DrawBack(canvas, time, back);
    Draw_DrawKnob(canvas, time, knob);
}

void YKnobSlider::DisableDraw(YCanvas* canvas, unsigned long time)
{
    YRect back, knob;
    GetCanvasEnableRect_SuperViewOrigin(back);
    GetKnobSize(knob);
    DisableDraw_DrawBack(canvas, time, back);
    DisableDraw_DrawKnob(canvas, time, knob);
}

// ---- YAnimSlider -----------------------------------------------------------

YAnimSlider::YAnimSlider(YGuiEditor* editor, const YRect& rect, long tag) : YSlider(editor, rect, tag) {}

YAnimSlider::~YAnimSlider() = default;

YAnimSlider* YAnimSlider::Create(YGuiEditor* editor, const YRect& rect, const YRect& knobRect, long tag,
                                 YBitmap* bitmap, long frames, long frameHeight, const YPoint& offset,
                                 long direction)
{
    auto* slider = NewSlider<YAnimSlider>(editor, rect, knobRect, tag, direction);
    slider->SetAnimBitmap(bitmap, frames, frameHeight, offset);
    return slider;
}

void YAnimSlider::Draw(YCanvas* canvas, unsigned long time)
{
    // The value is scaled by the frame count and cut off, not rounded: with 10 frames, 0.37 shows
    // frame 3. The disabled look asks for its own count.
    const long frames = QRP_AnimDrawInfo(*this, false).frames;
    QRP_DrawBackAndFrame(*this, canvas, time, long(float(frames) * GetValue()), false);
}

void YAnimSlider::DisableDraw(YCanvas* canvas, unsigned long time)
{
    const long frames = QRP_AnimDrawInfo(*this, true).frames;
    QRP_DrawBackAndFrame(*this, canvas, time, long(float(frames) * GetValue()), true);
}

// ---- YSlideSwitch ----------------------------------------------------------

YSlideSwitch::YSlideSwitch(YGuiEditor* editor, const YRect& rect, long tag) : YSlider(editor, rect, tag)
{
    YSlider::SetEditMode(kQRP_SliderEditMode_Jump);
}

YSlideSwitch::~YSlideSwitch() = default;

YSlideSwitch* YSlideSwitch::Create(YGuiEditor* editor, const YRect& rect, const YRect& knobRect, long tag,
                                   long direction)
{
    return NewSlider<YSlideSwitch>(editor, rect, knobRect, tag, direction);
}

// Ignores the requested mode. The other modes depend on linear drags or ramps, which do not fit a
// control that moves from item to item.
void YSlideSwitch::SetEditMode(long) { YSlider::SetEditMode(kQRP_SliderEditMode_Jump); }

// The whole length counts, without taking off the knob, so the pointer calculation starts at the
// very edge: 60 pixels into a length of 90 gives 0.667 before snapping.
long YSlideSwitch::GetMouseMoveWidth() { return GetBackWidth(); }

// Replaces the mode dispatch, so drags follow the pointer's absolute position and the accumulated
// movement plays no part.
float YSlideSwitch::PointToValue(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                 unsigned long time)
{
    // Naming YSlider is necessary: this class's PointToValue_Jump calls PointToValue, and a
    // virtual call here would loop between the two.
    return SnapToOtherItem(YSlider::PointToValue_Jump(event, point, buttons, modifiers, time));
}

// MouseDown calls the jump calculation directly; sending it through PointToValue makes a press
// snap just as a drag does.
float YSlideSwitch::PointToValue_Jump(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                      unsigned long time)
{
    return PointToValue(event, point, buttons, modifiers, time);
}

long YSlideSwitch::HitTestPart(YEvent* event, const YPoint& point, long buttons, long modifiers,
                               unsigned long time)
{
    // Click areas are tried before the pane's own test, so they take precedence over knob and
    // track and can answer even where that test would fail.
    if (PointToClickRectValue(event, point, buttons, modifiers, time) != -1)
        return kQRP_SliderHit_ClickRect;
    return YSlider::HitTestPart(event, point, buttons, modifiers, time);
}

void YSlideSwitch::AddClickRect(const YRect& rect, long value) { mClickRects.Add(rect, value); }

void YSlideSwitch::AddClickRects(const YRect* rects, long count) { mClickRects.AddAll(rects, count); }

long YSlideSwitch::PointToClickRectValue(YEvent*, const YPoint& point, long, long, unsigned long)
{
    YRect r;
    GetSize(r);
    // The areas are stored relative to the control's corner, so the current rectangle goes along
    // with the point.
    return mClickRects.ValueAt(point, r);
}

bool YSlideSwitch::MouseDown(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time)
{
    const long item = PointToClickRectValue(event, point, buttons, modifiers, time);
    if (item != -1)
        BroadcastItem(item);
    return YSlider::MouseDown(event, point, buttons, modifiers, time);
}

// ---- YAnimSlideSwitch ------------------------------------------------------

YAnimSlideSwitch::YAnimSlideSwitch(YGuiEditor* editor, const YRect& rect, long tag)
    : YSlideSwitch(editor, rect, tag)
{
}

YAnimSlideSwitch::~YAnimSlideSwitch() = default;

YAnimSlideSwitch* YAnimSlideSwitch::Create(YGuiEditor* editor, const YRect& rect, const YRect& knobRect, long tag,
                                           YBitmap* bitmap, long frames, long frameHeight, const YPoint& offset,
                                           long direction)
{
    auto* sw = NewSlider<YAnimSlideSwitch>(editor, rect, knobRect, tag, direction);
    sw->SetAnimBitmap(bitmap, frames, frameHeight, offset);
    return sw;
}

void YAnimSlideSwitch::Draw(YCanvas* canvas, unsigned long time)
{
    // Uses the item index itself as the frame, unlike YAnimSlider, which scales the value by the
    // frame count.
    QRP_DrawBackAndFrame(*this, canvas, time, GetItemizedValue(), false);
}

void YAnimSlideSwitch::DisableDraw(YCanvas* canvas, unsigned long time)
{
    QRP_DrawBackAndFrame(*this, canvas, time, GetItemizedValue(), true);
}

// ---- YToggleSwitch ---------------------------------------------------------

YToggleSwitch::YToggleSwitch(YGuiEditor* editor, const YRect& rect, long tag)
    : YControl(editor, rect, tag), mDirection(DefaultDirection(rect))
{
    // Splits the longer side into thirds: a length of 100 gives borders 33 and 66, so offsets 34
    // to 65 form the middle zone. A later SetDirection leaves the borders as they are.
    const long length = (mDirection & kQRP_Slider_Horizontal) ? rect.right - rect.left : rect.bottom - rect.top;
    mNearBorder = length / 3;
    mFarBorder = 2 * (length / 3);
}

YToggleSwitch::~YToggleSwitch() = default;

YToggleSwitch* YToggleSwitch::Create(YGuiEditor* editor, const YRect& rect, long tag, long direction,
                                     long nearBorder, long farBorder)
{
    return NewToggleSwitch<YToggleSwitch>(editor, rect, tag, direction, nearBorder, farBorder);
}

void YToggleSwitch::SetBorder(long nearBorder, long farBorder)
{
    mNearBorder = nearBorder;
    mFarBorder = farBorder;
}

// Only the coordinate along the axis counts; a pointer beside the control but level with the
// middle still lies in the zone. The borders themselves belong to the end zones, matching
// PointToItemizedValue.
bool YToggleSwitch::InMiddleZone(const YPoint& point)
{
    YRect r;
    GetSize(r);
    const bool horizontal = (mDirection & kQRP_Slider_Horizontal) != 0;
    const long origin = horizontal ? r.left : r.top;
    const long c = horizontal ? point.h : point.v;
    return origin + mNearBorder < c && c < origin + mFarBorder;
}

// Answers the item for a pointer position. With borders 30 and 60 and forward direction, offsets
// up to 30 give item 0, those from 60 on give item 1, and 31 to 59 keep the current item, so a
// drag switches only on reaching the other end zone.
long YToggleSwitch::PointToItemizedValue(YEvent*, const YPoint& point, long, long, unsigned long)
{
    const bool horizontal = (mDirection & kQRP_Slider_Horizontal) != 0;
    const long c = horizontal ? point.h : point.v;
    // No movement along the axis since the last event, or since the corner set by MouseDown, keeps
    // the item.
    if (c == (horizontal ? mReference.h : mReference.v))
        return GetItemizedValue();
    YRect r;
    GetSize(r);
    const long origin = horizontal ? r.left : r.top;
    // A reversed switch has item 1 at the left or top end, which makes the far item 0.
    const long nearItem = (mDirection & kQRP_Slider_Reversed) ? 1 : 0;
    if (c <= origin + mNearBorder)
        return nearItem;
    if (c >= origin + mFarBorder)
        return 1 - nearItem;
    return GetItemizedValue();
}

// Places the reference at the end where the switch now stands and treats the press as a first drag
// from there. A press in the opposite end zone thus switches at once, while one in the middle
// waits for the release.
bool YToggleSwitch::MouseDown(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time)
{
    YRect r;
    GetSize(r);
    const long nearItem = (mDirection & kQRP_Slider_Reversed) ? 1 : 0;
    // The corner at the current position's end.
    mReference = GetItemizedValue() == nearItem ? YPoint{r.left, r.top} : YPoint{r.right, r.bottom};
    return MouseDragged(event, point, buttons, modifiers, time);
}

bool YToggleSwitch::MouseDragged(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                 unsigned long time)
{
    if (!(buttons & kQRP_ButtonPrimary))
        return MouseUp(event, point, buttons, modifiers, time);
    const long item = PointToItemizedValue(event, point, buttons, modifiers, time);
    // The pointer crosses an end zone over many events, but the item is sent only when it changes.
    if (item != GetItemizedValue())
        BroadcastItem(item);
    mReference = point;
    return true;
}

bool YToggleSwitch::MouseUp(YEvent*, const YPoint& point, long, long, unsigned long)
{
    // The flip depends on where the button is released, not where it was pressed: a drag that
    // leaves item 0 and stops in the middle also ends at item 1.
    if (InMiddleZone(point))
        BroadcastItem(GetItemizedValue() == 0 ? 1 : 0);
    return false;
}

// ---- YAnimToggleSwitch -----------------------------------------------------

YAnimToggleSwitch::YAnimToggleSwitch(YGuiEditor* editor, const YRect& rect, long tag)
    : YToggleSwitch(editor, rect, tag)
{
}

YAnimToggleSwitch::~YAnimToggleSwitch() = default;

YAnimToggleSwitch* YAnimToggleSwitch::Create(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* bitmap,
                                             long frames, long frameHeight, const YPoint& offset,
                                             long animationType, long direction, long nearBorder, long farBorder)
{
    auto* sw = NewToggleSwitch<YAnimToggleSwitch>(editor, rect, tag, direction, nearBorder, farBorder);
    sw->SetAnimationType(animationType);
    sw->SetAnimBitmap(bitmap, frames, frameHeight, offset);
    return sw;
}

void YAnimToggleSwitch::SetAnimationType(long type)
{
    // An unknown type yields no row, and the frame list then keeps its previous contents.
    if (const long* r = QRP_AnimIndexRow(kQRP_AnimToggleSwitch_AnimationIndexList, type))
        SetAnimIndexList(r[0], r[1], r[2]);
}

void YAnimToggleSwitch::SetAnimIndexList(long frame0, long pressedFrame, long frame1)
{
    QRP_SetAnimIndexList(mFrames, {frame0, pressedFrame, frame1});
}

// Create sets only the normal list; the disabled one holds 0, 1, 2 until this method or
// SetDisableAnimIndexList replaces it.
void YAnimToggleSwitch::SetDisableAnimationType(long type)
{
    if (const long* r = QRP_AnimIndexRow(kQRP_AnimToggleSwitch_AnimationIndexList, type))
        SetDisableAnimIndexList(r[0], r[1], r[2]);
}

void YAnimToggleSwitch::SetDisableAnimIndexList(long frame0, long pressedFrame, long frame1)
{
    QRP_SetAnimIndexList(mDisableFrames, {frame0, pressedFrame, frame1});
}

// The pressed frame wins over the position's frame unless the list holds -1 for it. In the middle
// at item 1, type 0 with {0, -1, 1} shows frame 1 by position, and type 1 with {0, 1, 2} shows
// frame 1 as pressed.
long YAnimToggleSwitch::GetFrame(bool disabled)
{
    const long* frames = disabled ? mDisableFrames : mFrames;
    const long byItem = GetItemizedValue() != 0 ? frames[2] : frames[0];
    if (mPressed == 1 && frames[1] != -1)
        return frames[1];
    return byItem;
}

void YAnimToggleSwitch::Draw(YCanvas* canvas, unsigned long time)
{
    QRP_DrawBackAndFrame(*this, canvas, time, GetFrame(false), false);
}

void YAnimToggleSwitch::DisableDraw(YCanvas* canvas, unsigned long time)
{
    QRP_DrawBackAndFrame(*this, canvas, time, GetFrame(true), true);
}

bool YAnimToggleSwitch::MouseDown(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                  unsigned long time)
{
    // Starting from not pressed lets MouseDragged, which the base press calls virtually, see a
    // press in the middle as a change and request the redraw.
    mPressed = -1;
    return YToggleSwitch::MouseDown(event, point, buttons, modifiers, time);
}

bool YAnimToggleSwitch::MouseDragged(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                     unsigned long time)
{
    // Follows the pointer during the whole drag: leaving the middle zone drops the pressed frame
    // and coming back shows it again. The redraw is requested here because the item, and so the
    // value, may not change.
    const long pressed = InMiddleZone(point) ? 1 : -1;
    if (pressed != mPressed) {
        mPressed = pressed;
        WantUpdate(true);
    }
    return YToggleSwitch::MouseDragged(event, point, buttons, modifiers, time);
}

bool YAnimToggleSwitch::MouseUp(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                unsigned long time)
{
    // Clears the pressed state before the base class may flip the item, so the next draw shows the
    // new position's frame. The base MouseDragged also arrives here when the primary button is up.
    if (mPressed != -1) {
        mPressed = -1;
        WantUpdate(true);
    }
    return YToggleSwitch::MouseUp(event, point, buttons, modifiers, time);
}
