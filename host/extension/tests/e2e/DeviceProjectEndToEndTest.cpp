// The staged stavio-host program with the staged extension and a simulated
// ZQ640 of the test's own, driven by the host's script where the action is
// not a window's (starting, saving, reopening) and by the simulator's
// control for the cable: a project saved without a strip reopens without a
// word, and a device unplugged and plugged back gets the project's settings
// and windows again. The device's memory is read from the simulator and its
// traffic checked to settle.
#include "ChildProcess.h"
#include "StagedHostTest.h"
#include "TrafficBudget.h"

#include "ItemIds.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <regex>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <vector>

#include <sys/stat.h>

namespace {

const int kOwnNames = exttest::useOwnHandoverNames("devproject");

const QString kStripTitle = "Ostrel ZQ640 Channel Strip 1-2";
const QString kSetupTitle = "Ostrel ZQ640 Hardware Setup";
// The alert that says writes were lost, as the host logs it.
const char* const kNotReached = "alert \"Some settings did not reach the ZQ640.";

// The interface's driver and a project whose first track ("Audio 1", on the
// first two analog inputs) has its pane.
const char* const kStart = R"(answer-alert 2 checked
select-audio-device "Ostrel ZQ640"
new-project Session
wait-track-pane "Audio 1" 120
)";

class DeviceProject : public exttest::StagedHostTest {
protected:
    DeviceProject() : StagedHostTest("devproject") {}
    void SetUp() override
    {
        (void)kOwnNames;
        StagedHostTest::SetUp();
    }

    // The host without windows running its script, on the simulator's
    // socket unless another is named; false when it did not start.
    bool startHeadless(zqtest::ChildProcess& p, const std::string& script, const std::string& socket = std::string())
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString home = QString::fromStdString(dir.path);
        env.insert("HOME", home);
        env.insert("XDG_CONFIG_HOME", home + "/config");
        env.insert("XDG_DATA_HOME", home + "/data");
        env.insert("XDG_RUNTIME_DIR", home);
        env.insert("ZQ640_DEVSIM_SOCKET", QString::fromStdString(socket.empty() ? sim->socket() : socket));
        // Leaks are checked at its exit (the test's ASAN_OPTIONS), but not
        // those of the system's libraries.
        env.insert("LSAN_OPTIONS", "suppressions=" + qEnvironmentVariable("ZQ640_SOURCE_DIR") +
                                       "/hosts/qpx3host/tests/e2e/lsan-programs.supp");
        // Its log also as it goes, on its error output (see printed()).
        env.insert("STAVIO_VERBOSE", "1");
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::SeparateChannels);
        p.start(program(), scriptArguments(script, false));
        return p.waitForStarted(10000);
    }
    // What it printed once it has ended: its log, which it prints at its
    // end, and its error output without the log's lines as they went (of
    // which live holds what was read before). The test fails unless it
    // ended well, with no leak reported.
    std::string finish(zqtest::ChildProcess& p, std::string live = std::string())
    {
        std::string out;
        while (!p.waitForFinished(200)) {
            out += p.readAllStandardOutput().toStdString();
            live += p.readAllStandardError().toStdString();
        }
        out += p.readAllStandardOutput().toStdString();
        live += p.readAllStandardError().toStdString();
        // The log's lines come in the same order in both; a line of an entry
        // after its first has no prefix.
        std::vector<std::string> logged;
        std::istringstream log(out);
        for (std::string line; std::getline(log, line);)
            logged.push_back(line);
        size_t next = 0;
        bool inEntry = false;
        std::istringstream err(live);
        for (std::string line; std::getline(err, line);) {
            const bool first = line.rfind("stavio-host: ", 0) == 0;
            if (next < logged.size() && (first ? line.substr(13) == logged[next] : inEntry && line == logged[next])) {
                ++next;
                inEntry = true;
                continue;
            }
            inEntry = false;
            if (!first)
                out += line + "\n";
        }
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << out;
        EXPECT_EQ(p.exitCode(), 0) << out;
        EXPECT_EQ(out.find("LeakSanitizer"), std::string::npos) << out;
        return out;
    }
    // The host without windows, its script run to the end: what it printed
    // (its log), empty when it did not start.
    std::string runHeadless(const std::string& script)
    {
        zqtest::ChildProcess p;
        if (!startHeadless(p, script))
            return std::string();
        return finish(p);
    }
    // The start of a script that opens file with the interface's driver,
    // up to the pane of track.
    static std::string openScript(const std::string& file, const std::string& track = "Audio 1")
    {
        return "answer-alert 2 checked\nselect-audio-device \"Ostrel ZQ640\"\nopen-project \"" + file +
               "\"\nwait-track-pane \"" + track + "\" 120\n";
    }
    // Whether the device's values are asked for after the last write the
    // faults took, within timeoutMs.
    bool askedForAfterTheFaults(int timeoutMs)
    {
        return devsim::waitUntil(
            [&] {
                const std::string log = sim->text("log");
                const size_t last = log.rfind("fault: write of");
                return last != std::string::npos && log.find("dump request, type 3", last) != std::string::npos;
            },
            timeoutMs);
    }
    bool windowShown(const QString& title) { return !x->findWindow(title).isEmpty(); }
    // A case's own folder (into folder) holding its project song.stv with
    // text, and the device without the strip.
    void startCase(size_t n, const std::string& text, std::string& folder)
    {
        folder = dir.file("case-" + std::to_string(n));
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        std::ofstream(folder + "/song.stv") << text;
        ASSERT_TRUE(sim->ctl("set " + std::to_string(ChFxInsPostPatch) + " 0 0").ok);
        EXPECT_TRUE(devsim::trafficSettles(*sim));
    }

    // The host opening a case's project (see startCase) up to the pane of
    // track, then, once the test opens recalled, saving it as again.stv in
    // the case's folder and quitting.
    bool startRecall(zqtest::ChildProcess& p, const std::string& folder, const std::string& track,
                     const std::string& recalled)
    {
        return startHeadless(p, openScript(folder + "/song.stv", track) + waitFor(recalled) + "save \"" + folder +
                                    "/again.stv\"\nquit\n");
    }

    // A word from the test that the host's script waits for (wait-file):
    // a path of its own for each wait.
    std::string gate() { return dir.file("go-" + std::to_string(++gates)); }
    static std::string waitFor(const std::string& gate) { return "wait-file \"" + gate + "\" 600\n"; }
    static void open(const std::string& gate) { std::ofstream(gate) << "go\n"; }
    // Whether the host has logged text, from the offset from of what it
    // logged as it went (kept in live), before it ended or the bound passed.
    static bool printed(QProcess& p, std::string& live, const std::string& text, size_t from = 0,
                        int timeoutMs = 120000)
    {
        QElapsedTimer t;
        t.start();
        while (live.find(text, from) == std::string::npos) {
            if (p.state() == QProcess::NotRunning || t.hasExpired(timeoutMs))
                return false;
            p.waitForReadyRead(100);
            live += p.readAllStandardError().toStdString();
        }
        return true;
    }
    static bool reached(QProcess& p, std::string& out, const std::string& gate)
    {
        return printed(p, out, "script: " + waitFor(gate).substr(0, waitFor(gate).size() - 1));
    }
    // The host running before, a wait for the test, then after; the test
    // lets it go on once the script has come to the wait, ready holds and
    // the device's traffic has settled. What it printed, empty when it did
    // not start.
    std::string runSettled(const std::string& before, const std::string& after,
                           const std::function<bool()>& ready = nullptr)
    {
        zqtest::ChildProcess p;
        const std::string go = gate();
        if (!startHeadless(p, before + waitFor(go) + after))
            return std::string();
        std::string out;
        EXPECT_TRUE(reached(p, out, go)) << out;
        if (ready) {
            EXPECT_TRUE(devsim::waitUntil(ready, 60000)) << out;
        }
        EXPECT_TRUE(devsim::trafficSettles(*sim));
        open(go);
        return finish(p, out);
    }
    // A project of the first track with its strip on, saved to file once
    // the device has the strip.
    std::string saveWithStrip(const std::string& file)
    {
        return runSettled(std::string(kStart) + "set-track-pane \"Audio 1\" insertMode 1\n",
                          "save \"" + file + "\"\nquit\n", [&] { return sim->get(ChFxInsPostPatch, 0) != 0; });
    }

private:
    int gates = 0;
};

// A busy loop on every core while it lives. The loops end with the test
// process however it ends (killed at its time bound too), and on their own
// after ten minutes, far more than the case that loads the machine takes.
class CpuHogs {
public:
    CpuHogs()
    {
        for (int i = QThread::idealThreadCount(); i > 0; --i) {
            hogs.emplace_back(new zqtest::ChildProcess);
            hogs.back()->setLifetimeBound(kHogSeconds);
            hogs.back()->start("/bin/sh", {"-c", "while :; do :; done"});
            hogs.back()->waitForStarted(5000);
        }
    }
    ~CpuHogs()
    {
        for (auto& h : hogs) {
            h->kill();
            h->waitForFinished(5000);
        }
    }

private:
    static constexpr unsigned kHogSeconds = 600;
    std::vector<std::unique_ptr<zqtest::ChildProcess>> hogs;
};

// Lines of text holding what.
int linesWith(const std::string& text, const std::string& what)
{
    int n = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        n += line.find(what) != std::string::npos ? 1 : 0;
    return n;
}

} // namespace

// A project saved with the extension and no strip inserted holds the strip
// part of its input bus all zero; opened again, it raises no alert and the
// device keeps no strip on the input.
TEST_F(DeviceProject, AProjectSavedWithoutAStripReopensWithoutAnAlert)
{
    const std::string file = dir.file("session.stv");
    const std::string saved = runHeadless(std::string(kStart) + "save \"" + file + "\"\nquit\n");
    ASSERT_FALSE(saved.empty());
    EXPECT_TRUE(devsim::trafficSettles(*sim));
    const auto set = exttest::readStoredSet(file);
    ASSERT_EQ(set.count("IPOINT0-0"), 1u) << saved;
    ASSERT_EQ(set.at("IPOINT0-0"), "0");
    ASSERT_EQ(set.at("FXATTACK0-0"), "0") << "no strip, nothing captured";

    // Its settings are read as the project becomes active, before its
    // track has a pane.
    const std::string reopened = runHeadless(openScript(file) + "quit\n");
    ASSERT_FALSE(reopened.empty());
    EXPECT_EQ(linesWith(reopened, "cannot take"), 0) << reopened;
    EXPECT_EQ(linesWith(reopened, "project settings:"), 0) << reopened;
    EXPECT_TRUE(devsim::trafficSettles(*sim));
    EXPECT_EQ(sim->get(ChFxInsPostPatch, 0), 0u);
    EXPECT_EQ(sim->get(ChFxInsPrePatch, 0), 0u);
}

