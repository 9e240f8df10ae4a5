/*
 * Implements click buttons, which broadcast 1 on press or repeat and 0 on release, and on/off
 * buttons, which broadcast the state they want. A mouse-down sets up the press and goes on into
 * the drag handling; a drag without the primary button is handled as a mouse-up. The animated
 * classes update their frame state first and then call the base class, which does the
 * broadcasting. Bits of the broadcast type decide when values go out. Drawing maps a logical frame
 * through an index list to a bitmap frame.
 */
#include "framework/gui/YButton.h"

#include <cstddef>

namespace {

// An out-of-range logical frame, -1 included, shows entry 0, so the list is not read past its
// ends.
template <size_t N>
long PickFrame(const long (&list)[N], long logical)
{
    return logical >= 0 && logical < long(N) ? list[logical] : list[0];
}

// Allocate a button of a family and set what every factory of the family
// sets first, in this order.
template <class Button>
Button* NewClickButton(YGuiEditor* editor, const YRect& rect, long tag, long broadcastType,
                       unsigned long repeatInterval)
{
    auto* button = new Button(editor, rect, tag);
    button->SetBroadcastType(broadcastType);
    button->SetRepeatInterval(repeatInterval);
    return button;
}

template <class Button>
Button* NewAnimOnOffButton(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* bitmap, long frames,
                           long frameHeight, const YPoint& offset, long animationType, long broadcastType)
{
    // Button is the concrete class, so SetAnimationType fills the index list from that class's own
    // table: four entries for YAnimOnOffButton, eight for Y8AnimOnOffButton.
    auto* button = new Button(editor, rect, tag);
    button->SetBroadcastType(broadcastType);
    button->SetAnimationType(animationType);
    button->SetAnimBitmap(bitmap, frames, frameHeight, offset);
    return button;
}

} // namespace

// ---- YClickButton --------------------------------------------------------------

YClickButton* YClickButton::Create(YGuiEditor* editor, const YRect& rect, long tag, long broadcastType,
                                   unsigned long repeatInterval)
{
    return NewClickButton<YClickButton>(editor, rect, tag, broadcastType, repeatInterval);
}

bool YClickButton::MouseDown(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time)
{
    // Needs the primary button, the Press bit and a point inside. A type without that bit sends
    // nothing until a repeat or the release.
    if ((buttons & kQRP_ButtonPrimary) && (mBroadcastType & kQRP_ClickButton_Press) &&
        IsInside(event, point, buttons, modifiers, time))
        BroadcastValueChanged(GetTag(), 1.0f);
    // With the repeat bit the first drag step broadcasts again at once.
    mLastRepeatTime = 0;
    return MouseDragged(event, point, buttons, modifiers, time);
}

bool YClickButton::MouseDragged(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                unsigned long time)
{
    // A drag that arrives with the primary button already up ends the press.
    if (!(buttons & kQRP_ButtonPrimary))
        return MouseUp(event, point, buttons, modifiers, time);
    const bool inside = IsInside(event, point, buttons, modifiers, time);
    if (mBroadcastType & kQRP_ClickButton_Repeat) {
        if (!inside) {
            // Back to 0, as after a mouse-down, so that the pointer's return does not have to wait
            // out the rest of an interval.
            mLastRepeatTime = 0;
        } else if (time > mLastRepeatTime + mRepeatInterval) {
            // The time must be past the interval, not just at it: with a last broadcast at 1000
            // and an interval of 100, time 1100 sends nothing and 1101 sends.
            BroadcastValueChanged(GetTag(), 1.0f);
            mLastRepeatTime = time;
        }
        return true;
    }
    // A Release type keeps the press alive outside the button, since the pointer may come back
    // before the release. A type with Press alone ends it as soon as the pointer leaves.
    if ((mBroadcastType & kQRP_ClickButton_Release) || ((mBroadcastType & kQRP_ClickButton_Press) && inside))
        return true;
    return MouseUp(event, point, buttons, modifiers, time);
}

bool YClickButton::MouseUp(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time)
{
    // Releasing outside sends nothing, so dragging off cancels the click. The primary button is
    // not tested, because it may be up by now.
    if ((mBroadcastType & kQRP_ClickButton_Release) && IsInside(event, point, buttons, modifiers, time))
        BroadcastValueChanged(GetTag(), 0.0f);
    mLastRepeatTime = 0;
    return false;
}

