// Scenarios replayed by the runner and by the staged program.
#include "TestHost.h"

#include "FileUtil.h"
#include "Scenario.h"

#include <array>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace stavio_test {

// Blanks inside double quotes belong to the argument and the quotes themselves are dropped, so the
// line below gives four arguments, not seven.
TEST(ScenarioArguments, QuotesKeepBlanks)
{
    std::vector<std::string> a;
    ASSERT_TRUE(splitArguments("add-track in \"Lead Vox\" \"ZQ640 Analog In 1\"", a));
    EXPECT_EQ(a, (std::vector<std::string>{"add-track", "in", "Lead Vox", "ZQ640 Analog In 1"}));
    // A quote that is never closed makes the split fail rather than run to the end of the line.
    EXPECT_FALSE(splitArguments("set \"open", a));
}

TEST_F(HostTest, ScriptDrivesWindowsValuesAlertsAndProjects)
{
    start(false);
    std::string project = dir.file("s.stavio");
    Scenario s(*host);
    // Each answer line stands before the set line it serves, so the answer is already waiting when
    // the alert or dialog comes up. The last line comes after quit and names a window closed
    // further up: were it run, it would be refused for having no open window.
    s.setLines({
        "# a session",
        "new-project Session",
        "add-track in \"Lead Vox\" \"ZQ640 Analog In 2\"",
        "expect-menu \"Test Hardware Setup\"",
        "open-device-menu \"Test Hardware Setup\"",
        "expect-window TestPanel",
        "set \"Test Panel\" volume 2.5",
        "expect-value TestPanel volume 2.5",
        "answer-alert 2 checked",
        "set TestPanel mode High",
        "answer-dialog ok title=Encore",
        "set TestPanel enabled on",
        "expect-value TestPanel title Encore",
        "close-window TestPanel",
        "expect-no-window TestPanel",
        "sample-rate 96000",
        "save " + project,
        "close-project",
        "open-project " + project,
        "idle 3",
        "quit",
        "set TestPanel volume 1",
    });
    // Success here also shows that quit ends the script, since the line after it could not
    // succeed.
    EXPECT_TRUE(s.run()) << s.getError();
    EXPECT_TRUE(s.quitRequested());
    std::string e = events();
    EXPECT_NE(e.find("alert answered 2 checked\n"), std::string::npos);
    EXPECT_NE(e.find("dialog confirmed\n"), std::string::npos);
    EXPECT_NE(e.find("window closed by user\n"), std::string::npos);
    EXPECT_NE(e.find("before activation Session loaded=1 stored=ok\n"), std::string::npos);
    // The project was closed and opened again from its file, so this track was read back from what
    // save wrote.
    ASSERT_NE(host->getMixer().findChannel("Lead Vox", true), nullptr);
    EXPECT_EQ(host->getAudioDevices()->getSampleRate(), 96000);
}

// Each pair is a script line and words its refusal must contain. The last one is refused because
// nothing in this test opened the panel.
TEST_F(HostTest, AFailingActionStopsTheScriptWithItsLine)
{
    start();
    expectRefused(*host, {
        {"set Nowhere volume 1", "no open window"},
        {"open-device-menu Missing", "no device menu entry"},
        {"select-audio-device Nothing", "no audio device"},
        {"remove-track in Nobody", "no such track"},
        {"frobnicate", "unknown action"},
        {"answer-alert 3", "button 1 or 2"},
        {"expect-window TestPanel", "not open"},
    });
}

namespace {

// A track's pane with one value, "gain" 0..10; records the changes it is told of.
class GainPane final : public IPlugController {
public:
    // The value is an integer from 0 to 10. It is attached with tag 3, which comes back in
    // parameterChanged, so the entries in changes start with "3=".
    GainPane()
    {
        gain->setName("gain");
        gain->setMaxInt(10);
        gain->attach(this, 3);
    }
    // The value is handed out without adding a reference, so the pane must outlive its use. Any
    // name but "gain" gives a null pointer and resultFalse, which a script sees as "no pane
    // value".
    ResultCode getParameter(const char8* name, IParameter** out) override
    {
        *out = std::strcmp(name, "gain") == 0 ? gain.get() : nullptr;
        return *out ? resultOk : resultFalse;
    }
    // Notes the tag, the value at the time of the call and whether an edit is open just then. A
    // change to 7 within an edit becomes "3=7 editing", and one outside it would be "3=7".
    ResultCode parameterChanged(IParameter* p, int32 tag) override
    {
        changes.push_back(std::to_string(tag) + "=" + std::to_string(p->getInt()) + (p->isEditing() ? " editing" : ""));
        return resultOk;
    }
    ResultCode queryInterface(const TUID _iid, void** obj) override
    {
        if (queryInterfaceAs<IPlugController>(_iid, obj, this) || queryInterfaceAs<FUnknown>(_iid, obj, this))
            return resultOk;
        *obj = nullptr;
        // The pointer is cleared before refusing, so a caller never goes on with what it held
        // before.
        return noInterface;
    }
    QPX_PLAIN_REFCOUNT(refCount)

