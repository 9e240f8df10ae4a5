// The staged extension in the host with its Qt front-end and a simulated
// ZQ640 of the test's own: the device is picked in the main window's device
// menu, the hardware-setup window opens from the entry the extension adds,
// fits the screen with its form scrolling, and its pixels show the value
// texts the extension supplies (the reverb time, the return levels), not
// raw numbers or sub-controller names. The window is kept among the test
// artifacts. On an Xvfb display of the test's own, as a person sees them.
// And the driver-setup module's dialog as a person answers it.
#include "DevSimProcess.h"
#include "DeviceSession.h"
#include "ExtensionTestSupport.h"
#include "MainWindow.h"
#include "QtPresenter.h"
#include "StavioHost.h"
#include "TrafficBudget.h"
#include "EditorHand.h"

#include "ItemIds.h"
#include "MemAPI.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QHeaderView>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <thread>

#ifndef E2E_ARTIFACT_DIR
#error "E2E_ARTIFACT_DIR names the folder for screenshots"
#endif

namespace {

using namespace stavio;

const int kOwnNames = exttest::useOwnHandoverNames("stavioui");

// The test's own X display (an Xvfb), where the windows show as a person
// sees them, with the screen's pixels to grab.
e2e::XSession& display()
{
    static e2e::XSession* x = new e2e::XSession(1280, 900);
    return *x;
}

QApplication& app()
{
    static int argc = 1;
    static char name[] = "stavio_ui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* a = [] {
        if (display().running()) {
            setenv("DISPLAY", display().name().toUtf8().constData(), 1);
            setenv("QT_QPA_PLATFORM", "xcb", 1);
        }
        return new QApplication(argc, argv);
    }();
    return *a;
}

// Pixels of the image within rect that differ clearly from its corner's colour.
int inkIn(const QImage& image, const QRect& rect)
{
    const QRect r = rect.intersected(image.rect());
    if (r.isEmpty())
        return 0;
    const QColor ground = image.pixelColor(r.topLeft());
    int ink = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            ink += std::abs(c.lightness() - ground.lightness()) > 60 ? 1 : 0;
        }
    return ink;
}

class HardwareSetupWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        (void)kOwnNames;
        app();
        ASSERT_TRUE(display().running()) << "no X display";
        sim.reset(new devsim::DevSimProcess);
        ASSERT_TRUE(sim->running()) << sim->output();
        setenv("XDG_CONFIG_HOME", dir.path.c_str(), 1);
        HostOptions options;
        options.poolPath = dir.file("pool.txt");
        options.dataFolder = dir.file("data");
        options.version = "Stavio 6.0.2";
        host = new StavioHost(options);
        presenter.reset(new QtPresenter(host->getAnswers()));
        host->getWindows().setPresenter(presenter.get());
        // The extension offers its driver at once: "No", it is picked below.
        host->getAnswers().alerts.push_back({2, false});
        ASSERT_TRUE(host->getModuleLoader().loadModule(exttest::stagedExtensionPath()));
        host->getProjectService().newProject("Untitled");
        window.reset(new MainWindow(*host));
        window->report = [this](const QString& text) { reports << text; };
        window->show();
    }
    void TearDown() override
    {
        window.reset();
        if (host) {
            host->shutdown();
            host->getWindows().setPresenter(nullptr);
            host->release();
        }
        presenter.reset();
    }
    // Idle ticks and Qt events until cond holds, at most timeoutMs.
    bool until(const std::function<bool()>& cond, int timeoutMs = 20000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!cond()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            host->pumpIdle();
            window->refresh();
            QApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
    QAction* menuEntry(QMenu* menu, const QString& text)
    {
        emit menu->aboutToShow();
        for (QAction* a : menu->actions())
            if (a->text() == text)
                return a;
        return nullptr;
    }
    // The device's traffic settled, the host pumped meanwhile.
    ::testing::AssertionResult settles()
    {
        return devsim::trafficSettles(*sim, 20000, [this](int ms) { until([] { return false; }, ms); });
    }
    // Devices > Audio Device > Ostrel ZQ640: the interface's driver picked
    // as a person does in the device menu.
    ::testing::AssertionResult pickZq640()
    {
        auto* devices = window->findChild<QMenu*>("deviceMenu");
        if (!devices)
            return ::testing::AssertionFailure() << "no device menu";
        QAction* drivers = menuEntry(devices, "Audio Device");
        if (!drivers)
            return ::testing::AssertionFailure() << "no \"Audio Device\" in the device menu";
        QAction* zq = menuEntry(drivers->menu(), "Ostrel ZQ640");
        if (!zq)
            return ::testing::AssertionFailure() << "no \"Ostrel ZQ640\" among the audio devices";
        zq->trigger();
        return ::testing::AssertionSuccess();
    }
    // Then Devices > Audio Hardware Setup: shown is the window, once shown.
    ::testing::AssertionResult openSetup(QWidget*& shown)
    {
        shown = nullptr;
        const ::testing::AssertionResult picked = pickZq640();
        if (!picked)
            return picked;
        auto* devices = window->findChild<QMenu*>("deviceMenu");
        if (!until([&] { return menuEntry(devices, "Audio Hardware Setup") != nullptr; }))
            return ::testing::AssertionFailure() << "the extension added no device menu entry";
        menuEntry(devices, "Audio Hardware Setup")->trigger();
        if (!until([&] { return (shown = shownWindow("AudioHardwareSetupPanel")) != nullptr; }))
            return ::testing::AssertionFailure() << "the window did not show";
        return ::testing::AssertionSuccess();
    }
    QWidget* shownWindow(const QString& name)
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == name && top->isVisible())
                return top;
        return nullptr;
    }

    exttest::TempDir dir{"stavio-ui"};
    std::unique_ptr<devsim::DevSimProcess> sim;
    StavioHost* host = nullptr;
    std::unique_ptr<QtPresenter> presenter;
    std::unique_ptr<MainWindow> window;
    QStringList reports;
};

