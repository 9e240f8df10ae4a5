// The effect insertion managers: which patch counts, assignment and its
// refusal, the edit buttons and the one window per effect type, pairs,
// layout changes, and the reverb window.
#include "EffectFixture.h"
#include "EffectModule.h"
#include "ToggleButtonController.h"
#include "ItemIds.h"

#include <QMessageBox>

using zqtest::EffectTest;
using Edits = std::vector<std::string>;

namespace {

class EffectManagerTest : public EffectTest {};

TEST_F(EffectManagerTest, PrePatchWinsTheInsertPointWhilePostPatchNamesTheUnit)
{
    struct Case {
        uint32_t pre;
        uint32_t post;
        int patch;     // chFxInsPatch
        int unit;      // chEffectID
        int point;     // insert point after changeFxInsPatch; -1 unchanged
    };
    const Case cases[] = {
        {0, 0, 0, 0, -1},  // nothing assigned: point and type stay
        {1, 0, 1, 0, 0},   // unit 0 and "none" both give id 0
        {4, 0, 4, 3, 0},
        {0, 6, 6, 5, 1},
        {2, 7, 7, 6, 0},   // both set: the unit is the post one, the point pre
    };
    const int strip = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pre " << c.pre << " post " << c.post);
        mem.preset(ChFxInsPrePatch, strip, c.pre);
        mem.preset(ChFxInsPostPatch, strip, c.post);
        // Starts from point 1, so a change to 0 is visible, and is set before connecting, so its
        // own signal is not counted.
        doc->setFxInsPosStatus(strip, 1);
        int pointSignals = 0;
        const auto connection = QObject::connect(doc.get(), &SetupData::fxInsPointChanged,
                                                 [&](int s, int) { pointSignals += s == strip ? 1 : 0; });
        EXPECT_EQ(manager()->chFxInsPatch(strip), c.patch);
        EXPECT_EQ(manager()->chEffectID(strip), c.unit);
        EXPECT_EQ(manager()->isEffectAssigned(strip), c.patch != 0);
        manager()->changeFxInsPatch(strip);
        // The lambda refers to a counter local to this round, so the connection must not outlive
        // it.
        QObject::disconnect(connection);
        EXPECT_EQ(doc->fxInsPosStatus(strip), c.point == -1 ? 1 : c.point);
        // The signal comes whenever a patch is set, even if the point stays the same: pre 0 with
        // post 6 leaves the point at 1 and still counts one signal.
        EXPECT_EQ(pointSignals, c.point == -1 ? 0 : 1);
        EXPECT_EQ(doc->chFxTypeStatus(strip), 0);
    }
}

TEST_F(EffectManagerTest, PatchesBeyondTheUnitsStayWithinTheWindowSlots)
{
    // No patch, the first and last unit, one past the end and huge values all map to type 0, so
    // the result can be used to choose a window slot.
    for (int patch : {0, 1, 8, 9, 200, 0x7FFFFFFF})
        EXPECT_EQ(EffectManager::fxInsPatchToFxType(patch), 0) << patch;

    // A damaged patch from the device and a type from an old scene file.
    mem.preset(ChFxInsPrePatch, 4, 200);
    manager()->changeFxInsPatch(4);
    EXPECT_EQ(doc->chFxTypeStatus(4), 0);
    // The window is found although window() asks about strip 0: windows belong to an effect type,
    // and strips 0 and 4 both have type 0.
    edit(4, true);
    EXPECT_NE(window(), nullptr);
    edit(4, false);

    doc->setChFxTypeStatus(5, 7);
    EXPECT_EQ(manager()->chEffectWindow(5), nullptr);
    EXPECT_EQ(manager()->currentEffectChannel(5), -1);
    // With type 7 on the strip, neither -1 nor an explicit 9 as the last argument may open a
    // window. The later request for type 3 must leave the stored 7 alone.
    manager()->chEffectEditOnOff(5, 2, -1);
    manager()->chEffectEditOnOff(5, 2, 9);
    manager()->changeEffectWindow(5, 3);
    settle();
    EXPECT_EQ(window(), nullptr);
    EXPECT_EQ(doc->chFxTypeStatus(5), 7) << "no type without a slot is inserted";
}

