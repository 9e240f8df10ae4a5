// The channel strip's editor as a person opens it in the DAW host: the
// staged stavio-host program with the staged extension and plug-ins on an
// Xvfb display of the test's own, a simulated ZQ640 claimed by the
// extension, the strip inserted on a track and its editor opened from the
// track's pane. A hand drags the ratio read-out in the editor's window: the
// value moves one step a pixel and not while the hand holds still, the
// device's memory agrees, and the traffic settles. The window's preset
// browser, driven by the host's script, saves the strip and loads it back.
#include "StagedHostTest.h"
#include "TrafficBudget.h"

#include "ItemIds.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <filesystem>
#include <fstream>

namespace {

const int kOwnNames = exttest::useOwnHandoverNames("panedrag");

// "Audio 1" of a new project lies on the first two analog inputs: its
// strip's window.
const QString kEditorTitle = "Ostrel ZQ640 Channel Strip 1-2";

// The ratio read-out, in the editor's coordinates.
const QPoint kRatioText(120, 106);

// The host's script: the interface's driver, a project whose first track
// lies on its inputs, and as soon as the track's pane is there, the strip on
// post insert and its editor open.
const char* const kScript = R"(answer-alert 2 checked
select-audio-device "Ostrel ZQ640"
new-project Session
wait-track-pane "Audio 1" 120
set-track-pane "Audio 1" insertMode 1
set-track-pane "Audio 1" editInsert 1
)";

class PaneEditorDrag : public exttest::StagedHostTest {
protected:
    PaneEditorDrag() : StagedHostTest("panedrag") {}
    void SetUp() override
    {
        (void)kOwnNames;
        StagedHostTest::SetUp();
    }

    void startHost(const std::string& script = kScript)
    {
        ASSERT_TRUE(launchWithScript(script));
        waitForEditor(kEditorTitle, 120000);
    }

    // Lets the host's script go on past its wait for gate (wait-file).
    static void go(const std::string& gate) { std::ofstream(gate) << "go\n"; }
    // The host's script of a recall: a project with the strip on its track,
    // saved as stored at the test's go at saved (the strip's editor open
    // until then with editorFirst); a new project; at opening, the stored
    // one opened with the host's clock held, and the strip's editor opened;
    // the clock going on at pass.
    static std::string recallScript(const std::string& stored, const std::string& saved, const std::string& opening,
                                    const std::string& pass, bool editorFirst)
    {
        return std::string("answer-alert 2 checked\n"
                           "select-audio-device \"Ostrel ZQ640\"\n"
                           "new-project Session\n"
                           "wait-track-pane \"Audio 1\" 120\n"
                           "set-track-pane \"Audio 1\" insertMode 1\n") +
               (editorFirst ? "set-track-pane \"Audio 1\" editInsert 1\n" : "") +
               "wait-file \"" + saved + "\" 600\n" +
               (editorFirst ? "set-track-pane \"Audio 1\" editInsert 0\n" : "") +
               "save \"" + stored + "\"\n"
               "new-project Other\n"
               "wait-file \"" + opening + "\" 600\n"
               "hold-clock\n"
               "open-project \"" + stored + "\"\n"
               "wait-track-pane \"Audio 1\" 120\n"
               "set-track-pane \"Audio 1\" editInsert 1\n"
               "wait-file \"" + pass + "\" 600\n"
               "release-clock\n";
    }

    // The editor's top-left corner in its window once its pixels are drawn,
    // or (-1, -1).
    QPoint waitForEditorOrigin()
    {
        QPoint origin(-1, -1);
        devsim::waitUntil(
            [&] {
                origin = e2e::darkBlockOrigin(x->grab(window));
                return origin.x() >= 0;
            },
            10000);
        return origin;
    }
};

} // namespace

TEST_F(PaneEditorDrag, ADragOnTheInsertedStripsReadOutTracksThePointer)
{
    startHost();
    if (HasFatalFailure())
        return;
    // The strip's effect block, as the track's post insert names it.
    const uint32_t insert = sim->get(ChFxInsPostPatch, 0);
    ASSERT_NE(insert, 0u) << "no strip on the track's insert";
    const uint16_t block = uint16_t(insert - 1);

    // The window has laid its form out by now; the editor is drawn once its
    // pixels are.
    const QPoint origin = waitForEditorOrigin();
    ASSERT_GE(origin.x(), 0) << "no editor in the window";
    e2e::checkRatioReadOutDrags(*hand, *sim, block, window.topLeft() + origin + kRatioText);
}

