// Downloads against real local servers: the shared progress dialog, FTP on
// port 21, the inactivity time-out, write errors and a full disk.
#include "Downloader.h"

#include "DownloadPrg.h"
#include "TestApp.h"
#include "UpdaterTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QThread>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

using updtest::DialogDriver;
using updtest::LocalServer;

// Compared with the whole message, so a change of wording or line break in the downloader has to
// be repeated here.
const char kNetworkError[] =
    "Network error.\nCheck that your computer is correctly connected to the Internet, or try again after a while.";

class DownloaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zqtest::ensureApp();
        // A proxy configured for the system could otherwise receive the requests meant for the
        // servers on this machine.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with an
        // unusable folder.
        ASSERT_TRUE(served.isValid() && target.isValid());
    }

    // Runs one download to its end; the reported files.
    QStringList run(Downloader& d, const QUrl& url, const QString& folder, int timeoutMs = 20000)
    {
        // The spy is connected before the download starts, so a report made from within download()
        // is counted too.
        QSignalSpy spy(&d, &Downloader::finished);
        d.download(url, folder);
        // An empty list is the report of a failed download. The marker keeps a missing report
        // apart from it, so a test that expects failure does not pass on a download that never
        // ended.
        if (!zqtest::waitOnGui([&] { return !spy.isEmpty(); }, timeoutMs))
            return {"<no report>"};
        return spy.first().first().toStringList();
    }

    updtest::AppFirst app_;
    QTemporaryDir served;
    QTemporaryDir target;
    QWidget parent;
};

TEST_F(DownloaderTest, TwoDownloadsShareOneDialogUntilBothHaveReported)
{
    const QByteArray a(300000, 'a');
    ASSERT_TRUE(updtest::writeFile(served.filePath("a.zip"), a));
    LocalServer http;
    ASSERT_TRUE(http.startHttp(served.path()));
    // The second answers late, so the first is surely done before it.
    const QByteArray b(200000, 'b');
    // The body length has to equal the announced 200000, or the download would count as cut short.
    updtest::CannedServer late("HTTP/1.1 200 OK\r\nContent-Length: 200000\r\n\r\n" + b, 1500);

    // This folder ends in "/" and the next one does not; both forms have to give a correct path.
    auto first = std::make_unique<DownloadPrg>(&parent, http.url("a.zip"), target.path() + "/", true);
    auto second = std::make_unique<DownloadPrg>(&parent, late.url("b.zip"), target.path(), false);
    QSignalSpy s1(first.get(), &UpdateAction::finished), s2(second.get(), &UpdateAction::finished);
    first->exec();
    // The QPointer turns null when the dialog is deleted, so the later checks can test it without
    // touching a dead object.
    QPointer<QProgressDialog> dlg = Downloader::progressDialog();
    ASSERT_TRUE(dlg);
    second->exec();
    EXPECT_EQ(Downloader::progressDialog(), dlg.data()) << "one dialog for both";
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->windowTitle(), "mixDeck ZQ640");
    EXPECT_EQ(dlg->labelText(), "Downloading...");
    ASSERT_TRUE(zqtest::waitOnGui([&] { return !s1.isEmpty(); }, 20000));
    // If the second download had ended as well, the next check would say nothing about sharing, so
    // the test stops here in that case.
    ASSERT_TRUE(s2.isEmpty());
    EXPECT_TRUE(dlg && dlg->isVisible()) << "still used by the second download";
    ASSERT_TRUE(zqtest::waitOnGui([&] { return !s2.isEmpty(); }, 20000));
    EXPECT_TRUE(s1.first().first().toBool());
    EXPECT_TRUE(s2.first().first().toBool());
    EXPECT_EQ(first->downloadedPath(), target.path() + "/a.zip") << "no second \"/\"";
    EXPECT_EQ(updtest::readFile(second->downloadedPath()), b);
    EXPECT_EQ(updtest::readFile(first->downloadedPath()), a);

    // Both have reported: the dialog is gone, and stays gone past the time
    // after which a progress dialog shows itself.
    EXPECT_FALSE(dlg && dlg->isVisible());
    EXPECT_EQ(Downloader::progressDialog(), nullptr);
    // A QProgressDialog shows itself 4000 ms after its creation by default, even if it was hidden
    // before; 4500 ms passes that point.
    QTest::qWait(4500);
    // Null means that the dialog was deleted, not merely hidden.
    EXPECT_FALSE(dlg);
    // Looks at every top-level window, because a second progress dialog would not show up through
    // the pointer held here.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<QProgressDialog*>(w) && w->isVisible());
}