TEST_F(HardwareSetupWindow, PickedFromTheDeviceMenuItShowsTheValueTexts)
{
    QWidget* shown = nullptr;
    ASSERT_TRUE(openSetup(shown));
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
    Window* form = host->getWindows().findOpen("AudioHardwareSetupPanel");
    ASSERT_NE(form, nullptr);

    // Within the screen; what the window cannot hold scrolls.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(shown->height(), screen.height());
    auto* scroll = shown->findChild<QScrollArea*>("formScroll");
    ASSERT_NE(scroll, nullptr);
    EXPECT_GE(scroll->viewport()->height() + scroll->verticalScrollBar()->maximum(),
              scroll->widget()->minimumSizeHint().height());

    // No sub-controller's name is on show.
    for (QGroupBox* box : shown->findChildren<QGroupBox*>())
        EXPECT_FALSE(box->title().startsWith("hardware")) << box->title().toStdString();

    // The reverb time, a return level, the reverb destination and an optical
    // port as the extension names them.
    for (const char* name : {"reverbTime", "reverbLevel0", "reverbDestination", "optical_A"}) {
        FormControl* c = form->findControl(name);
        ASSERT_NE(c, nullptr) << name;
        const QString text = QString::fromStdString(c->text());
        bool number = false;
        text.trimmed().toInt(&number);
        EXPECT_FALSE(number) << name << " shows a raw number: " << text.toStdString();
        QComboBox* combo = nullptr;
        for (QComboBox* b : shown->findChildren<QComboBox*>())
            if (b->currentText() == text && b->count() == int(c->choices().size()))
                combo = b;
        ASSERT_NE(combo, nullptr) << name << " " << text.toStdString();

        // On its page and scrolled into view, as a person would bring it,
        // the text is in the window's pixels.
        for (QWidget* w = combo; w && w->parentWidget(); w = w->parentWidget())
            if (auto* tabs = qobject_cast<QTabWidget*>(w->parentWidget()->parentWidget()))
                if (tabs->indexOf(w) >= 0)
                    tabs->setCurrentWidget(w);
        QApplication::processEvents();
        scroll->ensureWidgetVisible(combo);
        QApplication::processEvents();
        const QImage image = shown->grab().toImage();
        const QRect at(combo->mapTo(shown, QPoint(0, 0)), combo->size());
        ASSERT_TRUE(image.rect().contains(at)) << name << " is not in view";
        EXPECT_GT(inkIn(image, at.adjusted(4, 4, -24, -4)), 20) << name << ": no text drawn";
        QDir().mkpath(E2E_ARTIFACT_DIR);
        image.save(QString(E2E_ARTIFACT_DIR) + "/stavio-hardware-setup-" + name + ".png");
    }
}

