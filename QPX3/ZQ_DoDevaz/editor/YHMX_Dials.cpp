/*
 * Shows dial values as frames of a bitmap strip and brackets user input with edit begin and end
 * messages. The basic dial starts an edit on the first primary press, wheel turn or step key and
 * leaves ending it to the idle tick, so closely spaced gestures join into one edit. The morph dial
 * eases its shown frame toward the value across drawings. The small guide dial hands its input to
 * the large one when paired; that one runs through closed, opening, open and closing, with its
 * size changes and final hiding done in Idle.
 */
#include "YHMX_Dials.h"

#include "YHMX_FontTextEdit.h"

#include "framework/gui/YEvent.h"
#include "framework/gui/YGuiEditor.h"

#include <cmath>
#include <cstdlib>

namespace {

// Step keys begin an edit on the plain dials and open a closed guide; other keys do neither.
bool IsStepKey(long key)
{
    return key == kQRP_KeyUp || key == kQRP_KeyDown || key == kQRP_KeyPageUp || key == kQRP_KeyPageDown;
}

// Moves all four sides, so the width changes by twice dx. Negative amounts shrink, which
// StretchSize uses for closing.
YRect Grow(const YRect& r, long dx, long dy) { return YRect{r.left - dx, r.top - dy, r.right + dx, r.bottom + dy}; }

float Limit01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

}  // namespace

// Rounds to the nearest frame: with 101 frames, 0.256 gives 25.6 + 0.5, cut to 26, and 1.0 gives
// 100, the last frame. The value is clamped to 0..1 first, so the index stays inside the strip; a
// count below 1 gives 0.
long HMX_FrameForValue(float value, long frames)
{
    if (frames < 1)
        return 0;
    return static_cast<long>(static_cast<double>(frames - 1) * Limit01(value) + 0.5);
}

// ---- YHMX_EditDialImp ------------------------------------------------------------

YHMX_EditDialImp::YHMX_EditDialImp(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* strip, long frames,
                                   long frameHeight, YBitmap* background)
    : YAnimDial(editor, rect, tag), mFrames(frames)
{
    SetAnimBitmap(strip, frames, frameHeight, kQRP_Point00);
    const long width = rect.right - rect.left;
    // Looks lie side by side in the strip, one control width apart. A dial 40 wide reads its
    // disabled look at x 80, past the normal and highlight columns.
    SetDisableAnimBitmap(strip, frames, frameHeight, YPoint{2 * width, 0});
    // The background is read at the dial's own position, so the bitmap must be laid out like the
    // editor area and not cropped to the dial. Null leaves the dial without one.
    if (background) {
        SetBackBitmap(background, YPoint{rect.left, rect.top});
        SetDisableBackBitmap(background, YPoint{rect.left, rect.top});
    }
}

void YHMX_EditDialImp::SetColumn(long column)
{
    // The current draw info is read first so that just the source offset changes and the bitmap
    // and frame height stay.
    QRP_DrawAnim_DrawInfo info;
    GetAnimDrawInfo(info);
    YRect r;
    GetSize(r);
    // The step is the present control width: column 1 of a dial 40 wide starts at x 40. Resizing
    // the control would therefore move the column.
    info.offset = YPoint{column * (r.right - r.left), 0};
    SetAnimDrawInfo(info);
}

void YHMX_EditDialImp::SetHighLight(bool highlight, bool update)
{
    mHighLight = highlight;
    SetColumn(highlight ? mHighColumn : mNormalColumn);
    WantUpdate(update);
}

// Sends the begin message on the first event of an edit only; later events just push the time-out
// in Idle further away.
void YHMX_EditDialImp::Refresh(unsigned long time)
{
    mLastEventTime = time;
    if (!mEditing) {
        mEditing = true;
        BroadcastMessage(kHMX_Msg_EditBegin, this);
    }
}

// Unlike Refresh, this sends the begin message even when an edit is already running.
void YHMX_EditDialImp::SetEventInfo(unsigned long time, bool)
{
    mEditing = true;
    BroadcastMessage(kHMX_Msg_EditBegin, this);
    mLastEventTime = time;
}

// Sends the end message without checking that an edit is running; EditTerminateDial makes that
// check. The flag is cleared first, so a listener that asks IsEditing gets false.
void YHMX_EditDialImp::EditTerminate(bool message)
{
    mEditing = false;
    mLastEventTime = 0;
    if (message)
        BroadcastMessage(kHMX_Msg_EditEnd, this);
}

