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
// The programs draw at twice their size (device pixel ratio 2), so that
// their smallest labels stay sharp when the manual prints them larger than
// on the screen. Places below are in the programs' own pixels.
const int kScale = 2;
// The hardware-setup window's five tabs side by side.
const int kSetupWidth = 640;
const QSize kScreen(3200, 2000);
// The mixer window with 12 strips.
const int kMixerWidth = 791;

QRect scaled(const QRect& r) { return QRect(r.topLeft() * kScale, r.size() * kScale); }

// Places in the mixer window with 12 strips, from the page layout (see the
// effect editors' end-to-end test): input 3's effect on/off and edit
// buttons, and the master unit's effect-edit button.
const QRect kOnOff(2 + 102 + 2, 29 + 17 + 127 + 4, 20, 20);
const QRect kEdit = kOnOff.translated(22, 0);
QRect masterEffectButton(const QRect& window)
{
    return QRect(window.width() / kScale - 2 - 175 + 55 + 34, 29 + 17 + 133, 20, 20);
}
// The parts of the pages a reader needs, in the window. The mixer, meter
// and setup pages are wider than a page allows with their labels readable:
// each is taken in two parts (the analog strips, and the rest; the setup
// page's left column with the line outputs, and the digital outputs with
// the output levels). The about page: its versions and button.
const QRect kMixerLeft(0, 0, 410, 568);
const QRect kMixerRight(408, 0, kMixerWidth - 408, 568);
const QRect kMeterLeft(0, 0, 410, 417);
const QRect kMeterRight(408, 0, kMixerWidth - 408, 417);
const QRect kSetupLeft(0, 0, 412, 568);
const QRect kSetupRight(404, 64, 591, 252);
const QRect kAboutPart(0, 29, 312, 232);
// The DAW host's main window, as wide as a page's text.
const int kStavioWidth = 500;

QString folder() { return qEnvironmentVariable("ZQ640_MANUAL_PICTURES"); }
QString stage() { return qEnvironmentVariable("ZQ640_STAGE_DIR"); }

// How densely each kind of picture prints, in its pixels an inch, so that
// its smallest label is 2 mm high on paper: the mixer's pages (labels 6 of
// its own pixels, 10 at twice the size), the effect editors (the channel
// strip's 5 pixels, the reverb's 6, drawn at their own size and doubled),
// and the DAW host's windows (the desktop's font, 8 pixels and more).
constexpr double kMixerDpi = 125;
constexpr double kStripDpi = 120;
constexpr double kReverbDpi = 144;
constexpr double kHostDpi = 200;

