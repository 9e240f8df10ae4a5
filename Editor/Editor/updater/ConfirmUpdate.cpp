/*
 * Runs one software update from the request for the update description to the last installer.
 * Control passes from signal to signal: the reply is analyzed, the host of the first offered file
 * is probed, the dialog yields a list of downloads, and these run a few at a time until as many
 * have reported as were started. The files to install then go to an unpacking step, and the step
 * list is worked off from its front. State is kept in members that start() resets, so a run has to
 * end with finish() before the next begins. Message boxes and dialogs spin the event loop, so
 * slots can be entered while another is still waiting on one.
 */
#include "ConfirmUpdate.h"

#include "AppConstants.h"
#include "BaseArea.h"
#include "ConfirmUpdateDlg.h"
#include "DownloadPrg.h"
#include "Downloader.h"
#include "HostCheck.h"
#include "SetupData.h"
#include "UnzipAction.h"
#include "UpdaterTexts.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProgressDialog>
#include <QWidget>

namespace {

// Looks texts up under the class's name, so the free functions here share one translation context
// with the methods.
QString tx(const char* text) { return QCoreApplication::translate("ConfirmUpdate", text); }

QString connectionErrorText()
{
    return tx("Internet connection error. Check that your computer is correctly connected to the Internet, or try "
              "again after a while.");
}

QString unreadableText()
{
    return tx("The update information could not be read. Try again after a while.");
}

}  // namespace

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
    : QObject(parent),
      parentWidget_(parent),
      network_(new QNetworkAccessManager(this)),
      hostCheck_(new HostCheck(this)),
      progress_(new QProgressDialog(tx("Checking new software..."), tx("Cancel"), 0, 0, parent))
{
    progress_->setWindowTitle(STR_APP_TITLE);
    progress_->setWindowModality(Qt::ApplicationModal);
    progress_->setWindowFlags(progress_->windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // With the range 0 to 0 the bar shows only that something is going on. Closing is left to
    // closeProgress(), not to the bar's value.
    progress_->setAutoClose(false);
    progress_->setAutoReset(false);
    progress_->cancel();  // not shown until a run starts
    progress_->hide();
}

ConfirmUpdate::~ConfirmUpdate()
{
    // abort() emits finished, so the reply is cut loose first; otherwise replyFinished() would
    // open message boxes from within the destructor.
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
        reply_ = nullptr;
    }
    waiting_.clear();
    actions_.clear();
    downloaded_.clear();
    // The progress dialog belongs to the parent widget, not to this object, so it is deleted here.
    // If the parent went first, the QPointer is null and the delete does nothing.
    delete progress_.data();
}

void ConfirmUpdate::start(const UpdateXmlReader::VERSIONS& installed)
{
    // The guard covers the description request only. Later phases of a run are not held off by it,
    // so callers wait for finish().
    if (reply_)
        return;
    installed_ = installed;
    description_.clear();
    tooLong_ = false;
    actions_.clear();
    waiting_.clear();
    downloaded_.clear();
    started_ = reported_ = failed_ = running_ = 0;
    failure_.clear();
    failureCritical_ = told_ = false;
    QNetworkRequest request(NS_ConfirmUpdate::updateUrl());
    // A server that never answers still ends the run.
    request.setTransferTimeout(NS_ConfirmUpdate::kRequestTimeoutMs);
    reply_ = network_->get(request);
    // Bounds what the reply holds between two reads; the total in description_ is bounded in
    // replyReadyRead().
    reply_->setReadBufferSize(NS_ConfirmUpdate::kMaxDescriptionBytes);
    connect(reply_, &QNetworkReply::readyRead, this, &ConfirmUpdate::replyReadyRead);
    connect(reply_, &QNetworkReply::finished, this, &ConfirmUpdate::replyFinished);
    if (progress_) {
        // Connected anew for each run because closeProgress() takes the connection away again.
        connect(progress_, &QProgressDialog::canceled, this, &ConfirmUpdate::canceled);
        progress_->show();
    }
}

void ConfirmUpdate::replyReadyRead()
{
    if (!reply_)
        return;
    description_ += reply_->readAll();
    // No description is this long: an endless answer is cut off here.
    if (description_.size() > NS_ConfirmUpdate::kMaxDescriptionBytes) {
        // Set before abort(), which emits finished at once: analyze() then runs inside this call
        // and has to find the flag already set.
        tooLong_ = true;
        reply_->abort();
    }
}

