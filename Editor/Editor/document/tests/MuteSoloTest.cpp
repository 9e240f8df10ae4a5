// Solo built from the mute switches: strips' mute and solo buttons clicked
// as a user would, with the modifier gestures, on a memory that keeps linked
// pairs together as the library does.
#include "DocumentFixture.h"
#include "FakeMemAPI.h"
#include "MuteSolo.h"
#include "SetupData.h"
#include "SimpleToggleButtonController.h"
#include "TestApp.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <map>
#include <memory>
#include <string>

namespace {

using zqtest::FakeMemAPI;

// A solo or send-on switch written on a paired channel reaches the partner
// channel too, as the library's channel link does.
class LinkedMem : public FakeMemAPI {
public:
    // Stores the value first, then copies what was stored to the partner if the write succeeded
    // and parameter 0 marks the channel as paired. Flipping the lowest bit finds the partner: 2
    // gives 3 and 3 gives 2. The copy goes through deviceChange, because calling this method again
    // for a linked partner would bounce between the two channels without end.
    HRESULT SetPrm(uint16_t prmId, uint16_t channel, uint32_t value, uint16_t index, uint16_t flags,
                   bool send) override
    {
        const HRESULT r = FakeMemAPI::SetPrm(prmId, channel, value, index, flags, send);
        if (r >= 0 && prmId >= 7 && prmId <= 14 && channel < 28 && this->value(0, channel) != 0)
            deviceChange(prmId, channel ^ 1, this->value(prmId, channel));
        return r;
    }
};

// Ids for mix 0; the mix number is added for the others, so mute on mix 2 is 13 and its DAW
// counterpart 31. A mute switch holds 1 while the strip sounds and 0 while it is muted.
constexpr uint16_t kSolo = 7, kMute = 11, kDawSolo = 25, kDawMute = 29;

// Starts each test from a known memory and makes strip buttons on demand. Tests change the
// starting state with preset, act through clicks, and then read the switches back from the memory.
class MuteSoloTest : public zqtest::DocumentTest<LinkedMem> {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        // Every strip of every mix sounding, nothing soloed, no pairs.
        for (int row = 0; row < 4; ++row) {
            for (uint16_t ch = 0; ch < 28; ++ch) {
                mem.preset(static_cast<uint16_t>(kMute + row), ch, 1);
                mem.preset(static_cast<uint16_t>(kSolo + row), ch, 0);
            }
            mem.preset(static_cast<uint16_t>(kDawMute + row), 0, 1);
            mem.preset(static_cast<uint16_t>(kDawSolo + row), 0, 0);
        }
        layout(0, 0);  // 24 strips
    }
    void TearDown() override
    {
        // The buttons sit on the page and point into the memory, and their handlers point to the
        // document's mute/solo, so they go before the base class takes the fixture down.
        buttons.clear();
        DocumentTest::TearDown();
    }

    // Marks both channels, because LinkedMem looks only at the flag of the channel being written.
    // Either strip of the pair may be given.
    void link(int strip)
    {
        mem.preset(0, static_cast<uint16_t>(SetupData::prmChFromChNum(strip)), 1);
        mem.preset(0, static_cast<uint16_t>(SetupData::prmChFromChNum(strip ^ 1)), 1);
    }
    void setMix(int mix)
    {
        doc->setOutputChannel(mix);
        // Existing buttons are bound to the ids of the previous mix; strip() makes new ones for
        // the new mix.
        buttons.clear();
    }

