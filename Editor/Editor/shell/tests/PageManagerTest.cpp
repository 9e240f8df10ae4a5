// The page manager on the recording memory: the commands that open the
// port, the mix written again after the device's dump, the covers for a
// failed open and for a device that is gone, the start scene, the window
// sizes per strip count, the about page and scene files dropped on the
// window or handed over before the device answered.
#include "AboutView.h"
#include "AreaManager.h"
#include "FakeMemAPI.h"
#include "MainWindow.h"
#include "MaskWidget.h"
#include "MySettings.h"
#include "SceneFile.h"
#include "SceneMemory.h"
#include "SetupData.h"
#include "StatusObserver.h"
#include "TestApp.h"
#include "TestDirs.h"
#include "ToolArea.h"
#include "UsbBulk.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QDropEvent>
#include <QFile>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QPointer>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QXmlStreamWriter>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using zqtest::FakeMemAPI;
using zqtest::MemCall;
using zqtest::MessageBoxWatcher;

const std::vector<uint8_t> kIdentification = {'E', 'D', 'I', 'T', 'O', 'R', '\n', '1', '.', '0', '.', '4', 0};

// The device refuses to open its port: the first `refusals` times, for
// `refuseForMs` of wall time after the first try, or always.
class RefusingMemAPI : public FakeMemAPI {
public:
    HRESULT OpenPort() override
    {
        if (opens++ == 0)
            sinceFirst.start();
        const bool refused = refuseForMs >= 0 ? sinceFirst.elapsed() < refuseForMs : refusals < 0 || opens <= refusals;
        return refused ? refusal : FakeMemAPI::OpenPort();
    }
    HRESULT refusal = E_FAIL;
    int opens = 0;
    int refusals = -1;
    qint64 refuseForMs = -1;
    QElapsedTimer sinceFirst;
};

// Three version strings as the library hands them to status observers.
struct VersionReport {
    std::u16string boot = u"V1.00", main = u"V1.02", sub = u"V1.00";
    const uint16_t* texts[3];
    VersionReport()
    {
        texts[0] = reinterpret_cast<const uint16_t*>(boot.c_str());
        texts[1] = reinterpret_cast<const uint16_t*>(main.c_str());
        texts[2] = reinterpret_cast<const uint16_t*>(sub.c_str());
    }
};

void setDebugMode(bool on)
{
    QSettings debug(QSettings::UserScope, NS_MySettings::ORGANIZATION, NS_MySettings::DEBUG_APPLICATION);
    if (on)
        debug.setValue(NS_MySettings::KEY_USE_DRIVER, 0);
    else
        debug.remove(NS_MySettings::KEY_USE_DRIVER);
}

template <class Mem>
class PageManagerTestBase : public ::testing::Test {
protected:
    void SetUp() override
    {
        zqtest::ensureApp();
        MySettings().clear();
        setDebugMode(false);
        window = std::make_unique<MainWindow>();
    }
    void TearDown() override
    {
        delete pages;
        pages = nullptr;
        window.reset();
        setDebugMode(false);
    }
    // A page manager on the window, bound to the test's memory.
    AreaManager* make()
    {
        pages = new AreaManager(window.get(), static_cast<IZQMemAPI*>(&mem));
        zqtest::processPosted();
        return pages;
    }
    SetupData* doc() const { return pages->doc(); }

    // "SendCommand 13", "SetPrm 71/0=2", ... for the calls that reach the
    // device, in order.
    std::vector<std::string> deviceCalls() const
    {
        std::vector<std::string> out;
        for (const MemCall& c : mem.calls()) {
            if (c.op == "SendCommand")
                out.push_back(c.op + " " + std::to_string(c.value));
            else if (c.op == "SetPrm")
                out.push_back(c.op + " " + std::to_string(c.prmId) + "/" + std::to_string(c.channel) + "=" +
                              std::to_string(c.value) + (c.send ? " send" : ""));
            else if (c.op == "OpenPort" || c.op == "ClosePort" || c.op == "StartMeter" || c.op == "StopMeter")
                out.push_back(c.op);
        }
        return out;
    }

