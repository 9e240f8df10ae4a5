// Text controls: the value shown as text, a fixed label, and a text edit that
// opens a native text field over itself while it has the focus.
#pragma once

#include "gui/ccontrol.h"
#include "gui/cdrawcontext.h"

namespace QPXGUI {

class CFontDesc;

// Style bits of the text controls.
enum : long {
    // Bits of one style word. kNoFrame drops the outline but not the fill, kNoTextStyle drops the
    // string but not the background, and kNoDrawStyle drops both.
    kShadowText = 4,
    k3DIn = 128,
    k3DOut = 256,
    kNoTextStyle = 2048,
    kNoDrawStyle = 4096,
    // Makes CTextEdit open on a double click; a single click is then answered as not handled.
    kDoubleClickStyle = 8192,
    kNoFrame = 16384,
};

// [main thread] all methods.
class CParamDisplay : public CControl {
public:
    CParamDisplay(const CRect& size, CBitmap* background = nullptr, long style = 0);
    CParamDisplay(const CParamDisplay& other);
    ~CParamDisplay() override;

    void draw(CDrawContext* context) override;
    bool isTypeOf(const char* name) const override;
    // Overridden again in the subclasses, so that a copy made through a base pointer keeps its
    // real type. The caller owns the result.
    CView* newCopy() const override { return new CParamDisplay(*this); }

    virtual void setFont(CFontDesc* font);
    // Borrowed: remember the font to keep it longer than this display does.
    CFontDesc* getFont() const { return fontID; }
    virtual void setFontColor(CColor color);
    CColor getFontColor() const { return fontColor; }
    virtual void setBackColor(CColor color);
    CColor getBackColor() const { return backColor; }
    virtual void setFrameColor(CColor color);
    CColor getFrameColor() const { return frameColor; }
    virtual void setShadowColor(CColor color);
    CColor getShadowColor() const { return shadowColor; }
    virtual void setAntialias(bool val) { bAntialias = val; }
    virtual void setHoriAlign(CHoriTxtAlign align);
    // Passing null takes the converter out again, and draw falls back to its next choice.
    virtual void setStringConvert(void (*convert)(float value, char* string));
    virtual void setStringConvert(void (*convert)(float value, char* string, void* userDta), void* userData);
    virtual void setString2FloatConvert(void (*convert)(char* string, float& output));
    virtual void setStyle(long val);
    long getStyle() const { return style; }
    virtual void setTextTransparency(bool val) { bTextTransparencyEnabled = val; }
    // newBack replaces the background bitmap for this call alone; null means the control's own. A
    // null or empty string still gets the background painted.
    virtual void drawText(CDrawContext* context, const char* string, CBitmap* newBack = nullptr);

protected:
    void (*stringConvert)(float value, char* string) = nullptr;
    void (*stringConvert2)(float value, char* string, void* userData) = nullptr;
    void (*string2FloatConvert)(char* string, float& output) = nullptr;
    // Handed to the converters as it is and not freed here, so it must stay valid for as long as
    // they are set.
    void* userData = nullptr;
    CHoriTxtAlign horiTxtAlign = kCenterText;
    // Read by drawText and also by subclasses, which keep bits of their own in it.
    long style;
    // Counted reference that is not null between calls: the constructor starts with kNormalFont
    // and setFont ignores null.
    CFontDesc* fontID;
    CColor fontColor;
    CColor backColor;
    CColor frameColor;
    CColor shadowColor;
    bool bTextTransparencyEnabled = true;
    bool bAntialias = true;
};

// [main thread] all methods.
class CTextLabel : public CParamDisplay {
public:
    CTextLabel(const CRect& size, const char* text = nullptr, CBitmap* background = nullptr, long style = 0);
    CTextLabel(const CTextLabel& other);
    ~CTextLabel() override;

    void draw(CDrawContext* context) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override { return new CTextLabel(*this); }
    virtual void setText(const char* txt);
    // Can be null, unlike CTextEdit's text. The pointer is good only until setText changes the
    // label.
    virtual const char* getText() const { return text; }

private:
    // Allocated with malloc and owned by this label alone.
    char* text = nullptr;
};

// [main thread] all methods.
class CTextEdit : public CParamDisplay {
public:
    // Counted in bytes without the terminator, so fewer characters fit once the text goes beyond
    // ASCII.
    enum { kMaxText = 255 };

    CTextEdit(const CRect& size, CControlListener* listener, long tag, const char* txt = nullptr,
              CBitmap* background = nullptr, long style = 0);
    CTextEdit(const CTextEdit& other);
    ~CTextEdit() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
    void setViewSize(const CRect& rect, bool invalid = true) override;
    void parentSizeChanged() override;
    void looseFocus() override;
    void takeFocus() override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override { return new CTextEdit(*this); }

    virtual void setText(const char* txt);
    virtual void getText(char* txt) const;
    // Points at the live buffer, so its content changes with the next setText or finished edit.
    virtual const char* getText() const { return text; }
    virtual void setTextEditConvert(void (*editConvert)(char* input, char* string));
    virtual void setTextEditConvert(void (*editConvert)(char* input, char* string, void* userDta), void* userData);

    // The native field while editing.
    void* getPlatformControl() const { return platformControl; }
    // takeFocus puts this back to false at the start of an edit, so it speaks only of the current
    // or latest one.
    bool getReturnPressed() const { return bWasReturnPressed; }
    void setReturnPressed(bool val) { bWasReturnPressed = val; }

private:
    // Not null only while a native field is open; draw, takeFocus and looseFocus branch on it.
    void* platformControl = nullptr;
    bool bWasReturnPressed = false;
    // Has no initial value, so both constructors write it before anything reads it.
    char text[kMaxText + 1];
    void (*editConvert)(char* input, char* string) = nullptr;
    void (*editConvert2)(char* input, char* string, void* userData) = nullptr;
};

// At most maxBytes of text into out (terminated), never splitting a UTF-8
// character.
void copyTextCut(char* out, const char* text, size_t maxBytes);

} // namespace QPXGUI
