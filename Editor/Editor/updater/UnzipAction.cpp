/*
 * Unpacks the downloaded ZIP archives in parallel and turns those that hold a program into
 * launcher steps in the run's action list. exec starts the threads; their signals come back to the
 * main thread, where running_ holds the threads still at work and reported_ the last count of
 * each. The step ends once running_ is empty, and finished then tells the run whether to go on.
 * Cancelling only asks the threads to stop, so a cancelled run ends by the same path.
 */
#include "UnzipAction.h"

#include "AppConstants.h"
#include "Decompress.h"
#include "Launcher.h"
#include "UpdaterTexts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QTimer>

namespace {

QString tx(const char* text) { return QCoreApplication::translate("UnzipAction", text); }

}  // namespace

UnzipAction::UnzipAction(QWidget* parentWidget, DownloadedList* downloaded, UpdateActionList* actions)
    : UpdateAction(parentWidget), downloaded_(downloaded), actions_(actions)
{
    auto* dlg = new QProgressDialog(tx("Extracting..."), tx("Cancel"), 0, 1, parentWidget);
    dlg->setWindowFlags(dlg->windowFlags() & ~Qt::WindowContextHelpButtonHint);
    dlg->setWindowTitle(STR_APP_TITLE);
    dlg->setWindowModality(Qt::ApplicationModal);
    // The value can reach the maximum while another archive has yet to report its total; with auto
    // close or auto reset the dialog would vanish at that point.
    dlg->setAutoClose(false);
    dlg->setAutoReset(false);
    connect(dlg, &QProgressDialog::canceled, this, &UnzipAction::canceled);
    dlg->show();
    dlg->repaint();
    dialog_ = dlg;
}

// Disconnecting first keeps late signals away from a step that is being destroyed. The wait is
// needed because destroying a QThread that still runs ends the program; it blocks the main thread
// until the worker has stopped.
UnzipAction::~UnzipAction()
{
    for (DecompressThread* t : running_) {
        t->disconnect(this);
        t->abort();
        t->wait();
        delete t;
    }
    closeProgress();
}

void UnzipAction::closeProgress()
{
    // Hidden now and gone with its timers, so it never shows again over the
    // questions that follow; an update may be running inside it, hence
    // deleteLater.
    QProgressDialog* dlg = dialog_;
    // Cleared first, so a progress report that still arrives finds no dialog and a second call
    // does nothing.
    dialog_ = nullptr;
    if (!dlg)
        return;
    dlg->disconnect();
    dlg->cancel();  // hides it and stops the timer that would show it again
    dlg->hide();
    dlg->deleteLater();
}

void UnzipAction::exec()
{
    if (dialog_) {
        dialog_->setValue(0);
        // A range of 0 to 0 shows a busy bar until the first archive reports its total.
        dialog_->setMaximum(0);
    }
    for (DownloadedItem* item : *downloaded_) {
        if (QFileInfo(item->path).suffix().compare(QLatin1String("zip"), Qt::CaseInsensitive) != 0)
            continue;
        auto* thread = new DecompressThread(item->path);
        running_.append(thread);
        connect(thread, &QThread::finished, this, &UnzipAction::unzipFinished);
        connect(thread, &DecompressThread::progress, this, &UnzipAction::unzipProgress);
        thread->start(QThread::InheritPriority);
    }
    // The finished signals are delivered only when the event loop runs again, so an empty list
    // here means that no ZIP was found, not that the threads are already done.
    if (running_.isEmpty()) {
        // Nothing to unpack: the downloads are where the user chose.
        closeProgress();
        // Deferred so that exec returns before the box opens and finished is emitted. With this as
        // the context, the call is dropped if the step is destroyed first.
        QTimer::singleShot(0, this, [this] {
            NS_UpdaterTexts::information(parentWidget_,
                                         QCoreApplication::translate("ConfirmUpdate", "Download completed."));
            emit finished(true);
        });
    }
}

