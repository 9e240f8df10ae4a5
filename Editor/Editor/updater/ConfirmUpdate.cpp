#include "ConfirmUpdate.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QWidget>

QUrl NS_ConfirmUpdate::updateUrl()
{
    QString host = qEnvironmentVariable("ZQ640_UPDATE_HOST");
    if (host.isEmpty())
        host = DEFAULT_HOST;
    QUrl url(QStringLiteral("http://") + host);
    url.setPath(UPDATE_PATH);
    return url;
}

ConfirmUpdate::ConfirmUpdate(QWidget* parent)
    : QObject(parent), network_(new QNetworkAccessManager(this))
{
}

ConfirmUpdate::~ConfirmUpdate()
{
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
        reply_ = nullptr;
    }
}

void ConfirmUpdate::start(const UpdateXmlReader::VERSIONS& installed)
{
    if (reply_)
        return;
    installed_ = installed;
    description_.clear();
    QNetworkRequest request(NS_ConfirmUpdate::updateUrl());
    // A server that never answers still ends the run.
    request.setTransferTimeout(NS_ConfirmUpdate::kRequestTimeoutMs);
    reply_ = network_->get(request);
    connect(reply_, &QNetworkReply::finished, this, &ConfirmUpdate::replyFinished);
}

void ConfirmUpdate::replyFinished()
{
    QNetworkReply* reply = reply_;
    if (!reply)
        return;
    reply_ = nullptr;
    if (reply->error() == QNetworkReply::NoError)
        description_ = reply->readAll();
    reply->deleteLater();
    emit finish();
}
