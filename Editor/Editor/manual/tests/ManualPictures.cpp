// Takes the operation manual's pictures from the staged programs: the mixer,
// its effect editors, stavio-host with both extensions and qpx3host, each on
// an Xvfb display of its own against a private simulated ZQ640, worked by
// XTest as a hand would. Not a test of the build: tools/manual-pictures.sh
// runs it with $ZQ640_MANUAL_PICTURES naming the folder the PNGs go to.
#include "AppFixture.h"
#include "EffectWindow.h"
#include "ItemIds.h"
#include "TestApp.h"
#include "TopLevels.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QVector>
#include <QTest>

#include <string>

#include <unistd.h>

namespace {

const int kIpcSuffixSet = [] {
    const std::string suffix = "manualpics" + std::to_string(getpid());
    setenv("ZQ640_IPC_SUFFIX", suffix.c_str(), 1);
    return 0;
}();

const QString kTitle = "mixDeck ZQ640";
// The hardware-setup window's five tabs side by side.
const int kSetupWidth = 640;
const QSize kScreen(1280, 1200);

// Places in the mixer window with 12 strips, from the page layout (see the
// effect editors' end-to-end test): input 3's effect on/off and edit
// buttons, and the master unit's effect-edit button.
const QRect kOnOff(2 + 102 + 2, 29 + 17 + 127 + 4, 20, 20);
const QRect kEdit = kOnOff.translated(22, 0);
QRect masterEffectButton(const QRect& window) { return QRect(window.width() - 2 - 175 + 55 + 34, 29 + 17 + 133, 20, 20); }

QString folder() { return qEnvironmentVariable("ZQ640_MANUAL_PICTURES"); }
QString stage() { return qEnvironmentVariable("ZQ640_STAGE_DIR"); }

// A picture as the manual keeps it: opaque, at the size the program drew it
// (the manual prints a pixel a 96th of an inch), as a PNG of its own colours
// in a palette when they are 256 or fewer, else in full colour. (Quantising
// a picture of more colours to 256 put bands across the pages with
// gradients.)
bool keep(const QImage& shot, const QString& name)
{
    if (shot.isNull())
        return false;
    const QImage image = shot.convertToFormat(QImage::Format_RGB32);
    QVector<QRgb> colours;
    QSet<QRgb> seen;
    for (int y = 0; y < image.height() && colours.size() <= 256; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width() && colours.size() <= 256; ++x)
            if (!seen.contains(line[x])) {
                seen.insert(line[x]);
                colours.append(line[x]);
            }
    }
    if (colours.size() > 256)
        return image.save(folder() + "/" + name, "PNG", 0);
    const QImage indexed = image.convertToFormat(QImage::Format_Indexed8, colours, Qt::ThresholdDither);
    return indexed.save(folder() + "/" + name, "PNG", 0);
}

void pause(int ms) { QTest::qWait(ms); }

