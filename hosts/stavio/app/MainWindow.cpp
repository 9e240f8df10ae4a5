/*
 * Builds the main window of the application: the menus, the track list and the commands behind
 * them, which ask the host to act and then call refresh to show its new state. Questions to the
 * person go through function members set in the constructor (choosePath, askToSave, editTrack,
 * report), and a command that is cancelled or refused returns false. The list's rows mirror
 * shownTracks, a copy of the mixer's tracks, so a row number finds the selected track. Replacing a
 * project runs through closeCurrent, which may pass by offerToSave, save and saveAs; closing the
 * window asks the same question from closeEvent.
 */
#include "MainWindow.h"

#include "Folders.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace stavio {

namespace {

// Takes the host's strings as UTF-8, the encoding that toStdString gives on the way back. The text
// ends at the first null byte.
QString qt(const std::string& s)
{
    return QString::fromUtf8(s.c_str());
}

const char* const kProjectFilter = "Stavio projects (*.stavio);;All files (*)";
// Both the entry's text and the value the track dialog compares with to tell that no port is
// chosen, so it must differ from every real port name.
const char* const kNoPort = "(none)";
const char* const kNoFreeInput = "No input is free: every input is used by a track.";
const char* const kSamePortTwice = "The second port is the first one: choose another, or (none).";

// The track dialog: name and direction (unless fixed) and one or two ports;
// the other direction starts on its proposed ports. Added or moved, an input
// track takes no input another input track uses (`usedBy` names that track):
// the extension would give the later track no pane, or the moved track the
// other's channel.
bool runTrackDialog(QWidget* parent, TrackConfig& track, bool fixed, const std::vector<std::string>& in,
                    const std::vector<std::string>& out, const std::vector<std::string>& proposedIn,
                    const std::vector<std::string>& proposedOut,
                    const std::function<std::string(const std::string&)>& usedBy)
{
    // The widgets are children of this local dialog and go with it. The lambdas below hold locals
    // by reference, which holds good because exec returns before this function does.
    QDialog d(parent);
    d.setWindowTitle(fixed ? "Move Track" : "Add Track");
    auto* form = new QFormLayout(&d);
    auto* name = new QLineEdit(qt(track.name), &d);
    name->setEnabled(!fixed);
    auto* direction = new QComboBox(&d);
    direction->addItems({"Input", "Output"});
    direction->setCurrentIndex(track.input ? 0 : 1);
    direction->setEnabled(!fixed);
    // Above the ports, and so before them on Tab; copied like any text.
    auto* noneFree = new QLabel(kNoFreeInput, &d);
    noneFree->setObjectName("noFreeInput");
    noneFree->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    noneFree->setFocusPolicy(Qt::StrongFocus);
    auto* first = new QComboBox(&d);
    auto* second = new QComboBox(&d);
    // Below the ports while they are refused (the second repeats the first,
    // or one is another track's); copied like any text.
    auto* samePort = new QLabel(kSamePortTwice, &d);
    samePort->setObjectName("samePortTwice");
    samePort->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    samePort->setFocusPolicy(Qt::StrongFocus);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    // Refills both port boxes for the direction now shown. Clearing and adding fire
    // currentTextChanged, so portChosen also runs on half-filled boxes while this works.
    auto fill = [&]() {
        const bool input = direction->currentIndex() == 0;
        const std::vector<std::string>& ports = input ? in : out;
        // The track's own direction starts on its own ports, the other on its proposal. For an
        // input track on "In 2", Input selects "In 2", and switching to Output selects the first
        // of proposedOut.
        const std::vector<std::string>& chosen = input == track.input ? track.ports : input ? proposedIn : proposedOut;
        first->clear();
        second->clear();
        second->addItem(kNoPort);
        // Nothing proposed: no port until the person picks one.
        if (chosen.empty())
            first->addItem(kNoPort);
        for (auto& p : ports) {
            first->addItem(qt(p));
            second->addItem(qt(p));
        }
        // The boxes cannot be edited, so setCurrentText only selects an entry that exists. A port
        // that has left the list changes nothing: the first box stays on its first entry, the
        // second on "(none)".
        if (!chosen.empty())
            first->setCurrentText(qt(chosen[0]));
        if (chosen.size() > 1)
            second->setCurrentText(qt(chosen[1]));
        noneFree->setVisible(input && chosen.empty());
    };
    // A second port equal to the first makes no pair: refused as no port is.
    auto sameTwice = [&]() { return second->currentIndex() > 0 && second->currentText() == first->currentText(); };
    // What refuses a port another input track uses, else empty.
    auto taken = [&]() {
        // Only inputs are exclusive; outputs may be shared, so they are never refused here.
        // Without a usedBy function nothing is refused either.
        if (direction->currentIndex() != 0 || !usedBy)
            return std::string();
        // The first box is looked at before the second, so when both ports are taken the message
        // names the first one.
        for (QComboBox* port : {first, second}) {
            const std::string name = port->currentText().toStdString();
            const std::string other = port->currentText() == kNoPort ? std::string() : usedBy(name);
            if (!other.empty())
                return MixerTracks::portTakenText(name, other);
        }
        return std::string();
    };
    auto portChosen = [&]() {
        // The repeated port is reported before a taken one: with "In 3" in both boxes, and "In 3"
        // used by another track, the text is about the repetition.
        const std::string refusal = sameTwice() ? std::string(kSamePortTwice) : taken();
        samePort->setText(qt(refusal));
        samePort->setVisible(!refusal.empty());
        buttons->button(QDialogButtonBox::Ok)->setEnabled(!first->currentText().isEmpty() &&
                                                          first->currentText() != kNoPort && refusal.empty());
    };
    QObject::connect(first, &QComboBox::currentTextChanged, &d, [&](const QString&) { portChosen(); });
    QObject::connect(second, &QComboBox::currentTextChanged, &d, [&](const QString&) { portChosen(); });
    fill();
    portChosen();
    QObject::connect(direction, QOverload<int>::of(&QComboBox::currentIndexChanged), &d, [&](int) {
        // The new direction changes the port lists and also whether taken applies, so both steps
        // are needed. portChosen runs last to judge the finished boxes and not a state passed
        // through while filling.
        fill();
        portChosen();
    });
    form->addRow("Name", name);
    form->addRow("Direction", direction);
    form->addRow(noneFree);
    form->addRow("Port", first);
    form->addRow("Second port", second);
    form->addRow(samePort);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    form->addRow(buttons);
    // The conditions of the OK button are tested again, because the caller's track is written only
    // past this point. A cancelled or refused dialog leaves it untouched.
    if (d.exec() != QDialog::Accepted || first->currentText().isEmpty() || first->currentText() == kNoPort ||
        sameTwice() || !taken().empty())
        return false;
    // An empty name is let through; addTrack reports it when the mixer turns the track down.
    track.name = name->text().trimmed().toStdString();
    track.input = direction->currentIndex() == 0;
    // The old ports are replaced as a whole, so the track ends with one port or two. Entry 0 of
    // the second box is "(none)", hence only a higher index adds a port.
    track.ports = {first->currentText().toStdString()};
    if (second->currentIndex() > 0)
        track.ports.push_back(second->currentText().toStdString());
    return true;
}

} // namespace

