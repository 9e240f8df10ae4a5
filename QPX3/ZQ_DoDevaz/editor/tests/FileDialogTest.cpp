// The spot-data dialog on its own, with the editor's geometry, over a
// fixture folder the test writes: rows, scroll parts, auto-repeat, list
// clicks, the wheel and the keys.
#include "SpotFolder.h"

#include "ZQ_DoDevaz/FBLD.h"
#include "ZQ_DoDevaz/editor/YHMX_FileDialog.h"

#include "framework/gui/YEvent.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Drives a real dialog through its mouse and key handlers and reads back the top row, pressed
// part, highlight and confirm state. A fixture builds the files, manager and dialog afresh for
// each test, and times are passed as plain numbers, so auto-repeat is checked without waiting.
// This listener counts the dialog's callbacks and ignores their arguments: a confirm or Escape
// adds one, while a click that only highlights adds none.
struct Closes : YListener {
    int count = 0;
    void ListenToValueChanged(long, float) override { ++count; }
};

// 30 files "F00".."F29" and a folder "Sub" holding "S0" and "S1".
class SpotDialog : public ::testing::Test {
protected:
    // The files must exist before Collection reads them, and the dialog needs the manager, the
    // part rectangles and the line count before Show.
    SpotDialog()
    {
        for (int i = 0; i < 30; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "F%02d.zbd", i);
            folder.write(name, SpotFolder::block(i));
        }
        folder.mkdir("Sub");
        folder.write("Sub/S0.zbd", SpotFolder::block(50));
        folder.write("Sub/S1.zbd", SpotFolder::block(60));
        manager.Collection();
        dialog.reset(YHMX_FileDialog::Create(nullptr, YRect{311, 37, 543, 306}, 30012, nullptr));
        dialog->SetFBLDManager(&manager);
        dialog->SetPartsInfo(YHMX_FileDialog::kPartOk, nullptr, 3, YRect{361, 279, 423, 298});
        dialog->SetPartsInfo(YHMX_FileDialog::kPartCancel, nullptr, 2, YRect{431, 280, 491, 297});
        dialog->SetPartsInfo(YHMX_FileDialog::kPartList, nullptr, 0, kList);
        dialog->SetPartsInfo(YHMX_FileDialog::kPartTop, nullptr, 2, YRect{520, 45, 535, 59});
        dialog->SetPartsInfo(YHMX_FileDialog::kPartBottom, nullptr, 2, YRect{520, 258, 535, 272});
        dialog->SetPartsInfo(YHMX_FileDialog::kPartUp, nullptr, 2, kUp);
        dialog->SetPartsInfo(YHMX_FileDialog::kPartDown, nullptr, 2, kDown);
        dialog->SetPartsInfo(YHMX_FileDialog::kPartTrack, nullptr, 0, kTrack);
        dialog->SetMaxDispLine(12);
        dialog->SetFolderInfo(nullptr, YRect{0, 0, 9, 8}, 2, 10);
        dialog->AddListener(&closes);
        // Hide comes first so that Show is a change from hidden to shown; on a dialog already
        // showing, Show leaves the confirm state as it was.
        dialog->Hide();
        dialog->Show();
    }
    // The members are destroyed in reverse order, so closes goes before the dialog. Removing it
    // here keeps the dialog from holding a pointer to a dead listener.
    ~SpotDialog() override { dialog->RemoveListener(&closes); }

    // Read afresh at each call because opening a folder lengthens the list. The signed result lets
    // n() - 12, the last possible top row, be compared with GetTopRow.
    long n() const { return long(manager.GetSelectList().size()); }
    // A press, then drag calls at the same point at the given times.
    void Hold(YPoint p, unsigned long at) { dialog->MouseDown(nullptr, p, kQRP_ButtonPrimary, 0, at); }
    // Auto-repeat advances on drag calls, so a tick at an unmoved point stands for time passing
    // with the button held.
    void Tick(YPoint p, unsigned long at) { dialog->MouseDragged(nullptr, p, kQRP_ButtonPrimary, 0, at); }
    void Release(YPoint p, unsigned long at) { dialog->MouseUp(nullptr, p, 0, 0, at); }
    bool Key(long key) { return dialog->KeyDown(nullptr, 0, 0, key, 0); }
    // Rows are 19 pixels high, and the extra 5 puts the point inside the row instead of on its
    // edge: row 2 gives 45 + 38 + 5 = 88.
    YPoint RowPoint(long visibleRow, long x = 400) const { return YPoint{x, kList.top + visibleRow * 19 + 5}; }

    static constexpr YRect kList = {319, 45, 520, 272};
    static constexpr YRect kUp = {520, 60, 535, 74};
    static constexpr YRect kDown = {520, 243, 535, 257};
    static constexpr YRect kTrack = {520, 75, 535, 242};
    SpotFolder folder;
    // Declared before the dialog, which keeps a pointer to it, so the manager outlives the dialog.
    FBLD_Manager manager{nullptr};
    std::unique_ptr<YHMX_FileDialog> dialog;
    Closes closes;
};