// ---- YBitmapClickButton --------------------------------------------------------

YBitmapClickButton* YBitmapClickButton::Create(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* bitmap,
                                               const YPoint& offset, long broadcastType,
                                               unsigned long repeatInterval)
{
    auto* button = NewClickButton<YBitmapClickButton>(editor, rect, tag, broadcastType, repeatInterval);
    button->SetBackBitmap(bitmap, offset);
    return button;
}

void YBitmapClickButton::Draw(YCanvas* canvas, unsigned long time)
{
    QRP_DrawBackLook(*this, canvas, time, false);
}

void YBitmapClickButton::DisableDraw(YCanvas* canvas, unsigned long time)
{
    QRP_DrawBackLook(*this, canvas, time, true);
}

// ---- YAnimClickButton ----------------------------------------------------------

YAnimClickButton* YAnimClickButton::Create(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* bitmap,
                                           long frames, long frameHeight, const YPoint& offset,
                                           long broadcastType, unsigned long repeatInterval)
{
    auto* button = NewClickButton<YAnimClickButton>(editor, rect, tag, broadcastType, repeatInterval);
    button->SetAnimBitmap(bitmap, frames, frameHeight, offset);
    return button;
}

void YAnimClickButton::SetAnimationType(long type)
{
    // When no row comes back for the type, the present frames stay.
    if (const long* r = QRP_AnimIndexRow(kQRP_AnimClickButton_AnimationIndexList, type))
        SetAnimIndexList(r[0], r[1]);
}

void YAnimClickButton::SetAnimIndexList(long normal, long pressed)
{
    QRP_SetAnimIndexList(mFrames, {normal, pressed});
}

void YAnimClickButton::SetDisableAnimationType(long type)
{
    // The disabled look reads the same table but fills its own list, so the two looks can have
    // different types.
    if (const long* r = QRP_AnimIndexRow(kQRP_AnimClickButton_AnimationIndexList, type))
        SetDisableAnimIndexList(r[0], r[1]);
}

void YAnimClickButton::SetDisableAnimIndexList(long normal, long pressed)
{
    QRP_SetAnimIndexList(mDisableFrames, {normal, pressed});
}

long YAnimClickButton::Frame(const long (&list)[2]) const { return PickFrame(list, mPressed); }

void YAnimClickButton::Draw(YCanvas* canvas, unsigned long time)
{
    QRP_DrawBackAndFrame(*this, canvas, time, Frame(mFrames), false);
}

void YAnimClickButton::DisableDraw(YCanvas* canvas, unsigned long time)
{
    QRP_DrawBackAndFrame(*this, canvas, time, Frame(mDisableFrames), true);
}

void YAnimClickButton::SetPressed(long pressed)
{
    // Drags that stay on one side of the button's edge ask for no redraw.
    if (pressed == mPressed)
        return;
    mPressed = pressed;
    WantUpdate(true);
}

bool YAnimClickButton::MouseDown(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                 unsigned long time)
{
    SetPressed(IsInside(event, point, buttons, modifiers, time) ? 1 : 0);
    return YClickButton::MouseDown(event, point, buttons, modifiers, time);
}

bool YAnimClickButton::MouseDragged(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                    unsigned long time)
{
    SetPressed(IsInside(event, point, buttons, modifiers, time) ? 1 : 0);
    return YClickButton::MouseDragged(event, point, buttons, modifiers, time);
}

bool YAnimClickButton::MouseUp(YEvent* event, const YPoint& point, long buttons, long modifiers,
                               unsigned long time)
{
    // The normal frame is set before the base class may broadcast the release.
    SetPressed(0);
    return YClickButton::MouseUp(event, point, buttons, modifiers, time);
}

// ---- YOnOffButton --------------------------------------------------------------

YOnOffButton* YOnOffButton::Create(YGuiEditor* editor, const YRect& rect, long tag, long broadcastType)
{
    auto* button = new YOnOffButton(editor, rect, tag);
    button->SetBroadcastType(broadcastType);
    return button;
}

