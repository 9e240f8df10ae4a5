// Fetches one file over HTTP or FTP into a folder. The body goes to the file
// as it arrives, is checked against the size the server announced and is
// stopped at a size limit; a failed transfer leaves no file. Downloads
// running at the same time share one progress dialog, closed when the last
// of them has reported; a transfer without progress for the time-out (a
// minute) is cancelled; an existing file is numbered or asked about. GUI
// thread only.
#pragma once

#include "SafeFile.h"

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;
#include <QProgressDialog>
class QTimer;
class QWidget;

namespace NS_Downloader {
inline constexpr int kTransferTimeoutMs = 60000;
inline constexpr int kFtpPort = 21;
// The largest file fetched; a larger one is refused or stopped there.
inline constexpr qint64 kMaxDownloadBytes = qint64(4) << 30;
// What the reply may hold before it is written out.
inline constexpr qint64 kReadBufferBytes = qint64(1) << 20;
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
    // The size limit; tests lower it.
    void setMaxSize(qint64 bytes) { maxSize_ = bytes; }
    // A transfer whose size the server does not announce is refused (an
    // installer is never taken from a connection that merely closed).
    void setRequireLength(bool on) { requireLength_ = on; }
    // Failures are kept (failureMessage()) instead of shown, for a caller that
    // tells many downloads' failures at once.
    void setQuiet(bool on) { quiet_ = on; }
    const QString& failureMessage() const { return failureText_; }
    bool failureIsCritical() const { return failureCritical_; }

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
    void readyRead();
    void downloadedProgress(qint64 received, qint64 total);
    void canceled();
    void error(QNetworkReply::NetworkError);
    void transferTimeout();

private:
    // Opens the target file on the first bytes of a good answer; false when
    // the transfer is not to be written (refused, failed or declined).
    bool openTarget();
    // Writes what the reply holds; false once the transfer has failed.
    bool writeAvailable();
    // Ends the transfer with `message` (shown as a critical message unless
    // empty); the partial file goes.
    void fail(const QString& message);
    void discardFile();
    enum Severity { Warning, Critical };
    // Shows a message; a report due meanwhile waits until it is closed.
    void tell(Severity severity, const QString& message);
    QString tooLargeText() const;
    QString noLengthText() const;
    QString sizeMismatchText() const;
    static bool isGoodAnswer(const QNetworkReply* reply);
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
    bool requireLength_ = false;
    bool quiet_ = false;
    QString failureText_;
    bool failureCritical_ = false;
    bool firstProgress_ = true;
    bool usesDialog_ = false;
    bool reported_ = false;
    qint64 lastReceived_ = 0;
    QTimer* timer_;
    int timeoutMs_ = NS_Downloader::kTransferTimeoutMs;
    qint64 maxSize_ = NS_Downloader::kMaxDownloadBytes;

    // The file being written: beside its target until it is whole.
    std::unique_ptr<safefile::AtomicFile> file_;
    QString path_;
    qint64 written_ = 0;
    qint64 expected_ = -1;    // the announced size, -1 when none
    bool failed_ = false;     // ended by a write error, a limit or a refusal
    bool declined_ = false;   // the user chose no file name
    bool choosing_ = false;   // the overwrite question is open
    bool finishLater_ = false;  // the reply ended while the question was open
    int telling_ = 0;           // a message box of this download is open
    bool reportLater_ = false;
    QStringList laterFiles_;

    static QPointer<QProgressDialog> m_progressDlg;
    static int m_progressRefCnt;
};
