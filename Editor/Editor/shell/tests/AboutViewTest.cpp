// The about page: version texts packed into the update check's words, the
// installed versions read from their stand-ins, the firmware rows and their
// time-out, the credits overlay, an update run against a local server, and
// closing while the device reports versions.
#include "AboutView.h"
#include "ConfirmUpdate.h"
#include "EasterEgg.h"
#include "IgnoreMouseWidget.h"
#include "InstalledVersions.h"
#include "PageFixture.h"
#include "TestDirs.h"
#include "ToggleButtonController.h"
#include "VersionWords.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

using zqtest::FakeMemAPI;

TEST(VersionWords, TextsPackOneNumberPerByteFromTheTop)
{
    struct Case {
        const char* text;
        bool firmware;
        quint32 word;
    };
    const Case cases[] = {
        {"V1.02", true, 0x01020000},       {"V2.10", true, 0x020A0000},
        {"V1.00", true, 0x01000000},       {"V1.2b", true, 0x01020000},   // a letter ends a number
        {"Boot,V1.02", true, 0x01020000},  {"MAIN V3.4", true, 0x03040000},
        {"Boot,1.02", true, 0x00020000},   {"", true, 0},                 // no "V": the whole text
        {"V9.300", true, 0x092C0000},      {"1.0.4", false, 0x01000400},  // 300 stays in its byte
        {"2.1.3", false, 0x02010300},      {"1.2", false, 0x01020000},    // no third number: 0
        {"1", false, 0x01000000},          {"10.20.30.40", false, 0x0A141E00},
        {"x.y.z", false, 0},               {"", false, 0},
        {"256.1.1", false, 0x00010100},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        const quint32 word =
            c.firmware ? NS_VersionWords::packFirmwareVersion(text) : NS_VersionWords::packVersion(text, 3);
        EXPECT_EQ(word, c.word) << c.text << (c.firmware ? " (firmware)" : "");
    }
}

// ASSERT_TRUE returns from the function it stands in, which is why this one is void. A failed open
// is recorded, but the calling test carries on.
void writeText(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// The keys before CFBundleShortVersionString make sure that the reader finds the version by its
// key and does not take the first string or number it meets.
const QByteArray kReceipt =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\"><dict>\n"
    "  <key>CFBundleIdentifier</key><string>com.korvane.zq640.apps</string>\n"
    "  <key>IFMajorVersion</key><integer>1</integer>\n"
    "  <key>CFBundleShortVersionString</key><string>1.0.4</string>\n"
    "</dict></plist>\n";

// Receipts and the driver's preferences in folders of the test's own.
class InstalledVersionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zqtest::ensureApp();
        setenv("ZQ640_RECEIPTS_DIR", (dir / "receipts").c_str(), 1);
        // setPath() affects QSettings objects created after it, so it has to run before
        // installDriver() and before the versions are read.
        QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, QString::fromStdString(dir / "etc"));
    }
    void TearDown() override { unsetenv("ZQ640_RECEIPTS_DIR"); }
    void installDriver(const QString& version)
    {
        // The local QSettings writes its value out when it is destroyed at the end of this
        // function, so the preferences are on disk before the reader opens them.
        QSettings driver(QSettings::NativeFormat, QSettings::SystemScope, "Korvane", "KorvaneOstrelUSBDriver");
        driver.setValue("version", version);
    }
    void installApplications(const QByteArray& receipt)
    {
        writeText(NS_InstalledVersions::applicationReceiptPath(), receipt);
    }
    TempDir dir;
};

TEST_F(InstalledVersionsTest, NothingInstalledReadsEmpty)
{
    EXPECT_TRUE(NS_InstalledVersions::driverVersionText().isEmpty());
    EXPECT_TRUE(NS_InstalledVersions::applicationVersionText().isEmpty());
    // A missing driver gives an empty text, which packs to 0, the lowest version word.
    EXPECT_EQ(NS_VersionWords::packVersion(NS_InstalledVersions::driverVersionText(), 3), 0u);
}

