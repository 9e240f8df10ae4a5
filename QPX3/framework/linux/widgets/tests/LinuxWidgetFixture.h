// An editor whose wrapper hands out the Linux widget back-ends over
// recording presenters: the test queues the user's answers and reads what
// the presenters were asked.
#pragma once

#include "framework/gui/YGuiEditor.h"
#include "framework/linux/widgets/YLinuxMatrixMenuImp.h"
#include "framework/linux/widgets/YLinuxTextEditImp.h"
#include "../../../gui/tests/FakeEventImp.h"
#include "../../../gui/tests/TestEditor.h"

#include <deque>
#include <string>
#include <vector>

// Stands for the host's text field. Calls that open or close it are logged in order; reading the
// text is not, so a full round leaves two entries.
struct RecordingField : YLinuxTextFieldPresenter {
    std::vector<std::string> asked;
    std::string typed;
    bool refuse = false;
    bool OpenTextField(const YRect& r, const char* text) override
    {
        // Logged before the answer is given, so a refused open shows up as well.
        asked.push_back("open " + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
                        std::to_string(r.right) + "," + std::to_string(r.bottom) + " '" + text + "'");
        return !refuse;
    }
    std::string GetTextFieldText() override { return typed; }
    void CloseTextField() override { asked.push_back("close"); }
};

// Answers each pop-up with the next queued pick and logs it as one line: position, items per
// column, then the names, with a star for checked and a minus for disabled.
struct QueuedMenu : YLinuxMenuPresenter {
    std::deque<long> picks;
    std::vector<std::string> asked;
    long PopUpMenu(const std::vector<YLinuxMenuEntry>& entries, const YPoint& at, long perColumn) override
    {
        std::string line = "menu " + std::to_string(at.h) + "," + std::to_string(at.v) + " /" +
                           std::to_string(perColumn) + ":";
        for (const YLinuxMenuEntry& e : entries)
            line += " " + e.name + (e.checked ? "*" : "") + (e.enabled ? "" : "-");
        asked.push_back(line);
        // An empty queue acts like a user who closes the menu without a pick.
        if (picks.empty())
            return -1;
        const long pick = picks.front();
        picks.pop_front();
        return pick;
    }
};

// The presenter pointers are handed over when a control asks for its back-end, so set them before
// the controls are built. Left null, the back-end runs headless.
struct LinuxWrapper : TestWrapper {
    YLinuxTextFieldPresenter* field = nullptr;
    YLinuxMenuPresenter* menu = nullptr;
    YMatrixMenuImp* QRP_CreateMatrixMenuImp() override { return new YLinuxMatrixMenuImp(menu); }
    YTextEditImp* QRP_CreateTextEditImp() override { return new YLinuxTextEditImp(field); }
};

// Keeps each reported tag and value in order, so an empty list means nothing was reported.
struct Heard : YListener {
    std::vector<std::pair<long, float>> values;
    void ListenToValueChanged(long tag, float v) override { values.emplace_back(tag, v); }
};