// Before C++17 a static constexpr member bound to a reference, as EXPECT_EQ does with kTrack.top,
// needs this definition outside the class or the link fails.
constexpr YRect SpotDialog::kList, SpotDialog::kUp, SpotDialog::kDown, SpotDialog::kTrack;

}  // namespace

TEST_F(SpotDialog, HeldArrowStepsAtThePressAfter500MsThenEvery150Ms)
{
    ASSERT_EQ(31, n()) << "30 files and the closed folder";
    const YPoint down = {527, 250};
    // Each entry gives a time and the top row expected then. The press at 1000 makes the first
    // step, 1500 the second, and 1650, 1800 and 1950 one more each; the times between them must
    // add nothing.
    struct Step {
        unsigned long at;
        long top;
    } steps[] = {{1000, 1}, {1030, 1}, {1499, 1}, {1500, 2}, {1600, 2}, {1650, 3}, {1700, 3}, {1800, 4}, {1950, 5}};
    Hold(down, 1000);
    EXPECT_EQ(1, dialog->GetTopRow()) << "the first step comes with the press";
    for (const Step& s : steps) {
        Tick(down, s.at);
        EXPECT_EQ(s.top, dialog->GetTopRow()) << s.at;
    }
    Release(down, 2000);
    EXPECT_EQ(5, dialog->GetTopRow()) << "steps were made while held: the release adds none";

    // At the end nothing steps and the release's extra try changes nothing.
    dialog->ListTail();
    Hold(down, 3000);
    Tick(down, 3600);
    // The list already stands at its last top row, 31 - 12 = 19, so the repeat due after 500 ms
    // finds nowhere to go and gives up.
    EXPECT_EQ(-1, dialog->GetRepeatCount());
    Release(down, 3700);
    EXPECT_EQ(n() - 12, dialog->GetTopRow());

    // Leaving the arrow cancels the press.
    dialog->ListHead();
    Hold(YPoint{527, 65}, 4000);
    EXPECT_EQ(0, dialog->GetTopRow()) << "up at the top";
    Hold(down, 5000);
    Tick(YPoint{400, 100}, 5010);
    EXPECT_EQ(-1, dialog->GetPressedPart());
    // Back on the arrow 600 ms after the press, past the first delay, so a press that was still
    // alive would have stepped to 2.
    Tick(down, 5600);
    EXPECT_EQ(1, dialog->GetTopRow()) << "no repeat after the press left the arrow";
}

TEST_F(SpotDialog, TrackPagesTowardThePointerAndKnobDragsTheWholeList)
{
    dialog->SetKnobSize();
    const YRect knob = dialog->GetPartRect(YHMX_FileDialog::kPartKnob);
    const long trackH = kTrack.bottom - kTrack.top;
    // Twelve of 31 rows are visible, so the knob takes that share of the track: 167 / 31 * 12 is
    // about 64.6, cut to 64.
    const long knobH = long(float(trackH) / 31.0f * 12.0f);
    EXPECT_EQ(knobH, knob.bottom - knob.top);
    EXPECT_EQ(kTrack.top, knob.top);

    // Pressing the track near its bottom: a page at the press, the next one
    // would pass the end, stops at n - visibleRows and ends the press.
    const YPoint low = {527, 240};
    Hold(low, 1000);
    EXPECT_EQ(12, dialog->GetTopRow());
    // A second full page would give 24, but the last top row is 19.
    Tick(low, 1500);
    EXPECT_EQ(n() - 12, dialog->GetTopRow());
    EXPECT_EQ(-1, dialog->GetPressedPart());
    Release(low, 1600);

    // The knob dragged by its whole free travel moves through the whole list.
    dialog->ListHead();
    // Puts the knob back at the top of the track, so the grip 3 pixels below that edge lands on
    // the knob and not on the track.
    dialog->SetKnobSize();
    const YPoint grip = {527, kTrack.top + 3};
    Hold(grip, 2000);
    ASSERT_EQ(YHMX_FileDialog::kPartKnob, dialog->GetPressedPart());
    // The free travel is 167 - 64 = 103 pixels, which has to cover all 19 possible steps of the
    // top row.
    dialog->MouseDragged(nullptr, YPoint{527, grip.v + (trackH - knobH)}, kQRP_ButtonPrimary, 0, 2010);
    EXPECT_EQ(n() - 12, dialog->GetTopRow());
    dialog->MouseDragged(nullptr, YPoint{527, grip.v - 50}, kQRP_ButtonPrimary, 0, 2020);
    EXPECT_EQ(0, dialog->GetTopRow()) << "clamped at the first entry";
    Release(grip, 2030);
}

