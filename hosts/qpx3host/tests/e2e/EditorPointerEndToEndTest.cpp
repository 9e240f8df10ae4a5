// The plug-in editors in the hosts' real windows on an Xvfb display of the
// test's own, with a simulated ZQ640: a hand drags controls whose drags hide
// the pointer and put it back after every step. A drag changes the value by
// the distance moved, holding still changes nothing, the pointer ends where
// the drag began, and the device's memory agrees.
#include "EditorHand.h"
#include "TestDirs.h"
#include "DevSimWire.h"
#include "TrafficBudget.h"

#include "ItemIds.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <utility>


namespace {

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

class EditorPointer : public e2e::EditorHostTest {
protected:
    void start(const QString& program, const QStringList& arguments, const QString& title)
    {
        ASSERT_TRUE(host.launch(*x, *sim, QString::fromStdString(dir.path()), program, arguments,
                                {"QPX3HOST_KNOB_MODE=linear"}));
        waitForEditor(title, 60000);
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

// Another program's hold on the interface's port (as the mixer holds it):
// the connection, -1 when the port could not be taken.
static int holdThePort(const devsim::DevSimProcess& sim)
{
    using namespace devsim;
    const int holder = connectTo(sim.socket(), nullptr, 5000);
    if (holder < 0)
        return -1;
    if (!sendAll(holder, RecordWriter().u32(kProtocolVersion).frame(Rec::Hello)) ||
        !sendAll(holder, RecordWriter().u32(1).frame(Rec::OpenPort))) {
        close(holder);
        return -1;
    }
    RecordParser parser;
    Record rec;
    int32_t opened = -1;
    while (readRecord(holder, parser, rec, 5000)) {
        if (rec.type == Rec::OpenReply) {
            uint32_t seq = 0;
            RecordReader r(rec.body);
            r.u32(&seq);
            r.i32(&opened);
            break;
        }
    }
    if (opened < 0) {
        close(holder);
        return -1;
    }
    return holder;
}

// While another program holds the interface (as the mixer does), the
// window's title says that edits reach no device; once it lets go, the
// title drops that and edits reach the device.
TEST_F(EditorPointer, Qpx3HostWindowSaysWhileTheDeviceIsOutOfReach)
{
    const int holder = holdThePort(*sim);
    ASSERT_GE(holder, 0) << "the other program could not take the interface";

    ASSERT_TRUE(host.launch(*x, *sim, QString::fromStdString(dir.path()), stage() + "/bin/qpx3host",
                            {"run", stage() + "/QPX3/ZQ640-DoDevaz_s.bundle", "--with",
                             stage() + "/bin/ZQ640-DeviceService.bundle", "--editor", "120", "--window"},
                            {"QPX3HOST_KNOB_MODE=linear"}));
    EXPECT_FALSE(host.waitForWindow(*x, "qpx3host editor (no device: edits stay in the plug-in)", 30000).isEmpty());
    close(holder);
    waitForEditor("qpx3host editor", 30000);
    if (HasFatalFailure())
        return;
    e2e::checkRatioReadOutDrags(*hand, *sim, kChannel, at(kRatioText));
}

// Without a window the tool waits for the interface as the window does: a
// port another program held at the start is taken once it is let go.
TEST_F(EditorPointer, Qpx3HostWithoutAWindowTakesTheDeviceOnceItIsFree)
{
    const int holder = holdThePort(*sim);
    ASSERT_GE(holder, 0) << "the other program could not take the interface";
    const std::string held = sim->status()["holder"];
    ASSERT_TRUE(host.launch(*x, *sim, QString::fromStdString(dir.path()), stage() + "/bin/qpx3host",
                            {"run", stage() + "/QPX3/ZQ640-DoDevaz_s.bundle", "--with",
                             stage() + "/bin/ZQ640-DeviceService.bundle", "--editor", "20"}));
    // The tool's device service has tried and found the port held.
    ASSERT_TRUE(devsim::waitUntil([&] { return sim->text("log").find("refused the port") != std::string::npos; },
                                  30000))
        << sim->text("log");
    EXPECT_EQ(sim->status()["holder"], held);
    close(holder);
    EXPECT_TRUE(devsim::waitUntil(
        [&] {
            const std::string h = sim->status()["holder"];
            return h != "none" && h != held;
        },
        30000))
        << sim->text("status");
    // It has no window to close: its editor's time ends it.
    ASSERT_TRUE(host.waitForFinished(120000));
    EXPECT_TRUE(host.exitStatus() == QProcess::NormalExit && host.exitCode() == 0) << host.exitCode();
    EXPECT_TRUE(devsim::trafficSettles(*sim));
}

// Edits made while the title says they stay in the plug-in are the user's:
// once the other program lets go, they go to the device, and the device's
// own strip (set on its front panel meanwhile) does not come back over them.
TEST_F(EditorPointer, Qpx3HostEditsMadeWithoutTheDeviceReachItOnceItIsFree)
{
    // A fresh device holds the items' defaults, as the plug-in's own memory
    // does until the device is bound.
    const uint32_t ratio = device(FxCompRatio), attack = device(FxCompAttack);
    const int holder = holdThePort(*sim);
    ASSERT_GE(holder, 0) << "the other program could not take the interface";
    for (auto [id, value] : {std::pair<uint16_t, uint32_t>{FxCompRatio, ratio + 30}, {FxCompAttack, attack + 40}})
        ASSERT_TRUE(sim->ctl("set " + std::to_string(id) + " " + std::to_string(kChannel) + " " +
                             std::to_string(value))
                        .ok);

    ASSERT_TRUE(host.launch(*x, *sim, QString::fromStdString(dir.path()), stage() + "/bin/qpx3host",
                            {"run", stage() + "/QPX3/ZQ640-DoDevaz_s.bundle", "--with",
                             stage() + "/bin/ZQ640-DeviceService.bundle", "--editor", "120", "--window"},
                            {"QPX3HOST_KNOB_MODE=linear"}));
    window = host.waitForWindow(*x, "qpx3host editor (no device: edits stay in the plug-in)", 30000);
    ASSERT_FALSE(window.isEmpty()) << "no window saying that edits stay in the plug-in";
    // Ten steps up on the ratio read-out, which only the plug-in sees.
    hand->drag(at(kRatioText), 10, [] { return 0u; }, 1);
    EXPECT_EQ(ratio + 30, device(FxCompRatio)) << "an edit reached a device another program holds";

    close(holder);
    waitForEditor("qpx3host editor", 30000);
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(devsim::waitUntil([&] { return device(FxCompRatio) == ratio + 10; }, 10000))
        << "the device holds ratio " << device(FxCompRatio) << ", the plug-in's edit " << ratio + 10 << "\n"
        << e2e::deviceWrites(*sim, FxCompRatio, kChannel);
    EXPECT_EQ(attack, device(FxCompAttack)) << "the plug-in's attack did not reach the device";
    EXPECT_TRUE(devsim::trafficSettles(*sim));
    // The editor goes on from the plug-in's values: one more step.
    e2e::checkRatioReadOutDrags(*hand, *sim, kChannel, at(kRatioText));
}
