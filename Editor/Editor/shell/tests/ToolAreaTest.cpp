// The tool area: its keyboard shortcuts with the scene list enabled and
// disabled, the guard of a scene store or recall, the blind of the pages,
// the questions before opening over unsaved changes and before
// initialising the scenes, and the scene list itself.
#include "ButtonGroup.h"
#include "ComboBoxController.h"
#include "LabelController.h"
#include "PageFixture.h"
#include "PushButtonController.h"
#include "SceneMemory.h"
#include "SceneStoreDlg.h"
#include "ToggleButtonController.h"
#include "ToolArea.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

using zqtest::Writes;

// Closes the menus, popups and dialogs that open while it lives, noting
// what they were; a dialog is handed to `onDialog` first.
class PopupCloser {
public:
    // A menu or modal dialog runs its own event loop and holds up the test until it closes. The
    // timer goes on firing inside that loop, every 5 ms, which is how the window gets closed at
    // all.
    explicit PopupCloser(std::function<void(QDialog*)> onDialog = nullptr) : onDialog_(std::move(onDialog))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start(5);
    }

    QStringList seen;
    QStringList menuEntries;

private:
    void poll()
    {
        // Popups come before dialogs and one window is closed per round, so `seen` lists them in
        // the order they were dealt with.
        if (QWidget* popup = QApplication::activePopupWidget()) {
            if (auto* menu = qobject_cast<QMenu*>(popup)) {
                seen << "menu";
                // Written as "text|shortcut", so an entry without a shortcut ends in a bare "|"; a
                // separator is "-".
                for (QAction* a : menu->actions())
                    menuEntries << (a->isSeparator() ? "-" : a->text() + "|" + a->shortcut().toString());
            } else {
                seen << popup->metaObject()->className();
            }
            popup->close();
            return;
        }
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // Message boxes are left alone, because a MessageBoxWatcher answers them in the tests that
        // use both.
        if (dialog && !qobject_cast<QMessageBox*>(dialog)) {
            seen << dialog->metaObject()->className();
            // Has to come before reject(), while the dialog is still open and can send its signal.
            if (onDialog_)
                onDialog_(dialog);
            dialog->reject();
        }
    }

    std::function<void(QDialog*)> onDialog_;
    QTimer timer_;
};