// The window is as wide as its tabs (no scroll arrows beside them) and as
// its tables (every column's header whole), within the screen.
TEST_F(HardwareSetupWindow, ItsTabsAndItsTablesShowWhole)
{
    QWidget* shown = nullptr;
    ASSERT_TRUE(openSetup(shown));
    EXPECT_LE(shown->width(), QGuiApplication::primaryScreen()->availableGeometry().width());

    auto* tabs = shown->findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    QTabBar* bar = tabs->tabBar();
    ASSERT_EQ(bar->count(), 5);
    for (QToolButton* arrow : bar->findChildren<QToolButton*>())
        EXPECT_FALSE(arrow->isVisible()) << "the tabs scroll";
    for (int i = 0; i < bar->count(); ++i)
        EXPECT_TRUE(QRect(QPoint(0, 0), bar->size()).contains(bar->tabRect(i)))
            << bar->tabText(i).toStdString() << " is not whole in sight";

    // Each page in turn: its tables' headers whole.
    int tables = 0;
    for (int page = 0; page < tabs->count(); ++page) {
        tabs->setCurrentIndex(page);
        QApplication::processEvents();
        for (QTableWidget* table : tabs->widget(page)->findChildren<QTableWidget*>()) {
            ++tables;
            QHeaderView* header = table->horizontalHeader();
            for (int c = 0; c < table->columnCount(); ++c) {
                const std::string what = tabs->tabText(page).toStdString() + ", column " +
                                         table->horizontalHeaderItem(c)->text().toStdString();
                EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c)) << what << " is cut";
                EXPECT_LE(header->sectionViewportPosition(c) + header->sectionSize(c), header->viewport()->width())
                    << what << " runs past the table";
            }
        }
    }
    EXPECT_EQ(tables, 2) << "the return levels and the master levels";
}

