// The store and import dialogs: the store dialog's proposal, Return ending
// the name edit before it stores (once), Escape abandoning the edit before
// it closes; imports pending until OK, the question before replacing a
// modified current scene, and cancel changing nothing.
#include "SceneTestSupport.h"

#include "CustomLineEdit.h"
#include "ImportSceneDlg.h"
#include "LabelController.h"
#include "ListBox.h"
#include "PushButtonController.h"
#include "SceneStoreDlg.h"
#include "TestApp.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

using zqtest::MessageBoxWatcher;
using zqtest::SceneMem;
using zqtest::SceneTest;

// Store dialog tests. A dialog may delete itself on closing, so the fixture watches the last one
// opened through a QPointer, which turns null when that happens.
class StoreDialogTest : public SceneTest {
protected:
    // A dialog shown and active, as exec() makes it.
    SceneStoreDlg* open()
    {
        auto* dialog = new SceneStoreDlg(nullptr, doc.get());
        dialog->show();
        QApplication::setActiveWindow(dialog);
        zqtest::settle();
        guard = dialog;
        return dialog;
    }
    void TearDown() override
    {
        // Deletes a dialog the test left open, before the base class takes down the document the
        // dialog was given. After a self-deletion the pointer is null and the delete does nothing.
        delete guard.data();
        SceneTest::TearDown();
    }
    // The cast selects the Qt::Key overload of keyClick() rather than the one for characters.
    static void key(QWidget* target, int k) { QTest::keyClick(target, static_cast<Qt::Key>(k)); }

    QPointer<SceneStoreDlg> guard;
};