TEST_F(EffectManagerTest, AssigningTakesAUnitAtTheStripsInsertPoint)
{
    // The point is chosen before the effect is switched on, which is why the recorded call says
    // post. Strip 2 takes the lowest free unit, 0, stored as patch 1.
    doc->setFxInsPosStatus(2, 1);
    assign(2, true);
    EXPECT_EQ(mem.fxCalls(), (std::vector<std::string>{"Chk 2", "Set 2 post"}));
    EXPECT_EQ(mem.value(ChFxInsPostPatch, 2), 1u);
    EXPECT_TRUE(manager()->isEffectAssigned(2));
    EXPECT_EQ(doc->fxInsPosStatus(2), 1);

    mem.clearFxCalls();
    // Moving the point sends another Set without a Chk. The memory sees that the channel already
    // holds unit 0 and moves the value 1 from the post to the pre parameter, so no second unit is
    // used.
    EXPECT_EQ(manager()->changeEffectInsertPoint(2, 0), S_OK);
    EXPECT_EQ(mem.value(ChFxInsPrePatch, 2), 1u);
    assign(2, false);
    EXPECT_EQ(mem.fxCalls(), (std::vector<std::string>{"Set 2 pre", "Reset 2"}));
    EXPECT_FALSE(manager()->isEffectAssigned(2));
}

TEST_F(EffectManagerTest, WhenEveryUnitIsTakenTheUserIsToldAndTheButtonGoesOff)
{
    // Eight mono strips take one unit each and leave none for strip 9.
    for (int strip = 0; strip < 8; ++strip)
        assign(strip, true);
    ASSERT_EQ(mem.freeUnits(), 0);

    QWidget page;
    // Display position 9 shows strip 9 in the layout of every port.
    EffectModule module(&page, QRect(0, 0, 43, 50), 9, doc.get(), ":/images/zq_back_effect.png", QPoint(1, 1));
    module.changeChannelInfo();
    mem.clearFxCalls();
    // The watcher has to exist before the button is pressed, since the message box appears while
    // that press is being handled.
    zqtest::MessageBoxWatcher boxes(QMessageBox::Ok);
    module.onOffButton()->setOn(true);
    settle();

    ASSERT_EQ(boxes.seen().size(), 1u);
    EXPECT_EQ(boxes.seen()[0].text, "Not enough FX resources.");
    EXPECT_EQ(boxes.seen()[0].title, "mixDeck ZQ640");
    EXPECT_EQ(boxes.seen()[0].icon, QMessageBox::Warning);
    EXPECT_EQ(boxes.seen()[0].defaultButton, QMessageBox::Ok);
    EXPECT_FALSE(module.onOffButton()->isOn());
    EXPECT_FALSE(module.editButton()->isEnabled());
    // The check answers 256 with no unit free, and the manager stops there: no Set follows.
    EXPECT_EQ(mem.fxCalls(), (std::vector<std::string>{"Chk 9"})) << "nothing written to the device";
}

