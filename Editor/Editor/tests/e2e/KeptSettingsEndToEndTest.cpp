// The mixer's settings file when what it holds never reached a device or
// cannot be written: a live mix the file carried stays in it until the
// mixer has put it on a device (no device, one unplugged, one refusing
// every write for a while); after writes lost on the way the strip and the
// file show what the device holds; and a save that fails at the close (a
// full disk) is said in a box that waits for an answer.
#include "BoxFixture.h"
#include "ItemIds.h"
#include "TopLevels.h"
#include "TrafficBudget.h"

#include "SceneFile.h"
#include "SettingSection.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTest>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <functional>
#include <string>

namespace {

using namespace NS_SceneMemory;

const QString kTitle = "mixDeck ZQ640";
// Input 1's fader (mix 1 level of channel 0) as the settings keep it.
constexpr uint32_t kStoredFader = 80;
// Its mix 2 level as the settings keep it.
constexpr uint32_t kStoredMix2 = 70;
// Input 1's fader in the main window, from the page layout.
const QRect kFader1(2 + 32, 29 + 17 + 300, 16, 163);
// The tool area's STORE button (40 x 20 at (264, 3) in the area at (2, 2)).
const QRect kStoreButton(2 + 264, 2 + 3, 40, 20);

class KeptSettingsEndToEnd : public e2e::BoxFixture {
protected:
    // The mixer's settings with the scene "Keep" and input 1's fader at
    // kStoredFader as the live mix, made by the mixer itself; the device's
    // fader back at 0 after.
    QByteArray storeSettings()
    {
        EXPECT_TRUE(sim->ctl("set " + std::to_string(ChSendMixBus1Level) + " 0 " + std::to_string(kStoredFader)).ok);
        EXPECT_TRUE(sim->ctl("set " + std::to_string(ChSendMixBus2Level) + " 0 " + std::to_string(kStoredMix2)).ok);
        startApplication({writeKeepSceneFile()});
        EXPECT_TRUE(waitForWindow()) << "no window";
        EXPECT_TRUE(within(60000, [&] { return std::stoi("0" + sim->status()["dumps-loaded"]) >= 1; }))
            << "the scene file was not opened";
        EXPECT_TRUE(devsim::trafficSettles(*sim));
        EXPECT_EQ(quitApplication(), 0);
        EXPECT_EQ(savedSceneNames(), QStringList{"Keep"});
        EXPECT_TRUE(sim->ctl("set " + std::to_string(ChSendMixBus1Level) + " 0 0").ok);
        EXPECT_TRUE(sim->ctl("set " + std::to_string(ChSendMixBus2Level) + " 0 0").ok);
        return bytesOf(settingFile());
    }

    // Answers the boxes beside the mixer's window with Return; how many
    // there were.
    int answerBoxes(int expected, int ms = 30000)
    {
        int answered = 0;
        within(ms, [&] {
            const QRect box = boxAt(kTitle);
            if (!box.isEmpty() && x->focusWindow(kTitle, box.size())) {
                x->keys("Return");
                if (within(10000, [&] { return manualtest::countTitled(x->name(), kTitle) == 1; }))
                    ++answered;
            }
            return answered >= expected;
        });
        return answered;
    }

    // Ends the mixer by closing its windows as their close boxes do; its exit
    // code, -1 when it had to be killed.
    int closeApplication()
    {
        EXPECT_GE(x->closeWindows(), 1);
        if (app.waitForFinished(30000))
            return app.exitStatus() == QProcess::NormalExit ? app.exitCode() : -1;
        ADD_FAILURE() << "the mixer did not quit when its windows were closed; killed";
        app.kill();
        app.waitForFinished(5000);
        return -1;
    }

    // The device has sent its values (a bulk dump) since the last write a
    // fault took, or the unplug that cut one: the read-back after the faults.
    bool readBack() const
    {
        const std::string log = sim->text("log");
        const size_t fault = log.rfind("fault: ");
        const size_t dump = log.rfind("out bulk dump");
        return dump != std::string::npos && (fault == std::string::npos || dump > fault);
    }

