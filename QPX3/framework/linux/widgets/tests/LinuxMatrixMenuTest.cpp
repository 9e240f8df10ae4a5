/*
 * Tests the Linux pop-up menu from a mouse click in an editor to the value a listener hears. The
 * fixture opens an editor with one menu, and a queued presenter gives the user's answers and logs
 * what it was shown. A last test runs without a presenter.
 */
#include "LinuxWidgetFixture.h"

#include "framework/model/YConvProc.h"

#include <gtest/gtest.h>

namespace {

using Log = std::vector<std::string>;
using Sent = std::vector<std::pair<long, float>>;

// A menu of three items at (10, 10, 70, 30), popping up at its bottom-left
// corner; tag 7 lies outside the storage.
struct LinuxMenu : ::testing::Test {
    LinuxMenu() : storage(1)
    {
        wrapper.storage = &storage;
        wrapper.menu = &presenter;
        editor.build = [this](TestEditor& e) {
            menu = YMatrixMenu::Create(&e, YRect{10, 10, 70, 30}, 7, 2, 2);
            e.AddControl(menu);
        };
        // Opening runs build, which sets menu; the lines below depend on it.
        editor.DoOpen(kQRP_Point00);
        for (const char* name : {"Room", "Hall", "Plate"})
            menu->AddItem(name);
        menu->SetResolution(1.0f / 3.0f);
        editor.SetParameter(7, 0.0f);
        editor.DoIdle(&event, YPoint{-1, -1}, 0, 0, now);
        // Added last, so heard holds only what a test's own clicks cause.
        menu->AddListener(&heard);
    }
    bool Click() { return editor.DoMouseDown(&event, YPoint{30, 20}, 1, 0, now += 1000); }

    TestStorage storage;
    QueuedMenu presenter;
    LinuxWrapper wrapper;
    TestEditor editor{&wrapper};
    FakeEventImp imp;
    YEvent event{&imp};
    Heard heard;
    unsigned long now = 0;
    YMatrixMenu* menu = nullptr;
};

TEST_F(LinuxMenu, APickBecomesTheValue)
{
    presenter.picks = {1};
    EXPECT_FALSE(Click());
    // The menu pops up at the control's left and bottom edges, 10 and 30. The star marks Room as
    // checked.
    EXPECT_EQ(presenter.asked, (Log{"menu 10,30 /2: Room* Hall Plate"}));
    // Index 1 of 0 to 2 is halfway, hence 0.5.
    EXPECT_EQ(heard.values, (Sent{{7, 0.5f}}));
    EXPECT_EQ(menu->GetCurrentIndex(), 1);
    EXPECT_TRUE(menu->IsCheckItem(1));  // the editor's answer came back
    EXPECT_EQ(editor.GetFocusPane(), nullptr);
}

// A menu closed without a usable pick ends the focus and reports nothing.
TEST_F(LinuxMenu, NoPickReportsNothing)
{
    menu->EnableItem(2, false);
    struct Case {
        long pick;
        const char* why;
    };
    // With three items, 2 is in range but disabled and 3 is the first index past the end.
    const Case kCases[] = {{-1, "dismissed"}, {2, "disabled"}, {3, "past the end"}, {-7, "nonsense"}};
    for (const Case& c : kCases) {
        presenter.picks = {c.pick};
        EXPECT_FALSE(Click()) << c.why;
        EXPECT_TRUE(heard.values.empty()) << c.why;
        EXPECT_EQ(menu->GetCurrentIndex(), 0) << c.why;
        EXPECT_EQ(editor.GetFocusPane(), nullptr) << c.why;
    }
    // The minus marks Plate as disabled; Room is still checked after the three earlier tries.
    EXPECT_EQ(presenter.asked.back(), "menu 10,30 /2: Room* Hall Plate-");
    EXPECT_FALSE(menu->GetMatrixMenuImp()->LooseFocus(true));
}

TEST(LinuxMenuHeadless, WithoutAPresenterEveryPopUpIsDismissed)
{
    LinuxWrapper wrapper;
    TestEditor editor{&wrapper};
    YMatrixMenu menu(&editor, YRect{0, 0, 10, 10}, 0);
    Heard heard;
    menu.AddListener(&heard);
    menu.AddItem("a");
    // Called on the menu directly, with no event, since the back-end does not use it.
    EXPECT_FALSE(menu.DoTakeFocus(nullptr, YPoint{1, 1}, 1, 0, 0));
    EXPECT_TRUE(heard.values.empty());
}

} // namespace