// The cable pulled and plugged back while a strip sits on the track's insert
// with its editor and the hardware-setup window open: the device gets the
// project's strip and its values again, and both windows come back.
TEST_F(DeviceProject, APlugBackGivesTheDeviceTheProjectsStripAndWindows)
{
    ASSERT_TRUE(launchWithScript(std::string(kStart) +
                                 "set-track-pane \"Audio 1\" insertMode 1\n"
                                 "set-track-pane \"Audio 1\" editInsert 1\n"
                                 "open-device-menu \"Audio Hardware Setup \"\n"));
    ASSERT_TRUE(devsim::waitUntil([&] { return windowShown(kStripTitle) && windowShown(kSetupTitle); }, 120000))
        << "strip editor " << windowShown(kStripTitle) << ", hardware setup " << windowShown(kSetupTitle);
    EXPECT_TRUE(devsim::trafficSettles(*sim));
    const uint32_t insert = sim->get(ChFxInsPostPatch, 0);
    ASSERT_NE(insert, 0u);
    const uint16_t block = uint16_t(insert - 1);
    // A ratio of the project's own, set on the front panel.
    const uint32_t ratio = sim->get(FxCompRatio, block) == 40 ? 41 : 40;
    ASSERT_TRUE(sim->ctl("set " + std::to_string(FxCompRatio) + " " + std::to_string(block) + " " +
                         std::to_string(ratio))
                    .ok);
    EXPECT_TRUE(devsim::trafficSettles(*sim));

    ASSERT_TRUE(sim->ctl("unplug").ok);
    EXPECT_TRUE(devsim::waitUntil([&] { return !windowShown(kStripTitle) && !windowShown(kSetupTitle); }, 30000))
        << "the windows of a device that is gone stay open";
    ASSERT_TRUE(sim->ctl("plug").ok);

    // Back, the device gets the strip first; a second later the recall takes
    // the inserts off and sends the project's strips and values anew, and a
    // busy host looks quiet in between. The recall ends by opening the
    // project's windows again.
    EXPECT_TRUE(devsim::waitUntil([&] { return windowShown(kStripTitle) && windowShown(kSetupTitle); }, 60000))
        << "strip editor " << windowShown(kStripTitle) << ", hardware setup " << windowShown(kSetupTitle);
    EXPECT_TRUE(devsim::trafficSettles(*sim));
    const uint32_t back = sim->get(ChFxInsPostPatch, 0);
    ASSERT_NE(back, 0u) << "the device came back without the project's strip";
    EXPECT_EQ(sim->get(FxCompRatio, uint16_t(back - 1)), ratio) << "the strip's ratio";
}

// A strip on a track's insert when the host quits: the extension gives the
// device's block back before it lets the device go, so the mixer
// application finds the insert free.
TEST_F(DeviceProject, QuittingGivesTheInsertBack)
{
    const std::string out = runHeadless(std::string(kStart) + "set-track-pane \"Audio 1\" insertMode 1\nquit\n");
    ASSERT_FALSE(out.empty());
    const std::string log = sim->text("log");
    ASSERT_NE(log.find("effect assign, type 0, channel 0"), std::string::npos) << "the strip never went on";
    EXPECT_NE(log.find("effect removal, type 0, channel 0"), std::string::npos);
    EXPECT_EQ(sim->get(ChFxInsPostPatch, 0), 0u);
    EXPECT_TRUE(devsim::trafficSettles(*sim));
}

namespace {

std::string fileText(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The text of a project file with the value of one integer of the set
// changed.
bool setStoredInteger(std::string& text, const std::string& key, const std::string& value)
{
    const std::string head = "i\t" + key + "\t";
    const size_t at = text.find(head);
    if (at == std::string::npos)
        return false;
    const size_t from = at + head.size();
    text.replace(from, text.find('\n', from) - from, value);
    return true;
}

// The text without the line of the track named.
bool dropTrack(std::string& text, const std::string& track)
{
    std::istringstream in(text);
    std::string out;
    bool dropped = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("track\t", 0) == 0 && line.find("\t" + track + "\t") != std::string::npos) {
            dropped = true;
            continue;
        }
        out += line + "\n";
    }
    text = out;
    return dropped;
}

} // namespace

// A project whose second input ("Audio 2", on ADAT A In 7/8) finds no
// channel when it is opened: the device at 96 kHz, where those ports do not
// exist, or a project without that track. "Audio 1" still gets its strip
// with every stored value. The user is told which input of a track found no
// channel, and the next save keeps it whole; the input of no track is kept
// whole too, as stored, without a word.
TEST_F(DeviceProject, AnInputWithoutItsChannelCostsTheOthersNothing)
{
    const std::string saved = dir.file("two.stv");
    const std::string out = runSettled(
        "answer-alert 2 checked\nselect-audio-device \"Ostrel ZQ640\"\nnew-project Session\n"
        "add-track in \"Audio 2\" \"ZQ640 ADAT A In 7\" \"ZQ640 ADAT A In 8\"\n"
        "wait-track-pane \"Audio 1\" 120\nwait-track-pane \"Audio 2\" 120\n"
        "set-track-pane \"Audio 1\" insertMode 1\nset-track-pane \"Audio 2\" reverbSend 55\n",
        "save \"" + saved + "\"\nquit\n", [&] { return sim->get(ChFxInsPostPatch, 0) != 0; });
    ASSERT_FALSE(out.empty());
    EXPECT_TRUE(devsim::trafficSettles(*sim));
    {
        const auto set = exttest::readStoredSet(saved);
        ASSERT_EQ(set.count("PNNUMS0"), 1u) << out;
        ASSERT_EQ(set.at("PNNUMS0"), "2") << out;
        ASSERT_EQ(set.at("IPOINT0-0"), "1") << out;
        ASSERT_EQ(set.at("RSEND0-1"), "55") << out;
    }
    // The strip's attack and ratio of the project's own.
    std::string text = fileText(saved);
    ASSERT_TRUE(setStoredInteger(text, "FXATTACK0-0", "184"));
    ASSERT_TRUE(setStoredInteger(text, "FXRATIO0-0", "30"));

    const struct {
        const char* what;
        bool highRate;     // the device at 96 kHz
        bool dropTrack;    // the project without the track "Audio 2"
    } cases[] = {
        {"the ADAT ports gone at 96 kHz", true, false},
        {"a bus more than the host has channels", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string project = text;
        if (c.dropTrack) {
            ASSERT_TRUE(dropTrack(project, "Audio 2"));
        }
        const std::string file = dir.file("opened.stv");
        const std::string again = dir.file("again.stv");
        std::ofstream(file) << project;
        std::remove(again.c_str());
        // Another strip on the device meanwhile.
        ASSERT_TRUE(sim->ctl(std::string("rate ") + (c.highRate ? "96000" : "44100")).ok);
        for (uint16_t b = 0; b < 8; ++b) {
            ASSERT_TRUE(sim->ctl("set " + std::to_string(FxCompAttack) + " " + std::to_string(b) + " 100").ok);
            ASSERT_TRUE(sim->ctl("set " + std::to_string(FxCompRatio) + " " + std::to_string(b) + " 2").ok);
        }
        EXPECT_TRUE(devsim::trafficSettles(*sim));

        zqtest::ChildProcess host;
        const std::string recalled = gate();
        ASSERT_TRUE(startHeadless(host, openScript(file) + waitFor(recalled) + "save \"" + again + "\"\nquit\n"));
        uint32_t insert = 0;
        EXPECT_TRUE(devsim::waitUntil(
            [&] {
                insert = sim->get(ChFxInsPostPatch, 0);
                return insert != 0 && sim->get(FxCompAttack, uint16_t(insert - 1)) == 184;
            },
            60000))
            << "insert " << insert;
        EXPECT_TRUE(devsim::trafficSettles(*sim));
        insert = sim->get(ChFxInsPostPatch, 0);
        EXPECT_NE(insert, 0u) << "no strip on \"Audio 1\"";
        if (insert != 0) {
            EXPECT_EQ(sim->get(FxCompAttack, uint16_t(insert - 1)), 184u);
            EXPECT_EQ(sim->get(FxCompRatio, uint16_t(insert - 1)), 30u);
        }
        open(recalled);
        const std::string log = finish(host);
        const int told = c.dropTrack ? 0 : 1;
        EXPECT_EQ(linesWith(log, "alert \"These inputs of the project found no input channel"), told) << log;
        EXPECT_EQ(linesWith(log, "\"Audio 2\" (ZQ640 ADAT A In 7, ZQ640 ADAT A In 8)"), 2 * told) << log;

        // Saved again: "Audio 1" with its strip, "Audio 2" as it was.
        const auto set = exttest::readStoredSet(again);
        ASSERT_EQ(set.count("PNNUMS0"), 1u) << log;
        EXPECT_EQ(set.at("PNNUMS0"), "2");
        EXPECT_EQ(set.at("FXATTACK0-0"), "184");
        EXPECT_EQ(set.at("FXRATIO0-0"), "30");
        EXPECT_EQ(set.at("IBSNAME01"), "Audio 2");
        EXPECT_EQ(set.at("PNAME01 0"), "ZQ640 ADAT A In 7");
        EXPECT_EQ(set.at("PNAME01 1"), "ZQ640 ADAT A In 8");
        EXPECT_EQ(set.at("RSEND0-1"), "55");
    }
}

// A new project made while another's panes are installed (File > New): the
// interface's defaults go out after the panes, and the stereo track's
// channels stay paired, so its strip goes on both.
TEST_F(DeviceProject, ANewProjectsStereoTrackIsPairedOnTheDevice)
{
    zqtest::ChildProcess host;
    const std::string first = gate(), second = gate(), checked = gate();
    ASSERT_TRUE(startHeadless(host, "answer-alert 2 checked\nselect-audio-device \"Ostrel ZQ640\"\n"
                                    "new-project First\nwait-track-pane \"Audio 1\" 120\n" +
                                        waitFor(first) + "new-project Session\nwait-track-pane \"Audio 1\" 120\n" +
                                        waitFor(second) + "set-track-pane \"Audio 1\" insertMode 1\n" +
                                        waitFor(checked) + "quit\n"));
    // Each project settled on the device before the next step.
    std::string out;
    for (const std::string& go : {first, second}) {
        EXPECT_TRUE(reached(host, out, go)) << out;
        EXPECT_TRUE(devsim::trafficSettles(*sim));
        open(go);
    }
    EXPECT_TRUE(devsim::waitUntil([&] { return sim->get(ChFxInsPostPatch, 0) != 0; }, 60000));
    EXPECT_TRUE(devsim::trafficSettles(*sim));
    const uint32_t insert = sim->get(ChFxInsPostPatch, 0);
    EXPECT_NE(insert, 0u);
    EXPECT_EQ(sim->get(ChPairOnf, 0), 1u);
    EXPECT_NE(sim->get(ChFxInsPostPatch, 1), 0u) << "the strip on the second channel of the pair";
    open(checked);
    finish(host, out);
}

// Projects that the reader tidies (a track without a stored input, a spot
// table cut short, a mistyped input count): opened with a strip recalled
// and left alone, then SIGTERM. Nothing was edited: no copy of unsaved
// changes is written, and the project file stays byte for byte.
TEST_F(DeviceProject, AProjectOpenedAndLeftAloneLeavesNoCopyOnSigterm)
{
    const std::string saved = dir.file("song.stv");
    ASSERT_FALSE(saveWithStrip(saved).empty());
    EXPECT_TRUE(devsim::trafficSettles(*sim));
    const std::string whole = fileText(saved);
    auto replaced = [&whole](const std::string& head, const std::string& line) {
        std::string text = whole;
        const size_t at = text.find(head);
        if (at != std::string::npos)
            text.replace(at, text.find('\n', at) - at, line);
        return text;
    };
    const std::string track = whole.substr(whole.find("track\tin\t"), whole.find('\n', whole.find("track\tin\t")) -
                                                                           whole.find("track\tin\t"));
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"a track without a stored input", replaced("track\tin\t", track + "\ntrack\tin\tVox\tZQ640 Analog In 5")},
        {"a spot table cut short", replaced("b\tMORPHPRST00\t", "b\tMORPHPRST00\t46424c44")},
        {"a mistyped input count", replaced("i\tPNNUMS0\t", "s\tPNNUMS0\tx")},
    };
    // The recall's own writes are no edit however late they come back.
    CpuHogs hogs;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.text, whole);
        std::string folder;
        ASSERT_NO_FATAL_FAILURE(startCase(size_t(&c - cases), c.text, folder));
        const std::string file = folder + "/song.stv";

        zqtest::ChildProcess host;
        ASSERT_TRUE(startHeadless(host, openScript(file) + waitFor(gate())));
        // Recalled (the stored strip, whatever the count says), settled, and
        // past the edit checks that follow a recall.
        EXPECT_TRUE(devsim::waitUntil([&] { return sim->get(ChFxInsPostPatch, 0) != 0; }, 60000));
        EXPECT_TRUE(devsim::trafficSettles(*sim));
        QThread::msleep(6000);
        ::kill(pid_t(host.processId()), SIGTERM);
        const std::string out = finish(host);
        EXPECT_EQ(out.find("unsaved changes"), std::string::npos) << out;
        QDir entries(QString::fromStdString(folder));
        EXPECT_EQ(entries.entryList(QDir::Files).size(), 1) << out;
        EXPECT_EQ(fileText(file), c.text);
    }
}

