/*
 * Draws and operates the strip editor's pictures, knee switch, buttons and meters on top of the
 * framework's own controls. What is shown is mostly a frame of a vertical picture strip, chosen
 * from the control's value and state. Input on the knee switch or an on/off button does not store
 * the new value in the control: it is sent out with BroadcastValueChanged and a redraw is
 * requested. Text rectangles are given relative to their control and moved once when set, whereas
 * click areas are compared with the mouse point as they are. Meters turn their value into a frame
 * index through a function chosen by tag.
 */
#include "YHMX_Controls.h"

#include "ZQ_DoDevaz/DoDevazTables.h"
#include "ZQ_DoDevaz/YChannel_StripStorage.h"

#include "framework/gui/YEvent.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

bool Contains(const YRect& r, const YPoint& p)
{
    // Left and top belong to the rectangle, right and bottom do not. Rectangles that merely touch
    // therefore never both claim a point.
    return r.left <= p.h && p.h < r.right && r.top <= p.v && p.v < r.bottom;
}

// Only the left and top of the second rectangle count. For example {4, 4, 196, 17} moved by a
// control at 314, 6 becomes {318, 10, 510, 23}.
YRect Moved(const YRect& r, const YRect& by) { return YRect{r.left + by.left, r.top + by.top, r.right + by.left, r.bottom + by.top}; }

void CopyText(char* to, const char* from)
{
    // Clearing the whole buffer and copying one character less than its size keeps the text
    // terminated even when it is cut short. A null source leaves an empty text. The target must
    // hold kTextSize bytes.
    std::memset(to, 0, HMX_AboutPicture::kTextSize);
    if (from)
        std::strncpy(to, from, HMX_AboutPicture::kTextSize - 1);
}

}  // namespace

// ---- pictures -----------------------------------------------------------------------

YHMX_BitmapPicture::YHMX_BitmapPicture(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* bitmap,
                                       const YPoint& offset)
    : YBitmapPicture(editor, rect, tag)
{
    SetBackBitmap(bitmap, offset);
}

YBitmap* YHMX_BitmapPicture::GetBitmap() const
{
    // The bitmap is asked from the framework's draw info, so it is the one currently set and not a
    // copy that could go stale.
    QRP_DrawBack_DrawInfo info;
    GetBackDrawInfo(info);
    return info.bitmap;
}

YHMX_AnimPicture::YHMX_AnimPicture(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* strip, long frames,
                                   long frameHeight)
    : YAnimPicture(editor, rect, tag), mFrames(frames)
{
    SetAnimBitmap(strip, frames, frameHeight, kQRP_Point00);
}

// ---- knee switch --------------------------------------------------------------------

YHMX_KneeSwitch::YHMX_KneeSwitch(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* picture,
                                 YBitmap* disabled, long itemCount, long frameHeight, const YRect* areas,
                                 long areaCount)
    : YControl(editor, rect, tag), mPicture(picture), mDisabled(disabled), mItemCount(std::max(1L, itemCount)),
      mFrameHeight(frameHeight)
{
    // The item count is already set by the initialiser list, which matters because it limits the
    // number of areas taken. It is at least 1, so Position always has a valid range to clamp to.
    SetClickMapRect(areas, areaCount);
}

// Only the areas given are kept, never more than there are positions.
void YHMX_KneeSwitch::SetClickMapRect(const YRect* areas, long count)
{
    mAreas.clear();
    if (!areas || count <= 0)
        return;
    mAreas.assign(areas, areas + std::min(count, mItemCount));
}

long YHMX_KneeSwitch::Position()
{
    // Clamping keeps the frame index inside the strip even if the control's value lies outside the
    // items.
    return std::min(mItemCount - 1, std::max(0L, GetItemizedValue()));
}

long YHMX_KneeSwitch::PointToItemizedValue(const YPoint& point)
{
    // Areas may overlap, and the lowest index wins. A point outside all of them gives the current
    // position, which Choose then treats as no change.
    for (size_t i = 0; i < mAreas.size(); ++i) {
        if (Contains(mAreas[i], point))
            return static_cast<long>(i);
    }
    return Position();
}

