/*
 * Streams one network reply into a file that replaces its target only once complete. download()
 * starts the request and the inactivity timer; readyRead() drains the reply through
 * writeAvailable(), which opens the target when the first data is there, and replyFinished()
 * writes the rest, checks the size and commits. A failure, cancel or time-out sets a flag and
 * aborts a running reply, so it too passes through replyFinished() and then replyFinished2().
 * These ends meet in report(), which emits finished() once. Message boxes and the file question
 * run nested event loops, so flags and reply_ are tested again after them.
 */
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

// Becomes null by itself when the dialog is destroyed with its parent widget, hence the null tests
// before its uses.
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
    // One expiry ends the transfer; until then downloadedProgress() stops and restarts the timer.
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &Downloader::transferTimeout);
}

Downloader::~Downloader()
{
    discardFile();
    if (reply_) {
        // Disconnected before abort(), which emits finished() at once and would otherwise run
        // replyFinished() on an object being destroyed.
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
        reply_ = nullptr;
    }
    closeProgress();
}

QString Downloader::remoteFileName(const QUrl& url)
{
    // path() decodes percent escapes, so an encoded slash already counts as a separator here:
    // "/a/b%2Fc.zip" gives "c.zip".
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
    // This report comes from inside the call, so finished() must be connected before download() is
    // called.
    if (url.isEmpty()) {
        report(QStringList());
        return;
    }
    if (showProgress_) {
        // Raised together with usesDialog_, which lets closeProgress() give back exactly the one
        // share taken here.
        ++m_progressRefCnt;
        usesDialog_ = true;
        if (!m_progressDlg) {
            auto* dlg = new QProgressDialog(tx("Downloading..."), tx("Cancel"), 0, 1, parentWidget_);
            dlg->setWindowFlags(dlg->windowFlags() & ~Qt::WindowContextHelpButtonHint);
            dlg->setWindowTitle(STR_APP_TITLE);
            dlg->setWindowModality(Qt::ApplicationModal);
            // Left on, these would reset and hide the dialog whenever the value reaches the
            // maximum, although other downloads may still be adding their totals.
            dlg->setAutoClose(false);
            dlg->setAutoReset(false);
            m_progressDlg = dlg;
        }
        // Each download connects its own slot to the shared dialog, so one press of Cancel stops
        // all that are running.
        connect(m_progressDlg, &QProgressDialog::canceled, this, &Downloader::canceled);
        m_progressDlg->show();
    }
    folder_ = folder;
    if (!folder_.endsWith(QLatin1Char('/')))
        folder_ += QLatin1Char('/');
    // failed_, declined_ and reported_ are not reset here, so another transfer needs a new
    // Downloader.
    firstProgress_ = true;
    lastReceived_ = 0;
    cancelled_ = false;

    // FTP goes through the same client as HTTP; the port is always 21.
    QNetworkRequest request(requestUrl(url));
    reply_ = network_->get(request);
    // The body is written out as it comes; the reply holds little of it.
    reply_->setReadBufferSize(NS_Downloader::kReadBufferBytes);
    connect(reply_, &QNetworkReply::readyRead, this, &Downloader::readyRead);
    connect(reply_, &QNetworkReply::finished, this, &Downloader::replyFinished);
    connect(reply_, &QNetworkReply::downloadProgress, this, &Downloader::downloadedProgress);
    connect(reply_, &QNetworkReply::errorOccurred, this, &Downloader::error);
    // Started with the request, so that waiting for the first answer is limited too.
    timer_->start(timeoutMs_);
}

void Downloader::downloadedProgress(qint64 received, qint64 total)
{
    // Stopped before the dialog is updated, because the events run in there must not find this
    // period expiring.
    timer_->stop();
    if (cancelled_ || failed_)
        return;
    if (usesDialog_ && m_progressDlg) {
        if (firstProgress_ && total > 0) {
            // The total is added once per download, and the value grows only by the bytes new
            // since the last signal. Two downloads of 1000 and 500 bytes bring the maximum to 1 +
            // 1000 + 500 = 1501. Both figures are capped because the dialog counts in int; an
            // unknown total leaves the maximum alone.
            m_progressDlg->setMaximum(int(qMin<qint64>(m_progressDlg->maximum() + total, INT_MAX)));
            firstProgress_ = false;
        }
        // A shown modal progress dialog runs events here: the transfer may
        // end, fail or be cancelled inside.
        m_progressDlg->setValue(int(qMin<qint64>(m_progressDlg->value() + (received - lastReceived_), INT_MAX)));
    }
    lastReceived_ = received;
    // Restarted only for a transfer that is still alive, as the dialog update above may have ended
    // it.
    if (reply_ && !reported_ && !cancelled_ && !failed_ && !declined_)
        timer_->start(timeoutMs_);
}

