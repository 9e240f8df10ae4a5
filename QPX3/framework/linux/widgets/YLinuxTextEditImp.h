// The text field of a text edit on Linux. The back-end keeps the field's
// rectangle, its text and whether it is open; the field itself belongs to a
// host (a Qt line edit in the editor libraries, a toolkit field in the
// plug-ins), reached through a presenter. Without a presenter the field is
// headless: it opens and closes with the text it was given.
#pragma once

#include "framework/gui/YTextEdit.h"

#include <string>

// [main thread] all methods, the presenter's calls included.
class YLinuxTextFieldPresenter {
public:
    virtual ~YLinuxTextFieldPresenter() = default;
    // Shows a field over rect (editor coordinates) holding text and gives
    // it the keys; false when the host cannot.
    virtual bool OpenTextField(const YRect& rect, const char* text) = 0;
    // What the user has typed so far (UTF-8).
    virtual std::string GetTextFieldText() = 0;
    virtual void CloseTextField() = 0;
};

// [main thread] all methods, the presenter's calls included.
class YLinuxTextEditImp : public YTextEditImp {
public:
    // The most bytes of text a closing field leaves behind.
    static constexpr long kFieldTextBytes = 254;

    explicit YLinuxTextEditImp(YLinuxTextFieldPresenter* presenter);
    ~YLinuxTextEditImp() override;

    void GetSize(YRect& rect) override { rect = mFieldRect; }
    void SetText(const char* text) override;
    void GetText(char* text, long n) override;
    // Opens the field over the control, at least 30 x 15 and centred on it;
    // false while a field is open.
    bool TakeFocus(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    // Closes the field and keeps its text, whether accepted or not; false.
    bool LooseFocus(bool accept) override;
    bool IsEdit() override { return mOpen; }
    bool MouseDown(YEvent*, const YPoint&, long, long, unsigned long) override { return false; }
    // Return and Enter commit, Escape cancels, through the text edit.
    bool KeyDown(YEvent* event, char ch, long modifiers, long key, unsigned long time) override;
    bool KeyRepeat(YEvent* event, char ch, long modifiers, long key, unsigned long time) override;

    // The field's rectangle for a control's rectangle (editor coordinates).
    static YRect FieldRect(const YRect& control);

private:
    YLinuxTextFieldPresenter* mPresenter;  // not owned; may be null
    char mText[256] = {};
    bool mOpen = false;
    YRect mFieldRect = {0, 0, 0, 0};
};