    Mem mem;
    std::unique_ptr<MainWindow> window;
    AreaManager* pages = nullptr;
};

using PageManagerTest = PageManagerTestBase<FakeMemAPI>;
using FailedOpenTest = PageManagerTestBase<RefusingMemAPI>;

TEST_F(PageManagerTest, OpeningThePortIdentifiesTheEditorAndStartsTheDevice)
{
    mem.setSampleRate(88200);
    make();
    doc()->setOutputChannel(2);
    mem.clearCalls();

    EXPECT_TRUE(pages->openAsyncPort());
    EXPECT_EQ(deviceCalls(), (std::vector<std::string>{"OpenPort", "SendCommand 13", "SendCommand 11",
                                                       "SendCommand 12", "SendCommand 9", "SetPrm 71/0=2 send",
                                                       "SetPrm 70/0=2 send", "StartMeter"}));
    const auto commands = mem.commands();
    ASSERT_EQ(commands.size(), 4u);
    EXPECT_TRUE(commands[0].second.empty()) << "the monitor-matrix mode goes without data";
    EXPECT_EQ(commands[1].second, kIdentification) << "12 characters and the closing zero";
    EXPECT_TRUE(commands[2].second.empty());
    EXPECT_TRUE(commands[3].second.empty());
    EXPECT_EQ(doc()->samplingFrequency(), 2) << "the device's rate is taken";

    mem.clearCalls();
    EXPECT_FALSE(pages->openAsyncPort()) << "already open";
    EXPECT_TRUE(deviceCalls().empty());
}

TEST_F(PageManagerTest, EachOfTheFourMixesIsWrittenToBothMeterPatches)
{
    make();
    for (int mix = 0; mix < 4; ++mix) {
        pages->closeAsyncPort();
        doc()->setOutputChannel(mix);
        mem.clearCalls();
        ASSERT_TRUE(pages->openAsyncPort());
        const std::string m = std::to_string(mix);
        std::vector<std::string> writes;
        for (const std::string& c : deviceCalls())
            if (c.rfind("SetPrm", 0) == 0)
                writes.push_back(c);
        EXPECT_EQ(writes, (std::vector<std::string>{"SetPrm 71/0=" + m + " send", "SetPrm 70/0=" + m + " send"}));
    }
}

TEST_F(PageManagerTest, TheMixIsWrittenAgainOnceTheDevicesDumpHasArrived)
{
    make();
    doc()->setOutputChannel(3);
    ASSERT_TRUE(pages->openAsyncPort());
    // The dump the open asked for carries the patches the device had.
    mem.deviceChange(71, 0, 0);
    mem.deviceChange(70, 0, 1);
    VersionReport report;
    mem.clearCalls();
    mem.pushStatus(IStatusObserver::STATUS_VERSION, report.texts, sizeof report.texts);
    zqtest::processPosted();
    EXPECT_EQ(mem.value(71, 0), 3u);
    EXPECT_EQ(mem.value(70, 0), 3u);
    EXPECT_EQ(deviceCalls(), (std::vector<std::string>{"SetPrm 71/0=3 send", "SetPrm 70/0=3 send"}));

    mem.clearCalls();
    mem.pushStatus(IStatusObserver::STATUS_VERSION, report.texts, sizeof report.texts);
    zqtest::processPosted();
    EXPECT_TRUE(deviceCalls().empty()) << "a later version report (the about page's) writes nothing";
}

