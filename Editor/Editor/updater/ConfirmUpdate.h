// The update check the about page starts: fetches the update description
// from the maker's web endpoint and reports the end of the run with finish().
// GUI thread only.
#pragma once

#include "UpdateXmlReader.h"

#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;
class QWidget;

namespace NS_ConfirmUpdate {
// Where the update description lies; ZQ640_UPDATE_HOST ("host" or
// "host:port") names another server, for tests.
QUrl updateUrl();
inline constexpr char UPDATE_PATH[] = "/shared/xml/ZQ640.xml";
inline constexpr char DEFAULT_HOST[] = "www.korvane.com";
inline constexpr int kRequestTimeoutMs = 30000;
}  // namespace NS_ConfirmUpdate

class ConfirmUpdate : public QObject {
    Q_OBJECT
public:
    explicit ConfirmUpdate(QWidget* parent);
    ~ConfirmUpdate() override;

    ConfirmUpdate(const ConfirmUpdate&) = delete;
    ConfirmUpdate& operator=(const ConfirmUpdate&) = delete;

    // Begins a run with the installed versions; nothing while a request is
    // still pending.
    void start(const UpdateXmlReader::VERSIONS& installed);

    bool isPending() const { return reply_ != nullptr; }
    const UpdateXmlReader::VERSIONS& installedVersions() const { return installed_; }
    // The description of the last run that answered; empty after an error.
    const QByteArray& description() const { return description_; }

signals:
    // The run has ended, whatever the outcome; start may be called again.
    void finish();

private slots:
    void replyFinished();

private:
    QNetworkAccessManager* network_;
    QNetworkReply* reply_ = nullptr;
    UpdateXmlReader::VERSIONS installed_;
    QByteArray description_;
};