// Tells whether a press that starts in this state can change it: from on it takes an off bit, from
// off an on bit. With FollowOff alone the answer is true for on and false for off.
bool YOnOffButton::WillToggle(bool state)
{
    const long type = GetBroadcastType();
    return state ? (type & (kQRP_OnOffButton_FollowOff | kQRP_OnOffButton_ReleaseOff)) != 0
                 : (type & (kQRP_OnOffButton_FollowOn | kQRP_OnOffButton_ReleaseOn)) != 0;
}

// Outside the button the wanted value is the one the press began with, so dragging off asks for
// the old state again.
bool YOnOffButton::PointToBoolValue(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                    unsigned long time)
{
    return IsInside(event, point, buttons, modifiers, time) ? mTargetState : mStartState;
}

bool YOnOffButton::MouseDown(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time)
{
    // Taken once per press. The value can change as broadcasts are answered, so the later steps
    // must decide from this start and not from the current value.
    mStartState = GetBoolValue();
    mTargetState = !mStartState;
    return MouseDragged(event, point, buttons, modifiers, time);
}

bool YOnOffButton::MouseDragged(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                unsigned long time)
{
    if (!(buttons & kQRP_ButtonPrimary))
        return MouseUp(event, point, buttons, modifiers, time);
    const long type = GetBroadcastType();
    // The start state picks the bit for the whole press. Starting off with FollowOn, a point
    // inside sends 1; once the value is on, more steps inside are silent, and leaving sends 0
    // although FollowOff may be unset.
    const bool follows = mStartState ? (type & kQRP_OnOffButton_FollowOff) : (type & kQRP_OnOffButton_FollowOn);
    if (follows) {
        // The state is read afresh: what the editor already sent back is not
        // broadcast again.
        const bool wanted = PointToBoolValue(event, point, buttons, modifiers, time);
        if (wanted != GetBoolValue())
            BroadcastValueChanged(GetTag(), wanted ? 1.0f : 0.0f);
    }
    return true;
}

bool YOnOffButton::MouseUp(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time)
{
    const long type = GetBroadcastType();
    const bool atRelease =
        mStartState ? (type & kQRP_OnOffButton_ReleaseOff) : (type & kQRP_OnOffButton_ReleaseOn);
    // A type with Follow bits alone has sent its values during the drag and sends nothing here.
    // With a Release bit, a release outside wants the start state, so it broadcasts just when the
    // value has moved away from that.
    if (atRelease) {
        const bool wanted = PointToBoolValue(event, point, buttons, modifiers, time);
        if (wanted != GetBoolValue())
            BroadcastValueChanged(GetTag(), wanted ? 1.0f : 0.0f);
    }
    return false;
}

// ---- YAnimOnOffButton ----------------------------------------------------------

YAnimOnOffButton* YAnimOnOffButton::Create(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* bitmap,
                                           long frames, long frameHeight, const YPoint& offset,
                                           long animationType, long broadcastType)
{
    return NewAnimOnOffButton<YAnimOnOffButton>(editor, rect, tag, bitmap, frames, frameHeight, offset,
                                                animationType, broadcastType);
}

void YAnimOnOffButton::SetAnimationType(long type)
{
    if (const long* r = QRP_AnimIndexRow(kQRP_AnimOnOffButton_AnimationIndexList, type))
        SetAnimIndexList(r[0], r[1], r[2], r[3]);
}

// The order is that of the logical frames: 0 off, 1 pressed toward on, 2 on, 3 pressed toward off.
// LogicalFrame and MouseDown depend on it.
void YAnimOnOffButton::SetAnimIndexList(long off, long pressedOn, long on, long pressedOff)
{
    QRP_SetAnimIndexList(mFrames, {off, pressedOn, on, pressedOff});
}

void YAnimOnOffButton::SetDisableAnimationType(long type)
{
    if (const long* r = QRP_AnimIndexRow(kQRP_AnimOnOffButton_AnimationIndexList, type))
        SetDisableAnimIndexList(r[0], r[1], r[2], r[3]);
}

void YAnimOnOffButton::SetDisableAnimIndexList(long off, long pressedOn, long on, long pressedOff)
{
    QRP_SetAnimIndexList(mDisableFrames, {off, pressedOn, on, pressedOff});
}