void ConfirmUpdate::replyFinished()
{
    QNetworkReply* reply = reply_;
    if (!reply)
        return;
    // Not pending any more once the answer is in, whatever the dialogs do.
    reply_ = nullptr;
    analyze(reply);
    reply->deleteLater();
}

void ConfirmUpdate::closeProgress()
{
    if (!progress_)
        return;
    // Closing a QProgressDialog emits canceled as well, so the connection goes first and the
    // closing is not taken for the user's cancel.
    disconnect(progress_, &QProgressDialog::canceled, this, nullptr);
    progress_->cancel();  // also stops the timer that would show it again
    progress_->close();
}

// The tests go from the most specific to the general. An answer that was cut off also carries an
// error from abort(), so tooLong_ is looked at before the connection errors, or the user would be
// told of a bad connection. The branches that stop here emit finish(); the one that goes on leaves
// that to hostCheckFinished().
void ConfirmUpdate::analyze(QNetworkReply* reply)
{
    closeProgress();
    const QNetworkReply::NetworkError error = reply->error();
    // A description that is missing, cut off or not well formed says nothing
    // about updates: that is told, never "latest version".
    if (tooLong_ || error == QNetworkReply::ContentNotFoundError) {
        description_.clear();
        NS_UpdaterTexts::warning(parentWidget_, unreadableText());
        emit finish();
        return;
    }
    if (error != QNetworkReply::NoError) {
        description_.clear();
        NS_UpdaterTexts::warning(parentWidget_, connectionErrorText());
        emit finish();
        return;
    }
    // Picks up what arrived after the last readyRead, before the text is parsed.
    description_ += reply->readAll();
    items_ = std::make_unique<UpdateXmlReader>(description_, installed_);
    if (!items_->isReadable()) {
        items_.reset();
        NS_UpdaterTexts::warning(parentWidget_, unreadableText());
        emit finish();
        return;
    }
    // 100 items are still accepted, 101 are refused.
    if (int(items_->size()) > NS_ConfirmUpdate::kMaxItems) {
        items_.reset();
        NS_UpdaterTexts::warning(parentWidget_,
                                 tx("The update information offers more than %1 updates and is not used. Try again "
                                    "after a while.")
                                     .arg(NS_ConfirmUpdate::kMaxItems));
        emit finish();
        return;
    }
    if (!items_->empty()) {
        connect(hostCheck_, &HostCheck::finished, this, &ConfirmUpdate::hostCheckFinished);
        // Only the host of the first item is probed, and it stands for the whole list. The file's
        // own port is replaced for the probe; the item itself is unchanged.
        QUrl url(items_->front()->file);
        url.setPort(NS_ConfirmUpdate::kHostCheckPort);
        hostCheck_->start(url);
        return;
    }
    NS_UpdaterTexts::information(parentWidget_, tx("Your software is the latest version."));
    emit finish();
}

// A parent that is not a BaseArea has no device to ask about and counts as open. With a BaseArea,
// a missing document or memory interface counts as closed, and IsOpenPort() says open with 0.
bool ConfirmUpdate::isPortOpen() const
{
    auto* page = dynamic_cast<BaseArea*>(parentWidget_.data());
    if (!page)
        return true;
    IZQMemAPI* mem = page->doc() ? page->doc()->memApi() : nullptr;
    return mem && mem->IsOpenPort() == 0;
}

void ConfirmUpdate::hostCheckFinished(bool hostFound)
{
    // Pairs with the connect in analyze(); without it a second run would get each result twice.
    hostCheck_->disconnect(this);
    if (!hostFound) {
        NS_UpdaterTexts::warning(parentWidget_, connectionErrorText());
        emit finish();
        return;
    }
    {
        ConfirmUpdateDlg dlg(parentWidget_);
        for (const UpdateItem* item : *items_)
            dlg.append(item);
        if (dlg.exec() != QDialog::Accepted) {
            emit finish();
            return;
        }
        // Asked after the dialog, which may have stayed open for long. A port that is closed by
        // now ends the run without a message.
        if (!isPortOpen()) {
            emit finish();
            return;
        }
        dlg.getActionList(actions_);
    }
    // Taken while actions_ still holds the downloads; downloadFinished() counts up to this number.
    // The same pointers then move to waiting_, and release() gives them up here so that one list
    // owns them.
    started_ = actions_.size();
    // A few downloads at a time; each step is deleted once it has reported.
    for (UpdateAction* action : actions_)
        waiting_.append(action);
    actions_.release();
    if (waiting_.isEmpty()) {
        emit finish();
        return;
    }
    startDownloads();
}