TEST_F(FailedOpenTest, AFailedOpenShowsTheGreyCoverAndAWarning)
{
    make();
    MessageBoxWatcher watcher(QMessageBox::Ok);
    mem.clearCalls();
    EXPECT_FALSE(pages->openAsyncPort());
    EXPECT_EQ(mem.opens, 1);
    EXPECT_TRUE(deviceCalls().empty()) << "nothing is sent to a port that did not open";
    EXPECT_EQ(pages->mask(), nullptr) << "the warning comes a moment later";

    ASSERT_TRUE(zqtest::waitOnGui([&] { return !watcher.seen().empty(); }, NS_AreaManager::kShowDisableDelayMs + 10000));
    ASSERT_EQ(watcher.seen().size(), 1u);
    EXPECT_EQ(watcher.seen()[0].title, "mixDeck ZQ640");
    EXPECT_EQ(watcher.seen()[0].text, "Failed to communicate to ZQ640.\nPlease restart ZQ640 and mixDeck.");
    EXPECT_EQ(watcher.seen()[0].icon, QMessageBox::Warning);
    ASSERT_NE(pages->mask(), nullptr);
    EXPECT_FALSE(pages->isNoDevice());
    EXPECT_EQ(pages->mask()->parentWidget(), window.get());
    EXPECT_EQ(pages->mask()->geometry(), QRect(QPoint(0, 29), QPoint(pages->width() - 1, pages->height() - 1)));
    EXPECT_EQ(pages->mask()->palette().color(QPalette::Window), QColor(64, 64, 64, 128));
    EXPECT_TRUE(pages->mask()->text().isEmpty());
    EXPECT_TRUE(doc()->isBlindEnabled());
    EXPECT_EQ(mem.opens, 1 + NS_AreaManager::kOpenRetries) << "tried again before the warning";
}

// A program that was killed lets the hand-over go a moment before its port.
TEST_F(FailedOpenTest, APortTheLastHolderStillHadOpensOnceItIsLetGo)
{
    make();
    mem.refusals = 3;
    MessageBoxWatcher watcher(QMessageBox::Ok);
    mem.clearCalls();
    EXPECT_FALSE(pages->openAsyncPort());
    ASSERT_TRUE(zqtest::waitOnGui([&] { return mem.IsOpenPort() == 0; }, 10000)) << "opens " << mem.opens;
    EXPECT_EQ(mem.opens, 4);
    EXPECT_EQ(deviceCalls(), (std::vector<std::string>{"OpenPort", "SendCommand 13", "SendCommand 11",
                                                       "SendCommand 12", "SendCommand 9", "SetPrm 71/0=0 send",
                                                       "SetPrm 70/0=0 send", "StartMeter"}));
    EXPECT_TRUE(watcher.seen().empty());
    EXPECT_EQ(pages->mask(), nullptr);
}

// A port another program still holds (the hand-over came before that
// program let its port go) is no failed exchange: it is asked for until it
// opens, beyond the tries after which a failure is reported, without a word.
TEST_F(FailedOpenTest, APortAnotherProgramStillHoldsIsWaitedForWithoutAWarning)
{
    make();
    mem.refusal = kUsbPortBusy;
    mem.refusals = NS_AreaManager::kOpenRetries + 5;
    MessageBoxWatcher watcher(QMessageBox::Ok);
    EXPECT_FALSE(pages->openAsyncPort());
    ASSERT_TRUE(zqtest::waitOnGui([&] { return mem.IsOpenPort() == 0 || !watcher.seen().empty(); }, 20000))
        << "opens " << mem.opens;
    EXPECT_EQ(mem.IsOpenPort(), 0);
    EXPECT_EQ(mem.opens, NS_AreaManager::kOpenRetries + 6);
    EXPECT_TRUE(watcher.seen().empty()) << watcher.seen()[0].text.toStdString();
    EXPECT_EQ(pages->mask(), nullptr);
}

