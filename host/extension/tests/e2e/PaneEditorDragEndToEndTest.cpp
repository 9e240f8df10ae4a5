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

// The editor is the dark block of its window (the preset browser above it
// is the toolkit's light grey): its top-left corner, or (-1, -1).
QPoint editorOrigin(const QImage& window)
{
    for (int y = 0; y < window.height(); ++y) {
        int run = 0;
        for (int x = 0; x < window.width(); ++x) {
            run = window.pixelColor(x, y).lightness() < 80 ? run + 1 : 0;
            if (run == 300)
                return QPoint(x - run + 1, y);
        }
    }
    return QPoint(-1, -1);
}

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
    QPoint origin(-1, -1);
    ASSERT_TRUE(devsim::waitUntil(
        [&] {
            origin = editorOrigin(x->grab(window));
            return origin.x() >= 0;
        },
        10000))
        << "no editor in the window";
    e2e::checkRatioReadOutDrags(*hand, *sim, block, window.topLeft() + origin + kRatioText);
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
    const auto go = [](const std::string& gate) { std::ofstream(gate) << "go\n"; };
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
