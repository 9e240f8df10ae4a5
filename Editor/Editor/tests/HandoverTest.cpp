// The device hand-over from the application's side, with real processes: a
// main window on the staged library and a simulated ZQ640 of the test's own
// holds the device; another program (handover_high_peer) takes it, opens
// the port itself and gives it back. Also the acknowledge wait of the
// handler alone, and the mix chosen on opening ending in both the device
// and the library.
#include "AreaManager.h"
#include "ChildProcess.h"
#include "DevSimProcess.h"
#include "MainWindow.h"
#include "MySettings.h"
#include "MySwitchHandler.h"
#include "SetupData.h"
#include "StagedBundles.h"
#include "TestApp.h"
#include "Posix/HandoverFolder.h"
#include "Posix/NamedSemaphore.h"
#include "XJNames.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <functional>
#include <chrono>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef HANDOVER_PEER
#error "HANDOVER_PEER names the other program"
#endif

namespace {

using Clock = std::chrono::steady_clock;

long msSince(Clock::time_point t)
{
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

// --- the handler alone ---

struct Phases {
    std::atomic<int> last{0};
    std::function<void()> onRelease;
    static void callback(long phase, void* self)
    {
        auto* p = static_cast<Phases*>(self);
        p->last = static_cast<int>(phase);
        if (phase == CMySwitchHandler::kWillReleaseMutex && p->onRelease)
            p->onRelease();
    }
};

TEST(MySwitchHandler, GivingTheDeviceUpWaitsForTheWindowsAcknowledge)
{
    Phases phases;
    CMySwitchHandler handler(&Phases::callback, &phases);
    std::thread window;
    phases.onRelease = [&] {
        window = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            handler.acknowledge();
        });
    };
    const auto start = Clock::now();
    handler.WillReleaseMutex();
    const long waited = msSince(start);
    window.join();
    EXPECT_EQ(phases.last, CMySwitchHandler::kWillReleaseMutex);
    EXPECT_GE(waited, 280) << "it went on before the port was closed";
    EXPECT_LT(waited, static_cast<long>(CMySwitchHandler::kAcknowledgeTimeoutMs));

    handler.DidGetMutex();
    EXPECT_EQ(phases.last, CMySwitchHandler::kDidGetMutex);
    handler.DidReleaseMutex();
    EXPECT_EQ(phases.last, CMySwitchHandler::kDidReleaseMutex);
}

TEST(MySwitchHandler, AStaleAcknowledgeDoesNotCountAndTheWaitIsBounded)
{
    Phases phases;
    CMySwitchHandler handler(&Phases::callback, &phases);
    handler.acknowledge();  // left from an earlier hand-over
    const auto start = Clock::now();
    handler.WillReleaseMutex();
    const long waited = msSince(start);
    EXPECT_GE(waited, static_cast<long>(CMySwitchHandler::kAcknowledgeTimeoutMs) - 50);
    EXPECT_LT(waited, static_cast<long>(CMySwitchHandler::kAcknowledgeTimeoutMs) + 1000);
}

