/*
 * Runs a drawer-like parameter box and a repeating zoom button. In the box, a click or wheel turn
 * on the dial merely sets a moving status; Idle then advances the slide until SetParaBoxStatus
 * ends the movement, and Draw picks its pictures by status. The button broadcasts at the press and
 * lets MouseDragged time the repeats, so it depends on drag calls arriving while the mouse is
 * held. Both controls switch between reverb types by shifting the offset into their bitmaps.
 */
#include "YSReverbControls.h"
#include "DrawOffsets.h"

#include "framework/gui/YEvent.h"

#include <algorithm>

namespace {

// Left and top edges count as inside, right and bottom do not, so adjoining rectangles never both
// claim a point.
bool Inside(const YRect& r, const YPoint& p)
{
    return p.h >= r.left && p.h < r.right && p.v >= r.top && p.v < r.bottom;
}

} // namespace

// ---- YSReverbParaBox ----

YSReverbParaBox::YSReverbParaBox(YGuiEditor* editor, const YRect& rect, long tag) : YControl(editor, rect, tag) {}

YSReverbParaBox* YSReverbParaBox::Create(YGuiEditor* editor, const YRect& rect, long tag, const YRect& box,
                                         YBitmap* open, YBitmap* close, YBitmap* move, const YRect& title,
                                         YBitmap* titleOpen, YBitmap* titleClose, const YRect& dial,
                                         YBitmap* dialBitmap, long dialFrames, long dialFrameHeight)
{
    YSReverbParaBox* p = new YSReverbParaBox(editor, rect, tag);
    p->SetParaBoxInfo(box, open, close, move);
    p->SetTypeInfo(title, titleOpen, titleClose);
    p->SetDialInfo(dial, dialBitmap, dialFrames, dialFrameHeight);
    return p;
}

// Ignores null and repeated controls, so each one is shown or hidden once per status change.
void YSReverbParaBox::AddOverlapControl(YControl* control)
{
    if (control && std::find(mOverlap.begin(), mOverlap.end(), control) == mOverlap.end())
        mOverlap.push_back(control);
}

// Starts the pictures at offset 0, the first type's strip; call ChangeType afterwards for another
// type.
void YSReverbParaBox::SetParaBoxInfo(const YRect& rect, YBitmap* open, YBitmap* close, YBitmap* move)
{
    mBox = rect;
    mBoxOpen.SetBackBitmap(open, YPoint{0, 0});
    mBoxClose.SetBackBitmap(close, YPoint{0, 0});
    mBoxMove.SetBackBitmap(move, YPoint{0, 0});
}

void YSReverbParaBox::SetTypeInfo(const YRect& rect, YBitmap* open, YBitmap* close)
{
    mTitle = rect;
    mTitleOpen.SetBackBitmap(open, YPoint{0, 0});
    mTitleClose.SetBackBitmap(close, YPoint{0, 0});
}

void YSReverbParaBox::SetDialInfo(const YRect& rect, YBitmap* bitmap, long frames, long frameHeight)
{
    mDial = rect;
    mDialBitmap = bitmap;
    mDialAnim.SetAnimBitmap(bitmap, frames, frameHeight, YPoint{0, 0});
}

// The one place where the status changes. Overlapping controls vanish as soon as an open box
// leaves that status, and return when the slide arrives at open, so they do not stand over a
// moving picture.
void YSReverbParaBox::SetParaBoxStatus(long status)
{
    const long old = mStatus;
    if (old == kOpen && status != kOpen)
        for (YControl* c : mOverlap)
            c->Hide();
    if (status == kOpen && old != kClosed)
        for (YControl* c : mOverlap)
            c->Show();
    // The end positions are set exactly: 0 for closed, height minus 3 for open. A reversal between
    // opening and closing meets neither condition and continues from the current slide.
    if (old == kClosed || status == kClosed)
        mSlide = 0;
    if (old == kOpen || status == kOpen)
        mSlide = BoxHeight() - 3;
    mStatus = status;
    WantUpdate(true);
}

