// The main window's part in the device hand-over: it opens the port when the
// device is granted, and when another program takes the device it closes
// the port, the effect windows and the scene dialogs, lets the hand-over go
// on, and tells the user after 4 s, once for each hold of the other program.
#include "AppConstants.h"
#include "AreaManager.h"
#include "MainWindow.h"
#include "MySwitchHandler.h"
#include "SetupData.h"

#include <QMessageBox>
#include <QMutexLocker>
#include <QTimer>

namespace {

constexpr int kCannotUseDelayMs = 4000;

}  // namespace

void MainWindow::customEvent(QEvent* event)
{
    const int type = event->type();
    if (type != kDeviceGranted && type != kDeviceTaken && type != kDeviceNotGranted)
        return;
    QMutexLocker lock(&mutex_);
    SetupData* doc = areaManager_ ? areaManager_->doc() : nullptr;
    if (type == kDeviceGranted) {
        deviceLost_ = false;
        if (!areaManager_ || areaManager_->isDevicePresent())
            cannotUseSaid_ = false;
        cannotUseTimer_->stop();
        if (doc)
            doc->setPortLost(false);
        delete cannotUseMsg_;
        cannotUseMsg_ = nullptr;
        if (areaManager_)
            areaManager_->openAsyncPort();
        return;
    }
    deviceLost_ = true;
    if (doc)
        doc->setPortLost(true);
    if (areaManager_) {
        areaManager_->closeAsyncPort();
        areaManager_->postCloseEffects();
        areaManager_->closeSceneStoreDlg();
        areaManager_->closeImportSceneDlg();
    }
    // A further loss in the same period keeps the time of the first.
    if (!cannotUseTimer_->isActive())
        cannotUseTimer_->start(kCannotUseDelayMs);
    // The port is closed: the other program may have the device now.
    if (type == kDeviceTaken && switchHandler_)
        switchHandler_->acknowledge();
}

void MainWindow::showCannotUseMsg()
{
    QMutexLocker lock(&mutex_);
    if (!deviceLost_ || cannotUseMsg_ || cannotUseSaid_)
        return;
    cannotUseSaid_ = true;
    cannotUseMsg_ = new QMessageBox(QMessageBox::Warning, STR_APP_TITLE,
                                    tr("Cannot use USB port; it is being used by another application."),
                                    QMessageBox::Yes, this, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    cannotUseMsg_->setModal(true);
    cannotUseMsg_->show();
}
