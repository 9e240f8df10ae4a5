// GUI descriptions, windows a person opens and closes, forms that follow
// their values, and modal dialogs answered by a script.
#include "TestHost.h"

#include "Gui.h"

namespace stavio_test {

// Each case breaks one rule of the description's structure, and parse must both return false and
// give a reason. The well-formed text at the end shows that the refusals come from the broken rule
// and not from the elements used.
TEST(GuiDescription, MalformedDescriptionsAreRefused)
{
    struct Case {
        const char* why;
        const char* text;
    } cases[] = {
        {"no description element", "<window name=\"A\"></window>"},
        {"window without name", "<description><window></window></description>"},
        {"control outside a window", "<description><check value=\"a\"/></description>"},
        {"window inside a window", "<description><window name=\"A\"><window name=\"B\"/></window></description>"},
        {"unclosed window", "<description><window name=\"A\"></description>"},
        {"mismatched end", "<description><window name=\"A\"></dialog></description>"},
        {"not closed", "<description><window name=\"A\"></window>"},
    };
    for (const Case& c : cases) {
        // Both are made anew for each case, so a reason left by one refusal cannot satisfy the
        // check of the next.
        std::vector<GuiNode> entries;
        std::string error;
        EXPECT_FALSE(GuiDescription::parse(c.text, entries, error)) << c.why;
        EXPECT_FALSE(error.empty()) << c.why;
    }
    std::vector<GuiNode> entries;
    std::string error;
    ASSERT_TRUE(GuiDescription::parse("<description><window name=\"A\"><if condition=\"c\"><check value=\"x\"/></if>"
                                      "</window><template name=\"T\"/></description>",
                                      entries, error))
        << error;
    // The window and the template are the two top-level entries; the description element itself is
    // not one. The check is then reached as window, its first child the condition, and that one's
    // first child.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].children[0].children[0].attr("value"), "x");
}

// Nodes are freed and built by recursion: a description nesting elements
// by the hundred thousand is refused, not a crash on the stack.
TEST(GuiDescription, NestingIsBounded)
{
    // The loops start at 1, so the text holds levels - 1 conditions with the check as the last
    // level: nested(3) gives two conditions around one check. The description and window elements
    // around them are not counted in levels.
    auto nested = [](size_t levels) {
        std::string text = "<description><window name=\"A\">";
        for (size_t i = 1; i < levels; ++i)
            text += "<if condition=\"c\">";
        text += "<check value=\"x\"/>";
        for (size_t i = 1; i < levels; ++i)
            text += "</if>";
        return text + "</window></description>";
    };
    std::vector<GuiNode> entries;
    std::string error;
    EXPECT_FALSE(GuiDescription::parse(nested(200000), entries, error));
    EXPECT_NE(error.find("nested deeper than"), std::string::npos) << error;
    // One level past the limit is refused and the limit itself is accepted, so a change that moves
    // the bound by one in either direction fails here.
    EXPECT_FALSE(GuiDescription::parse(nested(GuiDescription::kMaxNesting + 1), entries, error));
    EXPECT_TRUE(GuiDescription::parse(nested(GuiDescription::kMaxNesting), entries, error)) << error;
}

class WindowTest : public HostTest {
protected:
    // Starts the host and opens the panel through the device menu, as a person would. It returns a
    // value, so the fatal ASSERT macros cannot be used in it; a failure comes back as null and
    // each caller must check for that before using the window.
    Window* openPanel()
    {
        start();
        EXPECT_TRUE(host->getDeviceService().openMenuEntry("Test Hardware Setup"));
        Window* w = host->getWindows().findOpen("TestPanel");
        EXPECT_NE(w, nullptr);
        return w;
    }
};

TEST_F(WindowTest, DeviceMenuOpensTheWindowWithItsControls)
{
    Window* w = openPanel();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->titleText(), "Test Panel");
    EXPECT_TRUE(w->isFront());
    ASSERT_NE(w->findControl("volume"), nullptr);
    EXPECT_EQ(w->findControl("volume")->value->displayText(), "5.0");
    EXPECT_EQ(w->findControl("mode")->value->displayText(), "Off");
    // Conditions: "showExtra" holds, "hidden" does not; the sub-view has its own controller.
    EXPECT_NE(w->findControl("gain"), nullptr);
    EXPECT_EQ(w->findControl("hiddenValue"), nullptr);
    // Opening again raises the same window.
    EXPECT_TRUE(host->getDeviceService().openMenuEntry("Test Hardware Setup"));
    // Still one open window, so the second menu call made no other.
    EXPECT_EQ(host->getWindows().openWindows().size(), 1u);
}