// The bitmaps stack the types vertically, so the type number times the height of one picture
// selects the strip. The rectangles must be set first, since their heights are the step: in a box
// 100 high, type 2 starts at row 200.
void YSReverbParaBox::ChangeType(long type)
{
    for (YDrawBack* b : {&mBoxOpen, &mBoxClose, &mBoxMove})
        SetBackOffset(*b, YPoint{0, type * BoxHeight()});
    for (YDrawBack* b : {&mTitleOpen, &mTitleClose})
        SetBackOffset(*b, YPoint{0, type * (mTitle.bottom - mTitle.top)});
    SetAnimOffset(mDialAnim, YPoint{0, StripHeight(mDialAnim) * type});
    WantUpdate(true);
}

// The dial alone takes the mouse; the rest of the box reports no hit.
bool YSReverbParaBox::HitTest(YEvent*, const YPoint& point, long, long, unsigned long)
{
    return IsShow() && Inside(mDial, point);
}

bool YSReverbParaBox::MouseDown(YEvent*, const YPoint& point, long, long, unsigned long)
{
    return Inside(mDial, point) ? MouseDown_Dial() : false;
}

// Reverses the direction even in mid-movement. The press is complete in itself: it returns false,
// and the drag and release handlers do nothing.
bool YSReverbParaBox::MouseDown_Dial()
{
    if (mStatus == kClosed || mStatus == kClosing)
        SetParaBoxStatus(kOpening);
    else
        SetParaBoxStatus(kClosing);
    return false;
}

bool YSReverbParaBox::MouseWheel(YEvent*, const YPoint& point, long delta, unsigned long)
{
    return Inside(mDial, point) ? MouseWheel_Dial(delta) : false;
}

// Negative delta opens and positive closes. Further turns in the same direction fail the status
// check, so they do not restart the movement.
bool YSReverbParaBox::MouseWheel_Dial(long delta)
{
    if (delta < 0 && (mStatus == kClosed || mStatus == kClosing))
        SetParaBoxStatus(kOpening);
    else if (delta >= 1 && (mStatus == kOpening || mStatus == kOpen))
        SetParaBoxStatus(kClosing);
    return false;
}

void YSReverbParaBox::Idle(YEvent*, const YPoint&, long, long, unsigned long time)
{
    // Steps are more than 15 ms apart, however often Idle is called. A box 103 high travels 100 in
    // 50 steps of 2, about 0.8 s.
    if (time <= mStepTime + 15)
        return;
    if (mStatus == kOpening) {
        mSlide += 2;
        // The slide may overshoot an odd distance by 1; SetParaBoxStatus puts it back on the exact
        // end value.
        if (mSlide >= BoxHeight() - 3)
            SetParaBoxStatus(kOpen);
        WantUpdate(true);
    } else if (mStatus == kClosing) {
        mSlide -= 2;
        if (mSlide <= 0)
            SetParaBoxStatus(kClosed);
        WantUpdate(true);
    }
    mStepTime = time;
}

void YSReverbParaBox::Draw_Open(YCanvas* canvas, unsigned long time)
{
    mTitleOpen.Draw_DrawBack(canvas, time, mTitle);
    mBoxOpen.Draw_DrawBack(canvas, time, mBox);
}

void YSReverbParaBox::Draw_Move(YCanvas* canvas, unsigned long time)
{
    // The frame alternates between 0 and 1 with each step of 2, which makes the dial appear to
    // turn.
    mDialAnim.Draw_DrawAnim(canvas, time, mDial, (mSlide / 2) % 2);
    mTitleOpen.Draw_DrawBack(canvas, time, mTitle);
    YDrawBack::QRP_DrawBack_DrawInfo info;
    mBoxMove.GetBackDrawInfo(info);
    // Shows the lower part of the picture in the upper part of the box, so the picture seems to
    // slide down out of the top edge. With height 103 and slide 20, rows 80 to 100 appear in the
    // top 20 rows. The offset is added to the stored one, which keeps the type's strip.
    info.offset.v += BoxHeight() - 3 - mSlide;
    const YRect shown{mBox.left, mBox.top, mBox.right, mBox.top + std::max(0L, mSlide)};
    mBoxMove.Draw_DrawBack(canvas, time, shown, info);
}