    IPtr<HostValue> gain{HostValue::createForInterface(IHostIntValue::iid), false};
    // In the order the calls came, one entry for each, so a test can tell a single change from a
    // repeated one.
    std::vector<std::string> changes;

private:
    // Private, so that a pane cannot stand on the stack or be deleted from outside; its life is
    // ruled by the reference count.
    ~GainPane() = default;
    // Starts at 1 for whoever made the pane. The tests pass false to IPtr to take over that
    // reference; adding another would leave the pane alive for good.
    int32 refCount = 1;
};

} // namespace

TEST_F(HostTest, ScriptWaitsForATracksPaneAndChangesItsValueAsAUserDoes)
{
    start();
    Scenario s(*host);
    s.setLines({"wait-track-pane \"Audio 1\" 5", "wait 1", "set-track-pane \"Audio 1\" gain 7",
                "expect-menu \"Test Hardware Setup\""});
    // No pane is set yet, so both steps must return true without an error: the wait does not
    // block, but is tried again at each step until its 5 seconds are over.
    ASSERT_TRUE(s.step());
    ASSERT_TRUE(s.step()) << "still waiting: " << s.getError();
    IPtr<GainPane> pane(new GainPane, false);
    Channel* track = host->getMixer().findChannel("Audio 1", true);
    ASSERT_NE(track, nullptr);
    track->setSubController(pane.get());
    // Goes on from the waiting line where step() left off, and now finds the pane.
    EXPECT_TRUE(s.run()) << s.getError();
    EXPECT_EQ(pane->gain->getInt(), 7);
    // The exact list matters: a second notice, or one sent without an open edit, would fail here
    // even though the value is 7.
    EXPECT_EQ(pane->changes, (std::vector<std::string>{"3=7 editing"})) << "one change, inside an edit";
}

TEST_F(HostTest, ScriptWaitsForAFileAndGoesOnOnceItIsThere)
{
    start();
    TempDir dir;
    const std::string go = dir.file("go");
    Scenario s(*host);
    s.setLines({"wait-file \"" + go + "\" 60", "quit"});
    ASSERT_TRUE(s.step());
    ASSERT_TRUE(s.step()) << s.getError();
    EXPECT_FALSE(s.quitRequested()) << "went on before the file was there";
    std::ofstream(go) << "";
    // One step does two things here: it finds the file, empty as it is, and goes straight on to
    // quit. It returns false because the script is then over.
    EXPECT_FALSE(s.step());
    EXPECT_TRUE(s.quitRequested()) << s.getError();
}

// The script's words with a test: a file made where it stands, a wait for
// a pane its extension gives the track after the line (not the one it has),
// and the hold of the display's input it sets and takes back.
TEST_F(HostTest, ScriptTellsATestAndWaitsForANewPane)
{
    start();
    TempDir dir;
    IPtr<GainPane> first(new GainPane, false);
    Channel* track = host->getMixer().findChannel("Audio 1", true);
    ASSERT_NE(track, nullptr);
    // Set before the script starts, so this is the pane the track already has when the wait line
    // is reached, and it must not satisfy that wait.
    track->setSubController(first.get());
    Scenario s(*host);
    s.setLines({"touch-file \"" + dir.file("here") + "\"", "hold-input", "wait-new-track-pane \"Audio 1\" 60",
                "release-input", "quit"});
    ASSERT_TRUE(s.step());
    EXPECT_EQ(::access(dir.file("here").c_str(), F_OK), 0);
    ASSERT_TRUE(s.step());
    EXPECT_TRUE(host->isInputHeld());
    ASSERT_TRUE(s.step());
    ASSERT_TRUE(s.step()) << s.getError();
    // The hold serves as a marker: release-input comes right after the wait, so input still held
    // means the script has not moved on.
    EXPECT_TRUE(host->isInputHeld()) << "went on with the pane it had";
    IPtr<GainPane> second(new GainPane, false);
    track->setSubController(second.get());
    // The new pane ends the wait and release-input runs in the same step, which leaves only quit
    // for the next one.
    EXPECT_TRUE(s.step()) << s.getError();
    EXPECT_FALSE(host->isInputHeld());
    EXPECT_FALSE(s.step());
    EXPECT_TRUE(s.quitRequested()) << s.getError();
}

