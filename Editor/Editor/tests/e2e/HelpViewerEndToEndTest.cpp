// The help button with a viewer that stays in the foreground as long as its
// document is open (the desktop's opener, $ZQ640_OPENER, here a stand-in
// that waits until the test lets it go): while it runs the mixer goes on, a
// hand's click on MIX 2 reaches the device and the meters move.
#include "AppFixture.h"
#include "ItemIds.h"
#include "TrafficBudget.h"

#include <gtest/gtest.h>

#include <QTest>

#include <csignal>
#include <string>

#include <unistd.h>

namespace {

const QString kTitle = "mixDeck ZQ640";
// The help button, 20 x 20, at (761, 3) of the tool bar while the mixer
// shows 12 strips (a window 791 wide).
const QPoint kHelpButton(761 + 10, 3 + 10);
// The output tabs, 49 x 36 each, at (124, 17) of the master area, which
// stands at (614, 29) of the 791-wide window; MIX 2 is the second.
const QPoint kMix2Tab(614 + 124 + 24, 29 + 17 + 36 + 18);
// Input 1's meter.
const QRect kMeter(2 + 10, 29 + 17 + 21, 10, 78);

class HelpViewerEndToEnd : public e2e::AppFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(AppFixture::SetUp());
        // The viewer records its process id, shows the document until it
        // is let go (15 s at most) and then says so.
        dir.write("viewer.sh",
                  "#!/bin/sh\nd='" + dir.path() +
                      "'\necho $$ > \"$d/viewer.pid\"\ni=0\n"
                      "while [ ! -e \"$d/close\" ] && [ $i -lt 300 ]; do sleep 0.05; i=$((i+1)); done\n"
                      "touch \"$d/closed\"\n",
                  true);
    }
    void TearDown() override
    {
        dir.write("close", "");
        const std::string pid = readTextFile(dir / "viewer.pid");
        AppFixture::TearDown();
        qunsetenv("ZQ640_OPENER");
        // The viewer ends on the close mark; should it not, it ends here.
        if (!pid.empty() && !within(5000, [&] { return exists("closed"); }))
            ::kill(std::stoi(pid), SIGKILL);
    }
    bool exists(const char* name) const { return access((dir / name).c_str(), F_OK) == 0; }
    void click(const QPoint& inWindow)
    {
        const QPoint at = onScreen(QRect(inWindow, QSize(1, 1))).topLeft();
        x->moveTo(at.x(), at.y());
        x->press();
        x->release();
    }
};

TEST_F(HelpViewerEndToEnd, TheMixerGoesOnWhileTheViewerShowsTheManual)
{
    ASSERT_TRUE(sim->ctl("set 77 0 3").ok);
    ASSERT_TRUE(sim->ctl("meter all 0 steady").ok);
    qputenv("ZQ640_OPENER", QByteArray::fromStdString(dir / "viewer.sh"));
    ASSERT_NO_FATAL_FAILURE(startApplication());
    ASSERT_TRUE(waitForWindow()) << "no window";
    ASSERT_TRUE(within(20000, [&] {
        window = x->findWindow(kTitle);
        return window.width() == 791;
    })) << "window " << window.width() << " x " << window.height();
    ASSERT_TRUE(within(20000, [&] { return sim->status()["meters"] == "on"; }));
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the opening";
    QTest::qWait(500);
    ASSERT_EQ(sim->get(PatchMasterMeter, 0), 0u);

    click(kHelpButton);
    ASSERT_TRUE(within(10000, [&] { return exists("viewer.pid"); })) << "the viewer was not started";

    // The viewer is still showing the manual: the mixer takes a hand's click.
    click(kMix2Tab);
    // Both meters' sources, written one after the other.
    EXPECT_TRUE(within(5000, [&] { return sim->get(PatchMasterMeter, 0) == 1u && sim->get(PatchDawMeter, 0) == 1u; }))
        << "MIX 2 did not reach the device while the viewer ran: master meter " << sim->get(PatchMasterMeter, 0)
        << ", DAW meter " << sim->get(PatchDawMeter, 0);
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after MIX 2";

    // And its meters follow the device.
    const QImage quiet = shot(kMeter);
    ASSERT_TRUE(sim->ctl("meter all 8169 steady").ok);
    EXPECT_TRUE(within(5000, [&] { return e2e::differingPixels(quiet, shot(kMeter)) > 10; }))
        << "the meters stood still while the viewer ran";
    EXPECT_FALSE(exists("closed")) << "the viewer ended before the checks: they proved nothing";
}

}  // namespace