void YHMX_KneeSwitch::Choose(long item)
{
    if (item == Position())
        return;
    // The control itself is used to turn the item into a value: set the item, read the value, then
    // put the old value back. The broadcast thus carries the new value while the switch still
    // holds the old one, and the switch moves when the value is set on it again.
    const float before = GetValue();
    SetItemizedValue(item);
    const float value = GetValue();
    YControl::SetValue(before);
    BroadcastValueChanged(GetTag(), value);
    WantUpdate(true);
}

void YHMX_KneeSwitch::SetHighLight(bool highlight, bool update)
{
    // The state is kept even when no update is asked for, so it appears at the next draw.
    mHighLight = highlight;
    WantUpdate(update);
}

void YHMX_KneeSwitch::Draw(YCanvas* canvas, unsigned long)
{
    if (!mPicture)
        return;
    YRect r;
    GetSize(r);
    // The strip holds the normal frames first and the highlighted ones after them. With 3 items of
    // 13 pixels, item 1 is drawn from row 13, or from row (3 + 1) * 13 = 52 when highlighted.
    canvas->DrawBitmap(mPicture, r, YPoint{0, ((mHighLight ? mItemCount : 0) + Position()) * mFrameHeight});
}

void YHMX_KneeSwitch::DisableDraw(YCanvas* canvas, unsigned long)
{
    if (!mDisabled)
        return;
    YRect r;
    GetSize(r);
    // Disabled frames form the third group: item 1 of 3 starts at (1 + 6) * 13 = 91. The highlight
    // has no effect here.
    canvas->DrawBitmap(mDisabled, r, YPoint{0, (Position() + 2 * mItemCount) * mFrameHeight});
}

bool YHMX_KneeSwitch::MouseDown(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                unsigned long time)
{
    // Clearing the flag first lets the shared code in MouseDragged treat this as a fresh press.
    mPressed = false;
    return MouseDragged(event, point, buttons, modifiers, time);
}

bool YHMX_KneeSwitch::MouseDragged(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                   unsigned long time)
{
    // A drag without the primary button means the press has ended, so it is handled as a release.
    if (!(buttons & kQRP_ButtonPrimary))
        return MouseUp(event, point, buttons, modifiers, time);
    // Each press chooses once. Dragging on into another area changes nothing until the button is
    // pressed again.
    if (mPressed)
        return true;
    mPressed = true;
    Choose(PointToItemizedValue(point));
    return true;
}

bool YHMX_KneeSwitch::MouseUp(YEvent*, const YPoint&, long, long, unsigned long)
{
    mPressed = false;
    return false;
}

bool YHMX_KneeSwitch::MouseWheel(YEvent*, const YPoint&, long distance, unsigned long)
{
    // The limits come from the control's range, and the distance counts in items. In a range of 0
    // to 2, position 1 with distance 5 ends at 2, and another turn the same way broadcasts nothing
    // because Choose sees no change.
    const long lo = static_cast<long>(GetYLibMinValue()), hi = static_cast<long>(GetYLibMaxValue());
    Choose(std::min(hi, std::max(lo, Position() + distance)));
    return true;
}

bool YHMX_KneeSwitch::KeyDown(YEvent* event, char ch, long modifiers, long key, unsigned long time)
{
    long step = 0;
    // Page keys step by 10, which on a switch with few positions goes straight to the end of the
    // range. Other keys are left to the base class.
    switch (key) {
    case kQRP_KeyPageUp: step = 10; break;
    case kQRP_KeyPageDown: step = -10; break;
    case kQRP_KeyUp: step = 1; break;
    case kQRP_KeyDown: step = -1; break;
    default: return YControl::KeyDown(event, ch, modifiers, key, time);
    }
    const long lo = static_cast<long>(GetYLibMinValue()), hi = static_cast<long>(GetYLibMaxValue());
    Choose(std::min(hi, std::max(lo, Position() + step)));
    return true;
}

// ---- on/off button -----------------------------------------------------------------

YHMX_AnimOnOffButton::YHMX_AnimOnOffButton(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* strip,
                                           long frames, long frameHeight, const YRect& clickArea)
    : YAnimOnOffButton(editor, rect, tag), mClickArea(clickArea)
{
    SetBroadcastType(kQRP_OnOffButton_FollowOn | kQRP_OnOffButton_FollowOff);
    SetAnimationType(2);
    SetAnimBitmap(strip, frames, frameHeight, kQRP_Point00);
}

