// The editor's control inventory, greying, highlighting, the hand-over of
// parameter-memory changes to the idle tick, the spot-data confirm and a
// full render to PNG.
#include "CSEditorFixture.h"
#include "SpotFolder.h"
#include "StripLabelCheck.h"

#include "ZQ_DoDevaz/FBLD.h"

#include "ItemTable.h"
#include "ThreadRule.h"

#include <cairo.h>

#include <sys/stat.h>

#include <functional>
#include <thread>

namespace {

// Tests the editor as a whole: which controls it creates and where, and how one change spreads to
// the others through greying, highlighting and locking. Tests enter by the calls a host or a
// control would make, then look up controls by tag and check their state. Parameter changes take
// effect at once, whereas device changes wait in a queue for the idle tick. The spot-data tests
// put a scripted manager between the dialog and the effect, and the last ones judge the drawn
// pixels.
class StereoEditor : public CSEditorTest {};

// The mono flag has to travel through the base constructor, because the editor is created and
// opened there.
class MonoEditor : public CSEditorTest {
protected:
    MonoEditor() : CSEditorTest(true) {}
};

// Tag and hover flag together identify a control: a small dial and its guide share a tag and
// differ in the flag. The rectangle is left, top, right, bottom.
struct Expect {
    long tag;
    bool hover;
    YRect rect;
};

// The attack parameter appears twice with the same rectangle, because a closed guide has exactly
// the size of its small dial. The level meters are not listed; their tags are also parameter
// numbers, so they are looked up by type.
const Expect kInventory[] = {
    {kCS_Tag_CompCover, false, {27, 57, 236, 233}},
    {kDD_Knee, false, {29, 136, 146, 149}},
    {kDD_Attack, false, {83, 65, 96, 78}},
    {kDD_SideChainQ, false, {83, 179, 96, 192}},
    {kDD_Drive, false, {174, 163, 230, 219}},
    {kDD_Attack, true, {83, 65, 96, 78}},  // guide, closed
    {kCS_Tag_EqCover, false, {283, 138, 533, 217}},
    {kCS_Tag_TotalGainCover, false, {283, 218, 533, 239}},
    {kDD_TotalGain, false, {474, 223, 487, 236}},
    {kDD_LowGain, false, {300, 189, 313, 202}},
    {kCS_Tag_LedLow, false, {283, 138, 309, 151}},
    {kCS_Tag_LedMid, false, {370, 138, 393, 151}},
    {kCS_Tag_LedHigh, false, {457, 138, 484, 151}},
    {kCS_Tag_MeterCover, false, {501, 58, 510, 132}},
    {kDD_CompBypass, false, {5, 265, 76, 302}},
    {kDD_EqBypass, false, {484, 265, 555, 302}},
    {kDD_Morph, false, {198, 214, 362, 306}},
    {kCS_Tag_CompGraph, false, {156, 57, 236, 132}},
    {kCS_Tag_EqGraph, false, {285, 57, 496, 132}},
    {kCS_Tag_FBLDButton, false, {314, 6, 531, 27}},
    {kCS_Tag_FileDialog, true, {311, 37, 543, 306}},
    {kCS_Tag_AboutOpen, false, {32, 10, 226, 27}},
    {kCS_Tag_About, true, {0, 0, 560, 315}},
    {kCS_Tag_AboutClose, true, {0, 0, 560, 315}},
    {kCS_Tag_MorphBack, true, {0, 0, 560, 315}},
    {kCS_Tag_NotAvailable, true, {0, 0, 560, 315}},
};

// Meter tags such as 1 and 2 are also the numbers of parameters, so a search by tag alone could
// find a dial. The type check tells them apart; the answer is null if no meter has the tag.
YControl* Meter(YChannel_StripEditor& e, long tag)
{
    for (YControl* c : e.GetAllControls())
        if (dynamic_cast<YHMX_AnimVuMeter*>(c) && c->GetTag() == tag)
            return c;
    return nullptr;
}

}  // namespace

