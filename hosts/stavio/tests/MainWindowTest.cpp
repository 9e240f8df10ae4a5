// The main window a person works with: tracks added, moved and removed, the
// project saved and opened again through the File actions (the file panel,
// the track dialog and the save question answered by the test), and the
// device menu the extensions fill.
#include "QtTestApp.h"
#include "TestHost.h"

#include "MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QMenu>
#include <QTreeWidget>

#include <algorithm>
#include <fstream>
#include <sys/stat.h>

namespace stavio_test {

namespace {

class MainWindowTest : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        app();
        start();
        window.reset(new MainWindow(*host));
        window->choosePath = [this](bool save, const QString& start) {
            asked.push_back(save ? "save" : "open");
            startedAt.push_back(start.toStdString());
            return QString::fromStdString(path);
        };
        window->askToSave = [this](const QString& title) {
            asked.push_back("save changes to " + title.toStdString());
            return saveAnswer;
        };
        window->editTrack = [this](TrackConfig& t, bool fixed) {
            asked.push_back(fixed ? "move " + t.name : "add");
            if (!fixed)
                t.name = "Mic";
            t.input = true;
            t.ports = ports;
            return true;
        };
        window->report = [this](const QString& text) { asked.push_back("report " + text.toStdString()); };
    }
    void TearDown() override
    {
        window.reset();
        HostTest::TearDown();
    }
    void trigger(const char* action)
    {
        QAction* a = window->findChild<QAction*>(action);
        ASSERT_NE(a, nullptr) << action;
        a->trigger();
    }
    void select(const std::string& track)
    {
        QTreeWidget* list = window->trackList();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(0).toStdString() == track)
                list->setCurrentItem(list->topLevelItem(i));
    }
    std::vector<std::string> rows()
    {
        std::vector<std::string> r;
        QTreeWidget* list = window->trackList();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            r.push_back(list->topLevelItem(i)->text(0).toStdString() + " | " +
                        list->topLevelItem(i)->text(2).toStdString());
        return r;
    }

    std::unique_ptr<MainWindow> window;
    std::string path;
    std::vector<std::string> ports = {"ZQ640 Analog In 3"};
    std::vector<std::string> asked;
    std::vector<std::string> startedAt;  // where each file panel started
    int saveAnswer = 2;
};

} // namespace

TEST_F(MainWindowTest, TracksSavedAndOpenedAgainThroughTheFileActions)
{
    trigger("actionAddTrack");
    select("Mic");
    ports = {"ZQ640 Analog In 6", "ZQ640 Analog In 7"};
    trigger("actionMoveTrack");
    EXPECT_EQ(rows(), (std::vector<std::string>{"Audio 1 | ZQ640 Analog In 1, ZQ640 Analog In 2",
                                                "Main | ZQ640 Analog Out 1, ZQ640 Analog Out 2",
                                                "Mic | ZQ640 Analog In 6, ZQ640 Analog In 7"}));
    EXPECT_TRUE(window->isWindowModified());

    // A changed project is not dropped unasked; cancelling keeps it.
    trigger("actionNew");
    EXPECT_EQ(host->getProjectService().currentProject()->titleText(), "A");

    // Saved under a chosen name (the project had no file yet).
    path = dir.file("session.stavio");
    trigger("actionSave");
    EXPECT_FALSE(window->isWindowModified());
    trigger("actionNew");
    EXPECT_EQ(host->getProjectService().currentProject()->titleText(), "Untitled");
    EXPECT_EQ(host->getProjectService().getProjects().size(), 1u);
    EXPECT_EQ(rows().size(), 2u);

    clearEvents();
    trigger("actionOpen");
    EXPECT_EQ(host->getProjectService().getProjects().size(), 1u);
    EXPECT_NE(events().find("loaded=1 stored=ok\n"), std::string::npos) << events();
    ASSERT_NE(host->getMixer().findChannel("Mic", true), nullptr);
    EXPECT_EQ(rows()[2], "Mic | ZQ640 Analog In 6, ZQ640 Analog In 7");
    EXPECT_EQ(asked, (std::vector<std::string>{"add", "move Mic", "save changes to A", "save", "open"}));

    // Removing marks the project; saving goes to its own file unasked.
    select("Mic");
    trigger("actionRemoveTrack");
    EXPECT_EQ(host->getMixer().findChannel("Mic", true), nullptr);
    EXPECT_TRUE(window->isWindowModified());
    asked.clear();
    trigger("actionSave");
    EXPECT_TRUE(asked.empty());
    std::string error;
    IPtr<Project> reread = Project::load(path, error);
    ASSERT_TRUE(reread) << error;
    EXPECT_EQ(reread->getTracks().size(), 2u);
}