void YSReverbParaBox::Draw(YCanvas* canvas, unsigned long time)
{
    switch (mStatus) {
    case kOpen:
        Draw_Open(canvas, time);
        break;
    case kOpening:
    case kClosing:
        Draw_Move(canvas, time);
        break;
    default:
        Draw_Close(canvas, time);
        break;
    }
}

// ---- YSReverbZoomButton ----

YSReverbZoomButton::YSReverbZoomButton(YGuiEditor* editor, const YRect& rect, long tag)
    : YControl(editor, rect, tag)
{
}

YSReverbZoomButton* YSReverbZoomButton::Create(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* bitmap,
                                               long frames, long frameHeight, const YPoint& offset)
{
    YSReverbZoomButton* b = new YSReverbZoomButton(editor, rect, tag);
    b->mBitmap = bitmap;
    b->SetAnimBitmap(bitmap, frames, frameHeight, offset);
    return b;
}

// Fires at once, then lets MouseDragged decide the return value. The same time is passed on, so
// the 500 ms wait has not elapsed and no second broadcast follows.
bool YSReverbZoomButton::MouseDown(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                   unsigned long time)
{
    mPressed = 1;
    mLastTime = time;
    mDelay = 500;
    BroadcastValueChanged(GetTag(), 1.0f);
    WantUpdate(true);
    return MouseDragged(event, point, buttons, modifiers, time);
}

bool YSReverbZoomButton::MouseDragged(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                      unsigned long time)
{
    // Without the left button the hold is over, so a drag call also ends the press.
    if (!(buttons & 1))
        return MouseUp(event, point, buttons, modifiers, time);
    const uint8_t was = mPressed;
    YRect r;
    GetSize(r);
    if (Inside(r, point)) {
        // A press held from time 1000 fires at 1000, 1500, 1750 and 2000, if calls arrive at those
        // times.
        if (time >= mLastTime + mDelay) {
            BroadcastValueChanged(GetTag(), 1.0f);
            mLastTime = time;
            mDelay = 250;
        }
        mPressed = 1;
    } else {
        // Outside, the delay is 0, so coming back inside fires immediately and then repeats every
        // 250 ms.
        mLastTime = time;
        mDelay = 0;
        mPressed = 0;
    }
    if (was != mPressed)
        WantUpdate(true);
    return true;
}

bool YSReverbZoomButton::MouseUp(YEvent*, const YPoint&, long, long, unsigned long)
{
    mPressed = 0;
    mLastTime = 0;
    mDelay = 0;
    WantUpdate(true);
    return false;
}

// Wheel and keys send a fixed zoom tag instead of the button's own, so either button zooms in both
// directions.
bool YSReverbZoomButton::MouseWheel(YEvent*, const YPoint&, long delta, unsigned long)
{
    BroadcastValueChanged(delta > 0 ? 1002 : 1001, 1.0f);
    return true;
}

bool YSReverbZoomButton::KeyDown(YEvent*, char, long, long key, unsigned long)
{
    if (key == kQRP_KeyPageUp || key == kQRP_KeyUp)
        BroadcastValueChanged(1002, 1.0f);
    else if (key == kQRP_KeyPageDown || key == kQRP_KeyDown)
        BroadcastValueChanged(1001, 1.0f);
    return true;
}

// One type occupies a whole animation strip, so the step is the strip height and the pressed frame
// stays within its type.
void YSReverbZoomButton::ChangeType(long type)
{
    SetAnimOffset(*this, YPoint{0, StripHeight(*this) * type});
    WantUpdate(true);
}

void YSReverbZoomButton::Draw(YCanvas* canvas, unsigned long time)
{
    YRect r;
    GetSize(r);
    Draw_DrawAnim(canvas, time, r, mPressed ? 1 : 0);
}

void YSReverbZoomButton::DisableDraw(YCanvas* canvas, unsigned long time)
{
    YRect r;
    GetSize(r);
    DisableDraw_DrawAnim(canvas, time, r, mPressed ? 1 : 0);
}