TEST(MySwitchHandler, StoppingTheHandOverEndsTheWait)
{
    Phases phases;
    CMySwitchHandler handler(&Phases::callback, &phases);
    std::atomic<long> waited{-1};
    std::thread handOver([&] {
        const auto start = Clock::now();
        handler.WillReleaseMutex();
        waited = msSince(start);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    handler.Term();
    handOver.join();
    EXPECT_GE(waited, 150);
    EXPECT_LT(waited, 1000);
}

// --- the whole application side against another process ---

class HandoverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zqtest::ensureApp();
        MySettings().clear();
        sim = std::make_unique<devsim::DevSimProcess>();
        ASSERT_TRUE(sim->running());
        ASSERT_TRUE(devsim::loadBundleAt(devsim::stagedLibraryBundlePath()));
    }
    void TearDown() override
    {
        if (peer.state() != QProcess::NotRunning) {
            peer.kill();
            peer.waitForFinished(5000);
        }
        window.reset();
        sim.reset();
    }
    void start()
    {
        window = std::make_unique<MainWindow>();
        ASSERT_TRUE(doc()->isBound()) << doc()->bindErrorText().toStdString();
    }
    SetupData* doc() const { return window->areaManager()->doc(); }
    bool portOpen() const { return doc()->memApi()->IsOpenPort() == 0; }
    uint32_t libraryValue(uint16_t id, uint16_t ch) const
    {
        uint32_t v = 0xDEADBEEF;
        doc()->memApi()->GetPrm(id, ch, &v, 0);
        return v;
    }
    // Waits for the application to hold the device with the port open.
    void waitUntilHeld()
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return portOpen() && !window->isDeviceLost(); }, 10000));
    }
    void startPeer(int holdMs, const QString& envFolder = QString())
    {
        peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!envFolder.isEmpty()) {
            env.insert("HOME", envFolder);
            env.insert("XDG_RUNTIME_DIR", envFolder);
        }
        peer.setProcessEnvironment(env);
        peer.start(HANDOVER_PEER, {QString::number(holdMs)});
        ASSERT_TRUE(peer.waitForStarted(5000));
    }
    // The peer's next line; empty when none came in time.
    QString peerLine(int timeoutMs = 8000)
    {
        if (!QTest::qWaitFor([&] { return peer.canReadLine() || peer.state() == QProcess::NotRunning; }, timeoutMs))
            return QString();
        return QString::fromUtf8(peer.readLine()).trimmed();
    }
    QMessageBox* cannotUseBox() const
    {
        for (QMessageBox* box : window->findChildren<QMessageBox*>())
            if (box->text() == "Cannot use USB port; it is being used by another application.")
                return box;
        return nullptr;
    }

    std::unique_ptr<devsim::DevSimProcess> sim;
    std::unique_ptr<MainWindow> window;
    zqtest::ChildProcess peer;
};

TEST_F(HandoverTest, AnotherProgramGetsThePortOnlyAfterTheApplicationClosedIt)
{
    start();
    window->init(QString());
    waitUntilHeld();
    EXPECT_EQ(sim->status()["identification"], "EDITOR\\n1.0.4");

    startPeer(6000);
    EXPECT_EQ(peerLine(), "begin 0");
    EXPECT_EQ(peerLine(), "open 0") << "the application still held the port when the device was handed over";
    EXPECT_FALSE(portOpen());
    EXPECT_TRUE(window->isDeviceLost());
    EXPECT_TRUE(doc()->isPortLost());
    EXPECT_EQ(cannotUseBox(), nullptr) << "the message waits 4 s";

    // Due after 4 s; a loaded machine may run the timer late.
    ASSERT_TRUE(zqtest::waitOnGui([&] { return cannotUseBox() != nullptr; }, 15000));
    QMessageBox* box = cannotUseBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->windowTitle(), "mixDeck ZQ640");
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    EXPECT_EQ(box->standardButtons(), QMessageBox::Yes);
    EXPECT_TRUE(box->isModal());

    // Given back: the message goes and the port opens again.
    EXPECT_EQ(peerLine(), "closed");
    ASSERT_TRUE(QTest::qWaitFor([&] { return portOpen() && !window->isDeviceLost(); }, 5000));
    EXPECT_EQ(cannotUseBox(), nullptr);
    EXPECT_FALSE(doc()->isPortLost());
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.state() == QProcess::NotRunning; }, 30000));
    EXPECT_EQ(peer.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(peer.exitCode(), 0);
}

TEST_F(HandoverTest, ADeviceBackWithinFourSecondsShowsNoMessage)
{
    // The application tells the user 4 s after it lost the device.
    constexpr long kMessageDelayMs = 4000;
    start();
    window->init(QString());
    waitUntilHeld();
    // The other program holds the port for 0.5 s; on a loaded machine its
    // start and exit may still keep the device away for more than 4 s, as
    // the application measures it from the loss to the return. Such a
    // round proves nothing and is tried again once its message has come
    // and gone. A round that stalls fails at once, and no round starts
    // late: rounds that ran into the test's time limit would end it with
    // no word of where they stood.
    long away = -1;
    QElapsedTimer all;
    all.start();
    for (int round = 0; round < 3 && all.elapsed() < 90000 && (away < 0 || away >= kMessageDelayMs - 300); ++round) {
        startPeer(500);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->isDeviceLost(); }, 30000)) << "the device was not taken";
        QElapsedTimer lost;
        lost.start();
        ASSERT_EQ(peerLine(30000), "begin 0");
        ASSERT_EQ(peerLine(30000), "open 0");
        ASSERT_TRUE(QTest::qWaitFor([&] { return portOpen() && !window->isDeviceLost(); }, 30000))
            << "the device did not come back";
        away = static_cast<long>(lost.elapsed());
        ASSERT_TRUE(QTest::qWaitFor([&] { return peer.state() == QProcess::NotRunning; }, 30000));
        if (away >= kMessageDelayMs - 300)
            QTest::qWait(static_cast<int>(kMessageDelayMs) + 300);
    }
    ASSERT_LT(away, kMessageDelayMs - 300) << "the device never came back within 4 s";
    QTest::qWait(static_cast<int>(kMessageDelayMs) + 300);
    EXPECT_EQ(cannotUseBox(), nullptr) << "the device was away " << away << " ms";
    EXPECT_TRUE(portOpen());
}

