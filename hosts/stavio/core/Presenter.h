// Answers queued for the host's questions (alerts and modal dialogs), by a
// script or a test; and the headless presenter that uses only them.
#pragma once

#include "Gui.h"

#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace stavio {

struct DialogAnswer {
    bool confirm = true;
    std::vector<std::pair<std::string, std::string>> settings;  // value name, text
};

struct ScriptedAnswers {
    std::deque<AlertAnswer> alerts;
    std::deque<DialogAnswer> dialogs;
};

// Applies an answer to an open dialog: the settings as a user would make
// them, then 0 (confirmed) or 1. A setting the dialog lacks cancels it.
// [main thread]
int32 answerDialog(Window& dialog, const DialogAnswer& answer, std::string& log);

// Windows are forms only; questions are answered from the queues. An
// unanswered alert gets its first button, an unanswered dialog is cancelled;
// both are logged.
// [main thread] all methods.
class HeadlessPresenter : public Presenter {
public:
    explicit HeadlessPresenter(ScriptedAnswers& answers) : answers(answers) {}
    void showWindow(Window& window) override;
    void hideWindow(Window& window) override;
    void updateWindow(Window&) override {}
    int32 runDialog(Window& dialog) override;
    AlertAnswer showAlert(const AlertRequest& request) override;

    // What happened, one line each ("show NAME", "hide NAME", "dialog NAME ok").
    std::vector<std::string> events;

private:
    ScriptedAnswers& answers;
};

} // namespace stavio
