// The editor libraries on the real stack: the application's effect windows
// load them from the fx folder and show them against the staged parameter
// memory and a simulated ZQ640 of the test's own. A drag on a dial reaches
// the device; the device's front panel moves the dial; the device's reverb
// type picks the reverb editor. Screenshots go to the build's test
// artifacts.
#include "EffectStackFixture.h"
#include "DevSimProcess.h"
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
#include "ItemIds.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr int kStrip = 2;
// The compressor's drive dial in the channel-strip editor.
const QRect kDrive(QPoint(174, 163), QPoint(229, 218));

QString artifacts() { return QString::fromLocal8Bit(qgetenv("HMX_ARTIFACTS")); }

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
};

TEST_F(EditorLibrariesEndToEnd, TheChannelStripEditorEditsTheDeviceAndFollowsItsFrontPanel)
{
    DoDevaz* strip = showStrip(kStrip);
    EffectModule* module = strip->effectModule();

    // Switch the effect on for the strip and open its window.
    ASSERT_TRUE(switchEffectOn(strip, kStrip));
    EXPECT_TRUE(trafficSettles()) << "after the on button";
    const uint16_t unit = uint16_t(dev.get(ChFxInsPrePatch, kStrip) - 1);
    ASSERT_TRUE(zqtest::waitOnGui([&] { return module->editButton()->isEnabled(); }));
    module->editButton()->setOn(true);
    EffectWindow* window = doc->effectManager()->chEffectWindow(kStrip);
    ASSERT_NE(window, nullptr);
    QWidget* editor = window->currentEditor();
    ASSERT_NE(editor, nullptr) << "no editor library in "
                               << EffectWindow::fxFolder(QCoreApplication::applicationDirPath()).toStdString();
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
    send(editor, QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton);
    for (int step = 1; step <= 12; ++step)
        send(editor, QEvent::MouseMove, centre + towards * step, Qt::NoButton, Qt::LeftButton);
    send(editor, QEvent::MouseButtonRelease, centre + towards * 12, Qt::LeftButton, Qt::NoButton);
    ASSERT_TRUE(devsim::waitUntil([&] {
        zqtest::processPosted();
        return dev.get(FxCompDrive, unit) != before;
    })) << "drive stayed at " << before << "\n" << dev.text("log");
    EXPECT_TRUE(trafficSettles()) << "after the drag";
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
