// The editor libraries in the staged application, as a user meets them: on
// a display of the test's own with a simulated ZQ640, a hand switches the
// channel-strip effect on for a strip and opens its window, and the window
// shows the channel-strip editor; a drag on one of its dials reaches the
// device's memory and the device's front panel turns the dial back. The
// reverb window shows the editor of the device's reverb type and swaps it
// when the device's type changes. A preset saved and opened through the
// window's File menu and its file dialogs leaves the attack's dial and
// read-out at the device's value, however the attack changed in between,
// and so does the window opened afresh. What the windows show is checked
// against the editors' own background images; screenshots go to the
// build's test artifacts.
#include "EffectWindowHand.h"
#include "EffectWindow.h"
#include "FakeMemAPI.h"
#include "ItemIds.h"
#include "PresetFileBytes.h"
#include "TestApp.h"
#include "TrafficBudget.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#ifndef E2E_ARTIFACT_DIR
#error "E2E_ARTIFACT_DIR names the folder for screenshots"
#endif

namespace {

// Hand-over names of this test process and the application it starts only.
const int kIpcSuffixSet = [] {
    const std::string suffix = "fxe2e" + std::to_string(getpid());
    setenv("ZQ640_IPC_SUFFIX", suffix.c_str(), 1);
    return 0;
}();

const QString kTitle = "mixDeck ZQ640";
// The compressor's drive dial in the channel-strip editor.
const QRect kDrive(QPoint(174, 163), QPoint(229, 218));

QString artifacts() { return QStringLiteral(E2E_ARTIFACT_DIR); }

QImage reference(const QString& path)
{
    QImage image(path);
    EXPECT_FALSE(image.isNull()) << "no image " << path.toStdString();
    return image.convertToFormat(QImage::Format_RGB32);
}

// The share of pixels of `shot` that show `image` (each channel within 8).
double shareShowing(const QImage& shot, const QImage& image)
{
    if (shot.isNull() || shot.size() != image.size())
        return 0;
    const int differing = e2e::differingPixels(shot, image);
    return 1.0 - double(differing) / double(image.width() * image.height());
}

// Where the images `a` and `b` differ, the share of those pixels that
// `shot` shows as in `a`.
double shareShowingOnly(const QImage& shot, const QImage& a, const QImage& b)
{
    if (shot.isNull() || shot.size() != a.size() || a.size() != b.size())
        return 0;
    const auto near = [](QRgb p, QRgb q) {
        return std::abs(qRed(p) - qRed(q)) <= 8 && std::abs(qGreen(p) - qGreen(q)) <= 8 &&
               std::abs(qBlue(p) - qBlue(q)) <= 8;
    };
    int differing = 0, asA = 0;
    for (int yy = 0; yy < a.height(); ++yy)
        for (int xx = 0; xx < a.width(); ++xx) {
            if (near(a.pixel(xx, yy), b.pixel(xx, yy)))
                continue;
            ++differing;
            asA += near(shot.pixel(xx, yy), a.pixel(xx, yy)) ? 1 : 0;
        }
    return differing ? double(asA) / differing : 0;
}

class EffectEditorsInTheApplication : public e2e::EffectWindowTest {
protected:
    EffectEditorsInTheApplication() : EffectWindowTest(artifacts()) {}

    // The effect switched on for the strip and its window opened with the
    // channel-strip editor showing; the strip's channel-strip unit.
    uint16_t openStripWindow()
    {
        const QImage stereo = reference(FBCS_RESOURCES "/fbcs_bak.png");
        const QImage mono = reference(FBCS_RESOURCES "/MONO_fbcs_bak.png");
        const uint16_t unit = EffectWindowTest::openStripWindow(stereo.size());
        if (HasFatalFailure())
            return 0;
        EXPECT_TRUE(within(20000, [&] {
            const QImage now = editorShot();
            return std::max(shareShowing(now, stereo), shareShowing(now, mono)) > 0.5;
        })) << "the window does not show the channel strip";
        return unit;
    }