// A project stored with the strip on its track, opened; the host's clock
// stands still from just before the opening until the test says, so the
// recall's last pass (a second of host time after the activation) comes
// only then. Meanwhile the strip's editor is opened from the pane and a
// hand turns the ratio in it; the project before had no strip, so the turn
// stays in the editor's strip. The last pass puts the project's strip on
// the device and rebuilds the editor after the turn: the device then has
// the person's ratio, the editor is open and the project reads as changed.
TEST_F(PaneEditorDrag, ARatioTurnedBeforeTheRecallsLastPassStays)
{
    const std::string stored = dir.file("Stored.stavio");
    const std::string saved = dir.file("saved"), opening = dir.file("opening"), pass = dir.file("pass");
    ASSERT_TRUE(launchWithScript(recallScript(stored, saved, opening, pass, false)));
    ASSERT_TRUE(devsim::waitUntil([&] { return sim->get(ChFxInsPostPatch, 0) != 0; }, 120000))
        << "no strip on the track's insert";
    const uint16_t block = uint16_t(sim->get(ChFxInsPostPatch, 0) - 1);
    EXPECT_TRUE(devsim::trafficSettles(*sim));
    const uint32_t project = sim->get(FxCompRatio, block);
    go(saved);
    ASSERT_FALSE(host.waitForWindow(*x, "Other - Stavio", 60000).isEmpty()) << "not saved";
    EXPECT_TRUE(devsim::trafficSettles(*sim));
    ASSERT_EQ(sim->get(ChFxInsPostPatch, 0), 0u) << "the project before has a strip";
    // The device's own ratio, which the recall replaces.
    ASSERT_TRUE(sim->ctl("set " + std::to_string(FxCompRatio) + " " + std::to_string(block) + " " +
                         std::to_string(project == 5 ? 6 : 5))
                    .ok);
    EXPECT_TRUE(devsim::trafficSettles(*sim));
    go(opening);

    ASSERT_FALSE(host.waitForWindow(*x, "Stored.stavio - Stavio", 60000).isEmpty()) << "not opened";
    waitForEditor(kEditorTitle, 60000);
    if (HasFatalFailure())
        return;
    const QPoint origin = waitForEditorOrigin();
    ASSERT_GE(origin.x(), 0) << "no editor in the window";
    const auto ratio = [&] { return sim->get(FxCompRatio, block); };
    hand->drag(window.topLeft() + origin + kRatioText, 4, ratio, project + 4);
    EXPECT_FALSE(x->findWindow("Stored.stavio - Stavio").isEmpty()) << "the last pass came before the test said";

    go(pass);
    EXPECT_FALSE(host.waitForWindow(*x, "Stored.stavio* - Stavio", 30000).isEmpty())
        << "the project does not read as changed";
    EXPECT_TRUE(devsim::trafficSettles(*sim));
    EXPECT_EQ(project + 4, ratio()) << "the turn was taken back\n" << e2e::deviceWrites(*sim, FxCompRatio, block);
    EXPECT_FALSE(x->findWindow(kEditorTitle).isEmpty()) << "the editor did not stay";
}