TEST_F(HandoverTest, TheMessageCountsFromTheLatestLossNotAnEarlierOne)
{
    // Lost, back after 2 s and lost again: the first loss's 4 s end while
    // the second period is 2 s old, too soon for the message.
    start();
    window->init(QString());
    waitUntilHeld();
    const auto post = [&](QEvent::Type type) {
        QEvent event(type);
        QCoreApplication::sendEvent(window.get(), &event);
    };
    long checkedAt = -1;
    // A round in which the GUI thread ran too late to look in time proves
    // nothing and is tried again.
    for (int round = 0; round < 3 && (checkedAt < 0 || checkedAt >= 3800); ++round) {
        post(MainWindow::kDeviceNotGranted);
        QElapsedTimer firstLoss;
        firstLoss.start();
        QTest::qWait(2000);
        post(MainWindow::kDeviceGranted);
        post(MainWindow::kDeviceNotGranted);
        QElapsedTimer secondLoss;
        secondLoss.start();
        QTest::qWait(static_cast<int>(std::max<qint64>(0, 4500 - firstLoss.elapsed())));
        const bool shown = cannotUseBox() != nullptr;
        checkedAt = static_cast<long>(secondLoss.elapsed());
        if (checkedAt < 3800) {
            EXPECT_FALSE(shown) << "the message showed " << checkedAt << " ms after the device was lost again";
        }
        ASSERT_TRUE(zqtest::waitOnGui([&] { return cannotUseBox() != nullptr; }, 15000))
            << "no message for the second loss";
        post(MainWindow::kDeviceGranted);
        EXPECT_EQ(cannotUseBox(), nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return portOpen() && !window->isDeviceLost(); }, 10000));
    }
    EXPECT_LT(checkedAt, 3800) << "the GUI thread never looked in time";
}

TEST_F(HandoverTest, TheMixChosenOnOpeningEndsInTheDeviceAndTheLibrary)
{
    // The device's own patches and a fader level, as its dump will carry them.
    ASSERT_TRUE(sim->ctl("set 71 0 1").ok);
    ASSERT_TRUE(sim->ctl("set 70 0 1").ok);
    ASSERT_TRUE(sim->ctl("set 16 3 77").ok);  // mix 1 level of input 4
    start();
    doc()->setOutputChannel(2);
    window->init(QString());
    waitUntilHeld();
    auto settled = [&] {
        return sim->get(71, 0) == 2 && sim->get(70, 0) == 2 && libraryValue(71, 0) == 2 &&
               libraryValue(70, 0) == 2 && libraryValue(16, 3) == 77;
    };
    ASSERT_TRUE(QTest::qWaitFor(settled, 5000))
        << "device " << sim->get(71, 0) << "/" << sim->get(70, 0) << ", library " << libraryValue(71, 0) << "/"
        << libraryValue(70, 0) << ", level " << libraryValue(16, 3);
    EXPECT_GE(std::stoi(sim->status()["dumps-sent"]), 1);
    QTest::qWait(600);  // nothing later puts the old patches back
    EXPECT_TRUE(settled());
}

