/*
 * Drives the popup menu control from three sides: its back-end's item list alone, the control
 * opened in an editor over a three-item parameter, and the control without storage. A click there
 * runs the popup, the scripted pick becomes a normalized value for listeners and the editor, and
 * the value that comes back moves the check mark. The tests therefore keep the back-end's current
 * index, the control's value and the marks apart, since a pick changes only the first by itself.
 * The last tests compare canvas logs and the displayed text.
 */
#include "framework/gui/YMatrixMenu.h"

#include "FakeEventImp.h"
#include "RecordingCanvasImp.h"
#include "WidgetImps.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using Log = std::vector<std::string>;
using Sent = std::vector<std::pair<long, float>>;

// Resolution of a three-item control: the tests pair it with 0, 0.5 and 1 for items 0, 1 and 2.
const float kThird = 1.0f / 3.0f;

// Keeps what it hears in order, so comparing the whole list checks the number of reports as well
// as their tags and values.
struct Heard : YListener {
    Sent values;
    void ListenToValueChanged(long tag, float v) override { values.emplace_back(tag, v); }
};

// Parameter 0 is itemized: "Low", "Mid", "High", plain 0..2, starting at Mid.
class ModeStorage : public YParameterStorageBase {
public:
    // Create gets the addresses of mDefine and mValue, so both are members that live as long as
    // the storage. The tables mDefine points to are static for the same reason. The plain value 1
    // on the range 0..2 is 0.5 normalized, which is what the menu tests expect at opening.
    ModeStorage()
    {
        static const QRP_ConvProcTable kNoProcs = {nullptr, nullptr, nullptr};
        static const char* kItems[] = {"Low", "Mid", "High", nullptr};
        mDefine = QRP_ParameterDefine{kQRP_ParameterKind_Itemized, 0.0f, 2.0f, kThird, "mode", "", &kNoProcs,
                                      kItems, 0, 0};
        const QRP_BankDefine bank = {"init", &mValue};
        Create(&mDefine, &bank, 1, 1);
    }

private:
    QRP_ParameterDefine mDefine;
    float mValue = 1.0f;
};

// Puts the whole item state into one string: names separated by blanks, "*" after a checked item,
// "-" after a disabled one. "a c* d e-" thus means c is checked and e is disabled.
std::string Names(YMatrixMenuImp& imp)
{
    std::string s;
    for (long i = 0; i < imp.GetNumItems(); ++i) {
        // The limit passed below counts characters without the terminator, so 255 needs a buffer
        // of 256.
        char name[256] = {};
        imp.GetItemName(i, name, 255);
        s += std::string(s.empty() ? "" : " ") + name + (imp.IsCheckItem(i) ? "*" : "") +
             (imp.IsEnableItem(i) ? "" : "-");
    }
    return s;
}

TEST(MatrixMenuImp, ItemListEdits)
{
    ScriptedMatrixMenuImp imp;
    // -1 stands for no current item.
    EXPECT_EQ(imp.GetCurrentIndex(), -1);
    EXPECT_EQ(imp.GetLocation(), 4);
    EXPECT_EQ(imp.GetItemsPerColumn(), 0);
    imp.AddItem("b");
    imp.AddItem("c");
    EXPECT_TRUE(imp.AddItem(0, "a"));  // before the first
    EXPECT_TRUE(imp.AddItem(7, "d"));  // past the end: appended
    imp.AddItem(-1, "e");
    EXPECT_EQ(Names(imp), "a b c d e");

    // Five items have the indexes 0 to 4, so 5 is just out of range and nothing becomes current.
    imp.SetCurrentIndex(5);
    EXPECT_EQ(imp.GetCurrentIndex(), -1);
    imp.SetCurrentIndex(2);
    EXPECT_TRUE(imp.RemoveItem(1));
    // Four items are left after the removal, which makes 4 the first index past the end.
    EXPECT_FALSE(imp.RemoveItem(4));
    EXPECT_FALSE(imp.RemoveItem(-1));
    EXPECT_EQ(Names(imp), "a c d e");
    EXPECT_EQ(imp.GetCurrentIndex(), 2);  // left alone: now item "d"

    // Everything is checked first, so that CheckItemAlone has marks to clear and not just one to
    // set.
    imp.CheckAllItems(true);
    imp.CheckItemAlone(1);
    imp.EnableItem(3, false);
    // There is no item 9; the call must leave the list as it is.
    imp.EnableItem(9, false);
    EXPECT_EQ(Names(imp), "a c* d e-");
    imp.CheckItemAlone(-1);  // none keeps a mark
    EXPECT_EQ(Names(imp), "a c d e-");
    EXPECT_FALSE(imp.IsCheckItem(9));
    EXPECT_FALSE(imp.IsEnableItem(-1));
    imp.EnableAllItems(false);
    EXPECT_EQ(Names(imp), "a- c- d- e-");

    EXPECT_TRUE(imp.RemoveAllItems());
    EXPECT_EQ(imp.GetNumItems(), 0);
    // Emptying the list does not reset the index either. It now refers to no item, so renaming the
    // current item has to fail.
    EXPECT_EQ(imp.GetCurrentIndex(), 2);
    EXPECT_FALSE(imp.SetCurrentItemName("x"));
}

