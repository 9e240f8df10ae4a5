/*
 * Joins dials and rotary switches to a text edit for typing values, and keeps the typed result
 * visible for a while. A primary click that gives focus to a dial or switch is passed on to its
 * mTextEdit, and a dial also forwards keys and mouse events while that edit runs. When the text
 * edit loses the focus it reports to its YOrvellMultiTextView, which remembers it in mFinished.
 * The view's Idle then shows that pane until the time is over or the mouse goes to a control with
 * another tag, and otherwise leaves the choice to the base class.
 */
#include "framework/gui/YCustomControls.h"

#include "framework/gui/YEvent.h"
#include "framework/gui/YGuiEditor.h"
#include "framework/model/YConvProc.h"

#include <algorithm>

namespace {

// How long a finished edit's text stays up (ms).
constexpr unsigned long kFinishedTextTime = 2000;

} // namespace

// ---- YPluginFontTextEditControl ----------------------------------------------

YPluginFontTextEditControl::YPluginFontTextEditControl(YGuiEditor* editor, const YRect& rect, long tag)
    : YFontTextEdit(editor, rect, tag)
{
}

YPluginFontTextEditControl::~YPluginFontTextEditControl() = default;

// No point counts as a hit, so the text does not claim the mouse itself; a dial or switch starts
// the edit by calling DoTakeFocus on it.
bool YPluginFontTextEditControl::HitTest(YEvent*, const YPoint&, long, long, unsigned long) { return false; }

void YPluginFontTextEditControl::UpdateText()
{
    // Zeroed because the conversion may leave the buffer untouched, which then shows an empty
    // text. Passing 255 leaves the last byte for the terminator.
    char text[256] = {};
    NormalizedToDisplay(GetValue(), text, 255);
    SetText(text);
}

bool YPluginFontTextEditControl::DoLooseFocus(bool accept)
{
    YOrvellMultiTextView* view = mMultiView;  // losing the focus may end this pane's edit
    const bool result = YFontTextEdit::DoLooseFocus(accept);
    // Reported after the base class has dealt with the edit, and whether or not the input was
    // accepted.
    if (view)
        view->TextEditFinish(this);
    return result;
}

// ---- YOrvellMultiTextView ----------------------------------------------------

YOrvellMultiTextView::YOrvellMultiTextView(YGuiEditor* editor, const YRect& rect) : YMultiTextView(editor, rect) {}

YOrvellMultiTextView::~YOrvellMultiTextView() = default;

bool YOrvellMultiTextView::AddSubPane(YPane* pane)
{
    // A pane refused by the base class is not recorded, so Idle does not hide or show a pane the
    // view does not hold.
    if (!YMultiTextView::AddSubPane(pane))
        return false;
    mPanes.push_back(pane);
    return true;
}

bool YOrvellMultiTextView::RemoveSubPane(YPane* pane)
{
    // Both references go before the base class removes the pane, so a later Idle cannot reach it
    // through mPanes or mFinished. A pane not in the list leaves the list unchanged.
    mPanes.erase(std::remove(mPanes.begin(), mPanes.end(), pane), mPanes.end());
    if (pane == mFinished)
        mFinished = nullptr;
    return YMultiTextView::RemoveSubPane(pane);
}

void YOrvellMultiTextView::TextEditFinish(YControl* edit)
{
    mFinished = edit;
    // 0 means the display time has not started; no time is known here, so the next Idle fills it
    // in.
    mDisplayStart = 0;
}

void YOrvellMultiTextView::Forget()
{
    mFinished = nullptr;
    SetHoldStart(0);
}

void YOrvellMultiTextView::Idle(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                unsigned long time)
{
    YGuiEditor* editor = GetGuiEditor();
    // Without an editor both panes are null, which below counts as no drag and no other control
    // under the mouse.
    YPane* dragged = editor ? editor->GetPaneByMouseDragged() : nullptr;
    YPane* over = editor ? editor->GetPaneByMouseOver() : nullptr;

    if (!mFinished) {
        // Hover texts go as soon as the mouse leaves their control.
        SetHoldTime(0);
        YMultiTextView::Idle(event, point, buttons, modifiers, time);
        return;
    }
    SetHoldTime(long(kFinishedTextTime));
    if (mDisplayStart == 0)
        mDisplayStart = time;
    // If the first Idle came at 5000, the text stays up to and including 7000 and is given up by
    // the first Idle after that.
    if (time > mDisplayStart + kFinishedTextTime) {
        // Forgetting comes before the base call, so ordinary hover handling resumes in this same
        // Idle.
        Forget();
        YMultiTextView::Idle(event, point, buttons, modifiers, time);
        return;
    }
    const long tag = mFinished->GetTag();
    // Compared by tag and not by pointer, because the dragged pane may be another control of the
    // same parameter than the text edit.
    const bool draggingIt = dragged && dragged->GetTag() == tag;
    // Empty space under the mouse does not end the display, and neither does passing over other
    // controls while this parameter is being dragged.
    if (!draggingIt && over && over->GetTag() != tag) {
        Forget();
        YMultiTextView::Idle(event, point, buttons, modifiers, time);
        return;
    }
    // Has to be worked out before the loop hides the panes; afterwards IsShow would answer false
    // and every Idle would ask for a redraw.
    const bool change = !mFinished->IsShow() || GetShownTag() != tag;
    for (YPane* pane : mPanes)
        pane->Hide();
    mFinished->Show();
    SetShownTag(tag);
    if (change)
        WantUpdate(true);
}

// ---- YOrvellAnimDial ---------------------------------------------------------

YOrvellAnimDial::YOrvellAnimDial(YGuiEditor* editor, const YRect& rect, long tag) : YAnimDial(editor, rect, tag) {}

