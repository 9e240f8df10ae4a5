/*
 * Performs a script of host actions, one action per step. A line is split into arguments, looked
 * up by name in a table and handed to a function that works on the host through an Action. An
 * action that has to wait does not block: it leaves a condition and a deadline in wait, which
 * later steps poll. Between those steps the host must be pumped, as run does, or the condition may
 * never come true. The first failure stays in error, and step then performs nothing more.
 */
#include "Scenario.h"

#include "ThreadRule.h"

#include "FileUtil.h"
#include "PresetBrowser.h"
#include "StavioHost.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace stavio {

// A quote toggles a state and is dropped, so it may stand inside a word: ab"c d"e is the one
// argument abc de. have, not the length of cur, tells that an argument has begun; this keeps "" as
// an empty argument while a run of blanks adds none.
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

// The old lines are dropped only after the read succeeded, so a failure leaves the script and its
// position as they were.
bool Scenario::loadFile(const std::string& path, std::string& err)
{
    std::string data;
    if (!readRegularFile(path, kMaxReadBytes, data, err))
        return false;
    lines.clear();
    std::istringstream in(data);
    std::string l;
    while (std::getline(in, l))
        lines.push_back(l);
    next = 0;
    return true;
}

// Settles a pending wait first, then passes blank and comment lines and performs a single action.
// True means call again: an action was performed, or the wait is not over yet.
bool Scenario::step()
{
    ZQ_EXPECT_MAIN_THREAD();
    // done is asked before the clock, so a condition that holds at a late look still counts past
    // the deadline. When the time is up, an empty what marks a plain pause and the script goes on
    // within this call; otherwise the step fails.
    if (wait.done) {
        if (!wait.done()) {
            if (std::chrono::steady_clock::now() < wait.until)
                return true;
            if (!wait.what.empty()) {
                error = wait.where + ": " + wait.what;
                host.getLog().line("script failed: " + error);
                wait = Wait();
                return false;
            }
        }
        // Cleared before the next action, because the test after perform takes a set done as left
        // by that action.
        wait = Wait();
    }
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
        host.getLog().line("script: " + l);
        if (!perform(args, why)) {
            error = "line " + std::to_string(next) + " (" + l + "): " + why;
            host.getLog().line("script failed: " + error);
            return false;
        }
        if (wait.done)
            wait.where = "line " + std::to_string(next) + " (" + l + ")";
        return !quit;
    }
    return false;
}

// Looks at a line before consuming it and lets step perform it only when it is an answer; the
// first other action stays next for the normal run. With a comment, answer-alert 1 and
// open-project x, the loop ends with next at index 2.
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
        // The result can be ignored: a refused answer sets error, which ends the loop and makes
        // the return value false.
        step();
    }
    return error.empty();
}

