#include "Downloader.h"

#include "AppConstants.h"
#include "MyMessageBox.h"
#include "UpdaterTexts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <cerrno>
#include <unistd.h>

QPointer<QProgressDialog> Downloader::m_progressDlg;
int Downloader::m_progressRefCnt = 0;

namespace {

QString tx(const char* text) { return QCoreApplication::translate("Downloader", text); }

QString networkErrorText()
{
    return tx("Network error.\nCheck that your computer is correctly connected to the Internet, or try again "
              "after a while.");
}

// FTP failures keep their own wording: a host that is not found is a
// connection problem, anything else the client's own text.
QString failureText(const QNetworkReply* reply)
{
    if (reply->url().scheme().toLower() != QLatin1String("ftp"))
        return networkErrorText();
    if (reply->error() == QNetworkReply::HostNotFoundError)
        return tx("Internet connection error. Check that your computer is correctly connected to the Internet, or "
                  "try again after a while.");
    return reply->errorString().isEmpty() ? networkErrorText() : reply->errorString();
}

}  // namespace

Downloader::Downloader(QWidget* parentWidget, bool showProgress, QObject* parent)
    : QObject(parent),
      parentWidget_(parentWidget),
      showProgress_(showProgress),
      network_(new QNetworkAccessManager(this)),
      timer_(new QTimer(this))
{
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &Downloader::transferTimeout);
}

Downloader::~Downloader()
{
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
        reply_ = nullptr;
    }
    closeProgress();
}

QString Downloader::remoteFileName(const QUrl& url)
{
    QString name = url.path();
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    name.replace(QLatin1Char('\\'), QLatin1Char('_'));
    name.remove(QChar(0));
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("download");
    return name;
}

QUrl Downloader::requestUrl(const QUrl& url)
{
    QUrl out = url;
    if (url.isValid() && url.scheme().toLower() == QLatin1String("ftp"))
        out.setPort(NS_Downloader::kFtpPort);
    return out;
}

void Downloader::download(const QUrl& url, const QString& folder)
{
    if (url.isEmpty()) {
        report(QStringList());
        return;
    }
    if (showProgress_) {
        ++m_progressRefCnt;
        usesDialog_ = true;
        if (!m_progressDlg) {
            auto* dlg = new QProgressDialog(tx("Downloading..."), tx("Cancel"), 0, 1, parentWidget_);
            dlg->setWindowFlags(dlg->windowFlags() & ~Qt::WindowContextHelpButtonHint);
            dlg->setWindowTitle(STR_APP_TITLE);
            dlg->setWindowModality(Qt::ApplicationModal);
            dlg->setAutoClose(false);
            dlg->setAutoReset(false);
            m_progressDlg = dlg;
        }
        connect(m_progressDlg, &QProgressDialog::canceled, this, &Downloader::canceled);
        m_progressDlg->show();
    }
    folder_ = folder;
    if (!folder_.endsWith(QLatin1Char('/')))
        folder_ += QLatin1Char('/');
    firstProgress_ = true;
    lastReceived_ = 0;
    cancelled_ = false;

    // FTP goes through the same client as HTTP; the port is always 21.
    QNetworkRequest request(requestUrl(url));
    reply_ = network_->get(request);
    connect(reply_, &QNetworkReply::finished, this, &Downloader::replyFinished);
    connect(reply_, &QNetworkReply::downloadProgress, this, &Downloader::downloadedProgress);
    connect(reply_, &QNetworkReply::errorOccurred, this, &Downloader::error);
    timer_->start(timeoutMs_);
}

void Downloader::downloadedProgress(qint64 received, qint64 total)
{
    timer_->stop();
    if (cancelled_)
        return;
    if (usesDialog_ && m_progressDlg) {
        if (firstProgress_ && total > 0) {
            m_progressDlg->setMaximum(int(qMin<qint64>(m_progressDlg->maximum() + total, INT_MAX)));
            firstProgress_ = false;
        }
        m_progressDlg->setValue(int(qMin<qint64>(m_progressDlg->value() + (received - lastReceived_), INT_MAX)));
    }
    lastReceived_ = received;
    timer_->start(timeoutMs_);
}

void Downloader::error(QNetworkReply::NetworkError) {}