TEST(MatrixMenuImp, NamesAreCutAndCopiedWithTheirTerminator)
{
    ScriptedMatrixMenuImp imp;
    imp.AddItem("abcdef");
    char text[8];
    // The filler shows which bytes get written. With a limit of 4, "abcd" takes bytes 0 to 3 and
    // the terminator byte 4, so byte 5 must still be 'z'.
    std::memset(text, 'z', sizeof text);
    EXPECT_TRUE(imp.GetItemName(0, text, 4));
    EXPECT_STREQ(text, "abcd");
    EXPECT_EQ(text[5], 'z');

    std::memset(text, 'z', sizeof text);
    EXPECT_FALSE(imp.GetItemName(1, text, 4));
    EXPECT_EQ(text[0], 'z');  // untouched

    const std::string longName(300, 'q');
    imp.AddItem(longName.c_str());
    // Reading with room for 399 characters rules out the read limit as the cause of the cut: a
    // name of 300 characters comes back with 255, whether it was set by AddItem or by
    // SetCurrentItemName.
    char full[400] = {};
    imp.GetItemName(1, full, 399);
    EXPECT_EQ(std::strlen(full), 255u);
    imp.SetCurrentIndex(1);
    EXPECT_TRUE(imp.SetCurrentItemName(longName.c_str()));
    imp.GetCurrentItemName(full, 399);
    EXPECT_EQ(std::strlen(full), 255u);
    // Only items 0 and 1 exist.
    EXPECT_FALSE(imp.SetItemName(2, "x"));
}

TEST(MatrixMenuImp, MenuPointByLocation)
{
    // Mouse rectangle (10, 20, 61, 40) in a view placed at (100, 0).
    YView root(nullptr, YRect{0, 0, 300, 100});
    YView inner(nullptr, YRect{100, 0, 200, 100});
    root.AddSubPane(&inner);
    // The edges 10 and 61 add up to an odd number, so the centred locations show how the half is
    // rounded.
    YMatrixMenu menu(nullptr, YRect{10, 20, 61, 40}, 0);
    inner.AddSubPane(&menu);
    struct Case {
        long location;
        YPoint expected;
    };
    // Expected points are in root coordinates, the view's 100 added to x: location 1 is the left
    // top corner, 10 + 100 = 110 and 20. Locations 2 to 4 are left bottom, right top and right
    // bottom, 5 and 6 the middle of the top and bottom edge.
    const Case kCases[] = {
        {0, {107, 33}},  // the clicked point
        {1, {110, 20}}, {2, {110, 40}}, {3, {161, 20}}, {4, {161, 40}},
        {5, {135, 20}},  // (10 + 61) / 2 truncated
        {6, {135, 40}},
        {9, {107, 33}},  // unknown: as 0
    };
    for (const Case& c : kCases) {
        menu.SetLocation(c.location);
        // Starts at a point that no case expects, so an answer that was not filled in fails the
        // comparison.
        YPoint at = {-1, -1};
        menu.GetMatrixMenuImp()->GetMenuPoint(YPoint{7, 33}, at);
        EXPECT_EQ(at, c.expected) << "location " << c.location;
    }
    inner.RemoveSubPane(&menu);
    root.RemoveSubPane(&inner);
}

// An editor over ModeStorage whose popup answers come from wrapper.picks. Open has to run before a
// test uses menu, which is null until the build callback has created the control.
struct MenuEditor : ::testing::Test {
    MenuEditor() { wrapper.storage = &storage; }
    void Open(long tag = 0)
    {
        // The tag is captured by value because the callback stays in the editor after Open has
        // returned.
        editor.build = [this, tag](TestEditor& e) {
            menu = YMatrixMenu::Create(&e, YRect{10, 10, 70, 30}, tag, 0, 2);
            e.AddControl(menu);
        };
        editor.DoOpen(kQRP_Point00);
    }
    // Each click comes 1000 after the one before, beyond the 500 within which two presses at one
    // point count as a double click.
    bool Click(YPoint at = {20, 20}) { return editor.DoMouseDown(&event, at, 1, 0, now += 1000); }

