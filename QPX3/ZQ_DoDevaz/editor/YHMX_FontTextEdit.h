// A value text drawn with a bitmap font (cells stacked vertically, columns
// normal, highlighted, disabled) that reports begin (2), continue (3) and
// end (4) of editing to the editor. Dragging, the wheel and the step keys
// change the value; a double-click opens in-place text entry, whose text a
// YM7QTextAnalyzer turns into a value.
#pragma once

#include "framework/gui/YTextAnalyzer.h"
#include "framework/gui/YTextEdit.h"

#include <string>

class YM7QParameterStorage;

// [main thread] all methods.
class YHMX_FontTextEdit : public YFontTextEdit {
public:
    enum { kEditModeText = kQRP_TextEditMode_Entry, kEditModeDrag = kQRP_TextEditMode_Drag };

    static YHMX_FontTextEdit* Create(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* font,
                                     const char* characters, long cellWidth, long cellHeight, long flags,
                                     const YPoint& fontOffset, long editMode, long normalColumn,
                                     long highlightColumn, long disabledColumn);

    YHMX_FontTextEdit(YGuiEditor* editor, const YRect& rect, long tag);
    ~YHMX_FontTextEdit() override;

    virtual void SetFontOn();
    virtual void SetFontOff() { mFontOn = false; }
    virtual void SetDisplayIndex(long normal, long highlight)
    {
        mNormalColumn = normal;
        mHighColumn = highlight;
    }
    virtual unsigned long GetEventTime() const { return mEventTime; }
    virtual void SetEventTime(unsigned long ms) { mEventTime = ms; }
    virtual void ClearEditFlag() { mEditFlag = false; }
    virtual void SetHighLight(bool highlight, bool update);
    // The in-place text field is open.
    virtual bool IsEdit() const;

    bool IsFontOn() const { return mFontOn; }
    bool IsHighLight() const { return mHighLight; }
    // An editing gesture is under way (message 2 sent, 4 not yet).
    bool IsEditing() const { return mEditFlag; }
    using YFontTextEdit::GetText;
    // The text shown for the current value.
    std::string GetText();
    // Keeps only the characters the font has, so a unit the font lacks is
    // not drawn as a wrong glyph.
    void UpdateText() override;

    void Draw(YCanvas* canvas, unsigned long time) override;
    bool MouseDown(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    bool MouseDragged(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    bool MouseUp(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    bool MouseWheel(YEvent* event, const YPoint& point, long distance, unsigned long time) override;
    bool KeyDown(YEvent* event, char ch, long modifiers, long key, unsigned long time) override;
    bool KeyRepeat(YEvent* event, char ch, long modifiers, long key, unsigned long time) override;
    bool KeyUp(YEvent* event, char ch, long modifiers, long key, unsigned long time) override;
    bool TakeFocus(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    bool LooseFocus(bool commit) override;
    void EndMouseOver(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;

private:
    void Begin();

    bool mEditFlag = false;
    bool mFontOn = true;
    unsigned long mEventTime = 0;
    long mNormalColumn = 0;
    long mHighColumn = 1;
    bool mHighLight = false;
    bool mInPress = false;
};

// Typed text to a parameter value through the parameter storage, which
// parses it for the parameter's device id and channel.
// [main thread] all methods.
class YM7QTextAnalyzer : public YTextAnalyzerReal {
public:
    YM7QTextAnalyzer(long index, const YM7QParameterStorage* storage) : mIndex(index), mStorage(storage) {}
    ~YM7QTextAnalyzer() override = default;

    bool Analysis(char* text) override;
    float Convert(const char* text) override;

private:
    long mIndex;
    const YM7QParameterStorage* mStorage;  // not owned
};
