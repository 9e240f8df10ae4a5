/*
 * Holds the text and rectangle of one edit field and drives the presenter that shows it. Taking
 * focus places the field over the control and hands it the stored text; losing focus reads the
 * typed text back and closes it. Commit and cancel keys go through the text edit when there is
 * one. The open flag guards both ends, so a field is neither opened nor closed twice.
 */
#include "framework/linux/widgets/YLinuxTextEditImp.h"

#include "framework/gui/YEvent.h"
#include "framework/model/QRP_Text.h"

#include <cstring>

namespace {

// Cuts UTF-8 text to at most max bytes without splitting a character.
size_t Utf8Prefix(const std::string& text, size_t max)
{
    if (text.size() <= max)
        return text.size();
    size_t n = max;
    // text[n] is the first byte to be dropped. While it is a continuation byte the cut lies inside
    // a character, so it moves back to the lead byte: 253 digits and C3 A9 cut at 254 give 253.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

enum Commit { kNone, kAccept, kCancel };

Commit KeyCommit(char ch, long key)
{
    if (ch == 13 || ch == 3 || key == kQRP_KeyReturn || key == kQRP_KeyEnter)
        return kAccept;
    if (ch == 27 || key == kQRP_KeyEscape)
        return kCancel;
    return kNone;
}

} // namespace

YLinuxTextEditImp::YLinuxTextEditImp(YLinuxTextFieldPresenter* presenter) : mPresenter(presenter) {}

YLinuxTextEditImp::~YLinuxTextEditImp()
{
    if (mOpen && mPresenter)
        mPresenter->CloseTextField();
}

YRect YLinuxTextEditImp::FieldRect(const YRect& control)
{
    YRect r = control;
    // A height of 10 from 100 to 110 has its centre at 105 and becomes 98 to 113.
    if (r.bottom - r.top <= 14) {
        const long centre = (r.top + r.bottom) / 2;
        r.top = centre - 7;
        r.bottom = r.top + 15;
    }
    if (r.right - r.left <= 29) {
        const long centre = (r.left + r.right) / 2;
        r.left = centre - 15;
        r.right = r.left + 30;
    }
    return r;
}

void YLinuxTextEditImp::SetText(const char* text)
{
    std::memset(mText, 0, sizeof mText);
    QRP_CopyText(mText, 255, text);
}

void YLinuxTextEditImp::GetText(char* text, long n)
{
    if (!text || n < 0)
        return;
    text[0] = 0;
    QRP_CopyText(text, n, mText);
}

bool YLinuxTextEditImp::TakeFocus(YEvent*, const YPoint&, long, long, unsigned long)
{
    if (mOpen)
        return false;
    YRect control = {0, 0, 0, 0};
    if (YTextEdit* edit = GetTextEdit()) {
        YPoint offset;
        edit->GetEditorOffset(offset);
        edit->GetMouseEnableRect_SuperViewOrigin(control);
        control = YRect{control.left + offset.h, control.top + offset.v, control.right + offset.h,
                        control.bottom + offset.v};
    }
    const YRect field = FieldRect(control);
    if (mPresenter && !mPresenter->OpenTextField(field, mText))
        return false;
    mFieldRect = field;
    mOpen = true;
    return true;
}

bool YLinuxTextEditImp::LooseFocus(bool)
{
    if (!mOpen)
        return false;
    // Cleared before the presenter is called, so a nested call returns at once.
    mOpen = false;
    if (mPresenter) {
        const std::string typed = mPresenter->GetTextFieldText();
        // memcpy adds no terminator; the zeroed buffer supplies it, as at most 254 of its 256
        // bytes are filled.
        std::memset(mText, 0, sizeof mText);
        std::memcpy(mText, typed.data(), Utf8Prefix(typed, kFieldTextBytes));
        mPresenter->CloseTextField();
    }
    return false;
}

bool YLinuxTextEditImp::KeyDown(YEvent*, char ch, long, long key, unsigned long)
{
    const Commit commit = KeyCommit(ch, key);
    if (commit == kNone)
        return false;
    if (YTextEdit* edit = GetTextEdit())
        edit->DoLooseFocus(commit == kAccept);
    else
        LooseFocus(commit == kAccept);
    return true;
}

bool YLinuxTextEditImp::KeyRepeat(YEvent* event, char ch, long modifiers, long key, unsigned long time)
{
    return KeyDown(event, ch, modifiers, key, time);
}
