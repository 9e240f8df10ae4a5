// Every program that stores something, run through a short scenario with
// its Nth openat, read, write, pread64, pwrite64, fsync, rename, ftruncate,
// fallocate, fchown, fchmod, linkat, unlink, mmap or mkdir, or its device
// port's write (sendto), made to fail (EIO, ENOSPC, EACCES, EPERM for
// fchown; a write that takes none of its bytes) by strace. A clean run counts the calls first: the numbers walked
// are those of the calls that touch the scenario's own folders (every call,
// for the small tools). After each run: no crash, no hang (SIGTERM ends it),
// every file of its folders whole as it was or whole as a clean run leaves
// it (byte-compared), no file left behind, an action lost said in the
// program's own words (with the reason injected, when it names one),
// nothing reported as saved that was not.
//
// A scenario that writes over files also runs as SCENARIO_linked: each file
// it stores that is there before the run has a second hard link (in links/)
// and belongs to another user, so that the writer copies into it in place
// (its other name and its owner stay) instead of moving a new file over it.
// The second name is judged as the first; both must still be one file,
// owned by that user. The test runs as root, which can always give a file
// back to its owner: the owner that cannot be given back is the EPERM of a
// failed fchown, which sends the writer down the same path.
//
// Every fault runs twice: transient (the Nth call fails, the next succeeds)
// and persistent (from the Nth call on, every call of that kind fails: a
// disk that stays full, a device never reached).
//
// strace cannot make a write that takes only part of its bytes (it can skip
// the call and return a count, but the bytes it claims were written would
// then be missing): the short write here is one that took none.
//
// CI runs a sample of the faults, transient and persistent, chosen by a
// seed printed in the log;
//   ZQ640_FAULT_SEED=S           the same sample again
//   ZQ640_FAULT_ONLY=SCENARIO/CALL:KIND:N   one fault (N+ for a persistent one)
//   ZQ640_FAULT_WALK=all         every fault, both ways (tools/fault-walk.sh);
//                                transient or persistent: only that way
//   ZQ640_FAULT_SCENARIOS=a,b    only these scenarios
//   ZQ640_FAULT_CALLS=write,...  only these calls
//   ZQ640_FAULT_KINDS=EIO,...    only these ways of failing
//   ZQ640_FAULT_SAMPLE=K         faults per scenario and way in the sample
//                                (default 1: one transient, one persistent)
//   ZQ640_FAULT_JOBS=J           runs at once (default 2)
//   ZQ640_FAULT_SHARD=I/N        every Nth fault from the Ith (a walk shared by
//                                several processes)
//   ZQ640_FAULT_REPORT=FILE      every run's line appended to FILE
//   ZQ640_FAULT_KEEP=1           the runs' folders (files, output, trace) kept
//   ZQ640_FAULT_LONG=1           also the scenarios whose run takes minutes
#include "FaultRun.h"

#include "DevSimProcess.h"
#include "TrafficBudget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <regex>
#include <sstream>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace faultinject {
namespace {

std::string env(const char* name, const std::string& fallback = std::string())
{
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

std::string stage() { return env("ZQ640_STAGE_DIR"); }

// The folder of a run: home/ (HOME and the XDG folders) and work/ (the
// files named on the command line) are compared; logs lie beside them.
struct Ctx {
    std::string root;
    std::string suffix;                  // the hand-over's names of this run
    devsim::DevSimProcess* sim = nullptr;
    bool noDevice = false;               // the device's port leads nowhere
    std::chrono::steady_clock::time_point started;
    std::string home() const { return root + "/home"; }
    std::string work() const { return root + "/work"; }
    std::vector<std::string> env() const
    {
        std::vector<std::string> e = {"HOME=" + home(), "XDG_CONFIG_HOME=" + home() + "/.config",
                                      "XDG_DATA_HOME=" + home() + "/.local/share", "XDG_RUNTIME_DIR=" + home(),
                                      "XDG_DOCUMENTS_DIR=" + home(), "ZQ640_IPC_SUFFIX=" + suffix,
                                      "TMPDIR=" + home() + "/tmp",
                                      "QT_QPA_PLATFORM=offscreen", "DBUS_SESSION_BUS_ADDRESS=disabled:"};
        if (sim)
            e.push_back("ZQ640_DEVSIM_SOCKET=" + sim->socket());
        else if (noDevice)
            e.push_back("ZQ640_DEVSIM_SOCKET=" + root + "/no-device.socket");
        return e;
    }
    double seconds() const
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }
};

// The hand-over's folder: in the home of the user's account.
std::string handoverFolder()
{
    const passwd* pw = getpwuid(geteuid());
    return std::string(pw && pw->pw_dir ? pw->pw_dir : "/nonexistent") + "/.zq640-handover";
}

Command commandOf(std::vector<std::string> argv, std::vector<std::string> env)
{
    Command c;
    c.argv = std::move(argv);
    c.env = std::move(env);
    return c;
}

// A short stereo 16-bit WAVE file.
std::string smallWave()
{
    const uint32_t frames = 2205, bytes = frames * 4;
    std::string w = "RIFF";
    const auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) w += char((v >> (8 * i)) & 0xff); };
    const auto u16 = [&](uint16_t v) { w += char(v & 0xff); w += char(v >> 8); };
    u32(36 + bytes);
    w += "WAVEfmt ";
    u32(16); u16(1); u16(2); u32(44100); u32(44100 * 4); u16(4); u16(16);
    w += "data";
    u32(bytes);
    for (uint32_t i = 0; i < frames; ++i) {
        const int16_t s = int16_t(8000 * ((i / 50) % 2 ? 1 : -1));
        u16(uint16_t(s));
        u16(uint16_t(-s));
    }
    return w;
}

// A host script: the interface's driver and the project Song, its first
// track with its pane.
std::string hostScript(const Ctx& c, const std::string& rest)
{
    return "answer-alert 2 checked\nselect-audio-device \"Ostrel ZQ640\"\nopen-project \"" + c.work() +
           "/Song.stv\"\nwait-track-pane \"Audio 1\" 60\n" + rest;
}

// Its log on the error output: the alerts it shows the person among it.
Command hostCommand(const Ctx& c, const std::string& script)
{
    writeFile(c.root + "/script.txt", script);
    std::vector<std::string> e = c.env();
    e.push_back("STAVIO_VERBOSE=1");
    return commandOf({stage() + "/bin/stavio-host", "--modules", c.root + "/modules", "--plugins", stage() + "/QPX3",
             "--script", c.root + "/script.txt", "--headless"},
                     e);
}

void hostSetup(const Ctx& c)
{
    ::mkdir((c.root + "/modules").c_str(), 0700);
    ::symlink((stage() + "/HostExtensions/zq640_extension.bundle").c_str(),
              (c.root + "/modules/zq640_extension.bundle").c_str());
}

// SIGTERM once the device holds what the run sent and its traffic settled,
// or after `after` seconds whatever happened.
Trigger deviceSettled(const Ctx& c, double after, uint16_t item = 0, uint16_t channel = 0, uint32_t value = 0)
{
    return [&c, after, item, channel, value] {
        if (c.seconds() > after)
            return true;
        if (c.sim->status()["holder"] == "none")
            return false;
        if (item && c.sim->get(item, channel) != value)
            return false;
        return bool(devsim::trafficSettles(*c.sim, 4000));
    };
}