YOrvellAnimDial::~YOrvellAnimDial() = default;

YOrvellAnimDial* YOrvellAnimDial::Create(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* bitmap,
                                         long frames, long frameHeight, const YPoint& offset, long direction,
                                         long minDegree, long maxDegree, long originX, long originY)
{
    auto* dial = QRP_NewDial<YOrvellAnimDial>(editor, rect, tag, direction, minDegree, maxDegree, originX, originY);
    dial->SetAnimBitmap(bitmap, frames, frameHeight, offset);
    return dial;
}

bool YOrvellAnimDial::DoTakeFocus(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                  unsigned long time)
{
    // Cleared first, so a click with another button, or a dial without text edit, does not leave
    // an old edit marked as running.
    mEditing = false;
    if ((buttons & kQRP_ButtonPrimary) && mTextEdit)
        mEditing = mTextEdit->DoTakeFocus(event, point, buttons, modifiers, time);
    return mEditing;
}

bool YOrvellAnimDial::DoLooseFocus(bool accept)
{
    if (!mTextEdit)
        return false;
    // Cleared before the call, so keys or mouse events arriving while the edit closes go to the
    // dial again.
    mEditing = false;
    return mTextEdit->DoLooseFocus(accept);
}

bool YOrvellAnimDial::KeyDown(YEvent* event, char ch, long modifiers, long key, unsigned long time)
{
    // During an edit the keys belong to the text; otherwise the arrow and page keys step the value
    // in YControl.
    if (mEditing && mTextEdit)
        return mTextEdit->KeyDown(event, ch, modifiers, key, time);
    return YControl::KeyDown(event, ch, modifiers, key, time);
}

bool YOrvellAnimDial::KeyRepeat(YEvent* event, char ch, long modifiers, long key, unsigned long time)
{
    if (mEditing && mTextEdit)
        return mTextEdit->KeyRepeat(event, ch, modifiers, key, time);
    return YControl::KeyRepeat(event, ch, modifiers, key, time);
}

bool YOrvellAnimDial::MouseDown(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                unsigned long time)
{
    // While editing, the press goes to the text edit and starts no dial gesture; MouseDragged and
    // MouseUp test the same flag, so the three stay together.
    if (mEditing && mTextEdit)
        return mTextEdit->MouseDown(event, point, buttons, modifiers, time);
    return YDial::MouseDown(event, point, buttons, modifiers, time);
}

bool YOrvellAnimDial::MouseDragged(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                   unsigned long time)
{
    if (mEditing && mTextEdit)
        return mTextEdit->MouseDragged(event, point, buttons, modifiers, time);
    return YDial::MouseDragged(event, point, buttons, modifiers, time);
}

bool YOrvellAnimDial::MouseUp(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time)
{
    if (mEditing && mTextEdit)
        return mTextEdit->MouseUp(event, point, buttons, modifiers, time);
    return YDial::MouseUp(event, point, buttons, modifiers, time);
}

// ---- YOrvellRotarySwitch -----------------------------------------------------

YOrvellRotarySwitch::YOrvellRotarySwitch(YGuiEditor* editor, const YRect& rect, long tag)
    : YAnimRotarySwitch(editor, rect, tag)
{
}

YOrvellRotarySwitch::~YOrvellRotarySwitch() = default;

YOrvellRotarySwitch* YOrvellRotarySwitch::Create(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* bitmap,
                                                 long frames, long frameHeight, const YPoint& offset,
                                                 long direction, long minDegree, long maxDegree, long originX,
                                                 long originY, const YRect* clickRects, long count)
{
    auto* sw = QRP_NewDial<YOrvellRotarySwitch>(editor, rect, tag, direction, minDegree, maxDegree, originX, originY);
    sw->AddClickRects(clickRects, count);
    sw->SetAnimBitmap(bitmap, frames, frameHeight, offset);
    return sw;
}

bool YOrvellRotarySwitch::DoTakeFocus(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                      unsigned long time)
{
    // Unlike the dial, the switch does not note the answer, and its MouseDown handles a press
    // without asking whether an edit is running.
    if ((buttons & kQRP_ButtonPrimary) && mTextEdit)
        return mTextEdit->DoTakeFocus(event, point, buttons, modifiers, time);
    return false;
}

bool YOrvellRotarySwitch::DoLooseFocus(bool accept) { return mTextEdit ? mTextEdit->DoLooseFocus(accept) : false; }

bool YOrvellRotarySwitch::MouseDown(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                    unsigned long time)
{
    const long item = PointToClickRectValue(event, point, buttons, modifiers, time);
    // -1 means that no click rectangle was hit. A chosen item is broadcast at once, and the press
    // still goes on below so that it can become a drag.
    if (item != -1)
        BroadcastItem(item);
    const long hit = HitTestPart(event, point, buttons, modifiers, time);
    if (hit == kQRP_DialHit_Ignore)
        return false;
    BeginGesture(point, hit, modifiers);
    if ((buttons & kQRP_ButtonPrimary) && GetEditMode() == kQRP_DialEditMode_Linear) {
        // In fine mode the value does not jump to the point that was clicked; the gesture starts
        // from where the value stands.
        if (!GetFineFlag()) {
            const float value = PointToValue_Circular(event, point, buttons, modifiers, time);
            SetStartValue(value);
            SetAngularMovement(DeadZoneOvershoot(point));
            // A click rectangle has already broadcast its item above; sending the value of the
            // angle too would override that choice.
            if (hit != kQRP_DialHit_ClickRect)
                BroadcastValueChanged(GetTag(), value);
        }
        HideCursorFor(event);
        return true;
    }
    // In the remaining cases the press is treated as a first drag step, so the value can respond
    // before the mouse moves.
    return YDial::MouseDragged(event, point, buttons, modifiers, time);
}
