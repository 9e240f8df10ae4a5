#include "YHMX_FontTextEdit.h"

#include "framework/gui/YEvent.h"

namespace {

bool IsStepKey(long key)
{
    return key == kQRP_KeyUp || key == kQRP_KeyDown || key == kQRP_KeyPageUp || key == kQRP_KeyPageDown;
}

}  // namespace

YHMX_FontTextEdit::YHMX_FontTextEdit(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* font,
                                     const char* characters, long cellWidth, long cellHeight,
                                     const YPoint& fontOffset, long editMode, long normalColumn,
                                     long highlightColumn, long disabledColumn)
    : YControl(editor, rect, tag), mFont(font), mCharacters(characters ? characters : ""), mCellWidth(cellWidth),
      mCellHeight(cellHeight), mFontOffset(fontOffset), mEditMode(editMode), mNormalColumn(normalColumn),
      mHighColumn(highlightColumn), mDisabledColumn(disabledColumn)
{
}

void YHMX_FontTextEdit::SetFontOn()
{
    mFontOn = true;
    WantUpdate(true);
}

void YHMX_FontTextEdit::SetHighLight(bool highlight, bool update)
{
    mHighLight = highlight;
    WantUpdate(update);
}

std::string YHMX_FontTextEdit::GetText()
{
    char text[256] = {};
    NormalizedToDisplay(GetValue(), text, sizeof text - 1);
    return text;
}

// Right-aligned, vertically centred; characters outside the font are skipped.
void YHMX_FontTextEdit::DrawText(YCanvas* canvas, const YRect& r, long column)
{
    if (!mFont)
        return;
    std::string shown;
    for (char c : GetText()) {
        if (mCharacters.find(c) != std::string::npos)
            shown += c;
    }
    const long width = static_cast<long>(shown.size()) * mCellWidth;
    long x = r.right - width;
    const long y = r.top + ((r.bottom - r.top) - mCellHeight) / 2;
    for (char c : shown) {
        const long index = static_cast<long>(mCharacters.find(c));
        const YPoint source = {mFontOffset.h + column * mCellWidth, mFontOffset.v + index * mCellHeight};
        canvas->DrawBitmap(mFont, YRect{x, y, x + mCellWidth, y + mCellHeight}, source);
        x += mCellWidth;
    }
}

void YHMX_FontTextEdit::Draw(YCanvas* canvas, unsigned long time)
{
    YRect r;
    GetSize(r);
    if (mEditMode & kEditModeText) {
        Draw_DrawBack(canvas, time, r);
        if (mFontOn)
            DrawText(canvas, r, mHighLight ? mHighColumn : mNormalColumn);
    } else {
        DrawText(canvas, r, mHighLight ? mHighColumn : mNormalColumn);
    }
}

void YHMX_FontTextEdit::DisableDraw(YCanvas* canvas, unsigned long time)
{
    YRect r;
    GetSize(r);
    DisableDraw_DrawBack(canvas, time, r);
    if (mFontOn)
        DrawText(canvas, r, mDisabledColumn);
}

void YHMX_FontTextEdit::Begin()
{
    if (!mEditFlag) {
        mEditFlag = true;
        BroadcastMessage(2, this);
    } else {
        BroadcastMessage(3, this);
    }
}

bool YHMX_FontTextEdit::MouseDown(YEvent*, const YPoint& point, long buttons, long, unsigned long time)
{
    mEventTime = time;
    if (!mEditFlag && buttons == kQRP_ButtonPrimary) {
        mEditFlag = true;
        BroadcastMessage(2, this);
    }
    if (!(mEditMode & kEditModeDrag) || !(buttons & kQRP_ButtonPrimary))
        return false;
    mDragging = true;
    mDragStart = point;
    mDragValue = GetValue();
    return true;
}

bool YHMX_FontTextEdit::MouseDragged(YEvent*, const YPoint& point, long, long modifiers, unsigned long time)
{
    if (mEditFlag) {
        mEventTime = time;
        BroadcastMessage(3, this);
    }
    if (!mDragging)
        return false;
    const long pixels = (point.h - mDragStart.h) - (point.v - mDragStart.v);
    const float speed = IsFineMode(modifiers) ? 0.25f : 1.0f;
    float next = mDragValue + static_cast<float>(pixels) * speed * GetResolution();
    next = next < 0.0f ? 0.0f : (next > 1.0f ? 1.0f : next);
    if (next != GetValue())
        BroadcastValueChanged(GetTag(), next);
    return true;
}

bool YHMX_FontTextEdit::MouseUp(YEvent*, const YPoint&, long, long, unsigned long time)
{
    mEventTime = time;
    mDragging = false;
    if (mEditFlag) {
        mEditFlag = false;
        BroadcastMessage(4, this);
    }
    return false;
}

bool YHMX_FontTextEdit::MouseWheel(YEvent* event, const YPoint& point, long distance, unsigned long time)
{
    if (IsEdit())
        return false;
    mEventTime = time;
    Begin();
    YControl::MouseWheel(event, point, distance, time);
    return true;
}

bool YHMX_FontTextEdit::KeyDown(YEvent* event, char ch, long modifiers, long key, unsigned long time)
{
    if (!IsEdit() && IsStepKey(key)) {
        mEventTime = time;
        Begin();
    }
    return YControl::KeyDown(event, ch, modifiers, key, time);
}

bool YHMX_FontTextEdit::KeyRepeat(YEvent* event, char ch, long modifiers, long key, unsigned long time)
{
    mEventTime = time;
    return YControl::KeyRepeat(event, ch, modifiers, key, time);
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
    return YControl::KeyUp(event, ch, modifiers, key, time);
}

void YHMX_FontTextEdit::EndMouseOver(YEvent*, const YPoint& point, long, long, unsigned long time)
{
    YRect r;
    GetSize(r);
    const bool inside = r.left <= point.h && point.h < r.right && r.top <= point.v && point.v < r.bottom;
    if (mEditFlag && !inside) {
        mEditFlag = false;
        mEventTime = time;
        BroadcastMessage(4, this);
    }
}