// Another local user planted the names the hand-over's objects once had in
// /dev/shm (root makes them here and gives them away), and the other
// program runs with other runtime and home folders in its environment: it
// still takes the device from the application, and when it is killed
// holding it, the application has it back at once.
TEST_F(HandoverTest, TheDeviceComesBackAtOnceFromAProgramKilledHoldingItWhateverAnotherUserPlanted)
{
    std::vector<std::string> planted;
    if (geteuid() == 0) {
        const std::string user = ".u" + std::to_string(geteuid());
        for (const std::string& name : {XJNames::HandoverMutex(), XJNames::HandoverEvent(),
                                        XJNames::AcknowledgeEvent(), XJNames::CrashMarkGuard()}) {
            for (const std::string& form : {name + user, name + user + ".0123456789abcdef0123456789abcdef"}) {
                sem_t* s = sem_open(form.c_str(), O_CREAT | O_EXCL, 0600, 0);
                ASSERT_NE(s, SEM_FAILED) << form;
                sem_close(s);
                const std::string path = "/dev/shm/sem." + form.substr(form.find_first_not_of('/'));
                planted.push_back(path);
                ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
                ASSERT_EQ(chmod(path.c_str(), 0666), 0);
            }
        }
    }
    char made[] = "/tmp/zqtest-env-XXXXXX";
    ASSERT_NE(mkdtemp(made), nullptr);
    start();
    window->init(QString());
    waitUntilHeld();

    startPeer(60000, QString::fromUtf8(made));
    EXPECT_EQ(peerLine(), "begin 0");
    EXPECT_EQ(peerLine(), "open 0") << "the application still held the port when the device was handed over";
    EXPECT_TRUE(window->isDeviceLost()) << "both programs hold the device";
    EXPECT_FALSE(portOpen());

    peer.kill();
    ASSERT_TRUE(peer.waitForFinished(5000));
    QElapsedTimer back;
    back.start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return portOpen() && !window->isDeviceLost(); }, 10000))
        << "the device never came back";
    EXPECT_LT(back.elapsed(), 3000) << "the device came back late";

    for (const std::string& path : planted) {
        struct stat st {};
        EXPECT_EQ(lstat(path.c_str(), &st), 0) << path << " is left alone";
        EXPECT_EQ(st.st_uid, 65534u) << path;
        unlink(path.c_str());
    }
    rmdir(made);
}

// Whatever lies in the hand-over's folder under the mutex's name and is not
// a semaphore file of the user's own, the application never takes the
// device on it: its port stays closed, and it says why.
TEST_F(HandoverTest, AHandoverMutexThatCannotBeUsedNeverGivesTheApplicationTheDevice)
{
    const std::string path = XJFolder::Path() + "/" + XJSemaphoreFile(XJNames::HandoverMutex().c_str());
    ASSERT_FALSE(XJFolder::Path().empty());
    struct Case {
        const char* what;
        std::function<bool()> plant;
    };
    // A free semaphore in a file: used, it would give the device at once.
    const auto freeSemaphore = [](const std::string& file) {
        const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        if (fd < 0)
            return false;
        bool ok = ftruncate(fd, sizeof(sem_t)) == 0;
        void* p = ok ? mmap(nullptr, sizeof(sem_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
        ok = p != MAP_FAILED && sem_init(static_cast<sem_t*>(p), 1, 1) == 0;
        if (p != MAP_FAILED)
            munmap(p, sizeof(sem_t));
        close(fd);
        return ok;
    };
    const std::string target = path + ".target";
    const Case cases[] = {
        {"another user's free semaphore",
         [&] {
             return freeSemaphore(path) &&
                    (geteuid() != 0 ? chmod(path.c_str(), 0666) == 0
                                    : chown(path.c_str(), 65534, 65534) == 0 && chmod(path.c_str(), 0666) == 0);
         }},
        {"a link to a free semaphore of the user's own",
         [&] { return freeSemaphore(target) && symlink(target.c_str(), path.c_str()) == 0; }},
        {"a folder", [&] { return mkdir(path.c_str(), 0700) == 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        unlink(path.c_str());
        rmdir(path.c_str());
        ASSERT_TRUE(c.plant());
        testing::internal::CaptureStderr();
        start();
        window->init(QString());
        QTest::qWait(1500);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(portOpen()) << "the application took the device without the hand-over";
        EXPECT_TRUE(window->isDeviceLost());
        EXPECT_NE(said.find(XJNames::HandoverMutex()), std::string::npos) << said;
        window.reset();
        unlink(path.c_str());
        rmdir(path.c_str());
        unlink(target.c_str());
    }
}

}  // namespace
