// The page manager's connection to the device: opening the port and
// greeting the device, closing it, the masks that cover the pages while no
// device can be used, and the device status its observer posts.
#include "AreaManager.h"

#include "EffectManager.h"
#include "ItemIds.h"
#include "MainWindow.h"
#include "MaskWidget.h"
#include "MasterEffectManager.h"
#include "MuteSolo.h"
#include "MyMessageBox.h"
#include "SceneMemory.h"
#include "SetupData.h"
#include "StatusObserver.h"
#include "ToolArea.h"
#include "UsbBulk.h"
#include "ZQUtilities.h"

#include <QCoreApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

namespace {

constexpr int kMixCount = 4;
// The tool area's row stays uncovered by the masks.
constexpr int kMaskTop = 29;

}  // namespace

int NS_AreaManager::sampleRateIndex(unsigned int hz)
{
    const int index = StatusObserver::rateIndex(hz);
    return index < 0 ? 3 : index;
}

void NS_AreaManager::sendOpenCommands(IModelService* service)
{
    service->SendCommand(IModelService::XJ_MONITOR_MATRIX_MODE, nullptr, 0);
    service->SendCommand(IModelService::XJ_SEND_VERSION, STR_EDITOR_IDENTIFICATION, sizeof STR_EDITOR_IDENTIFICATION);
    service->SendCommand(IModelService::XJ_REQUEST_ALL, nullptr, 0);
    service->SendCommand(IModelService::XJ_REQUEST_VERSION, nullptr, 0);
}

QWidget* AreaManager::maskParent() { return mainWindow_ ? static_cast<QWidget*>(mainWindow_) : this; }

QRect AreaManager::maskRect() const { return QRect(QPoint(0, kMaskTop), QPoint(width() - 1, height() - 1)); }

bool AreaManager::isNoDevice() const { return mask_ && noDevice_; }

void AreaManager::setModal(bool show, bool noDevice)
{
    if (NS_ZQUtilities::isDebugMode())
        return;
    if (mask_ && noDevice_ != noDevice) {
        delete mask_;
        mask_ = nullptr;
    }
    noDevice_ = noDevice;
    if (!show) {
        delete mask_;
        mask_ = nullptr;
        doc_->setBlindEnabled(false);
        return;
    }
    if (!mask_) {
        mask_ = noDevice ? new MaskWidget(maskParent(), maskRect(), MASK_WIDGET_NO_DEVICE_COLOR,
                                          QString::fromLatin1(NS_AreaManager::STR_NO_DEVICE))
                         : new MaskWidget(maskParent(), maskRect(), MASK_WIDGET_COLOR, QString());
    }
    mask_->setMaskEnable(true);
    doc_->setBlindEnabled(true);
}

void AreaManager::showDisable(bool showMsg)
{
    if (isNoDevice())
        return;
    setModal(true, false);
    if (showMsg)
        sayFailedToCommunicate();
}