TEST_F(SpotDialog, ShortListFitsAndTheKnobRefusesPresses)
{
    // Close the dialog's world down to the folder and one file.
    SpotFolder small;
    small.write("Only.zbd", SpotFolder::block(1));
    FBLD_Manager few(nullptr);
    few.Collection();
    dialog->SetFBLDManager(&few);
    ASSERT_EQ(1, long(few.GetSelectList().size()));
    // One entry fits in twelve visible rows, so there is nothing to scroll and both calls report
    // false.
    EXPECT_FALSE(dialog->ListTail());
    EXPECT_FALSE(dialog->ListScroll(3));
    dialog->SetKnobSize();
    EXPECT_TRUE(dialog->GetPartRect(YHMX_FileDialog::kPartKnob) == kTrack) << "the knob fills the track";
    Hold(YPoint{527, 100}, 1000);
    EXPECT_EQ(-1, dialog->GetPressedPart());
    // few dies at the end of this body while the dialog lives on in the fixture, so the dialog
    // must be pointed back at the longer-lived manager.
    dialog->SetFBLDManager(&manager);
}

TEST_F(SpotDialog, ListClicksUseTheRowPitchAndDoubleClickConfirms)
{
    dialog->ListScroll(3);
    dialog->MouseDown(nullptr, RowPoint(2), kQRP_ButtonPrimary, 0, 1000);
    EXPECT_EQ(dialog->SelectListIndexToFBLD_Data(5), dialog->GetSelectDispInfo()) << "row 2 below top 3";
    dialog->MouseDown(nullptr, RowPoint(11), kQRP_ButtonPrimary, 0, 1000);
    EXPECT_EQ(dialog->SelectListIndexToFBLD_Data(14), dialog->GetSelectDispInfo());

    // A double-click on the current spot data only highlights it.
    FBLD_Data* current = dialog->SelectListIndexToFBLD_Data(4);
    manager.SetSelectData(current);
    // The double-click is a flag in the button bits and is not worked out from the press times, so
    // equal times do no harm. Row 1 below top 3 is entry 4, the current one.
    dialog->MouseDown(nullptr, RowPoint(1), kQRP_ButtonPrimary | kQRP_ButtonDoubleClick, 0, 1000);
    EXPECT_EQ(current, dialog->GetSelectDispInfo());
    EXPECT_FALSE(dialog->IsDialogOk());
    EXPECT_EQ(0, closes.count);
    // On another file it confirms.
    FBLD_Data* other = dialog->SelectListIndexToFBLD_Data(6);
    dialog->MouseDown(nullptr, RowPoint(3), kQRP_ButtonPrimary | kQRP_ButtonDoubleClick, 0, 1000);
    EXPECT_TRUE(dialog->IsDialogOk());
    EXPECT_EQ(other, manager.GetSelectData());
    EXPECT_EQ(1, closes.count);

    // Show on a shown dialog keeps dialogOk.
    dialog->Show();
    EXPECT_TRUE(dialog->IsDialogOk());
}

TEST_F(SpotDialog, FolderOpensByItsIconAndByKeys)
{
    // The search finds the folder's row, so the test doesn't depend on where the list sorts it.
    long sub = -1;
    for (long i = 0; i < n() && sub < 0; ++i)
        if (dialog->SelectListIndexToFBLD_Data(i)->IsFolder())
            sub = i;
    ASSERT_GE(sub, 0);
    FBLD_Data* folderData = dialog->SelectListIndexToFBLD_Data(sub);
    dialog->CenterDispSelectData();
    dialog->SetSelectInfo(folderData);
    dialog->CenterDispSelectData();
    // Centring has scrolled the folder into view; clicks need its row relative to the top row, not
    // its list index.
    const long row = sub - dialog->GetTopRow();
    // A single press right of the icon only highlights; on the icon it opens.
    dialog->MouseDown(nullptr, RowPoint(row, 400), kQRP_ButtonPrimary, 0, 1000);
    EXPECT_FALSE(folderData->IsFolderOpen());
    dialog->MouseDown(nullptr, RowPoint(row, 322), kQRP_ButtonPrimary, 0, 1000);
    EXPECT_TRUE(folderData->IsFolderOpen());
    // The 31 closed entries plus S0 and S1.
    EXPECT_EQ(33, n());
    EXPECT_FALSE(Key(kQRP_KeyEnter)) << "Enter on a folder does nothing";
    EXPECT_FALSE(Key(kQRP_KeyRight)) << "already open";
    EXPECT_TRUE(Key(kQRP_KeyLeft));
    EXPECT_FALSE(folderData->IsFolderOpen());
    EXPECT_TRUE(Key(kQRP_KeyRight));
    EXPECT_TRUE(folderData->IsFolderOpen());
    // Showing the dialog with a file inside a closed folder opens the folder.
    dialog->SetSelectInfo(nullptr);
    folderData->SetFolderOpen(false);
    // Rebuilds the list after the folder was closed directly, so S1 has no row of its own when the
    // dialog is shown.
    manager.MakeSelectList();
    manager.SetSelectData(manager.SearchData("S1"));
    dialog->Hide();
    dialog->Show();
    EXPECT_TRUE(folderData->IsFolderOpen());
    EXPECT_EQ(manager.SearchData("S1"), dialog->GetSelectDispInfo());
}

