// Exclusive button groups, bound and unbound.
#include "ButtonGroup.h"
#include "FakeMemAPI.h"
#include "TestApp.h"
#include "ToggleButtonController.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <memory>

namespace {

using zqtest::FakeMemAPI;

const QString kTab = ":/images/zq_output_tab.png";  // 49 x 34, four frames

// The page owns the group and the tabs as their Qt parent, so the raw pointers here delete
// nothing. mem is declared before page and therefore outlives the buttons bound to it.
class ButtonGroupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zqtest::ensureApp();
        page = std::make_unique<QWidget>();
        group = new ButtonGroup(page.get());
        for (int i = 0; i < 3; ++i) {
            tabs.push_back(new ToggleButtonController(page.get(), {0, 36 * i}, kTab, true));
            // Ids follow the order of adding, so a tab's index in tabs is also its id in the
            // group.
            group->addButton(tabs.back());
        }
    }

    void clickTab(int i) { zqtest::click(tabs[i], {10, 10}); }
    std::vector<bool> states() const
    {
        std::vector<bool> s;
        for (auto* t : tabs)
            s.push_back(t->isOn());
        return s;
    }

    FakeMemAPI mem;
    std::unique_ptr<QWidget> page;
    ButtonGroup* group = nullptr;
    std::vector<ToggleButtonController*> tabs;
};

TEST_F(ButtonGroupTest, OneButtonOnAtATime)
{
    QSignalSpy changed(group, &ButtonGroup::buttonChanged);
    group->setOn(0);
    EXPECT_EQ(changed.count(), 0) << "button 0 is already current";
    clickTab(1);
    EXPECT_EQ(states(), (std::vector<bool>{false, true, false}));
    clickTab(2);
    EXPECT_EQ(states(), (std::vector<bool>{false, false, true}));
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed[0][0].toInt(), 1);
    EXPECT_EQ(changed[1][0].toInt(), 2);
    EXPECT_EQ(group->checkedId(), 2);
}

TEST_F(ButtonGroupTest, ClickingTheCurrentButtonLeavesItOn)
{
    group->setOn(1);
    QSignalSpy changed(group, &ButtonGroup::buttonChanged);
    // The release handler finds the button on and kept on by its group, so it neither flips nor
    // emits toggled().
    clickTab(1);
    EXPECT_EQ(states(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(ButtonGroupTest, BoundCurrentButtonIsNeverWrittenOffWhileShownOn)
{
    for (int i = 0; i < 3; ++i)
        tabs[i]->setIDs(static_cast<uint16_t>(68 + i), 0, &mem);
    zqtest::processPosted();
    // Button 0 is current but still off, and the group is asked to keep a button only when it is
    // on, so this first click turns it on and writes 1.
    clickTab(0);
    ASSERT_TRUE(tabs[0]->isOn());
    mem.clearCalls();

    QSignalSpy clicked(tabs[0], &ToggleButtonController::clicked);
    clickTab(0);
    EXPECT_TRUE(tabs[0]->isOn());
    EXPECT_TRUE(mem.writes().empty()) << "no 0 written while the screen shows the button on";
    EXPECT_EQ(mem.value(68, 0), 1u);
    // The click itself is still reported, though nothing flipped.
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(ButtonGroupTest, SwitchingThePreviousButtonOffWritesNothing)
{
    for (int i = 0; i < 3; ++i)
        tabs[i]->setIDs(static_cast<uint16_t>(68 + i), 0, &mem);
    zqtest::processPosted();
    clickTab(0);
    // Only the writes of the second click count below.
    mem.clearCalls();
    clickTab(2);
    const auto writes = mem.writes();
    ASSERT_EQ(writes.size(), 1u);
    // Tab 2 has parameter 68 + 2 = 70. A second write would be a 0 to 68 for the tab going off.
    EXPECT_EQ(writes[0].prmId, 70);
    EXPECT_EQ(writes[0].value, 1u);
    EXPECT_FALSE(tabs[0]->isOn());
}

TEST_F(ButtonGroupTest, SetOnRunsTheGroupsExclusivity)
{
    QSignalSpy changed(group, &ButtonGroup::buttonChanged);
    group->setOn(2);
    EXPECT_EQ(states(), (std::vector<bool>{false, false, true}));
    ASSERT_EQ(changed.count(), 1);
    group->setOn(2);
    // Ids run from 0 to 2, so these two lie just past either end.
    group->setOn(3);
    group->setOn(-1);
    EXPECT_EQ(changed.count(), 1) << "the current button again, or ids outside the group";
}

TEST_F(ButtonGroupTest, AddingAButtonTwiceConnectsItOnce)
{
    group->addButton(tabs[1]);
    EXPECT_EQ(group->buttons().size(), 3);
    QSignalSpy pressed(group, &ButtonGroup::buttonPressed);
    QSignalSpy released(group, &ButtonGroup::buttonReleased);
    QSignalSpy changed(group, &ButtonGroup::buttonChanged);
    clickTab(1);
    // A doubled connection would make this count 2.
    ASSERT_EQ(pressed.count(), 1);
    EXPECT_EQ(pressed[0][0].toInt(), 1);
    ASSERT_EQ(released.count(), 1);
    EXPECT_EQ(released[0][0].toInt(), 1);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(ButtonGroupTest, CheckedIdIsTheFirstButtonOn)
{
    // No button is on yet, although the group takes button 0 as current: checkedId goes by the
    // states of the buttons.
    EXPECT_EQ(group->checkedId(), -1);
    tabs[2]->setIDs(70, 0, &mem);
    // Parameter 70 turns tab 2 on through notify, which blocks its signals, so the group hears no
    // toggled().
    mem.deviceChange(70, 0, 1);  // the memory lights a button the group did not choose
    zqtest::processPosted();
    EXPECT_EQ(group->checkedId(), 2);
    EXPECT_EQ(group->senderButtonId(), -1) << "no sender outside a slot";
}

}  // namespace
