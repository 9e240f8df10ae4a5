/*
 * Tests the Linux text field from its geometry up to the value a listener hears. The fixture puts
 * a text edit inside a shifted view, opens the field with a double click and lets a recording
 * presenter stand for the host. Tests set the typed text after the field is open, then end the
 * focus with a key or a direct call. The last test does the same with no presenter.
 */
#include "LinuxWidgetFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

using Log = std::vector<std::string>;
using Sent = std::vector<std::pair<long, float>>;

TEST(LinuxTextField, IsAtLeastThirtyByFifteenAndCentred)
{
    struct Case {
        YRect control;
        YRect field;
    };
    // A side that is too short grows around its middle: 100 to 120 has its centre at 110 and
    // becomes 95 to 125. For 0 to 29 the centre is 14 after integer division, so the field runs
    // from -1 to 29.
    const Case kCases[] = {
        {{100, 100, 120, 110}, {95, 98, 125, 113}},  // 20 x 10
        {{100, 100, 140, 120}, {100, 100, 140, 120}},  // big enough
        {{0, 0, 30, 15}, {0, 0, 30, 15}},              // exactly the minimum
        {{0, 0, 29, 14}, {-1, 0, 29, 15}},
        {{-20, -20, -10, -10}, {-30, -22, 0, -7}},     // halves truncate toward zero
    };
    for (const Case& c : kCases)
        EXPECT_EQ(YLinuxTextEditImp::FieldRect(c.control), c.field)
            << c.control.left << "," << c.control.top << "," << c.control.right << "," << c.control.bottom;
}

// A text edit 20 x 10 at (100, 100) of the editor, inside a view placed at
// (40, 20); tag 10 lies outside the storage.
struct LinuxTextEdit : ::testing::Test {
    LinuxTextEdit() : storage(2)
    {
        wrapper.storage = &storage;
        wrapper.field = &field;
    }
    // Separate from the constructor; edit is null until a test has called this, and Imp needs it.
    void Open()
    {
        editor.build = [this](TestEditor& e) {
            auto* view = new YView(&e, YRect{40, 20, 200, 200});
            e.AddView(view);
            // The rectangle is in the view's coordinates: 60 + 40 and 80 + 20 put the edit at
            // (100, 100) of the editor.
            edit = YTextEdit::Create(&e, YRect{60, 80, 80, 90}, 10, 3);
            e.AddControl(view, edit);
        };
        editor.DoOpen(kQRP_Point00);
        edit->AddListener(&heard);
        // Two decimals, so the value 0.25 set below reaches the field as the text "0.25".
        edit->SetTextConvProcByEdit([](float v, char* text) { std::snprintf(text, 256, "%.2f", double(v)); });
        editor.SetParameter(10, 0.25f);
        editor.DoIdle(&event, YPoint{-1, -1}, 0, 0, now);
    }
    // The first press comes 1000 after the last click, so it does not pair with it; the second
    // follows by 100 and makes the double click. Returns what the second press answered.
    bool DoubleClick()
    {
        const YPoint at = {105, 105};
        editor.DoMouseDown(&event, at, 1, 0, now += 1000);
        editor.DoMouseUp(&event, at, 0, 0, now);
        const bool taken = editor.DoMouseDown(&event, at, 1, 0, now += 100);
        editor.DoMouseUp(&event, at, 0, 0, now);
        return taken;
    }
    // The cast holds because LinuxWrapper creates this type for every text edit.
    YLinuxTextEditImp* Imp() { return static_cast<YLinuxTextEditImp*>(edit->GetTextEditImp()); }

    TestStorage storage;
    RecordingField field;
    LinuxWrapper wrapper;
    TestEditor editor{&wrapper};
    FakeEventImp imp;
    YEvent event{&imp};
    Heard heard;
    unsigned long now = 0;
    YTextEdit* edit = nullptr;
};

TEST_F(LinuxTextEdit, OpensOneFieldOverTheControl)
{
    Open();
    EXPECT_TRUE(DoubleClick());
    EXPECT_TRUE(Imp()->IsEdit());
    EXPECT_EQ(editor.GetFocusPane(), edit);
    EXPECT_EQ(field.asked, (Log{"open 95,98,125,113 '0.25'"}));
    YRect r;
    Imp()->GetSize(r);
    EXPECT_EQ(r, (YRect{95, 98, 125, 113}));
    edit->GetMouseEnableRect_SuperViewOrigin(r);  // the field, back in the view's coordinates
    // 95 - 40 and 98 - 20 give 55 and 78: the view's offset is taken off again.
    EXPECT_EQ(r, (YRect{55, 78, 85, 93}));

    EXPECT_FALSE(Imp()->TakeFocus(&event, YPoint{0, 0}, 9, 0, now));
    // The second request was turned down before it reached the presenter, so the log did not grow.
    EXPECT_EQ(field.asked.size(), 1u);
}