MainWindow::MainWindow(StavioHost& h, QWidget* parent) : QMainWindow(parent), host(h)
{
    setObjectName("StavioMainWindow");
    // An empty path means the panel was cancelled; openProject and saveAs test for that.
    choosePath = [this](bool saving, const QString& suggested) {
        return saving ? QFileDialog::getSaveFileName(this, "Save Project", suggested, kProjectFilter)
                      : QFileDialog::getOpenFileName(this, "Open Project", suggested, kProjectFilter);
    };
    askToSave = [this](const QString& title) {
        auto answer = QMessageBox::question(this, "Stavio", "Save the changes to \"" + title + "\"?",
                                            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                            QMessageBox::Save);
        // offerToSave relies on these numbers: 0 saves, 1 discards, 2 cancels. Dismissing the box
        // with Escape counts as Cancel.
        return answer == QMessageBox::Save ? 0 : answer == QMessageBox::Discard ? 1 : 2;
    };
    editTrack = [this](TrackConfig& t, bool fixed) {
        // A track added has no ports yet: every input track counts.
        const std::string name = fixed ? t.name : std::string();
        // The port lists and proposals are gathered anew each time the dialog opens, so they
        // follow the ports and tracks of that moment. For a move the track's own name goes along
        // with the port, to tell its own use from another track's.
        return runTrackDialog(this, t, fixed, portNames(true), portNames(false), proposedPorts(true),
                              proposedPorts(false),
                              [this, name](const std::string& port) { return host.getMixer().inputTrackOn(port, name); });
    };
    report = [this](const QString& text) { QMessageBox::warning(this, "Stavio", text); };

    QMenu* file = menuBar()->addMenu("&File");
    // The inner lambda drops the checked flag that triggered carries, so each command can be a
    // plain function without arguments.
    auto add = [this](QMenu* menu, const char* name, const char* text, QKeySequence key, std::function<void()> f) {
        QAction* a = menu->addAction(text);
        a->setObjectName(name);
        a->setShortcut(key);
        connect(a, &QAction::triggered, this, [f]() { f(); });
        return a;
    };
    add(file, "actionNew", "&New", QKeySequence::New, [this] { newProject(); });
    add(file, "actionOpen", "&Open...", QKeySequence::Open, [this] { openProject(); });
    add(file, "actionSave", "&Save", QKeySequence::Save, [this] { save(); });
    // Spelled out: the platform's standard key is empty where no desktop
    // theme gives one.
    add(file, "actionSaveAs", "Save &As...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), [this] { saveAs(); });
    file->addSeparator();
    // Quitting goes through close, and so through closeEvent with its question about unsaved
    // changes.
    add(file, "actionQuit", "&Quit", QKeySequence::Quit, [this] { close(); });

    deviceMenu = menuBar()->addMenu("&Devices");
    deviceMenu->setObjectName("deviceMenu");
    // Filled again at each opening, so devices, drivers and check marks are current. The direct
    // call after it gives the menu its entries before it is first opened.
    connect(deviceMenu, &QMenu::aboutToShow, this, &MainWindow::fillDeviceMenu);
    fillDeviceMenu();

    QMenu* trackMenu = menuBar()->addMenu("&Tracks");
    add(trackMenu, "actionAddTrack", "&Add Track...", QKeySequence(), [this] { addTrack(); });
    add(trackMenu, "actionRemoveTrack", "&Remove Track", QKeySequence(), [this] { removeTrack(); });
    add(trackMenu, "actionMoveTrack", "&Move Track to Other Ports...", QKeySequence(), [this] { moveTrack(); });
    add(trackMenu, "actionTrackPane", "Track &Pane...", QKeySequence(), [this] { openTrackPane(); });

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    tracks = new QTreeWidget(central);
    tracks->setObjectName("tracks");
    tracks->setRootIsDecorated(false);
    tracks->setHeaderLabels({"Track", "Direction", "Ports"});
    tracks->header()->setStretchLastSection(true);
    // The first press of the double click has already made the row current, and that is the row
    // openTrackPane reads.
    connect(tracks, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int) { openTrackPane(); });
    layout->addWidget(tracks);
    auto* buttons = new QHBoxLayout;
    // Each track command gets a button from its menu entry, so this must follow the add calls
    // above. "&Add Track..." becomes "Add Track", and a click triggers the same action.
    for (auto* a : trackMenu->actions()) {
        auto* b = new QPushButton(a->text().remove('&').remove("..."), central);
        connect(b, &QPushButton::clicked, a, &QAction::trigger);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);
    setCentralWidget(central);
    resize(560, 360);
    refresh();
}