TEST_F(StereoEditor, OpenCreatesEveryControlAtItsPlaceWithItsImages)
{
    EXPECT_STREQ("fbcs_bak.png", editor->GetBackgroundName());
    for (const Expect& x : kInventory) {
        YControl* c = editor->FindControl(x.tag, x.hover);
        ASSERT_NE(nullptr, c) << "tag " << x.tag << (x.hover ? " (hover)" : "");
        EXPECT_EQ(x.rect, RectOf(c)) << "tag " << x.tag;
        // Ordinary controls must be shown and hover controls hidden. The four covers count as
        // shown whatever their real state, because they are ordinary controls that appear only
        // when their section is greyed or a meter is missing.
        EXPECT_EQ(!x.hover, c->IsShow() || x.tag == kCS_Tag_CompCover || x.tag == kCS_Tag_EqCover ||
                                x.tag == kCS_Tag_TotalGainCover || x.tag == kCS_Tag_MeterCover)
            << "hover controls start hidden; tag " << x.tag;
    }
    // Every tag from 30000 to 30015.
    for (long tag = kCS_Tag_AboutClose; tag <= kCS_Tag_NotAvailable; ++tag)
        EXPECT_TRUE(editor->FindControl(tag, false) || editor->FindControl(tag, true)) << tag;
    // Parameters 5, 6 and 21 have no control; every other parameter has its dial or switch.
    for (long p : {5L, 6L, 21L})
        EXPECT_EQ(nullptr, editor->FindControl(p)) << p;
    for (long p = 0; p <= 20; ++p) {
        if (p != 5 && p != 6) {
            EXPECT_NE(nullptr, editor->FindControl(p)) << p;
        }
    }
    // Each guided parameter: a small dial, a guide, an editable and a guide text.
    for (long p : {1L, 2L, 3L, 7L, 8L, 9L, 10L, 11L, 12L, 13L, 14L, 15L, 16L, 17L}) {
        // This one stops the test on failure, since the next line uses the guide.
        ASSERT_NE(nullptr, editor->FindGuide(p)) << p;
        // The guide must point to the very dial that is found by the same number, or the pair
        // would not work on the same control.
        EXPECT_EQ(editor->FindDial(p), editor->FindGuide(p)->GetLowerDial()) << p;
        EXPECT_NE(nullptr, editor->FindText(p)) << p;
        EXPECT_NE(nullptr, editor->FindText(p, true)) << p;
    }
    EXPECT_EQ(nullptr, editor->FindText(kDD_Drive, true)) << "the drive text is editable only";
    EXPECT_EQ((YRect{504, 59, 509, 131}), RectOf(Meter(*editor, 1)));
    EXPECT_TRUE(Meter(*editor, 2)->IsShow());
    EXPECT_FALSE(editor->FindControl(kCS_Tag_MeterCover)->IsShow());
}

TEST_F(MonoEditor, ShowsOneLevelMeterOnTheRightAndCoversTheLeft)
{
    EXPECT_STREQ("MONO_fbcs_bak.png", editor->GetBackgroundName());
    // In stereo this meter starts at 504. In mono it stands 8 pixels further right at 512, and the
    // cover hides the place it left.
    EXPECT_EQ((YRect{512, 59, 517, 131}), RectOf(Meter(*editor, 1)));
    EXPECT_FALSE(Meter(*editor, 2)->IsShow());
    EXPECT_TRUE(editor->FindControl(kCS_Tag_MeterCover)->IsShow());
    EXPECT_NE(nullptr, editor->FindControl(kCS_Tag_FileDialog, true));
}

