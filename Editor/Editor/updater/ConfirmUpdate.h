// One update run from the about page: fetches the update description,
// reads it against the installed versions, checks the download host, lets
// the user choose, runs the chosen downloads side by side and then the
// remaining steps one after another (unpacking, firmware updater,
// installers). Every way a run ends emits finish().
#pragma once

#include "UpdateAction.h"
#include "UpdateXmlReader.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>

class HostCheck;
class QNetworkAccessManager;
class QNetworkReply;
#include <QProgressDialog>
class QWidget;

namespace NS_ConfirmUpdate {
// Where the update description lies; ZQ640_UPDATE_HOST ("host" or
// "host:port") names another server, for tests.
QUrl updateUrl();
inline constexpr char UPDATE_PATH[] = "/shared/xml/ZQ640.xml";
inline constexpr char DEFAULT_HOST[] = "www.korvane.com";
inline constexpr int kRequestTimeoutMs = 30000;
inline constexpr int kHostCheckPort = 21;
// The longest description read.
inline constexpr int kMaxDescriptionBytes = 4 << 20;
// The most updates a description may offer; one offering more is refused.
inline constexpr int kMaxItems = 100;
// Downloads running at once; the others wait their turn.
inline constexpr int kParallelDownloads = 3;
}  // namespace NS_ConfirmUpdate

// [main thread] all methods.
class ConfirmUpdate : public QObject {
    Q_OBJECT
public:
    explicit ConfirmUpdate(QWidget* parent);
    ~ConfirmUpdate() override;

    ConfirmUpdate(const ConfirmUpdate&) = delete;
    ConfirmUpdate& operator=(const ConfirmUpdate&) = delete;

    // Begins a run with the installed versions; nothing while the
    // description request is still pending.
    void start(const UpdateXmlReader::VERSIONS& installed);

    bool isPending() const { return reply_ != nullptr; }
    const UpdateXmlReader::VERSIONS& installedVersions() const { return installed_; }
    // The description of the last run that answered; empty after an error.
    const QByteArray& description() const { return description_; }
    QProgressDialog* progressDialog() const { return progress_; }
    HostCheck* hostCheck() const { return hostCheck_; }
    const UpdateActionList& actionList() const { return actions_; }
    const DownloadedList& downloadedList() const { return downloaded_; }

signals:
    // The run has ended, whatever the outcome; start may be called again.
    void finish();

private slots:
    void replyReadyRead();
    void replyFinished();
    void canceled();
    void hostCheckFinished(bool hostFound);
    void downloadFinished(bool ok);
    void finished(bool ok);
    void onAction();

private:
    void analyze(QNetworkReply* reply);
    void closeProgress();
    bool isPortOpen() const;
    // Starts waiting downloads while fewer than kParallelDownloads run.
    void startDownloads();
    // Once every download has reported: the run goes on or ends.
    void downloadsDone();

    QPointer<QWidget> parentWidget_;
    QNetworkAccessManager* network_;
    QNetworkReply* reply_ = nullptr;
    UpdateXmlReader::VERSIONS installed_;
    QByteArray description_;
    std::unique_ptr<UpdateXmlReader> items_;
    HostCheck* hostCheck_;
    QPointer<QProgressDialog> progress_;
    UpdateActionList actions_;
    DownloadedList downloaded_;
    int started_ = 0;
    int reported_ = 0;
    int failed_ = 0;
    bool tooLong_ = false;
    // Downloads not started yet, in the dialog's order (owned).
    UpdateActionList waiting_;
    int running_ = 0;
    // The first failure's text; shown once for the whole run.
    QString failure_;
    bool failureCritical_ = false;
    bool told_ = false;
    bool telling_ = false;
};