    // (id, channel) of a strip's switch on a row.
    static std::pair<uint16_t, uint16_t> at(uint16_t ch, uint16_t daw, int strip, int row)
    {
        // Strips 28 and 29 share one DAW switch on channel 0, so they always read alike. Input
        // strips go through the device order: strip 16 on row 0 has its mute at id 11, channel 18.
        if (strip >= 28)
            return {static_cast<uint16_t>(daw + row), 0};
        return {static_cast<uint16_t>(ch + row), static_cast<uint16_t>(SetupData::prmChFromChNum(strip))};
    }
    uint32_t muteOf(int strip, int row) const
    {
        const auto a = at(kMute, kDawMute, strip, row);
        return mem.value(a.first, a.second);
    }
    uint32_t soloOf(int strip, int row) const
    {
        const auto a = at(kSolo, kDawSolo, strip, row);
        return mem.value(a.first, a.second);
    }
    void setMute(int strip, int row, uint32_t v)
    {
        const auto a = at(kMute, kDawMute, strip, row);
        mem.preset(a.first, a.second, v);
    }
    // The mute switches of a row, strips 0..29.
    std::vector<uint32_t> mutes(int row) const
    {
        std::vector<uint32_t> out;
        for (int s = 0; s < 30; ++s)
            out.push_back(muteOf(s, row));
        return out;
    }

    // A strip's mute and solo buttons for the edited mix, wired as a strip
    // wires them.
    struct Buttons {
        std::unique_ptr<SimpleToggleButtonController> mute, solo;
    };
    // Makes the two buttons on first use and returns the same ones afterwards, so a button keeps
    // its on/off state between clicks in a test.
    Buttons& strip(int s)
    {
        Buttons& b = buttons[s];
        if (b.mute)
            return b;
        const int row = doc->outputChannel();
        b.mute = std::make_unique<SimpleToggleButtonController>(page.get(), QPoint(0, 0), ":/images/zq_btn_mute.png",
                                                                 false);
        b.solo = std::make_unique<SimpleToggleButtonController>(page.get(), QPoint(0, 30), ":/images/zq_btn_solo.png",
                                                                 false);
        // The mute button is lit when its switch is 0. The handler below therefore passes !on,
        // which is the value the switch should take.
        b.mute->setInvertMode(true);
        const auto m = at(kMute, kDawMute, s, row);
        const auto so = at(kSolo, kDawSolo, s, row);
        b.mute->setIDs(m.first, m.second, &mem);
        b.solo->setIDs(so.first, so.second, &mem);
        MuteSolo* ms = doc->muteSolo();
        SimpleToggleButtonController* solo = b.solo.get();
        QObject::connect(b.mute.get(), &ToggleButtonController::toggled, [ms, s](bool on) { ms->mute(s, !on); });
        // The button is handed over as well, since a gesture such as Control+Alt must be able to
        // set the clicked button back.
        QObject::connect(solo, &ToggleButtonController::toggled, [ms, s, solo](bool on) { ms->solo(s, on, solo); });
        return b;
    }
    // A click toggles what the button currently shows, so pending updates are delivered first; a
    // stale button would toggle the wrong way. The modifiers are cleared right after the press to
    // keep them out of the next click, and the last step delivers updates that the click itself
    // posted.
    void press(SimpleToggleButtonController* b, Qt::KeyboardModifiers mods)
    {
        zqtest::processPosted();  // the button shows the memory
        input->setModifiers(mods);
        zqtest::mousePress(b, {5, 5});
        input->setModifiers(Qt::NoModifier);
        zqtest::processPosted();
    }
    void clickMute(int s, Qt::KeyboardModifiers mods = Qt::NoModifier) { press(strip(s).mute.get(), mods); }
    void clickSolo(int s, Qt::KeyboardModifiers mods = Qt::NoModifier) { press(strip(s).solo.get(), mods); }

    std::map<int, Buttons> buttons;
};

