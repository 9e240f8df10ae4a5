// The help button of the staged application, clicked by a hand on a display
// of the test's own: it starts the desktop's viewer ($ZQ640_OPENER, here a
// stand-in that records what it was given) with the operation manual from
// the application's English resources; with no viewer installed it warns
// instead of failing silently.
#include "AppFixture.h"
#include "TopLevels.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTest>

namespace {

const QString kTitle = "mixDeck ZQ640";
// The help button, 20 x 20, at (761, 3) of the tool bar while the mixer
// shows 12 strips (a window 791 wide).
const QPoint kHelpButton(761 + 10, 3 + 10);

class ManualEndToEnd : public e2e::AppFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(AppFixture::SetUp());
        log = dir / "viewer.log";
        dir.write("viewer.sh", "#!/bin/sh\nprintf '%s\\n' \"$#:$1\" >> '" + log + "'\n", true);
    }
    void TearDown() override
    {
        AppFixture::TearDown();
        qunsetenv("ZQ640_OPENER");
    }

    // Starts the application on 12 strips (S/PDIF on both digital ports)
    // with `opener` as the desktop's viewer, and waits for its window.
    void startWith(const std::string& opener)
    {
        ASSERT_TRUE(sim->ctl("set 77 0 3").ok);
        qputenv("ZQ640_OPENER", QByteArray::fromStdString(opener));
        ASSERT_NO_FATAL_FAILURE(startApplication());
        ASSERT_TRUE(waitForWindow()) << "no window";
        ASSERT_TRUE(within(20000, [&] {
            window = x->findWindow(kTitle);
            return window.width() == 791;
        })) << "window " << window.width() << " x " << window.height();
        QTest::qWait(500);
    }
    void clickHelp()
    {
        const QPoint at = onScreen(QRect(kHelpButton, QSize(1, 1))).topLeft();
        x->moveTo(at.x(), at.y());
        x->press();
        x->release();
    }

    std::string log;
};

TEST_F(ManualEndToEnd, TheHelpButtonOpensTheStagedManualWithTheViewer)
{
    startWith(dir / "viewer.sh");
    clickHelp();
    ASSERT_TRUE(within(10000, [&] { return !readTextFile(log).empty(); })) << "the viewer was not started";
    QTest::qWait(300);
    const QString manual = QFileInfo(qEnvironmentVariable("ZQ640_MANUAL_PDF")).canonicalFilePath();
    ASSERT_FALSE(manual.isEmpty()) << "the build staged no manual";
    const std::string line = readTextFile(log);
    ASSERT_EQ(line.rfind("1:", 0), 0u) << line;
    const QString opened = QString::fromStdString(line.substr(2)).trimmed();
    EXPECT_EQ(QFileInfo(opened).canonicalFilePath(), manual) << "the viewer got " << opened.toStdString();
    EXPECT_TRUE(opened.endsWith("/contents/Resources/English.lproj/ZQ640_OperationManual.pdf"));
    EXPECT_EQ(manualtest::countTitled(x->name(), kTitle), 1) << "a warning came with the manual";

    // Once more: each click opens it again.
    clickHelp();
    EXPECT_TRUE(within(10000, [&] { return readTextFile(log) == line + line; })) << readTextFile(log);
}

TEST_F(ManualEndToEnd, WithoutAViewerTheHelpButtonWarns)
{
    startWith(dir / "no-viewer-installed");
    ASSERT_EQ(manualtest::countTitled(x->name(), kTitle), 1);
    clickHelp();
    ASSERT_TRUE(within(10000, [&] { return manualtest::countTitled(x->name(), kTitle) == 2; })) << "no warning";
    // The warning's OK closes it; the application goes on. The keyboard goes
    // to the warning (the topmost of the two), as a window manager gives it.
    QRect warning;
    for (const manualtest::TopLevel& t : manualtest::topLevels(x->name()))
        if (t.title == kTitle)
            warning = t.rect;
    ASSERT_TRUE(x->focusWindow(kTitle, warning.size()));
    x->keys("Return");
    EXPECT_TRUE(within(10000, [&] { return manualtest::countTitled(x->name(), kTitle) == 1; })) << "the warning stayed";
    EXPECT_EQ(app.state(), QProcess::Running);
}

}  // namespace
