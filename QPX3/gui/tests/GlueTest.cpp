// Menus, text fields, tooltips and file panels through a scripted presenter.
#include "GuiTestSupport.h"

#include "gui/cfileselector.h"
#include "gui/coptionmenu.h"
#include "gui/cocoa/cocoaglue.h"

#include "CFRunLoop.h"
#include "ZQPresenter.h"

#include <gtest/gtest.h>

using namespace QPXGUI;
using namespace guitest;

namespace {

// Plays the user's part for menus, text fields, tooltips and file panels through a scripted
// presenter. A test queues an answer (a menu pick, typed text, chosen files), then presses the
// control, which takes the answer during the press; with nothing queued a menu is dismissed and a
// text field stays open. The presenter records what it was asked to show. The frame's editor and
// the control listener write into one shared log, so the order of their calls can be compared.
class GlueTest : public ::testing::Test {
protected:
    GlueTest() { ZQSetPresenter(&presenter); }
    // Runs before the members are destroyed, so the frame goes away when the presenter is no
    // longer installed.
    ~GlueTest() override { ZQSetPresenter(nullptr); }

    COptionMenu* menuWith(std::initializer_list<const char*> titles, long style = 0)
    {
        // The tag 20 is the index that appears in the log as "frame begin 20".
        auto* menu = new COptionMenu(CRect(10, 10, 60, 30), &listener, 20, nullptr, nullptr, style);
        for (const char* t : titles)
            menu->addEntry(t);
        w.frame->addView(menu);
        return menu;
    }
    void press(CControl* c, long buttons = kMouseLeft)
    {
        // One pixel inside the top left corner, so that the press falls within the control.
        CPoint p(c->getViewSize().left + 1, c->getViewSize().top + 1);
        c->onMouseDown(p, buttons);
    }

    ZQScriptedPresenter presenter;
    WindowFixture w{200, 100};
    // Refers to the editor inside w, and the listener refers to this in turn. Members are
    // initialised in the order of declaration, so w has to stay above both.
    std::vector<std::string>& log = w.editor.log;
    RecordingListener listener{log};
};

} // namespace

TEST_F(GlueTest, MenuEntriesSeparatorsAndCurrentIndex)
{
    COptionMenu* menu = menuWith({"A", "-", "B"});
    EXPECT_EQ(3, menu->getNbEntries());
    EXPECT_TRUE(menu->getEntry(1)->isSeparator());
    // A negative index still gives an entry, here the first, while 3, one past the last, gives
    // null.
    EXPECT_STREQ("A", menu->getEntry(-3)->getTitle());
    EXPECT_EQ(nullptr, menu->getEntry(3));
    // The flag says whether separators are counted. Among A, -, B the last entry is 2 with the
    // separator and 1 without it.
    EXPECT_TRUE(menu->setCurrent(2, true));
    EXPECT_EQ(1, menu->getCurrentIndex(false));
    // Counted with separators, 1 is the separator itself, which cannot become current.
    EXPECT_FALSE(menu->setCurrent(1, true));
    EXPECT_TRUE(menu->setCurrent(1, false));
    EXPECT_EQ(2, menu->getCurrentIndex(true));
    menu->setValue(5.7f);
    // A value beyond the last entry leaves the current entry where it was.
    EXPECT_EQ(2, menu->getCurrentIndex(true));
    menu->setValue(0.9f);
    // The fraction is cut off to find the entry, 0.9 giving 0, but the value itself is kept
    // unrounded.
    EXPECT_EQ(0, menu->getCurrentIndex(true));
    EXPECT_FLOAT_EQ(0.9f, menu->getValue());
    menu->setPrefixNumbers(7);
    // Seven digits are out of range and leave prefixes switched off.
    EXPECT_EQ(0, menu->getPrefixNumbers());
    EXPECT_TRUE(menu->removeEntry(1));
    EXPECT_FALSE(menu->removeEntry(5));
}

