// The editor libraries on the real stack: the application's effect windows
// load them from the fx folder and show them against the staged parameter
// memory and a simulated ZQ640 of the test's own. A drag on a dial reaches
// the device; the device's front panel moves the dial; the device's reverb
// type picks the reverb editor. Screenshots go to the build's test
// artifacts.
#include "EffectStackFixture.h"
#include "DevSimProcess.h"
#include "TrafficBudget.h"
#include "DoDevaz.h"
#include "EffectManager.h"
#include "EffectModule.h"
#include "EffectWindow.h"
#include "MasterEffectManager.h"
#include "MySettings.h"
#include "PluginManager.h"
#include "SetupData.h"
#include "TestApp.h"
#include "ToggleButtonController.h"
#include "IZQEffect.h"
#include "ItemIds.h"
#include "MyQpxPresetFile.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QMouseEvent>
#include <QPluginLoader>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kStrip = 2;
// The compressor's drive dial in the channel-strip editor.
const QRect kDrive(QPoint(174, 163), QPoint(229, 218));
// The compressor's attack dial.
const QRect kAttack(83, 65, 13, 13);
// The value read-outs of the compressor and the equaliser.
const QRect kReadouts[] = {
    {109, 66, 25, 11}, {109, 84, 25, 11}, {109, 102, 25, 11}, {104, 198, 30, 11}, {109, 216, 25, 11},
    {109, 180, 25, 11}, {190, 221, 25, 11}, {495, 224, 25, 11}, {490, 172, 30, 11}, {495, 190, 25, 11},
    {316, 172, 30, 11}, {321, 190, 25, 11}, {403, 172, 30, 11}, {408, 190, 25, 11}, {408, 154, 25, 11},
};

QString artifacts() { return QString::fromLocal8Bit(qgetenv("HMX_ARTIFACTS")); }

// What a drag may write of the item it turns: once per value it applied
// (the memory sends the latest of quick writes, but how many are quick
// depends on the device's pace).
devsim::WriteAllowance dragWrites(const QSignalSpy& applied, int id, uint16_t unit)
{
    std::vector<int> values;
    for (const QList<QVariant>& call : applied)
        if (call.at(0).toInt() == id)
            values.push_back(call.at(1).toInt());
    std::sort(values.begin(), values.end());
    const size_t distinct = size_t(std::unique(values.begin(), values.end()) - values.begin());
    return {{"prm " + std::to_string(id) + " " + std::to_string(unit) + " 0", distinct}};
}

void send(QWidget* w, QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, at, w->mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}

class EditorLibrariesEndToEnd : public EffectStackTest {
protected:
    // What the window's editor shows.
    static QImage shot(QWidget* editor)
    {
        zqtest::processPosted();
        return editor->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    }
    // The strip's effect switched on and its window opened: the window, its
    // editor and the unit the effect runs on.
    struct Opened {
        EffectWindow* window = nullptr;
        QWidget* editor = nullptr;
        uint16_t unit = 0;
    };
    void openStripEditor(Opened& opened)
    {
        DoDevaz* strip = showStrip(kStrip);
        EffectModule* module = strip->effectModule();
        ASSERT_TRUE(switchEffectOn(strip, kStrip));
        EXPECT_TRUE(trafficSettles()) << "after the on button";
        opened.unit = uint16_t(dev.get(ChFxInsPrePatch, kStrip) - 1);
        ASSERT_TRUE(zqtest::waitOnGui([&] { return module->editButton()->isEnabled(); }))
            << "the memory holds " << (doc->effectManager()->isEffectAssigned(kStrip) ? "a" : "no")
            << " strip for the channel; the device's log:\n"
            << dev.text("log");
        module->editButton()->setOn(true);
        opened.window = doc->effectManager()->chEffectWindow(kStrip);
        ASSERT_NE(opened.window, nullptr);
        opened.editor = opened.window->currentEditor();
        ASSERT_NE(opened.editor, nullptr) << "no editor library in "
                                          << EffectWindow::fxFolder(QCoreApplication::applicationDirPath()).toStdString();
    }
    // A preset saved in the window, the attack turned (unless
    // !turnBetween), the preset opened: the device and the editor's
    // read-outs are back at the save. A drag of dragBeforeSave pixels
    // first makes the saved attack one the hand made.
    void presetRoundTrip(int dragBeforeSave, bool turnBetween = true);
};