TEST_F(LinuxTextEdit, ReturnAndEnterCommitEscapeCancels)
{
    struct Case {
        char ch;
        long key;
        bool commits;
    };
    const Case kCases[] = {
        {13, 0, true}, {3, 0, true}, {0, kQRP_KeyReturn, true}, {0, kQRP_KeyEnter, true},
        {27, 0, false}, {0, kQRP_KeyEscape, false},
    };
    Open();
    for (const Case& c : kCases) {
        // Both logs are emptied for each round, as the checks below expect exactly one open and
        // one close.
        heard.values.clear();
        field.asked.clear();
        ASSERT_TRUE(DoubleClick());
        // Set once the field is open, as a user would type it; the field was opened with other
        // text.
        field.typed = "0.75";
        EXPECT_FALSE(editor.DoKeyDown(&event, 'x', 0, 0, now));  // the field's own key
        EXPECT_TRUE(Imp()->IsEdit());
        EXPECT_TRUE(editor.DoKeyDown(&event, c.ch, 0, c.key, now));
        EXPECT_FALSE(Imp()->IsEdit());
        EXPECT_EQ(editor.GetFocusPane(), nullptr);
        // A cancel reports no value, though the typed text stays in the back-end, as the check
        // below shows.
        EXPECT_EQ(heard.values, c.commits ? (Sent{{10, 0.75f}}) : Sent{}) << int(c.ch) << "/" << c.key;
        ASSERT_EQ(field.asked.size(), 2u);
        EXPECT_EQ(field.asked[1], "close");
        char text[256] = {};
        Imp()->GetText(text, 255);
        EXPECT_STREQ(text, "0.75");  // kept either way
    }
    // A held key repeats like a press.
    ASSERT_TRUE(DoubleClick());
    EXPECT_TRUE(editor.DoKeyRepeat(&event, 27, 0, 0, now));
    EXPECT_FALSE(Imp()->IsEdit());
}

TEST_F(LinuxTextEdit, FieldTextIsCutToWholeCharacters)
{
    Open();
    struct Case {
        std::string typed;
        size_t kept;
    };
    // The limit is 254 bytes. 252 digits and a two-byte character fill it exactly; with 253 digits
    // the character is dropped whole.
    const Case kCases[] = {
        {std::string(300, '7'), 254},
        {std::string(253, '7') + "\xC3\xA9", 253},  // a two-byte character would cross 254
        {std::string(252, '7') + "\xC3\xA9", 254},
    };
    for (const Case& c : kCases) {
        ASSERT_TRUE(DoubleClick());
        field.typed = c.typed;
        // Ending the focus without accepting still stores the text, so the cut shows here too.
        edit->DoLooseFocus(false);
        char text[300] = {};
        Imp()->GetText(text, 299);
        EXPECT_EQ(std::strlen(text), c.kept);
        EXPECT_EQ(std::string(text), c.typed.substr(0, c.kept));
    }
}

TEST_F(LinuxTextEdit, AFieldTheHostRefusesLeavesNoFocus)
{
    Open();
    field.refuse = true;
    DoubleClick();
    EXPECT_FALSE(Imp()->IsEdit());
    EXPECT_EQ(editor.GetFocusPane(), nullptr);
    EXPECT_FALSE(Imp()->LooseFocus(true));  // nothing open: nothing closes
    // The refused open is logged but no close follows, since the back-end never counted the field
    // as open.
    EXPECT_EQ(field.asked, (Log{"open 95,98,125,113 '0.25'"}));
}

TEST(LinuxTextEditHeadless, CommitsTheTextItStartedWith)
{
    TestStorage storage(1);
    LinuxWrapper wrapper;  // no presenter: a headless field
    wrapper.storage = &storage;
    TestEditor editor{&wrapper};
    YTextEdit* edit = nullptr;
    editor.build = [&](TestEditor& e) {
        edit = YTextEdit::Create(&e, YRect{0, 0, 40, 20}, 5, 1);
        e.AddControl(edit);
    };
    editor.DoOpen(kQRP_Point00);
    Heard heard;
    edit->AddListener(&heard);
    edit->SetTextConvProcByEdit([](float, char* text) { std::strcpy(text, "0.5"); });
    // The double click is given as a button flag, as no mouse events go through the editor here.
    EXPECT_TRUE(edit->DoTakeFocus(nullptr, YPoint{5, 5}, kQRP_ButtonPrimary | kQRP_ButtonDoubleClick, 0, 0));
    EXPECT_TRUE(edit->GetTextEditImp()->KeyDown(nullptr, 13, 0, 0, 0));
    // With no presenter to read from, the text stored at the start, "0.5", is what gets committed.
    EXPECT_EQ(heard.values, (Sent{{5, 0.5f}}));
}

} // namespace
