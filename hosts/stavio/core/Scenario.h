// Scenarios: host actions, one a line, replayed by tests and by a person.
//   new-project TITLE | open-project FILE | save [FILE] | close-project [force]
//   select-audio-device NAME | sample-rate HZ | digital-mode N
//   add-track in|out NAME PORT [PORT] | remove-track in|out NAME
//   assign-ports in|out NAME PORT [PORT]
//   open-device-menu ENTRY | set WINDOW VALUE TEXT | close-window WINDOW
//   answer-alert BUTTON [checked] | answer-dialog ok|cancel [VALUE=TEXT ...]
//   open-pane PLUGIN (panes are numbered from 1) | process-pane N SAMPLES | close-pane N
//   idle [N] | quit | wait SECONDS (the host idling meanwhile)
//   hold-clock | release-clock (the host's clock, which the extensions wait
//     on, stands still between them, then goes on from where it stood)
//   wait-track-pane TRACK [SECONDS] (the script stays here, the host idling,
//     until the input track TRACK has its pane; default 30 s)
//   wait-new-track-pane TRACK [SECONDS] (the same until the track's pane
//     is one its extension gave it after this line)
//   wait-file PATH [SECONDS] (the script stays here, the host idling, until
//     PATH exists: a test's word that what it waits for has happened;
//     default 30 s)
//   touch-file PATH (makes PATH: the script's word to a test)
//   hold-input | release-input (between them the windowed host goes on, the
//     script too, but takes no input from the display: what a person does
//     meanwhile waits there, as while the host is busy, and reaches the
//     windows after)
//   set-track-pane TRACK VALUE N (a user's change of a value of that pane)
//   save-preset WINDOW NAME | load-preset WINDOW NAME (a save or a pick in the
//     preset browser of that window; NAME without the file's extension)
//   expect-window WINDOW | expect-no-window WINDOW | expect-value WINDOW VALUE TEXT
//   expect-log TEXT (a log line containing TEXT) | expect-menu ENTRY
// Arguments are separated by blanks; "double quotes" keep blanks; '#' starts
// a comment line. WINDOW is a window's name or title.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace stavio {

class StavioHost;

// Splits a line into arguments (quotes removed); false for an open quote.
// [any thread]
bool splitArguments(const std::string& line, std::vector<std::string>& args);

// [main thread] all methods.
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

    // An action that waits: the script stays on it until done answers true;
    // once the time is up it fails with what, or ends well when what is empty.
    struct Wait {
        std::function<bool()> done;
        std::chrono::steady_clock::time_point until;
        std::string what;
        std::string where;  // "line N (text)"
    };

private:
    bool perform(const std::vector<std::string>& args, std::string& why);
    StavioHost& host;
    std::vector<std::string> lines;
    size_t next = 0;
    bool quit = false;
    std::string error;
    Wait wait;
};

} // namespace stavio