TEST_F(EditorLibrariesEndToEnd, TheChannelStripEditorEditsTheDeviceAndFollowsItsFrontPanel)
{
    // Switch the effect on for the strip and open its window.
    Opened opened;
    ASSERT_NO_FATAL_FAILURE(openStripEditor(opened));
    EffectWindow* window = opened.window;
    QWidget* editor = opened.editor;
    const uint16_t unit = opened.unit;
    EXPECT_STREQ(editor->metaObject()->className(), "HmxChannelStripEditor");
    EXPECT_EQ(window->editorSize(), QSize(560, 315));
    window->grab().save(artifacts() + "/e2e-channel-strip-window.png");
    EXPECT_TRUE(trafficSettles()) << "after opening the editor";

    // A drag on the drive dial changes the device's memory. The dial
    // follows the pointer's angle around its centre: towards the lower
    // left is the bottom of its range, the lower right the top.
    const uint32_t before = dev.get(FxCompDrive, unit);
    uint32_t minimum = 0, maximum = 0;
    bool isSigned = false;
    ASSERT_EQ(doc->memApi()->GetPrmMinMax(FxCompDrive, &minimum, &maximum, &isSigned), S_OK);
    const QPoint centre = kDrive.center();
    const QPoint towards = before > (minimum + maximum) / 2 ? QPoint(-3, 3) : QPoint(3, 3);
    QSignalSpy applied(editor, SIGNAL(parameterApplied(int,int)));
    send(editor, QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton);
    for (int step = 1; step <= 12; ++step)
        send(editor, QEvent::MouseMove, centre + towards * step, Qt::NoButton, Qt::LeftButton);
    send(editor, QEvent::MouseButtonRelease, centre + towards * 12, Qt::LeftButton, Qt::NoButton);
    ASSERT_TRUE(devsim::waitUntil([&] {
        zqtest::processPosted();
        return dev.get(FxCompDrive, unit) != before;
    })) << "drive stayed at " << before << "\n" << dev.text("log");
    EXPECT_TRUE(trafficSettles(dragWrites(applied, FxCompDrive, unit))) << "after the drag";
    shot(editor).save(artifacts() + "/e2e-channel-strip-dragged.png");

    // The front panel turns it to the other end: the dial follows.
    const QImage dragged = shot(editor).copy(kDrive);
    const uint32_t panel = dev.get(FxCompDrive, unit) > (minimum + maximum) / 2 ? minimum : maximum;
    ASSERT_TRUE(dev.ctl("set " + std::to_string(FxCompDrive) + " " + std::to_string(unit) + " " +
                        std::to_string(panel))
                    .ok);
    EXPECT_TRUE(zqtest::waitOnGui([&] { return shot(editor).copy(kDrive) != dragged; }))
        << "the dial did not follow the device";
    EXPECT_TRUE(trafficSettles()) << "after the front-panel change";
    shot(editor).save(artifacts() + "/e2e-channel-strip-front-panel.png");
}