// Blocks the main thread until the script ends. Only a wait pumps the host here, about every 20
// ms; other actions follow each other without a pump, so a script that needs one uses idle.
// Quitting counts as success, since error stays empty.
bool Scenario::run()
{
    while (step()) {
        if (wait.done) {
            // Nobody else drives the host meanwhile.
            host.pumpIdle();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    return error.empty();
}

namespace {

using Args = std::vector<std::string>;

// What an action works with.
struct Action {
    // The members refer to the running perform call, so an Action must not be kept; a condition
    // stored in wait copies what it needs.
    StavioHost& host;
    const Args& a;
    std::string& why;
    bool& quit;
    Scenario::Wait& wait;

    bool fail(const std::string& reason)
    {
        why = reason;
        return false;
    }
    bool check(bool ok, const std::string& reason) { return ok || fail(reason); }
    Window* window(const std::string& key)
    {
        Window* w = host.getWindows().findOpen(key);
        if (!w)
            why = "no open window " + key;
        return w;
    }
    // a[at] is "in" or "out".
    bool direction(size_t at, bool& input)
    {
        input = a[at] == "in";
        return check(input || a[at] == "out", "in or out expected");
    }
    // a[at] as a whole 32-bit integer.
    bool integer(size_t at, int32& out)
    {
        // Parsed wider than 32 bits so that the range can be tested: 3000000000 parses but is
        // refused. 12x is refused for the text left over. strtoll reports overflow in errno but
        // never clears it, hence the reset.
        char* end = nullptr;
        errno = 0;
        const long long v = std::strtoll(a[at].c_str(), &end, 10);
        const bool ok = !a[at].empty() && *end == 0 && errno == 0 && v >= INT32_MIN && v <= INT32_MAX;
        out = ok ? int32(v) : 0;
        return check(ok, "integer expected: " + a[at]);
    }
    bool seconds(size_t at, int32& out)
    {
        return integer(at, out) && check(out > 0 && out <= 3600, "1 to 3600 seconds expected");
    }
    // The script stays on the line until done, for the SECONDS of a[2]
    // (30 by default), then fails with what.
    bool waitFor(std::function<bool()> done, std::string what)
    {
        // a includes the action's name, so size 3 means SECONDS was given. A bad value returns
        // before wait is touched.
        int32 s = 30;
        if (a.size() == 3 && !seconds(2, s))
            return false;
        wait.done = std::move(done);
        wait.until = std::chrono::steady_clock::now() + std::chrono::seconds(s);
        wait.what = std::move(what);
        return true;
    }
};

// A row of the action table. The count is checked before perform is called, so it may read a[1] to
// a[minArgs] freely; anything beyond needs a look at a.size() first. A lambda used here must
// capture nothing to convert to the function pointer.
struct Command {
    const char* name;
    size_t minArgs, maxArgs;  // after the name
    bool (*perform)(Action& x);
};

constexpr size_t kAny = size_t(-1);

// Serves add-track and assign-ports, told apart by a[0]. The table's minimum of 3 guarantees that
// a[3] exists: add-track in Voice P1 P2 gives the ports P1 and P2. addTrack hands back no reason,
// hence the plain "refused".
bool trackPorts(Action& x)
{
    bool input = true;
    if (!x.direction(1, input))
        return false;
    const Args ports(x.a.begin() + 3, x.a.end());
    std::string why;
    const bool ok = x.a[0] == "add-track" ? x.host.getMixer().addTrack({x.a[2], input, ports})
                                           : x.host.getMixer().assignTrackPorts(x.a[2], input, ports, &why);
    return x.check(ok, why.empty() ? "refused" : why);
}

// Compares the state found with the one wanted: for expect-no-window the right side is false, so
// an open window fails.
bool expectWindow(Action& x)
{
    const bool open = x.host.getWindows().findOpen(x.a[1]) != nullptr;
    return x.check(open == (x.a[0] == "expect-window"), open ? "window is open" : "window is not open");
}

// The pane (sub-controller) of an input track.
IPlugController* paneOf(StavioHost& host, const std::string& track)
{
    Channel* c = host.getMixer().findChannel(track, true);
    return c ? c->getSubController() : nullptr;
}

// The preset browser shown in a window's form (searched in subviews).
PresetBrowser* browserIn(const std::vector<FormControl>& form)
{
    // Depth first: a control's own view is tried, then its children, then the next control. The
    // first browser met wins.
    for (const FormControl& c : form) {
        if (c.view) {
            FUnknownPtr<PresetBrowserView> presets(c.view.get());
            if (presets)
                return presets->getBrowser();
        }
        if (PresetBrowser* b = browserIn(c.children))
            return b;
    }
    return nullptr;
}

// save-preset / load-preset WINDOW NAME: a user's save or pick in the
// window's preset browser.
bool presetAction(Action& x)
{
    Window* w = x.window(x.a[1]);
    if (!w)
        return false;
    PresetBrowser* browser = browserIn(w->getForm());
    if (!browser)
        return x.fail("no preset browser in " + x.a[1]);
    return x.a[0] == "save-preset" ? browser->save(x.a[2], x.why) : browser->pick(x.a[2], x.why);
}

const Command kCommands[] = {
    {"new-project", 1, 1, [](Action& x) { return x.host.getProjectService().newProject(x.a[1]), true; }},
    {"open-project", 1, 1, [](Action& x) { return bool(x.host.getProjectService().openProject(x.a[1], x.why)); }},
    {"save", 0, 1,
     [](Action& x) {
         return x.host.getProjectService().saveProject(x.a.size() == 2 ? x.a[1] : std::string(), x.why);
     }},
    {"close-project", 0, 1,
     [](Action& x) {
         Project* p = x.host.getProjectService().currentProject();
         if (!p)
             return x.fail("no project");
         return x.check(x.host.getProjectService().closeProject(p, x.a.size() == 2 && x.a[1] == "force"), "refused");
     }},
    {"select-audio-device", 1, 1,
     [](Action& x) { return x.check(x.host.getAudioDevices()->select(x.a[1]), "no audio device " + x.a[1]); }},
    {"sample-rate", 1, 1,
     [](Action& x) {
         return x.check(x.host.getAudioDevices()->setSampleRate(std::atoi(x.a[1].c_str())), "unsupported rate");
     }},
    {"digital-mode", 1, 1,
     [](Action& x) { return x.host.getAudioDevices()->setDigitalMode(std::atoi(x.a[1].c_str())), true; }},
    {"add-track", 3, 4, trackPorts},
    {"assign-ports", 3, 4, trackPorts},
    {"remove-track", 2, 2,
     [](Action& x) {
         bool input = true;
         return x.direction(1, input) && x.check(x.host.getMixer().removeTrack(x.a[2], input), "no such track");
     }},
    {"open-device-menu", 1, 1,
     [](Action& x) {
         return x.check(x.host.getDeviceService().openMenuEntry(x.a[1]),
                        "no device menu entry with a window: " + x.a[1]);
     }},
    {"set", 3, 3,
     [](Action& x) {
         Window* w = x.window(x.a[1]);
         return w && x.check(w->userSet(x.a[2], x.a[3]), "value " + x.a[2] + " refused " + x.a[3]);
     }},
    {"close-window", 1, 1,
     [](Action& x) {
         Window* w = x.window(x.a[1]);
         if (w)
             w->userClose();
         return w != nullptr;
     }},
    {"answer-alert", 1, 2,
     [](Action& x) {
         AlertAnswer ans;
         // Text that is no number becomes 0 here and is turned away by the range test below.
         ans.button = std::atoi(x.a[1].c_str());
         ans.checked = x.a.size() == 3 && x.a[2] == "checked";
         if (ans.button < 1 || ans.button > 2)
             return x.fail("button 1 or 2 expected");
         x.host.getAnswers().alerts.push_back(ans);
         return true;
     }},
    {"answer-dialog", 0, kAny,
     [](Action& x) {
         // The table accepts any count for this action, so a missing answer is caught here, with a
         // reason that says what is expected.
         if (x.a.size() < 2 || (x.a[1] != "ok" && x.a[1] != "cancel"))
             return x.fail("ok or cancel expected");
         DialogAnswer ans;
         ans.confirm = x.a[1] == "ok";
         for (size_t i = 2; i < x.a.size(); ++i) {
             // Split at the first =, so the text may hold more of them or be empty: a=b=c sets a
             // to b=c. The answer is queued after the loop, so one malformed pair queues nothing.
             const size_t eq = x.a[i].find('=');
             if (eq == std::string::npos || eq == 0)
                 return x.fail("VALUE=TEXT expected");
             ans.settings.emplace_back(x.a[i].substr(0, eq), x.a[i].substr(eq + 1));
         }
         x.host.getAnswers().dialogs.push_back(ans);
         return true;
     }},
    {"idle", 0, 1,
     [](Action& x) {
         const int count = x.a.size() == 2 ? std::atoi(x.a[1].c_str()) : 1;
         for (int i = 0; i < count; ++i)
             x.host.pumpIdle();
         return true;
     }},
    {"open-pane", 1, 1,
     [](Action& x) {
         const int id = x.host.getPanes().open(x.a[1], x.host.getAudioDevices()->getSampleRate(), 512, x.why);
         if (id < 0)
             return false;
         x.host.getLog().line("pane " + std::to_string(id) + " " + x.a[1]);
         return true;
     }},
    {"process-pane", 2, 2,
     [](Action& x) {
         return x.host.getPanes().process(std::atoi(x.a[1].c_str()), std::atoi(x.a[2].c_str()), x.why);
     }},
    {"close-pane", 1, 1,
     [](Action& x) { return x.check(x.host.getPanes().close(std::atoi(x.a[1].c_str())), "no such pane"); }},
    {"wait", 1, 1,
     [](Action& x) {
         int32 seconds = 0;
         if (!x.seconds(1, seconds))
             return false;
         // Never done, and what stays empty, so step lets the deadline end this wait as a success.
         x.wait.done = [] { return false; };
         x.wait.until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
         return true;
     }},
    {"wait-track-pane", 1, 2,
     [](Action& x) {
         // The condition outlives this Action, so it holds its own copy of the name and a pointer
         // to the host. The track is looked up anew at each poll, as it may be gone or replaced by
         // then.
         StavioHost* host = &x.host;
         const std::string track = x.a[1];
         return x.waitFor([host, track] { return paneOf(*host, track) != nullptr; }, "no pane on track " + track);
     }},
    {"wait-file", 1, 2,
     [](Action& x) {
         const std::string path = x.a[1];
         return x.waitFor(
             [path] {
                 struct stat st;
                 return ::stat(path.c_str(), &st) == 0;
             },
             "no file " + path);
     }},
    {"wait-new-track-pane", 1, 2,
     [](Action& x) {
         StavioHost* host = &x.host;
         const std::string track = x.a[1];
         Channel* channel = host->getMixer().findChannel(track, true);
         if (!channel)
             return x.fail("no input track " + track);
         // The count, not the presence of a pane, tells what is new: if it is 2 now, the pane
         // already there does not end the wait, but a count of 3 with a pane present does.
         const uint64_t before = channel->countSubControllers();
         return x.waitFor(
             [host, track, before] {
                 Channel* c = host->getMixer().findChannel(track, true);
                 return c && c->getSubController() && c->countSubControllers() > before;
             },
             "no new pane on track " + track);
     }},
    {"touch-file", 1, 1,
     [](Action& x) {
         // Without O_TRUNC an existing file keeps its contents. O_NOFOLLOW refuses a symbolic link
         // as the last part of the path, and the mode matters only when the file is made.
         const int fd = ::open(x.a[1].c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
         if (fd < 0)
             return x.fail(x.a[1] + ": " + std::strerror(errno));
         ::close(fd);
         return true;
     }},
    {"hold-input", 0, 0, [](Action& x) { return x.host.holdInput(true), true; }},
    {"release-input", 0, 0, [](Action& x) { return x.host.holdInput(false), true; }},
    {"set-track-pane", 3, 3,
     [](Action& x) {
         IPlugController* pane = paneOf(x.host, x.a[1]);
         if (!pane)
             return x.fail("no pane on track " + x.a[1]);
         int32 value = 0;
         if (!x.integer(3, value))
             return false;
         IParameter* p = nullptr;
         if (pane->getParameter(x.a[2].c_str(), &p) != resultOk || !p)
             return x.fail("no pane value " + x.a[2]);
         // Tested before beginEdit, so a value out of range is reported and no edit is left open.
         if (value < p->getMinInt() || value > p->getMaxInt())
             return x.fail(x.a[2] + " takes " + std::to_string(p->getMinInt()) + " to " +
                           std::to_string(p->getMaxInt()));
         // As the host's pane makes a user's change.
         p->beginEdit();
         p->setInt(value, true);
         p->endEdit();
         return true;
     }},
    {"save-preset", 2, 2, presetAction},
    {"load-preset", 2, 2, presetAction},
    {"hold-clock", 0, 0, [](Action& x) { return x.host.getPlatform()->holdClock(), true; }},
    {"release-clock", 0, 0, [](Action& x) { return x.host.getPlatform()->releaseClock(), true; }},
    {"quit", 0, 0, [](Action& x) { return x.quit = true; }},
    {"expect-window", 1, 1, expectWindow},
    {"expect-no-window", 1, 1, expectWindow},
    {"expect-value", 3, 3,
     [](Action& x) {
         Window* w = x.window(x.a[1]);
         if (!w)
             return false;
         FormControl* c = w->findControl(x.a[2]);
         if (!c)
             return x.fail("no control for " + x.a[2]);
         const std::string text = c->value->displayText();
         return x.check(text == x.a[3], x.a[2] + " is " + text);
     }},
    {"expect-log", 1, 1,
     [](Action& x) {
         // step has already logged this line as "script: expect-log ...", which contains the text
         // sought, so lines with that 8-character prefix are passed over. The search covers what
         // the log holds from before this action too.
         for (auto& l : x.host.getLog().lines())
             if (l.find(x.a[1]) != std::string::npos && l.compare(0, 8, "script: ") != 0)
                 return true;
         return x.fail("not logged");
     }},
    {"expect-menu", 1, 1,
     [](Action& x) {
         for (auto& m : x.host.getDeviceService().menu())
             if (m == x.a[1])
                 return true;
         return x.fail("not in the device menu");
     }},
};

} // namespace

// a must not be empty, which step sees to. The name is not counted in n: save FILE gives 1, within
// 0 to 1, while save A B gives 2 and is refused before its function runs. The first row with a
// matching name decides.
bool Scenario::perform(const std::vector<std::string>& a, std::string& why)
{
    for (const Command& c : kCommands) {
        if (a[0] != c.name)
            continue;
        const size_t n = a.size() - 1;
        if (n < c.minArgs || n > c.maxArgs) {
            why = "wrong number of arguments";
            return false;
        }
        Action x{host, a, why, quit, wait};
        return c.perform(x);
    }
    why = "unknown action " + a[0];
    return false;
}

} // namespace stavio
