// The pop-up menu and the in-place text entry on Qt, inside a bare editor.
#include "QtTestApp.h"
#include "YM7QEventImp.h"
#include "YM7QMenuImps.h"
#include "YM7QWrapper.h"

#include "framework/gui/YGuiEditor.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QWidget>

#include <memory>

namespace {

// Fixture for the menu tests: it supplies a shown 300 by 200 widget, a running clock and an editor
// without a real window. A test stores the control it creates in control, and TearDown deletes it.
class MenuImpsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt needs the application object before the first QWidget is constructed.
        hmxtest::ensureApp();
        widget = std::make_unique<QWidget>();
        widget->resize(300, 200);
        widget->show();
        clock.start();
    }
    void TearDown() override
    {
        // The runner is static and the tests' lambdas capture their own locals by reference, so it
        // must not outlive the test that set it.
        YM7QMatrixMenuImp::setRunner(nullptr);
        // The control was created on the editor, so it goes first; when a test made none, deleting
        // null does nothing.
        delete control;
        editor.reset();
        widget.reset();
    }
    // An event over the widget, as the host builds it.
    bool takeFocus(YControl* c, long buttons)
    {
        // The point (20, 20) lies inside the menus' rectangle, which runs from (10, 10) to (60,
        // 30).
        YM7QEventImp imp(widget.get(), &clock, YPoint{20, 20}, buttons, 0);
        YEvent event(&imp);
        return c->DoTakeFocus(&event, YPoint{20, 20}, buttons, 0, imp.GetTime());
    }

    QElapsedTimer clock;
    std::unique_ptr<QWidget> widget;
    // Must stay declared before editor, whose initializer takes its address; members are also
    // destroyed in reverse order.
    YM7QWrapper wrapper{nullptr};
    std::unique_ptr<YGuiEditor> editor = std::make_unique<YGuiEditor>(&wrapper);
    YControl* control = nullptr;
};