    // The editor's picture once `areas` of it have stayed the same for a
    // while (its meters may move all the time).
    QImage settledEditor(const std::vector<QRect>& areas)
    {
        QImage last;
        EXPECT_TRUE(settles(20000, 2500, [&] {
            const QImage now = editorShot();
            bool same = !last.isNull();
            for (const QRect& r : areas)
                same = same && now.copy(r) == last.copy(r);
            last = now;
            return same;
        })) << "the editor never stopped changing";
        return last;
    }

    QImage editorShot() const { return x->grab(editor); }
    QImage editorShot(const QRect& inEditor) const { return x->grab(inEditor.translated(editor.topLeft())); }
    void save(const QString& name) const { x->grab(effectWindow).save(artifacts() + "/" + name); }
};

TEST_F(EffectEditorsInTheApplication, TheChannelStripEditorOpensFromTheMixerAndWorksTheDevice)
{
    startOnDevice(0);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(sim->get(ChFxInsPrePatch, kPosition), 0u) << "the strip's effect is on before the test";
    x->grab(window).save(artifacts() + "/mixer.png");

    // The hand switches the effect on; the device gets the strip's patch.
    click(kOnOff);
    ASSERT_TRUE(within(20000, [&] { return sim->get(ChFxInsPrePatch, kPosition) != 0; }))
        << "the effect did not go on\n" << sim->text("log");
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the effect went on";
    const uint16_t unit = uint16_t(sim->get(ChFxInsPrePatch, kPosition) - 1);

    // The edit button opens the effect window with the channel-strip
    // editor: the strip's background shows through most of it.
    click(kEdit);
    const QImage stereo = reference(FBCS_RESOURCES "/fbcs_bak.png");
    const QImage mono = reference(FBCS_RESOURCES "/MONO_fbcs_bak.png");
    ASSERT_EQ(stereo.size(), mono.size());
    ASSERT_TRUE(waitForEffectWindow(NS_EffectWindow::STR_CH_FX_TITLE, stereo.size()))
        << "no window \"" << NS_EffectWindow::STR_CH_FX_TITLE << "\"";
    double shown = 0;
    EXPECT_TRUE(within(20000, [&] {
        const QImage now = editorShot();
        shown = std::max(shareShowing(now, stereo), shareShowing(now, mono));
        return shown > 0.5;
    })) << "the window shows " << shown * 100 << " % of the channel strip's background";
    save("channel-strip-window.png");
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the effect window opened";

    // A hand drags the drive dial away from its centre: the device's
    // memory changes and the dial turns.
    const uint32_t before = sim->get(FxCompDrive, unit);
    ASSERT_NE(before, 0xDEADBEEFu);
    const QImage dialBefore = editorShot(kDrive);
    const QPoint from = editor.topLeft() + kDrive.center();
    x->drag(from, from + QPoint(36, 36));
    x->moveTo(kScreen.width() - 1, kScreen.height() - 1);  // off every window: no hover look
    ASSERT_TRUE(within(20000, [&] {
        const uint32_t now = sim->get(FxCompDrive, unit);
        return now != before && now != 0xDEADBEEFu;
    })) << "drive stayed at " << before << "\n" << sim->text("log");
    // The application may still work through the hand's moves: the value
    // and the dial are taken once both have stayed put for a while. The
    // dial shows its edit phase (lit needle and value) until 2 s after the
    // hand's last move; the front panel's turns come later and meet the
    // dial without it, so the dial is taken once the phase has ended.
    uint32_t dragged = 0;
    QImage dialDragged;
    ASSERT_TRUE(settles(20000, 3000, [&] {
        const uint32_t value = sim->get(FxCompDrive, unit);
        const QImage dial = editorShot(kDrive);
        const bool same = value == dragged && dial == dialDragged;
        dragged = value;
        dialDragged = dial;
        return same;
    })) << "the drag never settled";
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the drag";
    EXPECT_GT(e2e::differingPixels(dialBefore, dialDragged), 20) << "the dial did not turn under the hand";
    save("channel-strip-dragged.png");

    // The front panel turns it to the other end and back: the dial follows
    // and shows the dragged value again as it did.
    uint32_t minimum = 0, maximum = 0;
    bool isSigned = false;
    zqtest::FakeMemAPI items;  // the library's item table
    ASSERT_EQ(items.GetPrmMinMax(FxCompDrive, &minimum, &maximum, &isSigned), S_OK);
    const uint32_t panel = dragged > (minimum + maximum) / 2 ? minimum : maximum;
    const auto frontPanel = [&](uint32_t value) {
        return sim->ctl("set " + std::to_string(FxCompDrive) + " " + std::to_string(unit) + " " +
                        std::to_string(value))
            .ok;
    };
    ASSERT_TRUE(frontPanel(panel));
    EXPECT_TRUE(within(20000, [&] { return e2e::differingPixels(dialDragged, editorShot(kDrive)) > 20; }))
        << "the dial did not follow the device";
    save("channel-strip-front-panel.png");
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the front panel turned the dial";
    ASSERT_TRUE(frontPanel(dragged));
    EXPECT_TRUE(within(20000, [&] { return e2e::differingPixels(dialDragged, editorShot(kDrive)) == 0; }))
        << "the dial did not come back to " << dragged;
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the front panel turned the dial back";
}

TEST_F(EffectEditorsInTheApplication, TheDevicesReverbTypeSwapsTheReverbEditor)
{
    startOnDevice(0);
    ASSERT_FALSE(HasFatalFailure());
    const QImage hall = reference(AUREL_BITMAPS "/hall/Back_Hall.png");
    const QImage room = reference(AUREL_BITMAPS "/room/Back_Room.png");
    ASSERT_EQ(hall.size(), room.size());

    click(masterEffectButton(window));
    ASSERT_TRUE(waitForEffectWindow(NS_EffectWindow::STR_AUREL_TITLE, hall.size()))
        << "no window \"" << NS_EffectWindow::STR_AUREL_TITLE << "\"";
    // The two backgrounds differ in their names and colours alone; the
    // editor shows one of them there.
    double asHall = 0, asRoom = 0;
    const auto shows = [&](bool wantRoom) {
        const QImage now = editorShot();
        asHall = shareShowingOnly(now, hall, room);
        asRoom = shareShowingOnly(now, room, hall);
        return (wantRoom ? asRoom : asHall) > 0.5 && (wantRoom ? asHall : asRoom) < 0.2;
    };
    EXPECT_TRUE(within(20000, [&] { return shows(false); }))
        << "hall " << asHall * 100 << " %, room " << asRoom * 100 << " %";
    save("reverb-hall.png");
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the reverb window opened";

    ASSERT_TRUE(sim->ctl("set " + std::to_string(FxRevType) + " 0 1").ok);
    EXPECT_TRUE(within(20000, [&] {
        return findEffectWindow(NS_EffectWindow::STR_AUREL_TITLE, room.size()) && shows(true);
    })) << "hall " << asHall * 100 << " %, room " << asRoom * 100 << " %";
    save("reverb-room.png");
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the device's reverb type changed";
}

// The compressor's attack dial (13 x 13) and its read-out; its magnifier
// opens to 107 x 107 around the dial's centre.
const QRect kAttack(83, 65, 13, 13);
const QRect kAttackText(109, 66, 25, 11);
const QRect kAttackMagnifier(83 + 6 - 53, 65 + 6 - 53, 107, 107);

// Pixels of `a` and `b` that differ inside `area` but outside `skip`.
int differingAround(const QImage& a, const QImage& b, const QRect& area, const std::vector<QRect>& skip)
{
    int differing = 0;
    for (int yy = area.top(); yy <= area.bottom(); ++yy)
        for (int xx = area.left(); xx <= area.right(); ++xx) {
            const QPoint p(xx, yy);
            if (std::any_of(skip.begin(), skip.end(), [&](const QRect& r) { return r.contains(p); }))
                continue;
            const QRgb u = a.pixel(p), v = b.pixel(p);
            differing += std::abs(qRed(u) - qRed(v)) > 8 || std::abs(qGreen(u) - qGreen(v)) > 8 ||
                                 std::abs(qBlue(u) - qBlue(v)) > 8
                             ? 1
                             : 0;
        }
    return differing;
}

TEST_F(EffectEditorsInTheApplication, TheAttackDialsMagnifierLeavesNothingBehind)
{
    const uint16_t unit = openStripWindow();
    ASSERT_FALSE(HasFatalFailure());
    const QImage before = settledEditor({kAttackMagnifier});
    const uint32_t attack = sim->get(FxCompAttack, unit);

    // A hand drags the attack dial up: the magnifier opens over the
    // neighbouring dials and closes after the release.
    const QPoint from = editor.topLeft() + kAttack.center();
    x->drag(from, from - QPoint(0, 40));
    x->moveTo(kScreen.width() - 1, kScreen.height() - 1);
    EXPECT_TRUE(within(20000, [&] { return sim->get(FxCompAttack, unit) != attack; }))
        << "attack stayed at " << attack << "\n" << sim->text("log");
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the drag";
    const QImage after = settledEditor({kAttackMagnifier});
    after.save(artifacts() + "/magnifier-after.png");

    // Around the dial everything is as before; the dial and its read-out
    // show the new value.
    EXPECT_GT(e2e::differingPixels(before.copy(kAttack), after.copy(kAttack)), 0) << "the dial did not turn";
    EXPECT_EQ(differingAround(before, after, kAttackMagnifier.adjusted(-2, -2, 2, 2), {kAttack, kAttackText}), 0)
        << "the magnifier left pixels behind (magnifier-after.png)";
}

// The page buttons of the tool bar (at (2, 2) in the window): MIX and METER.
const QRect kMixButton(2 + 369, 2 + 6, 30, 16);
const QRect kMeterButton(2 + 404, 2 + 6, 30, 16);
// The meter area lies under the tool bar; its strip-select bar at (13, 142),
// 13 high, drawn as its handle image over the area's background.
const QPoint kMeterArea(2, 29);
const QRect kSelectBar(QPoint(13, 142), QPoint(802, 154));

TEST_F(EffectEditorsInTheApplication, TheMeterPageShowsNothingOfTheMixPageBesideItsScrollBar)
{
    startOnDevice(0);
    ASSERT_FALSE(HasFatalFailure());
    const QImage background = reference(":/images/zq_back_640_meter_s_1.png");
    const QImage handle(":/images/zq_serectbar_640_meter.png");
    ASSERT_FALSE(handle.isNull());
    const int mixHeight = window.height();

    // MIX, METER, MIX, METER with the page buttons, as a hand does.
    for (int round = 0; round < 2; ++round) {
        click(kMeterButton);
        ASSERT_TRUE(within(20000, [&] {
            window = x->findWindow(kTitle);
            return window.height() < mixHeight;
        })) << "the METER page did not show";
        EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the METER button";
        // Where the bar's handle is not, the area's background shows: the
        // bar's row right of the handle, as far as the area is wide.
        const int areaWidth = window.width() - 4 - 175;
        const QRect besideHandle(QPoint(kSelectBar.left() + handle.width() + 4, kSelectBar.top()),
                                 QPoint(std::min(kSelectBar.right(), areaWidth - 2), kSelectBar.bottom()));
        QImage shown;
        EXPECT_TRUE(within(20000, [&] {
            shown = x->grab(besideHandle.translated(window.topLeft() + kMeterArea));
            return e2e::differingPixels(shown, background.copy(besideHandle)) == 0;
        })) << "beside the select bar's handle the page shows other pixels than its background "
               "(meter-page.png), round "
            << round;
        x->grab(window).save(artifacts() + "/meter-page.png");
        click(kMixButton);
        ASSERT_TRUE(within(20000, [&] {
            window = x->findWindow(kTitle);
            return window.height() == mixHeight;
        })) << "the MIX page did not show";
        EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the MIX button";
    }
}

// The attack dial and its read-out once the dial's edit look has gone.
QImage attackShown(const QImage& editorPicture)
{
    QImage shown(kAttack.width() + kAttackText.width(), std::max(kAttack.height(), kAttackText.height()),
                 QImage::Format_RGB32);
    shown.fill(Qt::black);
    QPainter painter(&shown);
    painter.drawImage(0, 0, editorPicture.copy(kAttack));
    painter.drawImage(kAttack.width(), 0, editorPicture.copy(kAttackText));
    return shown;
}

class PresetsThroughTheFileMenu : public EffectEditorsInTheApplication {
protected:
    // Waits for the device's attack to hold still and its traffic to settle.
    void settleAttack(uint16_t unit)
    {
        uint32_t last = 0xDEADBEEFu;
        EXPECT_TRUE(settles(20000, 1000, [&] {
            const uint32_t now = sim->get(FxCompAttack, unit);
            const bool same = now == last;
            last = now;
            return same;
        })) << "the attack never settled";
        EXPECT_TRUE(devsim::trafficSettles(*sim));
    }