TEST_F(SpotDialog, KeysMoveTheHighlightAndKeepItInView)
{
    EXPECT_FALSE(Key(kQRP_KeyDown)) << "nothing highlighted";
    EXPECT_TRUE(Key(kQRP_KeyEscape));
    EXPECT_EQ(1, closes.count);

    dialog->SetSelectInfo(dialog->SelectListIndexToFBLD_Data(0));
    // The cases run in sequence, each starting from the highlight and top row the last one left.
    // Scrolling down puts the highlight on the twelfth visible row: entry 13 gives top 13 - 11 =
    // 2. From 24 a page would reach 36, so it stops at 30 with top 19.
    struct Case {
        long key;
        long index;
        long top;
        const char* why;
    } cases[] = {
        {kQRP_KeyUp, 0, 0, "up on the first entry keeps it"},
        {kQRP_KeyDown, 1, 0, "down"},
        {kQRP_KeyPageDown, 13, 2, "a page down scrolls just enough"},
        {kQRP_KeyPageUp, 1, 1, "a page up"},
        {kQRP_KeyPageUp, 0, 0, "past the top: the first entry"},
        {kQRP_KeyPageDown, 12, 1, "again"},
        {kQRP_KeyPageDown, 24, 13, "again"},
        {kQRP_KeyPageDown, 30, 19, "past the end: the last entry"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Key(c.key)) << c.why;
        EXPECT_EQ(c.index, dialog->FBLD_DataToSelectListIndex(dialog->GetSelectDispInfo())) << c.why;
        EXPECT_EQ(c.top, dialog->GetTopRow()) << c.why;
    }
    // Enter confirms a file other than the current one.
    dialog->SetSelectInfo(manager.SearchData("F03"));
    manager.SetSelectData(manager.SearchData("F03"));
    // The key counts as handled even though nothing is confirmed, unlike Enter on a folder, which
    // returns false.
    EXPECT_TRUE(Key(kQRP_KeyReturn));
    EXPECT_FALSE(dialog->IsDialogOk()) << "already the current spot data";
    dialog->SetSelectInfo(manager.SearchData("F04"));
    EXPECT_TRUE(Key(kQRP_KeyReturn));
    EXPECT_TRUE(dialog->IsDialogOk());
    EXPECT_EQ(manager.SearchData("F04"), manager.GetSelectData());
}

TEST_F(SpotDialog, WheelScrollsOnlyOverTheListAndTrack)
{
    EXPECT_FALSE(dialog->MouseWheel(nullptr, YPoint{400, 290}, -1, 0)) << "over the buttons";
    EXPECT_TRUE(dialog->MouseWheel(nullptr, YPoint{400, 100}, -2, 0));
    EXPECT_EQ(2, dialog->GetTopRow()) << "a negative delta scrolls toward the end";
    EXPECT_TRUE(dialog->MouseWheel(nullptr, YPoint{527, 100}, 1, 0));
    EXPECT_EQ(1, dialog->GetTopRow());
    // The result tells whether the list moved: five notches from top 1 move it one row and return
    // true, and the next notch returns false.
    EXPECT_TRUE(dialog->MouseWheel(nullptr, YPoint{400, 100}, 5, 0)) << "only to the top";
    EXPECT_EQ(0, dialog->GetTopRow());
    EXPECT_FALSE(dialog->MouseWheel(nullptr, YPoint{400, 100}, 1, 0)) << "then nothing";

    // OK is refused with nothing new to confirm.
    dialog->MouseDown(nullptr, YPoint{380, 285}, kQRP_ButtonPrimary, 0, 0);
    EXPECT_EQ(-1, dialog->GetPressedPart());
}