    // Runs the mixer with its data folder on a small tmpfs of its own (a
    // private mount namespace), copied to `out` when it has ended; SIGTERM
    // is passed on to it. Set before startApplication.
    void onASmallDisk(const QString& data, const QString& out)
    {
        ASSERT_TRUE(QDir().mkpath(data));
        const QString script =
            "d=\"$1\"; o=\"$2\"; shift 2; mount -t tmpfs -o size=2m tmpfs \"$d\" || exit 97; "
            "\"$@\" & p=$!; trap 'kill -TERM $p' TERM INT; "
            "while :; do wait $p; rc=$?; kill -0 $p 2>/dev/null || break; done; "
            "mkdir -p \"$o\"; cp -a \"$d\"/. \"$o\"/; exit $rc";
        wrapper = QStringList{"unshare", "-rm", "sh", "-c", script, "sh", data, out};
    }
    // Fills the running mixer's data folder (seen from its side) up.
    void fillTheDisk(const QString& data)
    {
        const QString inside = QString("/proc/%1/root").arg(app.processId()) + data;
        ASSERT_TRUE(within(20000, [&] { return QDir(inside).exists(); }));
        QFile filler(inside + "/filler");
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(64 * 1024, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }

    static QByteArray bytesOf(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
    }
    // The settings' current data, the element whole.
    static QByteArray currentData(const QByteArray& settings)
    {
        const int from = settings.indexOf("<" + QByteArray(ELEMENT_CURRENTDATA));
        const int to = settings.indexOf("</" + QByteArray(ELEMENT_CURRENTDATA) + ">");
        return from < 0 || to < from ? QByteArray() : settings.mid(from, to - from);
    }
};

// Started where its live mix cannot reach a device, then ended: the stored
// live mix stays as it was, byte for byte, with the scenes. With the device
// back, the device gets it and the file still holds it.
TEST_F(KeptSettingsEndToEnd, ALiveMixNeverPutOnADeviceIsNotWrittenOver)
{
    const QByteArray stored = storeSettings();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(currentData(stored).isEmpty()) << stored.toStdString();
    const QString settings = settingFile();

    struct Case {
        const char* name;
        std::function<void()> before;  // what keeps the mix from the device
        bool bySignal;
    };
    const std::string noDevice = home().toStdString() + "/no-device.sock";
    const std::vector<Case> cases = {
        {"no simulator", [&] { deviceSocket = noDevice; }, true},
        {"no simulator, closed", [&] { deviceSocket = noDevice; }, false},
        {"unplugged", [&] { ASSERT_TRUE(sim->ctl("unplug").ok); }, true},
        {"unplugged, closed", [&] { ASSERT_TRUE(sim->ctl("unplug").ok); }, false},
        {"30 writes refused", [&] { ASSERT_TRUE(sim->ctl("fault write-fail 30").ok); }, true},
        {"30 writes refused, closed", [&] { ASSERT_TRUE(sim->ctl("fault write-fail 30").ok); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        startApplication();
        ASSERT_TRUE(waitForWindow()) << "no window";
        if (deviceSocket.empty() && sim->status()["plugged"] == "1") {
            // The faults run out; the mixer said what was lost.
            ASSERT_TRUE(within(60000, [&] { return sim->text("fault").find("write-fail=0") != std::string::npos; }))
                << sim->text("fault");
            EXPECT_GE(answerBoxes(1), 1) << "the lost writes were not said";
            EXPECT_TRUE(devsim::trafficSettles(*sim, 20000));
        } else {
            // The no-device cover.
            EXPECT_TRUE(within(20000, [&] {
                const QImage corner = shot(QRect(4, 33, 1, 1));
                return !corner.isNull() && corner.pixel(0, 0) == qRgb(17, 17, 17);
            })) << "no cover";
        }
        EXPECT_EQ(c.bySignal ? quitApplication() : closeApplication(), 0);
        EXPECT_EQ(currentData(bytesOf(settings)).toStdString(), currentData(stored).toStdString())
            << "the live mix was written over";
        EXPECT_EQ(bytesOf(settings), stored) << "the settings file changed";
        EXPECT_EQ(sim->get(ChSendMixBus1Level, 0), 0u) << "the mix reached the device";
        deviceSocket.clear();
        ASSERT_TRUE(sim->ctl("set " + std::to_string(ChSendMixBus1Level) + " 0 0").ok);
        ASSERT_TRUE(sim->ctl("fault clear").ok);
        ASSERT_TRUE(sim->ctl("plug").ok);
    }

    // With the device: it gets the stored mix, and the file stays.
    startApplication();
    ASSERT_TRUE(waitForWindow()) << "no window";
    EXPECT_TRUE(within(60000, [&] { return sim->get(ChSendMixBus1Level, 0) == kStoredFader; }))
        << "the device did not get the stored mix: " << sim->get(ChSendMixBus1Level, 0);
    EXPECT_TRUE(devsim::trafficSettles(*sim));
    EXPECT_EQ(quitApplication(), 0);
    EXPECT_EQ(bytesOf(settings), stored) << "the settings file changed";
}

// Input 1's fader dragged while the device refuses (or never completes) its
// writes, or is pulled out halfway through one and plugged back: once the
// faults have run out and the traffic has settled, the strip shows what the
// device holds (as a front-panel change to that value shows it), and the
// settings file written at the quit holds the device's state.
TEST_F(KeptSettingsEndToEnd, AfterLostWritesTheStripAndTheFileShowTheDevice)
{
    const QRect fader = kFader1;
    constexpr uint32_t kStart = 100;
    const std::string fader1 = std::to_string(ChSendMixBus1Level) + " 0 ";
    ASSERT_TRUE(sim->ctl("set " + fader1 + std::to_string(kStart)).ok);
    startApplication();
    ASSERT_TRUE(waitForWindow()) << "no window";
    ASSERT_TRUE(within(30000, [&] { return sim->status()["identification"] == "EDITOR\\n1.0.4"; }))
        << sim->text("status");
    ASSERT_TRUE(within(30000, [&] { return std::stoi("0" + sim->status()["dumps-sent"]) >= 1; }));
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the opening";
    window = x->findWindow(kTitle);

    // The strip as the front panel sets it: at the bottom, then at `value`
    // (a change the mixer paints once it has it).
    QImage bottom;
    const auto showsFromThePanel = [&](uint32_t value) {
        EXPECT_TRUE(sim->ctl("set " + fader1 + "0").ok);
        EXPECT_TRUE(within(20000, [&] { return !bottom.isNull() && e2e::differingPixels(shot(fader), bottom) == 0; }));
        EXPECT_TRUE(sim->ctl("set " + fader1 + std::to_string(value)).ok);
        QImage now;
        EXPECT_TRUE(within(20000, [&] { return e2e::differingPixels(now = shot(fader), bottom) > 20; }));
        return now;
    };
    const QImage atStart = shot(fader);
    ASSERT_TRUE(sim->ctl("set " + fader1 + "0").ok);
    ASSERT_TRUE(within(20000, [&] { return e2e::differingPixels(bottom = shot(fader), atStart) > 20; }));
    // The knob at kStart: where the upper part differs from the bottom's.
    int first = -1, last = -1;
    for (int row = 0; row < fader.height() * 2 / 3; ++row)
        for (int col = 0; col < fader.width(); ++col)
            if (atStart.pixel(col, row) != bottom.pixel(col, row)) {
                first = first < 0 ? row : first;
                last = row;
            }
    ASSERT_GE(first, 0);
    const QPoint knob = onScreen(fader).topLeft() + QPoint(fader.width() / 2, (first + last) / 2);

    for (const char* fault : {"write-fail 1", "write-fail 12", "write-fail 30", "write-hang 3", "unplug-mid-write"}) {
        SCOPED_TRACE(fault);
        const bool unplug = std::string(fault) == "unplug-mid-write";
        // A box still open (a second episode's) would take the hand's drag.
        if (manualtest::countTitled(x->name(), kTitle) > 1)
            answerBoxes(1);
        const QImage start = showsFromThePanel(kStart);
        EXPECT_EQ(e2e::differingPixels(start, atStart), 0);
        EXPECT_TRUE(devsim::trafficSettles(*sim));
        ASSERT_TRUE(sim->ctl(std::string("fault ") + fault).ok);
        x->drag(knob, knob + QPoint(0, 50));
        if (unplug) {
            // The device is back; the mixer covered its pages meanwhile.
            ASSERT_TRUE(within(60000, [&] { return sim->status()["plugged"] == "0"; })) << sim->text("fault");
            ASSERT_TRUE(sim->ctl("plug").ok);
        } else {
            ASSERT_TRUE(within(120000, [&] {
                const std::string armed = sim->text("fault");
                return armed.find("write-fail=0") != std::string::npos &&
                       armed.find("write-hang=0") != std::string::npos;
            })) << sim->text("fault");
            EXPECT_GE(answerBoxes(1, 60000), 1) << "the lost writes were not said";
        }
        EXPECT_TRUE(within(60000, [&] { return readBack(); })) << "the device's values were not asked for again";
        EXPECT_TRUE(devsim::trafficSettles(*sim, 30000));
        const uint32_t held = sim->get(ChSendMixBus1Level, 0);
        const QImage shown = shot(fader);
        EXPECT_EQ(e2e::differingPixels(shown, showsFromThePanel(held)), 0)
            << "the strip does not show the device's " << held;
        EXPECT_TRUE(devsim::trafficSettles(*sim));
    }
    // The quit's file after the last of them: its live state is the device's.
    const QByteArray device = QByteArray::fromHex(QByteArray::fromStdString(sim->text("image scene")));
    EXPECT_EQ(quitApplication(), 0);
    QFile file(settingFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader reader(&file);
    while (!reader.atEnd() && !(reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("Dev"))) {
    }
    SceneList scenes = emptySceneList();
    SettingData record;
    ASSERT_TRUE(readSettingSection(reader, scenes, record).hasCurrentData);
    EXPECT_TRUE(scenes[kCurrentSceneSlot].data == device)
        << "the file's live state is not the device's (fader " << sim->get(ChSendMixBus1Level, 0) << ")";
}

// A scene stored on a full disk: the close says in a box that the settings
// could not be saved, with the reason, and waits. Retry on a disk still full
// asks again; with room made, Retry saves and the mixer closes. Close quits
// without them. The data folder is a small tmpfs of the mixer's own (a
// private mount namespace), copied out when the mixer has ended.
TEST_F(KeptSettingsEndToEnd, ASaveThatFailsAtTheCloseIsAskedAbout)
{
    const QString data = home() + "/.local/share/Korvane/ZQ Editor";
    const QString out = home() + "/data-after";
    onASmallDisk(data, out);
    ASSERT_FALSE(HasFatalFailure());

    for (const bool retried : {true, false}) {
        SCOPED_TRACE(retried ? "room made, Retry" : "Close without the settings");
        QDir(out).removeRecursively();
        startApplication();
        ASSERT_TRUE(waitForWindow()) << "no window";
        ASSERT_TRUE(within(30000, [&] { return sim->status()["identification"] == "EDITOR\\n1.0.4"; }))
            << sim->text("status");
        EXPECT_TRUE(devsim::trafficSettles(*sim));
        // The disk filled up, seen from the mixer's side.
        const QString inside = QString("/proc/%1/root").arg(app.processId()) + data;
        fillTheDisk(data);
        ASSERT_FALSE(HasFatalFailure());

        // STORE by hand: the store box proposes the first empty slot with
        // its name selected; "Lost" typed over it, Return ends the name,
        // Return stores.
        const QPoint store = onScreen(kStoreButton).center();
        x->moveTo(store.x(), store.y());
        x->press();
        x->release();
        QRect box;
        ASSERT_TRUE(within(20000, [&] {
            for (const manualtest::TopLevel& t : manualtest::topLevels(x->name()))
                if (t.rect.size() == QSize(247, 472))
                    box = t.rect;
            return !box.isEmpty();
        })) << "no store box";
        // Each store the device took, said in its log.
        const auto stores = [&] {
            const std::string log = sim->text("log");
            size_t n = 0;
            for (size_t at = log.find("(store done)"); at != std::string::npos; at = log.find("(store done)", at + 1))
                ++n;
            return n;
        };
        const size_t storesBefore = stores();
        ASSERT_TRUE(within(20000, [&] { return x->focusWindow(QString(), box.size()); }));
        QTest::qWait(300);
        ASSERT_TRUE(x->type("Lost"));
        QTest::qWait(300);
        x->keys("Return");
        QTest::qWait(300);
        x->keys("Return");
        ASSERT_TRUE(within(20000, [&] { return x->findWindow(QString(), box.size()).isEmpty(); }))
            << "the store box stayed";
        EXPECT_TRUE(within(20000, [&] { return stores() > storesBefore; })) << "nothing stored";
        EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the store";

        // Closed: the box says why and waits.
        EXPECT_GE(x->closeWindows(), 1);
        const auto boxText = [&] { return copiedBoxText(kTitle, 30000); };
        QString said = boxText();
        EXPECT_TRUE(said.startsWith("The settings could not be saved to " + data + "/zq640_setting.xml:\n"))
            << said.toStdString();
        EXPECT_TRUE(said.contains("No space left on device")) << said.toStdString();
        EXPECT_EQ(app.state(), QProcess::Running) << "the mixer closed without waiting";
        if (retried) {
            // Retry on the full disk: asked again.
            x->keys("Return");
            EXPECT_TRUE(within(20000, [&] {
                return manualtest::countTitled(x->name(), kTitle) == 2 && boxText().contains("No space left");
            })) << "no second question";
            ASSERT_TRUE(QFile::remove(inside + "/filler"));
            x->keys("Return");
        } else {
            x->keys("Escape");
        }
        ASSERT_TRUE(app.waitForFinished(30000)) << "the mixer did not end";
        EXPECT_EQ(app.exitStatus() == QProcess::NormalExit ? app.exitCode() : -1, 0);
        const QByteArray saved = bytesOf(out + "/zq640_setting.xml");
        if (retried)
            EXPECT_TRUE(saved.contains("name=\"Lost\"")) << saved.left(400).toStdString();
        else
            EXPECT_FALSE(saved.contains("name=\"Lost\""));
    }
}

// A quit by signal (the desktop's logout) while the close's failed save is
// asked about, or as the save fails: the mixer ends without waiting for an
// answer, and its error output says what was not saved.
TEST_F(KeptSettingsEndToEnd, AQuitBySignalIsNotHeldByAFailedSave)
{
    const QString data = home() + "/.local/share/Korvane/ZQ Editor";
    const QString out = home() + "/data-after";
    onASmallDisk(data, out);
    ASSERT_FALSE(HasFatalFailure());
    captureOutput = true;
    for (const bool boxOpen : {true, false}) {
        SCOPED_TRACE(boxOpen ? "the box open" : "the save failing at the signal");
        startApplication();
        ASSERT_TRUE(waitForWindow()) << "no window";
        ASSERT_TRUE(within(30000, [&] { return sim->status()["identification"] == "EDITOR\\n1.0.4"; }))
            << sim->text("status");
        EXPECT_TRUE(devsim::trafficSettles(*sim));
        fillTheDisk(data);
        ASSERT_FALSE(HasFatalFailure());
        if (boxOpen) {
            EXPECT_GE(x->closeWindows(), 1);
            ASSERT_TRUE(within(30000, [&] { return manualtest::countTitled(x->name(), kTitle) == 2; }))
                << "no box";
        }
        app.terminate();
        ASSERT_TRUE(app.waitForFinished(30000)) << "the mixer waited for an answer";
        EXPECT_EQ(app.exitStatus() == QProcess::NormalExit ? app.exitCode() : -1, 0);
        const QString said = QString::fromLocal8Bit(app.readAll());
        EXPECT_TRUE(said.contains("mixDeck ZQ640: the settings were not saved to " + data + "/zq640_setting.xml :"))
            << said.toStdString();
        EXPECT_TRUE(said.contains("No space left on device")) << said.toStdString();
    }
}

// An edit made while the device takes nothing (its writes refused from the
// start, for good or for a while): the edit is made on the stored live mix,
// and what the next healthy start sends is that mix with the edit, never the
// defaults the mixer had before the device answered.
TEST_F(KeptSettingsEndToEnd, AnEditBeforeTheDeviceTakesAnythingIsMadeOnTheStoredMix)
{
    const QByteArray stored = storeSettings();
    ASSERT_FALSE(HasFatalFailure());
    const std::string mix1 = std::to_string(ChSendMixBus1Level) + " 0 ";
    const std::string mix2 = std::to_string(ChSendMixBus2Level) + " 0 ";
    for (const char* fault : {"write-fail 1000", "write-fail 8"}) {
        SCOPED_TRACE(fault);
        {
            QSaveFile f(settingFile());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(stored) == stored.size() && f.commit());
        }
        ASSERT_TRUE(sim->ctl("set " + mix1 + "0").ok);
        ASSERT_TRUE(sim->ctl("set " + mix2 + "0").ok);
        ASSERT_TRUE(sim->ctl(std::string("fault ") + fault).ok);
        startApplication();
        ASSERT_TRUE(waitForWindow()) << "no window";
        // Said, in a box whose text Ctrl+C copies.
        const QString said = copiedBoxText(kTitle, 30000);
        EXPECT_FALSE(said.isEmpty());
        EXPECT_EQ(said, "Failed to communicate to ZQ640.\nPlease restart ZQ640 and mixDeck.");
        EXPECT_GE(answerBoxes(1), 1) << "the refused writes were not said";
        // Moved up three notches by the wheel, as a person does.
        const QImage before = shot(kFader1);
        const QPoint on = onScreen(kFader1).center();
        x->moveTo(on.x(), on.y());
        x->wheel(3);
        EXPECT_TRUE(within(20000, [&] { return e2e::differingPixels(shot(kFader1), before) > 0; }))
            << "the fader did not move";
        EXPECT_EQ(quitApplication(), 0);
        ASSERT_TRUE(sim->ctl("fault clear").ok);

        // The next healthy start sends the stored mix with the edit.
        startApplication();
        ASSERT_TRUE(waitForWindow()) << "no window";
        EXPECT_TRUE(within(60000, [&] { return sim->get(ChSendMixBus2Level, 0) == kStoredMix2; }))
            << "mix 2 is not the stored one: " << sim->get(ChSendMixBus2Level, 0);
        EXPECT_TRUE(devsim::trafficSettles(*sim));
        const uint32_t edited = sim->get(ChSendMixBus1Level, 0);
        EXPECT_NE(edited, kStoredFader) << "the edit was lost";
        EXPECT_LE(edited > kStoredFader ? edited - kStoredFader : kStoredFader - edited, 20u)
            << "the edit was not made on the stored " << kStoredFader << ": " << edited;
        EXPECT_EQ(sim->get(ChSendMixBus2Level, 0), kStoredMix2);
        EXPECT_EQ(quitApplication(), 0);
    }
}

// The window's close button while the lost writes' box is up: the mixer
// closes as it always does (the box going with it, the settings written),
// without waiting for OK.
TEST_F(KeptSettingsEndToEnd, ACloseWhileTheLostWritesBoxIsUpIsHonoured)
{
    ASSERT_TRUE(sim->ctl("fault write-fail 1000").ok);
    startApplication();
    ASSERT_TRUE(waitForWindow()) << "no window";
    ASSERT_TRUE(within(30000, [&] { return manualtest::countTitled(x->name(), kTitle) == 2; })) << "no box";
    EXPECT_EQ(x->closeWindows(window.size()), 1);
    ASSERT_TRUE(app.waitForFinished(30000)) << "the close waited for the box";
    EXPECT_EQ(app.exitStatus() == QProcess::NormalExit ? app.exitCode() : -1, 0);
    EXPECT_FALSE(settingFile().isEmpty()) << "the settings were not written at the close";
}

}  // namespace