// A project holding a reverb time of 23, opened: the reverb time turned on
// the front panel a second after the recall has given the device 23 is an
// edit, and SIGTERM writes it into a copy of unsaved changes.
TEST_F(DeviceProject, AnEditRightAfterTheRecallIsKeptInACopyOnSigterm)
{
    const std::string saved = dir.file("song.stv");
    ASSERT_FALSE(runSettled(kStart, "save \"" + saved + "\"\nquit\n").empty());
    std::string text = fileText(saved);
    // A diffusion of 7 is the project's only: the recall has reached the
    // device once it holds it.
    for (const auto& entry : {std::make_pair("RTIME0", "23"), std::make_pair("RVDIFF0", "7")}) {
        const size_t at = text.find(std::string("i\t") + entry.first + "\t");
        ASSERT_NE(at, std::string::npos) << text;
        text.replace(at, text.find('\n', at) - at, std::string("i\t") + entry.first + "\t" + entry.second);
    }
    const std::string folder = dir.file("kept");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string file = folder + "/kept.stv";
    std::ofstream(file) << text;
    ASSERT_TRUE(sim->ctl("set " + std::to_string(FxRevDiff) + " 0 3").ok);
    EXPECT_TRUE(devsim::trafficSettles(*sim));

    zqtest::ChildProcess host;
    ASSERT_TRUE(startHeadless(host, openScript(file) + waitFor(gate())));
    const bool recalled = devsim::waitUntil([&] { return sim->get(FxRevDiff, 0) == 7; }, 60000);
    if (!recalled)
        ::kill(pid_t(host.processId()), SIGTERM);
    ASSERT_TRUE(recalled) << finish(host) << sim->text("log");
    EXPECT_EQ(sim->get(FxRevTime, 0), 23u);
    QThread::msleep(1000);
    ASSERT_TRUE(sim->ctl("set " + std::to_string(FxRevTime) + " 0 40").ok);
    QThread::msleep(4000);
    ::kill(pid_t(host.processId()), SIGTERM);
    const std::string out = finish(host);
    EXPECT_NE(out.find("unsaved changes"), std::string::npos) << out << sim->text("log");
    const std::string copy = folder + "/kept (unsaved changes).stv";
    EXPECT_EQ(exttest::readStoredSet(copy)["RTIME0"], "40") << out;
    EXPECT_EQ(fileText(file), text);
}

// The cable pulled, Tracks > Remove Track "Audio 1" (the script's
// remove-track, the menu's own call), the cable back: nothing names the
// removed track, and the project saved then holds no input of it.
TEST_F(DeviceProject, ATrackRemovedWhileTheDeviceIsAwayLeavesNothingBehind)
{
    const std::string before = dir.file("before.stv");
    const std::string away = dir.file("away.stv");
    const std::string after = dir.file("after.stv");
    zqtest::ChildProcess host;
    const std::string gone = gate(), back = gate();
    ASSERT_TRUE(startHeadless(host, std::string(kStart) + "save \"" + before + "\"\n" + waitFor(gone) +
                                        "remove-track in \"Audio 1\"\nsave \"" + away + "\"\n" +
                                        "add-track in \"Vox\" \"ZQ640 Analog In 5\"\n"
                                        "wait-track-pane \"Vox\" 120\n" + waitFor(back) + "save \"" + after +
                                        "\"\nquit\n"));
    auto exists = [](const std::string& path) {
        struct stat st;
        return ::stat(path.c_str(), &st) == 0;
    };
    // The track goes once the host has seen the device go (its menu entry
    // taken away), and the project is saved once the device is back with
    // its entry and has settled.
    std::string out;
    EXPECT_TRUE(reached(host, out, gone)) << out;
    EXPECT_TRUE(exists(before));
    ASSERT_TRUE(sim->ctl("unplug").ok);
    EXPECT_TRUE(printed(host, out, "device menu - ")) << out;
    open(gone);
    EXPECT_TRUE(devsim::waitUntil([&] { return exists(away); }, 60000));
    const size_t plugged = out.size();
    ASSERT_TRUE(sim->ctl("plug").ok);
    EXPECT_TRUE(reached(host, out, back)) << out;
    EXPECT_TRUE(printed(host, out, "device menu + ", plugged)) << out;
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the recall";
    open(back);
    out = finish(host, out);
    EXPECT_TRUE(devsim::trafficSettles(*sim));
    EXPECT_NE(exttest::readStoredSet(before)["IBSNAME00"], "") << out;
    EXPECT_EQ(linesWith(out, "found no input channel"), 0) << out;
    EXPECT_EQ(linesWith(out, "alert \"These inputs"), 0) << out;
    const std::string text = fileText(after);
    EXPECT_EQ(text.find("Audio 1"), std::string::npos) << text;
    auto set = exttest::readStoredSet(after);
    EXPECT_EQ(set["PNNUMS0"], "1") << text;
    EXPECT_EQ(set["IBSNAME00"], "Vox");
    EXPECT_EQ(set["PNAME00 0"], "ZQ640 Analog In 5");
    // The device: the removed track's inputs are neutral, Vox's input has
    // its pane's pairing.
    EXPECT_EQ(sim->get(ChFxInsPostPatch, 0), 0u);
    EXPECT_EQ(sim->get(ChPairOnf, 4), 0u);
}

// A stereo input on ADAT ports that the device does not have at 96 kHz: the
// rate goes to 96 kHz, back to 48 kHz and to 96 kHz again while the host
// runs. Every save holds the input with its settings, and the saves at
// 96 kHz are the same byte for byte.
TEST_F(DeviceProject, AnInputKeepsItsSettingsWhileItsPortsComeAndGo)
{
    ASSERT_TRUE(sim->ctl("rate 48000").ok);
    std::vector<std::string> files;
    for (int i = 0; i < 4; ++i)
        files.push_back(dir.file("rate" + std::to_string(i) + ".stv"));
    zqtest::ChildProcess host;
    std::vector<std::string> settled;
    for (int i = 0; i < 4; ++i)
        settled.push_back(gate());
    ASSERT_TRUE(startHeadless(host, std::string(kStart) +
                                        "add-track in \"Audio 2\" \"ZQ640 ADAT A In 7\" \"ZQ640 ADAT A In 8\"\n"
                                        "wait-track-pane \"Audio 2\" 120\n"
                                        "set-track-pane \"Audio 2\" reverbSend 55\n" +
                                        waitFor(settled[0]) + "save \"" + files[0] + "\"\n" + waitFor(settled[1]) +
                                        "save \"" + files[1] + "\"\nwait-track-pane \"Audio 2\" 120\n" +
                                        waitFor(settled[2]) + "save \"" + files[2] + "\"\n" + waitFor(settled[3]) +
                                        "save \"" + files[3] + "\"\nquit\n"));
    auto exists = [](const std::string& path) {
        struct stat st;
        return ::stat(path.c_str(), &st) == 0;
    };
    std::string out;
    EXPECT_TRUE(reached(host, out, settled[0])) << out;
    EXPECT_TRUE(devsim::trafficSettles(*sim));
    open(settled[0]);
    // Each save once the host has taken the new rate (and, back at 48 kHz,
    // given the input its settings again) and the device has settled.
    const char* const rates[] = {"96000", "48000", "96000"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(devsim::waitUntil([&] { return exists(files[size_t(i)]); }, 120000)) << i;
        const size_t from = out.size();
        ASSERT_TRUE(sim->ctl(std::string("rate ") + rates[i]).ok);
        EXPECT_TRUE(reached(host, out, settled[size_t(i) + 1])) << out;
        EXPECT_TRUE(printed(host, out, std::string("sample rate ") + rates[i] + " Hz, the device's", from)) << out;
        if (i == 1)
            printed(host, out, "\"Audio 2\" has its ports again", from);
        EXPECT_TRUE(devsim::trafficSettles(*sim));
        open(settled[size_t(i) + 1]);
    }
    out = finish(host, out);
    EXPECT_TRUE(devsim::trafficSettles(*sim));
    for (const std::string& f : files) {
        auto set = exttest::readStoredSet(f);
        EXPECT_EQ(set["PNNUMS0"], "2") << f << "\n" << out;
        EXPECT_EQ(set["IBSNAME01"], "Audio 2") << f;
        EXPECT_EQ(set["PNAME01 0"], "ZQ640 ADAT A In 7") << f;
        EXPECT_EQ(set["RSEND0-1"], "55") << f;
    }
    EXPECT_EQ(fileText(files[3]), fileText(files[1]));
    // At 48 kHz in between, the input got its settings again.
    EXPECT_NE(out.find("\"Audio 2\" has its ports again"), std::string::npos) << out;
}

// "Audio 1" (In 1+2) moved to In 3+4 and back through the script's
// assign-ports (the Move Track dialog's call): inputs 3 and 4 are unpaired
// again, as before the track took them.
TEST_F(DeviceProject, AStereoTrackMovedAwayAndBackGivesItsInputsPairingBack)
{
    ASSERT_EQ(sim->get(ChPairOnf, 2), 0u);
    zqtest::ChildProcess host;
    const std::string moved = gate(), back = gate();
    ASSERT_TRUE(startHeadless(host, std::string(kStart) +
                                        "assign-ports in \"Audio 1\" \"ZQ640 Analog In 3\" \"ZQ640 Analog In 4\"\n"
                                        "wait-track-pane \"Audio 1\" 60\n" + waitFor(moved) +
                                        "assign-ports in \"Audio 1\" \"ZQ640 Analog In 1\" \"ZQ640 Analog In 2\"\n"
                                        "wait-track-pane \"Audio 1\" 60\n" + waitFor(back) + "quit\n"));
    // Each move once the one before has settled on the device.
    std::string out;
    EXPECT_TRUE(reached(host, out, moved)) << out;
    EXPECT_TRUE(devsim::waitUntil([&] { return sim->get(ChPairOnf, 2) != 0; }, 60000));
    EXPECT_TRUE(devsim::trafficSettles(*sim));
    open(moved);
    EXPECT_TRUE(reached(host, out, back)) << out;
    EXPECT_TRUE(devsim::trafficSettles(*sim));
    open(back);
    out = finish(host, out);
    EXPECT_TRUE(devsim::trafficSettles(*sim));
    const std::string log = sim->text("log");
    EXPECT_NE(log.find("set 0/2=1"), std::string::npos) << "the track was never on inputs 3 and 4";
    EXPECT_EQ(sim->get(ChPairOnf, 2), 0u) << out;
    EXPECT_EQ(sim->get(ChPairOnf, 3), 0u);
}