// Through front-panel changes, rates, File > New and File > Open of projects
// whose hardware sections differ, the window's form keeps to the window, as
// at its opening: no horizontal scroll bar, the form no wider than the
// window's view, every list in sight whole. It opens at 96 kHz with both
// optical ports on S/PDIF, where its form is smallest. After each step every
// tab is looked at, as a person does; a table once shown must not take its
// stretched width for the room it needs (the form grew at each change of its
// values, and the window with it, or a sideways scroll bar came). Each tab
// of each state, as the screen shows it, goes to the artifacts.
TEST_F(HardwareSetupWindow, ItsFormKeepsToTheWindowThroughPanelChangesAndProjects)
{
    auto set = [&](uint16_t id, uint32_t value) {
        return sim->ctl("set " + std::to_string(id) + " 0 " + std::to_string(value)).ok;
    };
    ASSERT_TRUE(sim->ctl("rate 96000").ok);
    ASSERT_TRUE(set(SysDigitalMode, 0));
    ASSERT_TRUE(settles()) << "before the window opened";
    QWidget* opened = nullptr;
    ASSERT_TRUE(openSetup(opened));
    ASSERT_TRUE(settles()) << "after the window opened";
    int shots = 0;
    QSize opening;
    int least = 0;
    QDir().mkpath(E2E_ARTIFACT_DIR);
    auto fits = [&](const std::string& after) {
        QWidget* shown = nullptr;
        ASSERT_TRUE(until([&] { return (shown = shownWindow("AudioHardwareSetupPanel")) != nullptr; })) << after;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QApplication::processEvents();
        auto* scroll = shown->findChild<QScrollArea*>("formScroll");
        ASSERT_NE(scroll, nullptr) << after;
        const int view = scroll->viewport()->width();
        EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible())
            << after << ": the window " << shown->width() << " x " << shown->height() << " scrolls sideways";
        EXPECT_LE(scroll->widget()->width(), view) << after;
        EXPECT_LE(scroll->widget()->minimumSizeHint().width(), view) << after;
        // The texts it shows are of the same lists throughout: the form needs
        // no more room than at the opening, and the window keeps its size.
        if (!opening.isValid()) {
            opening = shown->size();
            least = scroll->widget()->minimumSizeHint().width();
        }
        EXPECT_EQ(scroll->widget()->minimumSizeHint().width(), least) << after << ": the form grew";
        EXPECT_TRUE(shown->size() == opening) << after << ": the window grew from " << opening.width() << " x "
                                              << opening.height() << " to " << shown->width() << " x "
                                              << shown->height();
        // Each tab in turn (the tab the person picked is left as it was),
        // as the screen shows it.
        auto* tabs = scroll->widget()->findChild<QTabWidget*>();
        ASSERT_NE(tabs, nullptr) << after;
        const int picked = tabs->currentIndex();
        QString file = QString::fromStdString(after);
        file.replace(QRegularExpression("[^A-Za-z0-9]+"), "-");
        ++shots;
        for (int page = 0; page < tabs->count(); ++page) {
            {
                const QSignalBlocker quiet(tabs);
                tabs->setCurrentIndex(page);
            }
            QApplication::processEvents();
            QGuiApplication::sync();  // drawn on the display before it is grabbed
            const std::string where = after + ", " + tabs->tabText(page).toStdString();
            EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible()) << where << ": scrolls sideways";
            for (QComboBox* b : tabs->widget(page)->findChildren<QComboBox*>()) {
                if (!b->isVisible())
                    continue;
                const QPoint left = b->mapTo(scroll->viewport(), QPoint(0, 0));
                EXPECT_TRUE(left.x() >= 0 && left.x() + b->width() <= view)
                    << where << ": the list showing \"" << b->currentText().toStdString() << "\" is cut ("
                    << left.x() << " + " << b->width() << " in " << view << ")";
            }
            const QRect onScreen(shown->mapToGlobal(QPoint(0, 0)), shown->size());
            EXPECT_TRUE(QRect(0, 0, 1280, 900).contains(onScreen)) << where;
            display().grab(onScreen).save(QString(E2E_ARTIFACT_DIR) + QString("/stavio-setup-fits-%1-%2-%3.png")
                                                                          .arg(shots, 2, 10, QChar('0'))
                                                                          .arg(file)
                                                                          .arg(page));
        }
        const QSignalBlocker quiet(tabs);
        tabs->setCurrentIndex(picked);
    };
    ASSERT_NO_FATAL_FAILURE(fits("the opening"));

    // The front panel turns items of every tab to their ends and back, the
    // optical ports through their modes (more outputs to route), and the
    // rate through every value.
    const struct {
        uint16_t id;
        uint32_t value;
        const char* control;  // what shows it; null: a rate, in value
    } panel[] = {
        {PatchHeadPhone1Output, 3, "phonesSource0"}, {PatchHeadPhone2Output, 2, "phonesSource1"},
        {FxRevType, 1, "reverbType"}, {FxRevRoomSize, 31, "reverbTime"}, {FxRevTime, 69, "reverbTime"},
        {FxRevTime, 0, "reverbTime"}, {FxRevBus1Level, 0, "reverbLevel0"}, {FxRevBus2Level, 127, "reverbLevel1"},
        {PatchFxSend, 3, "reverbDestination"}, {SysDigitalMode, 3, "optical_A"}, {0, 44100, nullptr},
        {PatchLineOut1Output, 5, "lineOut1_2"}, {PatchDigital1Output, 12, "adat_A_Out1_2"},
        {PatchDigital8Output, 15, "adat_B_Out7_8"}, {SysOutputLevelKnob, 5, "knobControl3"},
        {SysLineOut1Level, 0, "masterLevel0"}, {SysLineOut3Level, 127, "masterLevel2"}, {ChHpfFreq, 3, "hpf"},
        {SysDigitalMode, 1, "optical_B"}, {0, 88200, nullptr}, {SysDigitalMode, 2, "optical_A"},
        {0, 48000, nullptr},
    };
    for (const auto& p : panel) {
        const std::string what = p.control ? "the front panel's " + std::string(p.control) + " " + std::to_string(p.value)
                                           : "the rate " + std::to_string(p.value);
        if (!p.control) {
            ASSERT_TRUE(sim->ctl("rate " + std::to_string(p.value)).ok) << what;
        } else {
            Window* form = host->getWindows().findOpen("AudioHardwareSetupPanel");
            ASSERT_NE(form, nullptr) << what;
            ASSERT_NE(form->findControl(p.control), nullptr) << what;
            const std::string before = form->findControl(p.control)->text();
            ASSERT_TRUE(set(p.id, p.value)) << what;
            until([&] { return form->findControl(p.control)->text() != before; });
        }
        ASSERT_TRUE(settles()) << what;
        ASSERT_NO_FATAL_FAILURE(fits("after " + what));
    }

    // Three projects whose hardware sections differ (the device's state as
    // each was saved), then File > New and File > Open of each in turn.
    window->askToSave = [](const QString&) { return 1; };
    QString path;
    window->choosePath = [&path](bool, const QString&) { return path; };
    const struct {
        const char* name;
        std::vector<std::pair<uint16_t, uint32_t>> values;
        const char* rate;
    } projects[] = {
        {"one", {{PatchHeadPhone1Output, 1}, {FxRevBus3Level, 5}, {SysDigitalMode, 0}}, "96000"},
        {"two", {{FxRevType, 2}, {SysLineOut2Level, 127}, {SysDigitalMode, 3}}, "44100"},
        {"three", {{PatchFxSend, 0}, {FxRevBus4Level, 127}, {SysDigitalMode, 1}}, "48000"},
    };
    for (const auto& p : projects) {
        ASSERT_TRUE(window->newProject()) << p.name;
        ASSERT_TRUE(settles()) << "after File > New for " << p.name;
        ASSERT_NO_FATAL_FAILURE(fits(std::string("File > New for ") + p.name));
        ASSERT_TRUE(sim->ctl(std::string("rate ") + p.rate).ok);
        for (const auto& v : p.values)
            ASSERT_TRUE(set(v.first, v.second)) << p.name;
        ASSERT_TRUE(settles()) << p.name;
        path = QString::fromStdString(dir.file(std::string(p.name) + ".stavio"));
        ASSERT_TRUE(window->saveAs()) << p.name;
    }
    ASSERT_TRUE(window->newProject());
    ASSERT_TRUE(settles()) << "after File > New";
    ASSERT_NO_FATAL_FAILURE(fits("File > New"));
    for (const char* name : {"one", "two", "three", "one"}) {
        const std::string what = std::string("File > Open of ") + name;
        ASSERT_TRUE(window->openProject(QString::fromStdString(dir.file(std::string(name) + ".stavio")))) << what;
        ASSERT_TRUE(settles()) << what;
        ASSERT_NO_FATAL_FAILURE(fits(what));
    }
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
}

