// The channel strip's editor as a person opens it in the DAW host: the
// staged stavio-host program with the staged extension and plug-ins on an
// Xvfb display of the test's own, a simulated ZQ640 claimed by the
// extension, the strip inserted on a track and its editor opened from the
// track's pane. A hand drags the ratio read-out in the editor's window: the
// value moves one step a pixel and not while the hand holds still, the
// device's memory agrees, and the traffic settles.
#include "EditorHand.h"
#include "ExtensionTestSupport.h"
#include "TrafficBudget.h"

#include "ItemIds.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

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

class PaneEditorDrag : public e2e::EditorHostTest {
protected:
    void SetUp() override
    {
        (void)kOwnNames;
        ASSERT_NO_FATAL_FAILURE(EditorHostTest::SetUp());
        for (const char* sub : {"modules", "data", "config"})
            ASSERT_EQ(::mkdir(dir.file(sub).c_str(), 0700), 0) << sub;
        ASSERT_EQ(::symlink(exttest::stagedExtensionPath().c_str(), dir.file("modules/zq640_extension.bundle").c_str()),
                  0);
        std::ofstream(dir.file("script.txt")) << kScript;
    }

    void startHost()
    {
        const QString stage = QString::fromStdString(exttest::stageDir());
        const QString home = QString::fromStdString(dir.path);
        ASSERT_TRUE(host.launch(*x, *sim, home, stage + "/bin/stavio-host",
                                {"--modules", home + "/modules", "--plugins", stage + "/QPX3", "--script",
                                 home + "/script.txt", "--pool", home + "/pool.txt", "--stay"},
                                {"XDG_CONFIG_HOME=" + home + "/config"}));
        waitForEditor(kEditorTitle, 120000);
    }

    exttest::TempDir dir{"panedrag"};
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