TEST_F(MainWindowTest, FailuresAreReportedAndTheProjectStays)
{
    // Files that do not open: reported before anything else, and the open
    // project stays as it is, changes and all.
    trigger("actionAddTrack");
    Project* open = host->getProjectService().currentProject();
    saveAnswer = 1;  // discard, were it asked
    std::ofstream(dir.file("notes.stavio")) << "Notes for the session\n";
    for (const char* name : {"missing.stavio", "notes.stavio"}) {
        SCOPED_TRACE(name);
        asked.clear();
        path = dir.file(name);
        trigger("actionOpen");
        ASSERT_EQ(asked.size(), 2u);
        EXPECT_EQ(asked[0], "open");
        EXPECT_EQ(asked[1].rfind("report ", 0), 0u) << asked[1];
        EXPECT_NE(asked[1].find("could not be opened"), std::string::npos) << asked[1];
        EXPECT_EQ(host->getProjectService().currentProject(), open);
        EXPECT_EQ(host->getProjectService().getProjects().size(), 1u);
        EXPECT_TRUE(open->isDirty());
        EXPECT_NE(host->getMixer().findChannel("Mic", true), nullptr) << "the open project's track went";
    }
    asked.clear();

    // A taken name ("Mic" stayed) is refused with a word.
    asked.clear();
    trigger("actionAddTrack");
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked.back().rfind("report ", 0), 0u);

    // Nothing selected: nothing to move or remove.
    window->trackList()->setCurrentItem(nullptr);
    const size_t before = host->getMixer().getTracks().size();
    trigger("actionRemoveTrack");
    EXPECT_EQ(host->getMixer().getTracks().size(), before);
}

TEST_F(MainWindowTest, DeviceMenuHoldsTheExtensionsEntriesAndTheAudioDevices)
{
    auto* menu = window->findChild<QMenu*>("deviceMenu");
    ASSERT_NE(menu, nullptr);
    emit menu->aboutToShow();
    QStringList entries;
    QMenu* drivers = nullptr;
    for (QAction* a : menu->actions()) {
        entries << a->text();
        if (a->text() == "Audio Device")
            drivers = a->menu();
    }
    EXPECT_TRUE(entries.contains("Test Hardware Setup"));
    ASSERT_NE(drivers, nullptr);
    for (QAction* a : drivers->actions())
        if (a->text() == "Built-in Audio")
            a->trigger();
    EXPECT_EQ(host->getAudioDevices()->current()->name, "Built-in Audio");

    for (QAction* a : menu->actions())
        if (a->text() == "Test Hardware Setup")
            a->trigger();
    EXPECT_NE(host->getWindows().findOpen("TestPanel"), nullptr);
}

} // namespace stavio_test

namespace stavio_test {

// What the title and the file panels show around saving and opening: the
// title names the file once there is one, opening marks nothing, and the
// panels start in the folder last used, else in the documents folder.
TEST_F(MainWindowTest, TheTitleNamesTheFileAndOpeningChangesNothing)
{
    const std::string documents = dir.file("Documents");
    ASSERT_EQ(::mkdir(documents.c_str(), 0700), 0);
    setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
    const std::string folder = dir.file("songs");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);

    path = folder + "/mix.stavio";
    trigger("actionSaveAs");
    EXPECT_EQ(window->windowTitle().toStdString(), "mix.stavio[*] - Stavio");
    EXPECT_FALSE(window->isWindowModified());

    trigger("actionNew");
    EXPECT_EQ(window->windowTitle().toStdString(), "Untitled[*] - Stavio");
    trigger("actionOpen");
    EXPECT_EQ(window->windowTitle().toStdString(), "mix.stavio[*] - Stavio");
    for (int i = 0; i < 5; ++i)  // the modules' idle turns change nothing either
        host->pumpIdle();
    window->refresh();
    EXPECT_FALSE(window->isWindowModified());
    EXPECT_FALSE(host->getProjectService().currentProject()->isDirty());

