// Scripted back-ends for the menu and text-field widgets, and a wrapper
// that hands them out. A test queues the user's answers (a menu pick, the
// text typed into the field) and reads what the back-end was asked.
#pragma once

#include "TestEditor.h"
#include "framework/gui/YMatrixMenu.h"
#include "framework/gui/YTextEdit.h"
#include "framework/model/QRP_Text.h"

#include <cstring>
#include <deque>
#include <string>
#include <vector>

// Pops up nothing: takes the next queued pick (-1 dismisses), makes it the
// current index, then ends the control's focus; a dismissal reports nothing.
class ScriptedMatrixMenuImp : public YMatrixMenuImp {
public:
    std::deque<long>* picks = nullptr;           // not owned; empty: dismissed
    std::vector<std::string>* asked = nullptr;   // not owned; one line per pop-up

    bool TakeFocus(YEvent*, const YPoint& point, long, long, unsigned long) override
    {
        YPoint at;
        GetMenuPoint(point, at);
        if (asked) {
            std::string line = "popup " + std::to_string(at.h) + "," + std::to_string(at.v) + ":";
            for (long i = 0; i < GetNumItems(); ++i) {
                char name[256] = {};
                GetItemName(i, name, 255);
                line += std::string(" ") + name + (IsCheckItem(i) ? "*" : "") + (IsEnableItem(i) ? "" : "-");
            }
            asked->push_back(line);
        }
        long pick = -1;
        if (picks && !picks->empty()) {
            pick = picks->front();
            picks->pop_front();
        }
        const bool picked = pick >= 0 && pick < GetNumItems() && IsEnableItem(pick);
        if (picked)
            SetCurrentIndex(pick);
        if (GetMatrixMenu())
            GetMatrixMenu()->DoLooseFocus(picked);
        return false;
    }
    bool LooseFocus(bool) override { return false; }
};

// A field that opens over the control's mouse rectangle and returns the
// queued typed text when it closes.
class ScriptedTextEditImp : public YTextEditImp {
public:
    std::string typed;   // what the field holds when it closes
    std::vector<std::string>* asked = nullptr;  // not owned

    void GetSize(YRect& rect) override { rect = mRect; }
    void SetText(const char* text) override { mText = text ? std::string(text).substr(0, 255) : ""; }
    void GetText(char* text, long n) override
    {
        text[0] = 0;
        QRP_CopyText(text, n, mText.c_str());
    }
    bool TakeFocus(YEvent*, const YPoint&, long, long, unsigned long) override
    {
        if (mOpen)
            return false;
        YPoint offset;
        GetTextEdit()->GetEditorOffset(offset);
        GetTextEdit()->GetMouseEnableRect_SuperViewOrigin(mRect);
        mRect = YRect{mRect.left + offset.h, mRect.top + offset.v, mRect.right + offset.h, mRect.bottom + offset.v};
        mOpen = true;
        if (asked)
            asked->push_back("open '" + mText + "'");
        return true;
    }
    bool LooseFocus(bool commit) override
    {
        if (!mOpen)
            return false;
        mOpen = false;
        mText = typed;
        if (asked)
            asked->push_back(commit ? "close+" : "close");
        return false;
    }
    bool IsEdit() override { return mOpen; }
    void Draw(YCanvas* canvas, unsigned long) override
    {
        YRect r;
        GetTextEdit()->GetCanvasEnableRect_SuperViewOrigin(r);
        canvas->FrameRect(r);
    }
    bool KeyDown(YEvent*, char ch, long, long, unsigned long) override
    {
        if (ch == 13 || ch == 3 || ch == 27) {
            GetTextEdit()->DoLooseFocus(ch != 27);
            return true;
        }
        return false;
    }

private:
    bool mOpen = false;
    std::string mText;
    YRect mRect = {0, 0, 0, 0};
};

class WidgetWrapper : public TestWrapper {
public:
    std::deque<long> picks;
    std::vector<std::string> asked;
    ScriptedTextEditImp* lastField = nullptr;

    YMatrixMenuImp* QRP_CreateMatrixMenuImp() override
    {
        auto* imp = new ScriptedMatrixMenuImp;
        imp->picks = &picks;
        imp->asked = &asked;
        return imp;
    }
    YTextEditImp* QRP_CreateTextEditImp() override
    {
        lastField = new ScriptedTextEditImp;
        lastField->asked = &asked;
        return lastField;
    }
};