// A thread reports its own running count, so the shared bar adds only differences, and the first
// report also adds that archive's total to the maximum. Reports of 3 of 10 and then 5 of 10 raise
// the maximum by 10 and the value by 3 and then by 2.
void UnzipAction::unzipProgress(int unzipped, int total)
{
    auto* thread = qobject_cast<DecompressThread*>(sender());
    if (!dialog_ || !thread)
        return;
    auto it = reported_.find(thread);
    if (it == reported_.end()) {
        reported_.insert(thread, unzipped);
        if (total > 0)
            dialog_->setMaximum(dialog_->maximum() + total);
        dialog_->setValue(dialog_->value() + unzipped);
        return;
    }
    dialog_->setValue(dialog_->value() + unzipped - it.value());
    it.value() = unzipped;
}

// running_ is left as it is: the stopped threads still pass through unzipFinished, which cleans up
// and emits finished.
void UnzipAction::canceled()
{
    for (DecompressThread* t : running_)
        t->abort();
}

// Whole path lengths are compared, so a program nested below another candidate loses to it. With
// candidates of 20, 14 and 14 characters the second wins; with none the result is empty and
// unzipFinished adds no launcher.
QString UnzipAction::getProgram(const QStringList& paths)
{
    QString best;
    for (const QString& path : paths) {
        const QString suffix = QFileInfo(path).suffix();
        bool candidate = false;
        for (const char* ext : NS_Decompress::ext_prg)
            candidate = candidate || suffix.compare(QLatin1String(ext), Qt::CaseInsensitive) == 0;
        if (candidate && (best.isEmpty() || path.size() < best.size()))
            best = path;
    }
    return best;
}

void UnzipAction::unzipFinished()
{
    auto* thread = qobject_cast<DecompressThread*>(sender());
    if (!thread || !running_.removeOne(thread))
        return;
    reported_.remove(thread);
    const bool aborted = thread->isAbort();
    if (!aborted && thread->extracted().isEmpty()) {
        // An archive that cannot be unpacked is of no use: it goes too.
        QFile::remove(thread->archive());
        for (DecompressThread* t : running_)
            t->abort();
        if (!thread->errorMessage().isEmpty())
            NS_UpdaterTexts::critical(parentWidget_, thread->errorMessage());
    }
    // Deletion waits until control is back in the event loop, so the reads of thread below remain
    // valid.
    thread->deleteLater();
    if (!thread->extracted().isEmpty())
        unpacked_.append(thread->target());

    DownloadedItem* item = nullptr;
    for (DownloadedItem* d : *downloaded_)
        if (d->path == thread->archive())
            item = d;
    const QString program = getProgram(thread->extracted());
    if (item && !program.isEmpty()) {
        // The end of the list is the default, kept when no launcher already there shares a group
        // with this item.
        int insertAt = actions_->size();
        int orderItem = 0;
        int orderLauncher = 0;
        for (int i = 0; i < actions_->size(); ++i) {
            auto* launcher = qobject_cast<Launcher*>(actions_->at(i));
            if (launcher && ItemData::isSameGroup(launcher->groups(), item->data.group, &orderLauncher, &orderItem) &&
                orderItem < orderLauncher)
                insertAt = i;
        }
        Launcher* launcher = nullptr;
        if (item->data.isFirmware)
            launcher = new FirmUpdater(parentWidget_, program, item->data.group);
        else
            launcher = new ToolsUpdater(parentWidget_, program, item->data.group, item->data.name);
        launcher->setUnpackFolder(thread->target());
        actions_->insert(insertAt, launcher);
    }
    if (running_.isEmpty()) {
        closeProgress();
        // A run that stops here keeps nothing it unpacked.
        if (aborted) {
            for (const QString& folder : unpacked_)
                QDir(folder).removeRecursively();
            unpacked_.clear();
        }
        // Emitted last, so a receiver finds the dialog closed and, after an abort, the unpacked
        // folders removed.
        emit finished(!aborted);
    }
}