// What follows a download (here the viewer's failure to open the release
// notes) is never shown beneath its progress dialog.
TEST_F(DownloaderTest, ReleaseNotesLeaveNoProgressDialogBehind)
{
    ASSERT_TRUE(updtest::writeFile(served.filePath("notes.pdf"), QByteArray(500000, 'p')));
    LocalServer http;
    ASSERT_TRUE(http.startHttp(served.path()));
    const QByteArray oldOpener = qgetenv("ZQ640_OPENER");
    // Starting a program that does not exist fails, which brings up the warning this test needs.
    qputenv("ZQ640_OPENER", "/nonexistent/zq640-opener");
    auto visibleProgress = [] {
        QStringList shown;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<QProgressDialog*>(w); p && p->isVisible())
                shown << p->labelText();
        return shown;
    };
    DialogDriver driver;
    QStringList progressAtMessage;
    // Called while the message is being answered, so it records which progress dialogs are visible
    // at that very moment.
    driver.answer = [&](const QString&) {
        progressAtMessage << visibleProgress();
        return QMessageBox::Ok;
    };
    ShowPDF notes(&parent, http.url("notes.pdf"));
    QSignalSpy spy(&notes, &UpdateAction::finished);
    notes.exec();
    const bool ended = zqtest::waitOnGui([&] { return !spy.isEmpty(); }, 20000);
    // Put back before the assertion, which would leave the function and pass the broken opener on
    // to later tests.
    qputenv("ZQ640_OPENER", oldOpener);
    ASSERT_TRUE(ended);
    EXPECT_FALSE(spy.first().first().toBool());
    EXPECT_EQ(driver.texts.size(), 1) << "the viewer's warning";
    // Comparing the joined labels makes a failure print which dialog was still visible.
    EXPECT_EQ(progressAtMessage.join("|").toStdString(), "");
    QTest::qWait(4500);
    EXPECT_EQ(visibleProgress().join("|").toStdString(), "");
}

TEST_F(DownloaderTest, FtpAlwaysUsesPort21)
{
    // Ports below 1024 normally need privileges, so an ordinary run skips this test rather than
    // failing it.
    if (!updtest::canListen(21))
        GTEST_SKIP() << "port 21 cannot be bound here (needs root and a free port)";
    const QByteArray body(50000, 'f');
    ASSERT_TRUE(updtest::writeFile(served.filePath("fw.zip"), body));
    LocalServer ftp;
    ASSERT_TRUE(ftp.startFtp(served.path(), 21));

    // The port written in an FTP address is replaced, whatever the case of the scheme; the HTTP
    // address on the next line keeps its own.
    EXPECT_EQ(Downloader::requestUrl(QUrl("FTP://127.0.0.1:2121/x")).port(), 21);
    EXPECT_EQ(Downloader::requestUrl(QUrl("http://127.0.0.1:8080/x")).port(), 8080);

    Downloader d(&parent, true);
    // The address names a port other than the server's, so the file can arrive only if the
    // downloader goes to port 21 instead.
    const QStringList files = run(d, QUrl(QString("ftp://127.0.0.1:%1/fw.zip").arg(updtest::freePort())), target.path());
    ASSERT_EQ(files.size(), 1) << files.join(",").toStdString();
    EXPECT_EQ(updtest::readFile(files[0]), body);
}