TEST_F(MuteSoloTest, SoloMutesEveryOtherStripButItsPartnerAndRestoresExactly)
{
    setMix(1);
    link(2);
    // Some strips start muted, so that a release which merely unmuted everything would fail the
    // comparison with before.
    setMute(5, 1, 0);
    setMute(28, 1, 0);
    setMute(10, 0, 0);
    const std::vector<uint32_t> before = mutes(1);
    const std::vector<uint32_t> otherMix = mutes(0);

    clickSolo(3);
    EXPECT_EQ(soloOf(3, 1), 1u);
    EXPECT_EQ(soloOf(2, 1), 1u) << "the pair solos together";
    for (int s = 0; s < 30; ++s) {
        SCOPED_TRACE(s);
        // Layout 0 shows strips 0 to 23, so the S/PDIF strips 24 to 27 must keep their mutes.
        if (s == 2 || s == 3 || (s >= 24 && s <= 27))
            EXPECT_EQ(muteOf(s, 1), before[s]) << "soloed pair or strip not in this layout";
        else
            EXPECT_EQ(muteOf(s, 1), 0u);
    }
    EXPECT_EQ(mutes(0), otherMix);
    // The saved state is the switch from before the solo: strip 5 was already muted, strip 6 was
    // sounding.
    EXPECT_EQ(doc->muteSolo()->getMuteState(5, 1), 0);
    EXPECT_EQ(doc->muteSolo()->getMuteState(6, 1), 1);

    clickSolo(3);
    EXPECT_EQ(soloOf(3, 1), 0u);
    EXPECT_EQ(soloOf(2, 1), 0u);
    EXPECT_EQ(mutes(1), before);
    // -1 means nothing is saved, which must hold again once the last solo has gone.
    for (int s = 0; s < 30; ++s)
        EXPECT_EQ(doc->muteSolo()->getMuteState(s, 1), -1) << s;
}

TEST_F(MuteSoloTest, TwoSolosReleasedOneByOne)
{
    // Strip 9 is muted beforehand and must still be muted after both solos end.
    setMute(9, 0, 0);
    const std::vector<uint32_t> before = mutes(0);
    clickSolo(4);
    clickSolo(6);
    EXPECT_EQ(muteOf(4, 0), 1u);
    EXPECT_EQ(muteOf(6, 0), 1u);
    EXPECT_EQ(muteOf(5, 0), 0u);

    clickSolo(6);
    EXPECT_EQ(soloOf(6, 0), 0u);
    EXPECT_EQ(muteOf(6, 0), 0u) << "released while another solo stays: muted";
    EXPECT_EQ(muteOf(4, 0), 1u);

    clickSolo(4);
    EXPECT_EQ(mutes(0), before);
}

TEST_F(MuteSoloTest, UnmutingDuringASoloJoinsItAndMutingTheLastSoloEndsIt)
{
    setMute(12, 0, 0);
    const std::vector<uint32_t> before = mutes(0);
    clickSolo(4);
    ASSERT_EQ(muteOf(7, 0), 0u);
    clickMute(7);  // unmute
    EXPECT_EQ(muteOf(7, 0), 1u);
    EXPECT_EQ(soloOf(7, 0), 1u);

    clickMute(7);  // mute it again: leaves the solo, strip 4 still solo
    EXPECT_EQ(soloOf(7, 0), 0u);
    EXPECT_EQ(muteOf(7, 0), 0u);
    EXPECT_EQ(muteOf(4, 0), 1u);

    clickMute(4);  // muting the last solo puts the others back
    EXPECT_EQ(soloOf(4, 0), 0u);
    EXPECT_EQ(muteOf(4, 0), 0u);
    for (int s = 0; s < 30; ++s) {
        // Strip 4 is left out because the user muted it explicitly: it stays at 0 although it
        // sounded before the solo.
        if (s == 4)
            continue;
        EXPECT_EQ(muteOf(s, 0), before[s]) << s;
    }
}

TEST_F(MuteSoloTest, AltSolosAndMutesOnAllFourMixes)
{
    // Only mix 2 has strip 0 muted, which shows that each mix saves and restores its own row.
    setMute(0, 2, 0);
    clickSolo(5, Qt::AltModifier);
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(soloOf(5, row), 1u);
        EXPECT_EQ(muteOf(5, row), 1u);
        EXPECT_EQ(muteOf(6, row), 0u);
        EXPECT_EQ(muteOf(28, row), 0u);
    }
    EXPECT_EQ(doc->muteSolo()->getMuteState(0, 2), 0);
    EXPECT_EQ(doc->muteSolo()->getMuteState(0, 3), 1);

    clickSolo(5, Qt::AltModifier);
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(soloOf(5, row), 0u) << row;
        EXPECT_EQ(muteOf(6, row), 1u) << row;
    }
    EXPECT_EQ(muteOf(0, 2), 0u);

    clickMute(9, Qt::AltModifier);
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(muteOf(9, row), 0u) << row;
}