TEST_F(GlueTest, PopUpShowsPrefixesTitlesAndTakesAPick)
{
    COptionMenu* menu = menuWith({"A", "B"}, COptionMenu::kPopupStyle);
    menu->addEntry("Head", -1, CMenuItem::kTitle);
    menu->addEntry("Off", -1, CMenuItem::kDisabled);
    menu->setPrefixNumbers(3);
    presenter.menuPicks.push_back({1});
    press(menu);
    ASSERT_EQ(1u, presenter.shownMenus.size());
    // With the popup style the rows are the entries themselves, without an empty title on top. The
    // prefix 3 gives two digits counted from 1, and titles and disabled entries are numbered too.
    EXPECT_EQ((std::vector<std::string>{"01 A", "02 B", "03 Head", "04 Off"}), presenter.shownMenus[0]);
    EXPECT_EQ(1, menu->getCurrentIndex(true));
    EXPECT_EQ((std::vector<float>{1.f}), listener.values);
    // The edit is opened at the listener first and then at the frame, and closed in reverse, with
    // the change reported in between. A host recording the edit sees the value only within that
    // pair.
    EXPECT_EQ((std::vector<std::string>{"listener begin", "frame begin 20", "changed 1.000000", "frame end 20",
                                        "listener end"}),
              log);
    EXPECT_EQ(nullptr, w.frame->getFocusView());
    // Titles and disabled entries cannot be chosen.
    listener.values.clear();
    presenter.menuPicks.push_back({2});
    press(menu);
    presenter.menuPicks.push_back({3});
    press(menu);
    EXPECT_TRUE(listener.values.empty());
    // A refused pick also resets the last result, so the earlier choice of entry 1 is not reported
    // again.
    EXPECT_EQ(-1, menu->getLastResult());
}

TEST_F(GlueTest, PullDownMenuStartsWithAnEmptyTitleAndCanBeDismissed)
{
    COptionMenu* menu = menuWith({"A", "B"});
    // Nothing is queued, so the menu is shown and dismissed.
    press(menu);
    ASSERT_EQ(1u, presenter.shownMenus.size());
    EXPECT_EQ((std::vector<std::string>{"", "A", "B"}), presenter.shownMenus[0]);
    EXPECT_TRUE(listener.values.empty());
    // The edit is closed also when nothing was chosen; otherwise it would stay open at the host.
    EXPECT_EQ("listener end", log.back());
    presenter.menuPicks.push_back({1});
    press(menu);
    EXPECT_EQ(0, menu->getCurrentIndex(true));  // index within the menu, not the row
}

TEST_F(GlueTest, SubmenuChoiceReportsTheSubmenu)
{
    COptionMenu* menu = menuWith({"A"});
    auto* sub = new COptionMenu(CRect(0, 0, 1, 1), nullptr, 0);
    sub->addEntry("x");
    sub->addEntry("y");
    menu->addEntry(sub, "More");
    // The parent menu keeps the submenu alive from here on, which is why it can still be used
    // below.
    sub->forget();
    presenter.menuPicks.push_back({2, 1});  // row 2 (after the empty title), item 1
    press(menu);
    ASSERT_EQ(1u, listener.controls.size());
    // The submenu was made without a listener of its own; the parent's listener hears of the
    // choice, with the submenu as the control.
    EXPECT_EQ(sub, listener.controls[0]);
    EXPECT_EQ(1, sub->getCurrentIndex(true));
    // The parent has no current entry after this, since the choice was made one level down.
    EXPECT_EQ(-1, menu->getCurrentIndex(true));
    long index = 0;
    EXPECT_EQ(sub, menu->getLastItemMenu(index));
    EXPECT_EQ(1, index);
}

TEST_F(GlueTest, MultipleCheckTogglesTheMark)
{
    COptionMenu* menu = menuWith({"A", "B"}, COptionMenu::kMultipleCheckStyle | COptionMenu::kPopupStyle);
    presenter.menuPicks.push_back({0});
    press(menu);
    EXPECT_TRUE(menu->isCheckEntry(0));
    presenter.menuPicks.push_back({0});
    press(menu);
    EXPECT_FALSE(menu->isCheckEntry(0));
    EXPECT_TRUE(menu->checkEntryAlone(1));
    EXPECT_FALSE(menu->isCheckEntry(0));
    EXPECT_TRUE(menu->isCheckEntry(1));
}

TEST_F(GlueTest, TextEditReturnNotifiesOnceAfterTheEnd)
{
    auto* edit = new CTextEdit(CRect(10, 40, 90, 60), &listener, 30, "abc");
    w.frame->addView(edit);
    // The text to type and the command that ends the typing.
    presenter.typing.push_back({"abd", NSTextFieldDelegate::insertNewline});
    press(edit);
    EXPECT_STREQ("abd", edit->getText());
    EXPECT_TRUE(edit->getReturnPressed());
    // The native field exists only while editing, so it is gone after Return.
    EXPECT_EQ(nullptr, edit->getPlatformControl());
    // Unlike a menu, a text field reports its change after the edit is closed.
    EXPECT_EQ((std::vector<std::string>{"listener begin", "frame begin 30", "frame end 30", "listener end",
                                        "changed 0.000000"}),
              log);
    ASSERT_EQ(1u, presenter.fieldTexts.size());
    EXPECT_EQ("abc", presenter.fieldTexts[0]);
    // Unchanged text: no notification.
    log.clear();
    presenter.typing.push_back({"abd", NSTextFieldDelegate::insertNewline});
    press(edit);
    // Only the four begin and end lines are left; the fifth, the change, is missing.
    EXPECT_EQ(4u, log.size());
}

