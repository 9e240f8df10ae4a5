/*
 * Shows a parameter value as text and lets the user change it by dragging or by typing. While the
 * back-end's field is open, drawing, mouse and key events go to it; otherwise the control handles
 * them itself. Typed text runs from the field through the analyzer to a normalized value, and a
 * drag turns vertical movement into one. Both end in BroadcastValueChanged, and neither stores the
 * value here. The three drawn kinds at the end differ only in the mix-in that draws the text.
 */
#include "framework/gui/YTextEdit.h"

#include "framework/gui/YCanvas.h"
#include "framework/gui/YEvent.h"
#include "framework/gui/YGuiEditor.h"
#include "framework/model/QRP_Text.h"

#include <algorithm>
#include <cmath>

namespace {

// At most n characters and a terminator at text[n].
void CopyOut(char* text, long n, const char* source)
{
    // n does not count the terminator, so the buffer needs n + 1 characters. With n of 0 the
    // result is an empty string.
    if (text && n == 0)
        text[0] = 0;
    QRP_CopyText(text, n, source);
}

// Stands in when a wrapper has no text field: keeps the text, never opens.
class YClosedTextEditImp : public YTextEditImp {
public:
    void GetSize(YRect& rect) override { rect = kQRP_Rect0000; }
    void SetText(const char* text) override { QRP_CopyText(mText, 255, text); }
    void GetText(char* text, long n) override { CopyOut(text, n, mText); }
    bool TakeFocus(YEvent*, const YPoint&, long, long, unsigned long) override { return false; }
    bool LooseFocus(bool) override { return false; }

private:
    char mText[256] = {};
};

} // namespace

YTextEdit* YTextEdit::Create(YGuiEditor* editor, const YRect& rect, long tag, long editMode)
{
    auto* edit = new YTextEdit(editor, rect, tag);
    edit->SetEditMode(editMode);
    return edit;
}

YTextEdit::YTextEdit(YGuiEditor* editor, const YRect& rect, long tag) : YControl(editor, rect, tag)
{
    YEditorWrapper* wrapper = editor ? editor->GetEditorWrapper() : nullptr;
    if (wrapper)
        mImp = wrapper->QRP_CreateTextEditImp();
    // Keeps mImp non-null for the life of the edit; the other methods call it without checking.
    if (!mImp)
        mImp = new YClosedTextEditImp;
    mImp->SetTextEdit(this);
}

YTextEdit::~YTextEdit()
{
    // Both objects are owned, so whoever passed in an analyzer must not delete it as well.
    delete mImp;
    mImp = nullptr;
    delete mAnalyzer;
    mAnalyzer = nullptr;
}

void YTextEdit::SetText(const char* text)
{
    // This text lasts only until the next draw without an open field, because DoDraw calls
    // UpdateText first.
    QRP_CopyText(mText, 255, text);
}

void YTextEdit::GetText(char* text, long n) { CopyOut(text, n, mText); }

void YTextEdit::UpdateText() { NormalizedToDisplay(GetValue(), mText, 255); }

void YTextEdit::SetTextAnalyzer(YTextAnalyzer* analyzer)
{
    // Setting the same analyzer again must do nothing; the delete below would otherwise leave
    // mAnalyzer pointing at a freed object.
    if (analyzer == mAnalyzer)
        return;
    delete mAnalyzer;
    mAnalyzer = analyzer;
}

bool YTextEdit::AnalysisByTextAnalyzer(char* text)
{
    // The analyzer may rewrite text in place, so the buffer must be writable.
    if (mAnalyzer)
        return mAnalyzer->Analysis(text);
    YTextAnalyzerReal real;
    return real.Analysis(text);
}

float YTextEdit::ConvertByTextAnalyzer(const char* text)
{
    if (mAnalyzer)
        return mAnalyzer->Convert(text);
    YTextAnalyzerReal real;
    return real.Convert(text);
}

