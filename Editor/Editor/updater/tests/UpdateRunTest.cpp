// Whole update runs against local servers: from the controller with a plain
// parent, and from the about page's "CHECK FOR UPDATES" to the firmware
// updater started with "-r".
#include "ConfirmUpdate.h"

#include "AboutView.h"
#include "ConfirmUpdateDlg.h"
#include "HostCheck.h"
#include "IgnoreMouseWidget.h"
#include "MySettings.h"
#include "PageFixture.h"
#include "ToggleButtonController.h"
#include "UnzipAction.h"
#include "UpdaterTestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QMessageBox>
#include <QTest>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QHostAddress>
#include <QProgressDialog>
#include <QTcpServer>
#include <QTemporaryDir>

namespace {

using updtest::DialogDriver;
using updtest::LocalServer;

// The tests compare these texts whole with what the message boxes show, so a change of wording in
// the program has to be repeated here.
const char kLatest[] = "Your software is the latest version.";
const char kUnreadable[] = "The update information could not be read. Try again after a while.";
const char kConnection[] =
    "Internet connection error. Check that your computer is correctly connected to the Internet, or try again "
    "after a while.";

// The served folder with the description at its fixed path.
class ServedUpdates {
public:
    ServedUpdates() { QDir().mkpath(root.filePath("shared/xml")); }
    bool start() { return http.startHttp(root.path()); }
    // Replaces the whole description, so a test can call it again between two runs, as the loop
    // over the update cap does. The updaters go in unescaped and have to be well-formed XML
    // themselves.
    void describe(const QString& updaters)
    {
        updtest::writeFile(root.filePath("shared/xml/ZQ640.xml"),
                           ("<ZQ640><os type=\"mac\">" + updaters + "</os></ZQ640>").toUtf8());
    }
    QString firmware(const QString& key, const QString& ver, const QString& file, const QString& extra = {}) const
    {
        return QString("<updater type=\"firmware\" key=\"%1\" ver=\"%2\"><file>%3</file>%4</updater>")
            .arg(key, ver, http.url(file), extra);
    }
    // count firmware updaters for "Main", each newer, their files named by
    // pattern with the updater's number for %1.
    QString manyFirmware(int count, const QString& pattern) const
    {
        QString updaters;
        for (int i = 0; i < count; ++i)
            updaters += firmware("Main", "01000000", pattern.arg(i));
        return updaters;
    }
    void hostHere() const
    {
        // The variable belongs to the process and not to this object, so both fixtures unset it in
        // TearDown; otherwise a later test would look for a server that is gone.
        setenv("ZQ640_UPDATE_HOST", QString("127.0.0.1:%1").arg(http.port()).toUtf8().constData(), 1);
    }
    // Declared before http and so destroyed after it: the server process is stopped before the
    // folder it serves is removed.
    QTemporaryDir root;
    LocalServer http;
};

// Each test gets its own server, download folder and plain parent. The download setting and the
// host variable outlive the fixture object, so SetUp writes them and TearDown takes them back.
class UpdateRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zqtest::ensureApp();
        // A proxy configured on the machine could otherwise take the requests meant for 127.0.0.1.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        ASSERT_TRUE(downloads.isValid());
        MySettings().setValue(NS_MySettings::KEY_DOWNLOAD, downloads.path());
        ASSERT_TRUE(served.start());
        served.hostHere();
    }
    void TearDown() override
    {
        MySettings().remove(NS_MySettings::KEY_DOWNLOAD);
        unsetenv("ZQ640_UPDATE_HOST");
    }
    // Starts a run and waits for its end; the number of finish() reports.
    int run(ConfirmUpdate& controller)
    {
        // The spy is connected before start(), so a finish() sent from inside start() is counted
        // too.
        QSignalSpy spy(&controller, &ConfirmUpdate::finish);
        // Against a default VERSIONS, firmware 00000000 is not newer and 01000000 is; the
        // descriptions in these tests rely on both.
        controller.start(UpdateXmlReader::VERSIONS());
        EXPECT_TRUE(zqtest::waitOnGui([&] { return !spy.isEmpty(); }, 30000));
        zqtest::processPosted();  // a second report would come now
        return spy.size();
    }

    // Has to stay the first member. Its constructor makes the application, and the QWidget below
    // cannot be constructed without one; SetUp runs only after all members exist, which is too
    // late.
    updtest::AppFirst app_;
    QTemporaryDir downloads;
    ServedUpdates served;
    QWidget parent;
};