TEST_F(MuteSoloTest, ControlAltOnAnySoloButtonClearsEverySolo)
{
    setMute(11, 3, 0);
    const std::vector<uint32_t> before[4] = {mutes(0), mutes(1), mutes(2), mutes(3)};
    clickSolo(5, Qt::AltModifier);
    // Strip 9 is soloed on mix 0 alone, on top of strip 5 on all four, so the clearing has to cope
    // with mixes that differ.
    clickSolo(9);
    ASSERT_EQ(soloOf(9, 0), 1u);

    // Strip 1 is not soloed itself; the gesture works from a button that has no solo to release.
    clickSolo(1, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(strip(1).solo->isOn()) << "the clicked button goes back off";
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        for (int s = 0; s < 30; ++s)
            EXPECT_EQ(soloOf(s, row), 0u) << s;
        EXPECT_EQ(mutes(row), before[row]);
    }
}

TEST_F(MuteSoloTest, ShiftControlActsOnEveryChannelOfTheMix)
{
    setMix(2);
    setMute(3, 2, 0);
    // Forgets earlier calls so that the search below sees only the writes this click causes.
    mem.clearCalls();
    clickMute(6, Qt::ShiftModifier | Qt::ControlModifier);
    for (uint16_t ch = 0; ch < 28; ++ch)
        EXPECT_EQ(mem.value(13, ch), 0u) << ch;
    EXPECT_EQ(mem.value(31, 0), 0u) << "the DAW return too";
    EXPECT_EQ(mem.value(11, 0), 1u) << "other mixes untouched";
    bool allCh = false;
    // Looks for one write addressed to all channels, which the values checked above could not tell
    // from 28 separate writes.
    for (const zqtest::MemCall& c : mem.writes())
        allCh = allCh || (c.op == "SetPrmAllCh" && c.prmId == 13 && c.value == 0);
    EXPECT_TRUE(allCh);

    // The strips are all muted at this point, so soloing them must also raise their mute switches
    // to 1.
    clickSolo(6, Qt::ShiftModifier | Qt::ControlModifier);
    for (uint16_t ch = 0; ch < 28; ++ch) {
        EXPECT_EQ(mem.value(9, ch), 1u) << ch;
        EXPECT_EQ(mem.value(13, ch), 1u) << ch;
    }
    EXPECT_EQ(mem.value(27, 0), 1u);

    clickSolo(6, Qt::ShiftModifier | Qt::ControlModifier);
    for (uint16_t ch = 0; ch < 28; ++ch) {
        EXPECT_EQ(mem.value(9, ch), 0u) << ch;
        // The earlier click had muted the whole mix, so 0 is the state to return to.
        EXPECT_EQ(mem.value(13, ch), 0u) << "the mutes from before the solo come back";
    }
}

TEST_F(MuteSoloTest, ALayoutWithoutAdatBLeavesThoseStripsAlone)
{
    // At rate class 0 this gives 8 strips on port A and 2 on port B, hence layout 1, where strips
    // 26 and 27 take the positions after ADAT A.
    layout(0, 1);  // port B in S/PDIF
    ASSERT_EQ(doc->layoutKind(), 1u);
    clickSolo(0);
    for (int s = 16; s < 24; ++s)
        EXPECT_EQ(muteOf(s, 0), 1u) << s;
    for (int s : {1, 15, 26, 27, 28})
        EXPECT_EQ(muteOf(s, 0), 0u) << s;
    EXPECT_EQ(doc->muteSolo()->getMuteState(16, 0), 1) << "saved all the same";
}