TEST_F(StereoEditor, CompressorBypassGreysItsSectionButSparesDrive)
{
    // The change goes through the editor's own parameter call, and the greying is expected at
    // once, without an idle tick in between.
    Set(kDD_CompBypass, 1.0f);
    EXPECT_TRUE(editor->FindControl(kCS_Tag_CompCover)->IsShow());
    EXPECT_TRUE(editor->GetDriveDial()->GetCanvasEnabled());
    EXPECT_TRUE(editor->GetDriveDial()->GetMouseEnabled());
    // These are the numbers of the compressor's small dials. Both flags are checked because a dial
    // that is only drawn grey could still be turned with the mouse.
    for (long p : {1L, 2L, 3L, 7L, 8L, 9L}) {
        EXPECT_FALSE(editor->FindDial(p)->GetCanvasEnabled()) << p;
        EXPECT_FALSE(editor->FindDial(p)->GetMouseEnabled()) << p;
        EXPECT_FALSE(editor->FindText(p)->GetCanvasEnabled()) << p;
    }
    EXPECT_FALSE(editor->FindText(kDD_Drive)->GetCanvasEnabled()) << "the drive text greys with the section";
    EXPECT_FALSE(editor->GetKneeSwitch()->GetCanvasEnabled());
    EXPECT_FALSE(Meter(*editor, 0)->GetCanvasEnabled());
    EXPECT_FALSE(editor->FindControl(kCS_Tag_CompGraph)->GetCanvasEnabled());
    // The equaliser and Total Gain stay.
    EXPECT_TRUE(editor->FindDial(kDD_MidGain)->GetCanvasEnabled());
    EXPECT_TRUE(editor->FindDial(kDD_TotalGain)->GetCanvasEnabled());
    EXPECT_TRUE(Meter(*editor, 1)->GetCanvasEnabled());

    // Lifting the bypass must undo both the cover and the two flags, or the section would stay
    // dead after one use.
    Set(kDD_CompBypass, 0.0f);
    EXPECT_FALSE(editor->FindControl(kCS_Tag_CompCover)->IsShow());
    EXPECT_TRUE(editor->FindDial(kDD_Attack)->GetCanvasEnabled());
    EXPECT_TRUE(editor->FindDial(kDD_Attack)->GetMouseEnabled());
}

TEST_F(StereoEditor, BothBypassesGreyTotalGainAndTheLevelMeters)
{
    // Equaliser bypass is set alone first, to show that a single bypass greys its own section but
    // not what the two sections share.
    Set(kDD_EqBypass, 1.0f);
    EXPECT_TRUE(editor->FindDial(kDD_TotalGain)->GetCanvasEnabled()) << "one bypass spares Total Gain";
    EXPECT_FALSE(editor->FindDial(kDD_MidGain)->GetCanvasEnabled());
    EXPECT_FALSE(editor->FindControl(kCS_Tag_LedMid)->IsShow());
    EXPECT_FALSE(editor->GetEqGraph()->GetCanvasEnabled());
    // -1 means that no band is selected; 0 is a value of its own and stands for all bands.
    EXPECT_EQ(-1, editor->GetEqGraph()->GetSelectBand());
    Set(kDD_CompBypass, 1.0f);
    EXPECT_TRUE(editor->FindControl(kCS_Tag_TotalGainCover)->IsShow());
    EXPECT_FALSE(editor->FindDial(kDD_TotalGain)->GetCanvasEnabled());
    EXPECT_FALSE(editor->FindText(kDD_TotalGain)->GetCanvasEnabled());
    EXPECT_FALSE(Meter(*editor, 1)->GetCanvasEnabled());
    EXPECT_FALSE(Meter(*editor, 2)->GetCanvasEnabled());
    // The compressor is still bypassed at this point, so one active section is enough to bring
    // Total Gain and the level meters back.
    Set(kDD_EqBypass, 0.0f);
    EXPECT_FALSE(editor->FindControl(kCS_Tag_TotalGainCover)->IsShow());
    EXPECT_TRUE(editor->FindDial(kDD_TotalGain)->GetCanvasEnabled());
    EXPECT_TRUE(Meter(*editor, 1)->GetCanvasEnabled());
}