// Sends a response body slowly, or not at all after the headers.
class SlowServer : public QTcpServer {
public:
    // Each chunk is one byte, so the number of chunks is also the Content-Length. There is one
    // socket and one counter for the whole object: a second connection would go on with the first
    // one's count, so each download needs its own server.
    SlowServer(int chunks, int intervalMs) : chunks_(chunks)
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            socket_ = nextPendingConnection();
            connect(socket_, &QTcpSocket::readyRead, this, [this] {
                socket_->readAll();
                socket_->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(chunks_) +
                               "\r\nConnection: close\r\n\r\n");
                timer_.start();
            });
        });
        connect(&timer_, &QTimer::timeout, this, [this] {
            // After the last byte the timer keeps firing but sends nothing. The connection stays
            // open, and the client knows the end from the Content-Length.
            if (sent_ < chunks_ && stalled_ == false) {
                socket_->write("x");
                ++sent_;
            }
        });
        timer_.setInterval(intervalMs);
        // Port 0 lets the system choose a free port; the tests ask serverPort() for it.
        listen(QHostAddress::LocalHost, 0);
    }
    // The server lives in the test's thread and answers only while events run, so a call before
    // the download starts holds back the whole body.
    void stall() { stalled_ = true; }

private:
    int chunks_;
    int sent_ = 0;
    bool stalled_ = false;
    QTcpSocket* socket_ = nullptr;
    QTimer timer_;
};

TEST_F(DownloaderTest, OnlyATransferWithoutProgressTimesOut)
{
    // 20 bytes, one every 40 ms: 800 ms in all, never 300 ms without progress.
    SlowServer steady(20, 40);
    Downloader d(&parent, true);
    d.setTransferTimeout(300);
    // Serves both halves of the test. The first must leave no message, so that the one compared at
    // the end belongs to the stalled transfer.
    DialogDriver driver;
    const QUrl url(QString("http://127.0.0.1:%1/steady.bin").arg(steady.serverPort()));
    const QStringList files = run(d, url, target.path());
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(updtest::readFile(files[0]), QByteArray(20, 'x'));
    EXPECT_TRUE(driver.texts.isEmpty());

    SlowServer stalled(20, 40);
    stalled.stall();
    Downloader late(&parent, true);
    late.setTransferTimeout(300);
    const QUrl url2(QString("http://127.0.0.1:%1/stalled.bin").arg(stalled.serverPort()));
    EXPECT_TRUE(run(late, url2, target.path()).isEmpty());
    // The report may come before the message is answered, so the text is waited for separately.
    ASSERT_TRUE(zqtest::waitOnGui([&] { return !driver.texts.isEmpty(); }, 5000));
    EXPECT_EQ(driver.texts, QStringList{kNetworkError});
    EXPECT_FALSE(QFile::exists(target.filePath("stalled.bin")));
}

// Sends a body in three parts, 300 ms apart (the client reports progress
// at most every 150 ms), and closes after the last.
class ThreePartServer : public QTcpServer {
public:
    explicit ThreePartServer(const QByteArray& body) : body_(body)
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            // The socket is captured by the handlers rather than kept in a member, and it is also
            // their context: if it is destroyed, the pending timers no longer call them.
            QTcpSocket* socket = nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                socket->readAll();
                // The division drops the remainder, so the last part takes all that is left: 40000
                // bytes go out as 13333, 13333 and 13334.
                const int third = body_.size() / 3;
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body_.size()) + "\r\n\r\n" +
                              body_.left(third));
                QTimer::singleShot(300, socket, [this, socket, third] { socket->write(body_.mid(third, third)); });
                QTimer::singleShot(600, socket, [this, socket, third] {
                    socket->write(body_.mid(2 * third));
                    // Closes only after the bytes still waiting have been written, so the last
                    // part is not cut off.
                    socket->disconnectFromHost();
                });
            });
        });
        listen(QHostAddress::LocalHost, 0);
    }

private:
    QByteArray body_;
};