TEST_F(MuteSoloTest, MuteStatusBlockRoundTrip)
{
    setMix(1);
    setMute(2, 1, 0);
    clickSolo(0);
    // The block is a new array that the caller must delete, hence the owning pointer.
    std::unique_ptr<unsigned char[]> block(doc->muteSolo()->getMuteStatus());
    // Four mixes of 30 strips each, row by row: strip 2 of mix 1 is at 30 + 2. The byte 255 stands
    // for -1, nothing saved.
    ASSERT_EQ(MuteSolo::muteStatusBuffSize(), 120);
    EXPECT_EQ(block[0], 255) << "row 0 holds nothing";
    EXPECT_EQ(block[30 + 2], 0);
    EXPECT_EQ(block[30 + 3], 1);
    QByteArray appended;
    doc->muteSolo()->getMuteStatus(appended);
    EXPECT_EQ(appended, QByteArray(reinterpret_cast<const char*>(block.get()), 120));

    // A second object on the same document starts without the saved rows, so matching values can
    // only have come from the block.
    MuteSolo other(doc.get());
    other.replaceMuteStatus(block.get());
    for (int row = 0; row < 4; ++row)
        for (int s = 0; s < 30; ++s)
            EXPECT_EQ(other.getMuteState(s, row), doc->muteSolo()->getMuteState(s, row)) << row << "/" << s;
    EXPECT_EQ(other.getMuteState(0, 0), -1);
    // Strip 30 and mix 4 lie just past the ends of the block and must read as nothing saved.
    EXPECT_EQ(other.getMuteState(30, 1), -1);
    EXPECT_EQ(other.getMuteState(0, 4), -1);
}

TEST_F(MuteSoloTest, SceneRecallMakesTheMutesFollowTheSolos)
{
    // A scene whose mix 1 solos strip 4 and which saved strip 8 muted.
    std::vector<unsigned char> block(120, 0xFF);
    for (int s = 0; s < 30; ++s)
        block[30 + s] = s == 8 ? 0 : 1;
    // Id 8 is the solo switch of mix 1. Presetting it stands for the scene's own values arriving
    // in the memory, with the mutes not yet adjusted.
    mem.preset(8, 4, 1);
    MuteSolo* ms = doc->muteSolo();
    ms->replaceMuteStatus(block.data());
    // The flag says that the scene brought a mute block, so the recall must keep it instead of
    // saving the present mutes over it.
    ms->setMuteStatusFlag(true);
    ms->slotSceneRecall();
    EXPECT_EQ(muteOf(4, 1), 1u);
    EXPECT_EQ(muteOf(5, 1), 0u);
    EXPECT_EQ(muteOf(28, 1), 0u);
    EXPECT_EQ(ms->getMuteState(8, 1), 0) << "the scene's saved mutes are kept";
    EXPECT_EQ(muteOf(5, 0), 1u) << "a mix without solo keeps its mutes";

    // Without a block the present mutes become the saved state.
    mem.preset(8, 4, 0);
    // The first recall left strip 5 muted. With the flag off that 0 is what gets saved and put
    // back, so the strip stays at 0 rather than taking the block's 1, and the row is then emptied.
    ms->setMuteStatusFlag(false);
    ms->slotSceneRecall();
    EXPECT_EQ(muteOf(5, 1), 0u) << "no solo: the saved row is put back";
    EXPECT_EQ(ms->getMuteState(5, 1), -1);
}

TEST(MuteSoloUnbound, WithoutAMemoryNothingHappens)
{
    zqtest::ensureApp();
    // A null instance gives the document no memory to bind. The calls below must return without
    // using one, and nothing may be recorded as saved.
    SetupData doc(nullptr, static_cast<IUnknown*>(nullptr));
    MuteSolo ms(&doc);
    ms.mute(3, 0);
    ms.solo(3, 1, nullptr);
    ms.updateMuteSolo(MuteSolo::UPDATE_REFRESH, true);
    ms.saveMuteState(0);
    EXPECT_EQ(ms.getMuteState(3, 0), -1);
}

}  // namespace
