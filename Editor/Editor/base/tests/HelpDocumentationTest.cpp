// Help documents: lookup by localisation, opening through the user's
// opener, and the messages when that fails.
#include "TestApp.h"
#include "TestDirs.h"
#include "ZQUtilities.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTest>

#include <cstdlib>

#include <unistd.h>

namespace {

// Runs the help-document functions of NS_ZQUtilities against a temporary resources folder, with
// small shell scripts as the viewer. SetUp points ZQ640_OPENER at a script that appends its first
// argument to a log, so an opening shows up as a line in that file; a test that needs another
// viewer sets the variable again before its call. Failures come out as message boxes, which a
// MessageBoxWatcher records and answers, so the watcher has to exist before the call under test. A
// viewer that starts and then fails is reported only once it ends, which is why several tests wait
// with the event loop running.
class HelpDocumentationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zqtest::ensureApp();
        log = dir / "opened.log";
        dir.write("opener.sh", "#!/bin/sh\necho \"$1\" >> '" + log + "'\n", true);
        dir.write("refusing-opener.sh", "#!/bin/sh\nexit 1\n", true);
        setenv("ZQ640_OPENER", (dir / "opener.sh").c_str(), 1);
        dir.write("Resources/English.lproj/manual.pdf", "%PDF english");
        dir.write("Resources/Japanese.lproj/manual.pdf", "%PDF japanese");
    }
    // The variable belongs to the whole process, so it is taken out again; otherwise a later test
    // would start with this one's opener.
    void TearDown() override { unsetenv("ZQ640_OPENER"); }

    QString path(const std::string& rel) const { return QString::fromStdString(dir / rel); }

    TempDir dir;
    std::string log;
};

TEST_F(HelpDocumentationTest, DocumentOfTheSystemLanguageElseEnglish)
{
    const QString res = path("Resources");
    EXPECT_EQ(NS_ZQUtilities::findHelpDocument(res, "manual.pdf", "Japanese"),
              path("Resources/Japanese.lproj/manual.pdf"));
    // There is no French.lproj, so the lookup falls back to the English folder.
    EXPECT_EQ(NS_ZQUtilities::findHelpDocument(res, "manual.pdf", "French"),
              path("Resources/English.lproj/manual.pdf"));
    EXPECT_TRUE(NS_ZQUtilities::findHelpDocument(res, "other.pdf", "English").isEmpty());
    // An empty name joined to the language folder would name that folder, which exists, so it must
    // not pass for a document.
    EXPECT_TRUE(NS_ZQUtilities::findHelpDocument(res, "", "English").isEmpty());
    EXPECT_TRUE(NS_ZQUtilities::findHelpDocument(res, "English.lproj", "English").isEmpty()) << "a folder";
}

TEST_F(HelpDocumentationTest, OpensTheDocumentWithTheUsersOpener)
{
    zqtest::MessageBoxWatcher watcher(QMessageBox::Ok);
    const QString doc = path("Resources/English.lproj/manual.pdf");
    EXPECT_TRUE(NS_ZQUtilities::showHelpDocumentation(nullptr, doc));
    // The opener is a process of its own and may write after the call has returned, so the log is
    // polled for up to 10 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !readTextFile(log).empty(); }, 10000));
    EXPECT_EQ(readTextFile(log), doc.toStdString() + "\n");
    // A failure is told through the event loop after the opener ends, so events run a little
    // longer before the absence of boxes means anything.
    QTest::qWait(100);
    EXPECT_TRUE(watcher.seen().empty());
}

// A viewer that stays in the foreground while the document is open: the
// call comes back at once and the application's events go on meanwhile; a
// viewer that then ends with a failure is still reported.
TEST_F(HelpDocumentationTest, TheViewerIsNotWaitedFor)
{
    // The script marks its start with "viewing", then looks for "close" every 0.05 seconds, at
    // most 400 times, so it ends by itself after some 20 seconds even if the test stops early. It
    // leaves "closed" behind and exits with 4, a failure.
    dir.write("staying-viewer.sh",
              "#!/bin/sh\nd='" + std::string(dir.path()) +
                  "'\ntouch \"$d/viewing\"\ni=0\n"
                  "while [ ! -e \"$d/close\" ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done\n"
                  "touch \"$d/closed\"\nexit 4\n",
              true);
    setenv("ZQ640_OPENER", (dir / "staying-viewer.sh").c_str(), 1);
    const auto exists = [&](const char* name) { return access((dir / name).c_str(), F_OK) == 0; };
    zqtest::MessageBoxWatcher watcher(QMessageBox::Ok);
    const QString doc = path("Resources/English.lproj/manual.pdf");
    EXPECT_TRUE(NS_ZQUtilities::showHelpDocumentation(nullptr, doc));
    ASSERT_TRUE(QTest::qWaitFor([&] { return exists("viewing"); }, 10000));
    // "viewing" without "closed" means that the script is still in its loop although the call has
    // returned.
    EXPECT_FALSE(exists("closed")) << "the call waited for the viewer";
    EXPECT_TRUE(watcher.seen().empty());
    dir.write("close", "");
    // The wait of 30 seconds is longer than the script's own limit of about 20, so the report is
    // still caught if the script runs to its end.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watcher.seen().empty(); }, 30000)) << "the failure was not told";
    EXPECT_EQ(watcher.seen()[0].text, QString("Failed to load \"%1\" document.").arg(doc));
}