TEST_F(HostTest, ATrackPaneActionRefusesWhatItCannotDo)
{
    start();
    IPtr<GainPane> pane(new GainPane, false);
    host->getMixer().findChannel("Audio 1", true)->setSubController(pane.get());
    // The numbers sit just past the limits: 11 and -1 for a gain of 0 to 10, 0 and 3601 for waits
    // of 1 to 3600 seconds. 99999999999 does not fit in 32 bits. The waits with "soon" and 0 are
    // refused for their argument although "Audio 1" has its pane, so the argument is checked
    // first.
    expectRefused(*host, {
        {"set-track-pane \"Audio 1\" gain", "wrong number of arguments"},
        {"set-track-pane Nobody gain 1", "no pane on track Nobody"},
        {"set-track-pane \"Audio 1\" volume 1", "no pane value volume"},
        {"set-track-pane \"Audio 1\" gain 7x", "integer expected: 7x"},
        {"set-track-pane \"Audio 1\" gain \"\"", "integer expected"},
        {"set-track-pane \"Audio 1\" gain 99999999999", "integer expected"},
        {"set-track-pane \"Audio 1\" gain 11", "gain takes 0 to 10"},
        {"set-track-pane \"Audio 1\" gain -1", "gain takes 0 to 10"},
        {"wait-track-pane", "wrong number of arguments"},
        {"wait-track-pane \"Audio 1\" soon", "integer expected: soon"},
        {"wait-track-pane \"Audio 1\" 0", "1 to 3600 seconds"},
        {"wait-track-pane Nobody 1", "no pane on track Nobody"},
        {"wait-file", "wrong number of arguments"},
        {"wait-file /nowhere soon", "integer expected: soon"},
        {"wait-file /nowhere 0", "1 to 3600 seconds"},
        {"wait-file /nowhere/go 1", "no file /nowhere/go"},
        {"wait-new-track-pane Nobody 1", "no input track Nobody"},
        {"touch-file /nowhere/go", "/nowhere/go: No such file or directory"},
        {"wait", "wrong number of arguments"},
        {"wait 1.5", "integer expected: 1.5"},
        {"wait 3601", "1 to 3600 seconds"},
    });
    EXPECT_EQ(pane->gain->getInt(), 0) << "nothing refused reached the pane";
    EXPECT_TRUE(pane->changes.empty());
}