    // The order matters: the editor holds a pointer to the wrapper and the wrapper one to the
    // storage, so the members that are pointed to are built first and destroyed last.
    ModeStorage storage;
    WidgetWrapper wrapper;
    TestEditor editor{&wrapper};
    FakeEventImp imp;
    YEvent event{&imp};
    unsigned long now = 0;
    YMatrixMenu* menu = nullptr;
};

TEST_F(MenuEditor, ItemsAndCheckMarkFollowTheParameter)
{
    Open();
    // The test adds no items itself. Names and the mark on "Mid" come from the parameter, whose
    // plain value 1 is item 1.
    EXPECT_EQ(Names(*menu->GetMatrixMenuImp()), "Low Mid* High");
    EXPECT_FLOAT_EQ(menu->GetValue(), 0.5f);
    EXPECT_EQ(menu->GetCurrentIndex(), 1);

    // A change made through the editor, without a click, has to move both the index and the mark.
    editor.SetParameter(0, 0.0f);
    EXPECT_EQ(menu->GetCurrentIndex(), 0);
    EXPECT_EQ(Names(*menu->GetMatrixMenuImp()), "Low* Mid High");
}

TEST_F(MenuEditor, APickIsBroadcastOnceTheMenuHasClosed)
{
    Open();
    Heard heard;  // hears the control, not the editor's answer
    menu->AddListener(&heard);
    // Answers the next popup with item 2, the last of three, which is reported as 1.0.
    wrapper.picks = {2};
    EXPECT_FALSE(Click());
    EXPECT_EQ(wrapper.asked, (Log{"popup 10,30: Low Mid* High"}));  // location 2: left, bottom
    // The report is already there when Click returns, since the popup opens and closes within the
    // mouse down.
    EXPECT_EQ(heard.values, (Sent{{0, 1.0f}}));
    EXPECT_EQ(wrapper.sent, (Sent{{0, 1.0f}}));
    EXPECT_EQ(editor.GetFocusPane(), nullptr);  // the menu keeps no focus
    // The editor's answer moves the check mark.
    EXPECT_EQ(Names(*menu->GetMatrixMenuImp()), "Low Mid High*");
}

TEST_F(MenuEditor, TheValueAloneMovesTheMarks)
{
    // Without an editor in between, a pick changes the back-end's index but
    // neither the value nor the check mark until the value comes back.
    YMatrixMenu alone(&editor, YRect{0, 0, 10, 10}, 3);
    Heard heard;
    alone.AddListener(&heard);
    for (const char* n : {"a", "b", "c"})
        alone.AddItem(n);
    // Without storage the control learns the step from here; only then does 0.5 mean item 1 of the
    // three.
    alone.SetResolution(kThird);
    alone.SetValue(0.5f);
    EXPECT_EQ(Names(*alone.GetMatrixMenuImp()), "a b* c");
    wrapper.picks = {2};
    alone.DoMouseDown(&event, YPoint{5, 5}, 1, 0, now += 1000);
    // The pick is reported under the control's own tag 3, but nobody answers it, so value and mark
    // stay on "b".
    EXPECT_EQ(heard.values, (Sent{{3, 1.0f}}));
    EXPECT_FLOAT_EQ(alone.GetValue(), 0.5f);
    EXPECT_EQ(Names(*alone.GetMatrixMenuImp()), "a b* c");
    // Plays the part of the editor's answer: this call, not the pick, moves the mark to "c".
    alone.SetValue(1.0f);
    EXPECT_EQ(Names(*alone.GetMatrixMenuImp()), "a b c*");
    EXPECT_EQ(alone.GetCurrentIndex(), 2);
}

TEST_F(MenuEditor, ADismissalReportsNothing)
{
    Open();
    // A pick of -1 is a popup closed without a choice.
    wrapper.picks = {-1};
    menu->EnableItem(0, false);
    Click();
    wrapper.picks = {0};  // a disabled item cannot be picked
    Click(YPoint{21, 20});
    EXPECT_TRUE(wrapper.sent.empty());
    // Both clicks did open the popup, so nothing was sent because of the answers and not because
    // the menu stayed shut.
    EXPECT_EQ(wrapper.asked.size(), 2u);
    EXPECT_EQ(menu->GetCurrentIndex(), 1);
    EXPECT_EQ(editor.GetFocusPane(), nullptr);
}