struct Scenario {
    const char* name;
    int boundSeconds;
    bool device;       // a simulator of its own
    bool everyCall;    // walk every call reached, not only those on its folders
    std::vector<std::string> stored;  // the files its action stores (regular expressions of their paths)
    const char* said;                 // its words when the action was lost (a regular expression)
    const char* claim;                // what says the first stored file was stored ("" for none)
    const char* mayAdd;               // files a failed run may add (a regular expression)
    std::function<void(const Ctx&)> setup;      // inputs
    std::function<Command(const Ctx&)> prepare; // a clean run that makes the starting state, or null
    std::function<Command(const Ctx&)> command;
    std::function<Trigger(const Ctx&)> term;    // null: it ends by itself
    bool failsWhenLost = true;                  // a lost action ends it with a status other than 0
    std::vector<std::string> alsoWatched = {};  // stage paths whose calls are walked too
    bool long_ = false;  // minutes of work before it writes: only with ZQ640_FAULT_LONG=1
    // The device's values the action sets (the port's writes), as text;
    // null for none.
    std::function<std::string(const Ctx&)> deviceState = nullptr;
    // Changes what the preparing run left (a scene in the settings).
    std::function<void(const Ctx&)> afterPrepare = nullptr;
    // Files not compared (a regular expression; "" for none): those a
    // library writes by itself, its faults named apart.
    const char* notCompared = "";
    // The run has no device (the preparing run has one): the port leads
    // nowhere.
    bool noDevice = false;
    // A value the device did not take ends the program with a status
    // other than 0.
    bool deviceLostFails = false;
    // What every run, the clean one too, must keep of the files before it
    // (snapshots of home/ and work/); a finding a line.
    std::function<std::vector<std::string>(const std::map<std::string, std::string>& before,
                                           const std::map<std::string, std::string>& after)>
        keeps = nullptr;
    // The stored file's key of the value the action sets on the device
    // ("" for none). A write of it the device refused is said, and the
    // panes then show the device's value: the file holds that value there.
    const char* deviceKey = "";
    // Its stored files are there before the run (it writes over them): it
    // runs on linked targets too.
    bool replaces = true;
};

// The mixer's settings with a stored scene "Keep" in slot 1.
void keepScene(const Ctx& c)
{
    for (const auto& [name, data] : filesBelow(c.home()))
        if (name.size() >= 17 && name.compare(name.size() - 17, 17, "zq640_setting.xml") == 0) {
            std::string d = data;
            const size_t at = d.find("<SceneData/>");
            if (at != std::string::npos)
                d.replace(at, 12,
                          "<SceneData><Scene No=\"1\" name=\"Keep\" sz=\"3\">QUJD<MuteStatus/><FxInsPosStatus/>"
                          "<ChFxTypeStatus/></Scene></SceneData>");
            writeFile(c.home() + "/" + name, d);
        }
}

// The mixer saving a file of the kind named (tests/faultinject/MixerFileDriver.cpp).
Command mixerFileDriver(const Ctx& c, const char* kind, const std::string& file)
{
    return commandOf({env("ZQ640_TEST_STAGE_DIR") + "/faultinject-app/mixer-file-driver", kind, c.work() + file},
                     c.env());
}

// The mixer's window storing a scene (tests/faultinject/MixerFileDriver.cpp).
Command mixerStoreScene(const Ctx& c, const char* name)
{
    return commandOf({env("ZQ640_TEST_STAGE_DIR") + "/faultinject-app/mixer-file-driver", "store-scene", name},
                     c.env());
}

std::string reverbSend(const Ctx& c) { return "reverb send of Audio 1: " + std::to_string(c.sim->get(20, 0)); }

std::string reverbTime(const Ctx& c) { return "reverb time: " + std::to_string(c.sim->get(106, 0)); }

// The host's words to the person: its log with its alerts ("stavio-host:
// alert ...") and the error output of every program in it: the host's, the
// extension's, the hand-over's. Only lines a clean run does not print count
// (the driver's question, the SIGTERM's notes are in every run).
const char* const kHostTold = "^stavio-host: |^zq640_extension: |^zq640 hand-over: ";

// The settings file's stored live mix, or "" when it has none.
std::string currentData(const std::map<std::string, std::string>& files)
{
    for (const auto& [name, data] : files)
        if (name.size() >= 17 && name.compare(name.size() - 17, 17, "zq640_setting.xml") == 0) {
            const size_t from = data.find("<CurrentData"), to = data.find("</CurrentData>");
            if (from != std::string::npos && to != std::string::npos && to > from)
                return data.substr(from, to - from);
        }
    return std::string();
}

// A run that never reached a device writes back only what it had: the
// stored live mix stays.
std::vector<std::string> keepsCurrentData(const std::map<std::string, std::string>& before,
                                          const std::map<std::string, std::string>& after)
{
    const std::string was = currentData(before), is = currentData(after);
    if (was.empty() || is.empty() || was == is)
        return {};
    return {"the settings file's stored live mix (<CurrentData>) was replaced by one the run never had"};
}

// The default pool's entries of a later version (a number too large, a
// type letter unknown here).
const char* const kLaterPoolLines[] = {"Later\tCount\ti\t99999999999", "Later\tKind\tq\tsomething"};

// Lines of the default pool the host could not take are written back as
// they stood.
std::vector<std::string> keepsLaterPoolLines(const std::map<std::string, std::string>& before,
                                             const std::map<std::string, std::string>& after)
{
    const std::string pool = "home/.local/share/Stavio/DefaultPool.txt";
    std::vector<std::string> bad;
    const auto was = before.find(pool), is = after.find(pool);
    if (was == before.end() || is == after.end() || was->second == is->second)
        return bad;
    for (const char* line : kLaterPoolLines)
        if (is->second.find(std::string(line) + "\n") == std::string::npos)
            bad.push_back(std::string("the default pool was written without its line \"") + line + "\"");
    return bad;
}

// The mixer without a device: ended once it has started (its error output
// names the settings, the device or the library) or after a while.
Trigger mixerStarted(const Ctx& c, double after)
{
    return [&c, after] {
        if (c.seconds() > after)
            return true;
        const std::string err = readFile(c.root + "/run.err");
        return err.find("mixDeck ZQ640") != std::string::npos && err.find('\n') != std::string::npos;
    };
}

