// The plug-in editors in the hosts' real windows on an Xvfb display of the
// test's own, with a simulated ZQ640: a hand drags controls whose drags hide
// the pointer and put it back after every step. A drag changes the value by
// the distance moved, holding still changes nothing, the pointer ends where
// the drag began, and the device's memory agrees.
#include "EditorHand.h"
#include "TestDirs.h"
#include "TrafficBudget.h"

#include "ItemIds.h"

#include <gtest/gtest.h>

#include <QProcessEnvironment>

#include <memory>

namespace {

using e2e::pause;

// The plug-in's effect block on the device: the first.
constexpr uint16_t kChannel = 0;

// The channel strip's ratio read-out and the centre of its small attack dial,
// in the editor's coordinates.
const QPoint kRatioText(120, 106);
const QPoint kAttackDial(89, 71);

QString stage()
{
    return qEnvironmentVariable("ZQ640_STAGE_DIR");
}

class EditorPointer : public ::testing::Test {
protected:
    void SetUp() override
    {
        x.reset(new e2e::XSession());
        ASSERT_TRUE(x->running()) << "no Xvfb";
        sim.reset(new devsim::DevSimProcess());
        ASSERT_TRUE(sim->running()) << sim->output();
        hand.reset(new e2e::EditorHand(*x));
        ASSERT_TRUE(hand->ready());
    }

    void TearDown() override
    {
        if (host.state() != QProcess::NotRunning) {
            host.terminate();
            if (!host.waitForFinished(20000)) {
                host.kill();
                host.waitForFinished(5000);
            }
        }
        hand.reset();
    }

    void start(const QString& program, const QStringList& arguments, const QString& title)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", QString::fromStdString(dir.path()));
        env.insert("XDG_DATA_HOME", QString::fromStdString(dir.path()) + "/data");
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString(dir.path()));
        env.insert("DISPLAY", x->name());
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("ZQ640_DEVSIM_SOCKET", QString::fromStdString(sim->socket()));
        env.insert("QPX3HOST_KNOB_MODE", "linear");
        env.insert("ASAN_OPTIONS", "detect_leaks=0");
        host.setProcessEnvironment(env);
        host.setProcessChannelMode(QProcess::ForwardedChannels);
        host.start(program, arguments);
        ASSERT_TRUE(host.waitForStarted(10000));
        ASSERT_TRUE(devsim::waitUntil(
            [&] {
                window = x->findWindow(title);
                return !window.isEmpty();
            },
            60000))
            << "no window " << title.toStdString();
        // The editor has read the device once its meters run.
        ASSERT_TRUE(devsim::waitUntil([&] { return sim->text("log").find("meter block") != std::string::npos; },
                                      20000))
            << sim->text("log");
        EXPECT_TRUE(devsim::trafficSettles(*sim));
    }

    QPoint at(const QPoint& inEditor) const { return window.topLeft() + inEditor; }

    uint32_t device(uint16_t id) const { return sim->get(id, kChannel); }

    // The channel strip's ratio read-out and its small attack dial in linear
    // mode, each dragged as a hand would.
    void checkReadOutAndDial()
    {
        e2e::checkRatioReadOutDrags(*hand, *sim, kChannel, at(kRatioText));

        // A click opens the dial's guide; the next press drags it.
        const uint32_t before = device(FxCompAttack);
        hand->click(at(kAttackDial));
        const auto d = hand->drag(at(kAttackDial), 5, [&] { return device(FxCompAttack); }, before + 5);
        EXPECT_EQ(before + 5, d.moved) << "the dial moves one step per pixel";
        EXPECT_EQ(d.moved, d.held) << "holding the dial still changed it";
        EXPECT_EQ(at(kAttackDial), d.pointerHeld);
        EXPECT_TRUE(devsim::trafficSettles(*sim));
        EXPECT_EQ(d.held, device(FxCompAttack));
    }

    TempDir dir;
    std::unique_ptr<e2e::XSession> x;
    std::unique_ptr<devsim::DevSimProcess> sim;
    std::unique_ptr<e2e::EditorHand> hand;
    e2e::ChildProcess host;
    QRect window;
};

} // namespace

TEST_F(EditorPointer, Qpx3HostWindowDragsTrackThePointer)
{
    start(stage() + "/bin/qpx3host",
          {"run", stage() + "/QPX3/ZQ640-DoDevaz_s.bundle", "--with", stage() + "/bin/ZQ640-DeviceService.bundle",
           "--editor", "120", "--window"},
          "qpx3host editor");
    if (HasFatalFailure())
        return;
    checkReadOutAndDial();
}
