// The host's main window, for a person: the File menu (new, open, save,
// save as, quit), the device menu the extensions fill (with the audio
// device and its sample rate: the interface's as its driver reports it), and the tracks of the mixer with their
// ports, to add, remove and move to other ports, and to open an input
// track's pane (also by a double click on it). One project is open at a
// time; a changed project is offered for saving before it goes. The title
// names the project's file once it has one.
#pragma once

#include "StavioHost.h"

#include <QMainWindow>

#include <functional>
#include <vector>

class QMenu;
class QTreeWidget;

namespace stavio {

// [main thread] all methods.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(StavioHost& host, QWidget* parent = nullptr);

    // What the window asks a person; tests replace them.
    // A project file to open (save: to write), the panel starting at
    // suggested (a folder, or a file in it); empty: cancelled.
    std::function<QString(bool save, const QString& suggested)> choosePath;
    // The current project has changes: 0 save, 1 discard, 2 cancel.
    std::function<int(const QString& title)> askToSave;
    // A track's name, direction and ports; false: cancelled. With fixed,
    // only the ports can change (moving a track).
    std::function<bool(TrackConfig& track, bool fixed)> editTrack;
    // A failure to report.
    std::function<void(const QString& text)> report;

    // The menu actions.
    bool newProject();
    bool openProject();
    bool openProject(const QString& path);
    bool save();
    bool saveAs();
    bool addTrack();
    bool removeTrack();
    bool moveTrack();
    bool openTrackPane();

    // A quit that must not ask (a signal's, at a session's end): the window
    // closes without offering to save (the caller has kept the changes),
    // and a question still open is taken as cancelled.
    void quitWithoutAsking();

    // Follows the host: title, changed mark, tracks. Cheap when nothing changed.
    void refresh();
    // The selected track; false when none is.
    bool selectedTrack(TrackConfig& track) const;
    QTreeWidget* trackList() const { return tracks; }

signals:
    void quitRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Offers to save a changed project, then closes it; false: it stays.
    bool closeCurrent();
    // Asks whether to save the changed project before it goes; false when
    // it must stay (cancelled, or the save failed or was cancelled: told).
    bool offerToSave(Project* project);
    // The project's file name once it has a file, else its title.
    static QString shownName(Project* project);
    void fillDeviceMenu();
    std::vector<std::string> portNames(bool input) const;
    // What Add Track proposes: the first port of that direction no track
    // uses; with every one used, no input (the dialog says none is free)
    // and the first output.
    std::vector<std::string> proposedPorts(bool input) const;
    // Where the file panels start: the folder last used, else the documents folder.
    QString startFolder() const;
    void usedFolderOf(const QString& path);

    StavioHost& host;
    QMenu* deviceMenu = nullptr;
    QTreeWidget* tracks = nullptr;
    std::vector<TrackConfig> shownTracks;
    QString lastFolder;
    bool saveCancelled = false;  // the last save as ended in a cancelled file panel
    bool quittingUnasked = false;
};

} // namespace stavio