// Nothing to do here: QNetworkReply emits finished() after an error, and replyFinished() handles
// the failure.
void Downloader::error(QNetworkReply::NetworkError) {}

QString Downloader::tooLargeText() const
{
    // Shifting by 20 turns bytes into MB: the default limit of 4 << 30 is shown as 4096.
    return tx("The file %1 is larger than %2 MB and is not downloaded.")
        .arg(remoteFileName_)
        .arg(maxSize_ >> 20);
}

bool Downloader::openTarget()
{
    if (file_)
        return true;
    if (failed_ || declined_ || cancelled_ || !reply_)
        return false;
    const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
    expected_ = length.isValid() ? length.toLongLong() : -1;
    // Taken from the reply's URL, which after a redirect is not the one requested.
    remoteFileName_ = remoteFileName(reply_->url());
    // Refuses by the announced size before anything is created; writeAvailable() applies the limit
    // again to the bytes that really arrive.
    if (expected_ > maxSize_) {
        fail(tooLargeText());
        return false;
    }
    if (requireLength_ && expected_ < 0) {
        fail(noLengthText());
        return false;
    }
    // While the question's event loop runs, this flag turns readyRead() and replyFinished() away,
    // so neither asks again nor ends the transfer underneath it.
    choosing_ = true;
    const QString path = confirmFileName();
    choosing_ = false;
    // Cancel or the time-out may have struck while the question was open; the answer then no
    // longer counts.
    if (cancelled_ || failed_)
        return false;
    if (path.isEmpty()) {
        // The user chose no file: the transfer ends without a message.
        declined_ = true;
        // declined_ is already set because abort() runs replyFinished() at once, which reads it to
        // stay silent. If the reply ended during the question, finishLater_ brings readyRead() to
        // finish it instead.
        if (reply_ && reply_->isRunning())
            reply_->abort();
        return false;
    }
    // Written beside the target and moved over it once whole: a failed
    // download leaves the file that was there. Readable by the user alone,
    // never written through a link; a target that is not a regular file is
    // refused without waiting on it.
    auto file = std::make_unique<safefile::AtomicFile>();
    file->setNewFileMode(0600);
    const std::string target = QFile::encodeName(path).toStdString();
    std::string why;
    if (!file->open(target, why)) {
        fail(QString::fromStdString(why));
        return false;
    }
    // A target path other than the one asked for is refused with the system's text for ELOOP.
    if (file->targetPath() != target) {
        fail(qt_error_string(ELOOP));
        return false;
    }
    // Set only after the checks have passed, since a non-null file_ means to the other methods
    // that the target is open.
    file_ = std::move(file);
    path_ = path;
    written_ = 0;
    return true;
}

bool Downloader::writeAvailable()
{
    if (failed_ || declined_ || cancelled_ || !reply_)
        return false;
    char buffer[64 * 1024];
    // The reply is emptied all the same: its read buffer is limited, and a full one would hold
    // back the rest of the answer and its end.
    if (!isGoodAnswer(reply_)) {
        // The body of a failed request is not written; it is told at the end.
        while (reply_->read(buffer, sizeof buffer) > 0) {
        }
        return false;
    }
    // No bytes yet and more may come, so the user is not asked for a file too early. A finished
    // reply goes on, which creates the empty file of an empty body.
    if (!file_ && reply_->bytesAvailable() <= 0 && !reply_->isFinished())
        return true;
    if (!openTarget())
        return false;
    while (reply_ && reply_->bytesAvailable() > 0) {
        const qint64 n = reply_->read(buffer, sizeof buffer);
        if (n <= 0)
            break;
        // Tested before the block is written. With a limit of 100 and 90 bytes written, a block of
        // 10 passes and one of 20 is refused whole.
        if (written_ + n > maxSize_) {
            fail(tooLargeText());
            return false;
        }
        // Catches a body longer than announced; one that is too short shows only at the end, in
        // replyFinished(). Without an announced size expected_ is -1 and the test is skipped.
        if (expected_ >= 0 && written_ + n > expected_) {
            fail(sizeMismatchText());
            return false;
        }
        // Written through the descriptor so that the reason of a failure is known.
        qint64 done = 0;
        // write() may take less than it is given: if 40000 of 65536 bytes go out, the next pass
        // offers the remaining 25536.
        while (done < n) {
            const ssize_t w = ::write(file_->fd(), buffer + done, size_t(n - done));
            // Interrupted by a signal before anything was written, so the same bytes are tried
            // again.
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                // errno is saved before other calls can change it. A return of 0 sets no errno and
                // is treated as a full disk.
                const int writeErrno = w < 0 ? errno : ENOSPC;
                fail(writeErrno == ENOSPC || writeErrno == EDQUOT ? tx("Disk is full.")
                                                                  : tx("Failed to write file (%1).").arg(path_));
                return false;
            }
            done += w;
        }
        written_ += n;
    }
    return true;
}