class ToolAreaTest : public zqtest::PageTest {
protected:
    // Shortcuts reach only the active window, so the page is shown and activated before any key is
    // typed. The calls are cleared last, so what building the area wrote is not counted.
    void SetUp() override
    {
        PageTest::SetUp();
        zqtest::setDebugMode(false);
        tool = new ToolArea(page.get(), doc.get());
        page->show();
        QApplication::setActiveWindow(page.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
        zqtest::processPosted();
        mem.clearCalls();
    }
    void TearDown() override
    {
        // The debug mode outlives the fixture, so a test that switched it on must not pass it on
        // to the next one.
        zqtest::setDebugMode(false);
        PageTest::TearDown();
    }
    // Typed into the page, which is active again after any dialog.
    void keys(QKeySequence sequence)
    {
        QApplication::setActiveWindow(page.get());
        // The sequence packs key and modifiers into one integer, and keyClick wants them apart.
        // Alt+L is 0x0800004C: the mask gives Alt, the rest is the L key, 0x4C.
        const int k = sequence[0];
        QTest::keyClick(page.get(), static_cast<Qt::Key>(k & ~Qt::KeyboardModifierMask),
                        static_cast<Qt::KeyboardModifiers>(k & Qt::KeyboardModifierMask));
        zqtest::processPosted();
    }
    // What a store dialog does once its command went to the device.
    static void storeSent(QDialog* dialog)
    {
        // Other dialogs pass through untouched. The closer rejects the store dialog right after
        // this, so the signal alone tells the tool area that a store is under way.
        if (auto* store = qobject_cast<SceneStoreDlg*>(dialog))
            emit store->sendStoreSceneCommand();
    }
    SceneMemory* scenes() const { return doc->sceneMemory(); }

    // A child of the page, which deletes it.
    ToolArea* tool = nullptr;
};

TEST_F(ToolAreaTest, ShortcutsWorkWhileTheSceneListIsEnabled)
{
    const struct {
        const char* keys;
        // Alt+M comes last because view 0 is the one shown at the start; in this order each
        // shortcut has to change the view.
        int view;
    } views[] = {{"Alt+L", 1}, {"Alt+S", 2}, {"Alt+A", 3}, {"Alt+M", 0}};
    for (const auto& v : views) {
        keys(QKeySequence(v.keys));
        EXPECT_EQ(doc->viewType(), v.view) << v.keys;
        EXPECT_TRUE(tool->viewButton(v.view)->isOn()) << v.keys;
    }

    PopupCloser closer;
    keys(QKeySequence("Ctrl+L"));
    EXPECT_TRUE(tool->sceneList()->popupIsOpen()) << "the scene list opens";
    // The closer shuts the list on a later round of its timer. Waiting for that keeps the next
    // shortcuts from being typed into an open popup.
    QTRY_VERIFY(!tool->sceneList()->popupIsOpen());
    keys(QKeySequence("Ctrl+T"));
    keys(QKeySequence("Alt+F"));
    EXPECT_EQ(closer.seen, (QStringList{"MenuBox", "SceneStoreDlg", "menu"}));
    EXPECT_EQ(closer.menuEntries, (QStringList{"&Open|Ctrl+O", "&Save|Ctrl+S", "-", "&Import Scene|Ctrl+I", "-",
                                               "Initialize &All Scenes|"}));
}

TEST_F(ToolAreaTest, WhileTheSceneListIsDisabledTheShortcutsDoNothing)
{
    mem.SetPrm(16, 0, 50, 0, 0, true);  // unsaved changes: Open would ask
    PopupCloser closer(storeSent);
    // With storeSent the dialog reports its command as sent, so the guard goes up and stays up,
    // since no device answers here.
    keys(QKeySequence("Ctrl+T"));
    ASSERT_FALSE(tool->sceneList()->isEnabled()) << "a store is on its way to the device";

    zqtest::MessageBoxWatcher watcher(QMessageBox::No);
    // Alt+M is left out: the view is already 0, so it could not show a difference. If Ctrl+O got
    // through, the unsaved change would bring up a question and the watcher would have seen it.
    for (const char* k : {"Alt+L", "Alt+S", "Alt+A", "Ctrl+L", "Ctrl+T", "Alt+F", "Ctrl+O", "Ctrl+S", "Ctrl+I"})
        keys(QKeySequence(k));
    EXPECT_EQ(doc->viewType(), 0);
    EXPECT_EQ(closer.seen, QStringList{"SceneStoreDlg"}) << "only the first store";
    EXPECT_TRUE(watcher.seen().empty());
}

// The guard can end in two ways, and each is tried after a store of its own: finishStore(), which
// also stops the timer, and the timer running out.
TEST_F(ToolAreaTest, TheStoreGuardEndsWithTheDevicesAnswerOrAfterTenSeconds)
{
    PopupCloser closer(storeSent);
    zqtest::click(tool->storeButton(), centre(tool->storeButton()));
    QTimer* timer = tool->storeTimer();
    EXPECT_TRUE(timer->isActive());
    EXPECT_TRUE(timer->isSingleShot());
    EXPECT_EQ(timer->interval(), 10000);
    EXPECT_FALSE(tool->sceneList()->isEnabled());
    EXPECT_FALSE(tool->storeButton()->isEnabled());
    EXPECT_EQ(tool->sceneStoreDialog(), nullptr) << "the dialog is gone";

    tool->finishStore();
    EXPECT_FALSE(timer->isActive());
    EXPECT_TRUE(tool->sceneList()->isEnabled());
    EXPECT_TRUE(tool->storeButton()->isEnabled());

    zqtest::click(tool->storeButton(), centre(tool->storeButton()));
    ASSERT_FALSE(tool->storeButton()->isEnabled());
    // Restarts the area's own timer with 20 ms in place of 10000. It remains single-shot and
    // connected, so the real timeout path runs without the wait.
    timer->start(20);
    QTRY_VERIFY_WITH_TIMEOUT(tool->storeButton()->isEnabled(), 2000);
    EXPECT_TRUE(tool->sceneList()->isEnabled());
}

// The store does go out through storeSent, as in the test above, so the buttons stay enabled
// because of the mode and not for want of a store.
TEST_F(ToolAreaTest, InDebugModeNeitherTheGuardNorTheBlindDisablesAnything)
{
    zqtest::setDebugMode(true);
    PopupCloser closer(storeSent);
    zqtest::click(tool->storeButton(), centre(tool->storeButton()));
    doc->setBlindEnabled(true);
    EXPECT_TRUE(tool->sceneList()->isEnabled());
    EXPECT_TRUE(tool->storeButton()->isEnabled());
    EXPECT_FALSE(tool->storeTimer()->isActive());
}

TEST_F(ToolAreaTest, TheBlindLeavesOnlyCloseMinimiseAndHelp)
{
    doc->setBlindEnabled(true);
    // The widgets have different classes, so the list's type is spelled out; it could not be
    // deduced from the pointers.
    for (QWidget* w : std::initializer_list<QWidget*>{tool->fileMenuButton(), tool->storeButton(), tool->sceneList(),
                                                      tool->viewButton(0), tool->viewButton(3)})
        EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
    for (QWidget* w : std::initializer_list<QWidget*>{tool->closeButton(), tool->minimizeButton(), tool->helpButton()})
        EXPECT_TRUE(w->isEnabled());
    doc->setBlindEnabled(false);
    EXPECT_TRUE(tool->sceneList()->isEnabled());
    EXPECT_TRUE(tool->viewButton(2)->isEnabled());
}

TEST_F(ToolAreaTest, OpeningOverUnsavedChangesAsksFirst)
{
    // The write marks the scenes as changed; without that, Open would not ask.
    mem.SetPrm(16, 0, 50, 0, 0, true);
    ASSERT_TRUE(scenes()->isDirty());
    // Each way through the question shows whether the list was refreshed;
    // the file dialogs that follow are cancelled.
    struct Case {
        QMessageBox::StandardButton answer;
        bool refreshed;
        int fileDialogs;
    };
    // Cancel stops at once. Yes brings up the save dialog, and cancelling that ends the open, so
    // there is one dialog and no refresh. No goes straight on: the list is refreshed, then the
    // open dialog appears and is cancelled.
    const Case cases[] = {{QMessageBox::Cancel, false, 0}, {QMessageBox::Yes, false, 1}, {QMessageBox::No, true, 1}};
    int n = 0;
    for (const Case& c : cases) {
        const QString name = QString("Renamed %1").arg(++n);
        // Renaming in the memory does not touch the list, which shows the new name only after a
        // refresh. Each case uses a new name, so a refresh in one case cannot pass for one in the
        // next.
        scenes()->setSceneName(3, name);
        PopupCloser closer;
        zqtest::MessageBoxWatcher watcher(c.answer);
        keys(QKeySequence("Ctrl+O"));
        EXPECT_EQ(closer.seen.size(), c.fileDialogs) << "a cancelled save ends the open";
        ASSERT_EQ(watcher.seen().size(), 1u);
        EXPECT_EQ(watcher.seen()[0].title, "mixDeck ZQ640");
        EXPECT_EQ(watcher.seen()[0].text, "Save changes to Untitled?");
        EXPECT_EQ(watcher.seen()[0].icon, QMessageBox::Question);
        EXPECT_TRUE(watcher.seen()[0].flags & Qt::MSWindowsFixedSizeDialogHint);
        EXPECT_EQ(tool->sceneList()->itemText(3) == name, c.refreshed) << "answer " << c.answer;
    }

    // A named file: its name (not the folder it is in) and a question.
    for (const QString& current : {QString("live.ZQ640"), QString("/home/user/scenes/live.ZQ640")}) {
        // With and without a folder, the question must show the same short name.
        scenes()->currentFileName = current;
        PopupCloser closer;
        zqtest::MessageBoxWatcher watcher(QMessageBox::Cancel);
        keys(QKeySequence("Ctrl+O"));
        ASSERT_EQ(watcher.seen().size(), 1u);
        EXPECT_EQ(watcher.seen()[0].text, "Save changes to live.ZQ640?");
    }
}

TEST_F(ToolAreaTest, InitialisingTheScenesAsksFirst)
{
    scenes()->setSceneName(2, "Keep");
    {
        zqtest::MessageBoxWatcher watcher(QMessageBox::No);
        QMetaObject::invokeMethod(tool, "slotInitializeScene");
        ASSERT_EQ(watcher.seen().size(), 1u);
        EXPECT_EQ(watcher.seen()[0].text, "Initialize all scenes?");
        EXPECT_EQ(watcher.seen()[0].defaultButton, QMessageBox::Yes);
    }
    EXPECT_EQ(scenes()->getSceneName(2), "Keep");
    // Refreshed by hand so that the list really shows "Keep". The "---" at the end then proves
    // that the initialising refreshed it.
    tool->slotUpdateSceneList();
    EXPECT_EQ(tool->sceneList()->itemText(2), "Keep");
    {
        zqtest::MessageBoxWatcher watcher(QMessageBox::Yes);
        // The slot returns only after the question is answered, so the names can be checked
        // straight away.
        QMetaObject::invokeMethod(tool, "slotInitializeScene");
    }
    EXPECT_EQ(scenes()->getSceneName(2), "---");
    EXPECT_EQ(tool->sceneList()->itemText(2), "---") << "the list is refreshed";
}

TEST_F(ToolAreaTest, TheSceneListShowsTheScenesAndTakesAnEmptySlotAsItIs)
{
    ComboBoxController* list = tool->sceneList();
    // Slots 0 to 20, hence 21 entries.
    ASSERT_EQ(list->count(), 21);
    EXPECT_EQ(list->itemText(20), scenes()->getSceneName(20));
    EXPECT_EQ(list->currentIndex(), scenes()->currentSceneNumber);
    EXPECT_EQ(tool->sceneNumber()->text(), QString::number(scenes()->currentSceneNumber));
    EXPECT_FALSE(list->editable) << "an empty slot cannot be renamed";

    zqtest::MessageBoxWatcher watcher(QMessageBox::Ok);
    // Choosing an empty slot only makes it the current one: no question, no write, and no guard,
    // because there is no answer to wait for.
    QMetaObject::invokeMethod(list, "slotItemSelected", Q_ARG(int, 7));
    EXPECT_TRUE(watcher.seen().empty());
    EXPECT_EQ(scenes()->currentSceneNumber, 7);
    EXPECT_EQ(tool->sceneNumber()->text(), "7");
    EXPECT_TRUE(list->isEnabled()) << "nothing went to the device";
    EXPECT_EQ(writes(), Writes{});
}

TEST_F(ToolAreaTest, ViewButtonsAndTheHelpButtonFollowTheDocument)
{
    zqtest::click(tool->viewButton(1), centre(tool->viewButton(1)));
    EXPECT_EQ(doc->viewType(), 1);
    zqtest::click(tool->viewButton(2), centre(tool->viewButton(2)));
    EXPECT_EQ(doc->viewType(), 2);
    // The click on view 2 alone leads to the new display size; calcLayout is not called by the
    // test here.
    EXPECT_EQ(doc->dispSize(), 2) << "the layout is worked out again for the page";
    EXPECT_EQ(tool->helpButton()->pos(), QPoint(965, 3));
    zqtest::click(tool->viewButton(0), centre(tool->viewButton(0)));

    const struct {
        int mode;
        int dispSize;
        // The button moves 102 pixels per display size: 761 for size 0, 863 for 1, 965 for 2. The
        // first row is repeated at the end, so the way back from the wider layout is tried as
        // well.
        int x;
    } sizes[] = {{3, 0, 761}, {1, 2, 965}, {3, 0, 761}};
    for (const auto& s : sizes) {
        mem.preset(77, 0, static_cast<uint32_t>(s.mode));
        // A preset only fills the memory, so the layout is worked out by an explicit call.
        doc->calcLayout();
        ASSERT_EQ(doc->dispSize(), s.dispSize);
        EXPECT_EQ(tool->helpButton()->pos(), QPoint(s.x, 3));
    }
    // The same mode 1 that gave size 2 above gives size 1 at this sampling frequency, so the
    // layout depends on both.
    doc->setSamplingFrequency(3);
    mem.preset(77, 0, 1);
    doc->calcLayout();
    ASSERT_EQ(doc->dispSize(), 1) << "14 strips";
    EXPECT_EQ(tool->helpButton()->pos(), QPoint(863, 3));
}

}  // namespace