TEST_F(WindowTest, UserChangesReachTheControllerWithTheirTags)
{
    Window* w = openPanel();
    ASSERT_NE(w, nullptr);
    // Drops what the module logged while starting and opening, so that only the edits below are
    // searched.
    clearEvents();
    EXPECT_TRUE(w->userSet("volume", "7.5"));
    EXPECT_TRUE(w->userSet("level", "200"));  // clamped to the maximum
    EXPECT_TRUE(w->userSet("gain", "4"));
    // These three are refused: text that is not a number, a choice the list lacks, and a control
    // that does not exist.
    EXPECT_FALSE(w->userSet("volume", "loud"));
    EXPECT_FALSE(w->userSet("mode", "Medium"));
    EXPECT_FALSE(w->userSet("nothing", "1"));
    std::string e = events();
    // The number after the name is the tag, then comes the value as a whole number: 7.5 is logged
    // as 7, while the control still displays 7.5. The level of 200 arrives as 127, and the gain
    // reaches the sub-view's own controller with tag 7.
    EXPECT_NE(e.find("changed volume 1 7\n"), std::string::npos);
    EXPECT_NE(e.find("changed level 6 127\n"), std::string::npos);
    EXPECT_NE(e.find("sub changed 7 4\n"), std::string::npos);
    EXPECT_EQ(w->findControl("volume")->value->displayText(), "7.5");
}

TEST_F(WindowTest, AlertAndModalDialogAreAnsweredByTheScript)
{
    Window* w = openPanel();
    ASSERT_NE(w, nullptr);
    // Answers are queued before the edits that need them, since the alert and dialogs are answered
    // while userSet is still running. Dialog answers are used in order: the first switch to on is
    // confirmed, the second cancelled.
    host->getAnswers().alerts.push_back({1, false});
    host->getAnswers().dialogs.push_back({true, {{"title", "Show"}, {"mode", "Low"}}});
    host->getAnswers().dialogs.push_back({false, {}});
    clearEvents();
    EXPECT_TRUE(w->userSet("mode", "High"));
    EXPECT_TRUE(w->userSet("enabled", "on"));
    EXPECT_TRUE(w->userSet("enabled", "off"));
    EXPECT_TRUE(w->userSet("enabled", "on"));
    std::string e = events();
    EXPECT_NE(e.find("alert answered 1\n"), std::string::npos);
    EXPECT_NE(e.find("dialog confirmed\n"), std::string::npos);
    EXPECT_NE(e.find("dialog cancelled\n"), std::string::npos);
    // The dialog's settings were made on the module's values.
    EXPECT_EQ(w->findControl("title")->value->displayText(), "Show");
    // The edit above had set High; the confirmed dialog's answer replaced it, and the cancelled
    // one left it alone.
    EXPECT_EQ(w->findControl("mode")->value->displayText(), "Low");
}

TEST_F(WindowTest, AUserCloseTellsTheExtensionAHostCloseDoesNot)
{
    Window* w = openPanel();
    ASSERT_NE(w, nullptr);
    clearEvents();
    w->userClose();
    EXPECT_NE(events().find("window closed by user\n"), std::string::npos);
    EXPECT_EQ(host->getWindows().findOpen("TestPanel"), nullptr);
    // Reopened and closed by the extension's own call: no notification.
    ASSERT_TRUE(host->getDeviceService().openMenuEntry("Test Hardware Setup"));
    // The window closed above is no longer the open one, so the pointer is looked up again.
    w = host->getWindows().findOpen("TestPanel");
    ASSERT_NE(w, nullptr);
    clearEvents();
    w->close(true);
    // Searches for the shorter text, so a close event with any ending would fail the test.
    EXPECT_EQ(events().find("window closed"), std::string::npos);
}

TEST_F(WindowTest, MatrixRowsComeFromTheDefinition)
{
    Window* w = openPanel();
    ASSERT_NE(w, nullptr);
    FormControl* m = w->findControl("matrix");
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->value->getRowCount(), 2);
    const char16* name = nullptr;
    // Rows count from 0, so row 1 is the second of the two, which is why the row count is asserted
    // first.
    ASSERT_EQ(m->value->getDefinition()->getString(1, "name", &name), resultOk);
    EXPECT_EQ(toUtf8(name), "Mix 2");
}

} // namespace stavio_test