TEST_F(EditorLibrariesEndToEnd, ADragAppliesItsValueOnceAndWritesItOnce)
{
    Opened opened;
    ASSERT_NO_FATAL_FAILURE(openStripEditor(opened));
    QWidget* editor = opened.editor;
    const uint16_t unit = opened.unit;
    EXPECT_TRUE(trafficSettles()) << "after opening the editor";

    // A short drag on the drive dial.
    QSignalSpy applied(editor, SIGNAL(parameterApplied(int,int)));
    ASSERT_TRUE(applied.isValid());
    const uint64_t from = devsim::nextWrite(dev);
    const uint32_t before = dev.get(FxCompDrive, unit);
    const QPoint centre = kDrive.center();
    send(editor, QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton);
    send(editor, QEvent::MouseMove, centre + QPoint(20, 20), Qt::NoButton, Qt::LeftButton);
    send(editor, QEvent::MouseButtonRelease, centre + QPoint(20, 20), Qt::LeftButton, Qt::NoButton);
    ASSERT_TRUE(devsim::waitUntil([&] {
        zqtest::processPosted();
        return dev.get(FxCompDrive, unit) != before;
    })) << "drive stayed at " << before;
    // The memory's report of the write comes back while the traffic
    // settles.
    EXPECT_TRUE(trafficSettles()) << "after the drag";
    zqtest::processPosted();

    // Each value the hand made went to the effect once: the memory's
    // report of the write was not applied again.
    std::vector<int> values;
    std::string shown;
    for (const QList<QVariant>& call : applied) {
        if (call.at(0).toInt() != FxCompDrive)
            continue;
        values.push_back(call.at(1).toInt());
        shown += " " + std::to_string(values.back());
    }
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values.back(), int(dev.get(FxCompDrive, unit))) << "applied:" << shown;
    std::vector<int> distinct = values;
    std::sort(distinct.begin(), distinct.end());
    EXPECT_TRUE(std::adjacent_find(distinct.begin(), distinct.end()) == distinct.end()) << "applied again:" << shown;
    // The memory sends the latest of quick writes: at most one write per
    // value reaches the device.
    std::vector<devsim::Write> since;
    std::string why;
    EXPECT_TRUE(devsim::writesSince(dev, from, since, why)) << why;
    const std::string drive = "prm " + std::to_string(FxCompDrive) + " " + std::to_string(unit) + " 0";
    const int writes =
        int(std::count_if(since.begin(), since.end(), [&](const devsim::Write& w) { return w.item == drive; }));
    EXPECT_GE(writes, 1);
    EXPECT_LE(writes, int(values.size()))
        << "applied:" << shown << "\n" << dev.text("writes " + std::to_string(from - 1));
}

// A vertical drag on the attack dial by `by` pixels (up is negative).
void dragAttack(QWidget* editor, int by)
{
    const QPoint dial = kAttack.center();
    send(editor, QEvent::MouseButtonPress, dial, Qt::LeftButton, Qt::LeftButton);
    for (int step = 1; step <= 10; ++step)
        send(editor, QEvent::MouseMove, dial + QPoint(0, by * step / 10), Qt::NoButton, Qt::LeftButton);
    send(editor, QEvent::MouseButtonRelease, dial + QPoint(0, by), Qt::LeftButton, Qt::NoButton);
}