// The table of scenarios. Every path is below the run's folder.
const std::vector<Scenario>& scenarios()
{
    static const std::vector<Scenario> table = {
        {"dodevaz_wav", 60, false, true, {"^work/out\\.wav$"}, "^dodevaz-wav: ", "", "",
         [](const Ctx& c) {
             writeFile(c.work() + "/in.wav", smallWave());
             writeFile(c.work() + "/out.wav", "an older output\n");
         },
         nullptr,
         [](const Ctx& c) {
             return commandOf({stage() + "/bin/dodevaz-wav", c.work() + "/in.wav", c.work() + "/out.wav", "drive=5",
                             "ratio=4"},
                             c.env());
         },
         nullptr},
        // Minutes of measuring before its one write (through the writer the
        // other scenarios walk): only on demand.
        {"aurel_calibrate", 1800, false, false, {"^work/UpRevCalib\\.cpp$"}, "^aurel_calibrate: ", "", "",
         [](const Ctx& c) { writeFile(c.work() + "/UpRevCalib.cpp", "// an older table\n"); }, nullptr,
         [](const Ctx& c) {
             return commandOf({stage() + "/bin/aurel_calibrate", c.work() + "/UpRevCalib.cpp"}, c.env());
         },
         nullptr, true, {}, true},
        // The hand-over's objects are checked by a clean run after each (they
        // must still serve); their content changes with every use.
        {"handover_high", 60, false, false, {}, "^zq640 hand-over: |^zq640-handover: ", "", "",
         [](const Ctx&) {}, nullptr,
         [](const Ctx& c) {
             return commandOf({stage() + "/bin/zq640-handover", "high", "--hold", "0"}, c.env());
         },
         nullptr, false},
        // The host saves its project, a pane preset and its default pool.
        {"host_save", 180, true, false,
         {"^work/Song\\.stv$", "/Mine\\.qpxpreset$"},
         kHostTold, "project saved", "",
         hostSetup,
         [](const Ctx& c) {
             return hostCommand(c, "answer-alert 2 checked\nselect-audio-device \"Ostrel ZQ640\"\nnew-project Song\n"
                                   "wait-track-pane \"Audio 1\" 120\nsave \"" + c.work() + "/Song.stv\"\nquit\n");
         },
         [](const Ctx& c) {
             return hostCommand(c, hostScript(c, "set-track-pane \"Audio 1\" reverbSend 55\nsave\n"
                                                 "set-track-pane \"Audio 1\" insertMode 1\n"
                                                 "set-track-pane \"Audio 1\" editInsert 1\n"
                                                 "save-preset \"Ostrel ZQ640 Channel Strip 1-2\" Mine\nquit\n"));
         },
         nullptr},
        // Ended by SIGTERM with an edit not saved: the project stays, its
        // changes go to a copy beside it.
        {"host_sigterm", 180, true, false, {"/Song \\(unsaved changes\\)\\.stv$"},
         kHostTold, "unsaved changes are in", "/Song \\(unsaved changes\\)\\.stv$",
         hostSetup,
         [](const Ctx& c) {
             return hostCommand(c, "answer-alert 2 checked\nselect-audio-device \"Ostrel ZQ640\"\nnew-project Song\n"
                                   "wait-track-pane \"Audio 1\" 120\nsave \"" + c.work() + "/Song.stv\"\nquit\n");
         },
         [](const Ctx& c) {
             return hostCommand(c, hostScript(c, "set-track-pane \"Audio 1\" reverbSend 55\nwait-file \"" + c.root +
                                                     "/never\" 600\n"));
         },
         [](const Ctx& c) { return deviceSettled(c, 75, 20, 0, 55); }, true, {}, false, reverbSend, nullptr, "",
         false, false, nullptr, "RSEND0-0", false},
        // The mixer's settings file (its scenes, the live state), written
        // back when it is ended.
        {"mixer_settings", 150, true, false, {"/zq640_setting\\.xml$"},
         "mixDeck ZQ640|settings|cannot", "", "",
         [](const Ctx&) {},
         [](const Ctx& c) {
             return commandOf({stage() + "/mixDeck ZQ640.app/mixDeck ZQ640"}, c.env());
         },
         [](const Ctx& c) {
             return commandOf({stage() + "/mixDeck ZQ640.app/mixDeck ZQ640"}, c.env());
         },
         [](const Ctx& c) { return deviceSettled(c, 60); }, false,
         {"mixDeck ZQ640.app/contents/plugins/MemAPI_ZQ640.bundle"}, false, nullptr, keepScene},
        // The mixer started with no device and ended: the stored live mix
        // (input 1's fader at 80, read from a device by the preparing run)
        // and the scene "Keep" stay in its settings file.
        {"mixer_nodevice", 150, true, false, {"/zq640_setting\\.xml$"},
         "mixDeck ZQ640|settings|cannot", "", "",
         [](const Ctx& c) { c.sim->ctl("set 16 0 80"); },
         [](const Ctx& c) {
             return commandOf({stage() + "/mixDeck ZQ640.app/mixDeck ZQ640"}, c.env());
         },
         [](const Ctx& c) {
             return commandOf({stage() + "/mixDeck ZQ640.app/mixDeck ZQ640"}, c.env());
         },
         [](const Ctx& c) { return c.sim ? deviceSettled(c, 60) : mixerStarted(c, 20); }, false,
         {"mixDeck ZQ640.app/contents/plugins/MemAPI_ZQ640.bundle"}, false, nullptr, keepScene, "", true, false,
         keepsCurrentData},
        // qpx3host setting the reverb's time on the device: a value the
        // device did not take is said, and the command ends with status 1.
        {"qpx3host_set", 120, true, false, {}, "^qpx3host: |^zq640_extension: |^zq640 hand-over: ", "", "",
         [](const Ctx&) {}, nullptr,
         [](const Ctx& c) {
             return commandOf({stage() + "/bin/qpx3host", "run", stage() + "/QPX3/ZQ640-Aurel_HALL.bundle", "--with",
                               stage() + "/bin/ZQ640-DeviceService.bundle", "--seconds", "0", "--set", "0=0.6"},
                              c.env());
         },
         nullptr, true, {}, false, reverbTime, nullptr, "", false, true},
        // The host writing its default pool (another driver chosen than the
        // one it kept), two of whose entries are a later version's.
        {"host_default_pool", 90, false, false, {"/Stavio/DefaultPool\\.txt$"}, kHostTold, "", "",
         [](const Ctx& c) {
             ::mkdir((c.root + "/modules").c_str(), 0700);
             ::mkdir((c.home() + "/.local/share/Stavio").c_str(), 0700);
             std::string pool = "# Stavio default pool\nStavio\tAudioDevice\ts\tOstrel ZQ640\n";
             for (const char* line : kLaterPoolLines)
                 pool += std::string(line) + "\n";
             writeFile(c.home() + "/.local/share/Stavio/DefaultPool.txt", pool);
         },
         nullptr,
         [](const Ctx& c) { return hostCommand(c, "select-audio-device \"Built-in Audio\"\nquit\n"); }, nullptr,
         false, {}, false, nullptr, nullptr, "", false, false, keepsLaterPoolLines},
        // The mixer's window storing a scene "Lost" beside "Keep" and then
        // closed: the scene is in its settings file, or the person is told
        // in a window.
        {"mixer_store_scene", 120, true, false, {"/zq640_setting\\.xml$"},
         "^mixDeck ZQ640 \\((warning|critical)\\): |^mixDeck ZQ640: |^zq640 hand-over: ", "", "", [](const Ctx&) {},
         [](const Ctx& c) { return mixerStoreScene(c, "Keep"); },
         [](const Ctx& c) { return mixerStoreScene(c, "Lost"); }, nullptr},
        // The mixer's scene file (two scenes and the live state) saved over
        // an older one, and a channel-strip preset saved from the effect
        // window: the mixer's own code with its dialogs answered. A save
        // before (the preparing run) leaves the preferences as a save sets
        // them, so that the run only reads them; the older file is put back.
        // Qt's file dialog keeps its own state in QtProject.conf, written by
        // Qt's settings (whose failed write at commit leaves it empty): not
        // compared.
        {"mixer_scene_file", 60, false, false, {"^work/Mix\\.ZQ640$"},
         "^mixDeck ZQ640 \\(warning\\): |^mixDeck ZQ640: |^zq640 hand-over: ",
         "shown as saved", "", [](const Ctx&) {},
         [](const Ctx& c) { return mixerFileDriver(c, "scene-file", "/Mix.ZQ640"); },
         [](const Ctx& c) { return mixerFileDriver(c, "scene-file", "/Mix.ZQ640"); }, nullptr, true, {}, false,
         nullptr, [](const Ctx& c) { writeFile(c.work() + "/Mix.ZQ640", "an older scene file\n"); },
         "^home/\\.config/QtProject\\.conf$"},
        {"mixer_preset", 60, false, false, {"^work/Mine\\.qpxpreset$"},
         "^mixDeck ZQ640 \\(warning\\): |^mixDeck ZQ640: |^zq640 hand-over: ",
         "shown as saved", "", [](const Ctx&) {},
         [](const Ctx& c) { return mixerFileDriver(c, "preset", "/Mine.qpxpreset"); },
         [](const Ctx& c) { return mixerFileDriver(c, "preset", "/Mine.qpxpreset"); }, nullptr, true, {}, false,
         nullptr, [](const Ctx& c) { writeFile(c.work() + "/Mine.qpxpreset", "an older preset\n"); },
         "^home/\\.config/QtProject\\.conf$"},
    };
    return table;
}

// What must hold after a run, against the folder before it and after a
// clean run; each finding a line.
struct Files {
    std::map<std::string, std::string> before, clean, after;
};

// The lines of a run's output and error output, its folder written <root>.
std::set<std::string> linesOf(const Outcome& o, const std::string& root)
{
    std::set<std::string> lines;
    std::istringstream in(o.out + "\n" + o.err);
    for (std::string line; std::getline(in, line);) {
        for (size_t at = line.find(root); !root.empty() && at != std::string::npos; at = line.find(root, at))
            line.replace(at, root.size(), "<root>");
        lines.insert(line);
    }
    return lines;
}

// Whether the run told the person something a clean run does not: a line
// matching the scenario's words (or the loader's, before the program runs)
// that the clean run did not print.
bool toldAnew(const Scenario& s, const Outcome& o, const std::string& root, const Outcome& clean,
              const std::string& cleanRoot)
{
    const std::regex said(std::string(s.said) + "|error while loading shared libraries");
    const std::set<std::string> before = linesOf(clean, cleanRoot);
    for (const std::string& line : linesOf(o, root))
        if (!before.count(line) && std::regex_search(line, said))
            return true;
    return false;
}