// Writes the library could not get to the device are said with the same
// warning, and never more than one is up: a request that comes while the
// box is up (from the box's own event loop) shows no second one.
TEST_F(PageManagerTest, LostWritesAreSaidWithOneWarningAtATime)
{
    make();
    ASSERT_TRUE(pages->openAsyncPort());
    auto upNow = [] {
        std::vector<QMessageBox*> up;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w))
                if (box->isVisible())
                    up.push_back(box);
        return up;
    };
    size_t most = 0;
    int ticksSinceAsked = -1;
    QString text;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const std::vector<QMessageBox*> up = upNow();
        most = std::max(most, up.size());
        if (up.empty())
            return;
        text = up.front()->text();
        if (ticksSinceAsked < 0) {
            // Asked twice more while it is up: a lost write, a failed open.
            ticksSinceAsked = 0;
            mem.pushStatus(IStatusObserver::STATUS_WRITE_FAILED, nullptr, 0);
            QMetaObject::invokeMethod(pages, [&] { pages->showDisable(true); }, Qt::QueuedConnection);
            return;
        }
        if (++ticksSinceAsked >= 5)
            for (QMessageBox* box : up)
                box->done(QMessageBox::Ok);
    });
    poll.start();
    mem.pushStatus(IStatusObserver::STATUS_WRITE_FAILED, nullptr, 0);
    ASSERT_TRUE(zqtest::waitOnGui([&] { return ticksSinceAsked >= 5 && upNow().empty(); }, 10000));
    EXPECT_EQ(most, 1u);
    EXPECT_EQ(text, "Failed to communicate to ZQ640.\nPlease restart ZQ640 and mixDeck.");

    // About a port this program does not hold, nothing is said.
    pages->closeAsyncPort();
    MessageBoxWatcher watcher(QMessageBox::Ok);
    mem.pushStatus(IStatusObserver::STATUS_WRITE_FAILED, nullptr, 0);
    zqtest::processPosted();
    EXPECT_TRUE(watcher.seen().empty());
}

// How long the retries wait is what lets a port go that its last holder
// still had: a holder that needs 1.5 s is waited for, and a port that never
// opens is reported only after the retries' two seconds, not at once.
TEST_F(FailedOpenTest, ThePortIsWaitedForAboutTwoSecondsBeforeTheWarning)
{
    make();
    {
        SCOPED_TRACE("let go after 1.5 s");
        mem.refuseForMs = 1500;
        MessageBoxWatcher watcher(QMessageBox::Ok);
        EXPECT_FALSE(pages->openAsyncPort());
        ASSERT_TRUE(zqtest::waitOnGui([&] { return mem.IsOpenPort() == 0 || !watcher.seen().empty(); }, 20000))
            << "opens " << mem.opens;
        EXPECT_EQ(mem.IsOpenPort(), 0) << "opened after " << mem.opens << " tries";
        EXPECT_TRUE(watcher.seen().empty()) << "no warning";
        EXPECT_GE(mem.sinceFirst.elapsed(), 1500);
        EXPECT_EQ(pages->mask(), nullptr);
    }
    pages->closeAsyncPort();
    mem.opens = 0;
    {
        SCOPED_TRACE("never let go");
        mem.refuseForMs = std::numeric_limits<qint64>::max();
        MessageBoxWatcher watcher(QMessageBox::Ok);
        qint64 warnedAfter = -1;
        EXPECT_FALSE(pages->openAsyncPort());
        ASSERT_TRUE(zqtest::waitOnGui(
            [&] {
                if (!watcher.seen().empty() && warnedAfter < 0)
                    warnedAfter = mem.sinceFirst.elapsed();
                return warnedAfter >= 0;
            },
            20000));
        // Twenty tries 100 ms apart after the first: 2 s, less a little for
        // the timers' rounding.
        EXPECT_GE(warnedAfter, 1900) << "the warning came " << warnedAfter << " ms after the first try";
        EXPECT_EQ(mem.opens, 1 + NS_AreaManager::kOpenRetries);
    }
}

TEST_F(PageManagerTest, TheNoDeviceCoverFollowsTheDevicesPresence)
{
    mem.setDevicePresent(false);
    make();
    ASSERT_NE(pages->mask(), nullptr);
    EXPECT_TRUE(pages->isNoDevice());
    EXPECT_EQ(pages->mask()->text(), "No device found.");
    EXPECT_EQ(pages->mask()->palette().color(QPalette::Window), QColor(17, 17, 17));
    EXPECT_TRUE(doc()->isBlindEnabled());

    // The device is plugged in: the cover goes and the port opens.
    mem.setDevicePresent(true);
    mem.clearCalls();
    mem.pushStatus(IStatusObserver::STATUS_DEVICE_PRESENT, nullptr, 1);
    zqtest::processPosted();
    EXPECT_EQ(pages->mask(), nullptr);
    EXPECT_FALSE(doc()->isBlindEnabled());
    EXPECT_EQ(mem.IsOpenPort(), 0);
    EXPECT_EQ(mem.commands().size(), 4u);

    // Unplugged: covered again and the port closed.
    mem.clearCalls();
    mem.pushStatus(IStatusObserver::STATUS_DEVICE_PRESENT, nullptr, 0);
    zqtest::processPosted();
    ASSERT_NE(pages->mask(), nullptr);
    EXPECT_TRUE(pages->isNoDevice());
    EXPECT_TRUE(doc()->isBlindEnabled());
    EXPECT_EQ(deviceCalls(), std::vector<std::string>{"ClosePort"});
}