QString Downloader::noLengthText() const
{
    return tx("The server did not tell the size of %1, so it cannot be checked and is not downloaded. Try again "
              "after a while.")
        .arg(remoteFileName_);
}

QString Downloader::sizeMismatchText() const
{
    return tx("The file %1 was not received whole. Try to download again.").arg(remoteFileName_);
}

bool Downloader::isGoodAnswer(const QNetworkReply* reply)
{
    if (reply->error() != QNetworkReply::NoError)
        return false;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return true;  // FTP
    const int code = status.toInt();
    // Also turns away a redirect that was not followed: 302 carries no error but has no file to
    // save.
    return code >= 200 && code < 300;
}

void Downloader::readyRead()
{
    // Data arriving during the question stays in the reply; the writeAvailable() that opened the
    // question reads it afterwards.
    if (!reply_ || choosing_)
        return;
    writeAvailable();
    // The question is opened from within the call above, so an end that replyFinished() put off
    // meanwhile is made up for here.
    if (finishLater_ && !choosing_) {
        finishLater_ = false;
        replyFinished();
    }
}

void Downloader::replyFinished()
{
    if (choosing_) {
        finishLater_ = true;
        return;
    }
    timer_->stop();
    // Kept in a local because reply_ may be cleared by events running inside the calls below; the
    // comparison with reply_ detects that.
    QNetworkReply* reply = reply_;
    if (!reply)
        return;
    const bool good = isGoodAnswer(reply);
    if (good && !failed_ && !declined_ && !cancelled_) {
        writeAvailable();  // the rest, or the empty file of an empty body
        if (file_ && !failed_ && !cancelled_ && reply_ == reply) {
            QString message;
            // Finds the short body: 1000 bytes announced and 900 written leave a message, and the
            // commit below is then skipped, so the target is untouched.
            if (expected_ >= 0 && written_ != expected_)
                message = sizeMismatchText();
            std::string why;
            if (message.isEmpty() && !file_->commit(why))
                message = errno == ENOSPC || errno == EDQUOT ? tx("Disk is full.")
                                                             : tx("Failed to write file (%1).").arg(path_);
            if (message.isEmpty()) {
                file_.reset();
                reply->disconnect(this);
                reply->deleteLater();
                // Cleared before the report, so whatever the listeners do, a late cancel or
                // time-out finds no reply to act on.
                reply_ = nullptr;
                report(QStringList{path_});
                return;
            }
            fail(message);
        }
    }
    discardFile();
    reply->disconnect(this);
    // Speaks only for failures not yet explained: the flags mean that a message was already given
    // or that the user ended the transfer.
    if (!good && !failed_ && !declined_ && !cancelled_ && reply->error() != QNetworkReply::OperationCanceledError)
        tell(Warning, failureText(reply));
    // Put off to the event loop, because this slot may be running inside the abort() of fail() or
    // canceled(), and listeners should not be called in the middle of those.
    QTimer::singleShot(1, this, &Downloader::replyFinished2);
}

void Downloader::replyFinished2()
{
    // Two of these calls can be queued for one transfer; the second finds no reply, and report()
    // ignores it.
    if (reply_)
        reply_->deleteLater();
    reply_ = nullptr;
    report(QStringList());
}

void Downloader::fail(const QString& message)
{
    // The first failure wins; later ones neither abort again nor show another message.
    if (failed_)
        return;
    // Set before abort(), which runs replyFinished() at once; that must see the failure and
    // neither write nor commit.
    failed_ = true;
    timer_->stop();
    discardFile();
    // Its end arrives as a cancelled request and reports the failure.
    if (reply_ && reply_->isRunning())
        reply_->abort();
    else if (!reported_)
        QTimer::singleShot(1, this, &Downloader::replyFinished2);
    // Told last, when timer, file and reply are already dealt with, because the box lets other
    // events run.
    if (!message.isEmpty())
        tell(Critical, message);
}

void Downloader::tell(Severity severity, const QString& message)
{
    if (quiet_) {
        // Only the first message is kept, together with its severity.
        if (failureText_.isEmpty()) {
            failureText_ = message;
            failureCritical_ = severity == Critical;
        }
        return;
    }
    // The report waits until the message has been read.
    ++telling_;
    if (severity == Critical)
        NS_UpdaterTexts::critical(parentWidget_, message);
    else
        NS_UpdaterTexts::warning(parentWidget_, message);
    // A counter, since a second message can open while the first is shown; only the last one to
    // close releases the held report.
    --telling_;
    if (telling_ == 0 && reportLater_) {
        reportLater_ = false;
        report(laterFiles_);
    }
}