TEST_F(InstalledVersionsTest, TheDriverPreferencesAndTheReceiptGiveTheirVersions)
{
    installDriver("2.1.3");
    installApplications(kReceipt);
    EXPECT_EQ(NS_InstalledVersions::applicationReceiptPath(),
              QString::fromStdString(dir / "receipts/Ostrel ZQ640 Applications.pkg/Contents/info.plist"));
    EXPECT_EQ(NS_InstalledVersions::driverVersionText(), "2.1.3");
    EXPECT_EQ(NS_InstalledVersions::applicationVersionText(), "1.0.4");
}

TEST_F(InstalledVersionsTest, AReceiptWithoutAStringVersionReadsEmpty)
{
    // Four ways to have no usable version: the right key with an integer, a string under another
    // key, text that is not XML, and an empty file.
    const QByteArray broken[] = {
        "<plist><dict><key>CFBundleShortVersionString</key><integer>1</integer></dict></plist>",
        "<plist><dict><key>CFBundleVersion</key><string>1.0.4</string></dict></plist>",
        "not a property list",
        "",
    };
    for (const QByteArray& receipt : broken) {
        // Writing truncates the file, so each round replaces the receipt of the round before.
        installApplications(receipt);
        EXPECT_TRUE(NS_InstalledVersions::applicationVersionText().isEmpty()) << receipt.constData();
    }
}

// Version strings as the library passes them to status observers.
struct VersionReport {
    // Owns the characters that `texts` points to. The object must therefore outlive each report
    // made with it and must not be copied, since a copy's pointers would still lead into the first
    // object.
    std::u16string text[3];
    const uint16_t* texts[3] = {nullptr, nullptr, nullptr};
    VersionReport(const char16_t* boot, const char16_t* main, const char16_t* sub)
    {
        const char16_t* in[3] = {boot, main, sub};
        for (int i = 0; i < 3; ++i) {
            // A null argument stays a null pointer, which is how a test leaves a string out of the
            // report.
            if (!in[i])
                continue;
            text[i] = in[i];
            texts[i] = reinterpret_cast<const uint16_t*>(text[i].c_str());
        }
    }
};

class AboutViewTest : public zqtest::PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        setenv("ZQ640_RECEIPTS_DIR", (dir / "receipts").c_str(), 1);
        QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, QString::fromStdString(dir / "etc"));
    }
    void TearDown() override
    {
        // The page goes first, while the document and the memory interface it was built on still
        // exist; the base class clears up last.
        about.reset();
        unsetenv("ZQ640_RECEIPTS_DIR");
        unsetenv("ZQ640_UPDATE_HOST");
        PageTest::TearDown();
    }
    AboutView* make()
    {
        about = std::make_unique<AboutView>(page.get(), doc.get(), nullptr);
        // The version request goes 1 ms after building, however late that is.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !mem.commands().empty(); }, 10000));
        return about.get();
    }
    void report(const VersionReport& r)
    {
        // The size is that of the pointer array, not of the strings: three pointers, so 24 bytes
        // on a 64-bit system.
        mem.pushStatus(IStatusObserver::STATUS_VERSION, r.texts, sizeof r.texts);
        // Runs the events that the report queued, so the rows are up to date when the test reads
        // them.
        zqtest::processPosted();
    }
    // Joins both labels so that one comparison checks a whole row; a row with two empty labels
    // reads "|".
    QString row(int r) const
    {
        return about->versionName(r)->text() + "|" + about->versionValue(r)->text();
    }

    std::unique_ptr<AboutView> about;
    TempDir dir;
};