// The "latest version" text may follow only a description that was read to its end. The other four
// replies have to give the unreadable text, or a damaged or missing file would pass for being up
// to date.
TEST_F(UpdateRunTest, OnlyADescriptionThatSaysSoMeansUpToDate)
{
    const QByteArray head = "<ZQ640><os type=\"mac\">";
    const struct {
        const char* why;
        bool present;
        QByteArray document;
        const char* message;
    } cases[] = {
        {"nothing newer", true, head + served.firmware("Main", "00000000", "m.zip").toUtf8() + "</os></ZQ640>", kLatest},
        {"not on the server (404)", false, {}, kUnreadable},
        {"random bytes", true, QByteArray("\x8f\x01\xfe<\xff>\x13garbage\x00\x99", 14), kUnreadable},
        // A newer item, complete up to the garbage behind it.
        {"an updater never closed, then garbage", true,
         head + "<updater type=\"firmware\" key=\"Main\" ver=\"01000000\"><file>" + served.http.url("m.zip").toUtf8() +
             "</file> \x01\x02 <<&& ",
         kUnreadable},
        {"empty", true, "", kUnreadable},
    };
    for (const auto& c : cases) {
        const QString xml = served.root.filePath("shared/xml/ZQ640.xml");
        // The document of the case before has to go first: without this the 404 case, which writes
        // no file, would be served the "nothing newer" document and report the latest version.
        QFile::remove(xml);
        if (c.present) {
            ASSERT_TRUE(updtest::writeFile(xml, c.document));
        }
        ConfirmUpdate controller(&parent);
        // A new driver for each case, so texts and dialogs hold this run's windows alone.
        DialogDriver driver;
        EXPECT_EQ(run(controller), 1) << c.why;
        EXPECT_EQ(driver.texts, QStringList{c.message}) << c.why;
        EXPECT_EQ(driver.dialogs, 0) << c.why << ": nothing offered";
    }
}

// The first start carries a 7 in version[1], the second only defaults. Reading 7 afterwards shows
// that the second call did not replace the versions, and the single message at the end shows that
// it did not begin a check of its own.
TEST_F(UpdateRunTest, ASecondStartWhileCheckingChangesNothing)
{
    served.describe("");
    ConfirmUpdate controller(&parent);
    DialogDriver driver;
    QSignalSpy spy(&controller, &ConfirmUpdate::finish);
    UpdateXmlReader::VERSIONS first;
    first.version[1] = 7;
    controller.start(first);
    controller.start(UpdateXmlReader::VERSIONS());
    EXPECT_EQ(controller.installedVersions().version[1], 7u);
    ASSERT_TRUE(zqtest::waitOnGui([&] { return !spy.isEmpty(); }, 30000));
    EXPECT_EQ(driver.texts.size(), 1);
}

// Boot's file is missing on the server while Main's and Sub's are good archives. Which of the
// three reports last is left open; in any order the run has to end with one message and without
// unpacking a.zip or b.zip.
TEST_F(UpdateRunTest, OneFailedDownloadEndsTheRunWhicheverReportsLast)
{
    ASSERT_TRUE(updtest::writeZip(served.root.filePath("a.zip"), {{"a.txt", "a"}}));
    ASSERT_TRUE(updtest::writeZip(served.root.filePath("b.zip"), {{"b.txt", "b"}}));
    served.describe(served.firmware("Boot", "01000000", "missing.zip") + served.firmware("Main", "01000000", "a.zip") +
                    served.firmware("Sub", "01000000", "b.zip"));
    ConfirmUpdate controller(&parent);
    DialogDriver driver;
    EXPECT_EQ(run(controller), 1);
    EXPECT_EQ(driver.dialogs, 1);
    ASSERT_EQ(driver.texts.size(), 1) << driver.texts.join("|").toStdString();
    EXPECT_TRUE(driver.texts[0].startsWith("Network error."));
    // An archive is unpacked into a folder named after it without ".zip", so a.zip would have left
    // a folder "a" here.
    EXPECT_FALSE(QFileInfo::exists(downloads.filePath("a"))) << "nothing unpacked";
    EXPECT_FALSE(QFileInfo::exists(downloads.filePath("b")));
}

