// Scenarios: host actions, one a line, replayed by tests and by a person.
//   new-project TITLE | open-project FILE | save [FILE] | close-project [force]
//   select-audio-device NAME | sample-rate HZ | digital-mode N
//   add-track in|out NAME PORT [PORT] | remove-track in|out NAME
//   assign-ports in|out NAME PORT [PORT]
//   open-device-menu ENTRY | set WINDOW VALUE TEXT | close-window WINDOW
//   answer-alert BUTTON [checked] | answer-dialog ok|cancel [VALUE=TEXT ...]
//   open-pane PLUGIN (panes are numbered from 1) | process-pane N SAMPLES | close-pane N
//   idle [N] | quit
//   expect-window WINDOW | expect-no-window WINDOW | expect-value WINDOW VALUE TEXT
//   expect-log TEXT (a log line containing TEXT) | expect-menu ENTRY
// Arguments are separated by blanks; "double quotes" keep blanks; '#' starts
// a comment line. WINDOW is a window's name or title.
#pragma once

#include <string>
#include <vector>

namespace stavio {

class StavioHost;

// Splits a line into arguments (quotes removed); false for an open quote.
bool splitArguments(const std::string& line, std::vector<std::string>& args);

class Scenario {
public:
    explicit Scenario(StavioHost& host) : host(host) {}
    bool loadFile(const std::string& path, std::string& error);
    void setLines(std::vector<std::string> l) { lines = std::move(l); next = 0; }
    // Queues the answers (answer-alert, answer-dialog) the script opens with,
    // so they are there for the questions the modules ask while they load;
    // the script goes on after them. false when one of them is malformed.
    bool queueLeadingAnswers();
    // Runs the next action; false at the end, at quit or at a failure.
    bool step();
    // Runs to the end; false when an action failed (error says which line).
    bool run();
    bool failed() const { return !error.empty(); }
    bool quitRequested() const { return quit; }
    const std::string& getError() const { return error; }

private:
    bool perform(const std::vector<std::string>& args, std::string& why);
    StavioHost& host;
    std::vector<std::string> lines;
    size_t next = 0;
    bool quit = false;
    std::string error;
};

} // namespace stavio
