#include "Scenario.h"

#include "FileUtil.h"
#include "StavioHost.h"

#include <cstdlib>
#include <sstream>

namespace stavio {

bool splitArguments(const std::string& line, std::vector<std::string>& args)
{
    args.clear();
    std::string cur;
    bool inQuote = false, have = false;
    for (char c : line) {
        if (c == '"') {
            inQuote = !inQuote;
            have = true;
        } else if (!inQuote && (c == ' ' || c == '\t')) {
            if (have)
                args.push_back(cur);
            cur.clear();
            have = false;
        } else {
            cur.push_back(c);
            have = true;
        }
    }
    if (have)
        args.push_back(cur);
    return !inQuote;
}

bool Scenario::loadFile(const std::string& path, std::string& err)
{
    std::string data;
    if (!readFile(path, data)) {
        err = "cannot read " + path;
        return false;
    }
    lines.clear();
    std::istringstream in(data);
    std::string l;
    while (std::getline(in, l))
        lines.push_back(l);
    next = 0;
    return true;
}

bool Scenario::step()
{
    while (next < lines.size() && !quit && error.empty()) {
        const std::string& l = lines[next++];
        std::vector<std::string> args;
        if (!splitArguments(l, args)) {
            error = "line " + std::to_string(next) + ": open quote";
            return false;
        }
        if (args.empty() || args[0][0] == '#')
            continue;
        std::string why;
        host.logLine("script: " + l);
        if (!perform(args, why)) {
            error = "line " + std::to_string(next) + " (" + l + "): " + why;
            host.logLine("script failed: " + error);
            return false;
        }
        return !quit;
    }
    return false;
}

bool Scenario::queueLeadingAnswers()
{
    while (next < lines.size() && error.empty()) {
        std::vector<std::string> args;
        if (!splitArguments(lines[next], args))
            return step();  // reports the open quote
        if (!args.empty() && args[0][0] != '#' && args[0] != "answer-alert" && args[0] != "answer-dialog")
            break;
        if (args.empty() || args[0][0] == '#') {
            ++next;
            continue;
        }
        step();
    }
    return error.empty();
}

bool Scenario::run()
{
    while (step()) {
    }
    return error.empty();
}

static bool direction(const std::string& s, bool& input)
{
    input = s == "in";
    return s == "in" || s == "out";
}

bool Scenario::perform(const std::vector<std::string>& a, std::string& why)
{
    const std::string& cmd = a[0];
    size_t n = a.size();
    auto need = [&](size_t lo, size_t hi) {
        if (n < lo || n > hi) {
            why = "wrong number of arguments";
            return false;
        }
        return true;
    };
    auto window = [&](const std::string& key) -> Window* {
        Window* w = host.getWindows().findOpen(key);
        if (!w)
            why = "no open window " + key;
        return w;
    };
    bool input = true;

    if (cmd == "new-project") {
        if (!need(2, 2))
            return false;
        host.newProject(a[1]);
        return true;
    }
    if (cmd == "open-project") {
        if (!need(2, 2))
            return false;
        return bool(host.openProject(a[1], why));
    }
    if (cmd == "save") {
        if (!need(1, 2))
            return false;
        return host.saveProject(n == 2 ? a[1] : std::string(), why);
    }
    if (cmd == "close-project") {
        if (!need(1, 2))
            return false;
        if (!host.currentProject()) {
            why = "no project";
            return false;
        }
        if (!host.closeProject(host.currentProject(), n == 2 && a[1] == "force")) {
            why = "refused";
            return false;
        }
        return true;
    }
    if (cmd == "select-audio-device") {
        if (!need(2, 2))
            return false;
        if (!host.getAudioDevices()->select(a[1])) {
            why = "no audio device " + a[1];
            return false;
        }
        return true;
    }
    if (cmd == "sample-rate") {
        if (!need(2, 2))
            return false;
        if (!host.getAudioDevices()->setSampleRate(std::atoi(a[1].c_str()))) {
            why = "unsupported rate";
            return false;
        }
        return true;
    }
    if (cmd == "digital-mode") {
        if (!need(2, 2))
            return false;
        host.getAudioDevices()->setDigitalMode(std::atoi(a[1].c_str()));
        return true;
    }
    if (cmd == "add-track" || cmd == "assign-ports") {
        if (!need(4, 5) || !direction(a[1], input)) {
            why = why.empty() ? "in or out expected" : why;
            return false;
        }
        std::vector<std::string> ports(a.begin() + 3, a.end());
        bool ok = cmd == "add-track" ? host.addTrack({a[2], input, ports}) : host.assignTrackPorts(a[2], input, ports);
        if (!ok)
            why = "refused";
        return ok;
    }
    if (cmd == "remove-track") {
        if (!need(3, 3) || !direction(a[1], input)) {
            why = why.empty() ? "in or out expected" : why;
            return false;
        }
        if (!host.removeTrack(a[2], input)) {
            why = "no such track";
            return false;
        }
        return true;
    }
    if (cmd == "open-device-menu") {
        if (!need(2, 2))
            return false;
        if (!host.openDeviceMenuEntry(a[1])) {
            why = "no device menu entry with a window: " + a[1];
            return false;
        }
        return true;
    }
    if (cmd == "set") {
        if (!need(4, 4))
            return false;
        Window* w = window(a[1]);
        if (!w)
            return false;
        if (!w->userSet(a[2], a[3])) {
            why = "value " + a[2] + " refused " + a[3];
            return false;
        }
        return true;
    }
    if (cmd == "close-window") {
        if (!need(2, 2))
            return false;
        Window* w = window(a[1]);
        if (!w)
            return false;
        w->userClose();
        return true;
    }
    if (cmd == "answer-alert") {
        if (!need(2, 3))
            return false;
        AlertAnswer ans;
        ans.button = std::atoi(a[1].c_str());
        ans.checked = n == 3 && a[2] == "checked";
        if (ans.button < 1 || ans.button > 2) {
            why = "button 1 or 2 expected";
            return false;
        }
        host.getAnswers().alerts.push_back(ans);
        return true;
    }
    if (cmd == "answer-dialog") {
        if (n < 2 || (a[1] != "ok" && a[1] != "cancel")) {
            why = "ok or cancel expected";
            return false;
        }
        DialogAnswer ans;
        ans.confirm = a[1] == "ok";
        for (size_t i = 2; i < n; ++i) {
            size_t eq = a[i].find('=');
            if (eq == std::string::npos || eq == 0) {
                why = "VALUE=TEXT expected";
                return false;
            }
            ans.settings.emplace_back(a[i].substr(0, eq), a[i].substr(eq + 1));
        }
        host.getAnswers().dialogs.push_back(ans);
        return true;
    }
    if (cmd == "idle") {
        if (!need(1, 2))
            return false;
        int count = n == 2 ? std::atoi(a[1].c_str()) : 1;
        for (int i = 0; i < count; ++i)
            host.pumpIdle();
        return true;
    }
    if (cmd == "open-pane") {
        if (!need(2, 2))
            return false;
        int id = host.getPanes().open(a[1], host.getAudioDevices()->getSampleRate(), 512, why);
        if (id < 0)
            return false;
        host.logLine("pane " + std::to_string(id) + " " + a[1]);
        return true;
    }
    if (cmd == "process-pane") {
        if (!need(3, 3))
            return false;
        return host.getPanes().process(std::atoi(a[1].c_str()), std::atoi(a[2].c_str()), why);
    }
    if (cmd == "close-pane") {
        if (!need(2, 2))
            return false;
        if (!host.getPanes().close(std::atoi(a[1].c_str()))) {
            why = "no such pane";
            return false;
        }
        return true;
    }
    if (cmd == "quit") {
        quit = true;
        return true;
    }
    if (cmd == "expect-window" || cmd == "expect-no-window") {
        if (!need(2, 2))
            return false;
        bool open = host.getWindows().findOpen(a[1]) != nullptr;
        if (open != (cmd == "expect-window")) {
            why = open ? "window is open" : "window is not open";
            return false;
        }
        return true;
    }
    if (cmd == "expect-value") {
        if (!need(4, 4))
            return false;
        Window* w = window(a[1]);
        if (!w)
            return false;
        FormControl* c = w->findControl(a[2]);
        if (!c) {
            why = "no control for " + a[2];
            return false;
        }
        std::string text = c->value->displayText();
        if (text != a[3]) {
            why = a[2] + " is " + text;
            return false;
        }
        return true;
    }
    if (cmd == "expect-log") {
        if (!need(2, 2))
            return false;
        for (auto& l : host.getLog())
            if (l.find(a[1]) != std::string::npos && l.compare(0, 8, "script: ") != 0)
                return true;
        why = "not logged";
        return false;
    }
    if (cmd == "expect-menu") {
        if (!need(2, 2))
            return false;
        for (auto& m : host.deviceMenu())
            if (m == a[1])
                return true;
        why = "not in the device menu";
        return false;
    }
    why = "unknown action " + cmd;
    return false;
}

} // namespace stavio
