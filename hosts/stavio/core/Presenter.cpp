/*
 * Answers dialogs and alerts from queues instead of asking a person, and records what happened as
 * text lines. Each question takes the front answer of its own queue, so a script must queue the
 * answers in the order the questions come.
 */
#include "Presenter.h"

namespace stavio {

int32 answerDialog(Window& dialog, const DialogAnswer& answer, std::string& log)
{
    for (auto& s : answer.settings) {
        // Settings are made in their order; those before a failing one have already been applied
        // to the dialog when 1 is returned.
        if (!dialog.userSet(s.first, s.second)) {
            log = "dialog " + dialog.getName() + " has no value " + s.first + " taking " + s.second;
            return 1;
        }
    }
    log = "dialog " + dialog.getName() + (answer.confirm ? " ok" : " cancel");
    return answer.confirm ? 0 : 1;
}

void HeadlessPresenter::showWindow(Window& window)
{
    events.push_back("show " + window.getName());
}

void HeadlessPresenter::hideWindow(Window& window)
{
    events.push_back("hide " + window.getName());
}

int32 HeadlessPresenter::runDialog(Window& dialog)
{
    if (answers.dialogs.empty()) {
        events.push_back("dialog " + dialog.getName() + " unanswered");
        return 1;
    }
    // Copied and taken off the queue before it is applied, so a dialog opened by one of the
    // settings would get the next answer.
    DialogAnswer a = answers.dialogs.front();
    answers.dialogs.pop_front();
    std::string log;
    int32 r = answerDialog(dialog, a, log);
    events.push_back(log);
    return r;
}

AlertAnswer HeadlessPresenter::showAlert(const AlertRequest& request)
{
    if (answers.alerts.empty()) {
        events.push_back("alert unanswered: " + request.text);
        return AlertAnswer{};
    }
    AlertAnswer a = answers.alerts.front();
    answers.alerts.pop_front();
    // An alert answered from the queue leaves no line in events.
    return a;
}

} // namespace stavio
