// Dials: the frame shown for a value, the three mouse modes, fine
// adjustment, the reset gesture, wheel and keys, and what reaches the
// parameter memory.
#include "CDial.h"
#include "DialController.h"
#include "WidgetTestBase.h"
#include "ItemIds.h"

#include <QSignalSpy>
#include <QTest>

namespace {

const QString kKnob = ":/images/zq_knob_wh.png";  // 28 x 28, 121 frames
// ChSendMixBus1Pan: -16..16, default 0
// MasterMixBus1Level: 0..127, default 103

class DialTest : public zqtest::WidgetTest {
protected:
    // Range, angles and frame count must fit together: the 32 steps of the range spread over the
    // 121 frames, with the centre value straight up. The tests' expected frames and values depend
    // on these numbers.
    DialController* makePan()
    {
        auto* d = new DialController(page.get(), QRect(12, 48, 28, 28), kKnob);
        d->dial()->setRange(-16, 16);
        d->dial()->setAngles(-90.0, 90.0);
        d->dial()->setFrameCount(121);
        d->show();
        return d;
    }

    // Same knob with the wider 300 degree sweep; the mouse mode is the part that tests vary, with
    // circular as the default.
    DialController* makeLevel(int mode = CDial::kCircular)
    {
        auto* d = new DialController(page.get(), QRect(100, 48, 28, 28), kKnob);
        d->dial()->setRange(0, 127);
        d->dial()->setAngles(-150.0, 150.0);
        d->dial()->setFrameCount(121);
        d->dial()->setMouseMode(mode);
        d->show();
        return d;
    }

    // The last value written, as the memory stores it.
    int lastWrite() const
    {
        const auto w = mem.writes();
        // The memory holds unsigned 32-bit values, so the cast brings a stored -16 back as a
        // negative number. INT32_MIN stands for no write at all and lies outside the dials'
        // ranges, so it cannot pass for a real value.
        return w.empty() ? INT32_MIN : static_cast<int32_t>(w.back().value);
    }

    // Press and release at one point with no move between, so a value change comes from the click
    // alone.
    static void click(CDial* dial, const QPoint& at)
    {
        zqtest::mousePress(dial, at);
        zqtest::mouseRelease(dial, at);
    }

