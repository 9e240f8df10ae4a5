// The text field: its character set, Escape, and the context menu's rules.
#include "CustomLineEdit.h"
#include "TestApp.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

namespace {

using NS_ZQUtilities::CustomLineEdit;

// Gives each test a new field in a parent that is never shown; events go straight to the field, so
// no window needs the real focus.
class CustomLineEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zqtest::ensureApp();
        parent = std::make_unique<QWidget>();
        // The parent owns the field and deletes it, so the raw pointer must not be deleted here.
        edit = new CustomLineEdit(parent.get());
    }

    void focusIn()
    {
        QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
        QApplication::sendEvent(edit, &in);
    }

    // Builds a new menu and copies out which entries are enabled, keyed by label with its
    // ampersand. The result is a snapshot: call it again after changing the text, selection or
    // clipboard. The separator is skipped, as it would count as an entry.
    std::map<QString, bool> menuState()
    {
        QMenu menu;
        edit->createMenu(&menu);
        std::map<QString, bool> state;
        for (QAction* a : menu.actions())
            if (!a->isSeparator())
                state[a->text()] = a->isEnabled();
        return state;
    }

    std::unique_ptr<QWidget> parent;
    CustomLineEdit* edit = nullptr;
};

TEST_F(CustomLineEditTest, ValidatorAcceptsTheApplicationsCharacterSet)
{
    const QString accepted[] = {
        "Scene 1",
        "A-Z a-z 0-9",
        "/!$%&*+,-.:;<=>?@^_'`",
        "()[]",
        "\"#\\",
        QString::fromUtf8("-\xE2\x88\x9E"),  // the infinity sign
        "",
    };
    for (const QString& s : accepted)
        EXPECT_TRUE(edit->canPaste(s)) << s.toStdString();
    // One character outside the set refuses the whole text, even when the rest is plain letters,
    // as in "pipe|".
    const QString refused[] = {
        QString::fromUtf8("\xC3\xA9t\xC3\xA9"),  // accented letters
        "{braces}",
        "pipe|",
        "tilde~",
        QString::fromUtf8("\xE2\x82\xAC"),  // euro sign
    };
    for (const QString& s : refused)
        EXPECT_FALSE(edit->canPaste(s)) << s.toStdString();
    // A default-constructed QString is null, which Qt tells apart from a text that is merely
    // empty.
    EXPECT_FALSE(edit->canPaste(QString())) << "a null text";
}

TEST_F(CustomLineEditTest, TypingIsLimitedToTheCharacterSet)
{
    edit->setText("");
    // Typing is filtered key by key, unlike pasting: of six keys the two braces are dropped and
    // the other four still arrive.
    QTest::keyClicks(edit, "Mix{1}");
    EXPECT_EQ(edit->text(), "Mix1");
}

TEST_F(CustomLineEditTest, EscapeRestoresTheTextItHadWhenFocused)
{
    // The order matters: the text present at focus-in is the one Escape must bring back, so the
    // edit has to follow focusIn().
    edit->setText("Scene A");
    focusIn();
    edit->setText("Scene B, edited");
    QSignalSpy aborted(edit, &CustomLineEdit::abortEdit);
    // Only the release is sent, so the test ties the restoring to the key's release, not its
    // press.
    QTest::keyRelease(edit, Qt::Key_Escape);
    EXPECT_EQ(edit->text(), "Scene A");
    EXPECT_EQ(aborted.count(), 1);
}

TEST_F(CustomLineEditTest, ReturnKeepsTheText)
{
    edit->setText("Scene A");
    focusIn();
    edit->setText("Scene B");
    QSignalSpy aborted(edit, &CustomLineEdit::abortEdit);
    // Takes the same release path as the Escape test, so the two differ only in the key.
    QTest::keyRelease(edit, Qt::Key_Return);
    EXPECT_EQ(edit->text(), "Scene B");
    EXPECT_EQ(aborted.count(), 0);
}

TEST_F(CustomLineEditTest, ContextMenuEnablesOnlyWhatCanBeDone)
{
    QApplication::clipboard()->setText("Plain text 1");
    edit->setText("abc");
    edit->deselect();
    auto state = menuState();
    // Looking up a missing label in the map would insert false and let the EXPECT_FALSE checks
    // pass; the count helps to catch a lost entry.
    ASSERT_EQ(state.size(), 5u);
    EXPECT_FALSE(state["Cu&t"]);
    EXPECT_FALSE(state["&Copy"]);
    EXPECT_TRUE(state["&Paste"]);
    EXPECT_FALSE(state["&Redo"]);

    edit->selectAll();
    state = menuState();
    EXPECT_TRUE(state["Cu&t"]);
    EXPECT_TRUE(state["&Copy"]);

    QApplication::clipboard()->setText(QString::fromUtf8("-\xE2\x88\x9E"));
    EXPECT_TRUE(menuState()["&Paste"]) << "the infinity sign is allowed";
    QApplication::clipboard()->setText("{not allowed}");
    EXPECT_FALSE(menuState()["&Paste"]);
}

TEST_F(CustomLineEditTest, ContextMenuOffersUndoAfterAnEdit)
{
    edit->setText("");
    // Setting the text by program must leave nothing to undo; the typed keys below must.
    EXPECT_FALSE(menuState()["&Undo"]);
    QTest::keyClicks(edit, "ab");
    EXPECT_TRUE(menuState()["&Undo"]);
    // Undone on the field itself, since menuState() only builds menus and triggers none of their
    // actions.
    edit->undo();
    EXPECT_TRUE(menuState()["&Redo"]);
}

TEST_F(CustomLineEditTest, ContextMenuEntriesAndShortcutsInOrder)
{
    QMenu menu;
    edit->createMenu(&menu);
    const QList<QAction*> actions = menu.actions();
    // Must be an ASSERT: the loop below indexes six actions and would run past the end of a
    // shorter list.
    ASSERT_EQ(actions.size(), 6);
    // The two arrays run in step with the menu: index 3 pairs Cu&t with Ctrl+X.
    const char* texts[] = {"&Undo", "&Redo", "", "Cu&t", "&Copy", "&Paste"};
    const char* keys[] = {"Ctrl+Z", "Ctrl+Y", "", "Ctrl+X", "Ctrl+C", "Ctrl+V"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(actions[i]->text(), texts[i]);
        EXPECT_EQ(actions[i]->shortcut(), QKeySequence(keys[i]));
    }
    EXPECT_TRUE(actions[2]->isSeparator());
}

}  // namespace