bool YHMX_AnimOnOffButton::Inside(const YPoint& point) const { return Contains(mClickArea, point); }

bool YHMX_AnimOnOffButton::MouseDown(YEvent*, const YPoint& point, long buttons, long, unsigned long)
{
    // A press outside the click area is reported as not handled, even though it lies on the
    // button's picture.
    if (!(buttons & kQRP_ButtonPrimary) || !Inside(point))
        return false;
    // Only the opposite value is sent out; the button's own value is not changed here.
    BroadcastValueChanged(GetTag(), GetBoolValue() ? 0.0f : 1.0f);
    WantUpdate(true);
    return true;
}

bool YHMX_AnimOnOffButton::MouseWheel(YEvent*, const YPoint& point, long distance, unsigned long)
{
    if (!Inside(point) || distance == 0)
        return false;
    // The wheel sets a state and does not toggle: forward is on, backward is off. If the button is
    // already there, the event counts as handled but nothing is broadcast.
    const bool target = distance > 0;
    if (target == GetBoolValue())
        return true;
    BroadcastValueChanged(GetTag(), target ? 1.0f : 0.0f);
    WantUpdate(true);
    return true;
}

// ---- click button ------------------------------------------------------------------

HMX_ClickButton::HMX_ClickButton(YGuiEditor* editor, const YRect& rect, long tag) : YClickButton(editor, rect, tag)
{
    SetBroadcastType(kQRP_ClickButton_Press);
    SetRepeatInterval(200);
}

// ---- spot-data name button ---------------------------------------------------------

YHMX_FBLDTextButton::YHMX_FBLDTextButton(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* plate,
                                         const YRect& textRect, long fontSize, const YColor& colour,
                                         YChannel_StripStorage* storage)
    : YBitmapClickButton(editor, rect, tag), mTextRect(Moved(textRect, rect)), mFontSize(fontSize),
      mColour(colour), mStorage(storage)
{
    SetBroadcastType(kQRP_ClickButton_Press);
    SetRepeatInterval(200);
    SetBackBitmap(plate, kQRP_Point00);
}

// The pressed plate is the frame below the released one.
void YHMX_FBLDTextButton::SetPressed(bool pressed)
{
    mPressed = pressed;
    // The current draw info is read first so that only the offset changes and the bitmap set in
    // the constructor is kept.
    QRP_DrawBack_DrawInfo info;
    GetBackDrawInfo(info);
    YRect r;
    GetSize(r);
    info.offset = YPoint{0, pressed ? r.bottom - r.top : 0};
    SetBackDrawInfo(info);
    WantUpdate(true);
}

void YHMX_FBLDTextButton::Draw(YCanvas* canvas, unsigned long time)
{
    // The plate is drawn first, as the name has to lie on top of it.
    YBitmapClickButton::Draw(canvas, time);
    if (!mStorage)
        return;
    // The buffer starts zeroed and its last byte is forced to zero after the call, so the name is
    // terminated even if the storage fills it completely.
    char name[256] = {};
    mStorage->GetMorphDataName(name);
    name[255] = 0;
    if (!name[0])
        return;
    canvas->SetFont("Arial", mFontSize, 0);
    canvas->SetColor(mColour, 255);
    // The width depends on the font, so SetFont has to come before this. A name that does not fit
    // is aligned left to keep its beginning visible: in a rectangle 192 wide, 191 is centred and
    // 192 goes left.
    const long width = canvas->GetTextWidth(name);
    const bool fits = width < mTextRect.right - mTextRect.left;
    const long flags = (fits ? kQRP_AlignCenter : kQRP_AlignLeft) | kQRP_AlignMiddle;
    canvas->DrawText(name, mTextRect, flags);
}

// ---- about picture ---------------------------------------------------------------

HMX_AboutPicture::HMX_AboutPicture(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* bitmap)
    : YHMX_BitmapPicture(editor, rect, tag, bitmap, kQRP_Point00), mTextRect(rect)
{
}

