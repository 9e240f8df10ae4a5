// The store dialog in the real application, as a hand uses it: the mouse
// opens it from the tool bar's STORE button, the keyboard answers it. With
// the name being edited, Escape abandons the edit and a second Escape
// closes the dialog without storing; Return ends the edit and a second
// Return stores.
#include "AppFixture.h"
#include "TrafficBudget.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTest>

#ifndef E2E_ARTIFACT_DIR
#error "E2E_ARTIFACT_DIR names the folder for screenshots"
#endif

namespace {

const QString kTitle = "mixDeck ZQ640";
// The tool bar lies at (2, 2) in the window; its STORE button at (264, 3),
// 40 x 20.
const QPoint kStoreButton(2 + 264 + 20, 2 + 3 + 10);
// The dialog has no title of its own: it is known by its size.
const QSize kDialog(247, 472);

class SceneStoreEndToEnd : public e2e::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        startApplication();
        ASSERT_TRUE(waitForWindow()) << "no window";
        ASSERT_TRUE(within(20000, [&] { return sim->status()["identification"] == "EDITOR\\n1.0.4"; }))
            << sim->text("status");
        ASSERT_TRUE(within(20000, [&] { return std::stoi("0" + sim->status()["dumps-sent"]) > 0; }));
        EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the opening";
        QTest::qWait(500);
        window = x->findWindow(kTitle);
    }

    // Clicks STORE; the dialog's place on the screen once it is up and has
    // the keyboard, as a window manager gives it to a window that opens.
    QRect openStoreDialog()
    {
        const QPoint at = window.topLeft() + kStoreButton;
        x->moveTo(at.x(), at.y());
        x->press();
        x->release();
        QRect dialog;
        if (!within(10000, [&] {
                dialog = x->findWindow(QString(), kDialog);
                return !dialog.isEmpty();
            }))
            return QRect();
        x->focusWindow(QString(), kDialog);
        QTest::qWait(300);
        return dialog;
    }
    bool dialogOpen() const { return !x->findWindow(QString(), kDialog).isEmpty(); }
    void tap(const char* key)
    {
        x->keyDown(key);
        x->keyUp(key);
        QTest::qWait(300);
    }
    std::string storedScenes() const { return sim->status()["stored-scenes"]; }
};

TEST_F(SceneStoreEndToEnd, EscapeCancelsTheStoreDialogAndReturnStores)
{
    const std::string before = storedScenes();
    const QRect dialog = openStoreDialog();
    ASSERT_FALSE(dialog.isEmpty()) << "no store dialog";
    QDir().mkpath(E2E_ARTIFACT_DIR);
    x->grab(dialog).save(QString(E2E_ARTIFACT_DIR) + "/store-scene-dialog.png");

    // The name is being edited: the first Escape abandons the edit.
    tap("Escape");
    EXPECT_TRUE(dialogOpen()) << "the first Escape only ends the name's edit";
    tap("Escape");
    EXPECT_TRUE(within(5000, [&] { return !dialogOpen(); })) << "the second Escape did not close the dialog";
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the cancel";
    EXPECT_EQ(storedScenes(), before) << "a cancelled dialog stores nothing";

    // A row chosen with the mouse ends the name's edit: one Escape closes.
    {
        const QRect again = openStoreDialog();
        ASSERT_FALSE(again.isEmpty()) << "no store dialog";
        const QPoint row3 = again.topLeft() + QPoint(28 + 100, 103 + 2 * 16 + 7);
        x->moveTo(row3.x(), row3.y());
        x->press();
        x->release();
        QTest::qWait(300);
        tap("Escape");
        EXPECT_TRUE(within(5000, [&] { return !dialogOpen(); })) << "Escape did not close the dialog";
        EXPECT_EQ(storedScenes(), before);
    }

    // Once more, with Return: the edit ends, then the scene is stored.
    ASSERT_FALSE(openStoreDialog().isEmpty()) << "no store dialog the second time";
    tap("Return");
    EXPECT_TRUE(dialogOpen()) << "the first Return only ends the name's edit";
    tap("Return");
    EXPECT_TRUE(within(5000, [&] { return !dialogOpen(); })) << "the second Return did not store";
    EXPECT_TRUE(within(5000, [&] { return storedScenes() != before; })) << "nothing stored";
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the store";
}

}  // namespace