// Runs the staged program through the shell and returns its exit status, or -1 when it could not
// be run or did not exit normally. ZQ640_STAGE_DIR must be set, and no argument may contain a
// single quote, since each is wrapped in them. Output is appended, so callers clear the string
// between runs.
static int runTool(const std::vector<std::string>& args, std::string& output)
{
    std::string cmd = "'" + std::string(std::getenv("ZQ640_STAGE_DIR")) + "/bin/stavio-host'";
    for (auto& a : args)
        cmd += " '" + a + "'";
    // Joins the error output to the pipe, so that callers find a message whichever stream it went
    // to.
    cmd += " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return -1;
    std::array<char, 4096> buf;
    size_t n;
    // Reads to the end before pclose waits for the program; otherwise a program with much to say
    // could block on a full pipe or lose its reader.
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        output.append(buf.data(), n);
    int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(StavioHostTool, RunsAScriptHeadlessAndReportsFailure)
{
    TempDir dir;
    std::string modules = testStage() + "/HostExtensions";
    std::string script = dir.file("ok.txt");
    // The 1 given to process-pane and close-pane is the number the program gives the first pane
    // opened, as its "pane 1" line confirms.
    std::ofstream(script) << "open-device-menu \"Test Hardware Setup\"\nset TestPanel volume 9\nclose-window TestPanel\n"
                          << "open-pane \"QPX Test Gain\"\nprocess-pane 1 64\nclose-pane 1\nsave "
                          << dir.file("p.stavio") << "\nquit\n";
    std::string out;
    EXPECT_EQ(runTool({"--modules", modules, "--plugins", testStage() + "/QPX3", "--script", script, "--pool",
                       dir.file("pool.txt"), "--headless"},
                      out),
              0)
        << out;
    EXPECT_NE(out.find("pane 1 QPX Test Gain"), std::string::npos) << out;
    EXPECT_NE(out.find("service Stavio Test Service initialised"), std::string::npos) << out;
    EXPECT_NE(out.find("project saved to"), std::string::npos) << out;

    std::string bad = dir.file("bad.txt");
    std::ofstream(bad) << "set Nowhere x 1\n";
    out.clear();
    // A failing script gives status 1 and the number of its line, here the only one.
    EXPECT_EQ(runTool({"--modules", modules, "--script", bad, "--pool", dir.file("pool.txt"), "--headless"}, out), 1);
    EXPECT_NE(out.find("script failed at line 1"), std::string::npos) << out;

    out.clear();
    // Given nothing but a script, the program must end with status 2, distinct from the 1 of a
    // script that failed.
    EXPECT_EQ(runTool({"--script", bad}, out), 2);
}

// A pool written by a later version (entries this one does not read, beside
// a comment and an empty line), then a device chosen in a script: the file
// keeps every line byte for byte but the device's, which changes in its
// place, and the start says once what it did not read.
TEST(StavioHostTool, ThePoolKeepsTheLinesItDoesNotRead)
{
    TempDir dir;
    const std::string pool = dir.file("DefaultPool.txt");
    const std::string head = "# Stavio default pool\n"
                             "# written by a later version\n"
                             "KorvaneService\tSETUP-USB-TAVR\ti\t1\n"
                             "Later\tcount\ti\t99999999999\n"
                             "Later\tshape\tx\tround\n"
                             "Later\tnote\ts\ttext\tfifth field\n"
                             "Later\tRecent\tl\tA;B;C\n"
                             "[Later list]\n"
                             "\n";
    // Two lines share one key and must both survive, and 1e3 must not come back in another
    // spelling of the number.
    const std::string tail = "g\treal\tf\t1e3\n"
                             "g\ttwice\ti\t1\n"
                             "g\ttwice\ti\t2\n";
    // Binary mode keeps the newlines as written, which the byte for byte comparison relies on.
    std::ofstream(pool, std::ios::binary) << head << "Stavio\tAudioDevice\ts\tOstrel ZQ640\n" << tail;
    const std::string script = dir.file("script.txt");
    std::ofstream(script) << "select-audio-device \"Built-in Audio\"\nquit\n";
    // No module: nothing but the device is written to the pool.
    const std::string modules = dir.file("modules");
    ::mkdir(modules.c_str(), 0700);
    std::string out;
    EXPECT_EQ(runTool({"--modules", modules, "--script", script, "--pool", pool, "--headless"},
                      out),
              0)
        << out;
    std::string after;
    ASSERT_TRUE(readFile(pool, after));
    EXPECT_EQ(after, head + "Stavio\tAudioDevice\ts\tBuilt-in Audio\n" + tail);
    const std::string said = "stavio-host: default pool: " + pool +
                             " holds entries this version does not read (5, the first on line 4); they are kept as "
                             "they stand\n";
    const size_t at = out.find(said);
    EXPECT_NE(at, std::string::npos) << out;
    // The search starts one past the first find. Had there been none, npos + 1 wraps to 0 and this
    // check passes, leaving the one above to report it.
    EXPECT_EQ(out.find(said, at + 1), std::string::npos) << "said more than once:\n" << out;

    // The next start takes the device chosen, and finds the same lines.
    std::ofstream(script) << "select-audio-device \"Ostrel ZQ640\"\nquit\n";
    out.clear();
    EXPECT_EQ(runTool({"--modules", modules, "--script", script, "--pool", pool, "--headless"},
                      out),
              0)
        << out;
    ASSERT_TRUE(readFile(pool, after));
    // Choosing the first device again brings the file back to exactly what the test wrote at the
    // start, so two rewrites have lost or moved nothing.
    EXPECT_EQ(after, head + "Stavio\tAudioDevice\ts\tOstrel ZQ640\n" + tail);
}

} // namespace stavio_test
