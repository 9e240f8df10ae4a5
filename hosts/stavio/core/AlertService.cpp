/*
 * Turns both kinds of alert into an AlertRequest in UTF-8, which ask() puts to the presenter,
 * brings to a valid button number, logs and returns.
 */
#include "AlertService.h"

#include "ThreadRule.h"

#include "Text.h"

namespace stavio {

int32 AlertService::showMessage(const char16* text, const char16* button, int32, int32)
{
    AlertRequest r;
    r.text = toUtf8(text);
    r.buttons.push_back(button ? toUtf8(button) : "OK");
    ask(r);
    return 1;
}

int32 AlertService::askQuestion(const char16* text, const char16* b1, const char16* b2, const char16* checkText,
                                bool* checked)
{
    AlertRequest r;
    r.text = toUtf8(text);
    r.buttons.push_back(b1 ? toUtf8(b1) : "Yes");
    r.buttons.push_back(b2 ? toUtf8(b2) : "No");
    r.checkText = checkText ? toUtf8(checkText) : std::string();
    // A caller that takes the check state but gives no label gets this one, and ask() then logs
    // the state as well.
    if (checked && r.checkText.empty())
        r.checkText = "Don't ask again";
    AlertAnswer a = ask(r);
    if (checked)
        *checked = a.checked;
    return a.button == 2 ? 2 : 1;
}

ResultCode AlertService::queryInterface(const TUID _iid, void** obj)
{
    if (queryInterfaceAs<IAlert>(_iid, obj, this) || queryInterfaceAs<FUnknown>(_iid, obj, this))
        return resultOk;
    *obj = nullptr;
    return noInterface;
}

AlertAnswer AlertService::ask(const AlertRequest& r)
{
    ZQ_EXPECT_MAIN_THREAD();
    Presenter* p = windows.getPresenter();
    // With no presenter set, as in a headless run, nobody is asked and a default answer is used.
    // Buttons count from 1, and a number out of range becomes 1: a 3 for "Yes" and "No" is taken
    // as "Yes", which keeps the index below in range.
    AlertAnswer a = p ? p->showAlert(r) : AlertAnswer{};
    if (a.button < 1 || a.button > int32(r.buttons.size()))
        a.button = 1;
    std::string line = "alert \"" + r.text + "\" [";
    for (size_t i = 0; i < r.buttons.size(); ++i)
        line += (i ? "|" : "") + r.buttons[i];
    line += "] -> " + r.buttons[size_t(a.button - 1)];
    if (!r.checkText.empty())
        line += a.checked ? " (checked)" : " (unchecked)";
    log.line(line);
    return a;
}

} // namespace stavio