void YHMX_EditDialImp::DrawFrame(YCanvas* canvas, unsigned long time, const YRect& r, long frame)
{
    Draw_DrawBack(canvas, time, r);
    Draw_DrawAnim(canvas, time, r, frame);
}

void YHMX_EditDialImp::Draw(YCanvas* canvas, unsigned long time)
{
    YRect r;
    GetSize(r);
    DrawFrame(canvas, time, r, HMX_FrameForValue(GetValue(), mFrames));
}

void YHMX_EditDialImp::DisableDraw(YCanvas* canvas, unsigned long time)
{
    YRect r;
    GetSize(r);
    DisableDraw_DrawBack(canvas, time, r);
    DisableDraw_DrawAnim(canvas, time, r, HMX_FrameForValue(GetValue(), mFrames));
}

bool YHMX_EditDialImp::MouseDown(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                 unsigned long time)
{
    // The begin message must go out before the base class handles the press, so that listeners
    // know of the edit before the value can move.
    if (buttons & kQRP_ButtonPrimary)
        Refresh(time);
    return YDial::MouseDown(event, point, buttons, modifiers, time);
}

bool YHMX_EditDialImp::MouseDragged(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                    unsigned long time)
{
    // A drag prolongs a running edit but does not start one.
    if ((buttons & kQRP_ButtonPrimary) && mEditing)
        mLastEventTime = time;
    return YDial::MouseDragged(event, point, buttons, modifiers, time);
}

bool YHMX_EditDialImp::MouseUp(YEvent* event, const YPoint& point, long buttons, long modifiers,
                               unsigned long time)
{
    // The release does not end the edit. Idle does so after the time-out, so a second press within
    // that time continues the same edit.
    return YDial::MouseUp(event, point, buttons, modifiers, time);
}

bool YHMX_EditDialImp::MouseWheel(YEvent* event, const YPoint& point, long distance, unsigned long time)
{
    Refresh(time);
    // Calls the YControl handler directly, passing over the dial classes between, and reports the
    // wheel as handled whatever that handler returns.
    YControl::MouseWheel(event, point, distance, time);
    return true;
}

bool YHMX_EditDialImp::KeyDown(YEvent* event, char ch, long modifiers, long key, unsigned long time)
{
    if (IsStepKey(key))
        Refresh(time);
    return YControl::KeyDown(event, ch, modifiers, key, time);
}

void YHMX_EditDialImp::Idle(YEvent*, const YPoint&, long, long, unsigned long time)
{
    // With the last event at 5000 ms, the edit ends on the first tick at 7000 ms or later. A dial
    // whose canvas gets disabled ends its edit on the next tick without waiting.
    if (mEditing && (!GetCanvasEnabled() || time - mLastEventTime >= kTerminateMs))
        EditTerminate(true);
}

// ---- YHMX_MorphDial ----------------------------------------------------------------

YHMX_MorphDial::YHMX_MorphDial(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* strip, long frames,
                               long frameHeight, YBitmap* background, long editedColumn, const YRect& knobClip,
                               const YRect& highLightClip)
    : YHMX_EditDialImp(editor, rect, tag, strip, frames, frameHeight, background), mEditedColumn(editedColumn),
      mKnobClip(knobClip), mHighLightClip(highLightClip)
{
    // The disabled look is the first column.
    SetDisableAnimBitmap(strip, frames, frameHeight, kQRP_Point00);
    // The knob rectangle alone becomes the mouse area; the highlight rectangle serves for clipping
    // in Draw.
    SetMouseEnableRect(knobClip);
}

void YHMX_MorphDial::SetHighLight(bool highlight, bool update)
{
    mHighLight = highlight;
    // The highlight wins over the edited mark. The edited column shows only once the highlight is
    // off, which is why the flag is stored before this early return.
    if (mEdited && !highlight) {
        SetColumn(mEditedColumn);
        WantUpdate(update);
        return;
    }
    YHMX_EditDialImp::SetHighLight(highlight, update);
}

void YHMX_MorphDial::SetEditMorphDial(bool on)
{
    if (on == mEdited)
        return;
    mEdited = on;
    // Picks the column for the new mark, edited or normal, and drops a highlight as a side effect.
    SetHighLight(false, true);
}

void YHMX_MorphDial::ResetEditMorphDial()
{
    // SetEditMorphDial clears the highlight when it removes the mark, so the state is saved here
    // and put back below.
    const bool highlighted = mHighLight;
    SetEditMorphDial(false);
    if (highlighted) {
        mHighLight = true;
        SetColumn(mHighColumn);
    }
    WantUpdate(true);
}