TEST_F(StereoEditor, MidBandHighlightsItsThreeParametersItsLedAndGraphBand)
{
    // The band is selected before the highlight call, because that call is given only the graph
    // and no band number. 2 is the middle band.
    editor->GetEqGraph()->SetSelectBand(2);
    editor->MessageHighLight(editor->GetEqGraph(), true);
    for (long p : {kDD_MidFreq, kDD_MidGain, kDD_MidQ}) {
        EXPECT_TRUE(editor->FindDial(p)->IsHighLight()) << p;
        EXPECT_TRUE(editor->FindText(p)->IsHighLight()) << p;
    }
    // One parameter from each neighbouring band and the shared gain stay dark, which shows that
    // the highlight stops at the chosen band.
    for (long p : {kDD_LowFreq, kDD_HighGain, kDD_TotalGain})
        EXPECT_FALSE(editor->FindDial(p)->IsHighLight()) << p;
    // An LED has no highlight flag here; it counts as lit when its value is at least 0.5.
    EXPECT_GE(editor->FindControl(kCS_Tag_LedMid)->GetValue(), 0.5f);
    EXPECT_LT(editor->FindControl(kCS_Tag_LedLow)->GetValue(), 0.5f);
    EXPECT_EQ(2, editor->GetEqGraph()->GetSelectBand());

    editor->MessageHighLight(editor->GetEqGraph(), false);
    EXPECT_FALSE(editor->FindDial(kDD_MidQ)->IsHighLight());
    EXPECT_LT(editor->FindControl(kCS_Tag_LedMid)->GetValue(), 0.5f);
    // Ending the highlight also drops the band selection, so the graph goes back to none and not
    // to the band chosen above.
    EXPECT_EQ(-1, editor->GetEqGraph()->GetSelectBand());
}

TEST_F(StereoEditor, MorphHighlightCoversEveryMorphedParameterButNotDrive)
{
    editor->ChangeHighLight(kDD_Morph, true);
    EXPECT_TRUE(editor->GetMorphDial()->IsHighLight());
    EXPECT_TRUE(editor->FindControl(kCS_Tag_MorphBack, true)->IsShow());
    EXPECT_TRUE(editor->GetKneeSwitch()->IsHighLight());
    // The range also holds numbers without such a dial. The lookup gives null for those and the
    // loop passes over them.
    for (long p = kDD_Attack; p <= kDD_TotalGain; ++p) {
        if (YHMX_EditDialImp* d = editor->FindDial(p)) {
            EXPECT_TRUE(d->IsHighLight()) << p;
        }
    }
    EXPECT_FALSE(editor->GetDriveDial()->IsHighLight());
    EXPECT_FALSE(editor->FindText(kDD_Drive)->IsHighLight());
    EXPECT_EQ(0, editor->GetEqGraph()->GetSelectBand()) << "all bands";
    editor->ChangeHighLight(kDD_Morph, false);
    EXPECT_FALSE(editor->FindControl(kCS_Tag_MorphBack, true)->IsShow());
    EXPECT_FALSE(editor->FindDial(kDD_Attack)->IsHighLight());
}

TEST_F(StereoEditor, DeviceChangeFromAnotherThreadWaitsForTheIdleTick)
{
    const QRP_DeviceParameterChange change{MorphSystemName, 0, 0, nullptr};
    std::thread notifier([&] { EXPECT_TRUE(editor->SetEditorProperty(kQRP_EditorProperty_DeviceParameterChange, &change)); });
    // The thread is joined before the count is read, so the change is certain to be in the queue
    // and the two threads never look at it together.
    notifier.join();
    EXPECT_EQ(1u, editor->PendingDeviceChanges()) << "nothing of the editor's state is touched off its thread";
    // A notification without data is refused, and the count of zero after the tick shows that
    // nothing was left behind.
    EXPECT_FALSE(editor->SetEditorProperty(kQRP_EditorProperty_DeviceParameterChange, nullptr));
    Idle(2000);
    EXPECT_EQ(0u, editor->PendingDeviceChanges());
}