void Downloader::discardFile()
{
    if (!file_)
        return;
    // The target stays as it was.
    file_.reset();
}

void Downloader::report(const QStringList& files)
{
    if (telling_ > 0) {
        reportLater_ = true;
        laterFiles_ = files;
        return;
    }
    // A cancel racing the transfer's own end reports once.
    if (reported_)
        return;
    // Set before the signal, so that a call made from a listener returns above.
    reported_ = true;
    // The download's work is over: its share of the dialog ends now.
    closeProgress();
    emit finished(files);
}

void Downloader::canceled()
{
    timer_->stop();
    // Set before abort(), so that replyFinished(), run inside it, writes nothing more and shows no
    // network error.
    cancelled_ = true;
    if (reply_ && reply_->isRunning())
        reply_->abort();
    else if (!reported_)
        QTimer::singleShot(1, this, &Downloader::replyFinished2);
}

void Downloader::transferTimeout()
{
    if (!reply_ || reported_)
        return;  // the transfer has ended
    // Stops the transfer before the box opens; cancelled_ also keeps replyFinished() quiet,
    // leaving the message below as the only one.
    canceled();
    tell(Warning, networkErrorText());
}

void Downloader::closeProgress()
{
    if (!usesDialog_)
        return;
    // Cleared first, since both report() and the destructor come here and the share may be
    // returned only once.
    usesDialog_ = false;
    if (!m_progressDlg || m_progressRefCnt < 1)
        return;
    --m_progressRefCnt;
    // The dialog may live on for other downloads, whose Cancel must no longer reach this one.
    disconnect(m_progressDlg, &QProgressDialog::canceled, this, &Downloader::canceled);
    if (m_progressRefCnt == 0) {
        // Hidden now and gone with its timers, so it never shows again; a
        // progress update may be running inside it, hence deleteLater.
        QProgressDialog* dlg = m_progressDlg;
        // Cleared before the deferred deletion, so a download starting meanwhile makes a new
        // dialog.
        m_progressDlg = nullptr;
        dlg->disconnect();
        dlg->cancel();  // hides it and stops the timer that would show it again
        dlg->hide();
        dlg->deleteLater();
    }
}

QString Downloader::confirmFileName()
{
    const QString proposed = folder_ + remoteFileName_;
    // exists() follows links and is false for a dangling one, so links are tested separately.
    if (!QFileInfo::exists(proposed) && !QFileInfo(proposed).isSymLink())
        return proposed;
    const QFileInfo remote(remoteFileName_);
    if (autoNumber_) {
        // The base name runs up to the last dot, and the number goes in front of the suffix: with
        // "guide.pdf" taken, "guide1.pdf" is tried, then "guide2.pdf".
        const QString base = remote.completeBaseName();
        const QString suffix = remote.suffix().isEmpty() ? QString() : QLatin1Char('.') + remote.suffix();
        for (int n = 1;; ++n) {
            const QString path = folder_ + base + QString::number(n) + suffix;
            if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
                return path;
        }
    }
    // Overwriting is offered only for a writable regular file; anything else leads straight to the
    // save dialog.
    if (QFileInfo(proposed).isWritable() && QFileInfo(proposed).isFile()) {
        const auto answer = MyMessageBox::question(
            parentWidget_, remoteFileName_ + tx(" already exists.\nDo you want to overwrite it?"),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
        if (parentWidget_)
            parentWidget_->repaint();
        if (m_progressDlg)
            m_progressDlg->repaint();
        if (answer == QMessageBox::Yes)
            return proposed;  // replaced once the download is whole
        // Cancelling gives an empty path, which openTarget() takes as declined; No goes on to the
        // save dialog.
        if (answer != QMessageBox::No)
            return QString();
    }
    QString chosen = QFileDialog::getSaveFileName(parentWidget_, QString(), proposed, QString());
    if (chosen.isEmpty())
        return QString();
    // Keeps the suffix of the download, whatever its case: for "setup.zip", a chosen "setup"
    // becomes "setup.zip" and "setup.txt" becomes "setup.txt.zip".
    const QString suffix = QFileInfo(proposed).suffix();
    if (QFileInfo(chosen).suffix().compare(suffix, Qt::CaseInsensitive) != 0 && !suffix.isEmpty())
        chosen += QLatin1Char('.') + suffix;
    return chosen;
}