// Gives the text that the entry field opens with; UpdateText makes the text shown on the control
// by a separate path.
void YTextEdit::NormalizedToDisplayByEdit(float value, char* text, long n)
{
    YLibToDisplayByEdit(NormalizedToYLib(value), text, n);
}

void YTextEdit::YLibToDisplayByEdit(float value, char* text, long n)
{
    if (!text || n < 0)
        return;
    if (!mEditProc) {
        YLibToDisplay(value, text, n);
        return;
    }
    // The conversion procedure is not told a length, so it gets a full 256-character buffer and
    // must stay within it. The result is cut to n afterwards.
    char scratch[256] = {};
    mEditProc(value, scratch);
    scratch[255] = 0;
    CopyOut(text, n, scratch);
}

void YTextEdit::GetFieldRect(YRect& rect) const
{
    YPoint offset;
    // The back-end reports editor coordinates, while callers here need superview coordinates. With
    // an editor offset of 100, a field at 120 lies at 20.
    GetEditorOffset(offset);
    mImp->GetSize(rect);
    rect = QRP_Offset(rect, YPoint{-offset.h, -offset.v});
}

void YTextEdit::GetTextRect(YRect& rect) const
{
    // An all-zero font rectangle means none was set, and the text then uses the canvas-enable
    // rectangle.
    if (mFontRect == kQRP_Rect0000) {
        GetCanvasEnableRect_SuperViewOrigin(rect);
        return;
    }
    YRect own;
    GetSize(own);
    // The font rectangle is relative to the control's top left corner, so it follows when the
    // control moves.
    rect = QRP_Offset(mFontRect, YPoint{own.left, own.top});
}

void YTextEdit::GetCanvasEnableRect_SuperViewOrigin(YRect& rect) const
{
    // While the field is open its own rectangle counts, as it need not match the control's.
    if (IsEditing())
        GetFieldRect(rect);
    else
        YControl::GetCanvasEnableRect_SuperViewOrigin(rect);
}

void YTextEdit::GetMouseEnableRect_SuperViewOrigin(YRect& rect) const
{
    if (IsEditing())
        GetFieldRect(rect);
    else
        YControl::GetMouseEnableRect_SuperViewOrigin(rect);
}

// Edit mode 0 makes the edit display-only for the mouse.
bool YTextEdit::GetMouseEnabled() const { return YControl::GetMouseEnabled() && mEditMode != 0; }

void YTextEdit::DoDraw(YCanvas* canvas, unsigned long time)
{
    // The text is rebuilt from the value at each such draw, so a value sent back by the editor
    // shows without a separate call.
    if (!IsEditing()) {
        UpdateText();
        YControl::DoDraw(canvas, time);
        return;
    }
    if (IsShow()) {
        YCanvasStateSt state(canvas);
        YRect field;
        GetFieldRect(field);
        // Keeps the back-end's drawing inside the field's rectangle.
        canvas->SetClipRect(field);
        if (GetCanvasEnabled())
            mImp->Draw(canvas, time);
        else
            mImp->DisableDraw(canvas, time);
    }
    WantUpdate(false);
}

// ---- text entry ----------------------------------------------------------------

bool YTextEdit::TakeFocus(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time)
{
    // Both the entry bit and a double-click are needed; a single click never opens the field.
    if (!(mEditMode & kQRP_TextEditMode_Entry) || !(buttons & kQRP_ButtonDoubleClick))
        return false;
    char text[256] = {};
    NormalizedToDisplayByEdit(GetValue(), text, 255);
    // The text has to be in place before TakeFocus, because the field starts with it.
    mImp->SetText(text);
    const bool taken = mImp->TakeFocus(event, point, buttons, modifiers, time);
    WantUpdate(true);
    return taken;
}