class Pictures : public e2e::AppFixture {
protected:
    void SetUp() override
    {
        if (folder().isEmpty())
            GTEST_SKIP() << "ZQ640_MANUAL_PICTURES names no folder";
        zqtest::ensureApp();
        QDir().mkpath(folder());
        x = std::make_unique<e2e::XSession>(kScreen.width(), kScreen.height());
        ASSERT_TRUE(x->running()) << "Xvfb did not start";
        sim = std::make_unique<devsim::DevSimProcess>();
        ASSERT_TRUE(sim->running());
    }
    void TearDown() override
    {
        for (QProcess* p : {&host, &plugin}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(15000))
                    p->kill();
                p->waitForFinished(5000);
            }
        }
        if (!folder().isEmpty())
            AppFixture::TearDown();
    }

    // A device with something to show: 12 strips, the faders and pans of
    // mix 1 spread, a signal on the meters.
    void dressDevice()
    {
        ASSERT_TRUE(sim->ctl("set " + std::to_string(SysDigitalMode) + " 0 3").ok);
        ASSERT_TRUE(sim->ctl("set " + std::to_string(FxRevType) + " 0 0").ok);
        const int levels[] = {96, 88, 100, 100, 70, 82, 104, 92, 60, 60, 84, 84};
        const int pans[] = {40, 88, 64, 64, 20, 108, 64, 64, 64, 64, 30, 98};
        for (int ch = 0; ch < 12; ++ch) {
            ASSERT_TRUE(sim->ctl("set " + std::to_string(ChSendMixBus1Level) + " " + std::to_string(ch) + " " +
                                 std::to_string(levels[ch]))
                            .ok);
            ASSERT_TRUE(sim->ctl("set " + std::to_string(ChSendMixBus1Pan) + " " + std::to_string(ch) + " " +
                                 std::to_string(pans[ch]))
                            .ok);
        }
        ASSERT_TRUE(sim->ctl("meter all 6900 steady").ok);
    }

    void click(const QRect& inWindow)
    {
        const QPoint at = onScreen(inWindow).center();
        x->moveTo(at.x(), at.y());
        x->press();
        x->release();
    }
    void keys(const QString& onWindow, const QString& chord)
    {
        x->focusWindow(onWindow);
        pause(200);
        x->keys(chord);
        pause(400);
    }
    QRect waitFor(const QString& titlePrefix, int ms = 30000)
    {
        QRect r;
        within(ms, [&] {
            r = manualtest::findStartingWith(x->name(), titlePrefix);
            return !r.isEmpty();
        });
        return r;
    }
    QProcessEnvironment programEnvironment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home());
        env.insert("XDG_CONFIG_HOME", home() + "/.config");
        env.insert("XDG_DATA_HOME", home() + "/.local/share");
        env.insert("XDG_DOCUMENTS_DIR", home() + "/Documents");
        env.insert("XDG_RUNTIME_DIR", home());
        env.insert("DISPLAY", x->name());
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("ZQ640_DEVSIM_SOCKET", QString::fromStdString(sim->socket()));
        env.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
        return env;
    }

    QProcess host, plugin;
};

TEST_F(Pictures, TheMixer)
{
    ASSERT_NO_FATAL_FAILURE(dressDevice());
    startApplication();
    ASSERT_TRUE(waitForWindow()) << "no window";
    ASSERT_TRUE(within(30000, [&] {
        window = x->findWindow(kTitle);
        return window.width() == 791 && std::atoi(sim->status()["dumps-sent"].c_str()) >= 1;
    })) << "window " << window.width() << " x " << window.height();
    x->moveTo(kScreen.width() - 1, kScreen.height() - 1);
    pause(3000);
    EXPECT_TRUE(keep(x->grab(window), "mixer.png"));

    const struct {
        const char* chord;
        const char* name;
    } kPages[] = {{"Alt_L+l", "meter.png"}, {"Alt_L+s", "setup.png"}, {"Alt_L+a", "about.png"}};
    for (const auto& page : kPages) {
        keys(kTitle, page.chord);
        pause(2500);
        window = x->findWindow(kTitle);
        EXPECT_TRUE(keep(x->grab(window), page.name)) << page.name;
    }
    keys(kTitle, "Alt_L+m");
    ASSERT_TRUE(within(10000, [&] {
        window = x->findWindow(kTitle);
        return window.width() == 791;
    }));
    pause(1500);

    // Input 3's channel strip switched on, and its editor.
    click(kOnOff);
    ASSERT_TRUE(within(20000, [&] { return sim->get(ChFxInsPrePatch, 2) != 0; })) << "the effect did not go on";
    pause(1000);
    click(kEdit);
    QRect strip = waitFor(NS_EffectWindow::STR_CH_FX_TITLE);
    ASSERT_FALSE(strip.isEmpty()) << "no channel-strip window";
    x->moveTo(kScreen.width() - 1, kScreen.height() - 1);
    pause(3000);
    strip = waitFor(NS_EffectWindow::STR_CH_FX_TITLE);
    EXPECT_TRUE(keep(x->grab(strip), "channel-strip.png"));

    click(masterEffectButton(window));
    QRect reverb = waitFor(NS_EffectWindow::STR_AUREL_TITLE);
    ASSERT_FALSE(reverb.isEmpty()) << "no reverb window";
    x->moveTo(kScreen.width() - 1, kScreen.height() - 1);
    pause(3000);
    reverb = waitFor(NS_EffectWindow::STR_AUREL_TITLE);
    EXPECT_TRUE(keep(x->grab(reverb), "reverb.png"));
}