    static QImage frame(int k)
    {
        // Frames are 28 pixels high and stacked downwards, so frame k starts at y = 28 x k. The
        // conversion matters because QImage equality also compares formats.
        return QImage(kKnob).copy(0, 28 * k, 28, 28).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
};

TEST_F(DialTest, TheFrameFollowsTheValue)
{
    DialController* pan = makePan();
    bind(pan, ChSendMixBus1Pan, 2, 0);
    EXPECT_EQ(zqtest::painted(pan), frame(60)) << "the centre of -16..16";
    mem.deviceChange(ChSendMixBus1Pan, 2, 16);
    zqtest::processPosted();
    EXPECT_EQ(zqtest::painted(pan), frame(120));
    // Negative values travel through the memory as their unsigned 32-bit pattern, and the dial has
    // to read them back as signed.
    mem.deviceChange(ChSendMixBus1Pan, 2, static_cast<uint32_t>(-16));
    zqtest::processPosted();
    EXPECT_EQ(zqtest::painted(pan), frame(0));

    // The dial still holds its minimum, -16, which was drawn with frame 0 a moment ago. Reserving
    // that frame moves the minimum to frame 1, and frame 0 then appears only when the dial is
    // disabled.
    pan->dial()->setDisabledFrame(0);
    EXPECT_EQ(zqtest::painted(pan), frame(1)) << "the value frames start after a disabled frame 0";
    pan->setEnabled(false);
    EXPECT_EQ(zqtest::painted(pan), frame(0));
}

TEST_F(DialTest, CircularClicksSetTheValueUnderThePointer)
{
    struct Case {
        bool pan;
        QPoint at;
        int value;
        const char* why;
    };
    const Case cases[] = {
        {true, {14, 0}, 0, "straight up"},
        {true, {10, 27}, -16, "dead zone, left"},
        {true, {18, 27}, 16, "dead zone, right"},
        {false, {27, 14}, 102, "3 o'clock of -150..150"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        DialController* d = c.pan ? makePan() : makeLevel();
        // Starts from 5, which is none of the expected values, so each click has to change the
        // dial and cause a write.
        bind(d, c.pan ? ChSendMixBus1Pan : MasterMixBus1Level, 2, 5);
        click(d->dial(), c.at);
        EXPECT_EQ(lastWrite(), c.value);
        EXPECT_EQ(d->getValue(), c.value);
        // Deleted before the next round, so no two dials are bound to the same parameter at the
        // same time.
        delete d;
    }
}

TEST_F(DialTest, DraggingPastTheEndDoesNotWrap)
{
    DialController* d = makeLevel();
    bind(d, MasterMixBus1Level, 0, 0);
    zqtest::mousePress(d->dial(), {27, 14});
    EXPECT_EQ(d->getValue(), 102);
    // The drag goes through the dead zone and out on the far side. Taken as clicks, (8, 26) would
    // give 0 and (0, 14) would give 25, but within one drag the value has to stay at the end it
    // ran into.
    for (const QPoint& p : {QPoint(20, 26), QPoint(8, 26), QPoint(0, 14)}) {
        zqtest::mouseMove(d->dial(), p);
        EXPECT_EQ(d->getValue(), 127) << p.x() << "," << p.y();
    }
    zqtest::mouseRelease(d->dial(), {0, 14});
    EXPECT_EQ(lastWrite(), 127);
}

TEST_F(DialTest, LinearModeCountsPixelsWithThePointerHiddenAtTheCentre)
{
    DialController* d = makeLevel(CDial::kLinear);
    bind(d, MasterMixBus1Level, 0, 50);
    CDial* dial = d->dial();
    // The pointer calls use screen coordinates, so the dial's centre and the press point are
    // converted for comparison. They differ, which lets the test tell recentring from the final
    // return.
    const QPoint centre = dial->mapToGlobal(QPoint(14, 14));
    const QPoint press = dial->mapToGlobal(QPoint(20, 20));

    zqtest::mousePress(dial, {20, 20});
    EXPECT_EQ(input.hiddenCount(), 1);
    ASSERT_FALSE(input.moves().empty());
    EXPECT_EQ(input.moves().back(), centre);
    EXPECT_TRUE(mem.writes().empty()) << "a press sets nothing in linear mode";
    zqtest::mouseMove(dial, {14, 4});
    EXPECT_EQ(d->getValue(), 60) << "10 pixels up, one a pixel for a range of 127";
    EXPECT_EQ(input.moves().back(), centre) << "the pointer is held at the centre";
    // Each move is measured from the centre, because the pointer was put back there after the last
    // one. (19, 14) is thus 5 pixels to the right and adds 5 to 60, whatever the previous position
    // was.
    zqtest::mouseMove(dial, {19, 14});
    EXPECT_EQ(d->getValue(), 65) << "right raises too";
    zqtest::mouseRelease(dial, {14, 14});
    EXPECT_EQ(input.hiddenCount(), 0);
    EXPECT_EQ(input.moves().back(), press) << "back where it was pressed";
    EXPECT_EQ(lastWrite(), 65);

    input.setModifiers(Qt::ShiftModifier);
    zqtest::mousePress(dial, {14, 14});
    zqtest::mouseMove(dial, {14, 4});
    EXPECT_EQ(d->getValue(), 67) << "Shift: 10 x 1.0 x 0.25 = 2.5, truncated";
    // 400 pixels up at a quarter of a step each would add 100 and overshoot 127. The overshoot
    // must not be remembered: the next move, 4 pixels down, takes off 1 at once.
    zqtest::mouseMove(dial, {14, -386});
    EXPECT_EQ(d->getValue(), 127) << "limited to the range";
    zqtest::mouseMove(dial, {14, 18});
    EXPECT_EQ(d->getValue(), 126) << "and back at once, without a dead stretch";
    zqtest::mouseRelease(dial, {14, 14});
}

// In this mode the press only notes the angle, and moves add the angle turned since. From (27, 14)
// to (25, 20) is about 28.6 degrees, and 28.6 x 127 / 300 is about 12, so 50 becomes about 62.
TEST_F(DialTest, RelativeModeTurnsFromWhereItWasGrabbed)
{
    DialController* d = makeLevel(CDial::kCircularRelative);
    bind(d, MasterMixBus1Level, 0, 50);
    zqtest::mousePress(d->dial(), {27, 14});
    EXPECT_EQ(d->getValue(), 50) << "no jump to the pointer";
    zqtest::mouseMove(d->dial(), {25, 20});  // about 29 degrees on
    EXPECT_NEAR(d->getValue(), 62, 1);
    zqtest::mouseRelease(d->dial(), {25, 20});
}

TEST_F(DialTest, ShiftTurnsAQuarterAsFar)
{
    DialController* d = makeLevel();
    bind(d, MasterMixBus1Level, 0, 50);
    input.setModifiers(Qt::ShiftModifier);
    zqtest::mousePress(d->dial(), {27, 14});
    EXPECT_EQ(d->getValue(), 50) << "a fine press does not jump";
    // The same turn as in the relative test, scaled by 0.25: about 7.2 degrees, or 3 values. Fine
    // adjustment works relative to the current value even though the dial is in circular mode.
    zqtest::mouseMove(d->dial(), {25, 20});
    EXPECT_EQ(d->getValue(), 53) << "a quarter of 28.6 degrees";
    input.setModifiers(Qt::NoModifier);
    zqtest::mouseMove(d->dial(), {27, 14});
    EXPECT_EQ(d->getValue(), 102) << "without Shift the pointer's angle again";
    zqtest::mouseRelease(d->dial(), {27, 14});
}

TEST_F(DialTest, ControlClickResetsToTheDefault)
{
    DialController* pan = makePan();
    bind(pan, ChSendMixBus1Pan, 2, 5);
    DialController* level = makeLevel();
    bind(level, MasterMixBus1Level, 0, 20);
    input.setModifiers(Qt::ControlModifier);
    // The click points are chosen away from the defaults: as plain clicks they would give 16 for
    // the pan and 25 for the level, so a missed reset cannot go unnoticed.
    click(pan->dial(), {27, 14});
    click(level->dial(), {0, 14});
    const auto w = mem.writes();
    // Exactly one write for each click: the release after a reset must not write again or set the
    // value under the pointer.
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0].prmId, ChSendMixBus1Pan);
    EXPECT_EQ(w[0].value, 0u);
    EXPECT_EQ(w[1].prmId, MasterMixBus1Level);
    EXPECT_EQ(w[1].value, 103u);
    EXPECT_EQ(pan->dial()->value(), 0);
    EXPECT_EQ(level->dial()->value(), 103);