void EditorLibrariesEndToEnd::presetRoundTrip(int dragBeforeSave, bool turnBetween)
{
    Opened opened;
    ASSERT_NO_FATAL_FAILURE(openStripEditor(opened));
    EffectWindow* window = opened.window;
    QWidget* editor = opened.editor;
    const uint16_t unit = opened.unit;
    EXPECT_TRUE(trafficSettles()) << "after opening the editor";
    // The window's library: its component is the window's editor's.
    QPluginLoader loader(EffectWindow::fxFolder(QCoreApplication::applicationDirPath()) +
                         "/libChannelStrip_ZQ640.so");
    IZQEffect* library = qobject_cast<IZQEffect*>(loader.instance());
    ASSERT_NE(library, nullptr) << loader.errorString().toStdString();

    if (dragBeforeSave != 0) {
        const uint32_t attack = dev.get(FxCompAttack, unit);
        QSignalSpy applied(editor, SIGNAL(parameterApplied(int,int)));
        dragAttack(editor, dragBeforeSave);
        ASSERT_TRUE(devsim::waitUntil([&] {
            zqtest::processPosted();
            return dev.get(FxCompAttack, unit) != attack;
        })) << "attack stayed at " << attack;
        EXPECT_TRUE(trafficSettles(dragWrites(applied, FxCompAttack, unit))) << "after the drag before the save";
    }

    QTemporaryDir dir;
    const QByteArray saved = dir.filePath("MixRatio8.qpxpreset").toUtf8();
    ASSERT_TRUE(MyQpxPresetFile(library->getQpxComponent()).save(saved.constData(), library->uid()));
    std::vector<uint32_t> device;
    for (int id = FxCompBypass; id <= FxEqPeqGain; ++id)
        device.push_back(dev.get(uint16_t(id), unit));
    const QImage shownAtSave = shot(editor);

    // The hand turns the attack.
    if (turnBetween) {
        const uint32_t attack = dev.get(FxCompAttack, unit);
        QSignalSpy applied(editor, SIGNAL(parameterApplied(int,int)));
        dragAttack(editor, -40);
        ASSERT_TRUE(devsim::waitUntil([&] {
            zqtest::processPosted();
            return dev.get(FxCompAttack, unit) != attack;
        })) << "attack stayed at " << attack;
        EXPECT_TRUE(trafficSettles(dragWrites(applied, FxCompAttack, unit))) << "after the drag";
    }

    // The preset opened: the device holds what it held at the save, and so
    // does the editor (what it saves again is what it saved).
    ASSERT_TRUE(window->loadPreset(QString::fromUtf8(saved)));
    EXPECT_TRUE(trafficSettles()) << "after the preset was opened";
    zqtest::processPosted();
    for (int id = FxCompBypass; id <= FxEqPeqGain; ++id)
        EXPECT_EQ(dev.get(uint16_t(id), unit), device[size_t(id - FxCompBypass)]) << "item " << id;
    const QByteArray again = dir.filePath("again.qpxpreset").toUtf8();
    ASSERT_TRUE(MyQpxPresetFile(library->getQpxComponent()).save(again.constData(), library->uid()));
    QFile a(QString::fromUtf8(saved)), b(QString::fromUtf8(again));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_TRUE(a.readAll() == b.readAll()) << "the editor holds other values than the preset it opened";
    const QImage shownAtLoad = shot(editor);
    const QString name = QString("/e2e-channel-strip-preset-opened-%1%2.png").arg(dragBeforeSave);
    shownAtLoad.save(artifacts() + name.arg(turnBetween ? "" : "-again"));
    for (const QRect& r : kReadouts)
        EXPECT_TRUE(shownAtSave.copy(r) == shownAtLoad.copy(r))
            << "the read-out at " << r.x() << ", " << r.y() << " shows another value than at the save";
}

TEST_F(EditorLibrariesEndToEnd, APresetOpenedInTheWindowLeavesTheEditorWithWhatTheDeviceHolds)
{
    presetRoundTrip(0);
}

// The saved attack is not what the blend tables hold.
TEST_F(EditorLibrariesEndToEnd, APresetOfAnAttackTheHandMadeComesBackInTheReadOut)
{
    presetRoundTrip(30);
}

// Opened over the values it holds: the blend tables' attack shows on the
// way, and the read-out must not stay there.
TEST_F(EditorLibrariesEndToEnd, APresetOpenedOverWhatTheDeviceHoldsLeavesTheReadOutAtTheAttackTheHandMade)
{
    presetRoundTrip(30, false);
}

