// The output tabs: selecting the edited mix by tab and by Control+1..4,
// the outline of a held tab, and the mix copy by dragging one tab onto
// another.
#include "OutputTabGroup.h"
#include "OutputUnit.h"
#include "PageFixture.h"
#include "TabPage.h"
#include "ToggleButtonController.h"

#include <QApplication>
#include <QTest>

#include <algorithm>

namespace {

using zqtest::Writes;

class OutputUnitTest : public zqtest::PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        unit = new OutputUnit(page.get(), doc.get());
        unit->move(124, 17);
        page->show();
        // Keyboard input and shortcuts depend on the active window, so the setup waits until the
        // page is active before a test sends Control+digit.
        QApplication::setActiveWindow(page.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
        zqtest::processPosted();
        // Drops the calls recorded while the page was built, so that writes() shows only what the
        // test itself causes.
        mem.clearCalls();
    }

    QPoint globalCentre(int tab) const { return unit->tab(tab)->mapToGlobal(unit->tab(tab)->rect().center()); }

    // Presses tab `from`, moves the pointer to `to` (global) and releases
    // there, as a drag does: the pressed tab keeps the mouse.
    void drag(int from, const QPoint& to)
    {
        ToggleButtonController* tab = unit->tab(from);
        // The simulated pointer is moved before each mouse event, so the global position and the
        // event's local position agree for code that reads either one.
        input->userMove(globalCentre(from));
        zqtest::mousePress(tab, tab->rect().center());
        input->userMove(to);
        // The target is converted to the pressed tab's coordinates and may lie far outside its
        // rectangle, as with a real mouse grab.
        zqtest::mouseMove(tab, tab->mapFromGlobal(to));
        zqtest::mouseRelease(tab, tab->mapFromGlobal(to));
        zqtest::processPosted();
    }

    // Looks for one write among many and ignores order and extra entries, which suits a mix copy
    // that touches several parameters.
    static bool wrote(const Writes& w, const std::string& write)
    {
        return std::find(w.begin(), w.end(), write) != w.end();
    }

    OutputUnit* unit = nullptr;
};

TEST_F(OutputUnitTest, TabsAndControlDigitsSelectTheEditedMix)
{
    EXPECT_EQ(unit->tab(0)->caption, "MIX 1");
    EXPECT_TRUE(unit->tab(0)->isOn());
    zqtest::click(unit->tab(1), centre(unit->tab(1)));
    EXPECT_EQ(doc->outputChannel(), 1);

    const Qt::Key digits[] = {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4};
    // Starting from mix 1, the order 2, 0, 3, 1 makes each key press a real change, so a dead key
    // cannot pass unnoticed.
    for (int mix : {2, 0, 3, 1}) {
        QTest::keyClick(page.get(), digits[mix], Qt::ControlModifier);
        EXPECT_EQ(doc->outputChannel(), mix) << "Control+" << mix + 1;
        EXPECT_EQ(unit->tabGroup()->checkedId(), mix);
    }
}

TEST_F(OutputUnitTest, TheTabsFollowTheMixChosenElsewhere)
{
    doc->setOutputChannel(2);
    EXPECT_TRUE(unit->tab(2)->isOn());
    EXPECT_FALSE(unit->tab(0)->isOn());
    // Calls the slot by name and leaves the document at 2. The value 5 lies outside the tab
    // indexes 0 to 3, so the checked tab has to stay.
    QMetaObject::invokeMethod(unit, "slotOutputChannelChanged", Q_ARG(int, 5));
    EXPECT_EQ(unit->tabGroup()->checkedId(), 2) << "a fifth mix from a settings file changes nothing";
}