TEST_F(PageManagerTest, ADeviceThatComesBackWhileAnotherProgramHoldsItStaysCovered)
{
    make();
    ASSERT_TRUE(pages->openAsyncPort());
    // Taken by another program: grey cover, port closed.
    doc()->setPortLost(true);
    EXPECT_TRUE(pages->closeAsyncPort());
    ASSERT_NE(pages->mask(), nullptr);
    EXPECT_FALSE(pages->isNoDevice());

    mem.clearCalls();
    mem.pushStatus(IStatusObserver::STATUS_DEVICE_PRESENT, nullptr, 1);
    zqtest::processPosted();
    EXPECT_TRUE(deviceCalls().empty());
    ASSERT_NE(pages->mask(), nullptr);
    EXPECT_FALSE(pages->isNoDevice());
    EXPECT_EQ(mem.IsOpenPort(), 1);
}

TEST_F(PageManagerTest, InDebugModeNothingIsCoveredAndNoPortOpens)
{
    setDebugMode(true);
    mem.setDevicePresent(false);
    make();
    EXPECT_EQ(pages->mask(), nullptr);
    mem.clearCalls();
    EXPECT_FALSE(pages->openAsyncPort());
    pages->showDisable(false);
    EXPECT_EQ(pages->mask(), nullptr);
    EXPECT_TRUE(deviceCalls().empty());
}

TEST_F(PageManagerTest, TheStartSceneIsLoadedWhenTheVersionsFirstArriveAndOnlyThen)
{
    make();
    window->init("/no/such/start.ZQ640");
    MessageBoxWatcher watcher(QMessageBox::Ok);
    VersionReport report;
    EXPECT_FALSE(pages->isStartSceneLoaded());
    for (int i = 0; i < 2; ++i) {
        mem.pushStatus(IStatusObserver::STATUS_VERSION, report.texts, sizeof report.texts);
        zqtest::processPosted();
    }
    EXPECT_TRUE(pages->isStartSceneLoaded());
    // The missing start file says so once: it was tried once.
    int invalid = 0;
    for (const auto& seen : watcher.seen())
        invalid += seen.text == "Invalid file." ? 1 : 0;
    EXPECT_EQ(invalid, 1);
}

TEST_F(PageManagerTest, TheWindowWidthFollowsTheStripCount)
{
    make();
    struct Case {
        int fs;
        int digitalMode;  // bit 1 port A, bit 0 port B: set for S/PDIF
        int strips;
        int width;
    };
    const Case cases[] = {
        {1, 0, 24, 995}, {1, 1, 18, 995}, {2, 0, 16, 995}, {2, 1, 14, 893}, {2, 3, 12, 791}, {1, 3, 12, 791},
    };
    for (const Case& c : cases) {
        doc()->setViewType(0);
        mem.preset(77, 0, static_cast<uint32_t>(c.digitalMode));
        doc()->setSamplingFrequency(c.fs);
        doc()->calcLayout();
        zqtest::processPosted();
        const std::string name = "fs " + std::to_string(c.fs) + " mode " + std::to_string(c.digitalMode);
        ASSERT_EQ(doc()->calcChannelStripNums(), c.strips) << name;
        EXPECT_EQ(window->size(), QSize(c.width, 26 + 542)) << name << " mixer view";
        EXPECT_EQ(pages->size(), window->size()) << name;
        doc()->setViewType(1);
        zqtest::processPosted();
        EXPECT_EQ(window->size(), QSize(c.width, 26 + 391)) << name << " meter view";
    }
}

