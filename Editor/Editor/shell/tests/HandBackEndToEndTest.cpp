// The mixer application taking the device back from a DAW host that died
// while a channel strip sat on its track: the staged application and the
// staged stand-in host with the DAW-host extension, on a display of the
// test's own with a simulated ZQ640. The host takes the device, puts the
// channel strip on its first track's insert and is killed; the device keeps
// the strip on input 1. The application shows that strip on, and a strip
// the user then turns on in its window gets a DSP unit of its own.
#include "AppFixture.h"
#include "ItemIds.h"
#include "TopLevels.h"
#include "TrafficBudget.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTest>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#ifndef E2E_ARTIFACT_DIR
#error "E2E_ARTIFACT_DIR names the folder for screenshots"
#endif

namespace {

// The host's script begins with the interface's driver and a new project,
// whose first track lies on inputs 1-2; the track's strip goes on its
// insert as soon as its pane is there.
const char* const kHostStart = R"(answer-alert 2 checked
select-audio-device "Ostrel ZQ640"
new-project Session
)";

struct Case {
    const char* name;
    bool mono;       // the track on input 1 alone, else on inputs 1-2
    int insertMode;  // of the track's pane: 1 post, 2 pre
    int mixerStrip;  // a strip the user had on before the host came, -1 none
    int userStrip;   // the strip the user turns on after the host died
};

const Case kCases[] = {
    {"StereoPost", false, 1, -1, 2},
    {"MonoPreBesideIt", true, 2, -1, 1},
    {"MonoPostOverAMixerStrip", true, 1, 2, 4},
    {"StereoPostOverTheMixersOwnStrip", false, 1, 0, 2},
};

std::string hostScript(const Case& c)
{
    return std::string(kHostStart) + (c.mono ? "assign-ports in \"Audio 1\" \"ZQ640 Analog In 1\"\n" : "") +
           "wait-track-pane \"Audio 1\" 120\nset-track-pane \"Audio 1\" insertMode " +
           std::to_string(c.insertMode) + "\n";
}

// Strips 0-7 (the analog inputs) at display positions 0-7 in every layout.
constexpr int kAnalogStrips = 8;

// A strip's effect on button in the main window: the strips start at
// (2, 29 + 17), a pair is 102 wide with its second strip 51 in, and the
// button is 20 x 20 at (2, 131) in the strip.
QRect onButton(int position)
{
    return QRect(2 + 102 * (position / 2) + 51 * (position % 2) + 2, 29 + 17 + 131, 20, 20);
}

class HandBackEndToEnd : public e2e::AppFixture, public ::testing::WithParamInterface<Case> {
protected:
    void TearDown() override
    {
        if (host.state() != QProcess::NotRunning) {
            host.kill();
            host.waitForFinished(5000);
        }
        e2e::AppFixture::TearDown();
    }

    void click(const QRect& inWindow)
    {
        const QPoint at = onScreen(inWindow).center();
        x->moveTo(at.x(), at.y());
        x->press();
        x->release();
    }

    std::string holder() const { return sim->status()["holder"]; }

    // The application on the device, its window shown and the device's
    // data in.
    void startMixer()
    {
        startApplication();
        ASSERT_TRUE(waitForWindow()) << "no window";
        ASSERT_TRUE(within(30000, [&] {
            mixerHolder = holder();
            return mixerHolder != "none" && !mixerHolder.empty() && sim->status()["dumps-sent"] != "0";
        })) << sim->text("status");
        EXPECT_TRUE(settles()) << "after the application's start";
    }

    // The staged stand-in host with the staged extension alone in its
    // module folder, running the script and staying.
    void startHost(const std::string& scriptText)
    {
        const QString stage = qEnvironmentVariable("ZQ640_STAGE_DIR");
        const QString modules = home() + "/modules";
        ASSERT_TRUE(QDir().mkpath(modules));
        ASSERT_TRUE(QDir().mkpath(home() + "/host-config"));
        ASSERT_TRUE(QFile::link(stage + "/HostExtensions/zq640_extension.bundle", modules + "/zq640_extension.bundle"));
        QFile script(home() + "/host-script.txt");
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(scriptText.c_str());
        script.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", home() + "/host-config");
        env.insert("XDG_DATA_HOME", home() + "/host-data");
        env.insert("ZQ640_DEVSIM_SOCKET", QString::fromStdString(sim->socket()));
        // Its log as it goes, so that its script's steps can be followed.
        env.insert("STAVIO_VERBOSE", "1");
        host.setProcessEnvironment(env);
        host.setProcessChannelMode(QProcess::MergedChannels);
        host.setStandardOutputFile(home() + "/host.log");
        host.start(stage + "/bin/stavio-host", {"--modules", modules, "--headless", "--stay", "--pool",
                                                home() + "/host-pool.txt", "--script", home() + "/host-script.txt"});
        ASSERT_TRUE(host.waitForStarted(10000));
    }

