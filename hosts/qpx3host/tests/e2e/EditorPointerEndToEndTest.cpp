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

// While another program holds the interface (as the mixer does), the
// window's title says that edits reach no device; once it lets go, the
// title drops that and edits reach the device.
TEST_F(EditorPointer, Qpx3HostWindowSaysWhileTheDeviceIsOutOfReach)
{
    using namespace devsim;
    const int holder = connectTo(sim->socket(), nullptr, 5000);
    ASSERT_GE(holder, 0);
    ASSERT_TRUE(sendAll(holder, RecordWriter().u32(kProtocolVersion).frame(Rec::Hello)));
    ASSERT_TRUE(sendAll(holder, RecordWriter().u32(1).frame(Rec::OpenPort)));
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
    ASSERT_GE(opened, 0) << "the other program could not take the interface";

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