TEST_F(PageManagerTest, TheNoDeviceCoverKeepsTheWindowsWidth)
{
    mem.setDevicePresent(false);
    make();
    ASSERT_NE(pages->mask(), nullptr);
    EXPECT_EQ(pages->mask()->width(), 995);
    mem.preset(77, 0, 3);
    doc()->calcLayout();
    zqtest::processPosted();
    EXPECT_EQ(pages->mask()->width(), 791);
}

TEST_F(PageManagerTest, TheAboutPageExistsOnlyWhileItsViewIsShown)
{
    make();
    doc()->setViewType(3);
    zqtest::processPosted();
    ASSERT_NE(pages->aboutView(), nullptr);
    QPointer<AboutView> about = pages->aboutView();
    EXPECT_EQ(about->parentWidget(), window.get());
    EXPECT_EQ(about->pos(), QPoint(2, 29));
    EXPECT_EQ(window->size(), QSize(995, 568));

    doc()->setViewType(0);
    zqtest::processPosted();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(pages->aboutView(), nullptr);
    EXPECT_TRUE(about.isNull());
}

TEST_F(PageManagerTest, DeviceStatusEventsReachTheToolAreaAndTheLayout)
{
    make();
    QTimer* guard = pages->toolArea()->storeTimer();
    guard->start(10000);
    mem.pushStatus(IStatusObserver::STATUS_FUNCTION, nullptr, 7);
    zqtest::processPosted();
    EXPECT_FALSE(guard->isActive()) << "a store or recall finished on the device";

    mem.preset(77, 0, 1);
    mem.pushStatus(IStatusObserver::STATUS_SAMPLE_RATE, nullptr, 88200);
    zqtest::processPosted();
    EXPECT_EQ(doc()->samplingFrequency(), 2);
    EXPECT_EQ(window->width(), 893) << "14 strips at 88.2 kHz";
}

TEST_F(PageManagerTest, ClosingLetsTheLibraryGo)
{
    make();
    ASSERT_EQ(mem.statusObserverCount(), 1);
    mem.clearCalls();
    delete pages;
    pages = nullptr;
    EXPECT_EQ(mem.statusObserverCount(), 0);
    EXPECT_EQ(deviceCalls(), std::vector<std::string>{"StopMeter"});
}

TEST(PageManagerHelpers, StripRoundingAndRateIndex)
{
    const std::pair<int, int> rounding[] = {{0, 0}, {25, 0}, {26, 1}, {51, 1}, {76, 1}, {77, 2}, {408, 8}};
    for (const auto& r : rounding)
        EXPECT_EQ(NS_AreaManager::amountOfScrollToPosition(r.first), r.second) << r.first;
    const std::pair<unsigned, int> rates[] = {{44100, 0}, {48000, 1}, {88200, 2}, {96000, 3}, {176400, 3}};
    for (const auto& r : rates)
        EXPECT_EQ(NS_AreaManager::sampleRateIndex(r.first), r.second) << r.first;
}

class SceneDropTest : public PageManagerTest {
protected:
    QString file(const char* name)
    {
        const QString path = QString::fromStdString(dir / name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        return path;
    }
    static std::unique_ptr<QMimeData> urls(const QString& path)
    {
        auto data = std::make_unique<QMimeData>();
        data->setUrls({QUrl::fromLocalFile(path)});
        return data;
    }
    bool dragAccepted(const QString& path)
    {
        auto data = urls(path);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        enter.setAccepted(false);
        QCoreApplication::sendEvent(pages, &enter);
        return enter.isAccepted();
    }
    TempDir dir;
};

TEST_F(SceneDropTest, OnlyExistingSceneFilesAreTakenFromADrop)
{
    make();
    const QString upper = file("mix.ZQ640");
    const QString lower = file("mix2.zq640");
    const QString other = file("notes.txt");
    struct Case {
        QString path;
        bool taken;
    };
    const Case cases[] = {
        {upper, true}, {lower, true}, {other, false}, {upper + ".missing.ZQ640", false},
    };
    for (const Case& c : cases) {
        auto data = urls(c.path);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        EXPECT_EQ(pages->checkDropFile(&drop), c.taken ? c.path : QString()) << c.path.toStdString();
        EXPECT_EQ(dragAccepted(c.path), c.taken) << c.path.toStdString();
    }
    auto none = std::make_unique<QMimeData>();
    none->setText("no urls");
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, none.get(), Qt::LeftButton, Qt::NoModifier);
    EXPECT_TRUE(pages->checkDropFile(&drop).isEmpty());
}

