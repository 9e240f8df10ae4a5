// Another program holds the device (`zq640-handover high --hold`) while the
// mixer runs, and the device is unplugged and plugged back twice; as the
// DAW host does, that program lets the device go while it is unplugged and
// takes it again when it is back. The mixer says once that the USB port is
// used by another application: once the user has clicked that away it does
// not come back at each plug.
#include "BoxFixture.h"
#include "TopLevels.h"

#include <gtest/gtest.h>

#include <QTest>

#ifndef HANDOVER_TOOL
#error "HANDOVER_TOOL names the staged zq640-handover"
#endif

namespace {

const QString kTitle = "mixDeck ZQ640";

class CannotUseEndToEnd : public e2e::BoxFixture {
protected:
    void TearDown() override
    {
        AppFixture::TearDown();
        stopHolder();
    }
    void startHolder()
    {
        holder.setProcessChannelMode(QProcess::MergedChannels);
        holder.start(HANDOVER_TOOL, {"high", "--hold", "600000"});
        ASSERT_TRUE(holder.waitForStarted(10000));
        QByteArray said;
        ASSERT_TRUE(within(15000, [&] {
            said += holder.readAll();
            return said.contains("device taken over");
        })) << "the other program did not get the device: " << said.toStdString();
    }
    void stopHolder()
    {
        if (holder.state() == QProcess::NotRunning)
            return;
        holder.terminate();
        if (!holder.waitForFinished(5000)) {
            ADD_FAILURE() << "the other program did not quit on SIGTERM; killed";
            holder.kill();
            holder.waitForFinished(5000);
            return;
        }
        // It gives the device back and quits with status 0 (a crash, or a
        // leak found at its exit, fails the test).
        EXPECT_TRUE(holder.exitStatus() == QProcess::NormalExit && holder.exitCode() == 0)
            << (holder.exitStatus() == QProcess::NormalExit ? "exit code " : "ended by a signal ")
            << holder.exitCode() << ": " << holder.readAll().toStdString();
    }
    int titled() const { return manualtest::countTitled(x->name(), kTitle); }
    // Whether the message is up within ms (the mixer's window and the box).
    bool messageWithin(int ms) { return within(ms, [&] { return titled() == 2; }); }

    e2e::ChildProcess holder;
};

TEST_F(CannotUseEndToEnd, TheMessageComesOncePerHoldAcrossPlugCycles)
{
    ASSERT_NO_FATAL_FAILURE(startHolder());

    startApplication();
    ASSERT_TRUE(waitForWindow()) << "no window";
    ASSERT_TRUE(messageWithin(15000)) << "no message while the other program holds the device";
    // Ctrl+C copies its text, as in every box of the mixer.
    const QString copied = copiedBoxText(kTitle, 20000);
    EXPECT_FALSE(copied.isEmpty()) << "nothing copied";
    EXPECT_EQ(copied, "Cannot use USB port; it is being used by another application.");
    // The user clicks it away: its only button, Yes.
    ASSERT_TRUE(within(10000, [&] {
        x->keys("Return");
        return within(1000, [&] { return titled() == 1; });
    })) << "the message did not go";

    for (int cycle = 1; cycle <= 2; ++cycle) {
        SCOPED_TRACE(cycle);
        ASSERT_TRUE(sim->ctl("unplug").ok);
        QTest::qWait(1000);
        // Unplugged: the other program lets go, the mixer gets the hand-over
        // without a device; plugged back: the other program takes it again.
        stopHolder();
        QTest::qWait(1000);
        ASSERT_TRUE(sim->ctl("plug").ok);
        ASSERT_NO_FATAL_FAILURE(startHolder());
        // The message would come 4 s after the loss.
        EXPECT_FALSE(messageWithin(7000)) << "the message came back at the plug";
        if (titled() == 2)
            x->keys("Return");
    }
    EXPECT_EQ(holder.state(), QProcess::Running) << "the other program held the device throughout";
    EXPECT_EQ(app.state(), QProcess::Running);
}

}  // namespace