// A persistent fault of the writes fails the program's own error output
// too: what it said cannot be seen (a full disk spares the terminal; strace
// cannot).
bool wordsRefused(const Fault& fault, const Outcome& o)
{
    if (!fault.persistent || fault.call != "write")
        return false;
    std::istringstream in(o.trace);
    for (std::string line; std::getline(in, line);)
        if (line.find("(INJECTED)") != std::string::npos &&
            (line.find("write(1<") != std::string::npos || line.find("write(2<") != std::string::npos))
            return true;
    return false;
}

// A persistent write that takes nothing, tried again and again on the same
// descriptor: the kernel never answers a write to a regular file so (it
// takes some bytes or names an error), and a library's loop that counts on
// it, Qt's for its lock files, spins on. At least kSpins in a row.
constexpr int kSpins = 100;
bool retriedForEver(const Fault& fault, const Outcome& o)
{
    if (!fault.persistent || fault.call != "write" || fault.kind != "short")
        return false;
    std::istringstream in(o.trace);
    std::string previous;
    int row = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.find("(INJECTED)") == std::string::npos)
            continue;
        // "PID  write(FD<path>, ..., N) = 0 (INJECTED)": the descriptor and
        // the count.
        const size_t call = line.find("write("), data = line.find(", \""), count = line.rfind(", ");
        if (call == std::string::npos || data == std::string::npos || count == std::string::npos)
            continue;
        const std::string key = line.substr(call, data - call) + line.substr(count);
        row = key == previous ? row + 1 : 1;
        previous = key;
        if (row >= kSpins)
            return true;
    }
    return false;
}

// A persistent fault fails the kernel's own channels too (the event loop's
// eventfd and pipes, the sanitizers' probe of memory, sockets other than the
// device's port), which no full disk or lost device does: what the program
// does then (hangs in its event loop, forgets to tell, is halted by a
// sanitizer that took good memory for bad) is the harness's doing, and only
// its files, its crashes and its claims are judged.
bool beyondFiles(const Fault& fault, const Outcome& o)
{
    if (!fault.persistent)
        return false;
    std::istringstream in(o.trace);
    for (std::string line; std::getline(in, line);)
        if (line.find("(INJECTED)") != std::string::npos &&
            (line.find("<anon_inode:") != std::string::npos || line.find("<pipe:") != std::string::npos ||
             (fault.call != "sendto" &&
              (line.find("<socket:") != std::string::npos || line.find("<UNIX") != std::string::npos))))
            return true;
    return false;
}

// A persistent fault of mmap takes every later mapping, anonymous memory
// too: the program is out of memory and may end for it (its files are
// still checked).
bool outOfMemory(const Fault& fault, const Outcome& o)
{
    if (!fault.persistent || fault.call != "mmap")
        return false;
    for (const char* text : {"out of memory", "failed to allocate", "std::bad_alloc", "Cannot allocate memory",
                             "mmap error", "ReserveShadowMemoryRange failed"})
        if (o.err.find(text) != std::string::npos)
            return true;
    return false;
}

// Whether the fault failed the removal of a file of this name (a
// persistent one: any of its failed calls).
bool removalFailed(const Fault& fault, const Outcome& o, const std::string& name)
{
    if (fault.call != "unlink" && fault.call != "unlinkat")
        return false;
    const std::string base = name.substr(name.rfind('/') + 1);
    std::istringstream in(fault.persistent ? o.trace : o.injected);
    for (std::string line; std::getline(in, line);)
        if (line.find("(INJECTED)") != std::string::npos && line.find(base) != std::string::npos)
            return true;
    return false;
}

std::vector<std::string> findings(const Scenario& s, const Fault& fault, const Outcome& o, bool told, const Files& f)
{
    std::vector<std::string> bad;
    const std::string words = o.out + o.err;
    const bool noMemory = outOfMemory(fault, o);
    // Its own error output refused, glibc's stdio retries a write that
    // took nothing for ever: the harness's doing too, as is a library's
    // loop retrying one on a file.
    const bool beyond = beyondFiles(fault, o) || wordsRefused(fault, o) || retriedForEver(fault, o);
    if (o.hung && !beyond)
        bad.push_back("did not end in time (hung)");
    // A hung run is killed by the harness: said as hung.
    if (o.signal && !(o.termSent && o.signal == SIGTERM) && !(o.hung && o.signal == SIGKILL) && !noMemory)
        bad.push_back(std::string("ended by signal ") + strsignal(o.signal));
    for (const char* report : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
                               "ERROR: UndefinedBehaviorSanitizer"}) {
        const size_t at = o.err.find(report);
        if (at != std::string::npos && !noMemory)
            bad.push_back("sanitizer: " + o.err.substr(at, o.err.find('\n', at) - at));
    }
    const auto compared = [&](const std::string& name) {
        return !*s.notCompared || !std::regex_search(name, std::regex(s.notCompared));
    };
    for (const auto& [name, data] : f.after) {
        if (!compared(name))
            continue;
        const auto old = f.before.find(name), fresh = f.clean.find(name);
        if (old != f.before.end() && data == old->second)
            continue;
        if (fresh != f.clean.end() && data == fresh->second)
            continue;
        if (old == f.before.end() && fresh == f.clean.end()) {
            // A run killed in its event loop, or halted by a sanitizer
            // whose own probe of memory (a write to a pipe) failed, leaves
            // its temporary files.
            if (beyond && (o.hung || wordsRefused(fault, o)) &&
                (name.compare(0, 9, "home/tmp/") == 0 || name.find(".part") != std::string::npos))
                continue;
            // Ended while a library's loop spun on its write (Qt's, on the
            // lock file it was making).
            if (retriedForEver(fault, o))
                continue;
            // A file whose removal was the call failed stays (a writer's
            // temporary goes at the next save of its target).
            if (removalFailed(fault, o, name))
                continue;
            if (!*s.mayAdd || !std::regex_search(name, std::regex(s.mayAdd)))
                bad.push_back("left behind: " + name + " (" + std::to_string(data.size()) + " bytes)");
            continue;
        }
        bad.push_back(name + " is neither as it was (" +
                      (old == f.before.end() ? "absent" : std::to_string(old->second.size()) + " bytes") +
                      ") nor as a clean run leaves it (" +
                      (fresh == f.clean.end() ? "absent" : std::to_string(fresh->second.size()) + " bytes") +
                      "): " + std::to_string(data.size()) + " bytes");
    }
    for (const auto& [name, data] : f.before)
        if (compared(name) && !f.after.count(name) && f.clean.count(name))
            bad.push_back(name + " was removed");
    // The stored files, named by regular expressions: lost when what a
    // clean run stores is in no file of that name (a copy that went to
    // another folder, and said where, is kept). The claim is the first one's.
    bool lost = false, firstLost = false;
    for (size_t i = 0; i < s.stored.size(); ++i) {
        const std::regex pattern(s.stored[i]);
        for (const auto& [name, data] : f.clean) {
            if (!std::regex_search(name, pattern))
                continue;
            bool kept = false;
            for (const auto& [n, d] : f.after)
                kept = kept || (d == data && std::regex_search(n, pattern));
            lost = lost || !kept;
            firstLost = firstLost || (!kept && i == 0);
        }
    }
    if (lost) {
        if (!told && !o.hung && !wordsRefused(fault, o) && !noMemory && !beyond)
            bad.push_back("the action was lost without a word");
        if (firstLost && *s.claim && words.find(s.claim) != std::string::npos)
            bad.push_back(std::string("the action was lost but reported done (\"") + s.claim + "\")");
        if (s.failsWhenLost && o.exitCode == 0 && !beyond)
            bad.push_back("the action was lost but the program ended with status 0");
    }
    return bad;
}