TEST_F(SceneDropTest, DroppingAnotherFileSaysNothingWhileOpeningItWarns)
{
    make();
    const QString other = file("notes.txt");
    MessageBoxWatcher watcher(QMessageBox::Ok);
    auto data = urls(other);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    // Qt hands a drop only to the target of a running drag: straight in.
    static_cast<QObject*>(pages)->event(&drop);
    zqtest::processPosted();
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_TRUE(watcher.seen().empty());

    pages->loadSceneFile(other);
    ASSERT_EQ(watcher.seen().size(), 1u);
    EXPECT_EQ(watcher.seen()[0].text, "Invalid file.");
}

// A scene file with two named scenes and current data.
QString writeSceneFile(const QString& path)
{
    using namespace NS_SceneMemory;
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Text);
    QXmlStreamWriter w(&file);
    w.writeStartDocument();
    w.writeDTD(DTD_DOCTYPEXJ);
    w.writeStartElement(ELEMENT_XJFILE);
    w.writeStartElement(ELEMENT_SCENEDATA);
    SceneData verse(1);
    verse.name = "Verse";
    verse.data = QByteArray("the verse's image");
    writeScene(w, verse);
    w.writeEndElement();
    SceneData current(kCurrentSceneSlot);
    current.data = QByteArray("the current image");
    writeCurrentData(w, 1, current);
    w.writeEndDocument();
    return path;
}

TEST_F(SceneDropTest, AFileHandedOverBeforeTheDeviceAnsweredOpensOnceItsMemoryIsIn)
{
    make();
    SceneMemory* scenes = doc()->sceneMemory();
    const QString path = writeSceneFile(QString::fromStdString(dir / "live.ZQ640"));
    // The recording memory refuses scene images: a recall that reaches it
    // is warned about, which counts the recalls here too.
    MessageBoxWatcher watcher(QMessageBox::Ok);
    auto recalls = [&] {
        int n = 0;
        for (const MemCall& c : mem.calls())
            n += c.op == "SetSceneData" ? 1 : 0;
        return n;
    };

    pages->loadSceneFileWhenAnswered(path);
    EXPECT_EQ(scenes->getSceneName(1), "---") << "the device has not answered";
    ASSERT_TRUE(pages->openAsyncPort());
    zqtest::processPosted();
    EXPECT_EQ(scenes->getSceneName(1), "---") << "its memory is still on the way";
    VersionReport report;
    mem.pushStatus(IStatusObserver::STATUS_VERSION, report.texts, sizeof report.texts);
    zqtest::processPosted();
    EXPECT_EQ(scenes->getSceneName(1), "Verse");
    EXPECT_EQ(recalls(), 1) << "the current data went to the device";

    // Taken by another program: a file dropped now opens, and its current
    // data is put in the memory (nothing sent) to wait for the device; a
    // memory that refuses it says so at once, and nothing waits.
    pages->closeAsyncPort();
    QFile::remove(path);
    writeSceneFile(path);
    auto data = urls(path);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    static_cast<QObject*>(pages)->event(&drop);
    zqtest::processPosted();
    EXPECT_EQ(recalls(), 2);
    EXPECT_EQ(scenes->waitingRecall(), -1);
    ASSERT_TRUE(pages->openAsyncPort());
    mem.pushStatus(IStatusObserver::STATUS_VERSION, report.texts, sizeof report.texts);
    zqtest::processPosted();
    EXPECT_EQ(recalls(), 2) << "a refused scene was tried again";
    int refused = 0;
    for (const auto& seen : watcher.seen())
        refused += seen.text == "Failed to recall scene" ? 1 : 0;
    EXPECT_EQ(refused, 2) << "a recall the memory refuses is said, also one made while the device was away";
}