    // First in the documents folder (with the project's name), then where
    // the last file went or came from.
    EXPECT_EQ(startedAt, (std::vector<std::string>{documents + "/A.stavio", folder}));
    path = dir.file("other.stavio");
    trigger("actionSaveAs");
    EXPECT_EQ(startedAt.back(), folder + "/mix.stavio");
    trigger("actionOpen");
    EXPECT_EQ(startedAt.back(), dir.path);
    unsetenv("XDG_DOCUMENTS_DIR");
}

// A changed project whose save fails or is cancelled before it would go
// (a new project, another opened, the window closed): the failure is told
// and the project stays, still marked.
TEST_F(MainWindowTest, AProjectWhoseSaveFailsStaysOpenAndMarked)
{
    struct Case {
        const char* what;
        std::string target;  // the file panel's answer
    };
    const Case saves[] = {
        {"file panel cancelled", ""},
        {"folder not writable", dir.file("no such folder/x.stavio")},
    };
    // The project to open is one that opens.
    std::ofstream(dir.file("b.stavio")) << "stavio-project 1\ntitle\tB\nattributes\nend\n";
    for (const Case& c : saves) {
        for (const char* closing : {"actionNew", "actionOpen", "close"}) {
            SCOPED_TRACE(std::string(c.what) + ", " + closing);
            trigger("actionAddTrack");
            host->getMixer().removeTrack("Mic", true);
            Project* before = host->getProjectService().currentProject();
            ASSERT_TRUE(before->isDirty());
            saveAnswer = 0;  // save
            asked.clear();
            path = c.target;
            // Opening asks for the file first: the project to open is
            // another one, and saving this one fails.
            window->choosePath = [&, closing](bool save, const QString&) {
                asked.push_back(save ? "save" : "open");
                return QString::fromStdString(save ? path : std::string(closing) == "actionOpen" ? dir.file("b.stavio") : "");
            };
            if (std::string(closing) == "close") {
                QCloseEvent event;
                QApplication::sendEvent(window.get(), &event);
                EXPECT_FALSE(event.isAccepted());
            } else {
                trigger(closing);
            }
            EXPECT_EQ(host->getProjectService().currentProject(), before);
            EXPECT_EQ(host->getProjectService().getProjects().size(), 1u);
            EXPECT_TRUE(host->getProjectService().currentProject()->isDirty());
            window->refresh();
            EXPECT_TRUE(window->isWindowModified());
            ASSERT_FALSE(asked.empty());
            EXPECT_EQ(asked.back().rfind("report ", 0), 0u) << "the failure is told";
            // Told once, as what it was: a failed write is no cancelled panel.
            const auto told = [&](const char* what) {
                return std::count_if(asked.begin(), asked.end(), [&](const std::string& a) {
                    return a.rfind("report ", 0) == 0 && a.find(what) != std::string::npos;
                });
            };
            const bool cancelled = c.target.empty();
            EXPECT_EQ(told("could not be saved"), cancelled ? 0 : 1);
            EXPECT_EQ(told("stays open"), cancelled ? 1 : 0);
            EXPECT_EQ(told(""), 1) << "one report";
        }
    }
}

// A quit that must not ask (a signal's, the changes kept by the caller):
// the window of a changed project closes unasked and tells the host to
// quit; one that comes while the save question is open takes it as
// cancelled, so nothing is saved and no file panel opens, and the window
// still closes.
TEST_F(MainWindowTest, AQuitWithoutAskingClosesAChangedProjectsWindowUnasked)
{
    for (bool whileAsking : {false, true}) {
        SCOPED_TRACE(whileAsking ? "while asking" : "at rest");
        trigger("actionAddTrack");
        ASSERT_TRUE(host->getProjectService().currentProject()->isDirty());
        window->show();
        int quits = 0;
        QObject::connect(window.get(), &MainWindow::quitRequested, [&] { ++quits; });
        asked.clear();
        if (whileAsking) {
            window->askToSave = [this](const QString& title) {
                asked.push_back("save changes to " + title.toStdString());
                window->quitWithoutAsking();
                return 0;  // save
            };
            window->close();
            EXPECT_EQ(asked, (std::vector<std::string>{"save changes to A"}));
        } else {
            window->quitWithoutAsking();
            EXPECT_TRUE(asked.empty());
        }
        EXPECT_EQ(quits, 1);
        EXPECT_FALSE(window->isVisible());
        EXPECT_TRUE(host->getProjectService().currentProject()->isDirty()) << "saved unasked";
        EXPECT_EQ(*host->getProjectService().currentProject()->getPath(), 0);
        window.reset();
        stop();
        SetUp();  // a fresh host and window
    }
}

} // namespace stavio_test