void YHMX_MorphDial::SetValue(float value)
{
    // Setting the same value again keeps the edited mark; a real change removes it through
    // ResetEditMorphDial.
    if (value == GetValue())
        return;
    YControl::SetValue(value);
    ResetEditMorphDial();
}

// Moves the shown frame one step toward the target and stores it, so calling this twice for one
// drawing would double the speed.
long YHMX_MorphDial::NextFrame()
{
    const long target = HMX_FrameForValue(GetValue(), mFrames);
    long frame;
    // The first call goes straight to the target, so a new dial does not sweep up from frame 0.
    if (mJump) {
        mJump = false;
        frame = target;
    } else {
        // At rest the weights are 5 and 6; while dragged, 2.5 is cut to 2 and the divisor is 3.
        // From frame 0 toward 60 the first step thus lands on 10 at rest and on 20 in a drag.
        const double f = mMoving ? 0.5 : 1.0;
        const long a = static_cast<long>(5 * f), b = static_cast<long>(6 * f);
        frame = static_cast<long>((static_cast<double>(a) * mLastFrame + target) / b + 0.5);
        // Rounding can stall the glide near its end: from 10 toward 12, 62 / 6 + 0.5 is cut back
        // to 10. Forcing one frame gives 11, and so the target is reached.
        if (frame == mLastFrame)
            frame = target < mLastFrame ? mLastFrame - 1 : (target > mLastFrame ? mLastFrame + 1 : mLastFrame);
    }
    mLastFrame = frame;
    return frame;
}

void YHMX_MorphDial::Draw(YCanvas* canvas, unsigned long time)
{
    YRect r;
    GetSize(r);
    // Taken once before the loop, so both clipped areas show the same frame and the glide advances
    // by one step.
    const long frame = NextFrame();
    for (const YRect& clip : {mKnobClip, mHighLightClip}) {
        canvas->SetClipRect(YRect{r.left + clip.left, r.top + clip.top, r.left + clip.right, r.top + clip.bottom});
        DrawFrame(canvas, time, r, frame);
    }
    // Without this, whatever is drawn next on the canvas would stay clipped to the highlight area.
    canvas->ResetClip();
}

bool YHMX_MorphDial::MouseDown(YEvent* event, const YPoint& point, long buttons, long modifiers,
                               unsigned long time)
{
    mLastMouse = point;
    return YHMX_EditDialImp::MouseDown(event, point, buttons, modifiers, time);
}

bool YHMX_MorphDial::MouseDragged(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                  unsigned long time)
{
    // Comparing with the last point keeps drag events without movement from switching to the
    // faster glide.
    if (point != mLastMouse) {
        mMoving = true;
        mLastMouse = point;
    }
    return YHMX_EditDialImp::MouseDragged(event, point, buttons, modifiers, time);
}

bool YHMX_MorphDial::MouseUp(YEvent* event, const YPoint& point, long buttons, long modifiers,
                             unsigned long time)
{
    mMoving = false;
    return YHMX_EditDialImp::MouseUp(event, point, buttons, modifiers, time);
}

void YHMX_MorphDial::Idle(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time)
{
    YHMX_EditDialImp::Idle(event, point, buttons, modifiers, time);
    // Requests drawings until the glide arrives, since each drawing moves it by just one step.
    if (HMX_FrameForValue(GetValue(), mFrames) != mLastFrame)
        WantUpdate(true);
}

// ---- YHMX_GuideLowerDial -----------------------------------------------------------

void YHMX_GuideLowerDial::Draw(YCanvas* canvas, unsigned long time)
{
    YRect r;
    GetSize(r);
    // While the guide is up it draws the value over this knob, so the knob itself stays at frame
    // 0. It returns to the value once the guide is fully closed.
    const bool guideShows = mGuide && !mGuide->IsClosed();
    DrawFrame(canvas, time, r, guideShows ? 0 : HMX_FrameForValue(GetValue(), mFrames));
}

bool YHMX_GuideLowerDial::MouseDown(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                    unsigned long time)
{
    // With a guide attached the event goes to it unchanged, and a primary press opens it if it is
    // closed. Without one the dial works alone and sends the edit messages itself.
    if (mGuide)
        return mGuide->MouseDown(event, point, buttons, modifiers, time);
    BroadcastMessage(kHMX_Msg_EditBegin, this);
    return YDial::MouseDown(event, point, buttons, modifiers, time);
}