// The driver-setup module's dialog as a person answers it: the current
// driver in words (no edit field), the driver kinds as radio buttons usable
// because both are selectable (the FireWire driver presents an interface),
// the box ticked; the host ends up with the picked driver and remembers the box.
TEST(DriverDialog, APersonPicksTheFireWireDriverAndTicksTheBox)
{
    app();
    exttest::TempDir dir("stavio-drv");
    setenv("XDG_CONFIG_HOME", dir.path.c_str(), 1);
    std::ofstream(dir.file("fw.desc")) << "service active\ndevice 0x512 \"PX512\"\n  in \"In 1\" \"In 2\"\n";
    setenv("ZQ640_FWDRIVER_DESC", dir.file("fw.desc").c_str(), 1);
    HostOptions options;  // the machine's drivers, read now
    options.poolPath = dir.file("pool.txt");
    options.dataFolder = dir.file("data");
    StavioHost* host = new StavioHost(options);
    QtPresenter presenter(host->getAnswers());
    host->getWindows().setPresenter(&presenter);

    QStringList seen;
    QTimer::singleShot(0, [&]() {
        QDialog* dialog = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(top))
                if (d->isVisible() && d->windowTitle() == "TAVR Driver Setup")
                    dialog = d;
        if (!dialog) {
            seen << "no dialog";
            return;
        }
        seen << QString("edit fields %1").arg(dialog->findChildren<QLineEdit*>().size());
        for (QLabel* l : dialog->findChildren<QLabel*>())
            if (l->text().contains("selected now"))
                seen << l->text();
        std::map<QString, QAbstractButton*> buttons;
        for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>()) {
            buttons[b->text()] = b;
            if (qobject_cast<QRadioButton*>(b) || qobject_cast<QCheckBox*>(b))
                seen << b->text() + (b->isEnabled() ? " usable" : " disabled") + (b->isChecked() ? " on" : "");
        }
        if (buttons.count("USB driver") && buttons.count("Korvane Ostrel FW") && buttons.count("Don't ask again")) {
            buttons["USB driver"]->click();
            buttons["Korvane Ostrel FW"]->click();
            seen << QString("after the clicks USB %1 FW %2")
                        .arg(buttons["USB driver"]->isChecked())
                        .arg(buttons["Korvane Ostrel FW"]->isChecked());
            buttons["Don't ask again"]->click();
        }
        dialog->accept();
    });
    const char* stage = std::getenv("ZQ640_STAGE_DIR");
    EXPECT_TRUE(host->getModuleLoader().loadModule(std::string(stage ? stage : "") +
                                                   "/HostExtensions/TavrKOdriverSetup.bundle"));
    EXPECT_EQ(seen, (QStringList{"edit fields 0", "Built-in Audio is selected now.", "Korvane Ostrel FW usable on",
                                 "USB driver usable", "Don't ask again usable",
                                 "after the clicks USB 0 FW 1"}));
    EXPECT_EQ(host->getAudioDevices()->current()->name, "Korvane Ostrel FW");
    int32 unaskable = 0;
    EXPECT_TRUE(host->getPool()->getInt("KorvaneService", "Unaskable", &unaskable));
    EXPECT_EQ(unaskable, 1);
    host->shutdown();
    host->getWindows().setPresenter(nullptr);
    host->release();
    unsetenv("ZQ640_FWDRIVER_DESC");
}

} // namespace