namespace stavio_test {

// The interface's rate is set on the device and its driver reports it: the
// host runs at it from the driver's selection on, follows its changes, and
// the Sample Rate menu shows it without offering others; another device
// takes the rate picked in the menu.
TEST_F(MainWindowTest, TheSampleRateIsTheDevicesWhileItsDriverIsSelected)
{
    AudioDeviceManager* audio = host->getAudioDevices();
    int32 reported = 96000;
    audio->deviceRate = [&](const std::string& driver) { return driver == "Ostrel ZQ640" ? reported : 0; };
    auto adatPort5 = [&] { return host->getPortRegistry()->findPort(toText16("ZQ640 ADAT A In 5").c_str(), true); };
    // The menu as it opens now (the one it had before goes later).
    auto rates = [&]() -> QMenu* {
        auto* devices = window->findChild<QMenu*>("deviceMenu");
        emit devices->aboutToShow();
        for (QAction* a : devices->actions())
            if (a->text() == "Sample Rate")
                return a->menu();
        return nullptr;
    };
    auto rateMenu = [&] {
        QStringList shown;
        for (QAction* a : rates()->actions())
            if (!a->isSeparator())
                shown << a->text() + (a->isChecked() ? " on" : "") + (a->isEnabled() ? "" : " fixed");
        return shown;
    };

    ASSERT_TRUE(audio->select("Built-in Audio"));
    ASSERT_TRUE(audio->select("Ostrel ZQ640"));
    EXPECT_EQ(audio->getSampleRate(), 96000);
    EXPECT_EQ(adatPort5(), nullptr) << "the ports are made at the device's rate";
    EXPECT_EQ(rateMenu(), (QStringList{"44100 Hz fixed", "48000 Hz fixed", "88200 Hz fixed", "96000 Hz on fixed",
                                       "Set on the device fixed"}));
    EXPECT_FALSE(audio->setSampleRate(48000)) << "the device decides";

    reported = 44100;  // changed on the device
    EXPECT_TRUE(audio->followDevice());
    EXPECT_FALSE(audio->followDevice());
    EXPECT_EQ(audio->getSampleRate(), 44100);
    EXPECT_NE(adatPort5(), nullptr);
    EXPECT_EQ(rateMenu().first(), "44100 Hz on fixed");

    ASSERT_TRUE(audio->select("Built-in Audio"));
    EXPECT_EQ(rateMenu(), (QStringList{"44100 Hz on", "48000 Hz", "88200 Hz", "96000 Hz"}));
    rates()->actions()[2]->trigger();
    EXPECT_EQ(audio->getSampleRate(), 88200);
    audio->deviceRate = nullptr;
}

} // namespace stavio_test