TEST_F(AboutViewTest, ItAsksForTheVersionsAndShowsThem)
{
    make();
    // Exactly one command shows that building the page asks once and does not repeat the request.
    ASSERT_EQ(mem.commands().size(), 1u);
    EXPECT_EQ(mem.commands()[0].first, IModelService::XJ_REQUEST_VERSION);
    EXPECT_EQ(mem.statusObserverCount(), 1);
    EXPECT_EQ(about->nameLabel()->text(), "mixDeck ZQ640 V1.0.4");
    EXPECT_FALSE(about->updateButton()->isEnabled()) << "until the versions arrive";
    EXPECT_TRUE(about->timeOutTimer()->isActive());

    report(VersionReport(u"V1.00", u"V1.02", u"V1.00"));
    EXPECT_EQ(row(0), "Boot|V1.00");
    EXPECT_EQ(row(1), "Main|V1.02");
    EXPECT_EQ(row(2), "Sub|V1.00");
    EXPECT_TRUE(about->updateButton()->isEnabled());
    // The answer has to stop the timer, or the time-out would later replace versions that did
    // arrive.
    EXPECT_FALSE(about->timeOutTimer()->isActive());
}

TEST_F(AboutViewTest, RowsFollowTheStringsThatCame)
{
    make();
    report(VersionReport(nullptr, u"V2.00", u"V2.01"));
    EXPECT_EQ(row(0), "Main|V2.00") << "without a boot string the others move up";
    EXPECT_EQ(row(1), "Sub|V2.01");
    EXPECT_EQ(row(2), "|");

    // A device text with a comma of its own gives three parts: the row stays.
    report(VersionReport(u"V1,00", u"V3.00", u"V3.01"));
    // The row keeps what the report before left in it, and it still counts as used: "Main" goes to
    // row 1 and "Sub" to row 2 instead of moving up.
    EXPECT_EQ(row(0), "Main|V2.00");
    EXPECT_EQ(row(1), "Main|V3.00");
    EXPECT_EQ(row(2), "Sub|V3.01");
}

TEST_F(AboutViewTest, WithoutAnAnswerTheRowsSayItCannotBeHad)
{
    make();
    // Waits for the real time-out and allows ten seconds more, so a slow machine does not fail the
    // test.
    ASSERT_TRUE(zqtest::waitOnGui([&] { return row(0) == "Boot|cannot get version."; },
                                  NS_AboutView::kVersionTimeoutMs + 10000));
    EXPECT_EQ(row(1), "Main|cannot get version.");
    EXPECT_EQ(row(2), "Sub|cannot get version.");
    EXPECT_FALSE(about->updateButton()->isEnabled());

    // The next connection's answer replaces the text.
    report(VersionReport(u"V1.00", u"V1.02", u"V1.00"));
    EXPECT_EQ(row(1), "Main|V1.02");
    EXPECT_TRUE(about->updateButton()->isEnabled());
}

TEST(AboutViewWithoutService, NothingIsAskedAndNothingRegistered)
{
    zqtest::ensureApp();
    zqtest::NoServiceMemAPI mem;
    SetupData doc(nullptr, static_cast<IZQMemAPI*>(&mem));
    // The block inside ends the about page before this parent widget, and before the reference
    // count is checked.
    QWidget page;
    {
        AboutView about(&page, &doc, nullptr);
        // The request would go 1 ms after building, so after 20 ms of event handling it would have
        // shown up.
        QTest::qWait(20);
        EXPECT_TRUE(mem.commands().empty());
        EXPECT_EQ(mem.statusObserverCount(), 0);
        EXPECT_FALSE(about.updateButton()->isEnabled());
        EXPECT_TRUE(about.versionValue(0)->text().isEmpty());
    }
    // A count above 2 would mean that the page kept a reference after its end.
    EXPECT_EQ(mem.refCount(), 2) << "the document's reference and the test's";
}

TEST_F(AboutViewTest, TheHotSpotShowsTheCreditsAndAnyPressHidesThem)
{
    make();
    // A press outside the hot spot comes first, to show that the credits do not open for just any
    // press.
    zqtest::click(about.get(), QPoint(500, 300));
    EXPECT_EQ(about->creditsOverlay(), nullptr);
    zqtest::click(about.get(), QPoint(870, 400));
    ASSERT_NE(about->creditsOverlay(), nullptr);
    EasterEgg* egg = about->creditsOverlay();
    EXPECT_EQ(egg->geometry(), QRect(300, 100, 300, 250));
    EXPECT_EQ(egg->lines().size(), 15);
    const int before = egg->tick();
    // Compares with the tick read before instead of a fixed number, since the timer may already
    // have run several times.
    EXPECT_TRUE(zqtest::waitOnGui([&] { return egg->tick() != before; }, 10000)) << "it fades on its timer";

    // This point lies outside the overlay's rectangle (x 300 to 599, y 100 to 349), so hiding does
    // not depend on hitting the overlay.
    zqtest::click(about.get(), QPoint(870, 400));
    EXPECT_EQ(about->creditsOverlay(), nullptr) << "even a press in the hot spot hides it first";
}