void ConfirmUpdate::startDownloads()
{
    // With five downloads and a limit of three, three start now and the other two as earlier ones
    // report. The action leaves the list and is counted before exec(), so a download that reports
    // from within exec() still finds the counters right.
    while (running_ < NS_ConfirmUpdate::kParallelDownloads && !waiting_.isEmpty()) {
        UpdateAction* action = waiting_.takeFirst();
        action->setParent(this);  // an abandoned run still frees it
        if (auto* download = qobject_cast<DownloadPrg*>(action))
            download->downloader()->setQuiet(true);  // told once, below
        connect(action, &UpdateAction::finished, this, &ConfirmUpdate::downloadFinished);
        ++running_;
        action->exec();
    }
}

void ConfirmUpdate::downloadFinished(bool ok)
{
    auto* download = qobject_cast<DownloadPrg*>(sender());
    if (!download)
        return;
    // A download counts once, even if it should signal again before its deferred deletion.
    download->disconnect(this);
    // Downloads whose update box was not checked are just left in the folder; they take no part in
    // unpacking.
    if (ok && download->isInstall())
        downloaded_.append(new DownloadedItem{download->downloadedPath(), download->itemData()});
    --running_;
    ++reported_;
    if (!ok) {
        ++failed_;
        if (failure_.isEmpty()) {
            failure_ = download->downloader()->failureMessage();
            failureCritical_ = download->downloader()->failureIsCritical();
        }
        // The run ends anyway: what has not started never does.
        reported_ += waiting_.size();
        // Those dropped were added to reported_ first, so the sum still comes out. With five
        // started and three running, the first failure gives 1 + 2 = 3, and the two still running
        // bring it to 5.
        waiting_.clear();
    }
    download->deleteLater();
    startDownloads();
    // Failures are told once, while the others still running end quietly.
    if (!failure_.isEmpty() && !told_) {
        told_ = true;
        // The message box runs the event loop, so other downloads can report while it is open.
        // telling_ keeps them from ending the run under the box; this outer call makes the check
        // itself once the box is closed.
        telling_ = true;
        if (failureCritical_)
            NS_UpdaterTexts::critical(parentWidget_, failure_);
        else
            NS_UpdaterTexts::warning(parentWidget_, failure_);
        telling_ = false;
    }
    if (!telling_ && reported_ == started_)
        downloadsDone();
}

void ConfirmUpdate::downloadsDone()
{
    // Every download decides: one failure ends the run, so that items
    // meant to be installed together are never installed in part.
    if (failed_ > 0) {
        emit finish();
    } else if (!downloaded_.isEmpty()) {
        // The step gets the addresses of both lists. Whatever is appended to actions_ while it
        // runs is executed after it by onAction().
        actions_.append(new UnzipAction(parentWidget_, &downloaded_, &actions_));
        onAction();
    } else {
        NS_UpdaterTexts::information(parentWidget_, tx("Download completed."));
        emit finish();
    }
}

void ConfirmUpdate::onAction()
{
    if (actions_.isEmpty()) {
        emit finish();
        return;
    }
    // The step stays in the list while it runs and is removed by finished(), which then comes back
    // here for the next.
    UpdateAction* action = actions_.first();
    connect(action, &UpdateAction::finished, this, &ConfirmUpdate::finished, Qt::UniqueConnection);
    action->exec();
}

void ConfirmUpdate::finished(bool ok)
{
    auto* action = qobject_cast<UpdateAction*>(sender());
    // The steps left over stay in actions_ until the next start() or the destructor clears them.
    if (!ok) {
        emit finish();
        return;
    }
    // Deleted later, since the step is still in the middle of emitting the signal.
    if (action && actions_.removeOne(action))
        action->deleteLater();
    onAction();
}

void ConfirmUpdate::canceled()
{
    if (!reply_)
        return;
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    // Disconnected before abort(), whose finished signal would otherwise bring up a connection
    // error for a cancel the user asked for.
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
    closeProgress();
    emit finish();
}
