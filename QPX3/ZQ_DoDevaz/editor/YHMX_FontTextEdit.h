// A value text drawn with a bitmap font (cells stacked vertically, columns
// normal, highlighted, disabled) that reports begin (2), continue (3) and
// end (4) of editing to the editor. Dragging, the wheel and the step keys
// change the value.
//
// [editor thread] Every operation.
#pragma once

#include "framework/gui/YControl.h"
#include "framework/gui/YDrawMixins.h"

#include <string>

class YHMX_FontTextEdit : public YControl, public YDrawBack {
public:
    enum { kEditModeText = 1, kEditModeDrag = 2 };

    YHMX_FontTextEdit(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* font, const char* characters,
                      long cellWidth, long cellHeight, const YPoint& fontOffset, long editMode, long normalColumn,
                      long highlightColumn, long disabledColumn);

    void SetFontOn();
    void SetFontOff() { mFontOn = false; }
    bool IsFontOn() const { return mFontOn; }
    void SetDisplayIndex(long normal, long highlight)
    {
        mNormalColumn = normal;
        mHighColumn = highlight;
    }
    unsigned long GetEventTime() const { return mEventTime; }
    void SetEventTime(unsigned long ms) { mEventTime = ms; }
    void ClearEditFlag() { mEditFlag = false; }
    void SetHighLight(bool highlight, bool update);
    bool IsHighLight() const { return mHighLight; }
    // In-place text entry is open (not in this build: always false).
    bool IsEdit() const { return false; }
    bool IsEditing() const { return mEditFlag; }
    long GetEditMode() const { return mEditMode; }
    // The text shown for the current value.
    std::string GetText();

    void Draw(YCanvas* canvas, unsigned long time) override;
    void DisableDraw(YCanvas* canvas, unsigned long time) override;
    bool MouseDown(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    bool MouseDragged(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    bool MouseUp(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    bool MouseWheel(YEvent* event, const YPoint& point, long distance, unsigned long time) override;
    bool KeyDown(YEvent* event, char ch, long modifiers, long key, unsigned long time) override;
    bool KeyRepeat(YEvent* event, char ch, long modifiers, long key, unsigned long time) override;
    bool KeyUp(YEvent* event, char ch, long modifiers, long key, unsigned long time) override;
    void EndMouseOver(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;

private:
    void Begin();
    void DrawText(YCanvas* canvas, const YRect& r, long column);

    YBitmap* mFont;  // not owned
    std::string mCharacters;
    long mCellWidth;
    long mCellHeight;
    YPoint mFontOffset;
    long mEditMode;
    long mNormalColumn;
    long mHighColumn;
    long mDisabledColumn;
    bool mHighLight = false;
    bool mEditFlag = false;
    bool mFontOn = true;
    unsigned long mEventTime = 0;
    YPoint mDragStart = {0, 0};
    float mDragValue = 0.0f;
    bool mDragging = false;
};