#if defined(ZQ_THREAD_CHECKS)
// Everything but the device-change hand-over belongs to the main thread: a
// call from elsewhere stops the program and names the entry.
TEST_F(StereoEditor, EntriesOffTheMainThreadAbort)
{
    // In this style the test program is started again for each death check and does not simply
    // fork, which matters because the checked statement starts a thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The checks compare the caller with the thread bound here, so the binding must come before
    // the cases run.
    zq::mainThreadRole().bindToCurrent();
    const struct {
        const char* entry;
        std::function<void()> call;
    } cases[] = {
        {"DoMouseDown", [&] { Down({202, 191}); }},
        {"UpdateControlValue", [&] { Idle(2000); }},  // the idle tick's first call
        {"SetParameter", [&] { editor->SetParameter(kDD_Drive, 0.5f); }},
        {"SetEditorProperty", [&] { editor->SetEditorProperty(kChannelStrip_EditorProperty_EndSetChunk, nullptr); }},
    };
    // Each call runs and dies in a child process, so the editor of this process stays intact and
    // the loop can go on. The text must name the entry, so stopping for some other reason does not
    // pass.
    for (const auto& c : cases)
        EXPECT_DEATH(std::thread(c.call).join(), std::string("thread rule broken: ") + c.entry + " called off the main thread")
            << c.entry;
}
#endif

TEST_F(StereoEditor, HeldKeyLocksOutTheMouseUntilReleased)
{
    const YPoint drive = {202, 191};
    // A click on the drive dial comes first, so that the step key below goes to it.
    Down(drive);
    Up(drive);
    YLinuxEventImp imp(&wrapper.view);
    YEvent e(&imp);
    ASSERT_TRUE(editor->DoKeyDown(&e, 0, 0, kQRP_KeyUp, now)) << "the drive dial takes the step key";
    EXPECT_TRUE(editor->IsKeyCaptured());
    const float morph = storage().GetNormalizedValue(kDD_Morph);
    const YPoint knob = {280, 254};
    // {280, 254} lies on the morph dial. The press and the upward drag would raise its value if
    // the held key did not block them, and the saved value is there to show that.
    EXPECT_FALSE(Down(knob));
    EXPECT_FALSE(Drag(YPoint{knob.h, knob.v - 30}));
    EXPECT_EQ(morph, storage().GetNormalizedValue(kDD_Morph)) << "ignored while the key is held";
    Up(knob);
    editor->DoKeyUp(&e, 0, 0, kQRP_KeyUp, now);
    EXPECT_FALSE(editor->IsKeyCaptured());
    EXPECT_TRUE(Down(knob));
    EXPECT_TRUE(editor->IsMouseCaptured());
    // The lock works in both directions: whichever of key and mouse came first keeps the input
    // until its release.
    EXPECT_FALSE(editor->DoKeyDown(&e, 0, 0, kQRP_KeyUp, now)) << "and keys wait for the mouse";
    Up(knob);
    EXPECT_FALSE(editor->IsMouseCaptured());
}

TEST_F(StereoEditor, AboutPictureLocksTheControlsUntilClosed)
{
    // The editor is the listener of its own controls, so sending it the button's value opens the
    // picture without a mouse click.
    editor->ListenToValueChanged(kCS_Tag_AboutOpen, 1.0f);
    EXPECT_TRUE(editor->FindControl(kCS_Tag_About, true)->IsShow());
    EXPECT_TRUE(editor->FindControl(kCS_Tag_AboutClose, true)->IsShow());
    EXPECT_FALSE(editor->GetMorphDial()->GetMouseEnabled());
    EXPECT_FALSE(editor->FindDial(kDD_Attack)->GetMouseEnabled());
    // Closing has its own tag. It must also give the mouse back to the controls that opening had
    // locked.
    editor->ListenToValueChanged(kCS_Tag_AboutClose, 1.0f);
    EXPECT_FALSE(editor->FindControl(kCS_Tag_About, true)->IsShow());
    EXPECT_TRUE(editor->GetMorphDial()->GetMouseEnabled());
}

// A manager over a spot-data folder the test writes, whose sending to the
// parameter memory answers as the test says.
class ScriptedManager : public FBLD_Manager {
public:
    explicit ScriptedManager(YChannel_StripStorage* storage) : FBLD_Manager(storage) {}
    // The name is recorded before the answer is given, so a refused attempt shows up in the list
    // as well.
    long SendMorphData(const char* name, const unsigned char*, unsigned long) override
    {
        sent.push_back(name);
        return answer;
    }
    // Accepts by default; a test that wants a refusal changes this before it confirms.
    long answer = kSendMorph_OK;
    std::vector<std::string> sent;
};