// A one-input project with its strip, an entry of its set missing or
// mistyped, opened directly and saved once it has settled: the entries the
// reader cannot take are said in one alert, nothing the file holds is taken
// away, the stored strip reaches the device unless its insert point is what
// was not taken, and the file saved is the one opened, byte for byte (a key
// of a later version included).
TEST_F(DeviceProject, WhatTheReaderCannotTakeIsSavedAsTheFileHeldIt)
{
    const std::string saved = dir.file("song.stv");
    ASSERT_FALSE(saveWithStrip(saved).empty());
    const std::string whole = fileText(saved);
    ASSERT_NE(whole.find("i\tIPOINT0-0\t1\n"), std::string::npos) << whole;
    // The device's diffusion other than the project's before each case: the
    // recall has reached the device once it holds the project's.
    const uint32_t diffusion = uint32_t(std::stoul(exttest::readStoredSet(saved).at("RVDIFF0")));
    const uint32_t other = diffusion == 3 ? 4 : 3;
    // The text with the line of the set that starts with head replaced
    // (empty: deleted), or a line added after it (head ending in a newline).
    auto edited = [&whole](const std::string& head, const std::string& line) {
        std::string text = whole;
        const size_t at = text.find("\t" + head);
        if (at == std::string::npos)
            return std::string();
        const size_t start = text.rfind('\n', at) + 1;
        const size_t end = text.find('\n', at) + 1;
        if (line.empty())
            text.erase(start, end - start);
        else if (line[0] == '+')
            text.insert(end, text.substr(start, text.find_first_not_of(' ', start) - start) + line.substr(1) + "\n");
        else
            text.replace(start, end - start, text.substr(start, text.find_first_not_of(' ', start) - start) + line + "\n");
        return text;
    };
    const struct {
        const char* what;
        std::string text;
        bool alert;
        bool strip;  // the stored strip reaches the device
    } cases[] = {
        {"nothing", whole, false, true},
        {"a key of a later version", edited("MORPHPRST00\t", "+i\tFUTUREKEY0\t5"), false, true},
        {"a nested list of a later version",
         edited("MORPHPRST00\t", "+object\tNESTED\n      i\tinner\t1\n    end"), false, true},
        {"the input count as text", edited("PNNUMS0\t", "s\tPNNUMS0\tx"), true, true},
        {"the input count out of range", edited("PNNUMS0\t", "i\tPNNUMS0\t99999999999"), true, true},
        {"the input count deleted", edited("PNNUMS0\t", ""), true, true},
        {"the section count as text", edited("NUMS\t", "s\tNUMS\tx"), true, true},
        {"the section count 0", edited("NUMS\t", "i\tNUMS\t0"), true, true},
        {"the section count deleted", edited("NUMS\t", ""), true, true},
        {"the port count as text", edited("PNUMS0-0\t", "s\tPNUMS0-0\tx"), true, true},
        {"the port count out of range", edited("PNUMS0-0\t", "i\tPNUMS0-0\t3"), true, true},
        {"the port count below its port names", edited("PNUMS0-0\t", "i\tPNUMS0-0\t1"), true, true},
        {"the port count deleted", edited("PNUMS0-0\t", ""), true, true},
        {"an insert point out of range", edited("IPOINT0-0\t", "i\tIPOINT0-0\t9"), true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.text.empty());
        std::string folder;
        ASSERT_NO_FATAL_FAILURE(startCase(size_t(&c - cases), c.text, folder));
        ASSERT_TRUE(sim->ctl("set " + std::to_string(FxRevDiff) + " 0 " + std::to_string(other)).ok);
        EXPECT_TRUE(devsim::trafficSettles(*sim));
        zqtest::ChildProcess host;
        const std::string recalled = gate();
        ASSERT_TRUE(startRecall(host, folder, "Audio 1", recalled));
        // Saved once the recall has reached the device and settled.
        EXPECT_TRUE(devsim::waitUntil(
            [&] { return sim->get(FxRevDiff, 0) == diffusion && (sim->get(ChFxInsPostPatch, 0) != 0) == c.strip; },
            120000));
        EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the recall";
        EXPECT_EQ(sim->get(ChFxInsPostPatch, 0) != 0, c.strip);
        open(recalled);
        const std::string out = finish(host);
        EXPECT_EQ(linesWith(out, "alert \""), c.alert ? 1 : 0) << out;
        EXPECT_EQ(linesWith(out, "alert \"This project's hardware settings"), c.alert ? 1 : 0) << out;
        EXPECT_EQ(fileText(folder + "/again.stv"), c.text);
    }
}

// A track's name, its stored input's name and a spot table's name with
// bytes that are no UTF-8: written back as U+FFFD, all three alike.
TEST_F(DeviceProject, MalformedTextIsWrittenBackAsU_FFFD)
{
    const std::string saved = dir.file("song.stv");
    ASSERT_FALSE(saveWithStrip(saved).empty());
    std::string text = fileText(saved);
    const std::string bad = "Au\xFF" "dio 1";
    const std::string good = "Au\xEF\xBF\xBD" "dio 1";
    auto replaceLine = [&text](const std::string& head, const std::string& line) {
        const size_t at = text.find(head);
        if (at == std::string::npos)
            return false;
        text.replace(at, text.find('\n', at) - at, line);
        return true;
    };
    ASSERT_TRUE(replaceLine("track\tin\tAudio 1\t", "track\tin\t" + bad + "\tZQ640 Analog In 1\tZQ640 Analog In 2"));
    ASSERT_TRUE(replaceLine("    s\tIBSNAME00\t", "    s\tIBSNAME00\t" + bad));
    ASSERT_TRUE(replaceLine("    s\tMORPHTBL00\t", "    s\tMORPHTBL00\tSpot\xFE"));
    const std::string file = dir.file("bytes.stv");
    const std::string again = dir.file("again.stv");
    std::ofstream(file) << text;
    zqtest::ChildProcess host;
    const std::string recalled = gate();
    ASSERT_TRUE(startHeadless(host, openScript(file, good) + waitFor(recalled) + "save \"" + again + "\"\nquit\n"));
    // Saved once the recall has given the device the stored strip and settled.
    EXPECT_TRUE(devsim::waitUntil([&] { return sim->get(ChFxInsPostPatch, 0) != 0; }, 120000));
    EXPECT_TRUE(devsim::trafficSettles(*sim));
    EXPECT_NE(sim->get(ChFxInsPostPatch, 0), 0u) << "the stored input found its track";
    open(recalled);
    const std::string out = finish(host);
    EXPECT_TRUE(devsim::trafficSettles(*sim));
    const std::string written = fileText(again);
    EXPECT_NE(written.find("\ntrack\tin\t" + good + "\tZQ640 Analog In 1\tZQ640 Analog In 2\n"), std::string::npos)
        << written;
    auto set = exttest::readStoredSet(again);
    EXPECT_EQ(set["IBSNAME00"], good);
    EXPECT_EQ(set["MORPHTBL00"], "Spot\xEF\xBF\xBD");
    EXPECT_EQ(written.find('\xFF'), std::string::npos);
    EXPECT_EQ(written.find('\xFE'), std::string::npos);
}

namespace {

// The lines of a project's set in text.
std::vector<std::string> setLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (!inside) {
            inside = line == "  object\tZ640";
            continue;
        }
        if (line == "  end")
            break;
        lines.push_back(line);
    }
    return lines;
}

// The line with what follows the first group of pattern (up to its second
// group, if any) replaced by text.
std::string replaced(const std::string& line, const std::regex& pattern, const std::string& text)
{
    std::smatch m;
    if (!std::regex_search(line, m, pattern))
        return line;
    const size_t from = size_t(m.position(1) + m.length(1));
    const size_t to = m.size() > 2 && m[2].matched ? size_t(m.position(2)) : line.size();
    return line.substr(0, from) + text + line.substr(to);
}

// The text with the set's entries of input from stored as input to.
std::string movedInput(const std::string& text, int from, int to)
{
    const std::string f = std::to_string(from), t = std::to_string(to);
    const std::regex indexed("^(    [a-z]+\t(?:IBSNAME|MORPHTBL|MORPHPRST|PNAME)0)" + f + "([\t ])");
    const std::regex sub("^(    [a-z]+\t(?!RTNLVL|REVSND|MSTLVL|HWPHONE)[A-Z]+0-)" + f + "(\t)");
    std::string out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        line = replaced(line, indexed, t);
        line = replaced(line, sub, t);
        out += line + "\n";
    }
    return out;
}

// The text with the line of the set that starts with head (after its
// indent) replaced.
std::string withLine(std::string text, const std::string& head, const std::string& line)
{
    const size_t at = text.find("\n    " + head);
    if (at == std::string::npos)
        return std::string();
    text.replace(at + 5, text.find('\n', at + 1) - at - 5, line);
    return text;
}

} // namespace

// Inputs 0, 1 and 3 (no 2): every stored input is read, the one after the
// gap ("Audio 4" on Analog In 5 with its send) reaches its channel, and the
// save keeps it with all it holds, under the index it was read from: the
// file saved is the one opened. Counted 3 nothing is said; counted 2 the
// count is, and written back as read.
TEST_F(DeviceProject, InputsAfterAGapInTheirIndicesAreReadAndSaved)
{
    const std::string saved = dir.file("song.stv");
    ASSERT_FALSE(runSettled(std::string(kStart) +
                                "add-track in \"Audio 2\" \"ZQ640 Analog In 3\"\n"
                                "add-track in \"Audio 4\" \"ZQ640 Analog In 5\"\n"
                                "wait-track-pane \"Audio 4\" 120\nset-track-pane \"Audio 4\" reverbSend 8\n",
                            "save \"" + saved + "\"\nquit\n", [&] { return sim->get(ChSendFxBusLevel, 4) == 8; })
                     .empty());
    const std::string whole = fileText(saved);
    auto set = exttest::readStoredSet(saved);
    ASSERT_EQ(set["PNNUMS0"], "3") << whole;
    ASSERT_EQ(set["IBSNAME02"], "Audio 4");
    ASSERT_EQ(set["RSEND0-2"], "8");
    const std::string gap = movedInput(whole, 2, 3);
    ASSERT_EQ(exttest::readStoredSet(saved).size(), setLines(gap).size());
    ASSERT_NE(gap.find("    i\tRSEND0-3\t8\n"), std::string::npos) << gap;
    ASSERT_EQ(gap.find("RSEND0-2\t"), std::string::npos) << gap;
    for (const char* count : {"3", "2"}) {
        SCOPED_TRACE(count);
        const std::string text = withLine(gap, "i\tPNNUMS0\t", std::string("i\tPNNUMS0\t") + count);
        ASSERT_FALSE(text.empty());
        std::string folder;
        ASSERT_NO_FATAL_FAILURE(startCase(size_t(count[0]), text, folder));
        ASSERT_TRUE(sim->ctl("set " + std::to_string(ChSendFxBusLevel) + " 4 0").ok);
        EXPECT_TRUE(devsim::trafficSettles(*sim));
        zqtest::ChildProcess host;
        const std::string recalled = gate();
        ASSERT_TRUE(startRecall(host, folder, "Audio 4", recalled));
        EXPECT_TRUE(devsim::waitUntil([&] { return sim->get(ChSendFxBusLevel, 4) == 8; }, 120000))
            << "the input after the gap reaches its channel";
        EXPECT_TRUE(devsim::trafficSettles(*sim));
        open(recalled);
        const std::string out = finish(host);
        const bool counted = std::string(count) == "3";
        EXPECT_EQ(linesWith(out, "alert \""), counted ? 0 : 1) << out;
        EXPECT_EQ(linesWith(out, "\"PNNUMS0\" does not count its 3 stored inputs"), counted ? 0 : 2) << out;
        EXPECT_EQ(fileText(folder + "/again.stv"), text);
    }
}