bool YHMX_GuideLowerDial::MouseDragged(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                       unsigned long time)
{
    if (mGuide)
        return mGuide->MouseDragged(event, point, buttons, modifiers, time);
    return YDial::MouseDragged(event, point, buttons, modifiers, time);
}

bool YHMX_GuideLowerDial::MouseUp(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                  unsigned long time)
{
    if (mGuide)
        return mGuide->MouseUp(event, point, buttons, modifiers, time);
    BroadcastMessage(kHMX_Msg_EditEnd, this);
    return YDial::MouseUp(event, point, buttons, modifiers, time);
}

bool YHMX_GuideLowerDial::MouseWheel(YEvent* event, const YPoint& point, long distance, unsigned long time)
{
    if (mGuide)
        return mGuide->MouseWheel(event, point, distance, time);
    BroadcastMessage(kHMX_Msg_EditBegin, this);
    YControl::MouseWheel(event, point, distance, time);
    return true;
}

bool YHMX_GuideLowerDial::KeyDown(YEvent* event, char ch, long modifiers, long key, unsigned long time)
{
    if (mGuide)
        return mGuide->KeyDown(event, ch, modifiers, key, time);
    if (IsStepKey(key))
        BroadcastMessage(kHMX_Msg_EditBegin, this);
    return YControl::KeyDown(event, ch, modifiers, key, time);
}

// ---- YHMX_GuideUpperDial -----------------------------------------------------------

YHMX_GuideUpperDial::YHMX_GuideUpperDial(YGuiEditor* editor, const YPoint& position, const YPoint& closedSize,
                                         const YPoint& openSize, long tag, YBitmap* strip, long frames,
                                         long frameHeight)
    : YHMX_EditDialImp(editor, YRect{position.h, position.v, position.h + closedSize.h, position.v + closedSize.v},
                       tag, strip, frames, frameHeight, nullptr)
{
    SetAnimSize(position, closedSize, openSize);
    // Starts hidden, with canvas and mouse off, to match the closed state; OpenGuide reverses all
    // three.
    Hide();
    SetCanvasEnabled(false);
    SetMouseEnabled(false);
}

// Position is the corner of the closed knob, and the open rectangle grows around the same centre.
// Position (100, 200), closed 40 x 40 and open 120 x 120 give a growth of 40 per side and an open
// rectangle from (60, 160) to (180, 280).
void YHMX_GuideUpperDial::SetAnimSize(const YPoint& p, const YPoint& c, const YPoint& o)
{
    mClosedRect = YRect{p.h, p.v, p.h + c.h, p.v + c.v};
    mHalfGrowX = (o.h - c.h) / 2;
    mHalfGrowY = (o.v - c.v) / 2;
    mOpenW = o.h;
    mOpenH = o.v;
    mOpenRect = YRect{p.h - mHalfGrowX, p.v - mHalfGrowY, p.h - mHalfGrowX + o.h, p.v - mHalfGrowY + o.v};
    // Leaves about the middle fifth as dead zone. For 120 the inset is 48 on each side, so 24
    // remain; the division comes first, so 125 also gives 48.
    const long sx = (o.h / 10) * 4, sy = (o.v / 10) * 4;
    mDeadZone = YRect{mOpenRect.left + sx, mOpenRect.top + sy, mOpenRect.right - sx, mOpenRect.bottom - sy};
    SetSize(mClosedRect);
    WantUpdate(true);
}

void YHMX_GuideUpperDial::SetLowerDial(YControl* lower)
{
    mLower = lower;
    // Borrows the knob's background for Draw. Another kind of control leaves the stored bitmap as
    // it was.
    if (auto* dial = dynamic_cast<YHMX_GuideLowerDial*>(lower)) {
        QRP_DrawBack_DrawInfo info;
        dial->GetBackDrawInfo(info);
        mLowerBackground = info.bitmap;
    }
}

// Tests a circle whose radius is half the width, also used to find the vertical centre, so the
// rectangle should be square. In a 40 x 40 square at the origin (34, 34) is inside, 392 against
// 400, and (35, 35) is outside with 450. The rim counts as inside.
bool YHMX_GuideUpperDial::GuidePointInside(const YRect& rect, const YPoint& point)
{
    const double r = (rect.right - rect.left) / 2.0;
    const double cx = rect.left + r, cy = rect.top + r;
    const long dx = std::labs(static_cast<long>(static_cast<int32_t>(point.h - cx)));
    const long dy = std::labs(static_cast<long>(static_cast<int32_t>(point.v - cy)));
    return r * r >= static_cast<double>(dx * dx + dy * dy);
}