class SpotDataConfirm : public StereoEditor {
protected:
    SpotDataConfirm()
    {
        // The file must be in the folder before Collection runs, since the dialog offers what the
        // manager has listed. The editor is given the manager last, when the list is ready.
        folder.write("Warm.zbd", SpotFolder::block(100));
        manager = std::make_unique<ScriptedManager>(effect->GetChannelStripStorage());
        manager->Collection();
        editor->SetFBLDManager(manager.get());
    }
    // The manager is destroyed after this body but before the base fixture closes the editor.
    // Detaching it here keeps the editor from closing with a pointer to a manager that is gone.
    ~SpotDataConfirm() override { editor->SetFBLDManager(nullptr); }

    // Opens the dialog, picks the first file, confirms.
    bool PickAndConfirm()
    {
        editor->ListenToValueChanged(kCS_Tag_FBLDButton, 1.0f);
        YHMX_FileDialog* dialog = editor->GetFileDialog();
        EXPECT_TRUE(dialog->IsShow());
        EXPECT_FALSE(editor->GetMorphDial()->GetMouseEnabled()) << "the dialog locks every other control";
        EXPECT_TRUE(dialog->PickRow(0));
        EXPECT_TRUE(dialog->CanConfirm());
        YLinuxEventImp imp(&wrapper.view);
        YEvent e(&imp);
        // Return is sent straight to the dialog, as its OK.
        dialog->KeyDown(&e, 0, 0, kQRP_KeyReturn, now);
        // True means that the dialog has closed, which alone does not say that the file was
        // accepted; the tests check this through the effect.
        return !dialog->IsShow();
    }

    // Declared before the manager, so the folder outlives it.
    SpotFolder folder;
    std::unique_ptr<ScriptedManager> manager;
};

TEST_F(SpotDataConfirm, AcceptedFileLoadsItsSpots)
{
    ASSERT_EQ(1u, manager->GetSelectList().size());
    EXPECT_TRUE(PickAndConfirm());
    ASSERT_EQ(1u, manager->sent.size());
    // The manager passes on the file's name without its extension.
    EXPECT_EQ("Warm", manager->sent[0]);
    EXPECT_STREQ("Warm", effect->GetTableName());
    // 100 is the number the block was filled with when the file was written, so finding it here
    // shows that the file's own data reached the effect.
    EXPECT_EQ(100, effect->GetBlendPointTable(0, 0));
    EXPECT_TRUE(editor->GetMorphDial()->GetMouseEnabled());
    ASSERT_FALSE(wrapper.notified.empty());
    // The last notification carries -1, which is not the index of a single parameter.
    EXPECT_EQ(-1, wrapper.notified.back());
}

TEST_F(SpotDataConfirm, RefusedFileLeavesTheSpotsAndNameUntouched)
{
    const long before = effect->GetBlendPointTable(0, 0);
    const std::string name = effect->GetTableName();
    manager->answer = kSendMorph_MemoryFailed;
    EXPECT_TRUE(PickAndConfirm()) << "the dialog closes";
    // The count of one proves that the sending was tried. The unchanged table, name and empty
    // notification list then show that the effect is altered only after the memory has accepted
    // the data.
    EXPECT_EQ(1u, manager->sent.size());
    EXPECT_EQ(before, effect->GetBlendPointTable(0, 0));
    EXPECT_EQ(name, effect->GetTableName());
    EXPECT_TRUE(wrapper.notified.empty());
}