// Keeps the registry's order, which decides the port proposed first, and passes over null entries.
std::vector<std::string> MainWindow::portNames(bool input) const
{
    std::vector<std::string> names;
    PortRegistry* ports = host.getPortRegistry();
    for (int32 i = 0; i < ports->countPorts(); ++i) {
        IPort* p = ports->getPort(i);
        if (p && p->isInput() == input)
            names.push_back(toUtf8(p->getName()));
    }
    return names;
}

// Proposes at most one port, the first that no track of the same direction uses as either of its
// ports. With "In 1" and "In 2" and a track on "In 1", the result is "In 2"; with both used it is
// empty. For outputs that are all used it is the first output again.
std::vector<std::string> MainWindow::proposedPorts(bool input) const
{
    const std::vector<std::string> names = portNames(input);
    for (const std::string& n : names) {
        bool used = false;
        for (const TrackConfig& t : host.getMixer().getTracks())
            used = used || (t.input == input && std::count(t.ports.begin(), t.ports.end(), n) != 0);
        if (!used)
            return {n};
    }
    // Inputs taken are proposed to no other track (its pane would be
    // refused); outputs are shared.
    return names.empty() || input ? std::vector<std::string>() : std::vector<std::string>{names.front()};
}

void MainWindow::fillDeviceMenu()
{
    deviceMenu->clear();
    // clear removes the actions, but submenus made by addMenu stay as children of the menu.
    // Without this each filling would leave two more behind. It must come before the new submenus
    // are added, or they would be deleted as well.
    for (QMenu* sub : deviceMenu->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
        sub->deleteLater();
    const std::vector<std::string> entries = host.getDeviceService().menu();
    for (const std::string& e : entries) {
        QAction* a = deviceMenu->addAction(qt(e).trimmed());
        // The entry is captured as the device service gave it and handed back unchanged; only the
        // text shown is trimmed.
        connect(a, &QAction::triggered, this, [this, e]() {
            if (!host.getDeviceService().openMenuEntry(e))
                report("\"" + qt(e).trimmed() + "\" has no window to show.");
        });
    }
    if (entries.empty())
        deviceMenu->addAction("No device")->setEnabled(false);
    deviceMenu->addSeparator();

    AudioDeviceManager* audio = host.getAudioDevices();
    QMenu* drivers = deviceMenu->addMenu("Audio Device");
    // An action group is exclusive by default, so one driver at a time is checked. It belongs to
    // the submenu and is deleted with it.
    auto* driverGroup = new QActionGroup(drivers);
    // Without a current device the name is empty, so no named driver is checked.
    const std::string current = audio->current() ? audio->current()->name : std::string();
    for (int32 i = 0; i < audio->countDrivers(); ++i) {
        const std::string name = toUtf8(audio->getDriverName(i));
        QAction* a = drivers->addAction(qt(name));
        a->setCheckable(true);
        a->setChecked(name == current);
        driverGroup->addAction(a);
        // Selects by name, not by index, so the choice does not depend on the driver list keeping
        // its order until the click.
        connect(a, &QAction::triggered, this, [this, name]() { host.getAudioDevices()->select(name); });
    }
    // The interface's rate is set on the device and its driver reports it:
    // shown, not chosen. Other devices take the rate picked here.
    QMenu* rates = deviceMenu->addMenu("Sample Rate");
    rates->setObjectName("sampleRateMenu");
    auto* rateGroup = new QActionGroup(rates);
    const bool fixed = host.rateFollowsDevice();
    for (int32 rate : {44100, 48000, 88200, 96000}) {
        QAction* a = rates->addAction(QString::number(rate) + " Hz");
        a->setCheckable(true);
        // A rate outside the four listed, such as 192000, leaves them all unchecked.
        a->setChecked(rate == audio->getSampleRate());
        a->setEnabled(!fixed);
        rateGroup->addAction(a);
        connect(a, &QAction::triggered, this, [this, rate]() { host.getAudioDevices()->setSampleRate(rate); });
    }
    if (fixed) {
        rates->addSeparator();
        rates->addAction("Set on the device")->setEnabled(false);
    }
}

void MainWindow::refresh()
{
    Project* p = host.getProjectService().currentProject();
    // Qt shows its modified mark in place of "[*]" while setWindowModified is true, and nothing
    // there otherwise.
    setWindowTitle(p ? shownName(p) + "[*] - Stavio" : QString("Stavio"));
    setWindowModified(p && p->isDirty());
    // The title is renewed on every call, the list only when the tracks differ, so rows and scroll
    // position survive a plain save. The count also catches a tree whose rows do not match the
    // copy.
    if (host.getMixer().getTracks() == shownTracks && tracks->topLevelItemCount() == int(shownTracks.size()))
        return;
    TrackConfig selected;
    // Must run before shownTracks is replaced: the row number belongs to the old list. If the
    // first of three tracks goes, row 1 would otherwise name the track that used to be in row 2.
    const bool hadSelection = selectedTrack(selected);
    shownTracks = host.getMixer().getTracks();
    tracks->clear();
    for (const TrackConfig& t : shownTracks) {
        QStringList ports;
        for (auto& n : t.ports)
            ports << qt(n);
        auto* item = new QTreeWidgetItem(tracks, {qt(t.name), t.input ? "Input" : "Output", ports.join(", ")});
        // Name and direction identify a track, as they do for the mixer, so a moved track stays
        // selected although its ports changed. A removed one matches nothing.
        if (hadSelection && t.name == selected.name && t.input == selected.input)
            tracks->setCurrentItem(item);
    }
}

// Copies out the track of the current row, and leaves the argument alone when no row is current or
// the row lies beyond shownTracks.
bool MainWindow::selectedTrack(TrackConfig& track) const
{
    QTreeWidgetItem* item = tracks->currentItem();
    const int row = item ? tracks->indexOfTopLevelItem(item) : -1;
    if (row < 0 || size_t(row) >= shownTracks.size())
        return false;
    track = shownTracks[size_t(row)];
    return true;
}

// Returns true when the caller may go on, because the changes were saved or given up. False means
// stay, except that closeEvent looks at quittingUnasked once more.
bool MainWindow::offerToSave(Project* p)
{
    // Taken before save can give the project another file name, so that the later message names
    // the project as the question did.
    const QString title = shownName(p);
    const int answer = askToSave(title);
    // quitWithoutAsking may have run while the question was open; the answer then no longer counts
    // and nothing is saved.
    if (quittingUnasked)
        return false;
    if (answer == 1)
        return true;
    if (answer != 0)
        return false;
    // Cleared first so that a cancel of an earlier saveAs is not mistaken for one in this save.
    saveCancelled = false;
    if (save())
        return true;
    // A failed write was reported by save; a cancelled file panel is told here.
    if (saveCancelled && !quittingUnasked)
        report("\"" + title + "\" was not saved, so it stays open.");
    return false;
}

// Having no project counts as success. After a false the project is still open, so callers must
// stop before bringing in another.
bool MainWindow::closeCurrent()
{
    Project* p = host.getProjectService().currentProject();
    if (!p)
        return true;
    if (p->isDirty() && !offerToSave(p))
        return false;
    if (!host.getProjectService().closeProject(p, false)) {
        report("The project cannot be closed now.");
        return false;
    }
    return true;
}

bool MainWindow::newProject()
{
    if (!closeCurrent())
        return false;
    host.getProjectService().newProject("Untitled");
    refresh();
    return true;
}

// The file name once the project has a path, as "Mix.stavio" for "/music/Mix.stavio", else its
// title. Neither the project nor its path pointer may be null.
QString MainWindow::shownName(Project* p)
{
    return *p->getPath() ? QFileInfo(p->getPath()).fileName() : qt(p->titleText());
}

// Tries the folder last used, if it still exists, then the user's documents folder, then the home
// folder.
QString MainWindow::startFolder() const
{
    if (!lastFolder.isEmpty() && QFileInfo(lastFolder).isDir())
        return lastFolder;
    std::string documents;
    if (FSFindFolder(kUserDomain, kDocumentsFolderType, false, documents) == noErr)
        return qt(documents);
    return QDir::homePath();
}

void MainWindow::usedFolderOf(const QString& path)
{
    lastFolder = QFileInfo(path).absolutePath();
}

bool MainWindow::openProject()
{
    const QString path = choosePath(false, startFolder());
    if (path.isEmpty())
        return false;
    // Remembered before the file is read, so that after a failed opening the next panel starts in
    // the same folder.
    usedFolderOf(path);
    return openProject(path);
}

bool MainWindow::openProject(const QString& path)
{
    // Read and checked first: a file that does not open leaves the open
    // project, its windows and the device as they are.
    std::string error;
    IPtr<Project> read = host.getProjectService().readProject(path.toStdString(), error);
    if (!read) {
        report("\"" + path + "\" could not be opened: " + qt(error));
        return false;
    }
    if (!closeCurrent())
        return false;
    host.getProjectService().addOpened(read);
    refresh();
    return true;
}

// Reports a failed write itself, so callers add no message. With no project it returns false
// silently.
bool MainWindow::save()
{
    Project* p = host.getProjectService().currentProject();
    if (!p)
        return false;
    if (!*p->getPath())
        return saveAs();
    std::string error;
    if (!host.getProjectService().saveProject(std::string(), error)) {
        report("The project could not be saved: " + qt(error));
        return false;
    }
    refresh();
    return true;
}

bool MainWindow::saveAs()
{
    Project* p = host.getProjectService().currentProject();
    if (!p)
        return false;
    // Proposes the present file name, or for a project never saved its title with the ending:
    // "Song" gives "Song.stavio".
    const QString name = *p->getPath() ? QFileInfo(p->getPath()).fileName() : qt(p->titleText()) + ".stavio";
    QString path = choosePath(true, QDir(startFolder()).filePath(name));
    if (path.isEmpty()) {
        // Tells offerToSave that the false result is a cancel, which has not been reported, and
        // not a failed write, which has.
        saveCancelled = true;
        return false;
    }
    usedFolderOf(path);
    // The ending is added only where there is none: "song" becomes "song.stavio", while "song.v2"
    // is kept because "v2" counts as a suffix.
    if (QFileInfo(path).suffix().isEmpty())
        path += ".stavio";
    std::string error;
    if (!host.getProjectService().saveProject(path.toStdString(), error)) {
        report("The project could not be saved: " + qt(error));
        return false;
    }
    refresh();
    return true;
}

bool MainWindow::addTrack()
{
    TrackConfig t;
    t.name = host.getMixer().nextTrackName();
    t.ports = proposedPorts(true);
    if (!editTrack(t, false))
        return false;
    if (!host.getMixer().addTrack(t)) {
        report("The track \"" + qt(t.name) + "\" could not be added: its name is taken or empty.");
        return false;
    }
    // Brings shownTracks and the rows into step, so index i below means the same track in both.
    refresh();
    // The new track is the one selected.
    for (size_t i = 0; i < shownTracks.size(); ++i)
        if (shownTracks[i].name == t.name && shownTracks[i].input == t.input)
            tracks->setCurrentItem(tracks->topLevelItem(int(i)));
    return true;
}

bool MainWindow::removeTrack()
{
    TrackConfig t;
    // Does nothing, and says nothing, when no track is selected or the mixer refuses.
    if (!selectedTrack(t) || !host.getMixer().removeTrack(t.name, t.input))
        return false;
    refresh();
    return true;
}

bool MainWindow::moveTrack()
{
    TrackConfig t;
    // The dialog edits a copy. Name and direction are locked in it, so they still find the track
    // in the mixer, and only the ports are new.
    if (!selectedTrack(t) || !editTrack(t, true))
        return false;
    std::string why;
    if (!host.getMixer().assignTrackPorts(t.name, t.input, t.ports, &why)) {
        report("The track \"" + qt(t.name) + "\" could not be moved." + (why.empty() ? "" : " " + qt(why)));
        return false;
    }
    refresh();
    return true;
}

bool MainWindow::openTrackPane()
{
    TrackConfig t;
    if (!selectedTrack(t)) {
        report("Select an input track to show its pane.");
        return false;
    }
    if (!t.input) {
        report("The track \"" + qt(t.name) + "\" is an output: only input tracks have a pane.");
        return false;
    }
    std::string error;
    // The name alone is enough here, since outputs were turned away above.
    if (!host.getTrackPanes().open(t.name, error)) {
        // The full stop is added here, so the error text should come without one.
        report("The pane cannot be shown: " + qt(error) + ".");
        return false;
    }
    return true;
}

void MainWindow::quitWithoutAsking()
{
    // Set before close, which calls closeEvent at once. It is not reset, so a question already
    // open sees it when it returns.
    quittingUnasked = true;
    close();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    Project* p = host.getProjectService().currentProject();
    // A quit without asking that comes while the question is open (its
    // nested close does nothing) closes the window all the same.
    if (!quittingUnasked && p && p->isDirty() && !offerToSave(p) && !quittingUnasked) {
        // Reached only with unsaved changes, a refusal from offerToSave and no unasked quit, even
        // one that came during the question. Ignoring the event keeps the window open.
        event->ignore();
        return;
    }
    event->accept();
    // Sent only for a close that goes through. The project itself is not closed here, even when
    // its changes were discarded.
    emit quitRequested();
}

} // namespace stavio
