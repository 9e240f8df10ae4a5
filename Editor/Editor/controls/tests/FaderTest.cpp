// Faders and text sliders: the value map on screen, the mouse modes, fine
// dragging, the reset gesture, the fader-link rule of the send levels,
// wheel and keys, in-place editing, and what reaches the parameter memory.
#include "CustomLineEdit.h"
#include "FaderController.h"
#include "TextSliderController.h"
#include "WidgetTestBase.h"
#include "ItemIds.h"

#include <QSignalSpy>
#include <QTest>

namespace {

using zqtest::MemCall;
using zqtest::wheel;

const QString kKnob = ":/images/zq_fdr_silver.png";  // 16 x 28
// ChSendMixBus1Level..4 are 16..19, default 103; MasterMixBus1Level 0..127,
// default 103; FxRevTime 0..69.

class FaderTest : public zqtest::WidgetTest {
protected:
    // Knob 28 high in 155: a travel of 127 pixels.
    FaderController* makeFader()
    {
        // With the default 0..127 range, one pixel of travel is one unit, so the tests can work
        // out values by plain subtraction: value = 127 - position.
        auto* f = new FaderController(page.get(), QRect(32, 10, 16, 155), "", kKnob, false);
        f->show();
        return f;
    }

    // Keeps just the parameter id and value of each recorded write, in order. Comparing whole
    // lists therefore also checks the order of writes and that nothing extra was written.
    std::vector<std::pair<uint16_t, uint32_t>> written() const
    {
        std::vector<std::pair<uint16_t, uint32_t>> out;
        for (const MemCall& c : mem.writes())
            out.emplace_back(c.prmId, c.value);
        return out;
    }
};

using Writes = std::vector<std::pair<uint16_t, uint32_t>>;

TEST_F(FaderTest, TopShowsTheMaximum)
{
    // The travel is the fader height less the knob height, 155 - 28 = 127. Positions count from
    // the top, so value 103 puts the knob's top edge at 127 - 103 = 24.
    FaderController* f = makeFader();
    bind(f, ChSendMixBus1Level, 0, 103);
    ASSERT_EQ(f->travel(), 127);
    EXPECT_EQ(f->knobPosition(), 24);
    // Each pair is position then value and is checked in both directions, so the two conversions
    // have to be exact inverses, as with 64 and 63.
    const std::pair<int, int> cases[] = {{0, 127}, {127, 0}, {64, 63}, {24, 103}};
    for (const auto& [position, value] : cases) {
        EXPECT_EQ(f->valueFromPosition(position), value) << position;
        EXPECT_EQ(f->positionFromValue(value), position) << value;
    }
    const QImage shown = zqtest::painted(f);
    // QImage treats images of different formats as unequal, so the knob file is converted before
    // it is compared with the part cut out of the painted fader.
    const QImage knob = QImage(kKnob).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(shown.copy(0, 24, 16, 28), knob) << "the knob is drawn at its position";
    // Row 10 lies above the knob, which covers rows 24 to 51; alpha 0 there shows that the fader
    // paints no background of its own.
    EXPECT_EQ(qAlpha(shown.pixel(8, 10)), 0);
}

TEST_F(FaderTest, DraggingTheKnob)
{
    FaderController* f = makeFader();
    bind(f, MasterMixBus1Level, 0, 103);
    // The press is 5 pixels below the knob's top edge, and the drag keeps that offset: a pointer
    // at 49 puts the knob at 44, which is value 127 - 44 = 83.
    zqtest::mousePress(f, {8, 29});
    EXPECT_TRUE(written().empty()) << "a press on the knob moves nothing";
    zqtest::mouseMove(f, {8, 49});
    EXPECT_EQ(written(), (Writes{{MasterMixBus1Level, 83}}));
    EXPECT_EQ(f->knobPosition(), 24) << "bound: the knob waits for the report";
    // A bound fader writes to the memory first and moves its knob when the posted report comes
    // back, so the knob position may be checked only after this call.
    zqtest::processPosted();
    EXPECT_EQ(f->knobPosition(), 44);
    // The pointer asks for position 395, which is cut to the travel of 127 and so gives value 0.
    zqtest::mouseMove(f, {8, 400});
    EXPECT_EQ(f->getValue(), 0) << "held at the end of the travel";
    zqtest::mouseRelease(f, {8, 400});
    // If the drag were still alive, this move would ask for position 95 and give value 32.
    zqtest::mouseMove(f, {8, 100});
    EXPECT_EQ(f->getValue(), 0) << "no drag after the release";
}

TEST_F(FaderTest, APressBesideTheKnobByMouseMode)
{
    struct Case {
        int mode;
        QPoint at;
        int value;  // -1: nothing written
        const char* why;
    };
    // A jump centres the 28 pixel knob on the pointer, so its top goes 14 pixels above it: 100 -
    // 14 = 86 gives 127 - 86 = 41, and 30 - 14 = 16 gives 111. With value 103 the knob covers 24
    // to 51, so a press at 30 is on it and one at 100 is beside it.
    const Case cases[] = {
        {0, {8, 100}, -1, "mode 0 ignores it"},
        {1, {8, 100}, 41, "mode 1: the knob's centre jumps under the pointer (86 from the top)"},
        {1, {8, 30}, -1, "mode 1 on the knob: a grab"},
        {2, {8, 30}, 111, "mode 2 jumps on the knob too (16 from the top)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Each case gets a new fader, so neither the mouse mode nor a moved knob carries over. The
        // expected lists hold the writes of one case, which counts on the write log being empty
        // again after bind.
        FaderController* f = makeFader();
        bind(f, MasterMixBus1Level, 0, 103);
        f->setMouseControlMode(c.mode);
        zqtest::mousePress(f, c.at);
        zqtest::mouseRelease(f, c.at);
        if (c.value < 0)
            EXPECT_TRUE(written().empty());
        else
            EXPECT_EQ(written(), (Writes{{MasterMixBus1Level, uint32_t(c.value)}}));
        delete f;
    }
}

TEST_F(FaderTest, ShiftDragsAtHalfSpeed)
{
    FaderController* f = makeFader();
    bind(f, MasterMixBus1Level, 0, 103);
    input.setModifiers(Qt::ShiftModifier);
    zqtest::mousePress(f, {8, 30});
    // The 20 pixels from the press to this first move do not count toward the result. Fine
    // dragging is measured from here: 50 to 70 is 20 pixels, halved to 10 units, and 103 - 10 =
    // 93.
    zqtest::mouseMove(f, {8, 50});
    zqtest::mouseMove(f, {8, 70});
    EXPECT_EQ(f->getValue(), 93) << "20 pixels down: 10, not 20";
    // Now 10 pixels below the starting point at 50, which makes 5 units: 103 - 5 = 98.
    zqtest::mouseMove(f, {8, 60});
    EXPECT_EQ(f->getValue(), 98);
    zqtest::mouseRelease(f, {8, 60});
}

TEST_F(FaderTest, ShiftAtTheTopWaitsForThePointerToComeBack)
{
    FaderController* f = makeFader();
    bind(f, MasterMixBus1Level, 0, 127);
    input.setModifiers(Qt::ShiftModifier);
    // At 127 the knob's top is at 0, so a pointer at 5 stands for the top of the travel. Movement
    // above that point must not be stored up, or coming back down would start from a wrong place.
    zqtest::mousePress(f, {8, 5});
    zqtest::mouseMove(f, {8, -5});
    zqtest::mouseMove(f, {8, -20});
    EXPECT_EQ(f->getValue(), 127);
    EXPECT_TRUE(written().empty()) << "pulling further up does nothing";
    zqtest::mouseMove(f, {8, 3});
    EXPECT_EQ(f->getValue(), 127) << "still above the point where the top was";
    // Only the way below 5 counts: 9 - 5 = 4 pixels, halved to 2 units, 127 - 2 = 125.
    zqtest::mouseMove(f, {8, 9});
    EXPECT_EQ(f->getValue(), 125) << "4 pixels below it: 2 units";
    zqtest::mouseRelease(f, {8, 9});
}

TEST_F(FaderTest, TheSendLevelsSwitchTheFaderLinkOnFirst)
{
    FaderController* f = makeFader();
    // The level starts at its maximum, so the first Up cannot change it and any write that follows
    // must come from the link rule alone.
    bind(f, ChSendMixBus1Level + 1, 3, 127);
    mem.preset(ChFaderLinkOnf, 3, 0);
    f->setFocus();
    QTest::keyClick(f, Qt::Key_Up);
    EXPECT_EQ(written(), (Writes{{ChFaderLinkOnf, 1}})) << "even when the level does not change";
    // The list still holds the earlier link write. A second one would show here, so the fader has
    // to see that the memory now has the link on and write just 127 - 1 = 126.
    QTest::keyClick(f, Qt::Key_Down);
    EXPECT_EQ(written(), (Writes{{ChFaderLinkOnf, 1}, {ChSendMixBus1Level + 1, 126}})) << "once the link is on, only the level";

    FaderController* master = makeFader();
    bind(master, MasterMixBus1Level, 3, 100);
    // The link is off again, so the rule would fire if it applied to this parameter too.
    mem.preset(ChFaderLinkOnf, 3, 0);
    QTest::keyClick(master, Qt::Key_Up);
    EXPECT_EQ(written(), (Writes{{MasterMixBus1Level, 101}})) << "other levels leave the link alone";
}

TEST_F(FaderTest, ControlClickSetsTheDefault)
{
    FaderController* f = makeFader();
    bind(f, MasterMixBus1Level, 0, 127);
    input.setModifiers(Qt::ControlModifier);
    zqtest::mousePress(f, {8, 100});
    // The knob covers 0 to 27 at value 127, so the press at 100 misses it. Mode 0 has to turn the
    // press down before the Control key is looked at.
    EXPECT_TRUE(written().empty()) << "mode 0: beside the knob nothing, whatever the keys";
    zqtest::mousePress(f, {8, 5});
    // With a drag still running, this move would ask for position 45 and write 82 after the
    // default.
    zqtest::mouseMove(f, {8, 50});
    zqtest::mouseRelease(f, {8, 50});
    EXPECT_EQ(written(), (Writes{{MasterMixBus1Level, 103}})) << "and the reset ends the drag";
}

TEST_F(FaderTest, DoubleClickOnTheKnob)
{
    FaderController* f = makeFader();
    bind(f, MasterMixBus1Level, 0, 103);
    QSignalSpy doubled(f, &FaderController::doubleClicked);
    zqtest::mousePress(f, {8, 30});
    zqtest::mouseRelease(f, {8, 30});
    zqtest::mouseDoubleClick(f, {8, 30});
    zqtest::mouseRelease(f, {8, 30});
    EXPECT_EQ(doubled.size(), 1);

    f->setMouseControlMode(1);
    // This press is beside the knob, at 24 to 51, and makes it jump to 86. The double click that
    // follows then lands on the knob, yet must not count, because its first click was not on the
    // knob.
    zqtest::mousePress(f, {8, 100});
    zqtest::mouseRelease(f, {8, 100});
    zqtest::processPosted();
    ASSERT_EQ(f->knobPosition(), 86) << "the knob jumped under the pointer";
    zqtest::mouseDoubleClick(f, {8, 100});
    zqtest::mouseRelease(f, {8, 100});
    EXPECT_EQ(doubled.size(), 1) << "the second click of a jump is one more press";
}

TEST_F(FaderTest, WheelRemaindersAndKeys)
{
    FaderController* f = makeFader();
    bind(f, MasterMixBus1Level, 0, 50);
    // A widget has the focus only while its window is active, so without this the focus check
    // below would fail whatever the wheel does.
    QApplication::setActiveWindow(page.get());
    // One step is 120 and the rest is carried over with its sign. After -60 nothing happens; the
    // following 360 leaves 300, which is two steps with 60 to spare, so 50 becomes 52.
    const std::pair<int, int> steps[] = {{60, 50}, {60, 51}, {-120, 50}, {-60, 50}, {360, 52}};
    for (const auto& [delta, value] : steps) {
        wheel(f, delta);
        EXPECT_EQ(f->getValue(), value) << "after " << delta;
    }
    EXPECT_TRUE(f->hasFocus()) << "the wheel gives the focus";

    // The arrows move by 1 and the page keys by 10: from 52 to 53, 63, 62 and back to 52.
    const std::pair<Qt::Key, int> keys[] = {
        {Qt::Key_Up, 53}, {Qt::Key_PageUp, 63}, {Qt::Key_Down, 62}, {Qt::Key_PageDown, 52}};
    for (const auto& [key, value] : keys) {
        QTest::keyClick(f, key);
        EXPECT_EQ(f->getValue(), value) << key;
    }
    f->setInvertMode(false);
    QTest::keyClick(f, Qt::Key_Up);
    EXPECT_EQ(f->getValue(), 51) << "without invert mode Up lowers";
    // Turning invert mode off reverses the wheel as well as the keys. Even with 60 carried over
    // from the table, 180 makes a single step.
    wheel(f, 120);
    EXPECT_EQ(f->getValue(), 50);
}

TEST_F(FaderTest, AReportedChangeMovesTheKnobWithoutWriting)
{
    FaderController* f = makeFader();
    bind(f, ChSendMixBus1Level, 0, 103);
    // The link is left off on purpose: if the report were handled like a user's change, the link
    // rule would write here.
    mem.preset(ChFaderLinkOnf, 0, 0);
    QSignalSpy changed(f, &FaderController::valueChanged);
    mem.deviceChange(ChSendMixBus1Level, 0, 0);
    zqtest::processPosted();
    EXPECT_EQ(f->knobPosition(), 127);
    EXPECT_EQ(f->getValue(), 0);
    EXPECT_TRUE(written().empty()) << "neither the level nor the link";
    EXPECT_TRUE(changed.isEmpty());
}

TEST_F(FaderTest, AnUnboundFaderWorksLocally)
{
    FaderController* f = makeFader();
    QSignalSpy changed(f, &FaderController::valueChanged);
    f->setValue(64, true);
    EXPECT_EQ(f->knobPosition(), 63) << "the knob moves at once";
    ASSERT_EQ(changed.size(), 1);
    f->setFallbackRange(0, 69);
    // The new fallback range also limits relative steps: 64 + 100 = 164 is held to 69.
    f->addValue(100);
    EXPECT_EQ(f->getValue(), 69);
    f->setEnabled(false);
    zqtest::mousePress(f, {8, 100});
    zqtest::mouseMove(f, {8, 120});
    EXPECT_EQ(f->getValue(), 69) << "a disabled fader does not move";
}

// Derives from the fader fixture to reuse written() and the bound memory; the fader's own tests
// are not run again for it.
class TextSliderTest : public FaderTest {
protected:
    TextSliderController* makeField()
    {
        auto* t = new TextSliderController(page.get(), QRect(1, 200, 68, 10));
        t->show();
        return t;
    }
};

TEST_F(TextSliderTest, DraggingUpRaisesOneUnitAPixelWithThePointerHeld)
{
    TextSliderController* t = makeField();
    bind(t, MasterMixBus1Level, 0, 100);
    EXPECT_EQ(t->text(), "100");
    const QPoint press = t->mapToGlobal(QPoint(10, 5));
    // The pointer is hidden and put back on the press point after a move, so each move is measured
    // from y 5: -5 adds 10, 3 adds 2, -95 would add 100 but stops at 127, and 8 takes 3 off.
    zqtest::mousePress(t, {10, 5});
    EXPECT_EQ(input.hiddenCount(), 1);
    zqtest::mouseMove(t, {10, -5});
    EXPECT_EQ(t->getValue(), 110);
    EXPECT_EQ(input.moves().back(), press) << "the pointer stays where it was pressed";
    zqtest::mouseMove(t, {10, 3});
    EXPECT_EQ(t->getValue(), 112) << "measured from the press point again";
    zqtest::mouseMove(t, {10, -95});
    EXPECT_EQ(t->getValue(), 127) << "limited to the range";
    // Counting down starts from the limited 127, not from the 212 that was asked for, so the field
    // answers at once.
    zqtest::mouseMove(t, {10, 8});
    EXPECT_EQ(t->getValue(), 124);
    zqtest::mouseRelease(t, {10, 8});
    EXPECT_EQ(input.hiddenCount(), 0);
    zqtest::processPosted();
    EXPECT_EQ(t->text(), "124") << "the memory's text";
    EXPECT_EQ(written().back(), std::make_pair(uint16_t{MasterMixBus1Level}, 124u));

    input.setModifiers(Qt::ShiftModifier);
    zqtest::mousePress(t, {10, 5});
    // 8 pixels up, divided by 4, adds 2 units to 124.
    zqtest::mouseMove(t, {10, -3});
    EXPECT_EQ(t->getValue(), 126) << "a quarter with Shift";
    zqtest::mouseRelease(t, {10, -3});
}

TEST_F(TextSliderTest, ControlClickSetsTheDefault)
{
    TextSliderController* t = makeField();
    bind(t, MasterMixBus1Level, 0, 20);
    input.setModifiers(Qt::ControlModifier);
    zqtest::mousePress(t, {10, 5});
    zqtest::mouseRelease(t, {10, 5});
    EXPECT_EQ(written(), (Writes{{MasterMixBus1Level, 103}}));
    EXPECT_EQ(input.hiddenCount(), 0) << "no drag";
}

TEST_F(TextSliderTest, EditingInPlaceTakesOnlyWhatTheMemoryConverts)
{
    TextSliderController* t = makeField();
    bind(t, FxRevTime, 0, 23);
    // Returns true only if the editor opened and was gone again after Return. The slider is asked
    // anew at the end, since the pointer held here may no longer be valid once settle() has run.
    auto edit = [this, t](const QString& text) {
        zqtest::mouseDoubleClick(t, {10, 5});
        NS_ZQUtilities::CustomLineEdit* e = t->editor();
        if (!e)
            return false;
        e->setText(text);
        QTest::keyClick(e, Qt::Key_Return);
        settle();
        return t->editor() == nullptr;
    };
    zqtest::mouseDoubleClick(t, {10, 5});
    ASSERT_NE(t->editor(), nullptr);
    EXPECT_EQ(t->editor()->selectedText(), "23");
    EXPECT_EQ(t->editor()->maxLength(), 6);
    EXPECT_EQ(t->editor()->geometry(), t->rect());
    QTest::keyClick(t->editor(), Qt::Key_Return);
    settle();
    EXPECT_TRUE(written().empty()) << "the same text: nothing to write";

    ASSERT_TRUE(edit("64"));
    EXPECT_EQ(written(), (Writes{{FxRevTime, 64}}));
    EXPECT_EQ(t->text(), "64");
    // With a memory bound, a number outside 0..69 is refused, not limited. The write count stays
    // at 1, the one made for 64.
    for (const char* bad : {"99", "abc", "-3", ""}) {
        ASSERT_TRUE(edit(bad)) << bad;
        EXPECT_EQ(written().size(), 1u) << bad;
        EXPECT_EQ(t->text(), "64") << bad;
        EXPECT_EQ(t->getValue(), 64) << bad;
    }
}

TEST_F(TextSliderTest, TheSendLevelsSwitchTheFaderLinkOnFirst)
{
    TextSliderController* t = makeField();
    // The third send level, with the link off for the same channel index; the link has to be
    // written before the level goes from 50 to 60.
    bind(t, ChSendMixBus1Level + 2, 5, 50);
    mem.preset(ChFaderLinkOnf, 5, 0);
    QTest::keyClick(t, Qt::Key_PageUp);
    EXPECT_EQ(written(), (Writes{{ChFaderLinkOnf, 1}, {ChSendMixBus1Level + 2, 60}}));
}

TEST_F(TextSliderTest, WithoutAMemoryItShowsTheNumber)
{
    TextSliderController* t = makeField();
    t->setFallbackRange(0, 69);
    EXPECT_EQ(t->text(), "0");
    QTest::keyClick(t, Qt::Key_Up);
    EXPECT_EQ(t->text(), "1");
    QTest::keyClick(t, Qt::Key_PageUp);
    EXPECT_EQ(t->text(), "11");
    // Two half steps of 60 add up to one whole step, so 11 becomes 12.
    wheel(t, 60);
    wheel(t, 60);
    EXPECT_EQ(t->text(), "12");
    QTest::keyClick(t, Qt::Key_Down);
    EXPECT_EQ(t->getValue(), 11);

    zqtest::mouseDoubleClick(t, {10, 5});
    ASSERT_NE(t->editor(), nullptr);
    // Far larger than an int can hold, so it has to be limited while still a floating-point
    // number; converting it first would be undefined behaviour.
    t->editor()->setText("1e300");
    QTest::keyClick(t->editor(), Qt::Key_Return);
    EXPECT_EQ(t->getValue(), 69) << "a number beyond the range is held to it";
    settle();
    zqtest::mouseDoubleClick(t, {10, 5});
    ASSERT_NE(t->editor(), nullptr);
    t->editor()->setText("abc");
    QTest::keyClick(t->editor(), Qt::Key_Return);
    EXPECT_EQ(t->getValue(), 69) << "no number: nothing";
    EXPECT_EQ(t->text(), "69");
    settle();
    // Checks all recorded calls, not just the writes: an unbound field must not touch the memory
    // at all.
    EXPECT_TRUE(mem.calls().empty());
}

TEST_F(TextSliderTest, DrawsTheTextOnItsBackground)
{
    TextSliderController* t = makeField();
    t->backgroundColor = QColor(60, 60, 60);
    // Taken before the parameter is bound, as the picture to compare with once the text has
    // changed.
    const QImage empty = zqtest::painted(t);
    EXPECT_EQ(QColor(empty.pixel(60, 2)), QColor(60, 60, 60));
    bind(t, MasterMixBus1Level, 0, 100);
    EXPECT_NE(zqtest::painted(t), empty) << "the text \"100\" shows";
}

}  // namespace