    QString hostLog() const
    {
        QFile log(home() + "/host.log");
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

    ::testing::AssertionResult settles()
    {
        return devsim::trafficSettles(*sim, 6000, [](int ms) { QTest::qWait(ms); });
    }

    // Input channels by the DSP unit their insert uses (the post patch
    // before the pre patch, 0 none, k + 1 unit k), as the device holds them.
    std::multimap<uint32_t, int> unitsInUse() const
    {
        std::multimap<uint32_t, int> units;
        for (int ch = 0; ch < 28; ++ch) {
            const uint32_t post = sim->get(ChFxInsPostPatch, uint16_t(ch));
            const uint32_t patch = post != 0 ? post : sim->get(ChFxInsPrePatch, uint16_t(ch));
            if (patch != 0)
                units.emplace(patch - 1, ch);
        }
        return units;
    }

    // The analog strips whose effect module is shown (the second strip of a
    // linked pair hides its own), "1" for an insert on the device, "0" for
    // none, "-" for a hidden module.
    std::string stripsOnDevice() const
    {
        std::string text;
        for (int ch = 0; ch < kAnalogStrips; ++ch) {
            const bool hidden = ch % 2 == 1 && sim->get(ChPairOnf, uint16_t(ch - 1)) != 0;
            const bool on = sim->get(ChFxInsPostPatch, uint16_t(ch)) != 0 || sim->get(ChFxInsPrePatch, uint16_t(ch)) != 0;
            text += hidden ? '-' : on ? '1' : '0';
        }
        return text;
    }
    // The same as the window shows it: an on button that differs from
    // its look with the effect off is lit.
    std::string stripsShown(const std::vector<QImage>& off) const
    {
        std::string text;
        for (int strip = 0; strip < kAnalogStrips; ++strip) {
            const bool hidden = strip % 2 == 1 && sim->get(ChPairOnf, uint16_t(strip - 1)) != 0;
            text += hidden ? '-' : e2e::differingPixels(off[size_t(strip)], shot(onButton(strip))) > 20 ? '1' : '0';
        }
        return text;
    }

    // The pictures of the analog strips' on buttons, into `pictures`, once
    // the window has drawn them: until it has seen the device it wears an
    // opaque cover, and the repaint that takes it off can come after the
    // device's traffic has settled. A picture of one colour is the cover;
    // two rounds alike are the drawn window.
    bool buttonsDrawn(std::vector<QImage>& pictures) const
    {
        std::vector<QImage> now;
        for (int strip = 0; strip < kAnalogStrips; ++strip) {
            QImage picture = shot(onButton(strip));
            if (picture.isNull())
                return false;
            const QRgb first = picture.pixel(0, 0);
            bool oneColour = true;
            for (int y = 0; y < picture.height() && oneColour; ++y)
                for (int x = 0; x < picture.width() && oneColour; ++x)
                    oneColour = picture.pixel(x, y) == first;
            if (oneColour)
                return false;
            now.push_back(picture);
        }
        bool same = pictures.size() == now.size();
        for (size_t i = 0; same && i < now.size(); ++i)
            same = e2e::differingPixels(pictures[i], now[i]) == 0;
        pictures = now;
        return same;
    }

    e2e::ChildProcess host;
    std::string mixerHolder;
};

std::string describe(const std::multimap<uint32_t, int>& units)
{
    std::string text;
    for (const auto& u : units)
        text += "unit " + std::to_string(u.first) + ": channel " + std::to_string(u.second) + "\n";
    return text;
}

TEST_P(HandBackEndToEnd, AStripLeftByAKilledHostIsShownAndKeepsItsUnit)
{
    const Case& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(startMixer());
    ASSERT_TRUE(unitsInUse().empty());
    std::vector<QImage> off;
    ASSERT_TRUE(within(20000, [&] { return buttonsDrawn(off); })) << "the window still wears its cover";
    if (c.mixerStrip >= 0) {
        click(onButton(c.mixerStrip));
        ASSERT_TRUE(within(10000, [&] { return unitsInUse().size() == 1; })) << sim->text("log");
        EXPECT_TRUE(settles()) << "after the on button";
    }

    ASSERT_NO_FATAL_FAILURE(startHost(hostScript(c)));
    const SMD_ITEM_ID hostPatch = c.insertMode == 1 ? ChFxInsPostPatch : ChFxInsPrePatch;
    ASSERT_TRUE(within(120000, [&] {
        const std::string h = holder();
        return h != mixerHolder && h != "none" && sim->get(hostPatch, 0) != 0;
    })) << hostLog().toStdString() << sim->text("log");
    EXPECT_TRUE(settles()) << "after the host put its strip on";
    const std::multimap<uint32_t, int> hostUnits = unitsInUse();

    host.kill();
    ASSERT_TRUE(host.waitForFinished(10000));
    const int dumps = std::stoi(sim->status()["dumps-sent"]);
    ASSERT_TRUE(within(30000, [&] { return holder() != "none" && std::stoi(sim->status()["dumps-sent"]) > dumps; }))
        << "the application did not take the device back\n" << sim->text("log");
    EXPECT_TRUE(settles()) << "after the hand-back";
    ASSERT_EQ(unitsInUse(), hostUnits) << "the device keeps the host's strip";
    EXPECT_TRUE(within(10000, [&] { return stripsShown(off) == stripsOnDevice(); }))
        << "shown " << stripsShown(off) << ", on the device " << stripsOnDevice();

    // The user turns the strip on for another input.
    click(onButton(c.userStrip));
    const auto userChannel = uint16_t(c.userStrip);
    ASSERT_TRUE(within(10000, [&] {
        return sim->get(ChFxInsPrePatch, userChannel) != 0 || sim->get(ChFxInsPostPatch, userChannel) != 0;
    })) << sim->text("log");
    EXPECT_TRUE(settles()) << "after the on button";
    const std::multimap<uint32_t, int> units = unitsInUse();
    EXPECT_EQ(units.size(), hostUnits.size() + 1) << describe(units);
    for (const auto& u : units)
        EXPECT_EQ(units.count(u.first), 1u) << "two channels on one unit\n" << describe(units);
    EXPECT_TRUE(within(10000, [&] { return stripsShown(off) == stripsOnDevice(); }))
        << "shown " << stripsShown(off) << ", on the device " << stripsOnDevice();

    QDir().mkpath(E2E_ARTIFACT_DIR);
    x->grab(window).save(QString(E2E_ARTIFACT_DIR) + "/hand-back-" + c.name + ".png");
}

INSTANTIATE_TEST_SUITE_P(Hosts, HandBackEndToEnd, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The same programs, with the device refusing or never completing writes,
// and the device handed back and forth. The "Failed to communicate" box is
// a top level of the mixer's title beside its window.
class MixerDeviceFaults : public HandBackEndToEnd {
protected:
    int titled() const { return manualtest::countTitled(x->name(), "mixDeck ZQ640"); }
};

// An edit whose write the device refused or never completed is said once,
// and the window shows what the device holds, not the edit.
TEST_F(MixerDeviceFaults, AnEditTheDeviceDidNotTakeIsSaidOnceAndTheWindowShowsTheDevice)
{
    ASSERT_NO_FATAL_FAILURE(startMixer());
    std::vector<QImage> off;
    ASSERT_TRUE(within(20000, [&] { return buttonsDrawn(off); })) << "the window still wears its cover";
    const char* const faults[] = {"write-fail 1", "write-hang 1"};
    for (const char* fault : faults) {
        SCOPED_TRACE(fault);
        ASSERT_EQ(stripsOnDevice(), "00000000");
        ASSERT_TRUE(sim->ctl(std::string("fault ") + fault).ok);
        click(onButton(2));
        ASSERT_TRUE(within(20000, [&] { return titled() == 2; })) << "no message\n" << sim->text("log");
        EXPECT_TRUE(settles()) << "after the read-back";
        EXPECT_EQ(titled(), 2) << "one message";
        x->keys("Return");
        ASSERT_TRUE(within(10000, [&] { return titled() == 1; })) << "the message did not go";
        EXPECT_EQ(stripsOnDevice(), "00000000") << sim->text("log");
        EXPECT_TRUE(within(10000, [&] { return stripsShown(off) == stripsOnDevice(); }))
            << "shown " << stripsShown(off) << ", on the device " << stripsOnDevice();
        EXPECT_TRUE(settles());
    }
    // The port works again: the same click reaches the device.
    click(onButton(2));
    EXPECT_TRUE(within(10000, [&] { return stripsOnDevice() == "00100000"; })) << sim->text("log");
    EXPECT_TRUE(within(10000, [&] { return stripsShown(off) == stripsOnDevice(); }))
        << "shown " << stripsShown(off) << ", on the device " << stripsOnDevice();
    EXPECT_EQ(titled(), 1);
    EXPECT_TRUE(settles());
}

// A long session of the host taking and giving back the device: its
// driver chosen away and back, the cable pulled and put back while it
// holds the device, a rate change, a new project, and its end by SIGTERM.
// Nothing failed, so the mixer says nothing; it has the device at the end.
TEST_F(MixerDeviceFaults, TheHostTakingAndGivingBackTheDeviceShowsNoFailure)
{
    ASSERT_NO_FATAL_FAILURE(startMixer());
    int most = titled();
    auto watch = [&](int ms, const std::function<bool()>& cond) {
        return within(ms, [&] {
            most = std::max(most, titled());
            return cond();
        });
    };
    const QString go = home() + "/go";
    ASSERT_NO_FATAL_FAILURE(startHost(std::string(kHostStart) + "wait-track-pane \"Audio 1\" 120\nwait-file \"" +
                                      go.toStdString() +
                                      "\" 600\nselect-audio-device \"Built-in Audio\"\nwait 3\n"
                                      "select-audio-device \"Ostrel ZQ640\"\nwait-track-pane \"Audio 1\" 120\n"
                                      "sample-rate 44100\nnew-project Second\nwait-track-pane \"Audio 1\" 120\n"
                                      "select-audio-device \"Built-in Audio\"\nwait 3\n"
                                      "select-audio-device \"Ostrel ZQ640\"\nwait-track-pane \"Audio 1\" 120\n"
                                      "wait-file \"" + go.toStdString() + "-end\" 600\n"));
    auto hostHolds = [&] {
        const std::string h = holder();
        return h != mixerHolder && h != "none" && !h.empty();
    };
    ASSERT_TRUE(watch(120000, hostHolds)) << hostLog().toStdString();
    EXPECT_TRUE(settles());
    for (int cycle = 0; cycle < 2; ++cycle) {
        SCOPED_TRACE(cycle);
        ASSERT_TRUE(sim->ctl("unplug").ok);
        watch(3000, [] { return false; });
        ASSERT_TRUE(sim->ctl("plug").ok);
        ASSERT_TRUE(watch(60000, hostHolds)) << hostLog().toStdString() << sim->text("log");
        EXPECT_TRUE(settles());
    }
    QFile(go).open(QIODevice::WriteOnly);
    ASSERT_TRUE(watch(240000, [&] { return hostLog().contains("script: wait-file \"" + go + "-end\" 600"); }))
        << hostLog().toStdString();
    ASSERT_TRUE(watch(60000, hostHolds)) << sim->text("log");
    EXPECT_TRUE(settles());

    host.terminate();
    ASSERT_TRUE(host.waitForFinished(60000));
    ASSERT_TRUE(watch(30000, [&] { return holder() != "none" && !hostHolds(); }))
        << "the mixer did not take the device back\n" << sim->text("log");
    EXPECT_TRUE(settles());
    // A failed open is said some 2 s after the first try.
    watch(5000, [] { return false; });
    EXPECT_EQ(most, 1) << "a message came while nothing failed";
    EXPECT_EQ(titled(), 1);
    EXPECT_EQ(app.state(), QProcess::Running);
}

// The long session compressed: the host saves two projects, then, while it
// holds the device, the cable is pulled and put back three times; it opens
// and makes projects a dozen times, changes its rate, switches its driver
// away and back three times, the device's rate changes on its panel, the
// cable goes once more, and the host ends by SIGTERM. Every exchange went
// through, so the mixer says no failure: no box stays beside its window once
// it has the device back, and never two are up at once (that the host holds
// the device is said at most once a hold, and goes at the hand-back). It
// works as before: a strip's on button reaches the device and a panel
// change reaches the window.
TEST_F(MixerDeviceFaults, ManyHandOversPlugsAndRatesShowNoFailureAndTheMixerWorksAfter)
{
    ASSERT_NO_FATAL_FAILURE(startMixer());
    std::vector<QImage> off;
    ASSERT_TRUE(within(20000, [&] { return buttonsDrawn(off); })) << "the window still wears its cover";
    // The boxes beside the window: how many are up at once, and the step
    // in which each came; their pictures go to the artifacts. That the
    // host holds the device may be said (once for each of its holds); that
    // box goes by itself when the mixer has the device again. The failure's
    // box stays until it is answered, and nothing answers it here.
    std::string step = "the start";
    std::map<std::pair<int, int>, QImage> up;  // by place, as last drawn
    std::vector<std::string> came;
    size_t mostAtOnce = 0;
    auto look = [&] {
        std::map<std::pair<int, int>, QImage> now;
        for (const manualtest::TopLevel& t : manualtest::topLevels(x->name())) {
            if (t.title != "mixDeck ZQ640" || t.rect == window)
                continue;
            const std::pair<int, int> at(t.rect.x(), t.rect.y());
            if (!up.count(at))
                came.push_back(step);
            // Kept once drawn (more than one colour).
            const QImage picture = x->grab(t.rect);
            bool drawn = false;
            for (int y = 0; y < picture.height() && !drawn; ++y)
                for (int col = 0; col < picture.width() && !drawn; ++col)
                    drawn = picture.pixel(col, y) != picture.pixel(0, 0);
            now[at] = drawn ? picture : up[at];
        }
        for (auto& box : up)
            if (!now.count(box.first) && !box.second.isNull()) {
                QDir().mkpath(E2E_ARTIFACT_DIR);
                box.second.save(QString(E2E_ARTIFACT_DIR) + QString("/hand-over-session-box-%1.png").arg(came.size()));
            }
        up = now;
        mostAtOnce = std::max(mostAtOnce, up.size());
    };
    auto watch = [&](int ms, const std::function<bool()>& cond) {
        return within(ms, [&] {
            look();
            return cond();
        });
    };
    auto describeCame = [&] {
        std::string text = std::to_string(came.size()) + " boxes came:";
        for (const std::string& s : came)
            text += " (" + s + ")";
        return text;
    };
    auto hostHolds = [&] {
        const std::string h = holder();
        return h != mixerHolder && h != "none" && !h.empty();
    };
    const std::string home = this->home().toStdString();
    const std::string pane = "wait-track-pane \"Audio 1\" 120\n";
    std::string script = std::string(kHostStart) + pane + "save \"" + home + "/one.stavio\"\nnew-project Two\n" + pane +
                         "save \"" + home + "/two.stavio\"\nwait-file \"" + home + "/go1\" 600\n";
    for (int round = 0; round < 4; ++round)
        script += "open-project \"" + home + "/one.stavio\"\n" + pane + "open-project \"" + home + "/two.stavio\"\n" +
                  pane + "new-project Round" + std::to_string(round) + "\n" + pane;
    script += "sample-rate 44100\n" + pane;
    for (int i = 0; i < 3; ++i)
        script += "select-audio-device \"Built-in Audio\"\nwait 3\nselect-audio-device \"Ostrel ZQ640\"\n" + pane;
    script += "wait-file \"" + home + "/go2\" 600\n";
    ASSERT_NO_FATAL_FAILURE(startHost(script));
    auto hostFailed = [&] { return host.state() == QProcess::NotRunning || hostLog().contains("script failed"); };
    auto reached = [&](const std::string& line) {
        return hostLog().contains(QString::fromStdString("script: " + line));
    };
    auto unplugAndPlug = [&](const std::string& when) {
        SCOPED_TRACE(when);
        step = "unplugged " + when;
        ASSERT_TRUE(sim->ctl("unplug").ok);
        // The host lets the device go while it is gone.
        ASSERT_TRUE(watch(60000, [&] { return !hostHolds(); })) << hostLog().toStdString();
        ASSERT_TRUE(sim->ctl("plug").ok);
        step = "plugged " + when;
        ASSERT_TRUE(watch(60000, hostHolds)) << hostLog().toStdString() << sim->text("log");
        EXPECT_TRUE(settles());
    };
    ASSERT_TRUE(watch(120000, [&] { return reached("wait-file \"" + home + "/go1\" 600") || hostFailed(); }))
        << hostLog().toStdString();
    ASSERT_FALSE(hostFailed()) << hostLog().toStdString();
    ASSERT_TRUE(watch(60000, hostHolds)) << sim->text("log");
    EXPECT_TRUE(settles());
    for (int cycle = 0; cycle < 3; ++cycle)
        ASSERT_NO_FATAL_FAILURE(unplugAndPlug("while the host holds it, " + std::to_string(cycle)));

    QFile(QString::fromStdString(home + "/go1")).open(QIODevice::WriteOnly);
    step = "the host's projects, rates and drivers";
    ASSERT_TRUE(watch(600000, [&] { return reached("wait-file \"" + home + "/go2\" 600") || hostFailed(); }))
        << hostLog().toStdString();
    ASSERT_FALSE(hostFailed()) << hostLog().toStdString();
    ASSERT_TRUE(watch(60000, hostHolds)) << sim->text("log");
    EXPECT_TRUE(settles());
    for (const char* rate : {"96000", "48000"}) {
        step = std::string("the rate ") + rate;
        ASSERT_TRUE(sim->ctl(std::string("rate ") + rate).ok);
        ASSERT_TRUE(watch(60000, [&] { return sim->status()["rate"] == rate && hostHolds(); }))
            << sim->text("status");
        EXPECT_TRUE(settles()) << rate;
    }
    ASSERT_NO_FATAL_FAILURE(unplugAndPlug("after the rates"));

    step = "the host's SIGTERM";
    host.terminate();
    ASSERT_TRUE(host.waitForFinished(60000));
    ASSERT_TRUE(watch(30000, [&] { return holder() != "none" && !hostHolds(); }))
        << "the mixer did not take the device back\n" << sim->text("log");
    EXPECT_TRUE(settles());
    // A failed open is said some 2 s after the first try.
    watch(5000, [] { return false; });
    // Every exchange went through: no failure is said (no box stays once
    // the mixer has the device back), and never two boxes at once.
    EXPECT_LE(mostAtOnce, 1u) << describeCame();
    EXPECT_TRUE(up.empty()) << describeCame() << "\n" << hostLog().toStdString();
    for (auto& box : up) {
        QDir().mkpath(E2E_ARTIFACT_DIR);
        box.second.save(QString(E2E_ARTIFACT_DIR) + "/hand-over-session-box-left.png");
    }

    // The mixer works: its click reaches the device, the panel's change its window.
    ASSERT_EQ(stripsOnDevice().substr(2, 1), "0");
    click(onButton(2));
    EXPECT_TRUE(watch(10000, [&] { return stripsOnDevice().substr(2, 1) == "1"; })) << sim->text("log");
    EXPECT_TRUE(watch(10000, [&] { return stripsShown(off) == stripsOnDevice(); }))
        << "shown " << stripsShown(off) << ", on the device " << stripsOnDevice();
    EXPECT_TRUE(settles());
    for (SMD_ITEM_ID patch : {ChFxInsPostPatch, ChFxInsPrePatch})
        ASSERT_TRUE(sim->ctl("set " + std::to_string(patch) + " 2 0").ok);
    EXPECT_TRUE(watch(10000, [&] { return stripsShown(off).substr(2, 1) == "0"; }))
        << "shown " << stripsShown(off) << ", on the device " << stripsOnDevice();
    EXPECT_TRUE(settles());
    EXPECT_LE(mostAtOnce, 1u) << describeCame();
    EXPECT_EQ(titled(), 1) << describeCame();
    EXPECT_EQ(app.state(), QProcess::Running);
}

}  // namespace
