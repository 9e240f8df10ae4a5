// Controls for editors in which a dial or rotary switch carries its own
// typed-in value display: a bitmap-font text edit that reports when editing
// ends, a value-text view that keeps a finished edit's text up for a while,
// and a dial and a rotary switch that hand their focus to an attached edit.
#pragma once

#include "framework/gui/YDial.h"
#include "framework/gui/YMultiTextView.h"
#include "framework/gui/YTextEdit.h"

#include <vector>

class YOrvellMultiTextView;

// Never claims the mouse itself; its dial or switch passes the focus on.
// [main thread] all methods.
class YPluginFontTextEditControl : public YFontTextEdit {
public:
    YPluginFontTextEditControl(YGuiEditor* editor, const YRect& rect, long tag);
    ~YPluginFontTextEditControl() override;

    bool HitTest(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    bool GetMouseEnabled() const override { return true; }
    void UpdateText() override;
    bool DoLooseFocus(bool accept) override;

    void SetMultiView(YOrvellMultiTextView* view) { mMultiView = view; }

private:
    YOrvellMultiTextView* mMultiView = nullptr;  // not owned
};

// After a text edit has finished, keeps that edit's text up for 2000 ms while
// the mouse stays off other controls.
// [main thread] all methods.
class YOrvellMultiTextView : public YMultiTextView {
public:
    YOrvellMultiTextView(YGuiEditor* editor, const YRect& rect);
    ~YOrvellMultiTextView() override;

    bool AddSubPane(YPane* pane) override;
    bool RemoveSubPane(YPane* pane) override;
    void Idle(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;

    void TextEditFinish(YControl* edit);

private:
    void Forget();

    YControl* mFinished = nullptr;  // not owned
    unsigned long mDisplayStart = 0;
    std::vector<YPane*> mPanes;  // the sub-panes, not owned
};

// While its attached text edit has the focus, mouse and keys go there.
// [main thread] all methods.
class YOrvellAnimDial : public YAnimDial {
public:
    YOrvellAnimDial(YGuiEditor* editor, const YRect& rect, long tag);
    ~YOrvellAnimDial() override;

    static YOrvellAnimDial* Create(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* bitmap, long frames,
                                   long frameHeight, const YPoint& offset, long direction, long minDegree,
                                   long maxDegree, long originX, long originY);

    bool DoTakeFocus(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    bool DoLooseFocus(bool accept) override;
    bool KeyDown(YEvent* event, char ch, long modifiers, long key, unsigned long time) override;
    bool KeyRepeat(YEvent* event, char ch, long modifiers, long key, unsigned long time) override;
    bool MouseDown(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    bool MouseDragged(YEvent* event, const YPoint& point, long buttons, long modifiers,
                      unsigned long time) override;
    bool MouseUp(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;

    virtual void SetTextEditControl(YControl* edit) { mTextEdit = edit; }

    bool IsEditing() const { return mEditing; }

private:
    YControl* mTextEdit = nullptr;  // not owned
    bool mEditing = false;
};

// In linear mode a press jumps to the clicked angle before the linear drag.
// [main thread] all methods.
class YOrvellRotarySwitch : public YAnimRotarySwitch {
public:
    YOrvellRotarySwitch(YGuiEditor* editor, const YRect& rect, long tag);
    ~YOrvellRotarySwitch() override;

    static YOrvellRotarySwitch* Create(YGuiEditor* editor, const YRect& rect, long tag, YBitmap* bitmap,
                                       long frames, long frameHeight, const YPoint& offset, long direction,
                                       long minDegree, long maxDegree, long originX, long originY,
                                       const YRect* clickRects, long count);

    bool DoTakeFocus(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;
    bool DoLooseFocus(bool accept) override;
    bool MouseDown(YEvent* event, const YPoint& point, long buttons, long modifiers, unsigned long time) override;

    virtual void SetTextEdit(YControl* edit) { mTextEdit = edit; }

private:
    YControl* mTextEdit = nullptr;  // not owned
};