// The same with the project's DRIVE away from the strip's default (101):
// the editor opened before the last pass shows the project's strip, so one
// wheel notch on its DRIVE, the pointer resting there as the window comes,
// is one step up from the project's value, kept through the last pass; the
// device ends there and the project reads as changed.
TEST_F(PaneEditorDrag, AWheelNotchBeforeTheRecallsLastPassStepsFromTheProjectsValue)
{
    const std::string stored = dir.file("Stored.stavio");
    const std::string saved = dir.file("saved"), opening = dir.file("opening"), pass = dir.file("pass");
    ASSERT_TRUE(launchWithScript(recallScript(stored, saved, opening, pass, true)));
    // The editor once: where its DRIVE knob shows (it comes back there).
    waitForEditor(kEditorTitle, 120000);
    if (HasFatalFailure())
        return;
    const uint16_t block = uint16_t(sim->get(ChFxInsPostPatch, 0) - 1);
    const QPoint origin = waitForEditorOrigin();
    ASSERT_GE(origin.x(), 0) << "no editor in the window";
    const QPoint drive = window.topLeft() + origin + QPoint(202, 191);
    ASSERT_TRUE(sim->ctl("set " + std::to_string(FxCompDrive) + " " + std::to_string(block) + " 101").ok);
    EXPECT_TRUE(devsim::trafficSettles(*sim));
    go(saved);
    ASSERT_FALSE(host.waitForWindow(*x, "Other - Stavio", 60000).isEmpty()) << "not saved";
    EXPECT_TRUE(devsim::trafficSettles(*sim));
    ASSERT_EQ(sim->get(ChFxInsPostPatch, 0), 0u) << "the project before has a strip";
    x->moveTo(drive.x(), drive.y());
    go(opening);

    // Mapped: the notch at once, the pointer still.
    ASSERT_FALSE(host.waitForWindow(*x, "Stored.stavio - Stavio", 60000).isEmpty()) << "not opened";
    QRect mapped;
    for (int i = 0; i < 30000 && (mapped = x->findWindow(kEditorTitle)).isEmpty(); ++i)
        e2e::pause(2);
    ASSERT_FALSE(mapped.isEmpty()) << "the editor did not open";
    x->wheel(1);
    ASSERT_EQ(mapped.topLeft(), window.topLeft()) << "the editor came back elsewhere";
    EXPECT_FALSE(x->findWindow("Stored.stavio - Stavio").isEmpty()) << "the last pass came before the test said";

    go(pass);
    EXPECT_FALSE(host.waitForWindow(*x, "Stored.stavio* - Stavio", 30000).isEmpty())
        << "the project does not read as changed";
    EXPECT_TRUE(devsim::trafficSettles(*sim));
    const uint16_t now = uint16_t(sim->get(ChFxInsPostPatch, 0) - 1);
    EXPECT_EQ(sim->get(FxCompDrive, now), 102u) << e2e::deviceWrites(*sim, FxCompDrive, now);
    EXPECT_FALSE(x->findWindow(kEditorTitle).isEmpty()) << "the editor did not stay";
}

// The pane's preset browser, driven by the host's script: the strip's state
// saved while the editor is open, then loaded again after a front-panel
// change; the device takes the saved value back and its traffic settles.
TEST_F(PaneEditorDrag, APresetSavedInThePanesWindowLoadsBackOntoTheDevice)
{
    const std::string window = "\"" + kEditorTitle.toStdString() + "\"";
    // The script saves once the test has seen the editor and the device
    // settle, and loads once the test has changed the device.
    const std::string save = dir.file("save"), load = dir.file("load");
    startHost(std::string(kScript) + "wait-file \"" + save + "\" 600\nsave-preset " + window +
              " \"Pane Saved\"\nwait-file \"" + load + "\" 600\nload-preset " + window + " \"Pane Saved\"\n");
    if (HasFatalFailure())
        return;
    const uint32_t insert = sim->get(ChFxInsPostPatch, 0);
    ASSERT_NE(insert, 0u) << "no strip on the track's insert";
    const uint16_t block = uint16_t(insert - 1);
    EXPECT_TRUE(devsim::trafficSettles(*sim));
    const uint32_t saved = sim->get(FxCompRatio, block);
    go(save);

    // The browser files it under the plug-in's vendor and name.
    const auto savedFile = [&] {
        std::error_code e;
        for (auto it = std::filesystem::recursive_directory_iterator(dir.file("data"), e);
             !e && it != std::filesystem::recursive_directory_iterator(); it.increment(e))
            if (it->path().filename() == "Pane Saved.qpxpreset" &&
                it->path().parent_path().filename() == "ZQ Ch Strip [s]")
                return it->file_size(e) > 756;
        return false;
    };
    ASSERT_TRUE(devsim::waitUntil(savedFile, 30000)) << "no preset saved";

    const uint32_t changed = saved == 5 ? 6 : 5;
    ASSERT_TRUE(sim->ctl("set " + std::to_string(FxCompRatio) + " " + std::to_string(block) + " " +
                         std::to_string(changed))
                    .ok);
    ASSERT_EQ(sim->get(FxCompRatio, block), changed);
    EXPECT_TRUE(devsim::trafficSettles(*sim));
    go(load);
    EXPECT_TRUE(devsim::waitUntil([&] { return sim->get(FxCompRatio, block) == saved; }, 30000))
        << "the preset did not bring the ratio back: " << sim->get(FxCompRatio, block);
    EXPECT_TRUE(devsim::trafficSettles(*sim));
}