// A shown progress dialog runs events inside each update, where the
// transfer's end may arrive: that end must leave no inactivity timer
// running, which once warned "Network error." after a finished download.
TEST_F(DownloaderTest, AFinishedDownloadLeavesNoTimeOutBehind)
{
    DialogDriver driver;
    // Whether the end arrives inside an update depends on timing, so one good run would prove
    // little.
    for (int i = 0; i < 3; ++i) {
        ThreePartServer server(QByteArray(40000, 'y'));
        Downloader d(&parent, true);
        QSignalSpy spy(&d, &Downloader::finished);
        // Started by hand instead of through run(), because the dialog has to be prepared after
        // the download has begun and before any event is handled.
        d.download(QUrl(QString("http://127.0.0.1:%1/done%2.bin").arg(server.serverPort()).arg(i)), target.path());
        QPointer<QProgressDialog> dlg = Downloader::progressDialog();
        ASSERT_TRUE(dlg);
        dlg->setMinimumDuration(0);  // shown at the first update, as a long download's is
        // Each update holds the window thread a moment, as a busy one does,
        // so that the transfer's end is waiting when the dialog runs events.
        QProgressBar* bar = dlg->findChild<QProgressBar*>();
        ASSERT_TRUE(bar);
        // The bar changes inside the dialog's setValue, before the dialog runs events. The pause
        // therefore falls exactly between the two and lets the rest of the transfer pile up.
        QObject::connect(bar, &QProgressBar::valueChanged, bar, [](int) { QThread::msleep(100); });
        ASSERT_TRUE(zqtest::waitOnGui([&] { return !spy.isEmpty(); }, 20000));
        ASSERT_EQ(spy.first().first().toStringList().size(), 1) << "run " << i;
        // Looks at timers owned directly by the downloader. One that is still active here would
        // fire later, when no transfer is left to time out.
        for (QTimer* timer : d.findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly))
            EXPECT_FALSE(timer->isActive()) << "run " << i;
    }
    EXPECT_TRUE(driver.texts.isEmpty()) << driver.texts.join("|").toStdString();
}

TEST_F(DownloaderTest, AFailedRequestWritesNothingAndWarns)
{
    LocalServer http;
    ASSERT_TRUE(http.startHttp(served.path()));
    DialogDriver driver;
    Downloader d(&parent, true);
    EXPECT_TRUE(run(d, QUrl(http.url("missing.zip")), target.path()).isEmpty());
    EXPECT_EQ(driver.texts, QStringList{kNetworkError});
    // The server's error page has a body as well; it must not end up in the folder as missing.zip.
    EXPECT_TRUE(QDir(target.path()).isEmpty());
}

TEST_F(DownloaderTest, AWriteErrorRemovesThePartialFile)
{
    // Written before the limit is set, which holds for the whole process and would stop this file
    // at 65536 bytes too.
    ASSERT_TRUE(updtest::writeFile(served.filePath("big.zip"), QByteArray(400000, 'b')));
    LocalServer http;
    ASSERT_TRUE(http.startHttp(served.path()));
    DialogDriver driver;
    Downloader d(&parent, true);

    // Files of this process may not grow past 64 KiB: writes fail with EFBIG.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // Only the soft limit is lowered. The hard one stays, since without it an ordinary process
    // could not raise the soft limit again.
    small.rlim_cur = 65536;
    // Going past the limit raises SIGXFSZ, which ends the process by default. Once it is ignored,
    // the write returns an error that the downloader can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const QStringList files = run(d, QUrl(http.url("big.zip")), target.path());
    // Both settings are put back before the checks, so that a failed check cannot leave the limit
    // in place for later tests.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(files.isEmpty());
    ASSERT_EQ(driver.texts.size(), 1);
    EXPECT_EQ(driver.texts[0], "Failed to write file (" + target.path() + "/big.zip).");
    EXPECT_EQ(driver.icons[0], QMessageBox::Critical);
    EXPECT_FALSE(QFile::exists(target.filePath("big.zip")));
}

