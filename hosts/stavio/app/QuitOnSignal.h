// A quit asked from outside: SIGTERM (a session's end, a service manager)
// and SIGINT (Ctrl-C in a terminal) reach the event loop as a Qt signal, so
// the host ends as its File > Quit ends it: windows closed, extensions shut
// down, everything released. The handler only writes the signal's number to
// a socket the main thread watches.
//
// Such a quit cannot ask about a changed project: its changes go to a copy
// beside the project's file (keepUnsavedChanges), the file itself stays as
// it was last saved, and the host still quits at once.
#pragma once

#include <QObject>

#include <string>

class QSocketNotifier;

namespace stavio {

class StavioHost;

// [main thread] all methods; one object per process.
class QuitOnSignal : public QObject {
    Q_OBJECT
public:
    // Installs the handlers of SIGTERM and SIGINT; one ignored at start
    // (as under nohup) stays ignored.
    explicit QuitOnSignal(QObject* parent = nullptr);
    // [first thing in main] Installs the handlers before anything can wait
    // (a module loading, its question): until loopRuns() a signal ends the
    // process at once, as nothing is unsaved before the event loop runs,
    // saying so on stderr and leaving no temporary file.
    static void installEarly();
    // From here on a signal reaches the event loop through requested().
    static void loopRuns();
    // The signals it handled are ignored from then on: a quit is under way
    // (teardown, leak check) and a late signal must not end it halfway.
    ~QuitOnSignal() override;
    QuitOnSignal(const QuitOnSignal&) = delete;
    QuitOnSignal& operator=(const QuitOnSignal&) = delete;

    bool installed() const { return notifier != nullptr; }

signals:
    // Once for each signal that came.
    void requested(int signal);

private:
    void readPending();

    QSocketNotifier* notifier = nullptr;
    bool handled[2] = {false, false};  // SIGTERM, SIGINT
};

// What keepUnsavedChanges did.
struct KeptChanges {
    bool needed = false;  // the current project had changes
    bool kept = false;    // and they are in path now
    std::string path;
    std::string error;    // why they could not be kept
};

// [main thread] Writes the current project, when it has changes, to a new
// file "<name> (unsaved changes)<.ext>" ("... changes 2)" and on when taken) beside
// its file, or in the documents folder when it has none or its folder
// takes no file; never over an existing file. The project then names that
// copy.
KeptChanges keepUnsavedChanges(StavioHost& host);

}  // namespace stavio
