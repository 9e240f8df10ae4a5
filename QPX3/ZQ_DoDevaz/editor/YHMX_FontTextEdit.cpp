/*
 * Shows a value as bitmap-font text and turns mouse, wheel, step-key and text-entry input into the
 * edit messages 2, 3 and 4. The press, wheel and step-key paths share mEditFlag, so a gesture
 * opened by one can be closed by another. Mouse, wheel and key handlers store the event time
 * before they broadcast, so a listener can read it, and then hand the event to the base class. The
 * analyzer at the end converts typed text through the parameter storage.
 */
#include "YHMX_FontTextEdit.h"

#include "framework/gui/YEvent.h"
#include "module/YM7QParameterStorage.h"

#include <cstring>

namespace {

bool IsStepKey(long key)
{
    return key == kQRP_KeyUp || key == kQRP_KeyDown || key == kQRP_KeyPageUp || key == kQRP_KeyPageDown;
}

}  // namespace

YHMX_FontTextEdit* YHMX_FontTextEdit::Create(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* font,
                                             const char* characters, long cellWidth, long cellHeight, long flags,
                                             const YPoint& fontOffset, long editMode, long normalColumn,
                                             long highlightColumn, long disabledColumn)
{
    auto* text = new YHMX_FontTextEdit(editor, rect, tag);
    text->SetEditMode(editMode);
    text->SetDisplayIndex(normalColumn, highlightColumn);
    text->SetFontBitmap(font, characters, cellWidth, cellHeight, flags, fontOffset);
    // The disabled look comes from the same bitmap, shifted right by whole cells: column 2 with
    // 10-pixel cells starts at x = 20.
    text->SetDisableFontBitmap(font, characters, cellWidth, cellHeight, flags,
                               YPoint{disabledColumn * cellWidth, 0});
    return text;
}

YHMX_FontTextEdit::YHMX_FontTextEdit(YGuiEditor* editor, const YRect& rect, long tag)
    : YFontTextEdit(editor, rect, tag)
{
}

YHMX_FontTextEdit::~YHMX_FontTextEdit() = default;

void YHMX_FontTextEdit::SetFontOn()
{
    mFontOn = true;
    WantUpdate(true);
}

// Reads the draw info, changes only the offset and writes it back, so the bitmap, characters and
// cell size survive. Column 1 with 12-pixel cells gives x = 12; the offset passed to Create() is
// replaced.
void YHMX_FontTextEdit::SetHighLight(bool highlight, bool update)
{
    mHighLight = highlight;
    QRP_DrawFont_DrawInfo info;
    GetFontDrawInfo(info);
    info.offset = YPoint{(highlight ? mHighColumn : mNormalColumn) * info.width, 0};
    SetFontDrawInfo(info);
    WantUpdate(update);
}

bool YHMX_FontTextEdit::IsEdit() const { return GetTextEditImp() && GetTextEditImp()->IsEdit(); }

// Refreshes the text first, so the result matches the current value even if nothing has been drawn
// since it changed.
std::string YHMX_FontTextEdit::GetText()
{
    UpdateText();
    char text[256] = {};
    YFontTextEdit::GetText(text, 255);
    return text;
}

void YHMX_FontTextEdit::UpdateText()
{
    char text[256] = {};
    NormalizedToDisplay(GetValue(), text, 255);
    QRP_DrawFont_DrawInfo info;
    GetFontDrawInfo(info);
    // strnlen, because the character list may fill its array without a terminating zero. An empty
    // list turns the filter off and keeps the whole text.
    const size_t known = strnlen(info.chars, sizeof info.chars);
    char shown[256] = {};
    size_t n = 0;
    // With a font of digits, '-' and '.', "-6.0 dB" becomes "-6.0". The limit on n keeps the last
    // byte zero.
    for (size_t i = 0; text[i] && n < sizeof shown - 1; ++i) {
        if (known == 0 || std::memchr(info.chars, text[i], known))
            shown[n++] = text[i];
    }
    SetText(shown);
}

void YHMX_FontTextEdit::Draw(YCanvas* canvas, unsigned long time)
{
    YRect back, text;
    GetCanvasEnableRect_SuperViewOrigin(back);
    GetTextRect(text);
    if (GetEditMode() & kEditModeText) {
        Draw_DrawBack(canvas, time, back);
        if (mFontOn)
            Draw_DrawFont(canvas, time, text, GetDisplayText());
    } else {
        // Without the text mode bit no background is drawn and mFontOn is not consulted.
        Draw_DrawFont(canvas, time, text, GetDisplayText());
    }
}