namespace {

// The pane of a track on the interface's ports as its window shows it: the
// Reverb Send lists the memory's own value texts, those the mixer shows (dB,
// minus infinity at 0), one per device value, and the one of the device's
// value is shown.
TEST_F(HardwareSetupWindow, ThePanesReverbSendListsTheMixersValueTexts)
{
    ASSERT_TRUE(pickZq640());
    std::string why;
    ASSERT_TRUE(until([&] { return host->getTrackPanes().open("Audio 1", why); }, 60000)) << why;
    Window* pane = host->getTrackPanes().findOpen("Audio 1");
    ASSERT_NE(pane, nullptr);
    FormControl* send = pane->findControl("reverbSend");
    ASSERT_NE(send, nullptr);

    devsim::StagedMemory texts;
    ASSERT_TRUE(texts.ok());
    uint32_t low = 0, high = 0;
    bool isSigned = false;
    ASSERT_EQ(S_OK, texts.memory->GetPrmMinMax(ChSendFxBusLevel, &low, &high, &isSigned));
    std::vector<std::string> wanted;
    for (uint32_t v = 0; v <= high; ++v) {
        const std::u16string wide = texts.text(ChSendFxBusLevel, v);
        ASSERT_FALSE(wide.empty()) << v;
        wanted.push_back(QString::fromStdU16String(wide).toStdString());
    }
    ASSERT_EQ(size_t(128), wanted.size());
    ASSERT_NE("0", wanted[0]) << "the memory's text, not a raw number";
    EXPECT_EQ(wanted, send->choices());
    EXPECT_NE(std::string::npos, wanted[127].find('.')) << wanted[127];

    // The window's list, and the device's value shown.
    ASSERT_TRUE(until([&] { return send->text() == wanted[sim->get(ChSendFxBusLevel, 0)]; }))
        << send->text() << " for " << sim->get(ChSendFxBusLevel, 0);
    QWidget* shown = nullptr;
    ASSERT_TRUE(until([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->windowTitle() == "Audio 1")
                shown = top;
        return shown != nullptr;
    }));
    QComboBox* combo = nullptr;
    for (QComboBox* b : shown->findChildren<QComboBox*>())
        if (b->count() == 128)
            combo = b;
    ASSERT_NE(combo, nullptr) << "no list of 128 on the pane";
    for (int i = 0; i < combo->count(); ++i)
        ASSERT_EQ(wanted[size_t(i)], combo->itemText(i).toStdString()) << i;
    EXPECT_EQ(wanted[sim->get(ChSendFxBusLevel, 0)], combo->currentText().toStdString());
}

} // namespace