// Crafted sets opened, recalled and saved untouched: the file saved is the
// one opened, byte for byte. Inputs stored at 0, 2 and 5 keep their
// indices; an entry of no input, a key stored twice and an input after a
// gap whose entry is mistyped are kept as the file holds them and said.
TEST_F(DeviceProject, ACraftedSetIsSavedAsOpened)
{
    const std::string saved = dir.file("song.stv");
    ASSERT_FALSE(runSettled(std::string(kStart) +
                                "set-track-pane \"Audio 1\" insertMode 1\n"
                                "add-track in \"Audio 2\" \"ZQ640 Analog In 3\"\n"
                                "add-track in \"Audio 3\" \"ZQ640 Analog In 5\"\n"
                                "wait-track-pane \"Audio 3\" 120\nset-track-pane \"Audio 3\" reverbSend 8\n",
                            "save \"" + saved + "\"\nquit\n",
                            [&] { return sim->get(ChFxInsPostPatch, 0) != 0 && sim->get(ChSendFxBusLevel, 4) == 8; })
                     .empty());
    const std::string whole = fileText(saved);
    ASSERT_EQ(exttest::readStoredSet(saved)["PNNUMS0"], "3") << whole;
    ASSERT_NE(whole.find("    i\tRSEND0-2\t8\n"), std::string::npos) << whole;
    const std::string gaps = movedInput(movedInput(whole, 2, 5), 1, 2);
    ASSERT_NE(gaps.find("    i\tRSEND0-5\t8\n"), std::string::npos) << gaps;
    ASSERT_NE(gaps.find("    s\tIBSNAME02\tAudio 2\n"), std::string::npos) << gaps;
    // A line added after the line of the set that starts with head.
    auto after = [](const std::string& text, const std::string& head, const std::string& line) {
        const size_t at = text.find("\n    " + head);
        if (at == std::string::npos)
            return std::string();
        std::string out = text;
        out.insert(text.find('\n', at + 1) + 1, "    " + line + "\n");
        return out;
    };
    const struct {
        const char* what;
        std::string text;
        const char* said;  // in the alert; null: none
        bool send;         // the send of the input on Analog In 5 reaches it
    } cases[] = {
        {"inputs at 0, 2 and 5", gaps, nullptr, true},
        {"inputs at 0, 2 and 5 and an entry of no input",
         after(gaps, "i\tFXATTACK0-0\t", "i\tFXATTACK0-1\t77"),
         "\"FXATTACK0-1\" belongs to nothing this version reads; kept in the project as stored", true},
        {"a reverb time stored twice", after(whole, "i\tRTIME0\t", "i\tRTIME0\t24"),
         "\"RTIME0\" is stored more than once; the first entry is read, the others are kept in the project as "
         "stored",
         true},
        {"an input's send stored twice", after(whole, "i\tRSEND0-0\t", "i\tRSEND0-0\t20"),
         "\"RSEND0-0\" is stored more than once", true},
        {"a mistyped entry of an input after a gap",
         withLine(movedInput(whole, 2, 3), "i\tRSEND0-3\t", "s\tRSEND0-3\teight"),
         "\"RSEND0-3\" is not an integer; skipped", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.text.empty());
        std::string folder;
        ASSERT_NO_FATAL_FAILURE(startCase(100 + size_t(&c - cases), c.text, folder));
        ASSERT_TRUE(sim->ctl("set " + std::to_string(ChSendFxBusLevel) + " 4 0").ok);
        EXPECT_TRUE(devsim::trafficSettles(*sim));
        zqtest::ChildProcess host;
        const std::string recalled = gate();
        ASSERT_TRUE(startRecall(host, folder, "Audio 3", recalled));
        EXPECT_TRUE(devsim::waitUntil(
            [&] { return sim->get(ChFxInsPostPatch, 0) != 0 && (!c.send || sim->get(ChSendFxBusLevel, 4) == 8); },
            120000));
        EXPECT_TRUE(devsim::trafficSettles(*sim));
        open(recalled);
        const std::string out = finish(host);
        EXPECT_EQ(linesWith(out, "alert \""), c.said ? 1 : 0) << out;
        if (c.said) {
            EXPECT_EQ(linesWith(out, c.said), 2) << "logged, and in the alert: " << out;
        }
        EXPECT_EQ(fileText(folder + "/again.stv"), c.text);
    }
}

// A set of exactly the entries the reader takes, a track added and saved:
// the set would be more than the reader takes, so it is not stored, and
// said; the file saved holds the set opened and the track, and opens
// without a word.
TEST_F(DeviceProject, WhatIsSavedOpensAgain)
{
    const std::string saved = dir.file("song.stv");
    ASSERT_FALSE(saveWithStrip(saved).empty());
    std::string text = fileText(saved);
    std::string pad;
    for (size_t i = setLines(text).size(); i < 90000; ++i)
        pad += "    i\tPAD" + std::to_string(i) + "\t" + std::to_string(i) + "\n";
    text.insert(text.find("\n  end\n", text.find("  object\tZ640\n")) + 1, pad);
    ASSERT_EQ(setLines(text).size(), 90000u);
    const std::string file = dir.file("full.stv");
    const std::string again = dir.file("again.stv");
    const std::string third = dir.file("third.stv");
    std::ofstream(file) << text;
    std::string out = runHeadless(openScript(file) + "add-track in \"Audio 2\" \"ZQ640 Analog In 3\"\n"
                                  "wait-track-pane \"Audio 2\" 120\nsave \"" + again + "\"\nquit\n");
    EXPECT_EQ(linesWith(out, "alert \""), 1) << out;
    EXPECT_EQ(linesWith(out, "alert \"This project's hardware settings would hold more than 90000 entries"), 1)
        << out;
    const std::string written = fileText(again);
    EXPECT_NE(written.find("\ntrack\tin\tAudio 2\tZQ640 Analog In 3\n"), std::string::npos) << written;
    EXPECT_EQ(setLines(written), setLines(text));
    out = runHeadless(openScript(again, "Audio 2") + "save \"" + third + "\"\nquit\n");
    EXPECT_EQ(linesWith(out, "were not read"), 0) << out;
    EXPECT_EQ(linesWith(out, "alert \"This project's hardware settings hold more than"), 0) << out;
    EXPECT_EQ(setLines(fileText(third)), setLines(text));
}

// 300 stored inputs: the first 256 are read, the others are said once and
// saved as the file held them (input 280's send among them).
TEST_F(DeviceProject, InputsBeyondTheBoundAreKeptAsStored)
{
    const std::string saved = dir.file("song.stv");
    ASSERT_FALSE(saveWithStrip(saved).empty());
    const std::string whole = fileText(saved);
    // Input 0's lines, copied as inputs 1 to 299 on ports the device does
    // not have.
    std::string input;
    for (const std::string& l : setLines(whole))
        if (std::regex_search(l, std::regex("^    [a-z]+\t[A-Z]+0-?0( [01])?\t")) &&
            l.find("RTNLVL") == std::string::npos && l.find("REVSND") == std::string::npos &&
            l.find("MSTLVL") == std::string::npos && l.find("HWPHONE") == std::string::npos &&
            l.find("OBSNAME") == std::string::npos && l.find("HPASSIGN") == std::string::npos)
            input += l + "\n";
    ASSERT_NE(input.find("\tIBSNAME00\t"), std::string::npos) << input;
    ASSERT_NE(input.find("\tMORPHPRST00\t"), std::string::npos) << input;
    std::string more;
    for (int n = 1; n < 300; ++n) {
        std::string copy = movedInput("  object\tZ640\n" + input, 0, n);
        copy = copy.substr(copy.find('\n') + 1);
        std::istringstream lines(copy);
        for (std::string l; std::getline(lines, l);) {
            l = replaced(l, std::regex("(\tIBSNAME0[0-9]+\t)"), "Gone " + std::to_string(n));
            l = replaced(l, std::regex("(\tPNAME0[0-9]+ [01]\t)"), "ZQ640 Nowhere " + std::to_string(n));
            if (n == 280)
                l = replaced(l, std::regex("(\tRSEND0-280\t)"), "80");
            more += l + "\n";
        }
    }
    const size_t end = whole.find("\n", whole.find("\tMORPHPRST00\t")) + 1;
    std::string text = whole;
    text.insert(end, more);
    text = withLine(text, "i\tPNNUMS0\t", "i\tPNNUMS0\t300");
    ASSERT_FALSE(text.empty());
    ASSERT_NE(text.find("    i\tRSEND0-280\t80\n"), std::string::npos);
    const std::string file = dir.file("many.stv");
    const std::string again = dir.file("again.stv");
    std::ofstream(file) << text;
    zqtest::ChildProcess host;
    const std::string recalled = gate();
    ASSERT_TRUE(startHeadless(host, openScript(file) + waitFor(recalled) + "save \"" + again + "\"\nquit\n"));
    EXPECT_TRUE(devsim::waitUntil([&] { return sim->get(ChFxInsPostPatch, 0) != 0; }, 120000));
    EXPECT_TRUE(devsim::trafficSettles(*sim));
    open(recalled);
    const std::string out = finish(host);
    EXPECT_EQ(linesWith(out, "alert \""), 1) << out;
    EXPECT_EQ(linesWith(out, "stored inputs 256 to 299 (44 inputs) are beyond the 256 this version reads; kept in "
                             "the project as stored"),
              2)
        << out;
    auto opened = exttest::readStoredSet(file);
    auto written = exttest::readStoredSet(again);
    EXPECT_EQ(written["RSEND0-280"], "80");
    int beyond = 0;
    for (const auto& e : opened) {
        const std::smatch m = [&] {
            std::smatch x;
            std::regex_search(e.first, x, std::regex("0-?([0-9]+)( [01])?$"));
            return x;
        }();
        if (m.empty() || std::stoi(m[1]) < 256 || e.first.rfind("RTNLVL", 0) == 0)
            continue;
        ++beyond;
        EXPECT_EQ(written[e.first], e.second) << e.first;
    }
    EXPECT_EQ(beyond, 44 * int(std::count(input.begin(), input.end(), '\n')));
    EXPECT_EQ(written["IBSNAME00"], "Audio 1");
}

// A send the device cannot take (refused, said): saved as the file held it
// while the input is as it was opened; once the person has changed the
// input and saved, it is saved as it is, also when changed back.
TEST_F(DeviceProject, ARefusedValueDoesNotComeBackOnceReplaced)
{
    const std::string saved = dir.file("song.stv");
    ASSERT_FALSE(saveWithStrip(saved).empty());
    const std::string text = withLine(fileText(saved), "i\tRSEND0-0\t", "i\tRSEND0-0\t999999");
    ASSERT_FALSE(text.empty());
    const std::string file = dir.file("refused.stv");
    std::ofstream(file) << text;
    const std::string a = dir.file("a.stv"), b = dir.file("b.stv"), c = dir.file("c.stv");
    zqtest::ChildProcess host;
    const std::string recalled = gate();
    ASSERT_TRUE(startHeadless(host, openScript(file) + waitFor(recalled) + "save \"" + a + "\"\n"
                                        "set-track-pane \"Audio 1\" phaseInvert 1\nsave \"" + b + "\"\n"
                                        "set-track-pane \"Audio 1\" phaseInvert 0\nsave \"" + c + "\"\nquit\n"));
    EXPECT_TRUE(devsim::waitUntil([&] { return sim->get(ChFxInsPostPatch, 0) != 0; }, 120000));
    EXPECT_TRUE(devsim::trafficSettles(*sim));
    open(recalled);
    const std::string out = finish(host);
    EXPECT_EQ(linesWith(out, "alert \"This project's hardware settings"), 1) << out;
    EXPECT_EQ(fileText(a), text) << "unchanged: as the file held it";
    auto setB = exttest::readStoredSet(b);
    auto setC = exttest::readStoredSet(c);
    EXPECT_EQ(setB["IPHASE0-0"], "1");
    EXPECT_NE(setB["RSEND0-0"], "999999");
    EXPECT_EQ(setC["IPHASE0-0"], "0");
    EXPECT_EQ(setC["RSEND0-0"], setB["RSEND0-0"]) << "the refused value stays replaced";
}

// A set larger than the reader takes (99,999 entries, four the writer adds
// missing): said when opened and left as the file holds it; the project is
// saved, and saved again under another name, as it was opened.
TEST_F(DeviceProject, AProjectWhoseSetIsTooLargeIsSavedAsOpened)
{
    const std::string saved = dir.file("song.stv");
    ASSERT_FALSE(saveWithStrip(saved).empty());
    std::string text = fileText(saved);
    for (int m = 0; m < 4; ++m) {
        const std::string line = "    i\tMSTLVL0-" + std::to_string(m) + "\t0\n";
        const size_t at = text.find(line);
        ASSERT_NE(at, std::string::npos) << line;
        text.erase(at, line.size());
    }
    const size_t entries = setLines(text).size();
    std::string pad;
    for (size_t i = entries; i < 99999; ++i)
        pad += "    i\tPAD" + std::to_string(i) + "\t" + std::to_string(i) + "\n";
    const size_t end = text.find("\n  end\n", text.find("  object\tZ640\n")) + 1;
    text.insert(end, pad);
    ASSERT_EQ(setLines(text).size(), 99999u);
    const std::string file = dir.file("large.stv");
    const std::string again = dir.file("again.stv");
    std::ofstream(file) << text;
    const std::string out = runHeadless(openScript(file) + "save\nsave \"" + again + "\"\nquit\n");
    EXPECT_EQ(linesWith(out, "alert \"This project's hardware settings hold more than 90000 entries"), 1) << out;
    EXPECT_EQ(linesWith(out, "project attributes"), 0) << out;
    EXPECT_EQ(fileText(file), text);
    EXPECT_EQ(fileText(again), text);
}

