// The desktop's request to quit (SIGTERM at logout, SIGINT from a terminal)
// reaches the application as the platform's Quit does: its windows close
// normally, so the settings are saved, and the event loop ends.
#pragma once

#include <QObject>

class QSocketNotifier;

class QuitRequest : public QObject {
    Q_OBJECT
public:
    // [first thing in main] Installs the handlers before anything can wait:
    // a signal from then on is taken once the event loop runs; a start that
    // does not reach the loop within a bound after it (a library's load that
    // hangs) is ended with status 0, nothing written (nothing has changed).
    static bool installEarly();
    // From here on a signal reaches the event loop and quits as the
    // platform's Quit does.
    static void loopRuns();
    // Installs the handlers when not yet done (then every signal goes
    // through the loop), and hears them; one object per process.
    explicit QuitRequest(QObject* parent = nullptr);
    // From here to the end of the process the two signals are ignored: the
    // quit they ask for is already under way.
    ~QuitRequest() override;

    // A signal asked for the quit: nothing may wait for an answer now.
    static bool isUnderWay();

    QuitRequest(const QuitRequest&) = delete;
    QuitRequest& operator=(const QuitRequest&) = delete;

private slots:
    void slotSignalled();

private:
    QSocketNotifier* notifier_ = nullptr;
};