void YHMX_GuideUpperDial::OpenGuide(Reason reason)
{
    mState = kOpening;
    mReason = reason;
    // Zero tells Idle to take its next tick as the start of the animation, as no time is passed in
    // here.
    mAnimationStart = 0;
    BroadcastMessage(kHMX_Msg_EditBegin, this);
    // The state is already opening, so this redraw makes the lower knob switch to frame 0.
    if (mLower)
        mLower->WantUpdate(true);
    Show();
    SetCanvasEnabled(true);
    SetMouseEnabled(true);
    if (mGuideText)
        mGuideText->Show();
    if (mValueText)
        mValueText->SetFontOff();
}

// Sends the end message when closing begins, not when the shrinking is done. The control stays
// visible until Idle has brought it back to the closed size.
void YHMX_GuideUpperDial::CloseGuide(bool message)
{
    mState = kClosing;
    mReason = kNone;
    mLastActivity = 0;
    mAnimationStart = 0;
    if (message)
        BroadcastMessage(kHMX_Msg_EditEnd, this);
}

void YHMX_GuideUpperDial::StretchSize(unsigned long time)
{
    // A growth of 40 gives 10 pixels per side after 50 ms. Elapsed time is not capped at the
    // animation length, so the size runs on until a limit below catches it.
    const long d = static_cast<long>((time - mAnimationStart) / double(kAnimationMs) * mHalfGrowX + 0.5);
    YRect r = mClosedRect;
    if (mState == kOpening) {
        r = Grow(mClosedRect, d, d);
        // Snapping to the exact open rectangle matters, because Idle leaves the opening state only
        // when the two rectangles are equal.
        if (r.right - r.left > mOpenRect.right - mOpenRect.left || r.bottom - r.top > mOpenRect.bottom - mOpenRect.top)
            r = mOpenRect;
    } else if (mState == kClosing) {
        r = Grow(mOpenRect, -d, -d);
        if (r.right - r.left < mClosedRect.right - mClosedRect.left ||
            r.bottom - r.top < mClosedRect.bottom - mClosedRect.top)
            r = mClosedRect;
    }
    SetSize(r);
    WantUpdate(true);
}

void YHMX_GuideUpperDial::Idle(YEvent*, const YPoint&, long, long, unsigned long time)
{
    YRect r;
    GetSize(r);
    switch (mState) {
    case kOpening:
        if (r == mOpenRect) {
            mState = kOpen;
            // The time-out of a guide opened by wheel or key counts from here, not from the event
            // that opened it.
            mLastActivity = time;
        } else {
            if (mAnimationStart == 0)
                mAnimationStart = time;
            StretchSize(time);
        }
        break;
    case kClosing:
        if (r == mClosedRect) {
            // The state must be closed before the lower knob is redrawn, or it would still draw
            // frame 0.
            mState = kClosed;
            if (mGuideText)
                mGuideText->Hide();
            if (mValueText)
                mValueText->SetFontOn();
            if (mLower)
                mLower->WantUpdate(true);
            Hide();
            SetCanvasEnabled(false);
            SetMouseEnabled(false);
        } else {
            if (mAnimationStart == 0)
                mAnimationStart = time;
            StretchSize(time);
        }
        break;
    case kOpen:
        // Only guides opened by wheel or key time out. One opened by the mouse waits for a
        // release, a closing key or the pointer leaving.
        if ((mReason == kWheel || mReason == kKey) &&
            (!GetCanvasEnabled() || time - mLastActivity >= kGuideCloseMs))
            CloseGuide(true);
        break;
    case kClosed:
        break;
    }
}

void YHMX_GuideUpperDial::Draw(YCanvas* canvas, unsigned long)
{
    if (!GetCanvasEnabled())
        return;
    QRP_DrawAnim_DrawInfo info;
    GetAnimDrawInfo(info);
    if (!info.bitmap)
        return;
    YRect r;
    GetSize(r);
    const long frame = HMX_FrameForValue(GetValue(), mFrames);
    const long fy = frame * info.height;
    // Strip frames have the open size and are scaled to the present rectangle. Frame 3 of a strip
    // with frame height 120 starts at y 360.
    canvas->DrawBitmapStretchCopy(info.bitmap, r, YRect{0, fy, mOpenW, fy + mOpenH});
    // Repaints the knob area unscaled, background first and then the middle of the same frame, so
    // the knob keeps its size while the ring around it grows.
    if (mLowerBackground) {
        canvas->SetClipEllipse(mClosedRect);
        canvas->DrawBitmapCopy(mLowerBackground, mClosedRect, YPoint{mClosedRect.left, mClosedRect.top});
        canvas->DrawBitmapCopy(info.bitmap, mClosedRect, YPoint{mHalfGrowX, fy + mHalfGrowY});
        canvas->ResetClip();
    }
}