// A write the device refuses or never completes is not kept as done: the
// user is told once, the device's values are read back, and the saved
// project holds what the device holds; the traffic settles. The write is a
// pane's edit, or the recall of a project opened with the fault armed, its
// reverb other than the device's: the device ends with the project's reverb
// or its own, and the save says which. The recall's writes leave in as many
// chunks as the output thread makes of them, so the first one refused need
// not hold the reverb; three refused in a row do. A refusal that also takes
// the read-back's request is still one message.
TEST_F(DeviceProject, AWriteTheDeviceDidNotTakeIsToldOnceAndReadBack)
{
    // A project whose reverb (time 30, diffusion 7) is not the device's.
    const std::string project = dir.file("reverb.stv");
    ASSERT_FALSE(runSettled(kStart, "save \"" + project + "\"\nquit\n").empty());
    std::string text = fileText(project);
    ASSERT_TRUE(setStoredInteger(text, "RTIME0", "30"));
    ASSERT_TRUE(setStoredInteger(text, "RVDIFF0", "7"));
    std::ofstream(project) << text;
    struct Item {
        uint16_t id;
        uint16_t channel;
        const char* key;
    };
    const std::vector<Item> edited = {{ChSendFxBusLevel, 0, "RSEND0-0"}};
    const std::vector<Item> reverb = {{FxRevTime, 0, "RTIME0"}, {FxRevDiff, 0, "RVDIFF0"}};
    const struct {
        const char* fault;
        bool recall;  // armed before the project is opened, else before the edit
    } cases[] = {{"write-fail 1", false}, {"write-hang 1", false}, {"write-fail 3", false},
                 {"write-fail 1", true},  {"write-hang 1", true},  {"write-fail 3", true}};
    for (size_t n = 0; n < std::size(cases); ++n) {
        const auto& c = cases[n];
        SCOPED_TRACE(std::string(c.fault) + (c.recall ? " at the recall" : " at an edit"));
        const std::string saved = dir.file("lost-" + std::to_string(n) + ".stv");
        const std::string armed = gate(), told = gate();
        if (c.recall) {
            ASSERT_TRUE(sim->ctl("set " + std::to_string(FxRevTime) + " 0 23").ok);
            ASSERT_TRUE(sim->ctl("set " + std::to_string(FxRevDiff) + " 0 10").ok);
        }
        zqtest::ChildProcess p;
        ASSERT_TRUE(startHeadless(
            p, c.recall ? "answer-alert 2 checked\nselect-audio-device \"Ostrel ZQ640\"\n" + waitFor(armed) +
                              "open-project \"" + project + "\"\nwait-track-pane \"Audio 1\" 120\n" + waitFor(told) +
                              "save \"" + saved + "\"\nquit\n"
                        : std::string(kStart) + waitFor(armed) + "set-track-pane \"Audio 1\" reverbSend 55\n" +
                              waitFor(told) + "save \"" + saved + "\"\nquit\n"));
        std::string live;
        ASSERT_TRUE(reached(p, live, armed)) << live;
        ASSERT_TRUE(devsim::trafficSettles(*sim));
        if (c.recall) {
            ASSERT_EQ(sim->get(FxRevTime, 0), 23u);
            ASSERT_EQ(sim->get(FxRevDiff, 0), 10u);
        } else {
            ASSERT_EQ(sim->get(ChSendFxBusLevel, 0), 0u);
        }
        ASSERT_TRUE(sim->ctl(std::string("fault ") + c.fault).ok);
        open(armed);
        // Told, and the device's values read back, before the save.
        EXPECT_TRUE(printed(p, live, kNotReached)) << live;
        EXPECT_TRUE(devsim::trafficSettles(*sim));
        EXPECT_TRUE(reached(p, live, told)) << live;
        open(told);
        const std::string out = finish(p, live);
        EXPECT_EQ(linesWith(out, kNotReached), 1) << out;
        EXPECT_TRUE(devsim::trafficSettles(*sim));
        if (!c.recall) {
            EXPECT_EQ(sim->get(ChSendFxBusLevel, 0), 0u) << out;
        }
        // Nothing saved as set that the device does not hold.
        const auto set = exttest::readStoredSet(saved);
        for (const Item& i : c.recall ? reverb : edited) {
            ASSERT_EQ(set.count(i.key), 1u) << i.key << "\n" << out;
            EXPECT_EQ(set.at(i.key), std::to_string(sim->get(i.id, i.channel))) << i.key << "\n" << out;
        }
        ASSERT_TRUE(sim->ctl("fault write-fail 0").ok);
        ASSERT_TRUE(sim->ctl("fault write-hang 0").ok);
    }
}

// A pane's edit, or the recall of a project opened, whose first write the
// device takes only half of, as it is pulled out: once it is plugged back
// and the host has it again, the device and the project saved then agree
// (the project's value sent again, or the device's read back), and the host
// ends well.
TEST_F(DeviceProject, AWriteCutShortByAnUnplugEndsWithTheDeviceAndTheSaveAgreeing)
{
    // A project whose strip sends 77 to the reverb; the device sends 0.
    const std::string project = dir.file("send.stv");
    ASSERT_FALSE(runSettled(kStart, "save \"" + project + "\"\nquit\n").empty());
    std::string text = fileText(project);
    ASSERT_TRUE(setStoredInteger(text, "RSEND0-0", "77"));
    std::ofstream(project) << text;
    const struct {
        const char* what;
        std::string before, cut;  // the script before the fault is armed, and what the unplug cuts
    } cases[] = {
        {"a pane's edit", kStart, "set-track-pane \"Audio 1\" reverbSend 55\n"},
        {"a project's recall", "answer-alert 2 checked\nselect-audio-device \"Ostrel ZQ640\"\n",
         "open-project \"" + project + "\"\nwait-track-pane \"Audio 1\" 120\n"},
    };
    for (size_t n = 0; n < std::size(cases); ++n) {
        const auto& c = cases[n];
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(sim->ctl("set " + std::to_string(ChSendFxBusLevel) + " 0 0").ok);
        const std::string saved = dir.file("cut-" + std::to_string(n) + ".stv");
        const std::string armed = gate(), back = gate();
        zqtest::ChildProcess p;
        ASSERT_TRUE(startHeadless(p, c.before + waitFor(armed) + c.cut + waitFor(back) + "save \"" + saved +
                                         "\"\nquit\n"));
        std::string live;
        ASSERT_TRUE(reached(p, live, armed)) << live;
        ASSERT_TRUE(devsim::trafficSettles(*sim));
        ASSERT_EQ(sim->get(ChSendFxBusLevel, 0), 0u);
        const int dumps = std::stoi("0" + sim->status()["dumps-sent"]);
        ASSERT_TRUE(sim->ctl("fault unplug-mid-write").ok);
        open(armed);
        ASSERT_TRUE(devsim::waitUntil([&] { return sim->status()["plugged"] == "0"; }, 60000)) << sim->text("fault");
        ASSERT_TRUE(sim->ctl("plug").ok);
        // The host has the device again and its values.
        EXPECT_TRUE(devsim::waitUntil([&] { return std::stoi("0" + sim->status()["dumps-sent"]) > dumps; }, 60000))
            << sim->text("status");
        EXPECT_TRUE(devsim::trafficSettles(*sim));
        EXPECT_TRUE(reached(p, live, back)) << live;
        open(back);
        const std::string out = finish(p, live);
        EXPECT_TRUE(devsim::trafficSettles(*sim));
        const auto set = exttest::readStoredSet(saved);
        ASSERT_EQ(set.count("RSEND0-0"), 1u) << out;
        EXPECT_EQ(set.at("RSEND0-0"), std::to_string(sim->get(ChSendFxBusLevel, 0))) << out;
        ASSERT_TRUE(sim->ctl("fault clear").ok);
    }
}

// Writes refused or hung again and again while a project is recalled: once
// the person has been told (once), the faults have run out and the device's
// values have been asked for after them, the device,
// the panes (the save of the project) and the project agree. The device
// starts with values other than the project's in the reverb, the mix
// return, the strip's send, high-pass and phase. Several tests, so that
// each stays within its time bound: a refused write is tried again after a
// pause that doubles up to two seconds, a hung one given up after five.
class LostRecall : public DeviceProject {
protected:
    // The orders of a new project, the open, the plug-back and the faults.
    enum class Order {
        FaultsOpen,       // the faults armed, then the project opened (no project before)
        NewFaultsOpen,    // a new project on the device, the faults armed, then the open
        NewOpenFaults,    // a new project, the open, the faults armed before its recall's writes
        OpenPlugBack,     // opened on the device, unplugged, plugged back under the faults
        NewOpenPlugBack,  // the same after a new project
    };
    struct Case {
        Order order;
        std::string fault;
    };
    static std::string name(Order o)
    {
        switch (o) {
        case Order::FaultsOpen: return "faults, open";
        case Order::NewFaultsOpen: return "new, faults, open";
        case Order::NewOpenFaults: return "new, open, faults";
        case Order::OpenPlugBack: return "open, unplug, faults, plug";
        case Order::NewOpenPlugBack: return "new, open, unplug, faults, plug";
        }
        return std::string();
    }
    void recallUnder(const std::vector<std::string>& faults, Order order)
    {
        std::vector<Case> cases;
        for (const std::string& f : faults)
            cases.push_back({order, f});
        recallUnder(cases);
    }
    // Each case's project opened as its order says (see Order); the device
    // holds other values than the project's before the faults are armed.
    void recallUnder(const std::vector<Case>& cases)
    {
        const std::string project = dir.file("recall.stv");
        ASSERT_FALSE(runSettled(kStart, "save \"" + project + "\"\nquit\n").empty());
        std::string text = fileText(project);
        struct Item {
            uint16_t id;
            uint16_t channel;
            const char* key;
            uint32_t device;     // what the device holds before the recall
            const char* stored;  // the project's
        };
        const std::vector<Item> items = {{FxRevTime, 0, "RTIME0", 23, "40"},
                                         {ChSendFxBusLevel, 0, "RSEND0-0", 0, "77"},
                                         {FxRevBus1Level, 0, "RTNLVL0-0", 103, "90"},
                                         {ChHpfOnf, 0, "HPF0-0", 0, "1"},
                                         {ChPhaseOnf, 0, "IPHASE0-0", 0, "1"}};
        for (const Item& i : items)
            ASSERT_TRUE(setStoredInteger(text, i.key, i.stored)) << i.key;
        std::ofstream(project) << text;
        const auto setDevice = [&] {
            for (const Item& i : items)
                if (!sim->ctl("set " + std::to_string(i.id) + " " + std::to_string(i.channel) + " " +
                              std::to_string(i.device))
                         .ok)
                    return false;
            return true;
        };
        for (size_t n = 0; n < cases.size(); ++n) {
            const Order order = cases[n].order;
            const std::string& fault = cases[n].fault;
            SCOPED_TRACE(name(order) + ": " + fault);
            const bool plugBack = order == Order::OpenPlugBack || order == Order::NewOpenPlugBack;
            const bool newFirst = order != Order::FaultsOpen && order != Order::OpenPlugBack;
            const std::string saved = dir.file("recalled-" + std::to_string(n) + ".stv");
            const std::string armed = gate(), told = gate();
            ASSERT_TRUE(setDevice());
            zqtest::ChildProcess p;
            const std::string opening = "open-project \"" + project + "\"\nwait-track-pane \"Audio 1\" 120\n";
            std::string script = "answer-alert 2 checked\nselect-audio-device \"Ostrel ZQ640\"\n";
            if (newFirst)
                script += "new-project Empty\nwait-track-pane \"Audio 1\" 120\n";
            if (plugBack)
                script += opening + waitFor(armed);
            else if (order == Order::NewOpenFaults)
                // The recall's writes wait for the host's clock.
                script += "hold-clock\nopen-project \"" + project + "\"\n" + waitFor(armed) +
                          "release-clock\nwait-track-pane \"Audio 1\" 120\n";
            else
                script += waitFor(armed) + opening;
            ASSERT_TRUE(startHeadless(p, script + waitFor(told) + "save \"" + saved + "\"\nquit\n"));
            std::string live;
            ASSERT_TRUE(reached(p, live, armed)) << live;
            ASSERT_TRUE(devsim::trafficSettles(*sim));
            if (plugBack) {
                // Plugged back once the host has let the device go.
                const size_t from = live.size();
                ASSERT_TRUE(sim->ctl("unplug").ok);
                ASSERT_TRUE(printed(p, live, "device menu - Audio Hardware Setup", from)) << live;
            }
            if (plugBack || newFirst) {
                // The device holds its own values again (a new project
                // may have set its own).
                ASSERT_TRUE(setDevice());
                if (!plugBack) {
                    ASSERT_TRUE(devsim::trafficSettles(*sim));
                }
            }
            ASSERT_TRUE(sim->ctl("fault " + fault).ok);
            if (plugBack) {
                ASSERT_TRUE(sim->ctl("plug").ok);
            }
            DeviceProject::open(armed);
            // Told; then the faults run out, and what follows them settles.
            EXPECT_TRUE(printed(p, live, kNotReached)) << live << sim->text("log");
            EXPECT_TRUE(devsim::waitUntil(
                [&] {
                    const std::string f = sim->text("fault");
                    return f.find("write-fail=0 ") != std::string::npos &&
                           f.find("write-hang=0 ") != std::string::npos;
                },
                240000))
                << sim->text("fault");
            // The device's values are asked for after the last write the
            // faults took (a hung one is given up on after five seconds).
            EXPECT_TRUE(askedForAfterTheFaults(240000)) << sim->text("log");
            EXPECT_TRUE(devsim::trafficSettles(*sim));
            EXPECT_TRUE(reached(p, live, told)) << live;
            EXPECT_TRUE(devsim::trafficSettles(*sim));
            DeviceProject::open(told);
            const std::string out = finish(p, live);
            EXPECT_EQ(linesWith(out, kNotReached), 1) << out;
            EXPECT_TRUE(devsim::trafficSettles(*sim));
            const auto set = exttest::readStoredSet(saved);
            for (const Item& i : items) {
                ASSERT_EQ(set.count(i.key), 1u) << i.key << "\n" << out;
                EXPECT_EQ(set.at(i.key), std::to_string(sim->get(i.id, i.channel))) << i.key << "\n" << out;
            }
            ASSERT_TRUE(sim->ctl("fault clear").ok);
        }
    }
};

