// A value display the user edits by dragging it vertically or by
// double-clicking it and typing into a native field that opens over it. The
// field is a back-end the editor wrapper supplies; typed text is checked and
// converted by a text analyzer. Like every control the text edit only
// broadcasts what the user made; the editor sends the accepted value back.
#pragma once

#include "framework/gui/YControl.h"
#include "framework/gui/YDragCursor.h"
#include "framework/gui/YDrawMixins.h"
#include "framework/gui/YTextAnalyzer.h"

class YTextEdit;

// The native text field of a platform.
// [main thread] all methods, the back-end's callbacks included.
class YTextEditImp {
public:
    YTextEditImp() = default;
    YTextEditImp(const YTextEditImp&) = delete;
    YTextEditImp& operator=(const YTextEditImp&) = delete;
    virtual ~YTextEditImp() = default;

    virtual void SetTextEdit(YTextEdit* edit) { mTextEdit = edit; }
    // The rectangle the open field covers, in editor coordinates.
    virtual void GetSize(YRect& rect) = 0;
    // The text the field starts with (up to 255 characters).
    virtual void SetText(const char* text) = 0;
    // At most n characters, a terminator at text[n].
    virtual void GetText(char* text, long n) = 0;
    // Opens the field over the control and gives it the keys; true when
    // editing started.
    virtual bool TakeFocus(YEvent* event, const YPoint& point, long buttons, long modifiers,
                           unsigned long time) = 0;
    // Closes the field; its text stays readable with GetText.
    virtual bool LooseFocus(bool commit) = 0;
    virtual bool IsEdit() { return false; }
    virtual void Draw(YCanvas*, unsigned long) {}
    virtual void DisableDraw(YCanvas*, unsigned long) {}
    virtual bool MouseDown(YEvent*, const YPoint&, long, long, unsigned long) { return false; }
    virtual bool MouseDragged(YEvent*, const YPoint&, long, long, unsigned long) { return false; }
    virtual bool MouseUp(YEvent*, const YPoint&, long, long, unsigned long) { return false; }
    // A back-end ends editing itself on Return or Enter (commit) and Escape
    // (cancel), through the text edit's DoLooseFocus.
    virtual bool KeyDown(YEvent*, char, long, long, unsigned long) { return false; }
    virtual bool KeyRepeat(YEvent*, char, long, long, unsigned long) { return false; }
    virtual bool KeyUp(YEvent*, char, long, long, unsigned long) { return false; }
    virtual void Idle(YEvent*, const YPoint&, long, long, unsigned long) {}

protected:
    YTextEdit* GetTextEdit() const { return mTextEdit; }

private:
    YTextEdit* mTextEdit = nullptr;  // not owned
};

// Edit-mode bits.
enum : long {
    kQRP_TextEditMode_Entry = 1,  // a double-click opens the field
    kQRP_TextEditMode_Drag = 2,   // vertical dragging moves the value
};

// [main thread] all methods, the back-end's callbacks included.
class YTextEdit : public YControl {
public:
    using EditTextConvProc = void (*)(float, char*);

    static YTextEdit* Create(YGuiEditor* editor, const YRect& rect, long tag, long editMode);

    YTextEdit(YGuiEditor* editor, const YRect& rect, long tag);
    ~YTextEdit() override;

    virtual void SetEditMode(long mode) { mEditMode = mode; }
    virtual long GetEditMode() { return mEditMode; }
    virtual void SetText(const char* text);
    virtual void GetText(char* text, long n);
    virtual void UpdateText();
    // Takes ownership; deletes the analyzer it replaces.
    virtual void SetTextAnalyzer(YTextAnalyzer* analyzer);
    virtual void SetTextConvProcByEdit(EditTextConvProc proc) { mEditProc = proc; }
    virtual void SetLinearIncrementSpeed(float speed) { mSpeed = speed; }
    virtual float GetLinearIncrementSpeed() { return mSpeed; }
    virtual void SetFontSize(const YRect& rect) { mFontRect = rect; }
    virtual void GetFontSize(YRect& rect) { rect = mFontRect; }
    // The value a drag to point gives (superview coordinates).
    virtual float PointToValue(const YPoint& point);
    virtual bool AnalysisByTextAnalyzer(char* text);
    virtual float ConvertByTextAnalyzer(const char* text);
    virtual void NormalizedToDisplayByEdit(float value, char* text, long n);
    virtual void YLibToDisplayByEdit(float value, char* text, long n);