TEST_F(PageManagerTest, AStoreDialogClosesUnlessAFileDialogIsOpenOnIt)
{
    make();
    QDialog plain;
    plain.show();
    AreaManager::closeSceneDlg(&plain);
    zqtest::processPosted();
    EXPECT_FALSE(plain.isVisible());

    QDialog busy;
    busy.show();
    auto* fileDialog = new QDialog(&busy);
    fileDialog->show();
    AreaManager::closeSceneDlg(&busy);
    zqtest::processPosted();
    EXPECT_TRUE(busy.isVisible());
    AreaManager::closeSceneDlg(nullptr);
}

}  // namespace

namespace {

// The main window's answer to the hand-over events, posted as the
// hand-over thread posts them.
class CannotUseMessageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zqtest::ensureApp();
        setDebugMode(false);
        window = std::make_unique<MainWindow>();
    }
    void TearDown() override { window.reset(); }
    void post(int type)
    {
        QCoreApplication::postEvent(window.get(), new QEvent(static_cast<QEvent::Type>(type)));
        zqtest::processPosted();
    }
    QMessageBox* box() const { return window->findChild<QMessageBox*>(); }
    bool boxShown() const { return box() && box()->isVisible(); }

    std::unique_ptr<MainWindow> window;
};

TEST_F(CannotUseMessageTest, TheMessageComesOncePerPeriodWithoutTheDevice)
{
    post(MainWindow::kDeviceNotGranted);
    EXPECT_TRUE(window->isDeviceLost());
    EXPECT_TRUE(window->areaManager()->doc()->isPortLost());
    // The box is due after 4 s; a loaded machine may run the timer late.
    ASSERT_TRUE(zqtest::waitOnGui([&] { return boxShown(); }, 15000));
    EXPECT_EQ(box()->text(), "Cannot use USB port; it is being used by another application.");

    // Pressed away while the device stays lost: no second box.
    box()->button(QMessageBox::Yes)->click();
    zqtest::processPosted();
    EXPECT_FALSE(boxShown());
    post(MainWindow::kDeviceTaken);
    QTest::qWait(4200);
    EXPECT_FALSE(boxShown());
    EXPECT_EQ(window->findChildren<QMessageBox*>().size(), 1);

    // Regained: the box goes; lost again: it comes again.
    post(MainWindow::kDeviceGranted);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(box(), nullptr);
    EXPECT_FALSE(window->isDeviceLost());
    EXPECT_FALSE(window->areaManager()->doc()->isPortLost());
    post(MainWindow::kDeviceTaken);
    EXPECT_TRUE(zqtest::waitOnGui([&] { return boxShown(); }, 15000));
}

// The other program lets the device go while it is unplugged and takes it
// again when it is back, as the DAW host does: to the user that is one hold,
// and the message pressed away does not come back. Granted while plugged
// in, the next loss is told again.
TEST_F(CannotUseMessageTest, AGrantWhileUnpluggedDoesNotBringTheMessageBack)
{
    const auto presence = [&](bool present) {
        QCoreApplication::postEvent(window->areaManager(),
                                    new StatusObserverEvent(StatusObserverEvent::kDevicePresent, present ? 1 : 0));
        zqtest::processPosted();
    };
    post(MainWindow::kDeviceNotGranted);
    ASSERT_TRUE(zqtest::waitOnGui([&] { return boxShown(); }, 15000));
    box()->button(QMessageBox::Yes)->click();
    zqtest::processPosted();

    presence(false);
    post(MainWindow::kDeviceGranted);
    presence(true);
    post(MainWindow::kDeviceTaken);
    QTest::qWait(4500);
    EXPECT_FALSE(boxShown()) << "the message came back at the plug";

    post(MainWindow::kDeviceGranted);
    post(MainWindow::kDeviceTaken);
    EXPECT_TRUE(zqtest::waitOnGui([&] { return boxShown(); }, 15000));
}

TEST_F(CannotUseMessageTest, ADeviceBackBeforeTheDelayShowsNothing)
{
    post(MainWindow::kDeviceTaken);
    QTest::qWait(1000);
    post(MainWindow::kDeviceGranted);
    QTest::qWait(3500);
    EXPECT_EQ(box(), nullptr);
}

}  // namespace