TEST_F(DownloaderTest, AFullDiskSaysSoAndLeavesNoFile)
{
    QTemporaryDir mountPoint;
    // A real filesystem of 64 KiB; mounting needs root.
    const QByteArray where = QFile::encodeName(mountPoint.path());
    if (::mount("tmpfs", where.constData(), "tmpfs", 0, "size=64k,mode=0700") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(errno);
    // The destructor unmounts on every way out, including a failed assertion. It is declared after
    // mountPoint and so runs first, before the temporary folder is removed. MNT_DETACH works even
    // while a file there is still open.
    struct Unmount {
        QByteArray path;
        ~Unmount() { ::umount2(path.constData(), MNT_DETACH); }
    } unmount{where};
    // 400000 bytes do not fit into the 64 KiB mounted above, so the disk fills in the middle of
    // the transfer.
    ASSERT_TRUE(updtest::writeFile(served.filePath("big.zip"), QByteArray(400000, 'b')));
    {
        LocalServer http;
        ASSERT_TRUE(http.startHttp(served.path()));
        DialogDriver driver;
        Downloader d(&parent, true);
        EXPECT_TRUE(run(d, QUrl(http.url("big.zip")), mountPoint.path()).isEmpty());
        EXPECT_EQ(driver.texts, QStringList{"Disk is full."});
        EXPECT_FALSE(QFile::exists(mountPoint.filePath("big.zip")));
    }
}

TEST_F(DownloaderTest, AnExistingFileIsNumberedOrAskedAbout)
{
    const QByteArray body("new");
    ASSERT_TRUE(updtest::writeFile(served.filePath("notes.pdf"), body));
    ASSERT_TRUE(updtest::writeFile(target.filePath("notes.pdf"), "old"));
    LocalServer http;
    ASSERT_TRUE(http.startHttp(served.path()));

    Downloader numbered(&parent, true);
    numbered.setAutoNumber(true);
    // The number goes before the extension. The original stays in place with its old content,
    // which the loop below relies on.
    EXPECT_EQ(run(numbered, QUrl(http.url("notes.pdf")), target.path()), QStringList{target.filePath("notes1.pdf")});

    // Cancel has to come first: its check needs the old content, which Yes then replaces.
    for (auto answer : {QMessageBox::Cancel, QMessageBox::Yes}) {
        DialogDriver driver;
        driver.answer = [answer](const QString&) { return answer; };
        Downloader asked(&parent, true);
        const QStringList files = run(asked, QUrl(http.url("notes.pdf")), target.path());
        ASSERT_EQ(driver.texts.size(), 1);
        EXPECT_EQ(driver.texts[0], "notes.pdf already exists.\nDo you want to overwrite it?");
        if (answer == QMessageBox::Cancel) {
            EXPECT_TRUE(files.isEmpty());
            EXPECT_EQ(updtest::readFile(target.filePath("notes.pdf")), "old");
        } else {
            EXPECT_EQ(files, QStringList{target.filePath("notes.pdf")});
            EXPECT_EQ(updtest::readFile(target.filePath("notes.pdf")), body);
        }
    }
}

// The file a download replaces stays as it was until the download is whole;
// a target that is not a regular file (a FIFO nobody reads) is refused at
// once, with the reason, and stays as it was.
TEST_F(DownloaderTest, AFailedDownloadLeavesWhatItWouldReplace)
{
    ASSERT_TRUE(updtest::writeFile(target.filePath("big.zip"), "old"));
    {
        // Announces 300000 bytes and sends 100000, so the transfer breaks off after data has
        // already arrived.
        updtest::CannedServer server("HTTP/1.1 200 OK\r\nContent-Length: 300000\r\n\r\n" + QByteArray(100000, 'x'));
        DialogDriver driver;
        driver.answer = [](const QString&) { return QMessageBox::Yes; };
        Downloader d(&parent, true);
        EXPECT_TRUE(run(d, QUrl(server.url("big.zip")), target.path()).isEmpty());
        // The order matters: the user agrees to the replacement first, and the old file must still
        // survive the failure that follows.
        EXPECT_EQ(driver.texts, (QStringList{"big.zip already exists.\nDo you want to overwrite it?", kNetworkError}));
        EXPECT_EQ(updtest::readFile(target.filePath("big.zip")), "old");
        // Hidden and system entries are listed too, so a partial file left under another name
        // would be found.
        EXPECT_EQ(QDir(target.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{"big.zip"});
    }
    ASSERT_TRUE(QFile::remove(target.filePath("big.zip")));
    // Opening a FIFO for writing normally blocks until somebody reads from it, so a downloader
    // that simply opened its target would hang the window.
    ASSERT_EQ(::mkfifo(QFile::encodeName(target.filePath("big.zip")).constData(), 0600), 0);
    ASSERT_TRUE(updtest::writeFile(served.filePath("big.zip"), QByteArray(5000, 'b')));
    LocalServer http;
    ASSERT_TRUE(http.startHttp(served.path()));
    DialogDriver driver;
    driver.saveAs = [this] { return target.filePath("big.zip"); };
    Downloader d(&parent, true);
    EXPECT_TRUE(run(d, QUrl(http.url("big.zip")), target.path()).isEmpty());
    // The refusal is the only message: no question about overwriting comes with it.
    EXPECT_EQ(driver.texts, QStringList{"cannot write " + target.filePath("big.zip") + ": not a regular file"});
    struct stat st {};
    // lstat examines the entry itself without opening it, so it neither blocks nor follows a link.
    // The type shows that the FIFO was not replaced by a regular file.
    ASSERT_EQ(::lstat(QFile::encodeName(target.filePath("big.zip")).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(QDir(target.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"big.zip"});
}

// Answers that cannot be written as they are: each fails with its message,
// reports no file and leaves none.
TEST_F(DownloaderTest, AnAnswerOfTheWrongSizeLeavesNoFile)
{
    // 5368709120 is 5 GiB and does not fit into 32 bits, where it would turn into 1 GiB and pass
    // the limit. It is refused for the announced size, although just 100000 bytes are sent. The
    // redirect has a complete body of 5 bytes, which must not be saved as big.zip.
    const struct {
        const char* why;
        QByteArray response;
        const char* message;
    } cases[] = {
        {"more than 4 GiB declared, a short body",
         "HTTP/1.1 200 OK\r\nContent-Length: 5368709120\r\n\r\n" + QByteArray(100000, 'x'),
         "The file big.zip is larger than 4096 MB and is not downloaded."},
        {"a body shorter than declared",
         "HTTP/1.1 200 OK\r\nContent-Length: 300000\r\n\r\n" + QByteArray(100000, 'x'), kNetworkError},
        {"a redirect is not the file", "HTTP/1.1 302 Found\r\nLocation: /elsewhere\r\nContent-Length: 5\r\n\r\nmoved",
         kNetworkError},
    };
    for (const auto& c : cases) {
        // A new server for each case, since the response is fixed when the server is made.
        updtest::CannedServer server(c.response);
        DialogDriver driver;
        Downloader d(&parent, true);
        EXPECT_TRUE(run(d, QUrl(server.url("big.zip")), target.path()).isEmpty()) << c.why;
        EXPECT_EQ(driver.texts, QStringList{c.message}) << c.why;
        EXPECT_TRUE(QDir(target.path()).isEmpty()) << c.why;
    }
}

// A body that ends only because the connection closed may be cut short:
// what is to be installed is refused without a size; anything else is kept.
TEST_F(DownloaderTest, AnInstallerWithoutAnnouncedSizeIsRefused)
{
    const QByteArray body(50000, 'i');
    const char kNoSize[] = "The server did not tell the size of Tools.pkg, so it cannot be checked and is not "
                           "downloaded. Try again after a while.";
    const struct {
        const char* why;
        QByteArray head;
        bool install;
        const char* message;  // nullptr: downloaded
    } cases[] = {
        {"to install, no size", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", true, kNoSize},
        {"to install, chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nc350\r\n", true, kNoSize},
        {"to install, with its size", "HTTP/1.1 200 OK\r\nContent-Length: 50000\r\n\r\n", true, nullptr},
        {"only downloaded, no size", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", false, nullptr},
    };
    for (const auto& c : cases) {
        QByteArray response = c.head + body;
        // The head already opens a chunk of hexadecimal c350, which is 50000 and thus the length
        // of body. What is added here ends that chunk and sends the empty one that closes the
        // response, so the transfer itself is complete and still gives no total size.
        if (QByteArray(c.head).contains("chunked"))
            response += "\r\n0\r\n\r\n";
        updtest::CannedServer server(response);
        DialogDriver driver;
        // A folder for each case: a file kept by one must not upset the check for an empty folder
        // in another.
        QTemporaryDir folder;
        DownloadPrg step(&parent, server.url("Tools.pkg"), folder.path(), c.install);
        QSignalSpy spy(&step, &UpdateAction::finished);
        step.exec();
        ASSERT_TRUE(zqtest::waitOnGui([&] { return !spy.isEmpty(); }, 20000)) << c.why;
        // A null message marks the cases that have to succeed without any dialog.
        if (c.message) {
            EXPECT_FALSE(spy.first().first().toBool()) << c.why;
            EXPECT_EQ(driver.texts, QStringList{c.message}) << c.why;
            EXPECT_TRUE(QDir(folder.path()).isEmpty()) << c.why;
        } else {
            EXPECT_TRUE(spy.first().first().toBool()) << c.why;
            EXPECT_EQ(driver.texts, QStringList{}) << c.why;
            EXPECT_EQ(updtest::readFile(step.downloadedPath()), body) << c.why;
        }
    }
}

// Release notes go to a folder of their own that only the user may enter,
// as a file only the user may read, and are gone once the application
// quits; a link planted in the shared temporary folder is never followed.
TEST_F(DownloaderTest, ReleaseNotesArePrivateAndRemovedAtTheEnd)
{
    ASSERT_TRUE(updtest::writeFile(served.filePath("notes.pdf"), QByteArray(5000, 'p')));
    LocalServer http;
    ASSERT_TRUE(http.startHttp(served.path()));
    const QString shared = QDir::tempPath() + "/notes.pdf";
    // The link is planted only where nothing exists, so a user's own file is neither used nor
    // removed below. exists() follows links and is false for a dangling one, hence the separate
    // question. The link points to "victim", which does not exist yet: writing through it would
    // create that file.
    const bool planted = !QFileInfo::exists(shared) && !QFileInfo(shared).isSymLink() &&
                         QFile::link(target.filePath("victim"), shared);
    const QByteArray oldOpener = qgetenv("ZQ640_OPENER");
    // This program ends at once with success, so no viewer opens and no warning appears.
    qputenv("ZQ640_OPENER", "/bin/true");
    QStringList paths;
    // Two downloads of the same name show that the second does not replace the first, which a
    // viewer may still have open.
    for (int i = 0; i < 2; ++i) {
        DialogDriver driver;
        ShowPDF notes(&parent, http.url("notes.pdf"));
        QSignalSpy spy(&notes, &UpdateAction::finished);
        notes.exec();
        EXPECT_TRUE(zqtest::waitOnGui([&] { return !spy.isEmpty(); }, 20000));
        paths << notes.downloadedPath();
    }
    qputenv("ZQ640_OPENER", oldOpener);
    if (planted) {
        EXPECT_FALSE(QFileInfo::exists(target.filePath("victim"))) << "written through the planted link";
        // Removes the link itself, not what it points to.
        QFile::remove(shared);
    }
    ASSERT_EQ(paths.size(), 2);
    const QString folder = QFileInfo(paths[0]).absolutePath();
    EXPECT_EQ(folder, NS_DownloadPrg::releaseNotesFolderInUse());
    EXPECT_NE(folder, QDir::tempPath());
    EXPECT_EQ(QFileInfo(paths[1]).fileName(), "notes1.pdf") << "the second of the same name is numbered";
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    // The mask leaves out the bits for the file type. 0700 gives the owner full access to the
    // folder and everybody else none; the file below has 0600, as it need not be executable.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(QFile::encodeName(paths[0]).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(updtest::readFile(paths[0]), QByteArray(5000, 'p'));

    // Called by hand, because the application does not quit within the test. The paths are checked
    // before this call, since the files are gone after it.
    NS_DownloadPrg::removeReleaseNotes();
    EXPECT_FALSE(QFileInfo::exists(paths[0]));
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(DownloaderTest, AnEndlessBodyStopsAtTheLimitWithMemoryBounded)
{
    // Zeros without end, as fast as the connection takes them.
    LocalServer endless;
    // The response has no Content-Length, so the size cannot be refused in advance and the
    // downloader has to count what arrives. The script's loop ends with an OSError once the client
    // closes the connection.
    ASSERT_TRUE(endless.startScript(R"(
import http.server, sys
class H(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        self.send_response(200)
        self.end_headers()
        chunk = bytes(1 << 16)
        try:
            while True:
                self.wfile.write(chunk)
        except OSError:
            pass
    def log_message(self, *a):
        pass
http.server.HTTPServer(("127.0.0.1", int(sys.argv[1])), H).serve_forever()
)"));
    // 384 MiB, or 402653184 bytes; the message below gives it as 384 MB.
    constexpr qint64 kLimit = qint64(384) << 20;
    DialogDriver driver;
    Downloader d(&parent, true);
    d.setMaxSize(kLimit);
    // The most memory held at any moment of the transfer, beyond what was
    // held before it.
    const qint64 before = updtest::memoryInUse();
    qint64 most = before;
    // Fires in the window thread while the transfer's events run. It sees memory every 20 ms at
    // best, so a shorter peak can be missed.
    QTimer sample;
    QObject::connect(&sample, &QTimer::timeout, [&] { most = qMax(most, updtest::memoryInUse()); });
    sample.start(20);
    // The limit is reached only after 384 MiB have passed through, so this wait is far longer than
    // the usual 20 seconds.
    const QStringList files = run(d, QUrl(QString("http://127.0.0.1:%1/endless.bin").arg(endless.port())), target.path(), 180000);
    sample.stop();
    const qint64 grown = most - before;
    RecordProperty("memory_growth_mib", int(grown >> 20));
    EXPECT_TRUE(files.isEmpty());
    EXPECT_EQ(driver.texts, QStringList{"The file endless.bin is larger than 384 MB and is not downloaded."});
    EXPECT_TRUE(QDir(target.path()).isEmpty()) << "the partial file goes";
    // The body went to the file as it came: memory never held a fair part of it.
    EXPECT_LT(grown, kLimit / 8) << "memory grew by " << (grown >> 20) << " MiB";
}

// Needs no fixture: the name is worked out from the address alone, without a server or a window.
TEST(DownloaderNames, TheRemoteNameIsAPlainFileName)
{
    // The path is decoded before the name is taken, so %2F counts as a separator and
    // "x/../../y.zip" leaves "y.zip". A decoded backslash becomes "_". An empty name or ".." is
    // replaced by "download", as it would otherwise mean a folder. The query does not belong to
    // the name.
    const struct {
        const char* url;
        const char* name;
    } cases[] = {
        {"http://h/a/b/Tools.zip", "Tools.zip"},
        {"http://h/a/..", "download"},
        {"http://h/", "download"},
        {"http://h", "download"},
        {"http://h/a/%2E%2E", "download"},
        {"http://h/a/x%2F..%2F..%2Fy.zip", "y.zip"},
        {"http://h/a/x%5C..%5Cy.zip", "x_.._y.zip"},
        {"ftp://h/pub/fw.zip?x=1", "fw.zip"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Downloader::remoteFileName(QUrl(c.url)).toStdString(), c.name) << c.url;
}

}  // namespace