TEST_F(LostRecall, ARecallUnderWritesRefusedAgainAndAgainEndsWithOneStateAndOneAlert)
{
    recallUnder({"write-fail 1", "write-fail 2", "write-fail 10", "write-fail 20", "write-fail 30"}, Order::FaultsOpen);
}

// Hung writes given up on one after the other are one episode: one alert.
TEST_F(LostRecall, ARecallUnderHungWritesEndsWithOneStateAndOneAlert)
{
    recallUnder({"write-hang 1", "write-hang 3", "write-hang 12", "write-hang 30"}, Order::FaultsOpen);
}

TEST_F(LostRecall, APlugBackUnderWritesLostEndsWithOneStateAndOneAlert)
{
    recallUnder({"write-fail 20", "write-hang 6"}, Order::OpenPlugBack);
}

// Whatever came before the recall (a new project whose state the device
// took, the open's first steps, a plug-back), the device and the project
// agree once the refusals have run out.
TEST_F(LostRecall, TheDeviceAndTheProjectAgreeWhateverTheOrderOfNewOpenPlugBackAndFaults)
{
    recallUnder(std::vector<Case>{{Order::NewFaultsOpen, "write-fail 20"},
                                  {Order::NewFaultsOpen, "write-fail 1"},
                                  {Order::NewOpenFaults, "write-fail 5"},
                                  {Order::NewOpenFaults, "write-fail 30"},
                                  {Order::NewOpenPlugBack, "write-fail 12"}});
}

// Twenty refusals with the pauses between their tries outlast a save made
// thirty seconds after the open: that save holds the recall's values, which
// the device never took. Once the device answers, its values read back
// reach the project, which then reads as changed: SIGTERM keeps them in the
// copy of unsaved changes, and the file stays as saved.
TEST_F(LostRecall, ASaveWhileTheDeviceRefusesIsFollowedByAChangeOnceItsValuesAreBack)
{
    const std::string base = dir.file("base.stv");
    ASSERT_FALSE(runSettled(kStart, "save \"" + base + "\"\nquit\n").empty());
    std::string text = fileText(base);
    const std::vector<std::pair<const char*, const char*>> stored = {
        {"RTIME0", "40"}, {"RSEND0-0", "77"}, {"RTNLVL0-0", "90"}, {"HPF0-0", "1"}, {"IPHASE0-0", "1"}};
    for (const auto& kv : stored)
        ASSERT_TRUE(setStoredInteger(text, kv.first, kv.second)) << kv.first;
    const std::string folder = dir.file("refused");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string file = folder + "/recall.stv";
    std::ofstream(file) << text;
    const std::string armed = gate(), saving = gate(), told = gate(), looked = gate();
    zqtest::ChildProcess p;
    // The project is looked at for edits once a second of the host's time:
    // two seconds after the device's values are back, it has been.
    ASSERT_TRUE(startHeadless(p, "answer-alert 2 checked\nselect-audio-device \"Ostrel ZQ640\"\n"
                                 "new-project Empty\nwait-track-pane \"Audio 1\" 120\n" +
                                     waitFor(armed) + "open-project \"" + file +
                                     "\"\nwait-track-pane \"Audio 1\" 120\n" + waitFor(saving) + "save\n" +
                                     waitFor(told) + "wait 2\n" + waitFor(looked)));
    std::string live;
    ASSERT_TRUE(reached(p, live, armed)) << live;
    ASSERT_TRUE(devsim::trafficSettles(*sim));
    ASSERT_EQ(sim->get(FxRevTime, 0), 23u);
    ASSERT_TRUE(sim->ctl("fault write-fail 20").ok);
    open(armed);
    EXPECT_TRUE(printed(p, live, kNotReached)) << live;
    open(saving);
    EXPECT_TRUE(printed(p, live, "project saved to")) << live;
    ASSERT_EQ(sim->text("fault").find("write-fail=0 "), std::string::npos) << "the refusals ran out before the save";
    EXPECT_TRUE(devsim::waitUntil(
        [&] { return sim->text("fault").find("write-fail=0 ") != std::string::npos; }, 240000))
        << sim->text("fault");
    EXPECT_TRUE(askedForAfterTheFaults(240000)) << sim->text("log");
    EXPECT_TRUE(devsim::trafficSettles(*sim));
    EXPECT_TRUE(reached(p, live, told)) << live;
    open(told);
    EXPECT_TRUE(reached(p, live, looked)) << live;
    ::kill(pid_t(p.processId()), SIGTERM);
    EXPECT_TRUE(printed(p, live, "its unsaved changes are in")) << live;
    finish(p, live);
    const auto copy = exttest::readStoredSet(folder + "/recall (unsaved changes).stv");
    const std::vector<std::pair<uint16_t, const char*>> items = {
        {FxRevTime, "RTIME0"}, {ChSendFxBusLevel, "RSEND0-0"}, {FxRevBus1Level, "RTNLVL0-0"}, {ChHpfOnf, "HPF0-0"},
        {ChPhaseOnf, "IPHASE0-0"}};
    for (const auto& i : items) {
        ASSERT_EQ(copy.count(i.second), 1u) << i.second;
        EXPECT_EQ(copy.at(i.second), std::to_string(sim->get(i.first, 0))) << i.second;
    }
    EXPECT_EQ(exttest::readStoredSet(file).at("RTIME0"), "40");
}

// A stereo track's Phase Invert and High Pass ticked while writes are lost:
// once the person has been told and the device's values were asked for
// after the faults, the pair's two inputs are alike on the device, and the
// save holds what the device holds.
TEST_F(DeviceProject, AStereoPairSetAsOneStaysOneAfterALostWrite)
{
    const struct {
        const char* fault;
        const char* tag;
        uint16_t id;
        const char* key;
    } cases[] = {{"write-fail 1", "phaseInvert", ChPhaseOnf, "IPHASE0-0"},
                 {"write-fail 2", "phaseInvert", ChPhaseOnf, "IPHASE0-0"},
                 {"write-fail 1", "highPassFilter", ChHpfOnf, "HPF0-0"},
                 {"write-hang 1", "phaseInvert", ChPhaseOnf, "IPHASE0-0"}};
    for (size_t n = 0; n < std::size(cases); ++n) {
        const auto& c = cases[n];
        SCOPED_TRACE(std::string(c.fault) + ", " + c.tag);
        for (uint16_t ch : {0, 1})
            ASSERT_TRUE(sim->ctl("set " + std::to_string(c.id) + " " + std::to_string(ch) + " 0").ok);
        const std::string saved = dir.file("pair-" + std::to_string(n) + ".stv");
        const std::string armed = gate(), told = gate();
        zqtest::ChildProcess p;
        ASSERT_TRUE(startHeadless(p, std::string(kStart) + waitFor(armed) + "set-track-pane \"Audio 1\" " + c.tag +
                                         " 1\n" + waitFor(told) + "save \"" + saved + "\"\nquit\n"));
        std::string live;
        ASSERT_TRUE(reached(p, live, armed)) << live;
        ASSERT_TRUE(devsim::trafficSettles(*sim));
        ASSERT_TRUE(sim->ctl(std::string("fault ") + c.fault).ok);
        open(armed);
        EXPECT_TRUE(printed(p, live, kNotReached)) << live;
        EXPECT_TRUE(askedForAfterTheFaults(120000)) << sim->text("log");
        EXPECT_TRUE(devsim::trafficSettles(*sim));
        EXPECT_TRUE(reached(p, live, told)) << live;
        EXPECT_TRUE(devsim::trafficSettles(*sim));
        open(told);
        const std::string out = finish(p, live);
        EXPECT_TRUE(devsim::trafficSettles(*sim));
        EXPECT_EQ(sim->get(c.id, 0), sim->get(c.id, 1)) << "the pair's inputs apart on the device\n" << out;
        const auto set = exttest::readStoredSet(saved);
        ASSERT_EQ(set.count(c.key), 1u) << out;
        EXPECT_EQ(set.at(c.key), std::to_string(sim->get(c.id, 0))) << out;
        ASSERT_TRUE(sim->ctl("fault clear").ok);
    }
}

