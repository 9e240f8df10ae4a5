// The master and headphone units of the DAW/master area: what they bind
// for the edited mix, the buttons that route the edited mix, the Alt
// gestures on all four mixes, and their layouts per view.
#include "DialController.h"
#include "FaderController.h"
#include "HeadPhoneUnit.h"
#include "LabelController.h"
#include "MasterEffectManager.h"
#include "MasterUnit.h"
#include "MeterController.h"
#include "PageFixture.h"
#include "PopupMenuBoxController2.h"
#include "SimpleToggleButtonController.h"
#include "TextSliderController.h"
#include "ItemIds.h"

#include <algorithm>
#include <functional>

namespace {

using zqtest::Writes;

// Builds the strips on the fixture's page and checks them through the writes recorded in mem and
// through what the controls show. Values the device should already hold are preset before a strip
// is built. A test then drives a control, the document or the device, runs the posted work and
// compares the recorded writes as strings such as "SetPrm 48/0=103". Calls left over from building
// or from changing the mix have to be cleared first, or they would count as part of the gesture.
class UnitsTest : public zqtest::PageTest {
public:
    MasterUnit* master()
    {
        auto* unit = new MasterUnit(page.get(), doc.get());
        // The two corners are both inside the rectangle, so the height is 512 - 17 + 1 = 496,
        // which the view test expects before it changes the view.
        unit->setGeometry(QRect(QPoint(55, 17), QPoint(121, 512)));
        zqtest::processPosted();
        return unit;
    }
    HeadPhoneUnit* headPhones()
    {
        auto* unit = new HeadPhoneUnit(page.get(), doc.get());
        unit->setGeometry(QRect(QPoint(126, 161), QPoint(172, 511)));
        zqtest::processPosted();
        return unit;
    }
protected:
    // A change of the edited mix, with the writes it makes dropped.
    void editMix(int mix)
    {
        // Mixes count from 0 here, while the failure messages count from 1: editMix(2) edits "mix
        // 3".
        doc->setOutputChannel(mix);
        zqtest::processPosted();
        mem.clearCalls();
    }
    // The keys are held only while the gesture itself runs and are released before the posted
    // work. The result is sorted, so expected lists must be in string order, not in order of
    // writing: "SetPrm 49" comes before "SetPrmAllBus 48" because a space sorts before a letter.
    Writes writesWith(Qt::KeyboardModifiers keys, const std::function<void()>& gesture)
    {
        mem.clearCalls();
        input->setModifiers(keys);
        gesture();
        input->setModifiers(Qt::NoModifier);
        zqtest::processPosted();
        Writes w = writes();
        std::sort(w.begin(), w.end());
        return w;
    }
};

TEST_F(UnitsTest, BuildingTheUnitsWritesNothingAndShowsTheDevicesReverbType)
{
    mem.preset(FxRevType, 0, 2);
    // Differs from the edited mix, which is 0 at start, so a strip that wrote its own mix while
    // being built would show up in the writes.
    mem.preset(PatchFxSend, 0, 1);
    MasterUnit* unit = master();
    headPhones();
    EXPECT_EQ(writes(), Writes{}) << "no reverb type, send or routing written at start";
    EXPECT_EQ(unit->reverbType()->currentIndex(), 2) << "PLATE, the device's own";
    EXPECT_EQ(mem.value(FxRevType, 0), 2u);
    EXPECT_EQ(unit->reverbType()->itemText(0), "HALL");
}

// The reverb send and both headphone outputs hold the mix that feeds them.
struct RouteCase {
    const char* name;
    uint16_t prmId;
    // Builds the strip inside the running test and returns its button. These functions stand
    // outside the fixture class, which is why master() and headPhones() must be public.
    std::function<ToggleButtonController*(UnitsTest&)> make;
};

class MixRouteTest : public UnitsTest, public ::testing::WithParamInterface<int> {};

const RouteCase kRoutes[] = {
    {"reverb send", PatchFxSend, [](UnitsTest& t) { return t.master()->reverbSendButton(); }},
    {"headphone 1", PatchHeadPhone1Output, [](UnitsTest& t) { return t.headPhones()->headPhone1Button(); }},
    {"headphone 2", PatchHeadPhone2Output, [](UnitsTest& t) { return t.headPhones()->headPhone2Button(); }},
};

TEST_P(MixRouteTest, TheLitButtonStaysLitAndRewritesTheEditedMix)
{
    const RouteCase& c = kRoutes[GetParam()];
    SCOPED_TRACE(c.name);
    // The value written is the mix number, so each check only appends the digit it expects.
    const std::string write = "SetPrm " + std::to_string(c.prmId) + "/0=";
    mem.preset(c.prmId, 0, 0);
    ToggleButtonController* button = c.make(*this);
    EXPECT_TRUE(button->isOn()) << "mix 1 feeds it at start";

    mem.clearCalls();
    zqtest::click(button, centre(button));
    zqtest::processPosted();
    EXPECT_TRUE(button->isOn()) << "a click cannot switch it off";
    EXPECT_EQ(writes(), Writes{write + "0"});

    editMix(2);
    EXPECT_FALSE(button->isOn()) << "mix 3 does not feed it";
    zqtest::click(button, centre(button));
    zqtest::processPosted();
    EXPECT_TRUE(button->isOn());
    EXPECT_EQ(writes(), Writes{write + "2"});

    // The button is lit when the stored mix equals the edited one: 1 against 2 turns it dark, and
    // editing mix 1 below lights it again without a click.
    mem.deviceChange(c.prmId, 0, 1);
    zqtest::processPosted();
    EXPECT_FALSE(button->isOn()) << "the device routed mix 2 there";
    editMix(1);
    EXPECT_TRUE(button->isOn()) << "editing mix 2 relights it";
}

// The range excludes its end and gives 0, 1 and 2 as indices into kRoutes; a route added there
// runs only if the end grows with it.
INSTANTIATE_TEST_SUITE_P(Routes, MixRouteTest, ::testing::Range(0, 3));

TEST_F(UnitsTest, WithoutAMemoryTheRoutingButtonsWriteNothing)
{
    SetupData unbound(nullptr, static_cast<IUnknown*>(nullptr));
    // Declared after its SetupData, so it is destroyed before the data it points to.
    HeadPhoneUnit unit(page.get(), &unbound);
    zqtest::click(unit.headPhone1Button(), centre(unit.headPhone1Button()));
    zqtest::processPosted();
    EXPECT_EQ(writes(), Writes{});
}

TEST_F(UnitsTest, MasterControlsFollowTheEditedMix)
{
    MasterUnit* unit = master();
    struct Bound {
        int fader, faderField, returnDial, returnField, mute, pan, panField;
    };
    // Reads the ids afresh on each call, since a change of mix binds the same controls to other
    // parameters.
    auto bound = [unit] {
        return Bound{unit->fader()->prmId(),          unit->faderField()->prmId(), unit->reverbReturnDial()->prmId(),
                     unit->reverbReturnField()->prmId(), unit->muteButton()->prmId(), unit->panDial()->prmId(),
                     unit->panField()->prmId()};
    };
    // Each mix has its own parameter, at a base plus the mix number: for mix 3 the fader is 51,
    // the reverb return 124, the mute 47 and the pan 55.
    auto expectMix = [&](int m) {
        const Bound b = bound();
        EXPECT_EQ(b.fader, 48 + m);
        EXPECT_EQ(b.faderField, 48 + m);
        EXPECT_EQ(b.returnDial, 121 + m);
        EXPECT_EQ(b.returnField, 121 + m);
        EXPECT_EQ(b.mute, 44 + m);
        EXPECT_EQ(b.pan, 52 + m);
        EXPECT_EQ(b.panField, 52 + m);
    };
    expectMix(0);
    EXPECT_EQ(unit->reverbTimeDial()->prmId(), 106);
    EXPECT_EQ(unit->reverbType()->prmId(), FxRevType);

    mem.clearCalls();
    // Called directly rather than through editMix, which would drop the writes counted below. No
    // posted work runs before the check, so the controls must be bound again within this call.
    doc->setOutputChannel(3);
    expectMix(3);
    const Writes w = writes();
    EXPECT_EQ(std::count(w.begin(), w.end(), "SetPrm 71/0=3"), 2) << "the master meter shows the edited mix";

    mem.clearCalls();
    // Valid mixes are 0 to 3. The slot is called past the document, and neither the bindings nor
    // the memory may change.
    unit->slotOutputChannelChanged(4);
    expectMix(3);
    EXPECT_EQ(writes(), Writes{}) << "a fifth mix is ignored";
}

TEST_F(UnitsTest, AltSetsMasterLevelPanMuteAndReturnOnAllFourMixes)
{
    // This is the mute parameter of mix 1 (44 + 1). Starting from 1, the Alt click takes it to 0
    // and the plain click brings it back to 1.
    mem.preset(45, 0, 1);
    MasterUnit* unit = master();
    editMix(1);
    // An Alt gesture makes two writes: one to the edited mix's own parameter, 49, and one for all
    // mixes, which names the first mix's parameter, 48, whichever mix is edited.
    EXPECT_EQ(writesWith(Qt::AltModifier, [unit] { unit->fader()->setValue(90, true); }),
              (Writes{"SetPrm 49/0=90", "SetPrmAllBus 48/0=90"}));
    EXPECT_EQ(writesWith(Qt::AltModifier | Qt::ShiftModifier, [unit] { unit->fader()->setValue(80, true); }),
              (Writes{"SetPrm 49/0=80"}))
        << "Alt with Shift is not the all-mix gesture";
    EXPECT_EQ(writesWith(Qt::AltModifier, [unit] { unit->faderField()->setValue(70); }),
              (Writes{"SetPrm 49/0=70", "SetPrmAllBus 48/0=70"}));
    EXPECT_EQ(writesWith(Qt::AltModifier, [unit] { unit->panDial()->setValue(-5, true); }),
              (Writes{"SetPrm 53/0=-5", "SetPrmAllBus 52/0=-5"}));
    EXPECT_EQ(writesWith(Qt::AltModifier, [unit] { unit->reverbReturnDial()->setValue(33, true); }),
              (Writes{"SetPrm 122/0=33", "SetPrmAllBus 121/0=33"}));
    EXPECT_EQ(writesWith(Qt::NoModifier, [unit] { unit->reverbReturnField()->setValue(34); }),
              (Writes{"SetPrm 122/0=34"}));

    SimpleToggleButtonController* mute = unit->muteButton();
    EXPECT_EQ(writesWith(Qt::AltModifier, [mute] { zqtest::click(mute, mute->rect().center()); }),
              (Writes{"SetPrm 45/0=0", "SetPrmAllBus 44/0=0"}))
        << "muting with Alt mutes the master of every mix";
    EXPECT_EQ(writesWith(Qt::NoModifier, [mute] { zqtest::click(mute, mute->rect().center()); }),
              (Writes{"SetPrm 45/0=1"}));
}

TEST_F(UnitsTest, MasterFaderDoubleClickSetsTheDefaultLevel)
{
    // Starts away from the default of 103, so the double click has a change to make.
    mem.preset(48, 0, 20);
    MasterUnit* unit = master();
    FaderController* fader = unit->fader();
    mem.clearCalls();
    // The height is taken from the knob's present position, since the knob moves with the level.
    zqtest::mouseDoubleClick(fader, QPoint(8, fader->knobPosition() + 5));
    zqtest::processPosted();
    EXPECT_EQ(writes(), Writes{"SetPrm 48/0=103"});
    EXPECT_EQ(mem.value(48, 0), 103u);
}

TEST_F(UnitsTest, EffectButtonFollowsTheReverbWindow)
{
    MasterUnit* unit = master();
    ToggleButtonController* edit = unit->effectButton();
    MasterEffectManager* manager = doc->masterEffectManager();
    // The signal is emitted by hand, so no window is needed. For strip 30 a state of 2 enables and
    // lights the button, 1 enables it unlit and 0 disables it.
    emit manager->effectEditValueChanged(30, 2);
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_TRUE(edit->isOn());
    emit manager->effectEditValueChanged(12, 0);
    EXPECT_TRUE(edit->isOn()) << "another strip's window";
    emit manager->effectEditValueChanged(30, 0);
    EXPECT_FALSE(edit->isEnabled());
    emit manager->effectEditValueChanged(30, 1);
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_FALSE(edit->isOn());
}

TEST_F(UnitsTest, ViewsHideTheUpperControlsAndMoveTheLowerOnes)
{
    MasterUnit* unit = master();
    HeadPhoneUnit* phones = headPhones();
    // A Qt widget counts as visible only when its parents are shown too, so the checks below need
    // the page on screen.
    page->show();
    EXPECT_EQ(unit->height(), 496);
    EXPECT_TRUE(unit->reverbType()->isVisible());
    EXPECT_TRUE(unit->smallMeter(0)->isVisible());
    EXPECT_FALSE(unit->largeMeter(0)->isVisible());
    EXPECT_EQ(unit->muteButton()->pos(), QPoint(14, 311));

    // The lower controls move up into the freed space: mute goes from 311 to 160 and the fader
    // from 300 to 149, both by 151, while the headphone buttons move by 150, from 308 to 158.
    doc->setViewType(1);
    EXPECT_EQ(unit->height(), 343);
    EXPECT_FALSE(unit->reverbType()->isVisible());
    EXPECT_FALSE(unit->panDial()->isVisible());
    EXPECT_FALSE(unit->smallMeter(1)->isVisible());
    EXPECT_TRUE(unit->largeMeter(1)->isVisible());
    EXPECT_EQ(unit->muteButton()->pos(), QPoint(14, 160));
    EXPECT_EQ(unit->fader()->pos(), QPoint(42, 149));
    EXPECT_EQ(unit->faderField()->pos(), QPoint(1, 312));
    EXPECT_EQ(unit->nameLabel()->pos(), QPoint(1, 331));
    EXPECT_EQ(phones->headPhone2Button()->pos(), QPoint(26, 158));

    // Depends on the step before: the positions expected here are the ones view 1 set.
    doc->setViewType(3);
    EXPECT_FALSE(unit->reverbTimeDial()->isVisible());
    EXPECT_EQ(unit->muteButton()->pos(), QPoint(14, 160)) << "the lower controls keep their last places";
    EXPECT_EQ(phones->headPhone1Button()->pos(), QPoint(3, 158));

    doc->setViewType(0);
    EXPECT_TRUE(unit->reverbReturnField()->isVisible());
    EXPECT_EQ(unit->fader()->pos(), QPoint(42, 300));
    EXPECT_EQ(phones->headPhone1Button()->pos(), QPoint(3, 308));
}

TEST_F(UnitsTest, MasterMetersShowTheMasterPair)
{
    MasterUnit* unit = master();
    EXPECT_EQ(unit->smallMeter(0)->meterIndex(), 30);
    EXPECT_EQ(unit->smallMeter(1)->meterIndex(), 31);
    EXPECT_EQ(unit->largeMeter(1)->meterIndex(), 31);
    // Two small and two large meters make four observers, so the large pair is registered although
    // the page is never shown here.
    EXPECT_EQ(mem.meterObserverCount(), 4);
    EXPECT_EQ(unit->nameLabel()->text(), "MASTER");
}

}  // namespace