void HMX_AboutPicture::SetString(const char* text) { CopyText(mText, text); }
void HMX_AboutPicture::SetCopyrightString(const char* text) { CopyText(mNotice, text); }

void HMX_AboutPicture::SetTextSize(const YRect& rect)
{
    // The rectangle is moved by the picture's position at this moment, so the picture moving later
    // would not take the text along.
    YRect r;
    GetSize(r);
    mTextRect = Moved(rect, r);
}

void HMX_AboutPicture::SetCopyrightTextSize(const YRect& rect)
{
    YRect r;
    GetSize(r);
    mNoticeRect = Moved(rect, r);
}

void HMX_AboutPicture::Draw(YCanvas* canvas, unsigned long time)
{
    YHMX_BitmapPicture::Draw(canvas, time);
    if (!mText[0])
        return;
    canvas->SetFont("Arial", mFontSize, 0);
    canvas->SetColor(mColour, 255);
    canvas->DrawText(mText, mTextRect, 1 | 16);
    canvas->DrawText(mNotice, mNoticeRect, 1 | 16);
}

// ---- meter ------------------------------------------------------------------------

YHMX_AnimVuMeter::YHMX_AnimVuMeter(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* strip, long frames,
                                   long frameHeight, const YPoint& disabledOffset)
    : YAnimVuMeter(editor, rect, tag)
{
    SetAnimBitmap(strip, frames, frameHeight, kQRP_Point00);
    // The disabled look uses the same strip and frame size, only read from another offset.
    SetDisableAnimBitmap(strip, frames, frameHeight, disabledOffset);
    // The tag decides the scale: 0 is gain reduction, 1 and 2 are level. Other tags get no
    // function here, and GetDrawIndex then works from the frame count if none is set.
    if (tag == 0)
        mSegment = &GetXjGrMeterSegNum;
    else if (tag == 1 || tag == 2)
        mSegment = &GetXjLevelMeterSegNum;
}

long YHMX_AnimVuMeter::GetXjLevelMeterSegNum(float value)
{
    // The clamp must come before the cast, since a value outside 0 to 1 could exceed 16 bits or be
    // negative. Adding 0.5 rounds: 0.5 becomes 4096 and 1.0 becomes 8191.
    const float v = std::min(1.0f, std::max(0.0f, value));
    long count = 0;
    dsp_GetXjLevelMeterSegNum(static_cast<uint16_t>(v * 8191.0f + 0.5f), &count);
    return count;
}

long YHMX_AnimVuMeter::GetXjGrMeterSegNum(float value)
{
    const float v = std::min(1.0f, std::max(0.0f, value));
    long count = 0;
    dsp_GetXjGrMeterSegNum(static_cast<uint16_t>(v * 8191.0f + 0.5f), &count);
    // The index runs against the count: 0 segments give frame 36, the last of the 37 in the strip,
    // and 36 segments give frame 0.
    return 36 - count;
}

long YHMX_AnimVuMeter::GetDrawIndex()
{
    if (mSegment)
        return mSegment(GetValue());
    QRP_DrawAnim_DrawInfo info;
    // The frame count is taken from the strip that is about to be drawn, normal or disabled.
    if (GetCanvasEnabled())
        GetAnimDrawInfo(info);
    else
        GetDisableAnimDrawInfo(info);
    return static_cast<long>(static_cast<float>(info.frames) * GetValue());
}

void YHMX_AnimVuMeter::Draw(YCanvas* canvas, unsigned long time)
{
    YRect r;
    GetCanvasEnableRect_SuperViewOrigin(r);
    // The back goes first so the meter frame is painted over it.
    Draw_DrawBack(canvas, time, r);
    Draw_DrawAnim(canvas, time, r, GetDrawIndex());
}

void YHMX_AnimVuMeter::DisableDraw(YCanvas* canvas, unsigned long time)
{
    YRect r;
    GetCanvasEnableRect_SuperViewOrigin(r);
    DisableDraw_DrawBack(canvas, time, r);
    // The index is worked out as in Draw, so a disabled meter still follows its value, only with
    // the disabled pictures.
    DisableDraw_DrawAnim(canvas, time, r, GetDrawIndex());
}