TEST_F(GlueTest, TextEditDoubleClickStyleAndTabToTheNextView)
{
    auto* edit = new CTextEdit(CRect(10, 40, 90, 60), &listener, 31, "one", nullptr, kDoubleClickStyle);
    auto* next = new CTextEdit(CRect(100, 40, 190, 60), &listener, 32, "two");
    w.frame->addView(edit);
    w.frame->addView(next);
    CPoint p(12, 42);
    // With this style a plain click gives 2 and opens no field. The double click gives 3 and opens
    // it.
    EXPECT_EQ(2, edit->onMouseDown(p, kMouseLeft));
    EXPECT_EQ(3, edit->onMouseDown(p, kMouseLeft | kMouseDoubleClick));
    ASSERT_NE(nullptr, presenter.openField);
    // No typing was queued, so the field is still open and is driven by hand.
    presenter.openField->text = "uno";
    // Tab stores the text and moves the focus to the next view, whose own field opens. From here
    // on openField is that second field.
    presenter.openField->doCommand(NSTextFieldDelegate::insertTab);
    EXPECT_STREQ("uno", edit->getText());
    EXPECT_EQ(next, w.frame->getFocusView());
    ASSERT_NE(nullptr, next->getPlatformControl());
    presenter.openField->doCommand(NSTextFieldDelegate::cancelOperation);
    EXPECT_EQ(nullptr, next->getPlatformControl());
    EXPECT_EQ(nullptr, presenter.openField);
}

TEST_F(GlueTest, TooltipFadesInTenMillisecondSteps)
{
    // With the manual clock the fade depends only on how long the loop is run below.
    ZQClockSetManual(true);
    auto* v = new CView(CRect(20, 20, 60, 40));
    w.frame->addView(v);
    nsViewSetTooltip(v, "Gain");
    ASSERT_EQ(1u, presenter.tooltipStates.size());
    EXPECT_DOUBLE_EQ(0.95, presenter.tooltipStates[0].alpha);
    EXPECT_EQ("Gain", presenter.tooltipStates[0].text);
    EXPECT_GE(presenter.tooltipStates[0].frame.origin.y, 44);  // below the view
    int64_t size = 0;
    EXPECT_TRUE(w.frame->getAttributeSize(kCFrameTooltipWindowAttribute, size));
    nsViewRemoveTooltip(v, false);
    // Eighteen steps of 10 ms take 0.18 s, so half a second covers the whole fade.
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.5, false);
    // 0.90 down to 0.05 in 18 steps, then gone.
    ASSERT_EQ(1u + 18u + 1u, presenter.tooltipStates.size());
    EXPECT_NEAR(0.90, presenter.tooltipStates[1].alpha, 1e-9);
    EXPECT_NEAR(0.05, presenter.tooltipStates[18].alpha, 1e-9);
    EXPECT_FALSE(presenter.tooltipStates.back().visible);
    EXPECT_FALSE(w.frame->getAttributeSize(kCFrameTooltipWindowAttribute, size));
    EXPECT_EQ(0, ZQRunLoopTimerCount(CFRunLoopGetCurrent()));
    // Showing again during a fade stops it and reuses the window.
    nsViewSetTooltip(v, "A");
    nsViewRemoveTooltip(v, false);
    // 25 ms covers the steps at 10 and 20 ms, so the fade is stopped in the middle.
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.025, false);
    nsViewSetTooltip(v, "B");
    EXPECT_EQ(0, ZQRunLoopTimerCount(CFRunLoopGetCurrent()));
    EXPECT_DOUBLE_EQ(0.95, presenter.tooltipStates.back().alpha);
    // With true the tooltip goes at once, without the loop being run.
    nsViewRemoveTooltip(v, true);
    EXPECT_FALSE(w.frame->getAttributeSize(kCFrameTooltipWindowAttribute, size));
    ZQClockSetManual(false);
}

