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
#include <QProcessEnvironment>

#include <fstream>
#include <memory>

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
// lies on its inputs, a person's pause while the extension sets the new
// project's panes up, the strip on post insert and its editor open.
const char* const kScript = R"(answer-alert 2 checked
select-audio-device "Ostrel ZQ640"
new-project Session
wait-track-pane "Audio 1" 120
wait 3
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

class PaneEditorDrag : public ::testing::Test {
protected:
    void SetUp() override
    {
        (void)kOwnNames;
        x.reset(new e2e::XSession());
        ASSERT_TRUE(x->running()) << "no Xvfb";
        sim.reset(new devsim::DevSimProcess());
        ASSERT_TRUE(sim->running()) << sim->output();
        hand.reset(new e2e::EditorHand(*x));
        ASSERT_TRUE(hand->ready());
        for (const char* sub : {"modules", "data", "config"})
            ASSERT_EQ(::mkdir(dir.file(sub).c_str(), 0700), 0) << sub;
        ASSERT_EQ(::symlink(exttest::stagedExtensionPath().c_str(), dir.file("modules/zq640_extension.bundle").c_str()),
                  0);
        std::ofstream(dir.file("script.txt")) << kScript;
    }

    void TearDown() override
    {
        if (host.state() != QProcess::NotRunning) {
            host.terminate();
            if (!host.waitForFinished(20000)) {
                host.kill();
                host.waitForFinished(5000);
            }
        }
        hand.reset();
    }

    void startHost()
    {
        const QString stage = QString::fromStdString(exttest::stageDir());
        const QString home = QString::fromStdString(dir.path);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home);
        env.insert("XDG_DATA_HOME", home + "/data");
        env.insert("XDG_CONFIG_HOME", home + "/config");
        env.insert("XDG_RUNTIME_DIR", home);
        env.insert("DISPLAY", x->name());
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("ZQ640_DEVSIM_SOCKET", QString::fromStdString(sim->socket()));
        env.insert("ASAN_OPTIONS", "detect_leaks=0");
        host.setProcessEnvironment(env);
        host.setProcessChannelMode(QProcess::ForwardedChannels);
        host.start(stage + "/bin/stavio-host",
                   {"--modules", home + "/modules", "--plugins", stage + "/QPX3", "--script", home + "/script.txt",
                    "--pool", home + "/pool.txt", "--stay"});
        ASSERT_TRUE(host.waitForStarted(10000));
        ASSERT_TRUE(devsim::waitUntil(
            [&] {
                window = x->findWindow(kEditorTitle);
                return !window.isEmpty() || host.state() == QProcess::NotRunning;
            },
            120000))
            << "no window " << kEditorTitle.toStdString();
        ASSERT_FALSE(window.isEmpty()) << "stavio-host ended: " << host.exitCode();
        // The editor has read the device once the meters run.
        ASSERT_TRUE(devsim::waitUntil([&] { return sim->text("log").find("meter block") != std::string::npos; },
                                      20000))
            << sim->text("log");
        EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after opening the editor";
    }

    exttest::TempDir dir{"panedrag"};
    std::unique_ptr<e2e::XSession> x;
    std::unique_ptr<devsim::DevSimProcess> sim;
    std::unique_ptr<e2e::EditorHand> hand;
    e2e::ChildProcess host;
    QRect window;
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