TEST(EasterEggLines, EachLineFadesInHoldsAndFadesOut)
{
    // The last value is the line's first tick. The checks sit on both sides of each change, where
    // an error of one tick would show.
    Egg line{"x", 0, 10};
    EXPECT_EQ(line.alphaAt(9), 0);
    EXPECT_EQ(line.alphaAt(10), 0);
    // Half of 255 is 127.5, and integer arithmetic cuts it to 127.
    EXPECT_EQ(line.alphaAt(10 + Egg::kFadeTicks / 2), 127);
    EXPECT_EQ(line.alphaAt(10 + Egg::kFadeTicks), 255);
    EXPECT_EQ(line.alphaAt(10 + Egg::kFadeTicks + Egg::kHoldTicks - 1), 255);
    // One tick before the end a single fade step is left, and the next tick is fully transparent.
    EXPECT_EQ(line.alphaAt(10 + Egg::kLifeTicks - 1), 255 / Egg::kFadeTicks);
    EXPECT_EQ(line.alphaAt(10 + Egg::kLifeTicks), 0);
}

// Serves one HTTP answer to every request.
class DescriptionServer : public QTcpServer {
public:
    explicit DescriptionServer(const QByteArray& body)
    {
        connect(this, &QTcpServer::newConnection, [this, body] {
            // One newConnection signal may stand for several waiting connections, so the loop
            // takes them until none is left.
            while (QTcpSocket* socket = nextPendingConnection()) {
                // With the socket as context object, the connection ends when the socket is
                // destroyed.
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, body] {
                    // Each readyRead is recorded as one request, so the count checked later relies
                    // on the short GET arriving in one piece.
                    requests.append(socket->readAll());
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " +
                                  QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                    // Closes after the written answer has been sent, as the "Connection: close"
                    // header announces.
                    socket->disconnectFromHost();
                });
            }
        });
        // Port 0 lets the system choose a free port, and the test reads the number back with
        // serverPort().
        listen(QHostAddress::LocalHost, 0);
    }
    QList<QByteArray> requests;
};

TEST_F(AboutViewTest, AnUpdateRunBlocksThePageAndHandsTheInstalledVersionsOn)
{
    QSettings(QSettings::NativeFormat, QSettings::SystemScope, "Korvane", "KorvaneOstrelUSBDriver")
        .setValue("version", "2.1.3");
    writeText(NS_InstalledVersions::applicationReceiptPath(), kReceipt);
    DescriptionServer server("<ZQ640/>");
    ASSERT_TRUE(server.isListening());
    // Set before the click, so that the run started by it already finds the local address.
    setenv("ZQ640_UPDATE_HOST", ("127.0.0.1:" + std::to_string(server.serverPort())).c_str(), 1);
    zqtest::MessageBoxWatcher boxes(QMessageBox::Ok);  // "Your software is the latest version."

    make();
    report(VersionReport(u"V1.00", u"V1.02", u"V2.10"));
    zqtest::click(about->updateButton(), about->updateButton()->rect().center());

    // The server runs on this same thread and cannot answer before qWaitFor() below handles
    // events. The blocked state can therefore be checked here without a race.
    EXPECT_TRUE(doc->isBlindEnabled());
    EXPECT_TRUE(doc->isUpdateApp());
    EXPECT_FALSE(about->clickBlocker()->isHidden());
    EXPECT_TRUE(about->updater()->isPending());
    // Order of the words: boot, main, sub, driver, applications. The sub text "V2.10" gives
    // 0x020A0000, since 10 is 0x0A.
    const UpdateXmlReader::VERSIONS& v = about->updater()->installedVersions();
    EXPECT_EQ(v.version[0], 0x01000000u);
    EXPECT_EQ(v.version[1], 0x01020000u);
    EXPECT_EQ(v.version[2], 0x020A0000u);
    EXPECT_EQ(v.version[3], 0x02010300u) << "the driver";
    EXPECT_EQ(v.version[4], 0x01000400u) << "the application package";

    ASSERT_TRUE(QTest::qWaitFor([&] { return !about->updater()->isPending(); }, 10000));
    // Lets work queued at the end of the run finish before the page's state is checked.
    zqtest::processPosted();
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_TRUE(server.requests[0].startsWith("GET /shared/xml/ZQ640.xml HTTP/1.1")) << server.requests[0].data();
    EXPECT_EQ(about->updater()->description(), "<ZQ640/>");
    EXPECT_FALSE(doc->isBlindEnabled());
    EXPECT_FALSE(doc->isUpdateApp());
    EXPECT_TRUE(about->clickBlocker()->isHidden());
    EXPECT_FALSE(about->updateButton()->isOn());
}