// A picture as the manual keeps it: opaque, at the size the program drew it
// (twice its own pixels), with the density it prints at, as a PNG of its
// own colours
// in a palette when they are 256 or fewer, else in full colour. (Quantising
// a picture of more colours to 256 put bands across the pages with
// gradients.)
bool keep(const QImage& shot, const QString& name, double dpi)
{
    if (shot.isNull())
        return false;
    QImage image = shot.convertToFormat(QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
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
        // For the programs started from here; this one is running already.
        qputenv("QT_SCALE_FACTOR", QByteArray::number(kScale));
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

    // A device with something to show: 12 strips, the faders of mix 1
    // spread and its pans centred, a signal on the meters.
    void dressDevice()
    {
        ASSERT_TRUE(sim->ctl("set " + std::to_string(SysDigitalMode) + " 0 3").ok);
        ASSERT_TRUE(sim->ctl("set " + std::to_string(FxRevType) + " 0 0").ok);
        const int levels[] = {96, 88, 100, 100, 70, 82, 104, 92, 60, 60, 84, 84};
        for (int ch = 0; ch < 12; ++ch) {
            ASSERT_TRUE(sim->ctl("set " + std::to_string(ChSendMixBus1Level) + " " + std::to_string(ch) + " " +
                                 std::to_string(levels[ch]))
                            .ok);
            ASSERT_TRUE(sim->ctl("set " + std::to_string(ChSendMixBus1Pan) + " " + std::to_string(ch) + " 0").ok);
        }
        ASSERT_TRUE(sim->ctl("meter all 6900 steady").ok);
    }

    // A place of the window in its own pixels.
    void click(const QRect& inWindow)
    {
        const QPoint at = onScreen(scaled(inWindow)).center();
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
        env.insert("QT_SCALE_FACTOR", QString::number(kScale));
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
        return window.width() == kMixerWidth * kScale && std::atoi(sim->status()["dumps-sent"].c_str()) >= 1;
    })) << "window " << window.width() << " x " << window.height();
    x->moveTo(kScreen.width() - 1, kScreen.height() - 1);
    pause(3000);
    EXPECT_TRUE(keep(x->grab(onScreen(scaled(kMixerLeft))), "mixer-left.png", kMixerDpi));
    EXPECT_TRUE(keep(x->grab(onScreen(scaled(kMixerRight))), "mixer-right.png", kMixerDpi));

    const struct {
        const char* chord;
        const char* name;
        QRect part;  // empty: the whole window
    } kPages[] = {{"Alt_L+l", "meter-left.png", kMeterLeft},
                  {"Alt_L+l", "meter-right.png", kMeterRight},
                  {"Alt_L+s", "setup-left.png", kSetupLeft},
                  {"Alt_L+s", "setup-right.png", kSetupRight},
                  {"Alt_L+a", "about.png", kAboutPart}};
    for (const auto& page : kPages) {
        keys(kTitle, page.chord);
        pause(2500);
        window = x->findWindow(kTitle);
        const QRect part = page.part.isEmpty() ? window : onScreen(scaled(page.part)).intersected(window);
        EXPECT_TRUE(keep(x->grab(part), page.name, kMixerDpi)) << page.name;
    }
    keys(kTitle, "Alt_L+m");
    ASSERT_TRUE(within(10000, [&] {
        window = x->findWindow(kTitle);
        return window.width() == kMixerWidth * kScale;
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
    EXPECT_TRUE(keep(x->grab(strip), "channel-strip.png", kStripDpi));

    click(masterEffectButton(window));
    QRect reverb = waitFor(NS_EffectWindow::STR_AUREL_TITLE);
    ASSERT_FALSE(reverb.isEmpty()) << "no reverb window";
    x->moveTo(kScreen.width() - 1, kScreen.height() - 1);
    pause(3000);
    reverb = waitFor(NS_EffectWindow::STR_AUREL_TITLE);
    EXPECT_TRUE(keep(x->grab(reverb), "reverb.png", kReverbDpi));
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
    const QRect stavio = x->findWindow("Untitled - Stavio");
    if (stavio.width() > kStavioWidth * kScale)
        x->placeWindow("Untitled - Stavio", QRect(stavio.topLeft(), QSize(kStavioWidth * kScale, stavio.height())));
    pause(1500);
    EXPECT_TRUE(keep(x->grab(x->findWindow("Untitled - Stavio")), "stavio.png", kHostDpi));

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
    EXPECT_TRUE(keep(x->grab(x->findWindow("Audio 1")), "pane.png", kHostDpi));

    // Devices > Audio Hardware Setup: the first entry of the menu.
    keys("Untitled - Stavio", "Alt_L+d");
    x->keys("Return");
    QRect setup = waitFor("Ostrel ZQ640 Hardware Setup");
    ASSERT_FALSE(setup.isEmpty()) << "no hardware-setup window";
    // Wide enough that the tab bar shows every tab, not scroll arrows.
    if (setup.width() < kSetupWidth * kScale)
        x->placeWindow("Ostrel ZQ640 Hardware Setup",
                       QRect(setup.topLeft(), QSize(kSetupWidth * kScale, setup.height())));
    pause(3000);
    // The Reverb Routing tab, the second, where the window's controls are.
    keys("Ostrel ZQ640 Hardware Setup", "Control_L+Tab");
    pause(1500);
    setup = waitFor("Ostrel ZQ640 Hardware Setup", 5000);
    QStringList titles;
    for (const manualtest::TopLevel& t : manualtest::topLevels(x->name()))
        titles << t.title;
    EXPECT_TRUE(keep(x->grab(setup), "hwsetup.png", kHostDpi)) << "windows: " << titles.join(", ").toStdString();
}

TEST_F(Pictures, ThePluginHost)
{
    ASSERT_NO_FATAL_FAILURE(dressDevice());
    plugin.setProcessEnvironment(programEnvironment());
    plugin.setProcessChannelMode(QProcess::ForwardedChannels);
    plugin.start(stage() + "/bin/qpx3host", {"run", stage() + "/QPX3/ZQ640-DoDevaz_s.bundle", "--with",
                                             stage() + "/bin/ZQ640-DeviceService.bundle", "--editor", "60",
                                             "--window"});
    ASSERT_TRUE(plugin.waitForStarted(10000));
    // The window as the screen shows it (its own screenshot is of the
    // editor's pixels at their own size).
    QRect editor = waitFor("qpx3host editor", 60000);
    ASSERT_FALSE(editor.isEmpty()) << "no editor window";
    x->moveTo(kScreen.width() - 1, kScreen.height() - 1);
    pause(4000);
    editor = waitFor("qpx3host editor", 5000);
    EXPECT_TRUE(keep(x->grab(editor), "qpx3host.png", kStripDpi));
}

}  // namespace