TEST_F(StoreDialogTest, ProposesTheCurrentSceneOrTheLowestEmptySlot)
{
    // A current scene from 1 to 20 is proposed whether filled or not. With 0 or 21 the lowest
    // empty slot is taken, so slots 1 to 3 filled give 4, and with no slot empty the proposal is
    // 1. A filled slot proposes its stored name, an empty one "Scene n".
    const struct {
        const char* what;
        int current;
        std::vector<int> filled;
        int row;  // 1-based
        const char* name;
    } cases[] = {
        {"current scene empty", 5, {}, 5, "Scene 5"},
        {"current scene stored", 5, {5}, 5, "Stored 5"},
        {"no current scene", 0, {1, 2, 3}, 4, "Scene 4"},
        {"no current scene, all filled", 0, {1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                             11, 12, 13, 14, 15, 16, 17, 18, 19, 20},
         1, "Stored 1"},
        {"the current data", 21, {1}, 2, "Scene 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one scene memory, so the slots filled by the case before must be
        // emptied.
        scenes->initializeUserScene();
        for (int n : c.filled)
            ASSERT_TRUE(scenes->store(n, QString("Stored %1").arg(n)));
        // Set after the stores and before the dialog opens, so the setup cannot disturb the number
        // the proposal starts from.
        scenes->currentSceneNumber = c.current;
        SceneStoreDlg* dialog = open();
        // List items count from 0 and scenes from 1: scene 5 is item 4.
        EXPECT_EQ(dialog->sceneList()->currentItem(), c.row - 1);
        EXPECT_EQ(dialog->nameLabel()->text(), c.name);
        ASSERT_NE(dialog->nameLabel()->editor(), nullptr) << "the name editor opens at once";
        EXPECT_TRUE(dialog->nameLabel()->editor()->isVisible());
        // The whole name is selected, so typing replaces it instead of adding to it.
        EXPECT_EQ(dialog->nameLabel()->editor()->selectedText(), c.name);
        EXPECT_EQ(dialog->nameLabel()->editor()->maxLength(), 16);
        // The row keeps showing the slot's own name; the proposal appears in the label alone.
        EXPECT_EQ(dialog->sceneList()->itemText(c.row - 1), scenes->getSceneName(c.row));
        EXPECT_EQ(dialog->size(), QSize(247, 472));
        // Deleting also clears the guard, so TearDown() cannot delete the same dialog again.
        delete dialog;
    }
}

// Return means two things: in the name editor it ends the edit and hands the focus to the list, in
// the list it stores.
TEST_F(StoreDialogTest, ReturnEndsTheEditThenStoresOnce)
{
    scenes->currentSceneNumber = 5;
    SceneStoreDlg* dialog = open();
    QSignalSpy stored(dialog, &SceneDialog::sendStoreSceneCommand);
    QSignalSpy completed(dialog, &SceneDialog::sceneStoreCompleted);
    NS_ZQUtilities::CustomLineEdit* editor = dialog->nameLabel()->editor();
    ASSERT_TRUE(editor->hasFocus());
    // Replaces the selected "Scene 5".
    QTest::keyClicks(editor, "Drums");

    key(editor, Qt::Key_Return);
    zqtest::settle();
    // The editor is hidden, not deleted, so the pointer taken before the Return can still be used.
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(dialog->nameLabel()->text(), "Drums");
    EXPECT_TRUE(scenes->isEmpty(5, false)) << "the first Return only ends the edit";
    EXPECT_TRUE(dialog->sceneList()->hasFocus());

    // Another row; the name stays the label's.
    key(dialog->sceneList(), Qt::Key_Down);
    // Down moved the selection from item 4 to item 5, which is scene 6. The second Return comes
    // before settle(), while the dialog still exists after its first store, and must be ignored.
    key(dialog->sceneList(), Qt::Key_Return);
    key(dialog->sceneList(), Qt::Key_Return);
    zqtest::settle();
    EXPECT_EQ(scenes->getSceneName(6), "Drums");
    EXPECT_TRUE(scenes->isEmpty(5, false));
    // The spies keep their counts after the dialog they watched is gone.
    EXPECT_EQ(stored.count(), 1);
    EXPECT_EQ(completed.count(), 1);
    EXPECT_EQ(mem.storeCommands(), 1);
    EXPECT_TRUE(guard.isNull()) << "closed and deleted";
}

TEST_F(StoreDialogTest, EscapeAbandonsTheEditThenCloses)
{
    ASSERT_TRUE(scenes->store(3, "Keep"));
    scenes->currentSceneNumber = 3;
    SceneStoreDlg* dialog = open();
    NS_ZQUtilities::CustomLineEdit* editor = dialog->nameLabel()->editor();
    // The typed text lives in the editor alone until the edit is confirmed, so Escape has nothing
    // to restore in the label.
    QTest::keyClicks(editor, "Other");
    key(editor, Qt::Key_Escape);
    zqtest::settle();
    EXPECT_EQ(dialog->nameLabel()->text(), "Keep");
    EXPECT_FALSE(guard.isNull()) << "still open";

    // With the edit over, the same key sent to the list closes the dialog.
    key(dialog->sceneList(), Qt::Key_Escape);
    zqtest::settle();
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(scenes->getSceneName(3), "Keep");
    EXPECT_EQ(mem.storeCommands(), 1) << "only the store of the setup";
}

TEST_F(StoreDialogTest, OkStoresIntoTheSelectedRowUnderTheLabelsName)
{
    ASSERT_TRUE(scenes->store(9, "Old nine"));
    scenes->currentSceneNumber = 2;
    SceneStoreDlg* dialog = open();
    // Ends the edit first, which fixes the label at "Scene 2", the proposal for the empty current
    // slot.
    key(dialog->nameLabel()->editor(), Qt::Key_Return);
    // Rows are 16 pixels high: y = 8 * 16 + 5 = 133 falls in item 8, scene 9.
    zqtest::click(dialog->sceneList(), QPoint(50, 8 * 16 + 5));
    EXPECT_EQ(dialog->sceneList()->currentItem(), 8);
    QSignalSpy stored(dialog, &SceneDialog::sendStoreSceneCommand);
    zqtest::click(dialog->okButton(), QPoint(5, 5));
    // A second click before the events are processed must not store again.
    zqtest::click(dialog->okButton(), QPoint(5, 5));
    zqtest::settle();
    EXPECT_EQ(scenes->getSceneName(9), "Scene 2") << "the label's name, not the slot's old one";
    EXPECT_EQ(stored.count(), 1);
}

TEST_F(StoreDialogTest, ARefusedStoreStillCompletesWithoutAStoreWait)
{
    // Makes the store fail, so there is nothing for the device to be told.
    mem.failTake = true;
    SceneStoreDlg* dialog = open();
    QSignalSpy stored(dialog, &SceneDialog::sendStoreSceneCommand);
    QSignalSpy completed(dialog, &SceneDialog::sceneStoreCompleted);
    key(dialog->nameLabel()->editor(), Qt::Key_Return);
    dialog->slotOkButtonClicked();
    // A failed store sends no store command, yet completion must still be signalled for whoever
    // waits on the dialog.
    EXPECT_EQ(stored.count(), 0);
    EXPECT_EQ(completed.count(), 1);
}

TEST_F(StoreDialogTest, TheCaptionDragsTheDialog)
{
    SceneStoreDlg* dialog = open();
    dialog->move(100, 100);
    zqtest::mousePress(dialog, QPoint(60, 10));
    EXPECT_TRUE(dialog->isDragging());
    zqtest::mouseMove(dialog, QPoint(80, 30));
    // The pointer moved by (80, 30) - (60, 10) = (20, 20), which is added to the start position
    // (100, 100).
    EXPECT_EQ(dialog->pos(), QPoint(120, 120));
    zqtest::mouseRelease(dialog, QPoint(80, 30));
    EXPECT_FALSE(dialog->isDragging());
    zqtest::mousePress(dialog, QPoint(60, 300));
    EXPECT_FALSE(dialog->isDragging()) << "below the caption";
}

// A file with scenes 1..6 for import ("File n", scene 3 empty), user
// scenes 4, 7 and 8, current scene 4.
class ImportDialogTest : public SceneTest {
protected:
    // The order matters: the file is made from the user slots, these are then emptied and filled
    // with other scenes, and the file is opened for import last. The import source and the user
    // scenes thus differ in every test.
    void SetUp() override
    {
        SceneTest::SetUp();
        for (int n = 1; n <= 6; ++n) {
            // A new image for each store keeps the contents of the scenes apart, not just their
            // names.
            mem.image = SceneMem::makeImage(n, 60 + n);
            ASSERT_TRUE(scenes->store(n, QString("File %1").arg(n)));
        }
        // Leaves a gap in the file, so that importing an empty scene can be tested.
        scenes->clearScene(false, 3, 3);
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("import.ZQ640");
        ASSERT_TRUE(scenes->writeSceneFile(path, nullptr));
        scenes->initializeUserScene();
        for (int n : {4, 7, 8}) {
            mem.image = SceneMem::makeImage(40 + n, 90);
            ASSERT_TRUE(scenes->store(n, QString("User %1").arg(n)));
        }
        // The setup's own traces are removed from here on: the tests expect a clean dirty flag and
        // count recalls from zero.
        scenes->currentSceneNumber = 4;
        scenes->clearDirtyFlag();
        mem.recalls.clear();
        ASSERT_TRUE(scenes->openSceneFile(nullptr, path, true));
    }
    void TearDown() override
    {
        delete guard.data();
        SceneTest::TearDown();
    }
    ImportSceneDlg* open()
    {
        auto* dialog = new ImportSceneDlg(nullptr, doc.get());
        dialog->show();
        QApplication::setActiveWindow(dialog);
        zqtest::settle();
        guard = dialog;
        return dialog;
    }
    // Clicks inside a 16 pixel row: row 6 gives y = 101, which is scene 7.
    static void pick(ListBox* list, int row) { zqtest::click(list, QPoint(60, row * 16 + 5)); }
    static void press(PushButtonController* button) { zqtest::click(button, QPoint(5, 5)); }

    QTemporaryDir dir;
    QString path;
    QPointer<ImportSceneDlg> guard;
};

TEST_F(ImportDialogTest, ShowsBothListsWithTheCurrentSceneMarked)
{
    ImportSceneDlg* dialog = open();
    EXPECT_EQ(dialog->size(), QSize(462, 433));
    EXPECT_EQ(dialog->leftList()->itemText(1), "File 2");
    EXPECT_EQ(dialog->leftList()->itemText(2), "---");
    EXPECT_EQ(dialog->leftList()->currentItem(), 0);
    EXPECT_EQ(dialog->rightList()->itemText(3), "User 4");
    EXPECT_EQ(dialog->rightList()->currentItem(), 3) << "the current scene's row";
    // The current scene is dark green, and bright green while highlighted. Other rows carry an
    // invalid colour, meaning none of their own.
    EXPECT_EQ(dialog->rightList()->item(3)->textColor, QColor(0, 128, 0));
    EXPECT_EQ(dialog->rightList()->item(3)->highlightTextColor, QColor(0, 255, 0));
    EXPECT_FALSE(dialog->rightList()->item(4)->textColor.isValid());
    // OK stays disabled until an import is pending.
    EXPECT_FALSE(dialog->okButton()->isEnabled());
    EXPECT_TRUE(dialog->leftList()->hasFocus());

    QTest::keyClick(dialog->leftList(), Qt::Key_Right);
    EXPECT_TRUE(dialog->rightList()->hasFocus());
    QTest::keyClick(dialog->rightList(), Qt::Key_Left);
    EXPECT_TRUE(dialog->leftList()->hasFocus());
}

TEST_F(ImportDialogTest, ALaterImportToTheSameSlotWinsAndOkPutsItInPlace)
{
    ImportSceneDlg* dialog = open();
    QSignalSpy stored(dialog, &SceneDialog::sendStoreSceneCommand);
    QSignalSpy completed(dialog, &SceneDialog::sceneStoreCompleted);
    pick(dialog->rightList(), 6);  // user slot 7
    // Item 1 is file scene 2. The import button copies the left selection onto the right one.
    pick(dialog->leftList(), 1);
    press(dialog->importButton());
    EXPECT_EQ(dialog->rightList()->itemText(6), "File 2");
    EXPECT_TRUE(dialog->okButton()->isEnabled());
    // The right selection is still slot 7, so this copy replaces the pending "File 2".
    pick(dialog->leftList(), 5);
    press(dialog->importButton());
    EXPECT_EQ(dialog->rightList()->itemText(6), "File 6");
    // An empty file scene empties its target.
    pick(dialog->leftList(), 2);
    // Slot 8 receives file scene 3, the empty one.
    pick(dialog->rightList(), 7);
    press(dialog->importButton());
    // The right list already shows the pending name while the scene memory still holds the old
    // scene.
    EXPECT_EQ(scenes->getSceneName(7), "User 7") << "nothing changes before OK";

    press(dialog->okButton());
    zqtest::settle();
    EXPECT_EQ(scenes->getSceneName(7), "File 6");
    EXPECT_TRUE(scenes->isEmpty(8, false));
    EXPECT_EQ(scenes->getSceneName(8), "---");
    EXPECT_EQ(stored.count(), 0) << "the current scene was not replaced";
    EXPECT_EQ(completed.count(), 1);
    // Slots 7 and 8 changed but the current scene is 4, so the device's mix needs no recall.
    EXPECT_TRUE(mem.recalls.empty());
    EXPECT_TRUE(guard.isNull());
    EXPECT_TRUE(scenes->isEmpty(1, true)) << "the file's scenes are dropped";
}

TEST_F(ImportDialogTest, ReplacingAModifiedCurrentSceneAsksFirst)
{
    ImportSceneDlg* dialog = open();
    QSignalSpy stored(dialog, &SceneDialog::sendStoreSceneCommand);
    // No target is picked: the right list opens on the current scene's row, item 3.
    pick(dialog->leftList(), 4);  // file scene 5 onto the current scene 4
    press(dialog->importButton());
    // Marks the current mix as modified, which is what makes OK ask.
    mem.changed = true;
    {
        // The inner scope ends this watcher before the one answering Yes is created, so the two
        // never compete for a box.
        MessageBoxWatcher no(QMessageBox::No);
        press(dialog->okButton());
        ASSERT_EQ(no.seen().size(), 1u);
        EXPECT_EQ(no.seen()[0].text, "Parameter is modified.\nOK?");
        EXPECT_EQ(no.seen()[0].title, "mixDeck ZQ640");
        EXPECT_EQ(no.seen()[0].defaultButton, QMessageBox::Yes);
    }
    EXPECT_FALSE(guard.isNull()) << "stays open";
    EXPECT_EQ(scenes->getSceneName(4), "User 4");
    // A No keeps the pending copy, so the next OK can finish the import without repeating it.
    EXPECT_TRUE(scenes->hasPendingImport(4));

    MessageBoxWatcher yes(QMessageBox::Yes);
    press(dialog->okButton());
    zqtest::settle();
    EXPECT_EQ(scenes->getSceneName(4), "File 5");
    ASSERT_EQ(mem.recalls.size(), 1u) << "the current scene is recalled";
    EXPECT_EQ(stored.count(), 1);
    EXPECT_TRUE(guard.isNull());
}

TEST_F(ImportDialogTest, WithoutChangesTheCurrentSceneIsReplacedAtOnce)
{
    ImportSceneDlg* dialog = open();
    // Both lists keep their opening rows, left item 0 and right item 3.
    press(dialog->importButton());  // file scene 1 onto scene 4
    // Would answer No, so an unexpected question would also leave "User 4" in place and fail the
    // name check.
    MessageBoxWatcher boxes(QMessageBox::No);
    // Return in a list acts as the OK button.
    QTest::keyClick(dialog->leftList(), Qt::Key_Return);
    zqtest::settle();
    EXPECT_TRUE(boxes.seen().empty());
    EXPECT_EQ(scenes->getSceneName(4), "File 1");
    EXPECT_EQ(mem.recalls.size(), 1u);
}

TEST_F(ImportDialogTest, CancellingChangesNothing)
{
    // Covers all 22 slots, the initial data and the current data included.
    QStringList before;
    for (int n = 0; n < 22; ++n)
        before << scenes->getSceneName(n);
    for (auto close : {&ImportSceneDlg::cancelButton, &ImportSceneDlg::closeButton}) {
        // Closing the dialog drops the file's scenes, so the second pass has to open the file
        // again.
        ASSERT_TRUE(scenes->openSceneFile(nullptr, path, true));
        ImportSceneDlg* dialog = open();
        // Item 3 is the current scene: even a pending replacement of it is dropped on cancel.
        for (int row : {3, 6, 7}) {
            pick(dialog->rightList(), row);
            press(dialog->importButton());
        }
        press((dialog->*close)());
        zqtest::settle();
        EXPECT_TRUE(guard.isNull());
        QStringList after;
        for (int n = 0; n < 22; ++n)
            after << scenes->getSceneName(n);
        EXPECT_EQ(after, before);
        for (int n = 1; n <= 20; ++n)
            EXPECT_FALSE(scenes->hasPendingImport(n));
        EXPECT_TRUE(scenes->isEmpty(1, true));
    }
    EXPECT_TRUE(mem.recalls.empty());
    EXPECT_FALSE(scenes->isDirty());
}

TEST_F(ImportDialogTest, AnotherFileReplacesOnlyTheLeftList)
{
    ImportSceneDlg* dialog = open();
    pick(dialog->rightList(), 7);
    // Copies "File 1", the left list's opening row, onto slot 8.
    press(dialog->importButton());

    // Slot 2 was empty, so this name in item 1 of the left list can come only from the second
    // file.
    ASSERT_TRUE(scenes->store(2, "Second file"));
    const QString second = dir.filePath("second.ZQ640");
    ASSERT_TRUE(scenes->writeSceneFile(second, nullptr));
    zqtest::FileDialogWatcher files({second});
    dialog->slotFileButtonClicked();
    EXPECT_EQ(dialog->leftList()->itemText(1), "Second file");
    EXPECT_EQ(dialog->rightList()->itemText(7), "File 1") << "the pending copy stays";
    EXPECT_TRUE(scenes->hasPendingImport(8));
    EXPECT_FALSE(guard.isNull());

    // The device lost meanwhile: the dialog closes after the file dialog.
    doc->setPortLost(true);
    // An empty path stands for a cancelled file dialog. The dialog then closes because of the lost
    // port, and its pending imports go with it.
    zqtest::FileDialogWatcher cancel({QString()});
    dialog->slotFileButtonClicked();
    zqtest::settle();
    EXPECT_TRUE(guard.isNull());
    EXPECT_FALSE(scenes->hasPendingImport(8));
    // Puts the document back before the fixture is taken down.
    doc->setPortLost(false);
}

}  // namespace