TEST_F(HelpDocumentationTest, AMissingDocumentFailsWithAWarning)
{
    zqtest::MessageBoxWatcher watcher(QMessageBox::Ok);
    const QString doc = path("Resources/English.lproj/missing.pdf");
    EXPECT_FALSE(NS_ZQUtilities::showHelpDocumentation(nullptr, doc));
    // No wait is needed here: a missing document is refused before any opener starts, and the box
    // has been answered by the time the call returns. The size is asserted because the next lines
    // index the first entry.
    ASSERT_EQ(watcher.seen().size(), 1u);
    EXPECT_EQ(watcher.seen()[0].title, "mixDeck ZQ640");
    EXPECT_EQ(watcher.seen()[0].icon, QMessageBox::Warning);
    EXPECT_EQ(watcher.seen()[0].text, QString("Failed to load \"%1\" document.").arg(doc));
    EXPECT_TRUE(readTextFile(log).empty());
}

TEST_F(HelpDocumentationTest, AnOpenerThatFailsIsReportedWhenItEnds)
{
    setenv("ZQ640_OPENER", (dir / "refusing-opener.sh").c_str(), 1);
    zqtest::MessageBoxWatcher watcher(QMessageBox::Ok);
    const QString doc = path("Resources/English.lproj/manual.pdf");
    // True means only that the process started; its exit code of 1 comes later, as a box.
    EXPECT_TRUE(NS_ZQUtilities::launchHelpSystem(doc, nullptr)) << "it was started";
    // The first report is awaited before the second call, so that each box can be put down to its
    // own call.
    EXPECT_TRUE(QTest::qWaitFor([&] { return watcher.seen().size() == 1u; }, 10000));
    EXPECT_TRUE(NS_ZQUtilities::showHelpDocumentation(nullptr, doc));
    EXPECT_TRUE(QTest::qWaitFor([&] { return watcher.seen().size() == 2u; }, 10000));
    for (const auto& seen : watcher.seen())
        EXPECT_EQ(seen.text, QString("Failed to load \"%1\" document.").arg(doc));
}

TEST_F(HelpDocumentationTest, WithoutAViewerTheWarningSaysSoAndWhereTheDocumentIs)
{
    // Nothing is created under this name, so the process cannot start at all, and the call itself
    // can answer false.
    const std::string missing = dir / "no-such-viewer";
    setenv("ZQ640_OPENER", missing.c_str(), 1);
    const QString doc = path("Resources/English.lproj/manual.pdf");
    const QString expected = QString("No program to show documents is installed (\"%1\" could not be started).\n"
                                     "The document is here:\n%2")
                                 .arg(QString::fromStdString(missing), doc);
    {
        // This watcher ends with its block, so the second block counts its boxes from zero.
        zqtest::MessageBoxWatcher watcher(QMessageBox::Ok);
        EXPECT_FALSE(NS_ZQUtilities::showHelpDocumentation(nullptr, doc));
        ASSERT_EQ(watcher.seen().size(), 1u);
        EXPECT_EQ(watcher.seen()[0].title, "mixDeck ZQ640");
        EXPECT_EQ(watcher.seen()[0].icon, QMessageBox::Warning);
        EXPECT_EQ(watcher.seen()[0].text, expected);
    }
    {
        // An opener that ran and failed is not "not installed".
        setenv("ZQ640_OPENER", (dir / "refusing-opener.sh").c_str(), 1);
        zqtest::MessageBoxWatcher watcher(QMessageBox::Ok);
        EXPECT_TRUE(NS_ZQUtilities::showHelpDocumentation(nullptr, doc));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !watcher.seen().empty(); }, 10000));
        ASSERT_EQ(watcher.seen().size(), 1u);
        EXPECT_EQ(watcher.seen()[0].text, QString("Failed to load \"%1\" document.").arg(doc));
    }
}

TEST_F(HelpDocumentationTest, APathThatMakesNoLocationIsRefusedAndReportedAsFailure)
{
    zqtest::MessageBoxWatcher watcher(QMessageBox::Ok);
    EXPECT_FALSE(NS_ZQUtilities::launchHelpSystem(QString(), nullptr));
    ASSERT_EQ(watcher.seen().size(), 1u);
    // The null path gets a title, icon and text different from those of a missing file, which is a
    // warning titled "mixDeck ZQ640".
    EXPECT_EQ(watcher.seen()[0].title, "Jaguar");
    EXPECT_EQ(watcher.seen()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(watcher.seen()[0].text,
              "Due to some technical difficulties, your help file can not be opened at this time.");
}

// The warning names the place the document was looked for (the English
// one), not an empty path.
TEST_F(HelpDocumentationTest, NamedDocumentMissingFromTheApplicationWarnsWithWhereItWasLookedFor)
{
    zqtest::MessageBoxWatcher watcher(QMessageBox::Ok);
    EXPECT_FALSE(NS_ZQUtilities::showHelpDocumentation(nullptr, "ZQ640_NoSuchManual.pdf", "mixDeck_ZQ640"));
    ASSERT_EQ(watcher.seen().size(), 1u);
    // The expected path is built from the same resources folder the call uses and cleaned before
    // comparing, so "." or ".." parts in that folder do not matter.
    const QString expected = NS_ZQUtilities::applicationResourcesPath() + "/English.lproj/ZQ640_NoSuchManual.pdf";
    EXPECT_EQ(watcher.seen()[0].text, QString("Failed to load \"%1\" document.").arg(QDir::cleanPath(expected)));
    EXPECT_TRUE(readTextFile(log).empty());
}

}  // namespace