void YAnimOnOffButton::SetDrawIndex(long index)
{
    // Both press fields are -1 between presses. During one the mouse owns mDrawIndex, and a
    // request from elsewhere is dropped, not kept for later.
    if (mPressedInside != -1 || mPressedOutside != -1 || index == mDrawIndex)
        return;
    mDrawIndex = index;
    WantUpdate(true);
}

long YAnimOnOffButton::LogicalFrame()
{
    // A valid index wins; at -1 the frame follows the value.
    if (mDrawIndex >= 0 && mDrawIndex <= 3)
        return mDrawIndex;
    return GetBoolValue() ? 2 : 0;
}

void YAnimOnOffButton::Draw(YCanvas* canvas, unsigned long time)
{
    QRP_DrawBackAndFrame(*this, canvas, time, PickFrame(mFrames, LogicalFrame()), false);
}

void YAnimOnOffButton::DisableDraw(YCanvas* canvas, unsigned long time)
{
    QRP_DrawBackAndFrame(*this, canvas, time, PickFrame(mDisableFrames, LogicalFrame()), true);
}

bool YAnimOnOffButton::MouseDown(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                 unsigned long time)
{
    const bool on = GetBoolValue();
    // The pressed frame shows where the press leads. An on button that will toggle shows 3, toward
    // off; one that will not shows 1. For an off button it is 1 when toggling and 3 when not.
    if (WillToggle(on))
        mPressedInside = on ? 3 : 1;
    else
        mPressedInside = on ? 1 : 3;
    mPressedOutside = on ? 2 : 0;
    // The press frames must be set before this call, which goes on into the drag handling.
    return YOnOffButton::MouseDown(event, point, buttons, modifiers, time);
}

bool YAnimOnOffButton::MouseDragged(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                    unsigned long time)
{
    const long wanted = IsInside(event, point, buttons, modifiers, time) ? mPressedInside : mPressedOutside;
    if (wanted != mDrawIndex) {
        mDrawIndex = wanted;
        WantUpdate(true);
    }
    return YOnOffButton::MouseDragged(event, point, buttons, modifiers, time);
}

bool YAnimOnOffButton::MouseUp(YEvent* event, const YPoint& point, long buttons, long modifiers,
                               unsigned long time)
{
    // Cleared before the base call, so when a release broadcast goes out SetDrawIndex is open
    // again and the frame follows the value.
    mPressedInside = -1;
    mPressedOutside = -1;
    if (mDrawIndex != -1) {
        mDrawIndex = -1;
        WantUpdate(true);
    }
    return YOnOffButton::MouseUp(event, point, buttons, modifiers, time);
}

// ---- Y8AnimOnOffButton ---------------------------------------------------------

Y8AnimOnOffButton* Y8AnimOnOffButton::Create(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* bitmap,
                                             long frames, long frameHeight, const YPoint& offset,
                                             long animationType, long broadcastType, unsigned long drawInterval)
{
    auto* button = NewAnimOnOffButton<Y8AnimOnOffButton>(editor, rect, tag, bitmap, frames, frameHeight, offset,
                                                         animationType, broadcastType);
    button->SetDrawInterval(drawInterval);
    return button;
}

void Y8AnimOnOffButton::SetAnimationType(long type)
{
    if (const long* r = QRP_AnimIndexRow(kQRP_8AnimOnOffButton_AnimationIndexList, type))
        SetAnimIndexList(r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7]);
}

// Logical frames 0 and 4 are off and on at rest, 1 and 2 the steps toward on, 5 and 6 those toward
// off. The mouse code does not select 3 and 7, but SetDrawIndex can.
void Y8AnimOnOffButton::SetAnimIndexList(long f0, long f1, long f2, long f3, long f4, long f5, long f6, long f7)
{
    QRP_SetAnimIndexList(mFrames, {f0, f1, f2, f3, f4, f5, f6, f7});
}

void Y8AnimOnOffButton::SetDisableAnimationType(long type)
{
    if (const long* r = QRP_AnimIndexRow(kQRP_8AnimOnOffButton_AnimationIndexList, type))
        SetDisableAnimIndexList(r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7]);
}

void Y8AnimOnOffButton::SetDisableAnimIndexList(long f0, long f1, long f2, long f3, long f4, long f5, long f6,
                                                long f7)
{
    QRP_SetAnimIndexList(mDisableFrames, {f0, f1, f2, f3, f4, f5, f6, f7});
}