// The reason a run gave for a failure, when it named one, is the one
// injected: the texts of errors its words hold that a clean run's do not
// must include the injected error's (ENOSPC: "No space left on device").
// A write that took nothing has no error of its own.
std::vector<std::string> reasonFindings(const Fault& f, const Outcome& o, const Outcome& clean)
{
    std::vector<std::string> bad;
    // The loader's words are glibc's (a failed look in one folder of its
    // path ends as the last folder's "No such file or directory"); a
    // program out of memory says so.
    if (f.call.empty() || f.kind == "short" || o.injected.empty() || wordsRefused(f, o) || beyondFiles(f, o) ||
        outOfMemory(f, o) || (o.out + o.err).find("error while loading shared libraries") != std::string::npos)
        return bad;
    const int injected = f.kind == "EIO"      ? EIO
                         : f.kind == "ENOSPC" ? ENOSPC
                         : f.kind == "EACCES" ? EACCES
                         : f.kind == "EPERM"  ? EPERM
                                              : 0;
    if (!injected)
        return bad;
    const std::string words = o.out + o.err, cleanWords = clean.out + clean.err;
    std::vector<std::string> said;
    bool saidInjected = false;
    for (int e = 1; e < 134; ++e) {
        const std::string text = std::strerror(e);
        if (text.compare(0, 13, "Unknown error") == 0 || words.find(text) == std::string::npos ||
            cleanWords.find(text) != std::string::npos)
            continue;
        said.push_back(text);
        saidInjected = saidInjected || e == injected;
    }
    if (!said.empty() && !saidInjected) {
        std::string list;
        for (const std::string& t : said)
            list += (list.empty() ? "\"" : ", \"") + t + "\"";
        bad.push_back("the reason said is " + list + ", not the one injected (\"" + std::strerror(injected) + "\")");
    }
    return bad;
}

// Every file below home/, work/ and links/, with the run's folder written
// <root>.
std::map<std::string, std::string> snapshot(const std::string& root)
{
    std::map<std::string, std::string> all;
    for (const char* top : {"home", "work", "links"})
        for (auto& [name, data] : filesBelow(root + "/" + top)) {
            std::string d = data;
            for (size_t at = d.find(root); at != std::string::npos; at = d.find(root, at))
                d.replace(at, root.size(), "<root>");
            all[std::string(top) + "/" + name] = d;
        }
    return all;
}

// The temporary objects of this run's names left in the hand-over's folder
// (other programs of the user's share the folder: only this run's names
// count).
std::vector<std::string> handoverLeftovers(const std::string& suffix, const std::set<std::string>& before)
{
    std::vector<std::string> left;
    DIR* d = ::opendir(handoverFolder().c_str());
    if (!d)
        return left;
    while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (!before.count(name) && name.compare(0, 5, ".new-") == 0 && name.find(suffix + "-") != std::string::npos)
            left.push_back(name);
    }
    ::closedir(d);
    return left;
}

std::set<std::string> handoverNames()
{
    std::set<std::string> names;
    if (DIR* d = ::opendir(handoverFolder().c_str())) {
        while (dirent* e = ::readdir(d))
            names.insert(e->d_name);
        ::closedir(d);
    }
    return names;
}

void removeHandoverObjects(const std::string& suffix)
{
    if (DIR* d = ::opendir(handoverFolder().c_str())) {
        while (dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name.find(suffix) != std::string::npos)
                ::unlink((handoverFolder() + "/" + name).c_str());
        }
        ::closedir(d);
    }
}

std::string freshFolder()
{
    std::string t = env("TMPDIR", "/tmp") + "/zq640-fault-XXXXXX";
    return mkdtemp(&t[0]) ? t : std::string();
}

void removeFolder(const std::string& path)
{
    if (!path.empty() && env("ZQ640_FAULT_KEEP").empty())
        std::system(("rm -rf '" + path + "'").c_str());
}

std::atomic<int> gRunCount{0};

// The owner of a linked target: not the test's user.
constexpr uid_t kOtherUser = 65534;

// Each stored file below root given a second name in links/ (its path with
// "%" for "/") and another owner; the pairs of names made.
std::vector<std::pair<std::string, std::string>> linkStored(const Scenario& s, const std::string& root)
{
    std::vector<std::pair<std::string, std::string>> links;
    ::mkdir((root + "/links").c_str(), 0700);
    for (const char* top : {"home", "work"})
        for (const auto& [rel, data] : filesBelow(root + "/" + top)) {
            const std::string name = std::string(top) + "/" + rel;
            bool stored = false;
            for (const std::string& p : s.stored)
                stored = stored || std::regex_search(name, std::regex(p));
            std::string second = name;
            std::replace(second.begin(), second.end(), '/', '%');
            second = "links/" + second;
            if (stored && ::link((root + "/" + name).c_str(), (root + "/" + second).c_str()) == 0 &&
                ::chown((root + "/" + name).c_str(), kOtherUser, kOtherUser) == 0)
                links.emplace_back(name, second);
        }
    return links;
}

// A linked target after a run: still one file under both names (written
// in place, not replaced by a new one), with its owner. A target removed is
// judged with the files.
std::vector<std::string> stillOneFile(const std::string& root, const std::string& name, const std::string& second)
{
    struct stat a {}, b {};
    if (::lstat((root + "/" + name).c_str(), &a) != 0)
        return {};
    if (::lstat((root + "/" + second).c_str(), &b) != 0 || a.st_dev != b.st_dev || a.st_ino != b.st_ino)
        return {name + " is no longer one file with its second name " + second +
                " (a new file was put in its place)"};
    if (a.st_uid != kOtherUser || a.st_gid != kOtherUser)
        return {name + " lost its owner: now " + std::to_string(a.st_uid) + ":" + std::to_string(a.st_gid)};
    return {};
}


// Faults of each way (transient, persistent) per scenario in CI's sample.
const char* const kDefaultSample = "1";

// A run's folder on a small file system of its own (a tmpfs, in a private
// mount namespace), filled to freePages free pages before the run; the
// logs go to another folder, logs.
struct SmallDisk {
    long freePages;
    std::string logs;
};