// The same on the host's window, the alert left unanswered: the device's
// values read back after the refused write reach the pane while the alert
// waits, so the pair's two inputs are one on the device before anyone
// answers; the answer then marks nothing, and the save holds what the
// device holds.
TEST_F(DeviceProject, AStereoPairIsOneOnTheDeviceWhileTheAlertOfALostWriteWaits)
{
    const std::string file = dir.file("Pair.stavio"), copy = dir.file("Answered.stavio");
    const std::string armed = gate(), answered = gate();
    for (uint16_t ch : {0, 1})
        ASSERT_TRUE(sim->ctl("set " + std::to_string(ChPhaseOnf) + " " + std::to_string(ch) + " 0").ok);
    ASSERT_TRUE(launchWithScript(std::string(kStart) + "save \"" + file + "\"\n" + waitFor(armed) +
                                 "set-track-pane \"Audio 1\" phaseInvert 1\n" + waitFor(answered) + "save \"" +
                                 copy + "\"\n"));
    ASSERT_FALSE(host.waitForWindow(*x, "Pair.stavio - Stavio", 120000).isEmpty()) << "not saved";
    ASSERT_TRUE(devsim::trafficSettles(*sim));
    ASSERT_TRUE(sim->ctl("fault write-fail 1").ok);
    open(armed);
    ASSERT_FALSE(host.waitForWindow(*x, "Stavio", 60000).isEmpty()) << "no alert";
    // The device's values are asked for after the refused write, and what
    // follows settles, the alert still open.
    EXPECT_TRUE(askedForAfterTheFaults(60000)) << sim->text("log");
    EXPECT_TRUE(devsim::trafficSettles(*sim));
    ASSERT_FALSE(x->findWindow("Stavio").isEmpty()) << "the alert went";
    EXPECT_EQ(sim->get(ChPhaseOnf, 0), sim->get(ChPhaseOnf, 1)) << "the pair's inputs apart under the alert";
    const uint32_t phase = sim->get(ChPhaseOnf, 0);
    // A look for edits between the tick and the refusal's report may have
    // marked the tick already; the answer itself marks nothing.
    const bool marked = !x->findWindow("Pair.stavio* - Stavio").isEmpty();

    ASSERT_TRUE(x->focusWindow("Stavio"));
    EXPECT_TRUE(x->keys("Return"));
    EXPECT_TRUE(devsim::waitUntil([&] { return x->findWindow("Stavio").isEmpty(); }, 30000)) << "not answered";
    // The project looked at for edits after the answer (once a second of
    // the host's time): the answer marked nothing.
    if (!marked) {
        EXPECT_TRUE(host.waitForWindow(*x, "Pair.stavio* - Stavio", 4000).isEmpty())
            << "the answer marked the project as changed";
    }
    EXPECT_TRUE(devsim::trafficSettles(*sim));
    EXPECT_EQ(sim->get(ChPhaseOnf, 0), phase);
    EXPECT_EQ(sim->get(ChPhaseOnf, 1), phase);
    open(answered);
    ASSERT_FALSE(host.waitForWindow(*x, "Answered.stavio - Stavio", 60000).isEmpty()) << "not saved";
    const auto set = exttest::readStoredSet(copy);
    ASSERT_EQ(set.count("IPHASE0-0"), 1u);
    EXPECT_EQ(set.at("IPHASE0-0"), std::to_string(phase)) << "the pane's value is not the device's";
    EXPECT_TRUE(devsim::trafficSettles(*sim));
}

// An interface that is not there while the host starts (its cable out, its
// places all taken by other programs, its simulator not yet running) is
// taken once it appears, as one plugged in later: the track gets its pane
// and the device its port holder.
TEST_F(DeviceProject, AnInterfaceThatAppearsAfterTheStartIsTaken)
{
    enum class Late { Cable, Places, Simulator };
    const struct {
        const char* what;
        Late late;
    } cases[] = {{"its cable out", Late::Cable},
                 {"its places all taken", Late::Places},
                 {"its simulator not yet running", Late::Simulator}};
    const std::string lateSocket = dir.file("late.sock");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<devsim::TakenPlaces> taken;
        switch (c.late) {
        case Late::Cable:
            ASSERT_TRUE(sim->ctl("unplug").ok);
            break;
        case Late::Places:
            taken.reset(new devsim::TakenPlaces(sim->socket()));
            ASSERT_TRUE(taken->all()) << taken->held();
            break;
        case Late::Simulator:
            EXPECT_EQ(sim->stop(), 0);
            sim.reset();
            break;
        }
        const std::string started = gate();
        zqtest::ChildProcess p;
        ASSERT_TRUE(startHeadless(p,
                                  "answer-alert 2 checked\nselect-audio-device \"Ostrel ZQ640\"\nnew-project Session\n" +
                                      waitFor(started) + "wait-track-pane \"Audio 1\" 120\nquit\n",
                                  c.late == Late::Simulator ? lateSocket : std::string()));
        std::string live;
        ASSERT_TRUE(reached(p, live, started)) << live;
        switch (c.late) {
        case Late::Cable:
            EXPECT_EQ(sim->status()["holder"], "none");
            ASSERT_TRUE(sim->ctl("plug").ok);
            break;
        case Late::Places:
            EXPECT_EQ(sim->status()["holder"], "none");
            taken->free();
            break;
        case Late::Simulator:
            sim.reset(new devsim::DevSimProcess({}, lateSocket));
            ASSERT_TRUE(sim->running());
            break;
        }
        open(started);
        EXPECT_TRUE(devsim::waitUntil([&] { return sim->status()["holder"] != "none"; }, 60000))
            << sim->text("status");
        const std::string out = finish(p, live);
        EXPECT_EQ(out.find("no pane on track"), std::string::npos) << out;
        EXPECT_NE(sim->text("log").find("holds the port"), std::string::npos);
        EXPECT_TRUE(devsim::trafficSettles(*sim));
    }
    // Ended while its socket's folder is there.
    EXPECT_EQ(sim->stop(), 0);
}

// One table of crafted projects, every family of the set with an entry this
// version does not take as it stands: an input of no track, a value it does
// not set, a count above one, inputs in another order than the tracks', a
// value of another type or spelling. One host opens them one after the
// other; each is saved once its recall has settled, untouched, and comes
// back byte for byte; then again after one edit (phase on "Audio 2"), and
// only that entry differs.
TEST_F(DeviceProject, CraftedProjectsComeBackAsOpenedAndEditedOnlyWhereEdited)
{
    const std::string saved = dir.file("song.stv");
    ASSERT_FALSE(runSettled(std::string(kStart) + "add-track in \"Audio 2\" \"ZQ640 Analog In 3\"\n"
                                                  "wait-track-pane \"Audio 2\" 120\n",
                            "save \"" + saved + "\"\nquit\n")
                     .empty());
    const std::string whole = fileText(saved);
    ASSERT_EQ(exttest::readStoredSet(saved)["IBSNAME01"], "Audio 2") << whole;
    // A line of the set replaced, or (head empty) lines added at its end.
    auto with = [&whole](const std::string& head, const std::string& line) {
        if (!head.empty())
            return withLine(whole, head, line);
        std::string text = whole;
        text.insert(text.find("\n  end\n", text.find("  object\tZ640\n")) + 1, line);
        return text;
    };
    const std::string swapped = movedInput(movedInput(movedInput(whole, 0, 5), 1, 0), 5, 1);
    const struct {
        const char* what;
        std::string text;
        const char* said;  // in the alert; null: no alert
    } cases[] = {
        {"a count of two sections", withLine(with("", "    s\tName1\tZQ640\n    i\tRTIME1\t30\n"), "i\tNUMS\t", "i\tNUMS\t2"),
         "only the first of 2 device sections is read"},
        {"a headphone source named after no mix", with("s\tHPASSIGN00\t", "s\tHPASSIGN00\tNo Such Mix"), nullptr},
        {"a reverb time stored as binary", with("i\tRTIME0\t", "b\tRTIME0\t0102"), "\"RTIME0\" is not an integer"},
        {"numbers spelled otherwise",
         withLine(withLine(withLine(whole, "i\tAURELX0\t", "i\tAURELX0\t00"), "i\tRTYPE0\t", "i\tRTYPE0\t-0"),
                  "i\tRSEND0-0\t", "i\tRSEND0-0\t-0"),
         nullptr},
        {"a later version's numbers spelled their own way", with("", "    f\tFUTURE0\t0.1\n    i\tFUTURE1\t007\n"),
         nullptr},
        {"a reserved level set", with("i\tMSTLVL0-0\t", "i\tMSTLVL0-0\t5"), nullptr},
        {"a reserved link set", with("i\tFXLINK0-0\t", "i\tFXLINK0-0\t1"), nullptr},
        {"a lone send of no input", with("", "    i\tRSEND0-9\t50\n"), "\"IBSNAME09\" is missing"},
        {"a lone name of no track", with("", "    s\tIBSNAME07\tGhost\n"), "\"PNUMS0-7\" is missing"},
        {"inputs stored in the other order", swapped, nullptr},
        {"an input's send as text", with("i\tRSEND0-0\t", "s\tRSEND0-0\teight"), "\"RSEND0-0\" is not an integer"},
        {"a strip's value on an input without one", with("i\tFXATTACK0-0\t", "i\tFXATTACK0-0\t77"),
         "\"FXATTACK0-0\" holds a value of a strip the input does not have"},
        {"a send flag of another value", with("i\tREVSND0-3\t", "i\tREVSND0-3\t7"), nullptr},
    };
    ASSERT_NE(swapped.find("    s\tIBSNAME00\tAudio 2\n"), std::string::npos) << swapped;
    // Each case's project, and the script that opens and saves it twice.
    std::string script = "answer-alert 2 checked\nselect-audio-device \"Ostrel ZQ640\"\n";
    std::vector<std::string> folders, gates;
    for (const auto& c : cases) {
        ASSERT_FALSE(c.text.empty()) << c.what;
        ASSERT_NE(c.text, whole) << c.what;
        folders.emplace_back();
        ASSERT_NO_FATAL_FAILURE(startCase(200 + size_t(&c - cases), c.text, folders.back()));
        for (int g = 0; g < 3; ++g)
            gates.push_back(gate());
        const std::string* at = &gates[gates.size() - 3];
        script += waitFor(at[0]) + "open-project \"" + folders.back() + "/song.stv\"\nwait-track-pane \"Audio 2\" 120\n" +
                  waitFor(at[1]) + "save \"" + folders.back() + "/untouched.stv\"\n"
                                   "set-track-pane \"Audio 2\" phaseInvert 1\n" +
                  waitFor(at[2]) + "save \"" + folders.back() + "/edited.stv\"\n";
    }
    zqtest::ChildProcess host;
    ASSERT_TRUE(startHeadless(host, script + "quit\n"));
    std::string live;
    const std::string headphones = "prm " + std::to_string(PatchHeadPhone1Output) + " 0 0";
    for (size_t n = 0; n < std::size(cases); ++n) {
        const auto& c = cases[n];
        SCOPED_TRACE(c.what);
        const std::string* at = &gates[3 * n];
        ASSERT_TRUE(reached(host, live, at[0])) << live;
        const size_t from = live.size();
        const uint64_t mark = devsim::nextWrite(*sim);
        ASSERT_NE(mark, 0u);
        open(at[0]);
        // Saved once the recall's last pass (it begins with the headphone
        // sources) has reached the device and settled.
        ASSERT_TRUE(reached(host, live, at[1])) << live;
        EXPECT_TRUE(devsim::waitUntil(
            [&] {
                std::vector<devsim::Write> writes;
                std::string why;
                return devsim::writesSince(*sim, mark, writes, why) &&
                       std::any_of(writes.begin(), writes.end(),
                                   [&](const devsim::Write& w) { return w.item == headphones; });
            },
            120000));
        EXPECT_TRUE(devsim::trafficSettles(*sim));
        open(at[1]);
        ASSERT_TRUE(reached(host, live, at[2])) << live;
        EXPECT_TRUE(devsim::waitUntil([&] { return sim->get(ChPhaseOnf, 2) == 1; }, 60000));
        EXPECT_TRUE(devsim::trafficSettles(*sim));
        const std::string said = live.substr(from);
        EXPECT_EQ(linesWith(said, "alert \""), c.said ? 1 : 0) << said;
        if (c.said) {
            EXPECT_EQ(linesWith(said, "alert \"This project's hardware settings"), 1) << said;
            EXPECT_NE(said.find(c.said), std::string::npos) << said;
        }
        open(at[2]);
    }
    const std::string out = finish(host, live);
    for (size_t n = 0; n < std::size(cases); ++n) {
        const auto& c = cases[n];
        SCOPED_TRACE(c.what);
        const std::string untouched = fileText(folders[n] + "/untouched.stv");
        EXPECT_EQ(untouched, c.text) << out;
        // The edited file is the untouched one with "Audio 2"'s phase set.
        const std::string index = c.text == swapped ? "0" : "1";
        const std::string edited = withLine(untouched, "i\tIPHASE0-" + index + "\t", "i\tIPHASE0-" + index + "\t1");
        ASSERT_FALSE(edited.empty());
        EXPECT_EQ(fileText(folders[n] + "/edited.stv"), edited);
    }
}
