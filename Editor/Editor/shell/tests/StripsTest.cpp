// The channel strips: what they bind for each mix and layout, the gestures
// of their controls, the link of a pair, and changes reported by the
// memory moving them without writing.
#include "CDial.h"
#include "ChUnit.h"
#include "DawUnit.h"
#include "DialController.h"
#include "DoDevaz.h"
#include "EffectModule.h"
#include "DocumentFixture.h"
#include "FakeMemAPI.h"
#include "FaderController.h"
#include "LabelController.h"
#include "MeterController.h"
#include "P48VModule.h"
#include "PopupMenuBoxController2.h"
#include "SendModule.h"
#include "SetupData.h"
#include "SimpleToggleButtonController.h"
#include "TestApp.h"
#include "TextSliderController.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

namespace {

using zqtest::FakeMemAPI;
using zqtest::MemCall;

class StripsTest : public zqtest::DocumentTest<FakeMemAPI> {
protected:
    // Makes a strip as a child of the page, which deletes it, so tests keep plain pointers. Posted
    // events are run before returning, so the strip has settled when a test clears the calls or
    // reads it.
    DoDevaz* inputStrip(int position)
    {
        auto* s = new DoDevaz(page.get(), position, doc.get());
        s->setGeometry(0, 0, 51, 497);
        zqtest::processPosted();
        return s;
    }
    // Writes since the last clearCalls, as text.
    std::vector<std::string> writes() const
    {
        std::vector<std::string> out;
        // Values are stored unsigned, but pans can be negative. The cast turns 4294967295 back
        // into -1, so a pan step reads "SetPrm 21/5=-1".
        for (const MemCall& c : mem.writes())
            out.push_back(c.op + " " + std::to_string(c.prmId) + "/" + std::to_string(c.channel) + "=" +
                          std::to_string(static_cast<int32_t>(c.value)));
        return out;
    }
    // The modifiers are set on the fixture's input object and not passed to keyClick, so the key
    // event itself carries none. They are cleared before the posted events run and stay clear for
    // the next gesture.
    void key(QWidget* w, Qt::Key k, Qt::KeyboardModifiers mods)
    {
        input->setModifiers(mods);
        QTest::keyClick(w, k);
        input->setModifiers(Qt::NoModifier);
        zqtest::processPosted();
    }
};

// The parameter ids behind a strip's four main controls, and the channel they act on.
struct Binding {
    int mute, solo, pan, level, channel;
};

// A dial and its field, or a fader and its field, must edit the same parameter. That is checked
// here, so one number can stand for both in the result. A mismatch is reported but the binding is
// still returned.
Binding bindingOf(DoDevazBase* s)
{
    EXPECT_EQ(s->panDial()->prmId(), s->panField()->prmId());
    EXPECT_EQ(s->fader()->prmId(), s->levelField()->prmId());
    EXPECT_EQ(s->fader()->channel(), s->muteButton()->channel());
    return {s->muteButton()->prmId(), s->soloButton()->prmId(), s->panDial()->prmId(), s->fader()->prmId(),
            s->fader()->channel()};
}

// EXPECT_EQ compares bindings with this, field by field; a field added to Binding has to be added
// here and in the printer below.
bool operator==(const Binding& a, const Binding& b)
{
    return a.mute == b.mute && a.solo == b.solo && a.pan == b.pan && a.level == b.level && a.channel == b.channel;
}

// Lets a failed EXPECT_EQ print the ids by name instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Binding& b)
{
    return os << "mute " << b.mute << " solo " << b.solo << " pan " << b.pan << " level " << b.level << " ch "
              << b.channel;
}

TEST_F(StripsTest, StripsRebindForTheEditedMix)
{
    DoDevaz* analog = inputStrip(3);
    DoDevaz* adatB = inputStrip(16);
    DawUnit daw(page.get(), doc.get());
    // These are the ids for mix 0. Each mix has its own id next to the previous one, so mix 2 adds
    // 2 to each: mute 11 becomes 13, level 16 becomes 18, and on the DAW strip 29 becomes 31. The
    // channel does not change with the mix.
    EXPECT_EQ(bindingOf(analog), (Binding{11, 7, 21, 16, 3}));
    EXPECT_EQ(bindingOf(adatB), (Binding{11, 7, 21, 16, 18})) << "ADAT B1 is channel 18";
    // The meter index is 16 here although the channel is 18: meters are not numbered by channel.
    EXPECT_EQ(adatB->meter()->meterIndex(), 16);
    EXPECT_EQ(bindingOf(&daw), (Binding{29, 25, 37, 33, 0}));
    EXPECT_EQ(analog->sendModule()->prmId(), 20);
    EXPECT_EQ(daw.sendModule(), nullptr);

    mem.clearCalls();
    doc->setOutputChannel(2);
    EXPECT_EQ(bindingOf(analog), (Binding{13, 9, 23, 18, 3}));
    EXPECT_EQ(bindingOf(adatB), (Binding{13, 9, 23, 18, 18}));
    EXPECT_EQ(bindingOf(&daw), (Binding{31, 27, 39, 35, 0}));
    EXPECT_EQ(writes(), (std::vector<std::string>{"SetPrm 71/0=2", "SetPrm 70/0=2", "SetPrm 70/0=2"}))
        << "the document moves both device meters, the DAW strip its own again";

    // Mixes run from 0 to 3. The slots are called directly, so it is the strips' own range check
    // that is tried while the document stays on mix 2.
    for (int ignored : {4, 5, -1}) {
        analog->slotOutputChannelChanged(ignored);
        daw.slotOutputChannelChanged(ignored);
    }
    EXPECT_EQ(bindingOf(analog), (Binding{13, 9, 23, 18, 3})) << "a mix past the fourth is ignored";
    EXPECT_EQ(bindingOf(&daw), (Binding{31, 27, 39, 35, 0}));
}

// The strip number, the channel and the position are three different numbers. Position 8 becomes
// strip 24 on channel 16 in this layout: the meter goes by 24, while the parameters, the send and
// the link button go by 16.
TEST_F(StripsTest, AStripFollowsTheLayoutAndTheChannelAssignment)
{
    DoDevaz* s8 = inputStrip(8);
    DoDevaz* s12 = inputStrip(12);
    ChUnit unit(page.get(), 8, doc.get(), QRect(0, 17, 100, 497), QString());
    EXPECT_EQ(s8->nameLabel()->text(), "ADAT A1");

    layout(0, 3);  // both ports in S/PDIF: position 8 shows S/PDIF A1
    EXPECT_EQ(s8->stripNumber(), 24);
    EXPECT_EQ(s8->nameLabel()->text(), "SPDIF A1");
    EXPECT_EQ(bindingOf(s8), (Binding{11, 7, 21, 16, 16}));
    EXPECT_EQ(s8->meter()->meterIndex(), 24);
    EXPECT_EQ(s8->sendModule()->dial()->channel(), 16);
    EXPECT_EQ(zqtest::painted(s8->iconLabel()),
              QImage(DoDevaz::ICON_ADAT_IMAGE).convertToFormat(QImage::Format_ARGB32_Premultiplied));
    EXPECT_EQ(unit.linkButton()->prmId(), 0);
    EXPECT_EQ(unit.linkButton()->channel(), 16);
    EXPECT_EQ(unit.linkButton()->memApi(), static_cast<IZQMemAPI*>(&mem));
    // Position 12 has nothing to show in this layout. The strip stays alive with number -1 and an
    // empty name.
    EXPECT_EQ(s12->stripNumber(), -1);
    EXPECT_EQ(s12->nameLabel()->text(), "");

    mem.clearCalls();
    doc->setOutputChannel(1);
    EXPECT_EQ(bindingOf(s8).mute, 12);
    // The fader keeps the id 16 of mix 0, while the strip at position 8 has moved on to mix 1.
    EXPECT_EQ(s12->fader()->prmId(), 16) << "a strip without number ignores mix changes";
}

// An Alt gesture makes two writes: the ordinary one for the edited mix, then one SetPrmAllBus with
// the same id, channel and value for all the mixes.
TEST_F(StripsTest, AltSetsLevelAndPanOnAllFourMixes)
{
    mem.preset(16, 5, 90);
    mem.preset(21, 5, 0);
    mem.preset(33, 0, 90);
    mem.preset(1, 5, 1);  // fader link already on: no extra write
    DoDevaz* strip = inputStrip(5);
    DawUnit daw(page.get(), doc.get());
    zqtest::processPosted();

    mem.clearCalls();
    key(strip->fader(), Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(writes(), (std::vector<std::string>{"SetPrm 16/5=91", "SetPrmAllBus 16/5=91"}));
    // Ids 16 to 19 are the channel's levels on the four mixes. Only 16 was preset to 90, so 91 on
    // the others can only have come from the second write.
    for (uint16_t id = 16; id <= 19; ++id)
        EXPECT_EQ(mem.value(id, 5), 91u) << id;

    mem.clearCalls();
    // One step down from the centre gives a negative pan, which has to keep its sign in both
    // writes.
    key(strip->panDial()->dial(), Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(writes(), (std::vector<std::string>{"SetPrm 21/5=-1", "SetPrmAllBus 21/5=-1"}));

    mem.clearCalls();
    key(daw.fader(), Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(writes(), (std::vector<std::string>{"SetPrm 33/0=91", "SetPrmAllBus 33/0=91"}));

    mem.clearCalls();
    key(strip->fader(), Qt::Key_Up, Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_EQ(writes(), (std::vector<std::string>{"SetPrm 16/5=92"})) << "Alt with Shift: the edited mix only";
}

// The levels are preset on mix 1, so the ids are 17 for the input strip and 34 for the DAW, not 16
// and 33. The second write must name the edited mix: a fader that kept its first id would write
// 16.
TEST_F(StripsTest, ShiftControlSetsTheLevelOfEveryChannelOfTheMix)
{
    doc->setOutputChannel(1);
    mem.preset(17, 2, 50);
    mem.preset(34, 0, 50);
    mem.preset(1, 2, 1);
    DoDevaz* strip = inputStrip(2);
    DawUnit daw(page.get(), doc.get());
    zqtest::processPosted();

    mem.clearCalls();
    key(strip->fader(), Qt::Key_Down, Qt::ShiftModifier | Qt::ControlModifier);
    // SetPrmAllCh carries 65535 where a single channel would stand; the channel written on its own
    // comes first.
    EXPECT_EQ(writes(), (std::vector<std::string>{"SetPrm 17/2=49", "SetPrmAllCh 17/65535=49"}));

    mem.clearCalls();
    key(daw.fader(), Qt::Key_Down, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(writes(), (std::vector<std::string>{"SetPrm 34/0=49"})) << "nothing extra on the DAW fader";
}

TEST_F(StripsTest, FaderDoubleClickSetsTheDefaultLevel)
{
    // Starts away from the default of 103, so that the double click has something to change.
    mem.preset(16, 4, 20);
    mem.preset(1, 4, 1);
    DoDevaz* strip = inputStrip(4);
    FaderController* fader = strip->fader();
    mem.clearCalls();
    // The point is worked out from the knob's present position, so it follows the knob if the
    // preset level is changed.
    zqtest::mouseDoubleClick(fader, QPoint(8, fader->knobPosition() + 5));
    EXPECT_EQ(mem.value(16, 4), 103u);
    EXPECT_EQ(writes(), (std::vector<std::string>{"SetPrm 16/4=103"}));
}

// Making a strip may itself write, so the calls are cleared after that. From there on any write
// would be an echo of the device's own change.
TEST_F(StripsTest, AReportedChangeMovesKnobAndFieldWithoutWriting)
{
    DoDevaz* strip = inputStrip(6);
    mem.clearCalls();
    mem.deviceChange(16, 6, 64);
    // The memory holds -5 as 4294967291; dial and field must both show it as signed.
    mem.deviceChange(21, 6, static_cast<uint32_t>(-5));
    zqtest::processPosted();
    EXPECT_EQ(strip->fader()->getValue(), 64);
    // Compared through the fader's own mapping, so the test does not depend on the pixel for level
    // 64.
    EXPECT_EQ(strip->fader()->knobPosition(), strip->fader()->positionFromValue(64));
    EXPECT_EQ(strip->levelField()->text(), "64");
    EXPECT_EQ(strip->panDial()->getValue(), -5);
    EXPECT_EQ(strip->panDial()->dial()->value(), -5);
    EXPECT_EQ(strip->panField()->text(), "-5");
    EXPECT_TRUE(writes().empty());
}

TEST_F(StripsTest, StripButtonsDriveMuteAndSolo)
{
    // Parameter 11 is 1 while a channel is heard and 0 while it is muted, the reverse of the
    // button, which is on when muted. All channels and the DAW start unmuted, so the 0 found on
    // channel 4 comes from the solo on channel 3.
    for (uint16_t ch = 0; ch < 28; ++ch)
        mem.preset(11, ch, 1);
    mem.preset(29, 0, 1);
    DoDevaz* soloed = inputStrip(3);
    DoDevaz* other = inputStrip(4);
    zqtest::mousePress(soloed->soloButton(), {5, 5});
    zqtest::processPosted();
    EXPECT_EQ(mem.value(7, 3), 1u);
    EXPECT_EQ(mem.value(11, 4), 0u);
    EXPECT_TRUE(other->muteButton()->isOn()) << "the other strip shows muted";

    zqtest::mousePress(other->muteButton(), {5, 5});  // unmute joins the solo
    zqtest::processPosted();
    EXPECT_EQ(mem.value(11, 4), 1u);
    EXPECT_EQ(mem.value(7, 4), 1u);
    EXPECT_TRUE(other->soloButton()->isOn());
}

// The unit is painted unlinked first, and that picture is what the later ones are compared with.
TEST_F(StripsTest, LinkingAPairWritesThePairSwitchAndHidesTheGap)
{
    ChUnit unit(page.get(), 2, doc.get(), QRect(0, 17, 100, 497), ":/images/zq_back_640_ch.png");
    zqtest::processPosted();
    const QImage unlinked = zqtest::painted(&unit, true);

    mem.clearCalls();
    zqtest::click(unit.linkButton(), {5, 5});
    zqtest::processPosted();
    // One write for the pair, on its even channel 2; the odd channel gets none of its own.
    EXPECT_EQ(writes(), (std::vector<std::string>{"SetPrm 0/2=1"}));
    EXPECT_TRUE(unit.linkButton()->isOn());
    EXPECT_TRUE(unit.strip(1)->effectModule()->isHidden()) << "the odd strip's effect slot hides";
    const QImage linked = zqtest::painted(&unit, true);
    // The unit is 100 pixels wide, so x = 50 lies in the middle, where the two strips meet.
    EXPECT_NE(linked.pixel(50, 200), unlinked.pixel(50, 200)) << "no gap while linked";

    // Unlinked on the device: the button follows without writing.
    mem.clearCalls();
    mem.deviceChange(0, 2, 0);
    zqtest::processPosted();
    EXPECT_FALSE(unit.linkButton()->isOn());
    EXPECT_TRUE(writes().empty());
    EXPECT_FALSE(unit.strip(1)->effectModule()->isHidden());
    // The whole picture is compared, not one pixel, so nothing of the linked look may remain.
    EXPECT_EQ(zqtest::painted(&unit, true), unlinked) << "the gap is drawn again";
}

TEST_F(StripsTest, LinkingCopiesTheEvenStripsEffectStatus)
{
    ChUnit unit(page.get(), 6, doc.get(), QRect(0, 17, 100, 497), QString());
    zqtest::processPosted();
    // Set on the even channel only and before the link, so the 1 on channel 7 can only have been
    // copied by linking.
    doc->setFxInsPosStatus(6, 1);
    zqtest::click(unit.linkButton(), {5, 5});
    zqtest::processPosted();
    EXPECT_EQ(doc->fxInsPosStatus(7), 1);
    EXPECT_EQ(unit.strip(1)->insertPointMenu()->currentIndex(), 1);
}

TEST_F(StripsTest, InsertPointGoesToThePartnerOfAPairWithoutEffect)
{
    ChUnit unit(page.get(), 0, doc.get(), QRect(0, 17, 100, 497), QString());
    mem.deviceChange(0, 0, 1);  // strips 0 and 1 paired
    zqtest::processPosted();
    // The spy starts after the pairing, so the 2 signals counted below come from the menu choice
    // alone.
    QSignalSpy points(doc.get(), &SetupData::fxInsPointChanged);
    // The slot runs directly in this thread, so its results can be checked without running posted
    // events.
    QMetaObject::invokeMethod(unit.strip(0)->insertPointMenu(), "slotItemSelected", Q_ARG(int, 1));
    EXPECT_EQ(doc->fxInsPosStatus(0), 1);
    EXPECT_EQ(doc->fxInsPosStatus(1), 1);
    EXPECT_EQ(unit.strip(1)->insertPointMenu()->currentIndex(), 1);
    EXPECT_EQ(points.count(), 2);

    // With an effect on the channel the device moves it instead.
    mem.deviceChange(5, 0, 3);
    // The reported value must have been handled before the choice below, because the strip then
    // takes the other path: it sends SetFxPatch and leaves the partner's status at the 1 set
    // above.
    zqtest::processPosted();
    mem.clearCalls();
    QMetaObject::invokeMethod(unit.strip(0)->insertPointMenu(), "slotItemSelected", Q_ARG(int, 0));
    bool patched = false;
    // Looks for one matching call and accepts others around it; neither their order nor their
    // number is part of the rule.
    for (const MemCall& c : mem.calls())
        patched = patched || (c.op == "SetFxPatch" && c.channel == 0 && c.value == 0);
    EXPECT_TRUE(patched);
    EXPECT_EQ(doc->fxInsPosStatus(1), 1) << "the partner is left to the device";
}

// Parameter 72 holds the number of the mix that feeds the reverb. With 1 the send is shaded on mix
// 0 and live on mix 1; once the device changes it to 3, mix 1 is shaded too, without the user
// choosing another mix.
TEST_F(StripsTest, ReverbSendIsLiveOnlyOnTheMixThatFeedsIt)
{
    mem.preset(72, 0, 1);
    DoDevaz* strip = inputStrip(0);
    EXPECT_TRUE(strip->sendModule()->isShaded());
    doc->setOutputChannel(1);
    EXPECT_FALSE(strip->sendModule()->isShaded());
    mem.deviceChange(72, 0, 3);
    zqtest::processPosted();
    EXPECT_TRUE(strip->sendModule()->isShaded());
}

// View 1 is the short strip, 343 high, with the large meters and no pan dial; view 0 is the tall
// one, 496 high, with the small meters. Going there and back shows that each switch undoes the
// other.
TEST_F(StripsTest, DawStripViews)
{
    DawUnit daw(page.get(), doc.get());
    daw.resize(49, 496);
    // Small and large meters share one numbering: 28 for the first side, 29 for the second.
    EXPECT_EQ(daw.smallMeter(0)->meterIndex(), 28);
    EXPECT_EQ(daw.largeMeter(1)->meterIndex(), 29);
    doc->setViewType(1);
    EXPECT_EQ(daw.height(), 343);
    EXPECT_EQ(daw.muteButton()->pos(), QPoint(4, 160));
    EXPECT_EQ(daw.fader()->pos(), QPoint(32, 149));
    EXPECT_EQ(daw.nameLabel()->pos(), QPoint(1, 331));
    EXPECT_TRUE(daw.panDial()->isHidden());
    EXPECT_FALSE(daw.largeMeter(0)->isHidden());
    EXPECT_TRUE(daw.smallMeter(0)->isHidden());
    doc->setViewType(0);
    EXPECT_EQ(daw.height(), 496);
    EXPECT_EQ(daw.soloButton()->pos(), QPoint(4, 337));
    EXPECT_FALSE(daw.panDial()->isHidden());
    EXPECT_TRUE(daw.largeMeter(0)->isHidden());
    EXPECT_EQ(daw.nameLabel()->text(), "DAW");
}

// Mode 1 makes the dials linear, mode 0 circular. The pan dial and the dial inside the send module
// follow the document without being rebuilt.
TEST_F(StripsTest, KnobAndSliderModesFollowTheDocument)
{
    DoDevaz* strip = inputStrip(1);
    doc->setKnobMouseControl(1);
    EXPECT_EQ(strip->panDial()->dial()->mouseMode(), CDial::kLinear);
    EXPECT_EQ(strip->sendModule()->dial()->dial()->mouseMode(), CDial::kLinear);
    doc->setKnobMouseControl(0);
    EXPECT_EQ(strip->panDial()->dial()->mouseMode(), CDial::kCircular);
}

TEST_F(StripsTest, AnalogStripsHaveTheirSwitchesAndPhantomPower)
{
    // Phantom power is switched in pairs, so its channel is the pair's number: the strip at
    // position 2 belongs to pair 1, inputs 3 and 4.
    mem.preset(81, 1, 1);  // +48 V on inputs 3/4
    DoDevaz* analog = inputStrip(2);
    DoDevaz* adat = inputStrip(9);
    zqtest::processPosted();
    ASSERT_NE(analog->hpfButton(), nullptr);
    EXPECT_EQ(analog->hpfButton()->prmId(), 3);
    EXPECT_EQ(analog->phaseButton()->prmId(), 2);
    EXPECT_EQ(analog->phaseButton()->channel(), 2);
    ASSERT_NE(analog->p48vModule(), nullptr);
    EXPECT_TRUE(analog->p48vModule()->isOn());
    // Strips other than the analog ones return null here, so a caller has to check before using
    // these controls.
    EXPECT_EQ(adat->hpfButton(), nullptr);
    EXPECT_EQ(adat->p48vModule(), nullptr);
}

}  // namespace