void Downloader::replyFinished()
{
    timer_->stop();
    QNetworkReply* reply = reply_;
    if (!reply)
        return;
    if (reply->error() != QNetworkReply::NoError) {
        reply->disconnect(this);
        if (reply->error() != QNetworkReply::OperationCanceledError && !cancelled_)
            NS_UpdaterTexts::warning(parentWidget_, failureText(reply));
        QTimer::singleShot(1, this, &Downloader::replyFinished2);
        return;
    }
    QStringList files;
    getFiles(reply, files);
    reply->deleteLater();
    reply_ = nullptr;
    report(files);
}

void Downloader::replyFinished2()
{
    if (reply_)
        reply_->deleteLater();
    reply_ = nullptr;
    report(QStringList());
}

void Downloader::report(const QStringList& files)
{
    // A cancel racing the transfer's own end reports once.
    if (reported_)
        return;
    reported_ = true;
    emit finished(files);
}

bool Downloader::getFiles(QNetworkReply* reply, QStringList& files)
{
    remoteFileName_ = remoteFileName(reply->url());
    const QString path = confirmFileName();
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        NS_UpdaterTexts::critical(parentWidget_, file.errorString());
        return false;
    }
    const QByteArray body = reply->readAll();
    // Written through the descriptor so that the reason of a failure is known.
    qint64 done = 0;
    int writeErrno = 0;
    while (done < body.size()) {
        const ssize_t n = ::write(file.handle(), body.constData() + done, size_t(body.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            writeErrno = n < 0 ? errno : ENOSPC;
            break;
        }
        done += n;
    }
    QString message;
    if (done != body.size())
        message = writeErrno == ENOSPC || writeErrno == EDQUOT ? tx("Disk is full.")
                                                               : tx("Failed to write file (%1).").arg(path);
    file.close();
    if (message.isEmpty() && file.error() != QFileDevice::NoError)
        message = tx("Failed to write file (%1).").arg(path);
    if (!message.isEmpty()) {
        file.remove();
        NS_UpdaterTexts::critical(parentWidget_, message);
        return false;
    }
    files.append(path);
    return true;
}

void Downloader::canceled()
{
    timer_->stop();
    cancelled_ = true;
    if (reply_ && reply_->isRunning())
        reply_->abort();
    else if (!reported_)
        QTimer::singleShot(1, this, &Downloader::replyFinished2);
}

void Downloader::transferTimeout()
{
    canceled();
    NS_UpdaterTexts::warning(parentWidget_, networkErrorText());
}

void Downloader::closeProgress()
{
    if (!usesDialog_)
        return;
    usesDialog_ = false;
    if (!m_progressDlg || m_progressRefCnt < 1)
        return;
    --m_progressRefCnt;
    disconnect(m_progressDlg, &QProgressDialog::canceled, this, &Downloader::canceled);
    if (m_progressRefCnt == 0) {
        QProgressDialog* dlg = m_progressDlg;
        m_progressDlg = nullptr;
        dlg->close();
        dlg->setValue(0);
        delete dlg;
    }
}

QString Downloader::confirmFileName()
{
    const QString proposed = folder_ + remoteFileName_;
    if (!QFileInfo::exists(proposed) && !QFileInfo(proposed).isSymLink())
        return proposed;
    const QFileInfo remote(remoteFileName_);
    if (autoNumber_) {
        const QString base = remote.completeBaseName();
        const QString suffix = remote.suffix().isEmpty() ? QString() : QLatin1Char('.') + remote.suffix();
        for (int n = 1;; ++n) {
            const QString path = folder_ + base + QString::number(n) + suffix;
            if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
                return path;
        }
    }
    if (QFileInfo(proposed).isWritable() && QFileInfo(proposed).isFile()) {
        const auto answer = MyMessageBox::question(
            parentWidget_, remoteFileName_ + tx(" already exists.\nDo you want to overwrite it?"),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
        if (parentWidget_)
            parentWidget_->repaint();
        if (m_progressDlg)
            m_progressDlg->repaint();
        if (answer == QMessageBox::Yes) {
            QFile::remove(proposed);
            return proposed;
        }
        if (answer != QMessageBox::No)
            return QString();
    }
    QString chosen = QFileDialog::getSaveFileName(parentWidget_, QString(), proposed, QString());
    if (chosen.isEmpty())
        return QString();
    const QString suffix = QFileInfo(proposed).suffix();
    if (QFileInfo(chosen).suffix().compare(suffix, Qt::CaseInsensitive) != 0 && !suffix.isEmpty())
        chosen += QLatin1Char('.') + suffix;
    return chosen;
}
