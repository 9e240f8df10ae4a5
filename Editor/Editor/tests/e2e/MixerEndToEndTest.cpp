// The real application on a display of its own with a simulated ZQ640: it
// identifies itself to the device, takes the device's memory, sends a fader
// that a hand drags, follows a front-panel change, shows the meters, and
// covers its pages when the device is unplugged. A screenshot of the mixer
// page is kept among the test artifacts.
#include "AppFixture.h"
#include "ItemIds.h"
#include "TrafficBudget.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTest>

#include <string>

#ifndef E2E_ARTIFACT_DIR
#error "E2E_ARTIFACT_DIR names the folder for screenshots"
#endif

namespace {

const QString kTitle = "mixDeck ZQ640";

// Places in the main window, from the page layout: the strips start at
// (2, 29) + (0, 17); input 1's fader is at (32, 300) in its strip, 16 x 163,
// and its meter at (10, 21), 10 x 78.
const QRect kFader(2 + 32, 29 + 17 + 300, 16, 163);
const QRect kMeter(2 + 10, 29 + 17 + 21, 10, 78);
// Mix 1 level of input 1, 0..127.

using MixerEndToEnd = e2e::AppFixture;

TEST_F(MixerEndToEnd, TheMixerPageWorksTheDevice)
{
    // What the device holds before the application comes: S/PDIF on both
    // digital ports (12 strips), input 1's fader at the bottom, no signal.
    ASSERT_TRUE(sim->ctl("set 77 0 3").ok);
    ASSERT_TRUE(sim->ctl("set 16 0 0").ok);
    ASSERT_TRUE(sim->ctl("meter all 0 steady").ok);
    startApplication();

    ASSERT_TRUE(waitForWindow()) << "no window";
    // Identified itself, asked for all data and laid out the 12 strips the
    // device's memory names.
    ASSERT_TRUE(within(20000, [&] { return sim->status()["identification"] == "EDITOR\\n1.0.4"; }))
        << sim->text("status");
    ASSERT_TRUE(within(20000, [&] {
        window = x->findWindow(kTitle);
        return window.width() == 791;
    })) << "window " << window.width() << " x " << window.height();
    EXPECT_GE(std::stoi(sim->status()["dumps-sent"]), 1);
    EXPECT_EQ(sim->status()["meters"], "on");
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the opening";
    QTest::qWait(500);

    // A front-panel change moves the fader to the top.
    const QImage bottom = shot(kFader);
    ASSERT_TRUE(sim->ctl("set 16 0 127").ok);
    QImage top;
    ASSERT_TRUE(within(5000, [&] {
        top = shot(kFader);
        return e2e::differingPixels(bottom, top) > 20;
    })) << "the fader did not follow the device";
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the front-panel change";
    // The knob is where the upper half changed.
    int first = -1, last = -1;
    for (int row = 0; row < kFader.height() / 2; ++row)
        for (int col = 0; col < kFader.width(); ++col)
            if (bottom.pixel(col, row) != top.pixel(col, row)) {
                first = first < 0 ? row : first;
                last = row;
            }
    ASSERT_GE(first, 0);
    const QPoint knob = onScreen(kFader).topLeft() + QPoint(kFader.width() / 2, (first + last) / 2);

    // A hand drags it down: the device's level follows.
    x->drag(knob, knob + QPoint(0, 60));
    ASSERT_TRUE(within(5000, [&] { return sim->get(ChSendMixBus1Level, 0) < 127; })) << "the drag did not reach the device";
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the drag";
    const uint32_t dragged = sim->get(ChSendMixBus1Level, 0);
    EXPECT_GT(dragged, 0u);

    // Meters light up with a signal.
    const QImage quiet = shot(kMeter);
    ASSERT_TRUE(sim->ctl("meter all 8169 steady").ok);
    EXPECT_TRUE(within(5000, [&] { return e2e::differingPixels(quiet, shot(kMeter)) > 10; }))
        << "the meter did not move";
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "with the meters moving";

    QTest::qWait(300);
    const QImage page = x->grab(window);
    QDir().mkpath(E2E_ARTIFACT_DIR);
    EXPECT_TRUE(page.save(QString(E2E_ARTIFACT_DIR) + "/mixer-page.png"));

    // Unplugged: the pages are covered with the no-device cover.
    ASSERT_TRUE(sim->ctl("unplug").ok);
    const QRect cover(QPoint(0, 29), QPoint(window.width() - 1, window.height() - 1));
    EXPECT_TRUE(within(5000, [&] {
        const QImage corner = shot(QRect(cover.topLeft() + QPoint(4, 4), QSize(1, 1)));
        return !corner.isNull() && corner.pixel(0, 0) == qRgb(17, 17, 17);
    })) << "no cover";
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the unplug";
    const QImage covered = shot(cover);
    int text = 0;
    for (int yy = 0; yy < covered.height(); ++yy)
        for (int xx = 0; xx < covered.width(); ++xx)
            text += qGray(covered.pixel(xx, yy)) > 128 ? 1 : 0;
    EXPECT_GT(text, 20) << "\"No device found.\" is written on the cover";
    covered.save(QString(E2E_ARTIFACT_DIR) + "/no-device.png");
    EXPECT_EQ(sim->get(ChSendMixBus1Level, 0), dragged);
}

// The tool bar's file menu: its items work, so they are drawn as enabled
// items are (the idle text, not the disabled black), and the one under the
// pointer is highlighted. The menu is kept among the test artifacts.
TEST_F(MixerEndToEnd, TheFileMenuDrawsItsItemsEnabledAndHighlightsTheOneUnderThePointer)
{
    startApplication();
    ASSERT_TRUE(waitForWindow()) << "no window";
    ASSERT_TRUE(within(20000, [&] { return sim->status()["identification"] == "EDITOR\\n1.0.4"; }))
        << sim->text("status");
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the opening";
    window = x->findWindow(kTitle);
    // The file button at (65, 3) in the tool area at (2, 2); the menu opens
    // at (66, 23) in the tool area.
    const QPoint button = onScreen(QRect(2 + 65, 2 + 3, 20, 20)).center();
    const QRect menu = onScreen(QRect(2 + 66, 2 + 23, 190, 90));
    const QImage before = x->grab(menu);
    x->moveTo(button.x(), button.y());
    x->press();
    x->release();
    ASSERT_TRUE(within(10000, [&] { return e2e::differingPixels(x->grab(menu), before) > 200; })) << "no menu";
    // Over the first row ("Open"), moved a little as a hand does.
    for (int step = 0; step < 8; ++step)
        x->moveTo(menu.left() + 30 + step * 3, menu.top() + 10);
    const auto count = [](const QImage& image, QRgb colour) {
        int n = 0;
        for (int yy = 0; yy < image.height(); ++yy)
            for (int xx = 0; xx < image.width(); ++xx)
                n += image.pixel(xx, yy) == colour ? 1 : 0;
        return n;
    };
    QImage shown;
    // The hand goes on moving a little until the row lights: moves that
    // came while the mixer was busy reach it as one, and a menu lights a
    // row only once the pointer has moved in it.
    int step = 0;
    EXPECT_TRUE(within(10000, [&] {
        x->moveTo(menu.left() + 30 + (step++ % 8) * 3, menu.top() + 10);
        shown = x->grab(menu);
        return count(shown, qRgb(3, 148, 208)) > 300;
    })) << "no highlight under the pointer";
    QDir().mkpath(E2E_ARTIFACT_DIR);
    shown.save(QString(E2E_ARTIFACT_DIR) + "/file-menu.png");
    // Rows below the highlighted one carry text in the idle colour.
    const QImage rows = shown.copy(0, 25, shown.width(), shown.height() - 25);
    EXPECT_GT(count(rows, qRgb(153, 153, 153)), 50) << "the items are drawn as disabled";
    x->keys("Escape");
}

}  // namespace
