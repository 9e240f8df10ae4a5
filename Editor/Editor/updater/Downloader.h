// Fetches one file over HTTP or FTP into a folder. Downloads running at the
// same time share one progress dialog; a transfer without progress for the
// time-out (a minute) is cancelled; an existing file is numbered or asked
// about. GUI thread only.
#pragma once

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

class QNetworkAccessManager;
#include <QProgressDialog>
class QTimer;
class QWidget;

namespace NS_Downloader {
inline constexpr int kTransferTimeoutMs = 60000;
inline constexpr int kFtpPort = 21;
}  // namespace NS_Downloader

class Downloader : public QObject {
    Q_OBJECT
public:
    Downloader(QWidget* parentWidget, bool showProgress, QObject* parent = nullptr);
    ~Downloader() override;

    Downloader(const Downloader&) = delete;
    Downloader& operator=(const Downloader&) = delete;

    // Starts the transfer; the end is reported by finished().
    void download(const QUrl& url, const QString& folder);
    // An existing file gets a numbered name instead of a question.
    void setAutoNumber(bool on) { autoNumber_ = on; }
    // The inactivity time-out; tests shorten it.
    void setTransferTimeout(int ms) { timeoutMs_ = ms; }

    // The last path component of a URL, made safe as a file name: no
    // separators, never "." or "..", never empty.
    static QString remoteFileName(const QUrl& url);
    // The URL actually fetched: FTP always on port 21.
    static QUrl requestUrl(const QUrl& url);
    // The dialog the running downloads share, or none.
    static QProgressDialog* progressDialog() { return m_progressDlg; }

signals:
    // The written file's path; empty on failure or cancel.
    void finished(const QStringList& files);

private slots:
    void replyFinished();
    void replyFinished2();
    void downloadedProgress(qint64 received, qint64 total);
    void canceled();
    void error(QNetworkReply::NetworkError);
    void transferTimeout();

private:
    bool getFiles(QNetworkReply* reply, QStringList& files);
    QString confirmFileName();
    void closeProgress();
    void report(const QStringList& files);

    QPointer<QWidget> parentWidget_;
    bool showProgress_;
    QNetworkAccessManager* network_;
    QNetworkReply* reply_ = nullptr;
    QString remoteFileName_;
    QString folder_;
    bool cancelled_ = false;
    bool autoNumber_ = false;
    bool firstProgress_ = true;
    bool usesDialog_ = false;
    bool reported_ = false;
    qint64 lastReceived_ = 0;
    QTimer* timer_;
    int timeoutMs_ = NS_Downloader::kTransferTimeoutMs;

    static QPointer<QProgressDialog> m_progressDlg;
    static int m_progressRefCnt;
};