TEST_F(SpotDataConfirm, OkIsRefusedForTheCurrentFile)
{
    // Warm is the current spot data.
    effect->SetTableName("Warm");
    // The effect holds the current name and the manager holds the current entry, so both are set
    // to make this file the current one.
    manager->SetSelectData(manager->SearchData("Warm"));
    editor->ListenToValueChanged(kCS_Tag_FBLDButton, 1.0f);
    YHMX_FileDialog* dialog = editor->GetFileDialog();
    ASSERT_TRUE(dialog->PickRow(0));
    // The row can still be picked; only confirming it is refused. Return then leaves the dialog
    // open, and Escape is the way out that sends nothing.
    EXPECT_FALSE(dialog->CanConfirm());
    YLinuxEventImp imp(&wrapper.view);
    YEvent e(&imp);
    dialog->KeyDown(&e, 0, 0, kQRP_KeyReturn, now);
    EXPECT_TRUE(dialog->IsShow());
    dialog->KeyDown(&e, 0, 0, kQRP_KeyEscape, now);
    EXPECT_FALSE(dialog->IsShow());
    EXPECT_TRUE(manager->sent.empty());
}

TEST_F(SpotDataConfirm, OpenDialogDrawsTheHighlightedRowAndTheKnob)
{
    // The current entry is set before the dialog opens, so that its row is highlighted from the
    // first drawing.
    manager->SetSelectData(manager->SearchData("Warm"));
    editor->ListenToValueChanged(kCS_Tag_FBLDButton, 1.0f);
    ASSERT_TRUE(editor->GetFileDialog()->IsShow());
    auto img = Render();
    // The current spot data is highlighted in the first row (18 px tall at y 45).
    const Pixel row = img->At(500, 46);
    EXPECT_EQ(113, row.r);
    EXPECT_EQ(234, row.g);
    EXPECT_EQ(255, row.b);
    // One entry fits: the knob fills the track, inset by one pixel.
    const Pixel knob = img->At(527, 150);
    EXPECT_EQ(140, knob.r);
    EXPECT_EQ(152, knob.g);
    EXPECT_EQ(167, knob.b);
    // The knob would reach this column too if it were drawn over the full width of the track.
    EXPECT_FALSE(img->At(520, 150) == knob) << "the inset leaves the track's edge";
}

TEST(SpotDataDialog, MissingManagerOrRowsAreRefused)
{
    const YRect r = {0, 0, 10, 10}, list = {0, 0, 100, 120};
    // The long form of Create returns null without a manager and, below, with zero rows, so its
    // callers have to check the result.
    EXPECT_EQ(nullptr, YHMX_FileDialog::Create(nullptr, r, 1, nullptr, nullptr, r, r, list, 12, nullptr, nullptr));
    SpotFolder folder(false);
    FBLD_Manager manager(nullptr);
    EXPECT_EQ(nullptr, YHMX_FileDialog::Create(nullptr, r, 1, nullptr, &manager, r, r, list, 0, nullptr, nullptr));
    std::unique_ptr<YHMX_FileDialog> ok(
        YHMX_FileDialog::Create(nullptr, r, 1, nullptr, &manager, r, r, YRect{319, 45, 520, 272}, 12, nullptr, nullptr));
    ASSERT_NE(nullptr, ok);
    // 227 pixels for 12 rows: rows are drawn 18 + 1 apart, clicks use 19.
    EXPECT_EQ(19, ok->GetRowPitch());
    // The point lies inside the list's rectangle, but a row exists only if there is an entry for
    // it.
    EXPECT_EQ(-1, ok->RowAt(YPoint{320, 45})) << "nothing listed";
    EXPECT_FALSE(ok->PickRow(0)) << "nothing listed";

    // Built step by step without a manager or rows: refused everywhere,
    // nothing dereferenced.
    std::unique_ptr<YHMX_FileDialog> bare(YHMX_FileDialog::Create(nullptr, r, 1, nullptr));
    bare->SetMaxDispLine(0);
    EXPECT_EQ(0, bare->GetVisibleRows());
    EXPECT_FALSE(bare->IsUsable());
    EXPECT_FALSE(bare->MouseDown(nullptr, YPoint{1, 1}, kQRP_ButtonPrimary, 0, 0));
    EXPECT_FALSE(bare->KeyDown(nullptr, 0, 0, kQRP_KeyDown, 0));
    EXPECT_FALSE(bare->MouseWheel(nullptr, YPoint{1, 1}, 1, 0));
    bare->Show();
    // Rows alone are not enough: a usable dialog needs both the rows and a manager.
    bare->SetMaxDispLine(12);
    EXPECT_FALSE(bare->IsUsable()) << "still no manager";
    PixelImage img(20, 20);
    // The dialog is shown at this point, so drawing really has to cope with the null manager and
    // pictures and does not just leave early because it is hidden.
    bare->Draw(img.canvas.get(), 0);
}

