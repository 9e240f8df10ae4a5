// The desktop's request to quit (SIGTERM at logout, SIGINT from a terminal)
// reaches the application as the platform's Quit does: its windows close
// normally, so the settings are saved, and the event loop ends.
#pragma once

#include <QObject>

class QSocketNotifier;

class QuitRequest : public QObject {
    Q_OBJECT
public:
    // Installs the handlers; one object per process.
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