// Takes all but freePages pages of the file system of root (a file beside
// home/ and work/, not compared).
void fill(const std::string& root, long freePages)
{
    struct statvfs st {};
    if (::statvfs(root.c_str(), &st) != 0)
        return;
    const long long take = (long long)(st.f_bavail) - freePages;
    const int fd = ::open((root + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0 && take > 0)
        (void)!::fallocate(fd, 0, 0, off_t(take) * off_t(st.f_frsize));
    if (fd >= 0)
        ::close(fd);
}

// One run of a scenario in a fresh folder made from the template: its
// outcome, the files, and what the run found wrong.
struct RunResult {
    Fault fault;
    std::string root;
    size_t linked = 0;  // the stored files given a second name
    std::string device;
    Outcome outcome;
    std::map<std::string, std::string> before, after;
    std::vector<std::string> bad;
};

class Runner {
public:
    Runner(const Scenario& s, bool linked) : s_(s), linked_(linked) {}
    ~Runner() { removeFolder(template_); }

    // The starting state: the inputs, and what the prepare run leaves.
    bool makeTemplate(std::string& why)
    {
        template_ = freshFolder();
        Ctx c;
        if (!layout(c, template_))
            return why = "no folder", false;
        std::unique_ptr<devsim::DevSimProcess> sim;
        if (s_.device) {
            sim.reset(new devsim::DevSimProcess);
            if (!sim->running())
                return why = "no simulator: " + sim->output(), false;
            c.sim = sim.get();
        }
        s_.setup(c);
        if (s_.prepare) {
            c.started = std::chrono::steady_clock::now();
            const Outcome o = runTraced(s_.prepare(c), c.root, c.root + "/prepare", Tracing::None, Fault{},
                                        s_.boundSeconds, s_.term ? s_.term(c) : Trigger(), 60);
            removeHandoverObjects(c.suffix);
            if (o.hung || o.signal || o.exitCode != 0)
                return why = "the preparing run failed (status " + std::to_string(o.exitCode) + "):\n" + o.out +
                             o.err,
                       false;
        }
        if (s_.afterPrepare)
            s_.afterPrepare(c);
        for (const char* log : {"/prepare.out", "/prepare.err", "/prepare.trace"})
            ::unlink((template_ + log).c_str());
        return true;
    }

    RunResult run(const Fault& fault, Tracing tracing, const SmallDisk* disk = nullptr)
    {
        RunResult r;
        r.fault = fault;
        const std::string root = freshFolder();
        r.root = root;
        if (disk && ::mount("tmpfs", root.c_str(), "tmpfs", 0, "size=64m,mode=0700") != 0) {
            r.bad.push_back(std::string("no file system of its own: ") + std::strerror(errno));
            removeFolder(root);
            return r;
        }
        std::system(("cp -a '" + template_ + "/.' '" + root + "/'").c_str());
        Ctx c;
        layout(c, root);
        // Paths that name the template name this folder.
        for (auto& [name, data] : filesBelow(root))
            if (data.find(template_) != std::string::npos) {
                std::string d = data;
                for (size_t at = d.find(template_); at != std::string::npos; at = d.find(template_, at + root.size()))
                    d.replace(at, template_.size(), root);
                writeFile(root + "/" + name, d);
            }
        std::unique_ptr<devsim::DevSimProcess> sim;
        if (s_.device && !s_.noDevice) {
            sim.reset(new devsim::DevSimProcess);
            c.sim = sim.get();
        }
        c.noDevice = s_.noDevice;
        const auto links = linked_ ? linkStored(s_, root) : std::vector<std::pair<std::string, std::string>>();
        r.linked = links.size();
        // Made before the disk fills: the script a command writes is the
        // harness's, and a full disk would leave the program an empty one.
        const Command command = s_.command(c);
        if (disk)
            fill(root, disk->freePages);
        r.before = snapshot(root);
        const std::set<std::string> handover = handoverNames();
        c.started = std::chrono::steady_clock::now();
        r.outcome = runTraced(command, root, disk ? disk->logs + "/run" : root + "/run", tracing, fault,
                              s_.boundSeconds,
                              s_.term ? s_.term(c) : Trigger(), 60);
        r.after = snapshot(root);
        for (const auto& [name, second] : links)
            for (const std::string& b : stillOneFile(root, name, second))
                r.bad.push_back(b);
        if (s_.device && sim && sim->running() && c.sim)
            r.device = s_.deviceState ? s_.deviceState(c) : std::string();
        // A program that died between making a temporary and renaming it
        // (every allocation failing, say) cannot remove it: for the
        // hand-over, the next run does, and it is looked for after that run.
        const bool again = std::string(s_.name) == "handover_high" && fault.call.size();
        if (!again)
            for (const std::string& name : handoverLeftovers(c.suffix, handover))
                if (!removalFailed(fault, r.outcome, name))
                    r.bad.push_back("left behind in the hand-over's folder: " + name);
        if (again) {
            // The objects it left must still serve.
            const Outcome next =
                runTraced(s_.command(c), root, root + "/again", Tracing::None, Fault{}, 60, Trigger(), 20);
            if (next.exitCode != 0 || next.err.find("cannot") != std::string::npos)
                r.bad.push_back("the hand-over's objects no longer serve (status " + std::to_string(next.exitCode) +
                               "): " + (next.out + next.err).substr(0, 400));
            for (const std::string& name : handoverLeftovers(c.suffix, handover))
                r.bad.push_back("left behind in the hand-over's folder after the next run: " + name);
        }
        removeHandoverObjects(c.suffix);
        sim.reset();
        if (disk)
            ::umount2(root.c_str(), MNT_DETACH);
        removeFolder(root);
        return r;
    }

private:
    bool layout(Ctx& c, const std::string& root)
    {
        c.root = root;
        c.suffix = "fi" + std::to_string(getpid()) + "." + std::to_string(++gRunCount);
        for (const std::string& d : {c.home(), c.work(), c.home() + "/.config", c.home() + "/.local",
                                     c.home() + "/.local/share", c.home() + "/tmp"})
            ::mkdir(d.c_str(), 0700);
        return !root.empty();
    }

    const Scenario& s_;
    const bool linked_;
    std::string template_;
};

std::vector<std::string> kindsOf(const std::string& call)
{
    std::vector<std::string> k = {"EIO", "ENOSPC", "EACCES"};
    if (call == "write" || call == "pwrite64")
        k.push_back("short");
    // What a user who is not root hears when giving a file back to its owner.
    if (call == "fchown")
        k.push_back("EPERM");
    return k;
}

// What the walk runs: each scenario, and those that write over their files
// again on linked targets.
struct Target {
    size_t scenario;
    bool linked;
    std::string name;
};

const std::vector<Target>& targets()
{
    static const std::vector<Target> all = [] {
        std::vector<Target> t;
        for (size_t i = 0; i < scenarios().size(); ++i) {
            const Scenario& s = scenarios()[i];
            t.push_back(Target{i, false, s.name});
            if (s.replaces && !s.stored.empty())
                t.push_back(Target{i, true, std::string(s.name) + "_linked"});
        }
        return t;
    }();
    return all;
}

class FaultWalk : public ::testing::TestWithParam<size_t> {};

TEST_P(FaultWalk, EveryFailedCallLeavesTheFilesWholeAndIsSaid)
{
    const Target& target = targets()[GetParam()];
    const Scenario& s = scenarios()[target.scenario];
    const std::string name = target.name;
    const std::string only = env("ZQ640_FAULT_SCENARIOS");
    if (!only.empty() && ("," + only + ",").find("," + name + ",") == std::string::npos)
        GTEST_SKIP() << "not among ZQ640_FAULT_SCENARIOS";
    if (s.long_ && env("ZQ640_FAULT_LONG") != "1")
        GTEST_SKIP() << "its run takes minutes: ZQ640_FAULT_LONG=1 to walk it";
    std::string why;
    Runner runner(s, target.linked);
    ASSERT_TRUE(runner.makeTemplate(why)) << why;

    // A clean run: the files it leaves, and the calls it makes.
    const RunResult clean = runner.run(Fault{}, Tracing::Count);
    ASSERT_FALSE(clean.outcome.hung) << clean.outcome.err;
    ASSERT_NE(clean.outcome.trace.find(" = "), std::string::npos)
        << "strace traced nothing (is it installed, may it attach to a child's child?):\n" << clean.outcome.err;
    ASSERT_EQ(clean.outcome.signal, 0) << clean.outcome.err;
    ASSERT_TRUE(!target.linked || clean.linked > 0) << "no stored file was there before the run to link";
    // A clean save keeps a linked target one file, with its owner.
    for (const std::string& b : clean.bad)
        if (target.linked)
            ADD_FAILURE() << name << "/clean: " << b;
    // What a clean run must keep (the checks a faulty run makes too).
    if (s.keeps)
        for (const std::string& b : s.keeps(clean.before, clean.after))
            ADD_FAILURE() << name << "/clean: " << b;
    // A clean run that stored nothing would make every fault pass.
    ASSERT_TRUE(!*s.claim || (clean.outcome.out + clean.outcome.err).find(s.claim) != std::string::npos)
        << "a clean run did not say \"" << s.claim << "\":\n" << clean.outcome.out << clean.outcome.err;
    // The calls on the run's own folders, the hand-over's and the
    // scenario's own libraries.
    std::vector<std::string> watched = {clean.root + "/home", clean.root + "/work", handoverFolder()};
    for (const std::string& w : s.alsoWatched)
        watched.push_back(stage() + "/" + w);
    // The device's port: the socket to the simulator.
    if (s.deviceState)
        watched.push_back("UNIX-STREAM");
    const std::map<std::string, std::set<int>> numbers = callNumbers(clean.outcome.trace, watched, s.everyCall);
    std::vector<Fault> faults;
    std::ostringstream table;
    const std::string calls = env("ZQ640_FAULT_CALLS"), kinds = env("ZQ640_FAULT_KINDS");
    for (const auto& [call, ns] : numbers) {
        table << "  " << call << ": " << ns.size() << " calls\n";
        if (!calls.empty() && ("," + calls + ",").find("," + call + ",") == std::string::npos)
            continue;
        for (int n : ns)
            for (const std::string& kind : kindsOf(call))
                for (const bool persistent : {false, true})
                    if (kinds.empty() || ("," + kinds + ",").find("," + kind + ",") != std::string::npos)
                        faults.push_back(Fault{call, kind, n, persistent});
    }
    std::printf("[faultinject] %s: a clean run makes, on its files:\n%s", name.c_str(), table.str().c_str());

    Files files;
    files.before = clean.before;
    files.clean = clean.after;
    const std::string one = env("ZQ640_FAULT_ONLY");
    std::vector<Fault> chosen;
    if (!one.empty()) {
        const size_t slash = one.find('/');
        if (one.substr(0, slash) != name)
            GTEST_SKIP() << "ZQ640_FAULT_ONLY names another scenario";
        std::istringstream in(one.substr(slash + 1));
        Fault f;
        std::string n;
        std::getline(in, f.call, ':');
        std::getline(in, f.kind, ':');
        std::getline(in, n);
        f.n = std::atoi(n.c_str());
        f.persistent = !n.empty() && n.back() == '+';
        chosen.push_back(f);
    } else if (!env("ZQ640_FAULT_WALK").empty()) {
        const std::string way = env("ZQ640_FAULT_WALK");
        for (const Fault& f : faults)
            if (way == "all" || way == (f.persistent ? "persistent" : "transient"))
                chosen.push_back(f);
    } else {
        // One seed for the whole run, each scenario's sample drawn from it.
        static const unsigned seed =
            unsigned(std::stoul(env("ZQ640_FAULT_SEED", std::to_string(std::random_device{}()))));
        std::printf("[faultinject] %s: sample of seed %u (again: ZQ640_FAULT_SEED=%u ctest -L faultinject)\n",
                    name.c_str(), seed, seed);
        std::mt19937 pick(seed ^ unsigned(std::hash<std::string>{}(name)));
        // A linked target's sample is drawn from the calls that write it in
        // place.
        if (target.linked) {
            std::vector<Fault> inPlace;
            for (const Fault& f : faults)
                for (const char* call : {"pread64", "pwrite64", "fallocate", "ftruncate", "fsync"})
                    if (f.call == call)
                        inPlace.push_back(f);
            if (!inPlace.empty())
                faults = inPlace;
        }
        std::shuffle(faults.begin(), faults.end(), pick);
        // K of each way.
        const size_t k = size_t(std::atoi(env("ZQ640_FAULT_SAMPLE", kDefaultSample).c_str()));
        for (const bool persistent : {false, true}) {
            size_t taken = 0;
            for (const Fault& f : faults)
                if (f.persistent == persistent && taken < k) {
                    chosen.push_back(f);
                    ++taken;
                }
        }
    }
    // One share of them: ZQ640_FAULT_SHARD=I/N keeps every Nth from the Ith.
    const std::string shard = env("ZQ640_FAULT_SHARD");
    if (!shard.empty()) {
        const size_t i = size_t(std::atoi(shard.c_str())), n = size_t(std::atoi(shard.c_str() + shard.find('/') + 1));
        std::vector<Fault> share;
        for (size_t k = 0; n > 0 && k < chosen.size(); ++k)
            if (k % n == i)
                share.push_back(chosen[k]);
        chosen = share;
    }
    std::printf("[faultinject] %s: %zu of %zu faults\n", name.c_str(), chosen.size(), faults.size());
    std::fflush(stdout);

    std::mutex lock;
    std::vector<RunResult> results;
    std::atomic<size_t> next{0};
    const int jobs = std::max(1, std::atoi(env("ZQ640_FAULT_JOBS", "2").c_str()));
    const std::string report = env("ZQ640_FAULT_REPORT");
    std::vector<std::thread> workers;
    for (int j = 0; j < jobs; ++j)
        workers.emplace_back([&] {
            for (size_t i; (i = next++) < chosen.size();) {
                RunResult r = runner.run(chosen[i], Tracing::Inject);
                // strace counts per thread: the Nth call of another thread
                // may be the one failed, a pipe of the sanitizer's own, say.
                // Such a run is no finding about the scenario's files.
                std::vector<std::string> onRoot = watched;
                for (std::string& w : onRoot)
                    if (w.compare(0, clean.root.size(), clean.root) == 0)
                        w = r.root + w.substr(clean.root.size());
                // A persistent fault is on target once one of its failed
                // calls is.
                bool onTarget = false;
                std::istringstream failed(r.fault.persistent ? r.outcome.trace : r.outcome.injected);
                for (std::string line; !onTarget && std::getline(failed, line);)
                    onTarget = line.find("(INJECTED)") != std::string::npos &&
                               touchesFiles(line, onRoot, s.everyCall);
                const bool offTarget = !r.outcome.injected.empty() && !onTarget;
                if (offTarget) {
                    std::lock_guard<std::mutex> g(lock);
                    const std::string line = std::string(name) + "/" + r.fault.text() + " off target: " +
                                             r.outcome.injected.substr(0, 160);
                    std::printf("[faultinject] %s\n", line.c_str());
                    if (!report.empty())
                        std::ofstream(report, std::ios::app) << line << "\n";
                    continue;
                }
                Files f = files;
                f.after = r.after;
                f.before = r.before;
                const bool told = toldAnew(s, r.outcome, r.root, clean.outcome, clean.root);
                // The device's port failed, the person was told, and the
                // device kept another value: the file shows the device's.
                if (*s.deviceKey && r.fault.call == "sendto" && told && r.device != clean.device) {
                    const std::string value = r.device.substr(r.device.rfind(' ') + 1);
                    const std::regex line(std::string("(^|\n)") + s.deviceKey + "\t[^\n]*");
                    for (auto& [file, data] : f.clean)
                        data = std::regex_replace(data, line, std::string("$1") + s.deviceKey + "\t" + value);
                }
                for (const std::string& b : findings(s, r.fault, r.outcome, told, f))
                    r.bad.push_back(b);
                // A write the device never took is said (and, where the
                // scenario asks, ends the program with a status other than 0).
                if (r.device != clean.device) {
                    if (!told && !wordsRefused(r.fault, r.outcome) && !beyondFiles(r.fault, r.outcome))
                        r.bad.push_back("the device holds " + r.device.substr(0, 200) + " (a clean run: " +
                                        clean.device.substr(0, 200) + ") and nothing was said");
                    if (s.deviceLostFails && !r.outcome.hung && r.outcome.exitCode == 0 &&
                        !beyondFiles(r.fault, r.outcome))
                        r.bad.push_back("the device holds " + r.device.substr(0, 200) + " (a clean run: " +
                                        clean.device.substr(0, 200) + ") but the program ended with status 0");
                }
                for (const std::string& b : reasonFindings(r.fault, r.outcome, clean.outcome))
                    r.bad.push_back(b);
                if (s.keeps)
                    for (const std::string& b : s.keeps(r.before, r.after))
                        r.bad.push_back(b);
                std::lock_guard<std::mutex> g(lock);
                const std::string status = r.outcome.signal ? std::string("signal ") + strsignal(r.outcome.signal)
                                                            : "status " + std::to_string(r.outcome.exitCode);
                std::string line = std::string(name) + "/" + r.fault.text() + " " +
                                   (r.outcome.injected.empty() ? "(not reached)" : "") + status + ": " +
                                   (r.bad.empty() ? "ok" : "FAILED");
                for (const std::string& b : r.bad)
                    line += "\n    " + b;
                if (!r.bad.empty())
                    line += "\n    failed call: " + r.outcome.injected + "    said: " +
                            (r.outcome.out + r.outcome.err).substr(0, 600);
                std::printf("[faultinject] %s\n", line.c_str());
                std::fflush(stdout);
                if (!report.empty())
                    std::ofstream(report, std::ios::app) << line << "\n";
                results.push_back(std::move(r));
            }
        });
    for (auto& w : workers)
        w.join();
    for (const RunResult& r : results)
        if (!r.bad.empty()) {
            std::string all;
            for (const std::string& b : r.bad)
                all += "\n  " + b;
            // The end of what it said, where a crash tells its cause.
            const std::string& err = r.outcome.err;
            ADD_FAILURE() << name << "/" << r.fault.text() << all << "\n  the end of its error output:\n"
                          << err.substr(err.size() > 1200 ? err.size() - 1200 : 0)
                          << "\n  again: ZQ640_FAULT_ONLY=" << name << "/" << r.fault.text()
                          << " ctest -L faultinject";
        }
}

// A full disk under linked files: each scenario's folder on a small file
// system of its own, filled to fewer free pages than its save takes and
// then a page more each run up to the first that saves. Every run leaves
// each stored file whole under both its names (as it was, or as a clean run
// leaves it), still one file, says the save it could not make and claims
// none.
class FullDisk : public ::testing::TestWithParam<const char*> {};

TEST_P(FullDisk, ASaveThatDoesNotFitLeavesEachLinkedFileWholeUnderBothNamesAndIsSaid)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a file system takes root";
    if (!env("ZQ640_FAULT_WALK").empty() || !env("ZQ640_FAULT_ONLY").empty())
        GTEST_SKIP() << "a walk of faults";
    // This thread's own mount namespace: the programs it starts see the
    // small file systems, nothing outside the test does.
    ASSERT_EQ(0, ::unshare(CLONE_NEWNS)) << std::strerror(errno);
    ASSERT_EQ(0, ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr)) << std::strerror(errno);
    const std::string logs = freshFolder();
    const std::shared_ptr<void> gone(nullptr, [&logs](void*) { removeFolder(logs); });
    {
        const char* const name = GetParam();
        const Scenario* found = nullptr;
        for (const Scenario& s : scenarios())
            found = std::string(s.name) == name ? &s : found;
        ASSERT_TRUE(found);
        const Scenario& s = *found;
        std::string why;
        Runner runner(s, true);
        ASSERT_TRUE(runner.makeTemplate(why)) << why;
        const RunResult clean = runner.run(Fault{}, Tracing::None);
        ASSERT_FALSE(clean.outcome.hung) << clean.outcome.err;
        ASSERT_GT(clean.linked, 0u);
        for (const std::string& b : clean.bad)
            ADD_FAILURE() << "clean: " << b;
        // The pages of the files the run writes: the walk from no free
        // page stops a few past them at the latest.
        long pages = 0;
        for (const auto& [file, data] : clean.after) {
            const auto was = clean.before.find(file);
            if (was == clean.before.end() || was->second != data)
                pages += long((data.size() + 4095) / 4096);
        }
        int failed = 0;
        bool saved = false;
        for (long free = 0; free <= pages + 6 && !saved; ++free) {
            const SmallDisk disk{free, logs};
            const RunResult r = runner.run(Fault{}, Tracing::None, &disk);
            Files f;
            f.before = r.before;
            f.clean = clean.after;
            f.after = r.after;
            const bool told = toldAnew(s, r.outcome, r.root, clean.outcome, clean.root);
            std::vector<std::string> bad = r.bad;
            for (const std::string& b : findings(s, Fault{}, r.outcome, told, f))
                bad.push_back(b);
            saved = true;
            for (const std::string& pattern : s.stored)
                for (const auto& [file, data] : clean.after)
                    if (std::regex_search(file, std::regex(pattern)))
                        saved = saved && r.after.count(file) && r.after.at(file) == data;
            failed += saved ? 0 : 1;
            const std::string words = r.outcome.out + r.outcome.err;
            for (const std::string& b : bad)
                ADD_FAILURE() << free << " pages free: " << b
                              << "\n  said (its end): " << words.substr(words.size() > 1500 ? words.size() - 1500 : 0);
            std::printf("[faultinject] %s on a full disk, %ld pages free: %s\n", name, free,
                        saved ? "saved" : told ? "not saved, said" : "not saved");
            std::fflush(stdout);
        }
        EXPECT_TRUE(saved) << "no run saved: the disk never had room";
        EXPECT_GT(failed, 0) << "no run failed: the disk was never full";
    }
}