TEST_F(UpdateRunTest, AFailureReportedFirstStillEndsTheRun)
{
    // The failing download reports at once, the good one 1.5 s later: the
    // last report is a success, yet the run must end with nothing unpacked.
    const QString zip = served.root.filePath("late.zip");
    ASSERT_TRUE(updtest::writeZip(zip, {{"late.txt", "late"}}));
    const QByteArray body = updtest::readFile(zip);
    // The reply is sent as raw bytes, so it needs its own Content-Length for the client to know
    // when the body is complete. The 1500 ms count from the arrival of the request, which leaves
    // the 404 from the other server time to come first.
    updtest::CannedServer late("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" +
                                   body,
                               1500);
    // Main's entry is written out by hand because firmware() would give it a URL on the fixture's
    // server instead of the slow one.
    served.describe(served.firmware("Boot", "01000000", "missing.zip") +
                    QString("<updater type=\"firmware\" key=\"Main\" ver=\"01000000\"><file>%1</file></updater>")
                        .arg(late.url("late.zip")));
    ConfirmUpdate controller(&parent);
    DialogDriver driver;
    std::vector<bool> goodOneThere;  // at each message
    // Runs while the message is on the screen. A false noted here and an existing file after the
    // run together prove the order: the failure was reported first, and the good download was
    // still allowed to finish.
    driver.answer = [&](const QString&) {
        goodOneThere.push_back(QFileInfo::exists(downloads.filePath("late.zip")));
        return QMessageBox::Ok;
    };
    EXPECT_EQ(run(controller), 1);
    // Shows that the slow download really was requested; otherwise its absence at the message
    // would prove nothing about the order.
    EXPECT_EQ(late.requests(), 1);
    ASSERT_EQ(driver.texts.size(), 1) << driver.texts.join("|").toStdString();
    EXPECT_TRUE(driver.texts[0].startsWith("Network error."));
    EXPECT_EQ(goodOneThere, std::vector<bool>{false}) << "the failure reports first";
    EXPECT_TRUE(QFileInfo::exists(downloads.filePath("late.zip"))) << "the good download was kept";
    EXPECT_FALSE(QFileInfo::exists(downloads.filePath("late"))) << "nothing unpacked";
    EXPECT_TRUE(controller.actionList().isEmpty());
}