bool YTextEdit::LooseFocus(bool commit)
{
    if (!(mEditMode & kQRP_TextEditMode_Entry))
        return false;
    // The field is closed before its text is read, which works because GetText stays valid after
    // closing. The result returned is the back-end's and does not tell whether the text was
    // accepted.
    const bool result = mImp->LooseFocus(commit);
    if (commit) {
        char text[256] = {};
        mImp->GetText(text, 255);
        // Rejected text broadcasts nothing, so the old value stays. Accepted text is already free
        // of blanks when it is converted: "2.5 k" becomes "2.5k", then 2500, then a normalized
        // value.
        if (AnalysisByTextAnalyzer(text)) {
            const float value = YLibToNormalized(ConvertByTextAnalyzer(text));
            // A number too large for a float gives no value at all.
            if (std::isfinite(value))
                BroadcastValueChanged(GetTag(), value);
        }
    }
    // Asks for the whole editor to be redrawn, since the field may have covered more than this
    // control. This happens on cancel too.
    if (YGuiEditor* editor = GetGuiEditor())
        editor->WantUpdate(true);
    return result;
}

// ---- drag editing --------------------------------------------------------------

float YTextEdit::PointToValue(const YPoint& point)
{
    // Sideways movement leaves the value as it is.
    if (point.v == mLastPoint.v)
        return GetValue();
    // v grows downwards, so dragging up counts as positive: from 100 to 97 adds 3.
    mMovement += mLastPoint.v - point.v;
    const float factor = mFine ? mFineFactor : 1.0f;
    // The value comes from the reference plus the whole movement since then, not from the last
    // value, so small steps do not pile up rounding errors.
    float value = IncrementNormalizedValue(mReference, mMovement, factor * mSpeed);
    value = std::min(1.0f, std::max(0.0f, value));
    // At an end of the range the reference moves there, so turning back acts at once.
    if ((value <= 0.0f && mMovement < 0) || (value >= 1.0f && mMovement > 0)) {
        mReference = value;
        mMovement = 0;
    }
    return value;
}

bool YTextEdit::MouseDown(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time)
{
    if (IsEditing())
        return mImp->MouseDown(event, point, buttons, modifiers, time);
    if (!(mEditMode & kQRP_TextEditMode_Drag))
        return false;
    // Left to TakeFocus. Without the entry bit a double-click starts a drag like any other press.
    if ((buttons & kQRP_ButtonDoubleClick) && (mEditMode & kQRP_TextEditMode_Entry))
        return false;
    // All drag state must be set before MouseDragged runs below. As the last point equals point
    // there, that first call changes no value.
    mFine = IsFineMode(modifiers);
    mReference = GetValue();
    mLastPoint = point;
    mCursor.Press(point);
    mMovement = 0;
    mCursor.Hide(event);
    return MouseDragged(event, point, buttons, modifiers, time);
}

bool YTextEdit::MouseDragged(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time)
{
    if (IsEditing())
        return mImp->MouseDragged(event, point, buttons, modifiers, time);
    // A drag whose primary button is no longer down ends here, even if no MouseUp arrived.
    if (!(buttons & kQRP_ButtonPrimary))
        return MouseUp(event, point, buttons, modifiers, time);
    const bool fine = IsFineMode(modifiers);
    // Switching between fine and normal starts again from the current value. Otherwise 40 units
    // already dragged would be rescaled by the new factor and the value would jump.
    if (fine != mFine) {
        mFine = fine;
        mReference = GetValue();
        mMovement = 0;
    }
    const float value = PointToValue(point);
    // Only a real change is broadcast.
    if (value != GetValue())
        BroadcastValueChanged(GetTag(), value);
    // Must follow PointToValue, which needs the previous point. The next movement is measured from
    // what Step returns, which need not be point.
    mLastPoint = mCursor.Step(event, point);
    return true;
}

bool YTextEdit::MouseUp(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time)
{
    if (IsEditing())
        return mImp->MouseUp(event, point, buttons, modifiers, time);
    mCursor.Release(event);
    // MouseDragged passes this false on when it ends a drag.
    return false;
}

bool YTextEdit::MouseWheel(YEvent* event, const YPoint& point, long distance, unsigned long time)
{
    // The wheel does nothing while the field is open, so the value cannot change under the text
    // being typed.
    if (IsEditing())
        return false;
    return YControl::MouseWheel(event, point, distance, time);
}