// Every control says what it is: its name in its place, its value's unit
// after the value, the knee's positions on the switch; in both builds.
void ExpectEveryLabel(YChannel_StripEditor& e, unsigned long now)
{
    PixelImage img(kCS_EditorWidth, kCS_EditorHeight);
    e.WantUpdate(true);
    e.DoUpdate(img.canvas.get(), now, kQRP_Rect0000);
    // The checker works on brightness, so each pixel is reduced to the mean of its three colours:
    // 113, 234 and 255 give 200.
    const auto missing = striplabels::MissingLabels([&](int x, int y) {
        const Pixel p = img.At(x, y);
        return (p.r + p.g + p.b) / 3;
    });
    // Each missing label is a failure of its own and the test goes on, so one run names them all.
    for (const std::string& m : missing)
        ADD_FAILURE() << m;
}

TEST_F(StereoEditor, EveryControlIsNamedAndEveryValueCarriesItsUnit) { ExpectEveryLabel(*editor, now); }

TEST_F(MonoEditor, EveryControlIsNamedAndEveryValueCarriesItsUnit) { ExpectEveryLabel(*editor, now); }

// The Focus Blend knob keeps clear of the section frames: no frame line
// runs under its circle in either background.
TEST(StripArtwork, NoFrameRunsUnderTheFocusBlendKnob)
{
    for (const char* name : {"fbcs_bak.png", "MONO_fbcs_bak.png"}) {
        SCOPED_TRACE(name);
        cairo_surface_t* s = cairo_image_surface_create_from_png((std::string(FBCS_RESOURCES) + "/" + name).c_str());
        ASSERT_EQ(CAIRO_STATUS_SUCCESS, cairo_surface_status(s));
        // The panel colour is taken from a plain spot of the same picture, so the stereo and mono
        // backgrounds are each compared with their own.
        const Pixel panel = PixelAt(s, 10, 300);
        int framed = 0;
        // Two extra pixels ask for a small clear margin around the knob. The loops scan a square,
        // and the test on x * x + y * y keeps only the points within the circle.
        const int r = StripPlaces::kMorphRadius + 2;
        for (int y = -r; y <= r; ++y)
            for (int x = -r; x <= r; ++x)
                if (x * x + y * y <= r * r &&
                    !(PixelAt(s, StripPlaces::kMorphCentreX + x, StripPlaces::kMorphCentreY + y) == panel))
                    ++framed;
        EXPECT_EQ(0, framed) << "pixels other than the panel under the knob";
        cairo_surface_destroy(s);
    }
}

TEST_F(StereoEditor, RendersTheWholeEditorToPng)
{
    auto img = Render();
    ::mkdir(FBCS_ARTIFACTS, 0755);
    const std::string png = std::string(FBCS_ARTIFACTS) + "/channel_strip_editor.png";
    // The test stops here if the picture cannot be written, for example because its folder could
    // not be made.
    ASSERT_EQ(CAIRO_STATUS_SUCCESS, cairo_surface_write_to_png(img->surface, png.c_str()));
    // Opaque everywhere: the background covers the editor.
    EXPECT_EQ(255, img->At(0, 0).a);
    // The last pixel of the 560 by 315 editor, opposite the corner tested above.
    EXPECT_EQ(255, img->At(559, 314).a);
    // The drive knob's face differs from the panel around it.
    const Pixel face = img->At(202, 191), panel = img->At(240, 250);
    EXPECT_FALSE(face == panel);

    // Bypassing the compressor greys the attack knob.
    const Pixel attack = img->At(89, 71);
    // The attack pixel was read before this change, and the second drawing goes into an image of
    // its own, so the same spot is compared before and after.
    Set(kDD_CompBypass, 1.0f);
    auto grey = Render();
    EXPECT_FALSE(attack == grey->At(89, 71));
}