INSTANTIATE_TEST_SUITE_P(Files, FullDisk,
                         ::testing::Values("host_save", "host_default_pool", "mixer_settings", "mixer_scene_file"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

// The harness's own judgement of words, on outputs as runs leave them.
TEST(FaultWords, ANewLineInAProgramsWordsTellsThePersonAndTheReasonMustBeTheOneInjected)
{
    const Scenario* host = nullptr;
    for (const Scenario& s : scenarios())
        host = std::string(s.name) == "host_sigterm" ? &s : host;
    ASSERT_TRUE(host);
    Outcome clean;
    clean.err = "stavio-host: alert \"Select the driver?\" [Yes|No] -> No (checked)\n"
                "stavio-host: quitting on SIGTERM\n"
                "stavio-host: /c/work/Song.stv stays as last saved; its unsaved changes are in /c/work/x.stv\n";
    const struct {
        const char* err;
        bool told;
    } cases[] = {
        {"stavio-host: alert \"Some settings did not reach the ZQ640. The panes and the hardware setup now show the "
         "values the interface holds.\" [OK] -> OK\n",
         true},
        {"zq640_extension: settings written to the device were lost; its values are read back\n", true},
        {"zq640 hand-over: cannot use the semaphore \"x\" in \"/h\": No space left on device\n", true},
        // What every run prints, in this run's folder.
        {"stavio-host: alert \"Select the driver?\" [Yes|No] -> No (checked)\nstavio-host: quitting on SIGTERM\n"
         "stavio-host: /r/work/Song.stv stays as last saved; its unsaved changes are in /r/work/x.stv\n",
         false},
    };
    for (const auto& c : cases) {
        Outcome o;
        o.err = c.err;
        EXPECT_EQ(c.told, toldAnew(*host, o, "/r", clean, "/c")) << c.err;
    }

    Fault full{"fallocate", "ENOSPC", 1, false};
    Outcome o;
    o.injected = "fallocate(3</h/.new-sem.x>, 0, 0, 32) = -1 ENOSPC (No space left on device) (INJECTED)\n";
    o.err = "zq640 hand-over: cannot use the semaphore \"x\" in \"/h\": No such file or directory\n";
    EXPECT_EQ(1u, reasonFindings(full, o, Outcome{}).size()) << "another reason than the one injected";
    o.err = "zq640 hand-over: cannot use the semaphore \"x\" in \"/h\": No space left on device\n";
    EXPECT_TRUE(reasonFindings(full, o, Outcome{}).empty());
    o.err = "dodevaz-wav: cannot write out.wav\n";
    EXPECT_TRUE(reasonFindings(full, o, Outcome{}).empty()) << "no reason named";
    o.err = "mixDeck ZQ640: a.conf: No such file or directory\nmixDeck ZQ640: No space left on device\n";
    Outcome cleanSays;
    cleanSays.err = "mixDeck ZQ640: a.conf: No such file or directory\n";
    EXPECT_TRUE(reasonFindings(full, o, cleanSays).empty()) << "what a clean run says too is no reason";
    full.persistent = true;
    o.err = "zq640 hand-over: cannot use the semaphore \"x\" in \"/h\": Permission denied\n";
    EXPECT_EQ(1u, reasonFindings(full, o, Outcome{}).size()) << "persistent faults alike";
}

// A library's loop spinning on a write that took nothing is told from a
// program that writes its own file again after a failure.
TEST(FaultWords, OnlyTheSameWriteTriedAgainInARowIsALoopOnNothing)
{
    const auto trace = [](int n, bool alternate) {
        std::string t;
        for (int i = 0; i < n; ++i)
            t += "17 write(" + std::string(alternate && i % 2 ? "7</h/b.conf>" : "6</h/a.conf.lock>") +
                 ", \"17\\nmixDeck\"..., 93) = 0 (INJECTED)\n";
        return t;
    };
    const Fault persistent{"write", "short", 4, true};
    const struct {
        int writes;
        bool alternate;
        Fault fault;
        bool loop;
    } cases[] = {
        {kSpins, false, persistent, true},
        {kSpins - 1, false, persistent, false},
        {3 * kSpins, true, persistent, false},
        {kSpins, false, Fault{"write", "EIO", 4, true}, false},
        {kSpins, false, Fault{"write", "short", 4, false}, false},
    };
    for (const auto& c : cases) {
        Outcome o;
        o.trace = trace(c.writes, c.alternate);
        EXPECT_EQ(c.loop, retriedForEver(c.fault, o)) << c.writes << " " << c.fault.text();
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, FaultWalk, ::testing::Range(size_t(0), targets().size()),
                         [](const ::testing::TestParamInfo<size_t>& i) { return targets()[i.param].name; });

}  // namespace
}  // namespace faultinject