// Control-click on a dial already at its default writes a value the memory
// holds: the memory reports nothing back. The device's front panel then
// turns the attack away and back to that value: the read-out follows both.
TEST_F(EditorLibrariesEndToEnd, AWriteTheMemoryNeverReportedLeavesLaterChangesToTheReadOut)
{
    Opened opened;
    ASSERT_NO_FATAL_FAILURE(openStripEditor(opened));
    QWidget* editor = opened.editor;
    const uint16_t unit = opened.unit;
    EXPECT_TRUE(trafficSettles()) << "after opening the editor";

    uint32_t fallback = 0, minimum = 0, maximum = 0;
    bool isSigned = false;
    ASSERT_EQ(doc->memApi()->GetPrmDef(FxCompAttack, &fallback, &isSigned, unit), S_OK);
    ASSERT_EQ(doc->memApi()->GetPrmMinMax(FxCompAttack, &minimum, &maximum, &isSigned), S_OK);
    const auto frontPanel = [&](uint32_t value) {
        ASSERT_TRUE(dev.ctl("set " + std::to_string(FxCompAttack) + " " + std::to_string(unit) + " " +
                            std::to_string(value))
                        .ok);
        ASSERT_TRUE(devsim::waitUntil([&] {
            uint32_t held = 0;
            doc->memApi()->GetPrm(FxCompAttack, unit, &held, 0);
            zqtest::processPosted();
            return held == value;
        })) << "the memory never took " << value;
        EXPECT_TRUE(trafficSettles()) << "after the front panel set " << value;
        zqtest::processPosted();
    };
    frontPanel(fallback);
    const QImage atDefault = shot(editor).copy(kReadouts[0]);

    QSignalSpy applied(editor, SIGNAL(parameterApplied(int,int)));
    ASSERT_TRUE(applied.isValid());
    const auto lastApplied = [&] {
        int last = -1;
        for (const QList<QVariant>& call : applied)
            if (call.at(0).toInt() == FxCompAttack)
                last = call.at(1).toInt();
        return last;
    };
    const QPoint dial = kAttack.center();
    for (int i = 0; i < 2; ++i) {
        QMouseEvent down(QEvent::MouseButtonPress, dial, editor->mapToGlobal(dial), Qt::LeftButton, Qt::LeftButton,
                         Qt::ControlModifier);
        QCoreApplication::sendEvent(editor, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, dial, editor->mapToGlobal(dial), Qt::LeftButton, Qt::NoButton,
                       Qt::ControlModifier);
        QCoreApplication::sendEvent(editor, &up);
    }
    EXPECT_TRUE(trafficSettles()) << "after the control-clicks";
    zqtest::processPosted();
    ASSERT_EQ(lastApplied(), int(fallback)) << "control-click did not apply the default";

    const uint32_t away = fallback + 20 <= maximum ? fallback + 20 : fallback - 20;
    frontPanel(away);
    EXPECT_EQ(lastApplied(), int(away));
    frontPanel(fallback);
    EXPECT_EQ(lastApplied(), int(fallback)) << "the editor kept " << away << " while the device holds " << fallback;
    EXPECT_TRUE(shot(editor).copy(kReadouts[0]) == atDefault) << "the attack's read-out shows another value";
}

TEST_F(EditorLibrariesEndToEnd, TheDevicesReverbTypePicksTheReverbEditor)
{
    ASSERT_TRUE(dev.ctl("set " + std::to_string(FxRevType) + " 0 0").ok);
    ASSERT_TRUE(devsim::waitUntil([&] {
        uint32_t type = 9;
        doc->memApi()->GetPrm(FxRevType, 0, &type, 0);
        return type == 0;
    }));
    MasterEffectManager* master = doc->masterEffectManager();
    master->masterEffectEditOnOff(30, 2);
    EXPECT_TRUE(trafficSettles()) << "after opening the reverb editor";
    EffectWindow* window = master->window();
    ASSERT_NE(window, nullptr);
    QWidget* hall = window->currentEditor();
    ASSERT_NE(hall, nullptr);
    EXPECT_STREQ(hall->metaObject()->className(), "HmxReverbEditor");
    EXPECT_EQ(window->revType(), 0);
    const QImage hallShot = shot(hall);
    hallShot.save(artifacts() + "/e2e-reverb-hall.png");

    ASSERT_TRUE(dev.ctl("set " + std::to_string(FxRevType) + " 0 1").ok);
    ASSERT_TRUE(zqtest::waitOnGui([&] { return window->revType() == 1; })) << dev.text("log");
    EXPECT_TRUE(trafficSettles()) << "after the front-panel type change";
    QWidget* room = window->currentEditor();
    ASSERT_NE(room, nullptr);
    EXPECT_NE(room, hall);
    EXPECT_FALSE(hall->isVisible());
    EXPECT_TRUE(room->isVisible());
    const QImage roomShot = shot(room);
    EXPECT_NE(roomShot, hallShot);
    roomShot.save(artifacts() + "/e2e-reverb-room.png");
    master->closeEffect();
}

}  // namespace
