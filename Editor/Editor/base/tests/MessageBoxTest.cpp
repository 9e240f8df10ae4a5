// The application's message boxes: title, flags, default button, answers;
// Ctrl+C copying the text of every box, and every program installing it.
#include "MessageBoxCopy.h"
#include "MyMessageBox.h"
#include "TestApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <functional>

namespace {

using B = QMessageBox::StandardButton;

// Checks the message boxes at three levels: MyMessageBox objects built but not shown, its static
// helpers run modally while a MessageBoxWatcher answers them, and the Ctrl+C copy, triggered by a
// timer that fires inside the box's own event loop. The fixture only makes sure that an
// application object exists, which Qt needs before any widget. The last test does without the
// fixture and opens no box: it searches the source tree for files that make a QApplication and
// requires the install call in each of them.
class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override { zqtest::ensureApp(); }
};

TEST_F(MessageBoxTest, DefaultButtonRule)
{
    struct Case {
        const char* name;
        QMessageBox::StandardButtons buttons;
        B defaultButton;
        B expected;
    };
    // With no default given, a button of Qt's accept role is taken: Ok from Ok and Cancel, Save
    // from Ok, Save and Cancel. Yes and No have roles of their own, so that box gets none. A given
    // default that is not in the box does not fall back to Ok either.
    const Case cases[] = {
        {"Ok has the accept role", QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::NoButton, QMessageBox::Ok},
        {"Yes and No have none", QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton, QMessageBox::NoButton},
        {"the given default", QMessageBox::Yes | QMessageBox::No, QMessageBox::No, QMessageBox::No},
        {"the last accept-role button wins", QMessageBox::Ok | QMessageBox::Save | QMessageBox::Cancel,
         QMessageBox::NoButton, QMessageBox::Save},
        {"a default not among the buttons", QMessageBox::Ok, QMessageBox::Yes, QMessageBox::NoButton},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MyMessageBox box(nullptr, QMessageBox::Warning, "text", c.buttons, c.defaultButton);
        // A box without a default button returns a null pointer, which is turned into NoButton so
        // that the table can express it.
        const B got = box.defaultButton() ? box.standardButton(box.defaultButton()) : QMessageBox::NoButton;
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(MessageBoxTest, BoxIsAFixedSizeDialogWithTheApplicationsTitle)
{
    MyMessageBox box(nullptr, QMessageBox::Critical, "Something failed.", QMessageBox::Ok, QMessageBox::NoButton);
    EXPECT_EQ(box.windowTitle(), "mixDeck ZQ640");
    EXPECT_EQ(box.text(), "Something failed.");
    // Other window flags may be set as well, so only these two are masked out, and both must be
    // there.
    EXPECT_EQ(box.windowFlags() & (Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
              Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
}

TEST_F(MessageBoxTest, HelpersShowTheirIconAndAnswerTheButtonPressed)
{
    struct Case {
        // The four helpers share this signature, so one loop can run them all.
        B (*show)(QWidget*, const QString&, QMessageBox::StandardButtons, B);
        QMessageBox::Icon icon;
    };
    const Case cases[] = {
        {&MyMessageBox::critical, QMessageBox::Critical},
        {&MyMessageBox::warning, QMessageBox::Warning},
        {&MyMessageBox::information, QMessageBox::Information},
        {&MyMessageBox::question, QMessageBox::Question},
    };
    for (const Case& c : cases) {
        zqtest::MessageBoxWatcher watcher(QMessageBox::No);
        // The default is Yes but the watcher presses No, so a helper that merely returned its
        // default would fail.
        EXPECT_EQ(c.show(nullptr, "Sure?", QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes), QMessageBox::No);
        ASSERT_EQ(watcher.seen().size(), 1u);
        EXPECT_EQ(watcher.seen()[0].icon, c.icon);
        EXPECT_EQ(watcher.seen()[0].title, "mixDeck ZQ640");
        EXPECT_EQ(watcher.seen()[0].defaultButton, QMessageBox::Yes);
    }
}

TEST_F(MessageBoxTest, ABoxEndedWithoutAButtonAnswersCancel)
{
    zqtest::MessageBoxWatcher watcher(QMessageBox::NoButton);
    // Cancel comes back although the box offers only Ok, so a caller can meet an answer that it
    // did not list.
    EXPECT_EQ(MyMessageBox::warning(nullptr, "Gone.", QMessageBox::Ok, QMessageBox::NoButton), QMessageBox::Cancel);
    EXPECT_EQ(watcher.seen().size(), 1u);
}

// Ctrl+C on a box's button copies the box's text, whether the box is the
// application's, Qt's static one or one with an informative text; other keys
// go on to the box.
TEST_F(MessageBoxTest, CtrlCCopiesTheTextOfEveryBox)
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    MessageBoxCopy::install(*app);
    MessageBoxCopy::install(*app);  // once is enough

    struct Case {
        const char* name;
        std::function<void()> show;  // runs the box modally
        QString copied;
    };
    const Case cases[] = {
        {"the application's box",
         [] { MyMessageBox::warning(nullptr, "Failed to recall scene"); }, "Failed to recall scene"},
        {"Qt's static box",
         [] { QMessageBox::warning(nullptr, "mixDeck ZQ640", "Invalid file.", QMessageBox::Ok); }, "Invalid file."},
        {"a box with an informative text",
         [] {
             QMessageBox box(QMessageBox::Question, "Stavio", "Save the changes?", QMessageBox::Save | QMessageBox::Discard);
             box.setInformativeText("They are lost otherwise.");
             box.exec();
         },
         "Save the changes?\n\nThey are lost otherwise."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A known text goes in first, so what an earlier case left on the clipboard cannot pass
        // for a copy.
        QGuiApplication::clipboard()->setText("before");
        bool seen = false;
        // show() does not return until the box closes, so the key presses are queued beforehand
        // and run once the box's event loop turns. The captured locals outlive the timer's call
        // for the same reason.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            seen = true;
            QAbstractButton* button = box->buttons().value(0);
            QTest::keyClick(button, Qt::Key_C, Qt::ControlModifier);
            EXPECT_EQ(QGuiApplication::clipboard()->text(), c.copied);
            EXPECT_TRUE(box->isVisible()) << "the copy closed the box";
            QTest::keyClick(box, Qt::Key_Escape);
            // Escape shows that other keys still reach the box, but it closes only a box that has
            // an escape button; done() ends the rest, or show() would never return.
            if (box->isVisible())
                box->done(0);
        });
        c.show();
        EXPECT_TRUE(seen) << "no box came";
    }
}

// Every program of the tree that makes a Qt application object installs the
// copy on it (the mixer's MyApp, the DAW host, the plug-in host), so that no
// box of it is left out.
TEST(MessageBoxCopyScan, EveryProgramInstallsTheCopy)
{
    const char* editor = std::getenv("ZQ640_EDITOR_SOURCE_DIR");
    ASSERT_NE(editor, nullptr);
    // The variable names the editor's folder, and the tree's root lies two levels above it.
    const QString root = QDir(QString::fromLocal8Bit(editor) + "/../..").canonicalPath();
    // The three alternatives match "new QApplication(", a base class initialiser ": QApplication("
    // and a named object such as "QApplication app(".
    const QRegularExpression makesApp(R"(\bnew\s+QApplication\s*\(|:\s*QApplication\s*\(|\bQApplication\s+\w+\s*\()");
    const QRegularExpression testCode(R"((^|/)(tests|bench|fuzz)/)");
    int programs = 0;
    QStringList missing;
    for (const char* top : {"Editor", "hosts", "host", "QPX3", "platform", "Common", "sim", "MemAPI"}) {
        QDirIterator it(root + "/" + top, {"*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // Test folders are recognised in the path relative to the root, so a folder called
            // tests above the tree does not exclude everything.
            const QString rel = QDir(root).relativeFilePath(path);
            if (testCode.match(rel).hasMatch())
                continue;
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << rel.toStdString();
            const QString code = QString::fromUtf8(f.readAll());
            if (!makesApp.match(code).hasMatch())
                continue;
            ++programs;
            // The call has to stand in the same .cpp file that makes the application object; one
            // made from another file is listed as missing.
            if (!code.contains("MessageBoxCopy::install("))
                missing << rel;
        }
    }
    // Without this lower bound, a scan that found no files would pass with an empty list.
    EXPECT_GE(programs, 3) << "the mixer, stavio-host and qpx3host make one each";
    EXPECT_TRUE(missing.isEmpty()) << "no Ctrl+C in the boxes of: " << missing.join(", ").toStdString();
}

}  // namespace