// The first step of a gesture sends 2, later ones 3. The wheel has no release event, so its 4
// comes from EndMouseOver(), MouseUp() or a step key's KeyUp().
void YHMX_FontTextEdit::Begin()
{
    if (!mEditFlag) {
        mEditFlag = true;
        BroadcastMessage(2, this);
    } else {
        BroadcastMessage(3, this);
    }
}

bool YHMX_FontTextEdit::MouseDown(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                  unsigned long time)
{
    mEventTime = time;
    // An exact comparison: a press that carries the double-click bit as well does not start a drag
    // gesture.
    if (!mEditFlag && buttons == kQRP_ButtonPrimary) {
        mEditFlag = true;
        BroadcastMessage(2, this);
    }
    // The framework's press runs the drag handler once; that is no movement.
    mInPress = true;
    const bool result = YFontTextEdit::MouseDown(event, point, buttons, modifiers, time);
    mInPress = false;
    return result;
}

bool YHMX_FontTextEdit::MouseDragged(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                     unsigned long time)
{
    if (mEditFlag && !mInPress) {
        mEventTime = time;
        BroadcastMessage(3, this);
    }
    return YFontTextEdit::MouseDragged(event, point, buttons, modifiers, time);
}

bool YHMX_FontTextEdit::MouseUp(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                unsigned long time)
{
    mEventTime = time;
    if (mEditFlag) {
        // Cleared before the message, so a listener that asks IsEditing() already sees the gesture
        // as finished.
        mEditFlag = false;
        BroadcastMessage(4, this);
    }
    return YFontTextEdit::MouseUp(event, point, buttons, modifiers, time);
}

bool YHMX_FontTextEdit::MouseWheel(YEvent* event, const YPoint& point, long distance, unsigned long time)
{
    // While the text field is open the wheel is refused, so the value does not change behind the
    // typed text.
    if (IsEdit())
        return false;
    mEventTime = time;
    Begin();
    YFontTextEdit::MouseWheel(event, point, distance, time);
    return true;
}

bool YHMX_FontTextEdit::KeyDown(YEvent* event, char ch, long modifiers, long key, unsigned long time)
{
    if (!IsEdit() && IsStepKey(key)) {
        mEventTime = time;
        Begin();
    }
    return YFontTextEdit::KeyDown(event, ch, modifiers, key, time);
}

bool YHMX_FontTextEdit::KeyRepeat(YEvent* event, char ch, long modifiers, long key, unsigned long time)
{
    mEventTime = time;
    return YFontTextEdit::KeyRepeat(event, ch, modifiers, key, time);
}

bool YHMX_FontTextEdit::KeyUp(YEvent* event, char ch, long modifiers, long key, unsigned long time)
{
    if (!IsEdit() && IsStepKey(key)) {
        mEventTime = time;
        if (mEditFlag) {
            mEditFlag = false;
            BroadcastMessage(4, this);
        }
    }
    return YFontTextEdit::KeyUp(event, ch, modifiers, key, time);
}

bool YHMX_FontTextEdit::TakeFocus(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                  unsigned long time)
{
    // Needs the primary and double-click bits and no others. The 2 sent here is paired with the 4
    // from LooseFocus(); mEditFlag plays no part.
    if (!(GetEditMode() & kEditModeText) || buttons != (kQRP_ButtonPrimary | kQRP_ButtonDoubleClick))
        return false;
    BroadcastMessage(2, this);
    return YFontTextEdit::TakeFocus(event, point, buttons, modifiers, time);
}

bool YHMX_FontTextEdit::LooseFocus(bool commit)
{
    BroadcastMessage(4, this);
    return YFontTextEdit::LooseFocus(commit);
}

void YHMX_FontTextEdit::EndMouseOver(YEvent* event, const YPoint& point, long buttons, long modifiers,
                                     unsigned long time)
{
    YRect r;
    GetSize(r);
    // Right and bottom edges are exclusive: with left 10 and right 50, h = 50 is outside. A
    // gesture stays open while the point is still inside.
    const bool inside = r.left <= point.h && point.h < r.right && r.top <= point.v && point.v < r.bottom;
    if (mEditFlag && !inside) {
        mEditFlag = false;
        mEventTime = time;
        BroadcastMessage(4, this);
    }
    YFontTextEdit::EndMouseOver(event, point, buttons, modifiers, time);
}

// Only tests whether the text can be parsed; the value is dropped and Convert() parses again.
bool YM7QTextAnalyzer::Analysis(char* text)
{
    float value = 0.0f;
    return mStorage && text && mStorage->DisplayToYLib(mIndex, text, value);
}

float YM7QTextAnalyzer::Convert(const char* text)
{
    float value = 0.0f;
    if (mStorage && text)
        mStorage->DisplayToYLib(mIndex, text, value);
    return value;
}