    void DoDraw(YCanvas* canvas, unsigned long time) override;
    void GetCanvasEnableRect_SuperViewOrigin(YRect& rect) const override;
    bool GetMouseEnabled() const override;
    void GetMouseEnableRect_SuperViewOrigin(YRect& rect) const override;
    bool MouseDown(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    bool MouseDragged(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    bool MouseUp(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    bool MouseWheel(YEvent* event, const YPoint& point, long distance, unsigned long time) override;
    bool KeyDown(YEvent* event, char ch, long modifiers, long key, unsigned long time) override;
    bool KeyRepeat(YEvent* event, char ch, long modifiers, long key, unsigned long time) override;
    bool KeyUp(YEvent* event, char ch, long modifiers, long key, unsigned long time) override;
    bool TakeFocus(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    bool LooseFocus(bool commit) override;
    void Idle(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;

    YTextEditImp* GetTextEditImp() const { return mImp; }

protected:
    const char* GetDisplayText() const { return mText; }
    // The font rectangle moved to the control, or the canvas-enable rectangle.
    void GetTextRect(YRect& rect) const;
    // The background, then the display text over the text rectangle with
    // drawText, the normal or the disabled draw of the edit's text mix-in.
    template <class Edit, class Look>
    static void DrawBackAndText(Edit& edit, YCanvas* canvas, unsigned long time, bool disabled,
                                void (Look::*drawText)(YCanvas*, unsigned long, const YRect&, const char*))
    {
        YRect text;
        edit.GetTextRect(text);
        QRP_DrawBackLook(edit, canvas, time, disabled);
        (edit.*drawText)(canvas, time, text, edit.GetDisplayText());
    }

private:
    bool IsEditing() const { return mImp->IsEdit(); }
    void GetFieldRect(YRect& rect) const;

    YTextEditImp* mImp = nullptr;          // owned, never null
    YTextAnalyzer* mAnalyzer = nullptr;    // owned; null: real-number rules
    EditTextConvProc mEditProc = nullptr;
    long mEditMode = kQRP_TextEditMode_Entry | kQRP_TextEditMode_Drag;
    char mText[256] = {};
    bool mFine = false;
    float mFineFactor = 0.25f;
    float mReference = 0.0f;
    YPoint mLastPoint = {0, 0};
    long mMovement = 0;
    float mSpeed = 1.0f;
    YDragCursor mCursor;
    YRect mFontRect = {0, 0, 0, 0};
};

// [main thread] all methods, the back-end's callbacks included.
class YDrawTextEdit : public YTextEdit, public YDrawBack, public YDrawText {
public:
    static YDrawTextEdit* Create(YGuiEditor* editor, const YRect& rect, long tag, const YColor& color, long flags,
                                 long font, long style, long editMode);

    using YTextEdit::YTextEdit;

    void Draw(YCanvas* canvas, unsigned long time) override;
    void DisableDraw(YCanvas* canvas, unsigned long time) override;
};

// [main thread] all methods, the back-end's callbacks included.
class YFontTextEdit : public YTextEdit, public YDrawBack, public YDrawFont {
public:
    static YFontTextEdit* Create(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* bitmap, const char* chars,
                                 long width, long height, long flags, const YPoint& offset, long editMode);

    using YTextEdit::YTextEdit;

    void Draw(YCanvas* canvas, unsigned long time) override;
    void DisableDraw(YCanvas* canvas, unsigned long time) override;
};

// [main thread] all methods, the back-end's callbacks included.
class YAsciiFontTextEdit : public YTextEdit, public YDrawBack, public YDrawAsciiFont {
public:
    static YAsciiFontTextEdit* Create(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* bitmap, long width,
                                      long height, long flags, const YPoint& offset, long editMode);

    using YTextEdit::YTextEdit;

    void Draw(YCanvas* canvas, unsigned long time) override;
    void DisableDraw(YCanvas* canvas, unsigned long time) override;
};