TEST_F(GlueTest, AFadingTooltipGoesWithItsFrame)
{
    ZQClockSetManual(true);
    {
        // The inner scope destroys the frame while the fade still has its timer. If the timer
        // stayed in the loop, the run after the block would fire it for a frame that is gone.
        WindowFixture other;
        auto* v = new CView(CRect(0, 0, 10, 10));
        other.frame->addView(v);
        nsViewSetTooltip(v, "tip");
        nsViewRemoveTooltip(v, false);
        EXPECT_EQ(1, ZQRunLoopTimerCount(CFRunLoopGetCurrent()));
    }
    EXPECT_EQ(0, ZQRunLoopTimerCount(CFRunLoopGetCurrent()));
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.1, false);
    ZQClockSetManual(false);
}

TEST_F(GlueTest, FileExtensionsAndDefault)
{
    CFileExtension a("Audio", "wav"), b("Other words", "wav"), onlyDesc("Same", nullptr), onlyDesc2("Same", nullptr);
    // Extensions are equal when the file ending, the MIME type or the numeric type agrees,
    // whatever the description. A description alone never makes two equal, not even the same one.
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(onlyDesc == onlyDesc2);
    EXPECT_TRUE(CFileExtension("x", nullptr, "audio/wav") == CFileExtension("y", nullptr, "audio/wav"));
    EXPECT_TRUE(CFileExtension("x", nullptr, nullptr, 0x57415645) == CFileExtension("y", nullptr, nullptr, 0x57415645));

    CNewFileSelector* selector = CNewFileSelector::create(w.frame, CNewFileSelector::kSelectFile);
    selector->addFileExtension(a);
    selector->setDefaultExtension(b);
    // The default is found among the extensions already added and points at that entry, so b leads
    // to a.
    EXPECT_EQ(&selector->getExtensions().front(), selector->getDefaultExtension());
    EXPECT_EQ(1u, selector->getExtensions().size());
    selector->setDefaultExtension(CFileExtension("Text", "txt"));
    EXPECT_EQ(1u, selector->getExtensions().size());
    // Without a delegate there is nobody to tell about the result, so no panel is shown.
    EXPECT_FALSE(selector->run(nullptr));
    EXPECT_TRUE(presenter.panels.empty());
    selector->forget();
    EXPECT_STREQ("All Files", CNewFileSelector::getAllFilesExtension().getDescription());
}

TEST_F(GlueTest, ModalOpenWithMultipleSelectionAndSheetSave)
{
    CNewFileSelector* open = CNewFileSelector::create(nullptr, CNewFileSelector::kSelectFile);
    open->setAllowMultiFileSelection(true);
    open->setTitle("Load");
    open->addFileExtension(CFileExtension("Spots", "zbd"));
    presenter.fileAnswers.push_back({"/a/1.zbd", "/a/2.zbd", "/a/3.zbd"});
    EXPECT_TRUE(open->runModal());
    ASSERT_EQ(3, open->getNumSelectedFiles());
    EXPECT_STREQ("/a/2.zbd", open->getSelectedFile(1));
    EXPECT_EQ(nullptr, open->getSelectedFile(5));
    ASSERT_EQ(1u, presenter.panels.size());
    EXPECT_TRUE(presenter.panels[0].allowsMultipleSelection);
    EXPECT_EQ("Load", presenter.panels[0].title);
    EXPECT_EQ((std::vector<std::string>{"zbd"}), presenter.panels[0].allowedTypes);
    open->forget();

    struct Delegate : CBaseObject {
        int32_t notify(CBaseObject*, const char* message) override
        {
            // Compares the addresses, not the characters, so only the constant itself counts as
            // the end message.
            ends += message == CNewFileSelector::kSelectEndMessage;
            return 1;
        }
        int ends = 0;
    } delegate;
    CNewFileSelector* save = CNewFileSelector::create(w.frame, CNewFileSelector::kSelectSaveFile);
    save->setDefaultSaveName("preset.zbd");
    presenter.fileAnswers.push_back({});  // cancelled
    // Cancelling is no failure: run() still gives true and the end message comes once, with no
    // files selected.
    EXPECT_TRUE(save->run(&delegate));
    EXPECT_EQ(1, delegate.ends);
    EXPECT_EQ(0, save->getNumSelectedFiles());
    // The second panel of this test is a sheet, having been created with a frame, which the first
    // was not.
    EXPECT_TRUE(presenter.panels[1].sheet);
    EXPECT_EQ(NSFilePanel::Save, presenter.panels[1].kind);
    EXPECT_EQ("preset.zbd", presenter.panels[1].nameFieldValue);
    save->forget();
}