TEST_F(Pictures, TheDawHost)
{
    ASSERT_NO_FATAL_FAILURE(dressDevice());
    const QString modules = home() + "/modules";
    ASSERT_TRUE(QDir().mkpath(modules));
    QDir().mkpath(home() + "/Documents");
    for (const char* module : {"zq640_extension", "TavrKOdriverSetup"})
        ASSERT_TRUE(QFile::link(stage() + "/HostExtensions/" + module + ".bundle",
                                modules + "/" + module + ".bundle"));
    host.setProcessEnvironment(programEnvironment());
    host.setProcessChannelMode(QProcess::ForwardedChannels);
    host.start(stage() + "/bin/stavio-host", {"--modules", modules, "--pool", home() + "/pool.txt"});
    ASSERT_TRUE(host.waitForStarted(10000));

    // The driver-setup question is cancelled, the offer to use the
    // interface taken.
    QRect main;
    ASSERT_TRUE(within(120000, [&] {
        if (!x->findWindow("TAVR Driver Setup").isEmpty())
            keys("TAVR Driver Setup", "Escape");
        else if (!x->findWindow("Stavio").isEmpty())
            keys("Stavio", "Return");
        main = x->findWindow("Untitled - Stavio");
        return !main.isEmpty() || host.state() == QProcess::NotRunning;
    }));
    ASSERT_FALSE(main.isEmpty()) << "no main window";

    // Devices > Audio Device > Ostrel ZQ640, then a new project on its ports.
    keys("Untitled - Stavio", "Alt_L+d");
    x->keys("Up");
    pause(200);
    x->keys("Up");
    pause(200);
    x->keys("Right");
    pause(200);
    x->keys("Down");
    pause(200);
    x->keys("Return");
    pause(1000);
    keys("Untitled - Stavio", "Alt_L+f");
    x->keys("n");
    pause(2000);
    // The main window before any other window covers it (there is no
    // window manager to place them apart).
    keys("Untitled - Stavio", "Home");
    pause(1000);
    EXPECT_TRUE(keep(x->grab(x->findWindow("Untitled - Stavio")), "stavio.png"));

    // The first track's pane, once the extension serves the interface.
    ASSERT_TRUE(within(120000, [&] {
        keys("Untitled - Stavio", "Home");
        keys("Untitled - Stavio", "Alt_L+t");
        x->keys("p");
        pause(2500);
        if (!x->findWindow("Audio 1").isEmpty())
            return true;
        if (!x->findWindow("Stavio").isEmpty())
            keys("Stavio", "Return");
        return false;
    })) << "no pane for Audio 1";
    pause(2000);
    EXPECT_TRUE(keep(x->grab(x->findWindow("Audio 1")), "pane.png"));

    // Devices > Audio Hardware Setup: the first entry of the menu.
    keys("Untitled - Stavio", "Alt_L+d");
    x->keys("Return");
    QRect setup = waitFor("Ostrel ZQ640 Hardware Setup");
    ASSERT_FALSE(setup.isEmpty()) << "no hardware-setup window";
    // Wide enough that the tab bar shows every tab, not scroll arrows.
    if (setup.width() < kSetupWidth)
        x->placeWindow("Ostrel ZQ640 Hardware Setup", QRect(setup.topLeft(), QSize(kSetupWidth, setup.height())));
    pause(3000);
    setup = waitFor("Ostrel ZQ640 Hardware Setup", 5000);
    QStringList titles;
    for (const manualtest::TopLevel& t : manualtest::topLevels(x->name()))
        titles << t.title;
    EXPECT_TRUE(keep(x->grab(setup), "hwsetup.png")) << "windows: " << titles.join(", ").toStdString();
}

TEST_F(Pictures, ThePluginHost)
{
    ASSERT_NO_FATAL_FAILURE(dressDevice());
    const QString shot = home() + "/qpx3host-window.png";
    plugin.setProcessEnvironment(programEnvironment());
    plugin.setProcessChannelMode(QProcess::ForwardedChannels);
    plugin.start(stage() + "/bin/qpx3host", {"run", stage() + "/QPX3/ZQ640-DoDevaz_s.bundle", "--with",
                                             stage() + "/bin/ZQ640-DeviceService.bundle", "--editor", "8",
                                             "--window", "--screenshot", shot});
    ASSERT_TRUE(plugin.waitForStarted(10000));
    ASSERT_TRUE(plugin.waitForFinished(120000));
    EXPECT_TRUE(keep(QImage(shot), "qpx3host.png"));
}

}  // namespace