bool YHMX_GuideUpperDial::MouseDown(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                    unsigned long time)
{
    mPendingStart = false;
    if (!(buttons & kQRP_ButtonPrimary))
        return false;
    if (mState == kClosed) {
        OpenGuide(kMouse);
        // The opening press does not yet reach the dial; MouseDragged passes it on once the
        // pointer has left the dead zone.
        mPressPoint = point;
        mPendingStart = true;
        return true;
    }
    return YDial::MouseDown(event, point, buttons, modifiers, time);
}

bool YHMX_GuideUpperDial::MouseDragged(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                       unsigned long time)
{
    mLastActivity = time;
    // A drag event without the primary button is treated as the release.
    if (!(buttons & kQRP_ButtonPrimary))
        return MouseUp(event, point, buttons, modifiers, time);
    if (mPendingStart) {
        if (point == mPressPoint || GuidePointInside(mDeadZone, point))
            return true;
        mPendingStart = false;
        // The first point outside the dead zone becomes the dial's press point, so the turn is
        // measured from there and not from near the centre.
        return YDial::MouseDown(event, point, buttons, modifiers, time);
    }
    // The rectangle may have grown since the press.
    CreateVectorToDegree(GetEditMode(), false, Converter());
    return YDial::MouseDragged(event, point, buttons, modifiers, time);
}

bool YHMX_GuideUpperDial::HitTest(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                  unsigned long time)
{
    // With no button held, a visible guide is hit within its circle at the present size; the
    // corners of the rectangle do not count.
    if (buttons == 0 && mState != kClosed) {
        YRect r;
        GetSize(r);
        return GuidePointInside(r, point);
    }
    return YDial::HitTest(event, point, buttons, modifiers, time);
}

void YHMX_GuideUpperDial::EndMouseOver(YEvent*, const YPoint&, long, long, unsigned long)
{
    YGuiEditor* editor = GetGuiEditor();
    // During a drag the pointer may leave the circle without closing the guide; MouseUp deals with
    // it then.
    if ((!editor || !editor->GetPaneByMouseDragged()) && (mState == kOpening || mState == kOpen))
        CloseGuide(true);
}

bool YHMX_GuideUpperDial::MouseUp(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                  unsigned long time)
{
    YRect r;
    GetSize(r);
    // A release inside the circle while the guide is still opening leaves it up, so a quick click
    // opens it for further use. Once open, a release closes it.
    if (!GuidePointInside(r, point) || mState == kOpen)
        CloseGuide(true);
    mPendingStart = false;
    return YDial::MouseUp(event, point, buttons, modifiers, time);
}

bool YHMX_GuideUpperDial::MouseWheel(YEvent* event, const YPoint& point, long distance, unsigned long time)
{
    mLastActivity = time;
    if (mState == kClosed) {
        OpenGuide(kWheel);
        // The wheel turn that opens the guide leaves the value alone; the next one changes it.
        distance = 0;
    }
    if (distance != 0)
        YControl::MouseWheel(event, point, distance, time);
    return true;
}

bool YHMX_GuideUpperDial::KeyDown(YEvent* event, char ch, long modifiers, long key, unsigned long time)
{
    mLastActivity = time;
    if (mState == kClosed) {
        // Other keys are reported as unhandled while closed. The step key that opens the guide
        // does not change the value.
        if (!IsStepKey(key))
            return false;
        OpenGuide(kKey);
        return true;
    }
    const long buttons = event ? event->GetMouseButtons() : 0;
    // These keys close the guide only while no mouse button is down, so they cannot cut off a
    // drag. A null event counts as no button.
    if (buttons == 0 && (key == kQRP_KeyReturn || key == kQRP_KeyEnter || key == kQRP_KeyEscape)) {
        CloseGuide(true);
        return true;
    }
    return YControl::KeyDown(event, ch, modifiers, key, time);
}