TEST_F(AboutViewTest, AnUnreachableServerEndsTheRunAndALostPortKeepsTheBlind)
{
    // A port nobody listens on.
    QTcpServer closed;
    // Listening briefly makes the system hand out a free port number; after close() a connection
    // to it is refused.
    closed.listen(QHostAddress::LocalHost, 0);
    const quint16 port = closed.serverPort();
    closed.close();
    setenv("ZQ640_UPDATE_HOST", ("127.0.0.1:" + std::to_string(port)).c_str(), 1);
    zqtest::MessageBoxWatcher boxes(QMessageBox::Ok);  // the connection warning

    make();
    report(VersionReport(u"V1.00", u"V1.02", u"V1.00"));
    // Set before the run starts, so that its end finds the port lost. This is the one difference
    // in state that keeps the blind on, which the run above released.
    doc->setPortLost(true);
    about->slotUpdateButtonClicked(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !about->updater()->isPending(); }, 10000));
    zqtest::processPosted();
    EXPECT_FALSE(doc->isUpdateApp());
    EXPECT_TRUE(doc->isBlindEnabled()) << "another program holds the device";
    EXPECT_TRUE(about->clickBlocker()->isHidden());
    EXPECT_TRUE(about->updater()->description().isEmpty());
}

TEST_F(AboutViewTest, ClosingWhileTheDeviceReportsVersionsNeitherHangsNorCrashes)
{
    // Ends the program when closing hangs: the report holds the library's
    // lock and waits for the page's, while closing would hold the page's
    // and wait for the library's.
    std::atomic<bool> done{false};
    // 600 steps of 50 ms give all the rounds together about 30 seconds. Polling `done` lets the
    // thread end soon after the test does.
    std::thread watchdog([&done] {
        for (int i = 0; i < 600 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!done) {
            std::fprintf(stderr, "closing the about page hung\n");
            // _Exit() ends the process without running destructors, which could block on the same
            // locks.
            std::_Exit(1);
        }
    });
    // Made once, outside the loop, so that the strings outlive each device thread that reads them.
    VersionReport r(u"V1.00", u"V1.02", u"V1.00");
    for (int round = 0; round < 40; ++round) {
        make();
        std::atomic<bool> stop{false};
        // Plays the device: reports come without a pause from a second thread, so that some are
        // under way when the page closes.
        std::thread device([&] {
            while (!stop)
                mem.pushStatus(IStatusObserver::STATUS_VERSION, r.texts, sizeof r.texts);
        });
        // Gives the thread time to start reporting before the page is closed.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // The page has to go while reports are still coming. Setting `stop` first would take away
        // the overlap that this test is about.
        about.reset();
        stop = true;
        device.join();
        // The thread has been joined, so the count is steady; 0 shows that the page took its
        // observer back.
        ASSERT_EQ(mem.statusObserverCount(), 0);
        // Events queued by the last reports are handled after the page is gone, and they must not
        // reach it.
        zqtest::processPosted();
    }
    done = true;
    watchdog.join();
}

}  // namespace