void AreaManager::sayFailedToCommunicate()
{
    if (failureBox_)
        return;
    // Not modal: the window's close button stays usable while it is up,
    // and the box goes with the window.
    auto* box = new QMessageBox(QMessageBox::Warning, tr("mixDeck ZQ640"),
                                tr("Failed to communicate to %1.\nPlease restart %1 and mixDeck.")
                                    .arg(QLatin1String(NS_AreaManager::STR_DEVICE_NAME)),
                                QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    failureBox_ = box;
    // It takes the keyboard as a modal box would: Return answers it.
    box->show();
    box->raise();
    box->activateWindow();
}

int AreaManager::sampleRate() const
{
    unsigned int hz = 0;
    IModelService* service = doc_->modelService();
    if (!service || service->GetSampleRate(&hz) < 0)
        return doc_->samplingFrequency();
    return NS_AreaManager::sampleRateIndex(hz);
}

void AreaManager::writeOutputMix()
{
    IZQMemAPI* mem = doc_->memApi();
    const int mix = doc_->outputChannel();
    if (!mem || mix < 0 || mix >= kMixCount)
        return;
    mem->SetPrm(PatchMasterMeter, 0, static_cast<uint32_t>(mix), 0, 0, true);
    mem->SetPrm(PatchDawMeter, 0, static_cast<uint32_t>(mix), 0, 0, true);
}

bool AreaManager::openAsyncPort()
{
    if (NS_ZQUtilities::isDebugMode())
        return false;
    IZQMemAPI* mem = doc_->memApi();
    if (!mem || mem->IsOpenPort() == 0)
        return false;
    const HRESULT opened = mem->OpenPort();
    if (opened < 0) {
        scheduleOpenRetry(opened == kUsbPortBusy);
        return false;
    }
    openRetries_ = 0;
    ++openChain_;
    if (IModelService* service = doc_->modelService()) {
        // Before the dump is asked for: it replaces the memory.
        setRecallsReady(false);
        const int fs = sampleRate();
        if (fs != doc_->samplingFrequency()) {
            doc_->setSamplingFrequency(fs);
            doc_->calcLayout();
            if (MuteSolo* muteSolo = doc_->muteSolo())
                muteSolo->updateMuteSolo(MuteSolo::UPDATE_REFRESH, true);
        }
        NS_AreaManager::sendOpenCommands(service);
        writeOutputMix();
        // The dump answers the request above after these writes and carries
        // the patches the device had: the mix goes again once it is in.
        mixAfterDump_ = true;
        service->StartMeter();
    }
    if (mask_) {
        doc_->setBlindEnabled(false);
        delete mask_;
        mask_ = nullptr;
    }
    return true;
}

void AreaManager::scheduleOpenRetry(bool busy)
{
    const unsigned chain = ++openChain_;
    if (!busy && openRetries_ >= NS_AreaManager::kOpenRetries) {
        openRetries_ = 0;
        QTimer::singleShot(NS_AreaManager::kShowDisableDelayMs, this, [this, chain] {
            // Not once the device was taken, or the port opened or closed.
            if (chain == openChain_ && !doc_->isPortLost())
                showDisable(true);
        });
        return;
    }
    // A port another program holds (one that is still ending keeps it after
    // the hand-over) is asked for again as long as it takes, without a word.
    if (!busy)
        ++openRetries_;
    QTimer::singleShot(NS_AreaManager::kOpenRetryDelayMs, this, [this, chain] {
        // Not while another program holds the device.
        if (chain == openChain_ && !doc_->isPortLost())
            openAsyncPort();
    });
}

bool AreaManager::closeAsyncPort()
{
    showDisable(false);
    IZQMemAPI* mem = doc_->memApi();
    mixAfterDump_ = false;
    openRetries_ = 0;
    ++openChain_;
    if (expectsDevice())
        setRecallsReady(false);
    if (!mem || mem->IsOpenPort() != 0)
        return false;
    return mem->ClosePort() == 0;
}

void AreaManager::customEvent(QEvent* event)
{
    switch (static_cast<int>(event->type())) {
    case StatusObserverEvent::kFunction:
        if (SceneMemory* memory = doc_->sceneMemory())
            memory->noteStoreDone();
        toolArea_->finishStore();
        break;
    case StatusObserverEvent::kVersion:
        onVersionsArrived();
        break;
    case StatusObserverEvent::kDevicePresent:
        onDevicePresence(static_cast<StatusObserverEvent*>(event)->value() != 0);
        break;
    case StatusObserverEvent::kWriteFailed: {
        // Writes this program made did not reach the device; its values are
        // being read back into every window. Said only about a port held
        // here and a device that is there.
        if (SceneMemory* memory = doc_->sceneMemory())
            memory->noteWritesLost();
        IZQMemAPI* mem = doc_->memApi();
        if (devicePresent_ && !doc_->isPortLost() && mem && mem->IsOpenPort() == 0)
            sayFailedToCommunicate();
        break;
    }
    case StatusObserverEvent::kSampleRate:
        doc_->setSamplingFrequency(static_cast<StatusObserverEvent*>(event)->value());
        doc_->calcLayout();
        if (MuteSolo* muteSolo = doc_->muteSolo())
            muteSolo->updateMuteSolo(MuteSolo::UPDATE_REFRESH, false);
        break;
    default:
        break;
    }
}

void AreaManager::onVersionsArrived()
{
    // The version report follows the dump it was requested after.
    if (mixAfterDump_) {
        mixAfterDump_ = false;
        writeOutputMix();
    }
    if (!startSceneLoaded_) {
        startSceneLoaded_ = true;
        if (mainWindow_)
            loadSceneFile(mainWindow_->startFile());
        const QStringList files = waitingFiles_;
        waitingFiles_.clear();
        for (const QString& file : files)
            loadSceneFile(file);
    }
    // The device's memory is in (the report follows the dump): a recall
    // that waited, the last file's or the settings' current data, goes now.
    IZQMemAPI* mem = doc_->memApi();
    if (mem && mem->IsOpenPort() == 0)
        setRecallsReady(true);
}

bool AreaManager::expectsDevice() const { return doc_->modelService() && !NS_ZQUtilities::isDebugMode(); }

void AreaManager::setRecallsReady(bool ready)
{
    SceneMemory* memory = doc_->sceneMemory();
    if (memory && !memory->setDeviceReady(ready))
        MyMessageBox::warning(this, SceneMemory::tr("Failed to recall scene"), QMessageBox::Ok, QMessageBox::NoButton);
}

void AreaManager::onDevicePresence(bool present)
{
    devicePresent_ = present;
    if (present) {
        // Another program holds the device: the grey cover stays.
        if (doc_->isPortLost())
            return;
        doc_->setBlindEnabled(false);
        setModal(false, true);
        openAsyncPort();
        return;
    }
    doc_->setBlindEnabled(true);
    setModal(true, true);
    closeAsyncPort();
    postCloseEffects();
    closeSceneStoreDlg();
    closeImportSceneDlg();
}

void AreaManager::postCloseEffects()
{
    if (EffectManager* effects = doc_->effectManager())
        effects->postCloseEffect();
    if (MasterEffectManager* reverb = doc_->masterEffectManager())
        reverb->postCloseEffect();
}

void AreaManager::closeSceneStoreDlg() { closeSceneDlg(toolArea_->sceneStoreDialog()); }

void AreaManager::closeImportSceneDlg() { closeSceneDlg(toolArea_->importSceneDialog()); }

void AreaManager::closeSceneDlg(QDialog* dialog)
{
    if (!dialog || dialog->findChild<QDialog*>())
        return;
    QCoreApplication::postEvent(dialog, new QEvent(QEvent::Close));
}