namespace stavio_test {

// Add Track proposes the next free "Audio" name, whatever else the project
// holds (the main output, tracks named otherwise).
TEST_F(MainWindowTest, AddTrackProposesTheNextFreeName)
{
    struct Case {
        std::vector<TrackConfig> tracks;
        const char* proposed;
    };
    const Case cases[] = {
        {{{"Audio 1", true, {"ZQ640 Analog In 1", "ZQ640 Analog In 2"}}, {"Main", false, {"ZQ640 Analog Out 1"}}},
         "Audio 2"},
        {{{"Main", false, {"ZQ640 Analog Out 1"}}, {"Vocal", true, {"ZQ640 Analog In 3"}}}, "Audio 1"},
        {{{"Audio 1", true, {"ZQ640 Analog In 1"}}, {"Audio 3", true, {"ZQ640 Analog In 3"}},
          {"Audio x", true, {"ZQ640 Analog In 4"}}},
         "Audio 4"},
        {{}, "Audio 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.proposed);
        host->getMixer().setTracks(c.tracks);
        std::string proposed;
        window->editTrack = [&](TrackConfig& t, bool) {
            proposed = t.name;
            return false;
        };
        trigger("actionAddTrack");
        EXPECT_EQ(proposed, c.proposed);
    }
}

// Add Track proposes the first input no track uses, and the track added is
// the one selected.
TEST_F(MainWindowTest, AddTrackProposesTheFirstFreeInputAndSelectsTheNewTrack)
{
    std::vector<std::string> proposed;
    window->editTrack = [&](TrackConfig& t, bool) {
        proposed = t.ports;
        t.name = "Mic " + std::to_string(host->getMixer().getTracks().size());
        return true;
    };
    select("Audio 1");
    struct Case {
        std::vector<std::string> before;  // the tracks' inputs before (one each)
        const char* proposed;
    };
    const Case cases[] = {
        {{}, "ZQ640 Analog In 3"},  // Audio 1 has 1 and 2
        {{"ZQ640 Analog In 4"}, "ZQ640 Analog In 3"},
        {{"ZQ640 Analog In 3", "ZQ640 Analog In 5"}, "ZQ640 Analog In 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.proposed);
        std::vector<TrackConfig> tracks = {{"Audio 1", true, {"ZQ640 Analog In 1", "ZQ640 Analog In 2"}}};
        for (const std::string& port : c.before)
            tracks.push_back({"On " + port, true, {port}});
        host->getMixer().setTracks(tracks);
        window->refresh();
        trigger("actionAddTrack");
        EXPECT_EQ(proposed, std::vector<std::string>{c.proposed});
        TrackConfig selected;
        ASSERT_TRUE(window->selectedTrack(selected));
        EXPECT_EQ(selected.ports, std::vector<std::string>{c.proposed}) << selected.name;
        EXPECT_EQ(selected.name, host->getMixer().getTracks().back().name);
    }
}

// With every input used by a track, Add Track proposes none: the dialog
// says that no input is free, its port is "(none)" and OK waits for the
// person to pick one; nothing is added unasked.
TEST_F(MainWindowTest, AddTrackWithEveryInputTakenSaysNoneIsFree)
{
    std::vector<TrackConfig> tracks;
    PortRegistry* ports = host->getPortRegistry();
    for (int32 i = 0; i < ports->countPorts(); ++i)
        if (ports->getPort(i)->isInput())
            tracks.push_back({"On " + toUtf8(ports->getPort(i)->getName()), true, {toUtf8(ports->getPort(i)->getName())}});
    ASSERT_GE(tracks.size(), 2u);
    host->getMixer().setTracks(tracks);
    std::vector<std::string> proposed = {"not asked"};
    window->editTrack = [&](TrackConfig& t, bool) {
        proposed = t.ports;
        return false;
    };
    trigger("actionAddTrack");
    EXPECT_TRUE(proposed.empty()) << "proposed " << (proposed.empty() ? "" : proposed[0]) << ", already used";

    // The dialog as a person sees it.
    MainWindow shown(*host);
    QString said, port;
    bool okEnabled = true;
    QTimer::singleShot(0, [&]() {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* label = dialog->findChild<QLabel*>("noFreeInput");
        if (label && label->isVisible())
            said = label->text();
        const auto boxes = dialog->findChildren<QComboBox*>();
        if (boxes.size() >= 2)
            port = boxes[1]->currentText();  // after the direction
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        if (buttons)
            okEnabled = buttons->button(QDialogButtonBox::Ok)->isEnabled();
        dialog->accept();  // as Return would, were OK usable
    });
    QAction* add = shown.findChild<QAction*>("actionAddTrack");
    ASSERT_NE(add, nullptr);
    add->trigger();
    EXPECT_EQ(said.toStdString(), "No input is free: every input is used by a track.");
    EXPECT_EQ(port.toStdString(), "(none)");
    EXPECT_FALSE(okEnabled);
    EXPECT_EQ(host->getMixer().getTracks().size(), tracks.size()) << "a track was added on a used input";
}

// The file actions have their keyboard shortcuts, Save As the common
// Ctrl+Shift+S, on every platform theme.
TEST_F(MainWindowTest, TheFileActionsHaveTheirShortcuts)
{
    for (const char* name : {"actionNew", "actionOpen", "actionSave", "actionSaveAs"}) {
        QAction* a = window->findChild<QAction*>(name);
        ASSERT_NE(a, nullptr) << name;
        EXPECT_FALSE(a->shortcut().isEmpty()) << name;
    }
    EXPECT_EQ(window->findChild<QAction*>("actionSaveAs")->shortcut(), QKeySequence("Ctrl+Shift+S"));
}

} // namespace stavio_test