TEST_F(EffectManagerTest, StripsTheDeviceHoldsShowOnAndTheirUnitsStayTaken)
{
    // Patches in the memory as the device's dump leaves them (a DAW host
    // that died left its strips), then a strip the user turns on.
    struct Held {
        uint16_t channel;
        bool post;
        uint32_t patch;
    };
    struct Case {
        const char* name;
        std::vector<Held> held;
        int userStrip;
        bool userPair;
        bool refused;
    };
    // In the first case unit 0 is held through a post patch, so strip 2 must get unit 1. In the
    // second, patch 5 holds unit 4 and strip 1 gets unit 0. With seven held, one unit is left: too
    // few for the pair 10 and 11, enough for mono strip 9.
    const Case cases[] = {
        {"input 1 post", {{0, true, 1}}, 2, false, false},
        {"input 1 pre on a high unit", {{0, false, 5}}, 1, false, false},
        {"seven held, a pair needs two", {{0, true, 1}, {1, false, 2}, {2, false, 3}, {3, false, 4}, {4, false, 5},
                                          {5, false, 6}, {6, false, 7}}, 10, true, true},
        {"seven held, a mono strip takes the last", {{0, true, 1}, {1, false, 2}, {2, false, 3}, {3, false, 4},
                                                     {4, false, 5}, {5, false, 6}, {6, false, 7}}, 9, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears both patches of every input channel, so that units held in one case are not
        // counted in the next.
        for (uint16_t ch = 0; ch < 28; ++ch) {
            mem.preset(ChFxInsPrePatch, ch, 0);
            mem.preset(ChFxInsPostPatch, ch, 0);
        }
        mem.setPair(10, c.userPair);
        for (const Held& h : c.held) {
            // A preset alone changes just the memory; the manager learns of the patch through the
            // call after it.
            mem.preset(h.post ? ChFxInsPostPatch : ChFxInsPrePatch, h.channel, h.patch);
            manager()->changeFxInsPatch(h.channel);
        }
        QWidget page;
        EffectModule module(&page, QRect(0, 0, 43, 50), 0, doc.get(), ":/images/zq_back_effect.png", QPoint(1, 1));
        module.changeChannelInfo();
        EXPECT_TRUE(module.onOffButton()->isOn()) << "input 1's strip shows its effect off";
        EXPECT_TRUE(module.editButton()->isEnabled());
        // Every case lists channel 0 first, so held[0] is the strip this module shows.
        EXPECT_EQ(doc->fxInsPosStatus(0), c.held[0].post ? 1 : 0);

        zqtest::MessageBoxWatcher boxes(QMessageBox::Ok);
        assign(c.userStrip, true);
        EXPECT_EQ(boxes.seen().size(), c.refused ? 1u : 0u);
        EXPECT_EQ(manager()->isEffectAssigned(c.userStrip), !c.refused);
        for (const Held& h : c.held) {
            EXPECT_EQ(mem.value(h.post ? ChFxInsPostPatch : ChFxInsPrePatch, h.channel), h.patch)
                << "channel " << h.channel << " lost its unit";
            // Skipped on refusal because a strip without an effect also reports id 0, which would
            // look like sharing unit 0 with the holder of patch 1.
            if (!c.refused) {
                EXPECT_NE(manager()->chEffectID(c.userStrip), int(h.patch) - 1)
                    << "strip " << c.userStrip << " shares channel " << h.channel << "'s unit";
            }
        }
        assign(c.userStrip, false);
    }
}

TEST_F(EffectManagerTest, APairTakesTwoUnitsAndEnablesItsPartnersButton)
{
    // Linked first, so that assigning strip 10 asks for two units. Strips 0 to 6 then use seven of
    // the eight.
    link(10, true);
    for (int strip = 0; strip < 7; ++strip)
        assign(strip, true);
    takeEdits();
    zqtest::MessageBoxWatcher boxes(QMessageBox::Ok);
    assign(10, true);
    EXPECT_EQ(boxes.seen().size(), 1u) << "one unit left";
    EXPECT_FALSE(manager()->isEffectAssigned(10));

    // Freeing strip 6 leaves units 6 and 7, just enough for the pair. The watcher's count is
    // cumulative, so a size still at 1 below means no second message.
    assign(6, false);
    takeEdits();
    assign(10, true);
    EXPECT_TRUE(boxes.seen().size() == 1u);
    EXPECT_TRUE(manager()->isEffectAssigned(10));
    EXPECT_TRUE(manager()->isEffectAssigned(11));
    // Strip 10 was the one switched, so the manager reports its partner's button alone.
    EXPECT_EQ(takeEdits(), Edits{"11:1"});
}

TEST_F(EffectManagerTest, EditOnOpensOneWindowAndMovesItBetweenStrips)
{
    assign(1, true);
    assign(2, true);
    edit(1, true);
    EffectWindow* first = window();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(editorOf(first), nullptr);
    // Asked about strip 2, the manager answers 1: the edited strip is kept per effect type, and
    // both strips have the same type.
    EXPECT_EQ(manager()->currentEffectChannel(2), 1);
    EXPECT_TRUE(manager()->isCurrentChannnel(1));

    takeEdits();
    edit(2, true);
    EXPECT_EQ(window(), first) << "the window is re-targeted, not made again";
    EXPECT_EQ(first->currentChannel(), 2);
    EXPECT_EQ(editorOf(first)->property("ch").toInt(), 1) << "strip 2 has unit 1";
    // Moving the window releases the edit button of the strip it leaves; nothing is sent for strip
    // 2, whose button was the one pressed.
    EXPECT_EQ(takeEdits(), Edits{"1:1"});

    // Off on a strip the window does not edit only sets that button.
    edit(1, false);
    EXPECT_EQ(window(), first);
    EXPECT_EQ(takeEdits(), Edits{"1:1"});

    edit(2, false);
    EXPECT_EQ(window(), nullptr);
    EXPECT_EQ(manager()->currentEffectChannel(2), -1);
    EXPECT_EQ(takeEdits(), Edits{"2:1"});
}

TEST_F(EffectManagerTest, EditOffOnThePartnerOfTheEditedStripClosesTheWindow)
{
    link(4, true);
    assign(4, true);
    takeEdits();
    edit(5, true);
    ASSERT_NE(window(), nullptr);
    // The window edits strip 5, and its partner's button is switched on to match.
    EXPECT_EQ(takeEdits(), Edits{"4:2"});

    edit(4, false);
    EXPECT_EQ(window(), nullptr);
    // Both buttons are released, the pressed strip's first and then that of the strip the window
    // was editing.
    EXPECT_EQ(takeEdits(), (Edits{"4:1", "5:1"}));
}

TEST_F(EffectManagerTest, AWindowClosedByTheUserTellsItsManager)
{
    assign(6, true);
    edit(6, true);
    ASSERT_NE(window(), nullptr);
    takeEdits();
    window()->close();
    // The manager is checked after the queue is drained, so that it has heard of the close and the
    // window is gone.
    settle();
    EXPECT_EQ(window(), nullptr);
    EXPECT_EQ(manager()->currentEffectChannel(6), -1);
    EXPECT_EQ(takeEdits(), Edits{"6:1"});

    // A window on a strip without an effect lists nothing in its channel
    // box; closing it still reaches the manager.
    edit(7, true);
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(window()->chCombo()->currentIndex(), -1);
    takeEdits();
    window()->close();
    settle();
    EXPECT_EQ(window(), nullptr);
    // State 0 is sent here where strip 6 got 1: strip 7 has no effect assigned, strip 6 had one.
    EXPECT_EQ(takeEdits(), Edits{"7:0"});
}

TEST_F(EffectManagerTest, WindowsCloseThroughTheEventLoopOrAtOnce)
{
    assign(0, true);
    edit(0, true);
    master()->masterEffectEditOnOff(30, 2);
    settle();
    ASSERT_NE(window(), nullptr);
    ASSERT_NE(master()->window(), nullptr);

    // Hiding keeps both windows alive, so the pointers stay valid and the same windows can be
    // shown again.
    manager()->hideEffect();
    master()->hideEffect();
    EXPECT_FALSE(window()->isVisible());
    EXPECT_FALSE(master()->window()->isVisible());
    manager()->showEffect();
    master()->showEffect();
    EXPECT_TRUE(window()->isVisible());

    takeEdits();
    // Posted closes wait in the event queue, so both windows must still exist until settle runs.
    manager()->postCloseEffect();
    master()->postCloseEffect();
    EXPECT_NE(window(), nullptr) << "not before the event loop runs";
    settle();
    EXPECT_EQ(window(), nullptr);
    EXPECT_EQ(master()->window(), nullptr);
    EXPECT_EQ(takeEdits(), (Edits{"0:1", "30:1"}));

    edit(0, true);
    ASSERT_NE(window(), nullptr);
    // This variant closes within the call; there is deliberately no settle before the check.
    manager()->closeEffect();
    EXPECT_EQ(window(), nullptr);
}

TEST_F(EffectManagerTest, ALayoutChangeClosesTheWindowOfAVanishedStripAndRemovesItsEffect)
{
    assign(20, true);  // ADAT B5
    assign(14, true);  // ADAT A7
    assign(2, true);
    edit(20, true);
    ASSERT_NE(window(), nullptr);
    takeEdits();
    // Emptied after the three assignments, so the list checked below holds just what the layout
    // change itself causes.
    mem.clearFxCalls();

    // At 88.2 kHz each ADAT port carries 4 channels: strips 12..15 and
    // 20..23 leave the layout.
    doc->setSamplingFrequency(2);
    doc->calcLayout();
    settle();

    EXPECT_EQ(window(), nullptr);
    EXPECT_EQ(manager()->currentEffectChannel(20), -1);
    // The device may number the channel differently from the strip, so the expected text is built
    // from the mapped number.
    const uint16_t channel = static_cast<uint16_t>(SetupData::prmChFromChNum(20));
    // Strips 14 and 20 both leave the layout, but a single Reset is expected, for the strip whose
    // window was open.
    EXPECT_EQ(mem.fxCalls(), (std::vector<std::string>{"Reset " + std::to_string(channel)}));
    EXPECT_FALSE(manager()->isEffectAssigned(20));
    EXPECT_TRUE(manager()->isEffectAssigned(14)) << "strips not edited keep their effect";
    EXPECT_EQ(takeEdits(), Edits{"20:1"});
}

TEST_F(EffectManagerTest, LinkingClosesTheRightStripsWindowOrDropsAnEffectThatCannotPair)
{
    // Both strips with the channel strip: linking changes nothing.
    assign(8, true);
    assign(9, true);
    edit(9, true);
    // The manager is told of the link directly; the pair flag in the memory is not touched here.
    manager()->linkChange(8, true);
    settle();
    EXPECT_NE(window(), nullptr);

    // The right strip edited, the left one without an effect.
    assign(8, false);
    manager()->linkChange(8, false);
    settle();
    EXPECT_NE(window(), nullptr) << "unlinking does nothing";
    manager()->linkChange(8, true);
    settle();
    // Strip 9 loses its window but keeps its effect. The unit count further down relies on that:
    // strip 9, strips 0 to 5 and strip 12 make eight.
    EXPECT_EQ(window(), nullptr);
    EXPECT_EQ(manager()->currentEffectChannel(9), -1);

    // Left strip with an effect, right without, no unit left for it.
    for (int strip = 0; strip < 6; ++strip)
        assign(strip, true);
    assign(12, true);
    ASSERT_EQ(mem.freeUnits(), 0);
    mem.clearFxCalls();
    // The memory is linked before the manager is told, so the Reset of channel 12 covers channel
    // 13 as well.
    link(12, true);
    manager()->linkChanged(12, true);
    settle();
    // The partner is asked about first; since the memory refuses it, the left strip's effect is
    // removed rather than leaving the pair half fitted.
    EXPECT_EQ(mem.fxCalls(), (std::vector<std::string>{"Chk 13", "Reset 12"}));
    EXPECT_FALSE(manager()->isEffectAssigned(12));

    // Odd strips are ignored.
    mem.clearFxCalls();
    manager()->linkChanged(13, true);
    EXPECT_TRUE(mem.fxCalls().empty());
}

TEST_F(EffectManagerTest, UpdatingAPairsLinkSetsThePartnersButton)
{
    assign(16, true);
    edit(16, true);
    takeEdits();
    manager()->updateEffectEdit(16, true);
    manager()->updateEffectEdit(16, false);
    manager()->updateEffectEdit(17, true);
    manager()->updateEffectEdit(-1, true);
    manager()->updateEffectEdit(18, true);
    // Two of the five calls have an effect: strip 16 is being edited, so linking turns on 17's
    // button and unlinking releases it. The right-hand strip 17, the invalid -1 and the unedited
    // strip 18 send nothing.
    EXPECT_EQ(takeEdits(), (Edits{"17:2", "17:1"}));
}

TEST_F(EffectManagerTest, WithoutAMainWindowNoWindowOpensButTheButtonsFollow)
{
    // Declared before the document that uses it, so the memory is destroyed after it.
    zqtest::FxMem other;
    SetupData orphan(nullptr, static_cast<IZQMemAPI*>(&other));
    other.preset(ChFxInsPrePatch, 3, 2);
    EffectManager* em = orphan.effectManager();
    em->chEffectEditOnOff(3, 2, -1);
    EXPECT_EQ(em->chEffectWindow(3), nullptr);
    // The strip is remembered as edited even though no window could be made, which lets the later
    // release clear it.
    EXPECT_EQ(em->currentEffectChannel(3), 3);
    EXPECT_TRUE(em->isCurrentChannnel(3));
    em->chEffectEditOnOff(3, 1, -1);
    EXPECT_EQ(em->currentEffectChannel(3), -1);
}

TEST_F(EffectManagerTest, TheReverbWindowIsMadeOnceForTheTypeTheMemoryHolds)
{
    mem.preset(105, 0, 1);
    // Drops the calls made during set-up, so that the reads of parameter 105 counted below belong
    // to the window's creation and use.
    mem.clearCalls();
    master()->masterEffectEditOnOff(30, 2);
    settle();
    EffectWindow* reverb = master()->window();
    ASSERT_NE(reverb, nullptr);
    EXPECT_EQ(reverb->group(), EffectWindow::EFFECT_GROUP_AUREL_X);
    EXPECT_EQ(reverb->revType(), 1);
    const auto reads = [this] {
        int n = 0;
        for (const zqtest::MemCall& call : mem.calls())
            n += call.op == "GetPrm" && call.prmId == 105 ? 1 : 0;
        return n;
    };
    const int readsAtCreation = reads();
    EXPECT_GE(readsAtCreation, 1);

    reverb->hide();
    // Switching on again while the window is merely hidden must show the same object, without
    // building a new one or reading the type again.
    master()->masterEffectEditOnOff(30, 2);
    settle();
    EXPECT_EQ(master()->window(), reverb);
    EXPECT_TRUE(reverb->isVisible());
    EXPECT_EQ(reads(), readsAtCreation) << "a shown window follows the parameter itself";

    takeEdits();
    master()->masterEffectEditOnOff(30, 1);
    settle();
    EXPECT_EQ(master()->window(), nullptr);
    EXPECT_EQ(takeEdits(), Edits{"30:1"});
}

}  // namespace