// Threads of this process now.
int threadCount()
{
    // Linux keeps one folder for each thread of a process under /proc/self/task, so the number of
    // folders is the number of threads.
    return int(QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

TEST_F(UpdateRunTest, ALongListIsDownloadedAFewAtATime)
{
    constexpr int kEntries = 40;
    for (int i = 0; i < kEntries; ++i)
        ASSERT_TRUE(updtest::writeFile(served.root.filePath(QString("f%1.bin").arg(i)),
                                       QByteArray(20000, char('a' + i % 26))));
    served.describe(served.manyFirmware(kEntries, "f%1.bin"));
    ConfirmUpdate controller(&parent);
    DialogDriver driver;
    const int before = threadCount();
    int most = before;
    QTimer sample;
    // The timer fires while run() waits in its event loop, so this samples the count during the
    // downloads and keeps the highest value seen.
    QObject::connect(&sample, &QTimer::timeout, [&] { most = std::max(most, threadCount()); });
    sample.start(1);
    EXPECT_EQ(run(controller), 1);
    sample.stop();
    EXPECT_EQ(driver.dialogs, 1);
    EXPECT_EQ(driver.texts, QStringList{"Download completed."});
    EXPECT_EQ(QDir(downloads.path()).entryList(QDir::Files).size(), kEntries);
    // One thread for each of the 40 files would raise the count by about 40. The limit of 12
    // leaves room for a few parallel downloads and the helper threads of the network code.
    EXPECT_LE(most - before, 12) << "threads while downloading " << kEntries << " files";
}

// Forty 404 answers have to give one message and not forty, and no empty or partly written file
// may stay behind in the download folder.
TEST_F(UpdateRunTest, TheFailuresOfALongListAreToldOnce)
{
    served.describe(served.manyFirmware(40, "missing%1.zip"));
    ConfirmUpdate controller(&parent);
    DialogDriver driver;
    EXPECT_EQ(run(controller), 1);
    ASSERT_EQ(driver.texts.size(), 1) << driver.texts.join("|").toStdString();
    EXPECT_TRUE(driver.texts[0].startsWith("Network error."));
    EXPECT_TRUE(QDir(downloads.path()).isEmpty());
}

TEST_F(UpdateRunTest, ADescriptionOfferingTooManyUpdatesIsRefused)
{
    served.describe(served.manyFirmware(500, "f%1.zip"));
    ConfirmUpdate controller(&parent);
    DialogDriver driver;
    // Without this the driver would press the start button. Should the cap fail, the dialog is
    // closed here and shows up as a count of 1, and 500 downloads are not begun.
    driver.onDialog = [](ConfirmUpdateDlg* dlg) { dlg->reject(); };
    EXPECT_EQ(run(controller), 1);
    EXPECT_EQ(driver.dialogs, 0);
    EXPECT_EQ(driver.texts,
              QStringList{"The update information offers more than 100 updates and is not used. Try again after a "
                          "while."});
}

// The cap's edge: as many updates as allowed all reach the dialog; one more
// and the description is refused whole.
TEST_F(UpdateRunTest, TheUpdateCapTakesExactlyAHundred)
{
    // With kMaxItems offered the dialog has that many rows, and rejecting it leaves no message.
    // With one more, no dialog comes and the text is all the user sees.
    const struct {
        int offered;
        int rows;  // -1: no dialog
        QStringList texts;
    } cases[] = {
        {NS_ConfirmUpdate::kMaxItems, NS_ConfirmUpdate::kMaxItems, {}},
        {NS_ConfirmUpdate::kMaxItems + 1, -1,
         {"The update information offers more than 100 updates and is not used. Try again after a while."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offered);
        served.describe(served.manyFirmware(c.offered, "f%1.zip"));
        ConfirmUpdate controller(&parent);
        DialogDriver driver;
        // Keeps its -1 if the driver never meets a dialog, which is what the second case expects.
        int rows = -1;
        driver.onDialog = [&](ConfirmUpdateDlg* dlg) {
            rows = dlg->tableWidget->rowCount();
            // None of the offered files is on the server, so the dialog is rejected before a
            // download could add a network message to texts.
            dlg->reject();
        };
        EXPECT_EQ(run(controller), 1);
        EXPECT_EQ(driver.dialogs, c.rows < 0 ? 0 : 1);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(driver.texts, c.texts);
    }
}

TEST_F(UpdateRunTest, ARefusedArchiveLeavesNothingUnpacked)
{
    // The entry that climbs out of the folder stands last, behind a folder and a file that may
    // already be on disk when it is reached. An empty download folder afterwards therefore also
    // covers the removal of what was unpacked before the refusal.
    ASSERT_TRUE(updtest::writeZip(served.root.filePath("Firm.zip"),
                                  {{"Updater.app/", "", 040755}, {"readme.txt", "r"}, {"../escape.txt", "x"}}));
    served.describe(served.firmware("Main", "01000000", "Firm.zip"));
    ConfirmUpdate controller(&parent);
    DialogDriver driver;
    EXPECT_EQ(run(controller), 1);
    ASSERT_EQ(driver.texts.size(), 1) << driver.texts.join("|").toStdString();
    EXPECT_TRUE(driver.texts[0].startsWith("Failed to extract.")) << driver.texts[0].toStdString();
    // The names are joined to one string so that a failure prints what was left. Hidden entries
    // are included, so a temporary file with a leading dot counts as well.
    EXPECT_EQ(QDir(downloads.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).join(", ").toStdString(),
              "") << "neither what was unpacked nor the archive";
}

// The question after unpacking stays the one window that takes input: no
// progress dialog comes back over it, even after the time after which a
// progress dialog shows itself. It is answered as a hand does, through its
// window, 6 s after it appeared.
TEST_F(UpdateRunTest, TheLaunchQuestionCanBeAnsweredLongAfterUnpacking)
{
    const QString log = downloads.filePath("updater-args.log");
    // The updater in the archive is a shell script that appends its arguments to a log outside the
    // unpacked folder, so the log tells whether it ran, how often and with what.
    const std::string updater = "#!/bin/sh\necho \"$@\" >> '" + log.toStdString() + "'\nexit 1\n";
    // 24 << 20 is 24 MiB (25165824 bytes), so unpacking this archive takes longer than unpacking
    // the few bytes of the other tests.
    ASSERT_TRUE(updtest::writeZip(served.root.filePath("Firm.zip"),
                                  {{"Updater.app/", "", 040755},
                                   {"Updater.app/Updater", updater, 0100755},
                                   {"data.bin", std::string(24 << 20, 'd')}}));
    served.describe(served.firmware("Main", "01000000", "Firm.zip"));
    ConfirmUpdate controller(&parent);
    DialogDriver driver;
    // NoButton makes the driver note the question's text and leave it open for the hand below. Any
    // other box is answered with OK at once.
    driver.answer = [](const QString& text) {
        return text.startsWith("The system starts") ? QMessageBox::NoButton : QMessageBox::Ok;
    };
    // The question runs its own event loop: the hand acts from a timer.
    QPointer<QMessageBox> question;
    QElapsedTimer since;
    QStringList progressShown;
    std::string modal;  // the window taking input when the hand clicks
    bool clicked = false, unanswered = false;
    QTimer hand;
    // One stage at each tick: find the question and start the clock, click once 6 s have passed,
    // and if the question is still there 5 s after the click, press the button directly. The last
    // stage lets a blocked click end as a failed expectation and not as a hang.
    QObject::connect(&hand, &QTimer::timeout, [&] {
        if (!question) {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                    question = box;
            if (question)
                since.start();
            return;
        }
        if (!clicked && since.elapsed() >= 6000) {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* p = qobject_cast<QProgressDialog*>(w); p && p->isVisible())
                    progressShown << p->labelText();
            QWidget* active = QApplication::activeModalWidget();
            modal = active == question ? "the question"
                                       : active ? std::string(active->metaObject()->className()) + " " +
                                                      active->windowTitle().toStdString()
                                                : "none";
            QAbstractButton* cont = question->button(QMessageBox::Ok);
            // The click goes to the window at the button's place, with the button's centre mapped
            // to window coordinates. That way it is subject to Qt's blocking by modal windows,
            // which a call of click() on the button would pass by.
            QTest::mouseClick(question->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                              cont->mapTo(question, cont->rect().center()));
            clicked = true;
            since.restart();
        } else if (clicked && question->isVisible() && since.elapsed() > 5000) {
            unanswered = true;  // the click did not reach it; end the run
            question->button(QMessageBox::Ok)->click();
        }
    });
    hand.start(50);
    QSignalSpy finished(&controller, &ConfirmUpdate::finish);
    // Started here and not through run(), whose 30 s would have to cover unpacking, the 6 s before
    // the click and up to 5 s after it.
    controller.start(UpdateXmlReader::VERSIONS());
    ASSERT_TRUE(zqtest::waitOnGui([&] { return !finished.isEmpty(); }, 120000));
    EXPECT_TRUE(clicked);
    EXPECT_EQ(progressShown, QStringList{});
    EXPECT_EQ(modal, "the question");
    EXPECT_FALSE(unanswered) << "the click did not reach the question";
    EXPECT_EQ(driver.texts.size(), 1);
    // The script appends a line at each start, so a log of exactly "-r" also shows that the
    // updater was started only once. trimmed() takes off the newline written by echo.
    EXPECT_EQ(QString::fromUtf8(updtest::readFile(log)).trimmed(), "-r");
}

TEST_F(UpdateRunTest, DownloadsNotMarkedForInstallOnlyDownload)
{
    ASSERT_TRUE(updtest::writeZip(served.root.filePath("a.zip"), {{"a.txt", "a"}}));
    // The <manual/> mark is the point of this test: the archive is fetched like any other, but
    // stays packed and leads to no launch question.
    served.describe(served.firmware("Main", "01000000", "a.zip", "<flag><manual/></flag>"));
    ConfirmUpdate controller(&parent);
    DialogDriver driver;
    EXPECT_EQ(run(controller), 1);
    EXPECT_EQ(driver.texts, QStringList{"Download completed."});
    EXPECT_TRUE(QFileInfo::exists(downloads.filePath("a.zip")));
    EXPECT_FALSE(QFileInfo::exists(downloads.filePath("a")));
}

TEST_F(UpdateRunTest, CancellingTheDialogEndsTheRunOnceWithoutDownloads)
{
    // a.zip is not on the server, so a download begun in spite of the cancel would show itself as
    // a network message.
    served.describe(served.firmware("Main", "01000000", "a.zip"));
    ConfirmUpdate controller(&parent);
    DialogDriver driver;
    driver.onDialog = [](ConfirmUpdateDlg* dlg) { dlg->pushButton_cancel->click(); };
    EXPECT_EQ(run(controller), 1);
    EXPECT_EQ(driver.dialogs, 1);
    EXPECT_TRUE(driver.texts.isEmpty());
    EXPECT_TRUE(QDir(downloads.path()).isEmpty());
}

TEST_F(UpdateRunTest, CancellingTheCheckEndsTheRunQuietly)
{
    // A server that takes the request and never answers.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    // Takes the place of the address set in SetUp; TearDown unsets the variable in either case.
    setenv("ZQ640_UPDATE_HOST", QString("127.0.0.1:%1").arg(silent.serverPort()).toUtf8().constData(), 1);
    ConfirmUpdate controller(&parent);
    DialogDriver driver;
    QSignalSpy spy(&controller, &ConfirmUpdate::finish);
    controller.start(UpdateXmlReader::VERSIONS());
    // The pointer is used again after the cancel, so this test relies on the controller hiding the
    // dialog at the end of a run and not deleting it at once.
    QProgressDialog* checking = controller.progressDialog();
    ASSERT_TRUE(checking && checking->isVisible());
    EXPECT_EQ(checking->labelText(), "Checking new software...");
    EXPECT_EQ(checking->windowTitle(), "mixDeck ZQ640");
    // The cancel waits until the connection has reached the server, so it breaks off a check that
    // is under way and not one still to be sent.
    ASSERT_TRUE(zqtest::waitOnGui([&] { return silent.hasPendingConnections(); }, 10000));
    // The lines below look at the result without running the event loop, so the controller has to
    // end the run inside this signal.
    emit checking->canceled();
    EXPECT_EQ(spy.size(), 1);
    EXPECT_FALSE(controller.isPending());
    EXPECT_FALSE(checking->isVisible());
    // A second finish() posted to the event loop would arrive here, which is why the count is
    // checked again.
    zqtest::processPosted();
    EXPECT_EQ(spy.size(), 1);
    EXPECT_TRUE(driver.texts.isEmpty());
}

TEST(HostCheckTest, AnUnknownHostIsNotFoundAndAKnownOneIs)
{
    zqtest::ensureApp();
    // The top-level domain "invalid" is reserved and never resolves, so the first case does not
    // depend on the network the test runs in. The second is a numeric address and needs no name
    // server.
    for (const auto& [host, found] : {std::pair<const char*, bool>{"no-such-host.invalid", false}, {"127.0.0.1", true}}) {
        HostCheck check;
        QSignalSpy spy(&check, &HostCheck::finished);
        QUrl url(QString("http://%1/x.zip").arg(host));
        url.setPort(21);
        check.start(url);
        // wait() only notices a signal sent after it was called; a result already delivered inside
        // start() is found by the second half.
        ASSERT_TRUE(spy.wait(30000) || !spy.isEmpty()) << host;
        EXPECT_EQ(spy.first().first().toBool(), found) << host;
    }
}

// ---- from the about page ----

class AboutPageUpdateTest : public zqtest::PageTest {
protected:
    void SetUp() override
    {
        // The base class comes first because page, doc and mem, used below, are its members.
        PageTest::SetUp();
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        MySettings().setValue(NS_MySettings::KEY_DOWNLOAD, downloads.path());
        ASSERT_TRUE(served.start());
        served.hostHere();
        mem.OpenPort();
        about = std::make_unique<AboutView>(page.get(), doc.get(), nullptr);
    }
    void TearDown() override
    {
        // The view was built on page and doc, so it is destroyed before the base class takes the
        // page down.
        about.reset();
        MySettings().remove(NS_MySettings::KEY_DOWNLOAD);
        unsetenv("ZQ640_UPDATE_HOST");
        PageTest::TearDown();
    }
    // Clicks "CHECK FOR UPDATES" and waits for the page to be released.
    bool checkForUpdates()
    {
        // Enabled by hand so that the click takes effect whatever state the page gave the button.
        about->updateButton()->setEnabled(true);
        zqtest::click(about->updateButton(), about->updateButton()->rect().center());
        // The flag has to be set by the click itself. If it were still false here, the wait below
        // would take the page for released and return before the run had begun.
        EXPECT_TRUE(doc->isUpdateApp());
        return zqtest::waitOnGui([&] { return !doc->isUpdateApp(); }, 60000);
    }

    QTemporaryDir downloads;
    ServedUpdates served;
    std::unique_ptr<AboutView> about;
};

TEST_F(AboutPageUpdateTest, UpToDateGivesOneMessage)
{
    served.describe(served.firmware("Main", "00000000", "m.zip"));
    DialogDriver driver;
    ASSERT_TRUE(checkForUpdates());
    EXPECT_EQ(driver.texts, QStringList{kLatest});
    // A hidden blocker and a button that is off again mean that the page can be used after the
    // run.
    EXPECT_TRUE(about->clickBlocker()->isHidden());
    EXPECT_FALSE(about->updateButton()->isOn());
}

TEST_F(AboutPageUpdateTest, AServerThatIsDownGivesTheConnectionWarning)
{
    // With the server stopped the connection itself fails, unlike a 404 from a running server.
    // That difference separates the connection warning from the unreadable text.
    served.http.stop();
    DialogDriver driver;
    ASSERT_TRUE(checkForUpdates());
    EXPECT_EQ(driver.texts, QStringList{kConnection});
    EXPECT_EQ(driver.dialogs, 0);
}

TEST_F(AboutPageUpdateTest, ANewerFirmwareIsDownloadedUnpackedAndItsUpdaterStarted)
{
    const QString log = downloads.filePath("updater-args.log");
    const std::string updater = "#!/bin/sh\necho \"$@\" >> '" + log.toStdString() + "'\nexit 1\n";
    // The updater is packed with mode 0100644, without execute permission. The log can only be
    // written if the run makes the file executable after unpacking it and finds it inside the
    // bundle's Contents/MacOS.
    ASSERT_TRUE(updtest::writeZip(served.root.filePath("ZQ640Firm.zip"),
                                  {{"ZQ640 Updater.app/", "", 040755},
                                   {"ZQ640 Updater.app/Contents/", "", 040755},
                                   {"ZQ640 Updater.app/Contents/MacOS/", "", 040755},
                                   {"ZQ640 Updater.app/Contents/MacOS/ZQ640 Updater", updater, 0100644},
                                   {"readme.txt", "read me"}}));
    served.describe(served.firmware("Main", "01050000", "ZQ640Firm.zip"));
    DialogDriver driver;
    ASSERT_TRUE(checkForUpdates());
    EXPECT_EQ(driver.dialogs, 1);
    ASSERT_EQ(driver.texts.size(), 1) << driver.texts.join("|").toStdString();
    EXPECT_TRUE(driver.texts[0].startsWith("The system starts the ZQ640 firmware update."));
    EXPECT_EQ(QString::fromUtf8(updtest::readFile(log)).trimmed(), "-r");
    EXPECT_TRUE(QFileInfo(downloads.filePath("ZQ640Firm/ZQ640 Updater.app")).isDir());
    EXPECT_TRUE(about->clickBlocker()->isHidden());
}

}  // namespace
