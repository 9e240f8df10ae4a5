// Whether the download host can be reached: a TCP connection to the URL's
// host and port. Reports once by signal; never blocks the GUI thread.
#pragma once

#include <QAbstractSocket>
#include <QObject>
#include <QUrl>

class QTcpSocket;
class QTimer;

namespace NS_HostCheck {
inline constexpr int kConnectTimeoutMs = 30000;
}

class HostCheck : public QObject {
    Q_OBJECT
public:
    explicit HostCheck(QObject* parent = nullptr);

    void start(const QUrl& url);
    // Tests shorten the wait.
    void setTimeout(int ms) { timeoutMs_ = ms; }

signals:
    void finished(bool hostFound);

private slots:
    void slotSocketHostFound();
    void slotSocketError(QAbstractSocket::SocketError error);
    void slotTimeout();

private:
    QTcpSocket* socket_;
    QTimer* timer_;
    int timeoutMs_ = NS_HostCheck::kConnectTimeoutMs;
};