TEST(MatrixMenu, WheelWithoutStorageStepsByItem)
{
    TestWrapper none;
    TestEditor editor{&none};
    YMatrixMenu menu(&editor, YRect{0, 0, 10, 10}, 0);  // the wrapper has no back-end
    Heard heard;
    menu.AddListener(&heard);
    menu.SetResolution(kThird);
    menu.SetValue(0.5f);  // no items: nothing is current
    // The steps below rest on nothing being current, hence an assertion that ends the test.
    ASSERT_EQ(menu.GetCurrentIndex(), -1);
    EXPECT_FALSE(menu.MouseWheel(nullptr, YPoint{1, 1}, 1, 0));  // one step dropped
    // With nothing current a single step up or down leaves 0.5 as it is, while two steps up reach
    // 1.0.
    EXPECT_FLOAT_EQ(menu.IncrementNormalizedValue(0.5f, 2, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(menu.IncrementNormalizedValue(0.5f, -1, 1.0f), 0.5f);
    EXPECT_TRUE(heard.values.empty());

    for (const char* n : {"a", "b", "c"})
        menu.AddItem(n);
    // From item 1 one wheel step now leads to item 2, reported as 1.0.
    menu.SetCurrentIndex(1);
    EXPECT_TRUE(menu.MouseWheel(nullptr, YPoint{1, 1}, 1, 0));
    EXPECT_EQ(heard.values, (Sent{{0, 1.0f}}));
    EXPECT_FALSE(menu.TakeFocus(nullptr, YPoint{1, 1}, 1, 0, 0));  // nothing to pop up
}

TEST(MatrixMenu, DrawnKinds)
{
    RecordingCanvasImp imp;
    YOnscreenCanvas canvas{&imp};
    YBitmap strip{new FakeBitmapImp("strip.png")};
    YPoint origin = {0, 4};

    YAnimMatrixMenu* anim = YAnimMatrixMenu::Create(nullptr, YRect{10, 10, 40, 30}, 0, &strip, 3, 20, origin, 0, 4);
    // Falls back to frame 0, which is read at the origin's height, 4.
    anim->SetValue(0.9f);  // no items: frame 0
    anim->DoDraw(&canvas, 0);
    anim->AddItem("a");
    anim->AddItem("b");
    // Two items at a resolution of 0.5 put the value 1.0 on item 1, whose frame starts at 4 + 1 *
    // 20 = 24.
    anim->SetResolution(0.5f);
    anim->SetValue(1.0f);
    anim->DoDraw(&canvas, 0);
    EXPECT_EQ(imp.Log(), (Log{"clip 10,10,40,30", "bitmapCopy 10,10,40,30 @0,4", "clip 10,10,40,30",
                              "bitmapCopy 10,10,40,30 @0,24"}));
    // Created without an editor, so the test has to delete the control itself.
    delete anim;

    imp.Log().clear();
    YDrawMatrixMenu* text = YDrawMatrixMenu::Create(nullptr, YRect{0, 0, 50, 12}, 0, kQRP_BlackColor,
                                                    kQRP_WhiteColor, 0, 1, 0, 0, 4);
    text->DoDraw(&canvas, 0);  // nothing current: empty text
    text->AddItem("Hall");
    text->SetValue(0.0f);
    text->SetCurrentIndex(0);
    text->DoDraw(&canvas, 0);
    text->SetCanvasEnabled(false);  // no disabled looks set: nothing
    text->DoDraw(&canvas, 0);
    // Three draws in a row, each beginning with its clip: the empty name, which leaves two blanks
    // in "text  f0", then "Hall", then a clip with nothing after it for the disabled control.
    const Log expected = {"clip 0,0,50,12", "color 255,255,255 a255", "fill 0,0,50,12", "color 0,0,0 a255",
                          "font 1 0", "text  f0 0,0,50,12", "clip 0,0,50,12", "color 255,255,255 a255",
                          "fill 0,0,50,12", "color 0,0,0 a255", "font 1 0", "text Hall f0 0,0,50,12",
                          "clip 0,0,50,12"};
    EXPECT_EQ(imp.Log(), expected);
    delete text;
}

TEST_F(MenuEditor, DrawnTextIsTheParameterDisplay)
{
    RecordingCanvasImp imp;
    YOnscreenCanvas canvas{&imp};
    // Sets its own build callback in place of Open, because it needs the text-drawing kind of
    // menu.
    editor.build = [this](TestEditor& e) {
        auto* m = YDrawMatrixMenu::Create(&e, YRect{0, 0, 50, 12}, 0, kQRP_BlackColor, kQRP_WhiteColor, 0, 1, 0,
                                          0, 4);
        m->RemoveAllItems();
        e.AddControl(m);
        m->SetItemName(1, "renamed");  // the storage's name is shown, not the item's
        menu = m;
    };
    editor.DoOpen(kQRP_Point00);
    char name[256] = {};
    // The cast holds only because the callback above stored a YDrawMatrixMenu in menu.
    static_cast<YDrawMatrixMenu*>(menu)->GetDrawItemName(name, 255);
    EXPECT_STREQ(name, "Mid");
}

} // namespace