bool YTextEdit::KeyDown(YEvent* event, char ch, long modifiers, long key, unsigned long time)
{
    // An open field gets the keys first and alone; the control's own key handling does not run.
    if (IsEditing())
        return mImp->KeyDown(event, ch, modifiers, key, time);
    return YControl::KeyDown(event, ch, modifiers, key, time);
}

bool YTextEdit::KeyRepeat(YEvent* event, char ch, long modifiers, long key, unsigned long time)
{
    if (IsEditing())
        return mImp->KeyRepeat(event, ch, modifiers, key, time);
    return YControl::KeyRepeat(event, ch, modifiers, key, time);
}

bool YTextEdit::KeyUp(YEvent* event, char ch, long modifiers, long key, unsigned long time)
{
    if (IsEditing())
        return mImp->KeyUp(event, ch, modifiers, key, time);
    return YControl::KeyUp(event, ch, modifiers, key, time);
}

void YTextEdit::Idle(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time)
{
    // Unlike the mouse and key calls, idle time reaches the back-end even when the field is
    // closed.
    mImp->Idle(event, point, buttons, modifiers, time);
    YControl::Idle(event, point, buttons, modifiers, time);
}

// ---- the drawn kinds -----------------------------------------------------------

YDrawTextEdit* YDrawTextEdit::Create(YGuiEditor* editor, const YRect& rect, long tag, const YColor& color,
                                     long flags, long font, long style, long editMode)
{
    auto* edit = new YDrawTextEdit(editor, rect, tag);
    edit->SetEditMode(editMode);
    edit->SetTextInfo(color, flags, font, style);
    return edit;
}

void YDrawTextEdit::Draw(YCanvas* canvas, unsigned long time)
{
    // The background is drawn first and the text over it. The flag and the member function must
    // agree: false with the normal draw, true with the disabled one.
    DrawBackAndText(*this, canvas, time, false, &YDrawText::Draw_DrawText);
}

void YDrawTextEdit::DisableDraw(YCanvas* canvas, unsigned long time)
{
    DrawBackAndText(*this, canvas, time, true, &YDrawText::DisableDraw_DrawText);
}

YFontTextEdit* YFontTextEdit::Create(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* bitmap,
                                     const char* chars, long width, long height, long flags, const YPoint& offset,
                                     long editMode)
{
    auto* edit = new YFontTextEdit(editor, rect, tag);
    edit->SetEditMode(editMode);
    // The character list goes to the font mix-in together with the bitmap and the cell size.
    edit->SetFontBitmap(bitmap, chars, width, height, flags, offset);
    return edit;
}

void YFontTextEdit::Draw(YCanvas* canvas, unsigned long time)
{
    DrawBackAndText(*this, canvas, time, false, &YDrawFont::Draw_DrawFont);
}

void YFontTextEdit::DisableDraw(YCanvas* canvas, unsigned long time)
{
    DrawBackAndText(*this, canvas, time, true, &YDrawFont::DisableDraw_DrawFont);
}

YAsciiFontTextEdit* YAsciiFontTextEdit::Create(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* bitmap,
                                               long width, long height, long flags, const YPoint& offset,
                                               long editMode)
{
    auto* edit = new YAsciiFontTextEdit(editor, rect, tag);
    edit->SetEditMode(editMode);
    // Takes no character list, unlike YFontTextEdit.
    edit->SetAsciiFontBitmap(bitmap, width, height, flags, offset);
    return edit;
}

void YAsciiFontTextEdit::Draw(YCanvas* canvas, unsigned long time)
{
    DrawBackAndText(*this, canvas, time, false, &YDrawAsciiFont::Draw_DrawAsciiFont);
}

void YAsciiFontTextEdit::DisableDraw(YCanvas* canvas, unsigned long time)
{
    // Passes the disabled look for both the background and the text.
    DrawBackAndText(*this, canvas, time, true, &YDrawAsciiFont::DisableDraw_DrawAsciiFont);
}