TEST_F(OutputUnitTest, DraggingTabOneOntoTabThreeAsksAndCopiesOnYesOnly)
{
    {
        zqtest::MessageBoxWatcher watcher(QMessageBox::No);
        drag(0, globalCentre(2));
        ASSERT_EQ(watcher.seen().size(), 1u);
        EXPECT_EQ(watcher.seen()[0].title, "mixDeck ZQ640");
        // Tab indexes count from 0 and the question counts from 1, so tabs 0 and 2 appear as Mix 1
        // and Mix 3.
        EXPECT_EQ(watcher.seen()[0].text, "Copy Mix 1 settings to Mix 3 settings?");
        EXPECT_EQ(watcher.seen()[0].defaultButton, QMessageBox::Yes);
        EXPECT_EQ(writes(), Writes{}) << "No copies nothing";
    }
    // An override cursor applies to the whole application until it is restored, so it must be gone
    // whatever the answer was.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(unit->tab(2)->isOn()) << "a drag selects no tab";

    // Parameters 48 and 44 hold the master level and mute of mix 1. The copy to mix 3 lands two
    // higher, at 48 + 2 = 50 and 44 + 2 = 46.
    mem.preset(48, 0, 77);
    mem.preset(44, 0, 0);
    {
        zqtest::MessageBoxWatcher watcher(QMessageBox::Yes);
        drag(0, globalCentre(2));
        EXPECT_EQ(watcher.seen().size(), 1u);
    }
    const Writes w = writes();
    EXPECT_TRUE(wrote(w, "SetPrm 50/0=77")) << "mix 1's master level is mix 3's now";
    EXPECT_TRUE(wrote(w, "SetPrm 46/0=0")) << "and its master mute";
    EXPECT_EQ(mem.value(50, 0), 77u);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(OutputUnitTest, ShortDragsAndDropsOffTheTabsAskNothing)
{
    zqtest::MessageBoxWatcher watcher(QMessageBox::Yes);
    const QPoint start = globalCentre(1);
    // One pixel short of the drag threshold, so the release counts as a click and selects the tab.
    drag(1, start + QPoint(QApplication::startDragDistance() - 1, 0));
    EXPECT_EQ(doc->outputChannel(), 1) << "a short drag is a click";
    drag(1, globalCentre(1) + QPoint(0, 5));
    drag(1, unit->mapToGlobal(QPoint(200, 60)));
    zqtest::processPosted();
    EXPECT_TRUE(watcher.seen().empty());
    // These two writes belong to the one selection made by the short drag. The two later drags
    // must add nothing.
    EXPECT_EQ(writes(), (Writes{"SetPrm 71/0=1", "SetPrm 70/0=1"}));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(OutputUnitTest, ADragIsMeasuredFromItsOwnPressOnly)
{
    // A press seen in the meter view, far away from the later click.
    doc->setViewType(1);
    // Puts the pointer in the corner before the press. If that press position were kept, the later
    // move to tab 2 would look like a long drag.
    input->userMove(QPoint(0, 0));
    zqtest::mousePress(unit->tab(3), QPoint(5, 5));
    zqtest::mouseRelease(unit->tab(3), QPoint(5, 5));

    zqtest::MessageBoxWatcher watcher(QMessageBox::Yes);
    // Moves that arrive without a press of the output unit.
    input->userMove(globalCentre(2));
    // Sends the drag signal and then the release slot without a press, so the unit has no starting
    // point to measure from.
    emit unit->tabGroup()->mouseDrag(0);
    QMetaObject::invokeMethod(unit, "slotOutputRadioButtonReleased", Q_ARG(int, 0));
    zqtest::processPosted();
    EXPECT_TRUE(watcher.seen().empty()) << "no press, no drag";
    EXPECT_FALSE(unit->isDragging());

    // In the meter view a drag still offers the copy.
    drag(1, globalCentre(3));
    EXPECT_EQ(watcher.seen().size(), 1u);
}

TEST_F(OutputUnitTest, AHeldTabIsOutlinedInTheMixerViewOnly)
{
    ToggleButtonController* tab = unit->tab(1);
    input->userMove(globalCentre(1));
    zqtest::mousePress(tab, centre(tab));
    // An ASSERT because the pointer is used on the following lines. The outline exists only while
    // the tab is held and is null again after the release.
    ASSERT_NE(unit->tabPage(), nullptr);
    EXPECT_TRUE(unit->tabPage()->isVisible());
    EXPECT_EQ(unit->tabPage()->size(), QSize(739, 544));
    // A negative x in the tab's own coordinates lies to the left of it. The outline is hidden then
    // but not given up, as the next move shows.
    zqtest::mouseMove(tab, QPoint(-30, 10));
    EXPECT_FALSE(unit->tabPage()->isVisible()) << "hidden while the pointer is off the tab";
    zqtest::mouseMove(tab, centre(tab));
    EXPECT_TRUE(unit->tabPage()->isVisible());
    zqtest::mouseRelease(tab, centre(tab));
    EXPECT_EQ(unit->tabPage(), nullptr);

    doc->setViewType(1);
    zqtest::mousePress(tab, centre(tab));
    EXPECT_EQ(unit->tabPage(), nullptr);
    zqtest::mouseRelease(tab, centre(tab));
}

// The first two fields go into getTabFrameInfo, and the last two are what it must return.
struct FrameCase {
    int tab;
    int dispSize;
    QSize size;
    QVector<QPoint> points;
};

TEST(TabFrameInfo, OutlinesPerTabAndWidth)
{
    // Each display size adds 102 pixels of width (739, 841, 943), and size 7 falls back to the
    // width of size 0. The notch for a tab starts at y = 45 + 36 * tab, so tab 2 gives 117, and is
    // 34 high. For tab 0 it meets the top edge, and repeated points keep the count at eight.
    const FrameCase cases[] = {
        {0, 0, {739, 544}, {{738, 45}, {2, 45}, {2, 543}, {737, 543}, {737, 79}, {738, 79}, {738, 79}, {738, 79}}},
        {1, 1, {841, 544}, {{840, 81}, {839, 81}, {839, 45}, {2, 45}, {2, 543}, {839, 543}, {839, 115}, {840, 115}}},
        {3, 2, {943, 544}, {{942, 153}, {941, 153}, {941, 45}, {2, 45}, {2, 543}, {941, 543}, {941, 187}, {942, 187}}},
        {2, 7, {739, 544}, {{738, 117}, {737, 117}, {737, 45}, {2, 45}, {2, 543}, {737, 543}, {737, 151}, {738, 151}}},
    };
    for (const FrameCase& c : cases) {
        QSize size;
        QPolygon outline;
        NS_OutputUnit::getTabFrameInfo(c.tab, c.dispSize, size, outline);
        EXPECT_EQ(size, c.size) << "tab " << c.tab << " size " << c.dispSize;
        EXPECT_EQ(outline, QPolygon(c.points)) << "tab " << c.tab << " size " << c.dispSize;
    }
    QSize size;
    QPolygon outline;
    // Index 4 is past the last tab, and the outline must stay empty.
    NS_OutputUnit::getTabFrameInfo(4, 0, size, outline);
    EXPECT_TRUE(outline.isEmpty());
}

}  // namespace