TEST_F(MenuImpsTest, AMenuListsTheItemsAndAPickBecomesTheCurrentIndex)
{
    auto* menu = YMatrixMenu::Create(editor.get(), YRect{10, 10, 60, 30}, 5, 0, 4);
    control = menu;
    ASSERT_NE(dynamic_cast<YM7QMatrixMenuImp*>(menu->GetMatrixMenuImp()), nullptr);
    menu->AddItem("Hall");
    menu->AddItem("Room");
    menu->AddItem("Plate");
    // Items count from zero, so 2 disables "Plate" and 1 checks "Room".
    menu->EnableItem(2, false);
    menu->CheckItem(1, true);
    menu->SetCurrentIndex(1);

    QStringList shown;
    std::vector<bool> checked, enabled;
    // The runner gets the filled menu and its screen position; the action it returns counts as the
    // user's pick, so nothing waits for a real click.
    YM7QMatrixMenuImp::setRunner([&](QMenu& m, const QPoint&) -> QAction* {
        for (QAction* a : m.actions()) {
            shown << a->text();
            checked.push_back(a->isChecked());
            enabled.push_back(a->isEnabled());
        }
        return m.actions().at(0);
    });
    EXPECT_FALSE(takeFocus(menu, kQRP_ButtonPrimary));
    EXPECT_EQ(shown, QStringList({"Hall", "Room", "Plate"}));
    EXPECT_EQ(checked, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(enabled, (std::vector<bool>{true, true, false}));
    // Picking the first action moves the index from 1 to 0, although DoTakeFocus answers false.
    EXPECT_EQ(menu->GetCurrentIndex(), 0);
}

TEST_F(MenuImpsTest, ADismissedMenuKeepsTheCurrentIndex)
{
    auto* menu = YMatrixMenu::Create(editor.get(), YRect{10, 10, 60, 30}, 5, 0, 4);
    control = menu;
    menu->AddItem("Hall");
    menu->AddItem("Room");
    menu->SetCurrentIndex(1);
    // A null action means the menu was closed without a pick.
    YM7QMatrixMenuImp::setRunner([](QMenu&, const QPoint&) -> QAction* { return nullptr; });
    EXPECT_FALSE(takeFocus(menu, kQRP_ButtonPrimary));
    EXPECT_EQ(menu->GetCurrentIndex(), 1);
}

TEST_F(MenuImpsTest, AMenuOpensBelowTheRightCornerOfItsControl)
{
    auto* menu = YMatrixMenu::Create(editor.get(), YRect{10, 10, 60, 30}, 5, 0, 4);
    control = menu;
    menu->AddItem("Hall");
    QPoint at;
    YM7QMatrixMenuImp::setRunner([&](QMenu&, const QPoint& p) -> QAction* {
        at = p;
        return nullptr;
    });
    takeFocus(menu, kQRP_ButtonPrimary);
    YPoint expected;
    menu->GetMatrixMenuImp()->GetMenuPoint(YPoint{20, 20}, expected);
    // GetMenuPoint answers in widget coordinates, while the runner receives global ones, hence the
    // mapping.
    EXPECT_EQ(at, widget->mapToGlobal(QPoint(int(expected.h), int(expected.v))));
}

// Adds a text field holding "7" to the fixture; the base TearDown deletes it through control.
class TextEntryTest : public MenuImpsTest {
protected:
    void SetUp() override
    {
        MenuImpsTest::SetUp();
        edit = new YTextEdit(editor.get(), YRect{40, 50, 80, 62}, 3);
        control = edit;
        imp = dynamic_cast<YM7QTextEditImp*>(edit->GetTextEditImp());
        // A fatal failure in SetUp keeps the test body from running, so the tests can use imp
        // unchecked.
        ASSERT_NE(imp, nullptr);
        imp->SetText("7");
    }
    // Opens the field as a double-click does; the field then shows "7".
    QLineEdit* open()
    {
        // Without an event there is no widget to place the field in, so the call must refuse.
        EXPECT_TRUE(imp->TakeFocus(nullptr, YPoint{0, 0}, 0, 0, 0) == false) << "no widget, no field";
        YM7QEventImp eventImp(widget.get(), &clock, YPoint{50, 55}, kQRP_ButtonPrimary, 0);
        YEvent event(&eventImp);
        EXPECT_TRUE(imp->TakeFocus(&event, YPoint{50, 55}, kQRP_ButtonPrimary, 0, 0));
        return imp->lineEdit();
    }
    std::string text()
    {
        char out[256];
        // The length leaves out the terminator, so 255 fits the 256 byte buffer.
        imp->GetText(out, 255);
        return out;
    }

    YTextEdit* edit = nullptr;
    YM7QTextEditImp* imp = nullptr;
};

TEST_F(TextEntryTest, TheFieldCoversTheControlWidenedByTwoPixels)
{
    QLineEdit* line = open();
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(imp->IsEdit());
    EXPECT_EQ(line->text(), "7");
    EXPECT_EQ(line->selectedText(), "7");
    EXPECT_EQ(line->maxLength(), 6);
    // QRect built from two points includes both: 40 - 2 = 38 on the left, and 38 to 81 is 44
    // pixels, the control's 40 plus two on each side. The height stays 12.
    EXPECT_EQ(line->geometry(), QRect(QPoint(38, 50), QPoint(81, 61)));
    YRect r;
    imp->GetSize(r);
    EXPECT_EQ(r.left, 38);
    EXPECT_EQ(r.right, 81);
}

TEST_F(TextEntryTest, ReturnTakesTheTypedText)
{
    QLineEdit* line = open();
    ASSERT_NE(line, nullptr);
    // The old "7" is selected when the field opens, so typing replaces it and gives "12", not
    // "712".
    QTest::keyClicks(line, "12");
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_FALSE(imp->IsEdit());
    EXPECT_EQ(text(), "12");
}

TEST_F(TextEntryTest, EscapeKeepsTheOldValue)
{
    QLineEdit* line = open();
    ASSERT_NE(line, nullptr);
    QTest::keyClicks(line, "12");
    EXPECT_TRUE(imp->KeyDown(nullptr, 0, 0, kQRP_KeyEscape, 0));
    EXPECT_FALSE(imp->IsEdit());
    EXPECT_EQ(text(), "7");
    // The focus leaving the hidden field changes nothing more.
    line->clearFocus();
    EXPECT_EQ(text(), "7");
}

TEST_F(TextEntryTest, OtherKeysAreLeftToTheLineEdit)
{
    open();
    // False means the key was not consumed, which leaves Return to the line edit's own handling.
    EXPECT_FALSE(imp->KeyDown(nullptr, 'a', 0, kQRP_KeyNone, 0));
    EXPECT_FALSE(imp->KeyDown(nullptr, 0, 0, kQRP_KeyReturn, 0));
    EXPECT_TRUE(imp->IsEdit());
}

TEST_F(TextEntryTest, UnchangedTextIsNoChangeAndClosingTwiceIsHarmless)
{
    open();
    // The first call closes the field but reports no change, as the text is still "7"; the second
    // finds no open field.
    EXPECT_FALSE(imp->LooseFocus(true));
    EXPECT_FALSE(imp->LooseFocus(true));
    EXPECT_EQ(text(), "7");
}

TEST_F(TextEntryTest, TextsAreCutTo255CharactersAndReadBackTerminated)
{
    const std::string longText(300, 'x');
    imp->SetText(longText.c_str());
    EXPECT_EQ(text().size(), 255u);
    // Filled with letters so that a missing terminator would show: three characters and the
    // terminator use all four bytes.
    char small[4] = {'a', 'a', 'a', 'a'};
    imp->GetText(small, 3);
    EXPECT_STREQ(small, "xxx");
}

TEST_F(TextEntryTest, BeforeTheFieldExistsItsSizeIsZero)
{
    // Starts with non-zero sides to prove that GetSize writes them.
    YRect r{1, 2, 3, 4};
    imp->GetSize(r);
    EXPECT_EQ(r.left + r.top + r.right + r.bottom, 0);
    EXPECT_FALSE(imp->IsEdit());
    EXPECT_FALSE(imp->LooseFocus(false));
}

}  // namespace