void Y8AnimOnOffButton::SetDrawIndex(long index)
{
    // mNextIndex stays set for the whole press, so it alone tells that the mouse owns the frame.
    if (mNextIndex != -1 || index == mDrawIndex)
        return;
    mDrawIndex = index;
    WantUpdate(true);
}

long Y8AnimOnOffButton::LogicalFrame()
{
    if (mDrawIndex >= 0 && mDrawIndex <= 7)
        return mDrawIndex;
    return GetBoolValue() ? 4 : 0;
}

void Y8AnimOnOffButton::Draw(YCanvas* canvas, unsigned long time)
{
    QRP_DrawBackAndFrame(*this, canvas, time, PickFrame(mFrames, LogicalFrame()), false);
    // Set after drawing, so Idle moves on only when the current step has been drawn, however late
    // the paint came.
    mFramePending = mDrawIndex != mNextIndex;
}

void Y8AnimOnOffButton::DisableDraw(YCanvas* canvas, unsigned long time)
{
    QRP_DrawBackAndFrame(*this, canvas, time, PickFrame(mDisableFrames, LogicalFrame()), true);
    mFramePending = mDrawIndex != mNextIndex;
}

bool Y8AnimOnOffButton::MouseDown(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                  unsigned long time)
{
    const bool on = GetBoolValue();
    // The press shows the look of where it leads: toward on (1, 2) or toward
    // off (5, 6).
    const bool towardOn = WillToggle(on) ? !on : on;
    // An off button that toggles plays 1 then 2, with 0 as its frame outside; an on button that
    // toggles plays 5 then 6, with 4 outside. An on button that will not toggle plays 1 then 2,
    // also with 4 outside.
    mFirstStep = towardOn ? 1 : 5;
    const long second = towardOn ? 2 : 6;
    mPressedInside = second;
    mPressedOutside = on ? 4 : 0;
    mDrawIndex = mFirstStep;
    mNextIndex = second;
    // The interval counts from the press, and nothing is pending until a Draw, so the first step
    // is not skipped.
    mLastFrameTime = time;
    mFramePending = false;
    WantUpdate(true);
    return YOnOffButton::MouseDown(event, point, buttons, modifiers, time);
}

bool Y8AnimOnOffButton::MouseDragged(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                     unsigned long time)
{
    const long wanted = IsInside(event, point, buttons, modifiers, time) ? mPressedInside : mPressedOutside;
    // A frame already shown or due next is left to run; restarting on each drag event would hold
    // the animation at its first step. Pressed from off and resting on 2, leaving wants 0: frame 1
    // shows again and 0 follows.
    if (wanted != mDrawIndex && wanted != mNextIndex) {
        // Leaving plays first step -> rest frame, re-entering first -> second step.
        mNextIndex = wanted;
        mDrawIndex = mFirstStep;
        mLastFrameTime = time;
        mFramePending = false;
        WantUpdate(true);
    }
    return YOnOffButton::MouseDragged(event, point, buttons, modifiers, time);
}

bool Y8AnimOnOffButton::MouseUp(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                unsigned long time)
{
    mLastFrameTime = time;
    // With the indexes at -1 the animation ends at once, even on its first step, and the frame
    // follows the value again.
    mDrawIndex = -1;
    mNextIndex = -1;
    mFirstStep = -1;
    mPressedInside = -1;
    mPressedOutside = -1;
    mFramePending = false;
    WantUpdate(true);
    return YOnOffButton::MouseUp(event, point, buttons, modifiers, time);
}

void Y8AnimOnOffButton::Idle(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time)
{
    // Only a running press animation advances; a frame forced by SetDrawIndex
    // (no next index) stays until the mouse-up.
    if (mNextIndex != -1 && mDrawIndex != mNextIndex && time > mLastFrameTime + mDrawInterval && mFramePending) {
        // From here mDrawIndex equals mNextIndex, so the next Draw leaves mFramePending false and
        // the animation rests until the pointer crosses the button's edge.
        mDrawIndex = mNextIndex;
        mLastFrameTime = time;
        mFramePending = false;
        WantUpdate(true);
    }
    YOnOffButton::Idle(event, point, buttons, modifiers, time);
}