    QImage attackOnScreen() { return attackShown(settledEditor({kAttack, kAttackText})); }

    QPoint dial() const { return editor.topLeft() + kAttack.center(); }
};

TEST_F(PresetsThroughTheFileMenu, APresetOpenedAfterEachKindOfChangeLeavesTheReadOutAtTheDevicesValue)
{
    const uint16_t unit = openStripWindow();
    ASSERT_FALSE(HasFatalFailure());
    uint32_t minimum = 0, maximum = 0;
    bool isSigned = false;
    zqtest::FakeMemAPI items;  // the library's item table
    ASSERT_EQ(items.GetPrmMinMax(FxCompAttack, &minimum, &maximum, &isSigned), S_OK);

    // A hand sets the attack and rests on the dial before it lets go: the
    // last value is written more than once. The dial takes the pointer's
    // angle around its centre: up is the middle of its range, the lower
    // left its bottom.
    const uint32_t initial = sim->get(FxCompAttack, unit);
    x->drag(dial(), dial() + QPoint(-24, -30), 12, 6);
    x->moveTo(kScreen.width() - 1, kScreen.height() - 1);
    ASSERT_TRUE(within(20000, [&] { return sim->get(FxCompAttack, unit) != initial; }))
        << "the attack stayed at " << initial << "\n" << sim->text("log");
    settleAttack(unit);
    const uint32_t saved = sim->get(FxCompAttack, unit);
    const QImage shownAtSave = attackOnScreen();
    save("preset-saved.png");

    // File > Save, a name typed in the dialog.
    const QString name = "hand-made attack.qpxpreset", preset = home() + "/" + name;
    ASSERT_TRUE(throughFileDialog("s", "Save Preset", name));
    ASSERT_TRUE(within(20000, [&] { return QFileInfo(preset).size() > 0; })) << "no preset saved";
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the save";

    // Each way of changing the attack, then File > Open of the preset: the
    // device and the read-out are back at the save.
    const uint32_t away = saved + 20 <= maximum ? saved + 20 : saved - 20;
    const struct Way {
        const char* name;
        std::function<void()> change;
        bool mayKeep;  // may leave the attack as the preset has it
    } ways[] = {
        {"the front panel",
         [&] {
             EXPECT_TRUE(sim->ctl("set " + std::to_string(FxCompAttack) + " " + std::to_string(unit) + " " +
                                  std::to_string(away))
                             .ok);
         },
         false},
        {"a drag",
         [&] { x->drag(dial(), dial() + QPoint(24, -30), 12, 6); }, false},
        {"the wheel",
         [&] {
             // Notch by notch until the dial under the pointer takes them:
             // it does once the editor has seen the pointer over it.
             x->moveTo(dial().x(), dial().y());
             within(20000, [&] {
                 x->wheel(saved < maximum ? 1 : -1);
                 return sim->get(FxCompAttack, unit) != saved;
             });
         },
         false},
        {"control-click (the default)",
         [&] {
             x->moveTo(dial().x(), dial().y());
             x->keyDown("Control_L");
             x->press();
             x->release();
             x->keyUp("Control_L");
         },
         true},
        // The preset opened again over what it set: the blend tables'
        // values show on the way.
        {"nothing", [] {}, true},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        way.change();
        x->moveTo(kScreen.width() - 1, kScreen.height() - 1);
        if (!way.mayKeep) {
            EXPECT_TRUE(within(20000, [&] { return sim->get(FxCompAttack, unit) != saved; }))
                << "the attack stayed at " << saved;
        }
        settleAttack(unit);
        const uint32_t changed = sim->get(FxCompAttack, unit);

        ASSERT_TRUE(throughFileDialog("o", "Load Preset", name));
        EXPECT_TRUE(within(20000, [&] { return sim->get(FxCompAttack, unit) == saved; }))
            << "the device holds " << sim->get(FxCompAttack, unit) << ", the preset " << saved;
        settleAttack(unit);
        const QImage shown = attackOnScreen();
        save(QString("preset-opened-after-%1.png").arg(way.name));
        EXPECT_EQ(e2e::differingPixels(shown, shownAtSave), 0)
            << "the dial and read-out show another value than the device's " << saved << " (changed to "
            << changed << ")";
    }

    // A window opened afresh shows the device's value too.
    clickInEffectWindow(kCloseButton);
    ASSERT_TRUE(within(20000, [&] { return x->findWindow(NS_EffectWindow::STR_CH_FX_TITLE).isEmpty(); }))
        << "the window did not close";
    click(kEdit);
    ASSERT_TRUE(waitForEffectWindow(NS_EffectWindow::STR_CH_FX_TITLE, editor.size()));
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the window opened again";
    x->moveTo(kScreen.width() - 1, kScreen.height() - 1);
    EXPECT_EQ(sim->get(FxCompAttack, unit), saved);
    EXPECT_EQ(e2e::differingPixels(attackOnScreen(), shownAtSave), 0)
        << "the reopened window shows another attack than the device's " << saved;
}

// The component state inside a preset file, and a preset file of the class
// whose 32-digit id `classId` is, holding state.
QByteArray componentStateOf(const QByteArray& preset)
{
    return QByteArray::fromStdString(presettest::componentState(preset.toStdString()));
}
QByteArray presetHolding(const QByteArray& classId, const QByteArray& state)
{
    return QByteArray::fromStdString(presettest::presetOf(classId.toStdString(), state.toStdString()));
}

// A preset cut after 10 of the strip's 22 values, opened through File >
// Open: a warning comes, the device and the editor keep what they had.
TEST_F(PresetsThroughTheFileMenu, ACutPresetIsRefusedAndTheDeviceAndTheEditorKeepTheirValues)
{
    const uint16_t unit = openStripWindow();
    ASSERT_FALSE(HasFatalFailure());
    const QString whole = home() + "/whole.qpxpreset";
    ASSERT_TRUE(throughFileDialog("s", "Save Preset", "whole.qpxpreset"));
    ASSERT_TRUE(within(20000, [&] { return QFileInfo(whole).size() > 0; })) << "no preset saved";
    QFile in(whole);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray saved = in.readAll();
    in.close();
    const QByteArray state = componentStateOf(saved);
    ASSERT_EQ(state.size(), 4 + 88 + 720);
    const QString cut = home() + "/cut.qpxpreset";
    QFile out(cut);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(presetHolding(saved.mid(8, 32), state.left(4 + 40)));
    out.close();

    // The device's attack away from the preset's, from its front panel.
    const uint32_t attack = sim->get(FxCompAttack, unit);
    ASSERT_TRUE(sim->ctl("set " + std::to_string(FxCompAttack) + " " + std::to_string(unit) + " " +
                         std::to_string(attack + 40 <= 283 ? attack + 40 : attack - 40))
                    .ok);
    settleAttack(unit);
    const std::string image = sim->text("image all");
    const QImage shownBefore = attackOnScreen();

    const QImage windowBefore = x->grab(effectWindow);
    ASSERT_TRUE(throughFileDialog("o", "Load Preset", "cut.qpxpreset"));
    // The warning comes over the window and holds the keyboard; Return
    // closes it and the window shows as before.
    within(3000, [] { return false; });
    save("cut-preset-refused.png");
    EXPECT_TRUE(within(30000, [&] {
        x->keys("Return");
        within(500, [] { return false; });
        return e2e::differingPixels(x->grab(effectWindow), windowBefore) < 500;
    })) << "the window did not come back (cut-preset-refused.png)";
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the refused preset";
    EXPECT_EQ(image, sim->text("image all")) << "the device changed";
    EXPECT_EQ(e2e::differingPixels(attackOnScreen(), shownBefore), 0) << "the editor changed";

    // The whole preset still loads.
    ASSERT_TRUE(throughFileDialog("o", "Load Preset", "whole.qpxpreset"));
    EXPECT_TRUE(within(20000, [&] { return sim->get(FxCompAttack, unit) == attack; }))
        << "the device holds " << sim->get(FxCompAttack, unit) << ", the preset " << attack;
    settleAttack(unit);
}

}  // namespace