    input.setModifiers(Qt::ControlModifier | Qt::ShiftModifier);
    // 9 o'clock is 60 degrees into the sweep, and 60 x 127 / 300 = 25.4 gives 25. Shift does not
    // make this press a fine one either, since that would have left the value at 103.
    click(level->dial(), {0, 14});
    EXPECT_EQ(level->getValue(), 25) << "Control with another key is a plain click at 9 o'clock";
}

TEST_F(DialTest, WheelRemaindersAndKeys)
{
    DialController* d = makeLevel();
    bind(d, MasterMixBus1Level, 0, 50);
    CDial* dial = d->dial();
    // The entries run on one dial and build on each other. Two halves of 60 make one step, and the
    // first -60 only starts a remainder downwards, so the value drops at the second.
    const std::pair<int, int> steps[] = {{120, 51}, {60, 51}, {60, 52}, {-60, 52}, {-60, 51}, {-240, 49}};
    for (const auto& [delta, value] : steps) {
        zqtest::wheel(dial, delta);
        EXPECT_EQ(d->getValue(), value) << "after " << delta;
    }
    EXPECT_EQ(lastWrite(), 49);

    // Again cumulative, starting from the 49 the wheel left. Arrows move by 1 and the page keys by
    // 10.
    const std::pair<Qt::Key, int> keys[] = {{Qt::Key_Up, 50},       {Qt::Key_Right, 51},   {Qt::Key_PageUp, 61},
                                            {Qt::Key_Down, 60},     {Qt::Key_Left, 59},    {Qt::Key_PageDown, 49}};
    for (const auto& [key, value] : keys) {
        QTest::keyClick(dial, key);
        EXPECT_EQ(d->getValue(), value) << key;
    }
    // The fine state follows the Shift key events sent to the dial, with no mouse button involved.
    QTest::keyPress(dial, Qt::Key_Shift);
    EXPECT_TRUE(dial->isFine());
    QTest::keyRelease(dial, Qt::Key_Shift);
    EXPECT_FALSE(dial->isFine());
}

TEST_F(DialTest, AReportedChangeTurnsTheDialWithoutWriting)
{
    DialController* pan = makePan();
    bind(pan, ChSendMixBus1Pan, 2, 0);
    // Created after binding, so it sees only what the reported changes cause. valueChanged must
    // stay silent for them, as the change did not come from the user.
    QSignalSpy changed(pan, &DialController::valueChanged);
    mem.deviceChange(ChSendMixBus1Pan, 2, static_cast<uint32_t>(-5));
    zqtest::processPosted();
    EXPECT_EQ(pan->getValue(), -5);
    EXPECT_EQ(pan->dial()->value(), -5);
    EXPECT_TRUE(mem.writes().empty());
    EXPECT_TRUE(changed.isEmpty());

    // The dial now shows less than the parameter can hold. The reported 16 is displayed as 8, but
    // writing that 8 back would overwrite the real value just because this dial cannot show it.
    pan->dial()->setRange(-8, 8);
    mem.deviceChange(ChSendMixBus1Pan, 2, 16);
    zqtest::processPosted();
    EXPECT_EQ(pan->dial()->value(), 8);
    EXPECT_TRUE(mem.writes().empty()) << "a report the dial cannot show is not written back clamped";
}

// Without bind there is no memory to write to, yet the click must still set the value and emit
// valueChanged, once for the press and release together.
TEST_F(DialTest, AnUnboundDialWorksLocally)
{
    DialController* d = makeLevel();
    QSignalSpy changed(d, &DialController::valueChanged);
    click(d->dial(), {27, 14});
    EXPECT_EQ(d->getValue(), 102);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toInt(), 102);
    input.setModifiers(Qt::ControlModifier);
    // A plain click here would give 25. The value staying at 102 shows that a Control click
    // without a known default does nothing, and does not fall back to setting the value under the
    // pointer.
    click(d->dial(), {0, 14});
    EXPECT_EQ(d->getValue(), 102) << "no default without a memory";
}

}  // namespace
