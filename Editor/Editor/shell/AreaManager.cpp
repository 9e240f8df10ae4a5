/*
 * Builds the editor's main area and switches it between the mixer, meter, setup and about views.
 * Mixer and meter share the same child areas at different heights, while setup and about are
 * separate pages laid over them on the main window. A change of view type closes the open page
 * before the new view is set up, and the document's layout signal repeats the current view. Scroll
 * positions, dropped scene files and the saved settings also pass through here, the last two on
 * their way to the scene memory.
 */
#include "AreaManager.h"

#include "AboutView.h"
#include "DawMasterArea.h"
#include "EffectManager.h"
#include "EffectWindow.h"
#include "MainWindow.h"
#include "MaskWidget.h"
#include "MasterEffectManager.h"
#include "MeterArea.h"
#include "MixerArea.h"
#include "MuteSolo.h"
#include "NotificationController.h"
#include "SceneMemory.h"
#include "ScrollArea.h"
#include "ScrollBarArea.h"
#include "ScrollBarController.h"
#include "SetupData.h"
#include "SetupView.h"
#include "StatusObserver.h"
#include "ToolArea.h"
#include "ItemIds.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QScrollBar>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtDebug>

namespace {

// The window of the setup and about views.
const QSize kPageSize(995, 568);

bool isSceneFileName(const QString& path)
{
    return path.toLower().endsWith(QString(NS_AreaManager::SCENE_FILE_EXTENSION).toLower());
}

}  // namespace

// Turns a pixel offset into a whole number of strips. A remainder of 25 pixels still rounds down
// and 26 rounds up.
int NS_AreaManager::amountOfScrollToPosition(int pixels)
{
    return pixels / kStripWidth + (pixels % kStripWidth > 25 ? 1 : 0);
}

const QColor AreaManager::MASK_WIDGET_NO_DEVICE_COLOR(17, 17, 17, 255);
const QColor AreaManager::MASK_WIDGET_COLOR(64, 64, 64, 128);

AreaManager::AreaManager(MainWindow* window) : QWidget(window), mainWindow_(window)
{
    doc_ = new SetupData(this);
    init();
}

AreaManager::AreaManager(MainWindow* window, IUnknown* memory) : QWidget(window), mainWindow_(window)
{
    doc_ = new SetupData(this, memory);
    init();
}

void AreaManager::init()
{
    setAcceptDrops(true);
    setFocusPolicy(Qt::ClickFocus);
    QPalette pal = palette();
    pal.setBrush(mainWindow_ ? mainWindow_->backgroundRole() : QPalette::Window, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);

    if (!doc_->isBound())
        qWarning().noquote() << "mixDeck ZQ640:" << doc_->bindErrorText();
    // The areas must exist before updateView, which resizes them and scrolls the strips.
    setupUi();
    connect(doc_, &SetupData::viewTypeChanged, this, &AreaManager::slotViewTypeChanged);
    updateView(doc_->viewType());

    // Until the device has answered, a recall would be lost with the port
    // or overwritten by the device's memory.
    if (expectsDevice())
        setRecallsReady(false);

    if (IModelService* service = doc_->modelService()) {
        statusObserver_ = new StatusObserver(this);
        // The observer is registered before the device is asked for, so a change of status right
        // after the answer is not missed.
        service->RegisterStatusObserver(statusObserver_);
        // A non-zero answer: no device.
        if (service->IsExistDevice() != 0)
            setModal(true, true);
    }
}

AreaManager::~AreaManager()
{
    // The pages hold the library too; they go first. They and the cover lie
    // on the main window.
    delete aboutView_;
    aboutView_ = nullptr;
    delete setupView_;
    setupView_ = nullptr;
    delete mask_;
    mask_ = nullptr;
    // The service and both effect managers are reached through doc_, so it is deleted last. The
    // observer is unregistered before it is deleted, or the service would keep a dangling pointer.
    if (IModelService* service = doc_->modelService()) {
        service->StopMeter();
        service->UnregisterStatusObserver(statusObserver_);
    }
    delete statusObserver_;
    statusObserver_ = nullptr;
    if (EffectManager* effects = doc_->effectManager())
        effects->closeEffect();
    if (MasterEffectManager* reverb = doc_->masterEffectManager())
        reverb->closeEffect();
    delete doc_;
    doc_ = nullptr;
}

void AreaManager::setupUi()
{
    toolArea_ = new ToolArea(this, doc_);
    toolArea_->setMinimumSize(0, 27);
    toolArea_->setMaximumSize(991, 27);
    toolArea_->setAutoFillBackground(true);

    scrollArea_ = new ScrollArea(this);
    scrollArea_->setMinimumSize(0, 0);
    scrollArea_->setMaximumSize(816, 514);
    scrollArea_->setFrameShape(QFrame::NoFrame);
    // Both built-in bars are off. The separate bar below the strips drives the horizontal
    // position, and the view functions set the vertical one.
    scrollArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea_->setWidgetResizable(true);

    mixerArea_ = new MixerArea(this, doc_);
    // The strips are 1224 pixels wide and the scroll area shows at most 816, which leaves up to
    // 408 to scroll.
    mixerArea_->setFixedSize(1224, 514);
    mixerArea_->setAutoFillBackground(true);
    scrollArea_->setWidget(mixerArea_);
    scrollArea_->show();

    scrollBarArea_ = new ScrollBarArea(this, doc_);
    scrollBarArea_->setMinimumSize(0, 24);
    scrollBarArea_->setMaximumSize(814, 24);
    scrollBarArea_->setAutoFillBackground(true);

    dawMasterArea_ = new DawMasterArea(this, doc_);
    dawMasterArea_->setFixedSize(175, 538);
    dawMasterArea_->setAutoFillBackground(true);

    meterArea_ = new MeterArea(this, doc_);
    meterArea_->setMinimumSize(0, 160);
    meterArea_->setMaximumSize(814, 160);
    meterArea_->setAutoFillBackground(true);

    auto* strips = new QVBoxLayout;
    strips->setSpacing(0);
    strips->setContentsMargins(0, 0, 0, 0);
    strips->addWidget(meterArea_);
    strips->addWidget(scrollArea_);
    strips->addWidget(scrollBarArea_);
    auto* columns = new QHBoxLayout;
    columns->setSpacing(0);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->addLayout(strips);
    columns->addWidget(dawMasterArea_);
    auto* page = new QVBoxLayout(this);
    page->setSpacing(0);
    page->setContentsMargins(2, 2, 2, 1);
    page->addWidget(toolArea_);
    page->addLayout(columns);

    meterArea_->hide();

    connect(scrollBarArea_->scrollBar(), &QScrollBar::valueChanged, this, &AreaManager::slotScrollChanged);
    connect(scrollBarArea_->scrollBar(), &QScrollBar::sliderReleased, this, &AreaManager::slotSliderReleased);
    connect(meterArea_->selectBar(), &QScrollBar::valueChanged, this, &AreaManager::slotMeterAreaScrollChanged);
    connect(doc_, &SetupData::digitalLayoutChanged, this, &AreaManager::slotDigitalLayoutChanged);
    // With a blocking queued connection the notifying thread waits until the slot has run on this
    // object's thread. Emitted from that same thread it would deadlock.
    new NotificationController(doc_->memApi(), this, SysDigitalMode, 0, SLOT(slotDigitalModeChanged(UINT32)),
                               Qt::BlockingQueuedConnection);
}

int AreaManager::windowWidth() const
{
    const int strips = doc_->calcChannelStripNums();
    // Each pair of strips takes 102 pixels; 179 is the master column of 175 plus the side margins
    // of 2 and 2. Eight strips give 4 * 102 + 179 = 587, and sixteen give 995, the width at which
    // larger layouts are held and scrolled instead.
    return strips > 16 ? 995 : (strips / 2) * 102 + 179;
}

void AreaManager::fixWindow(const QSize& size)
{
    if (mainWindow_) {
        // Equal minimum and maximum sizes keep the user from resizing the window.
        mainWindow_->setMinimumSize(size);
        mainWindow_->setMaximumSize(size);
        mainWindow_->resize(size);
    }
    resize(size);
}

void AreaManager::updateView(int viewType)
{
    switch (viewType) {
    case 0:
        setMixerView();
        break;
    case 1:
        setMeterView();
        break;
    case 2:
        setSetupView();
        break;
    case 3:
        setAboutView();
        break;
    default:
        break;
    }
}

void AreaManager::setMixerView()
{
    const int width = windowWidth();
    const int top = toolArea_->height() - 1;
    meterArea_->hide();
    scrollArea_->resize(width - 179, 514);
    scrollArea_->verticalScrollBar()->setValue(0);
    dawMasterArea_->resize(175, 538);
    // With a tool bar 27 high, top is 26 and the height 568. That is the margins 2 and 1, the tool
    // bar and 514 + 24 for the strips and their scroll bar.
    fixWindow(QSize(width, top + 542));
    if (mask_)
        mask_->resize(width, mask_->height());
}

void AreaManager::setMeterView()
{
    const int width = windowWidth();
    const int top = toolArea_->height() - 1;
    meterArea_->show();
    scrollArea_->resize(width - 179, 203);
    // The lower part of the strips: their faders.
    scrollArea_->verticalScrollBar()->setValue(316);
    dawMasterArea_->resize(175, 387);
    // Here the height is 26 + 391 = 417: margins 3, tool bar 27, meters 160, strips 203 and scroll
    // bar 24.
    fixWindow(QSize(width, top + 391));
}

void AreaManager::setSetupView()
{
    // A page that is already open is only repainted and the window size is left alone, so a
    // repeated layout signal does not build a second page.
    if (setupView_) {
        setupView_->update();
        return;
    }
    setupView_ = new SetupView(mainWindow_, doc_, this);
    // The offset is the layout's left margin of 2, and its top margin of 2 plus the tool bar's 27,
    // so the page leaves the tool bar visible.
    setupView_->move(2, 29);
    setupView_->show();
    fixWindow(kPageSize);
}

void AreaManager::setAboutView()
{
    if (aboutView_)
        return;
    aboutView_ = new AboutView(mainWindow_ ? static_cast<QWidget*>(mainWindow_) : this, doc_, this);
    aboutView_->move(2, 29);
    aboutView_->show();
    fixWindow(kPageSize);
}

void AreaManager::closePages()
{
    if (aboutView_) {
        // Deletes itself on close.
        aboutView_->close();
        aboutView_ = nullptr;
    }
    if (setupView_) {
        setupView_->close();
        // Deletion waits for the event loop, so a page whose own handler led here can still return
        // from it.
        setupView_->deleteLater();
        setupView_ = nullptr;
    }
}

void AreaManager::slotViewTypeChanged(int viewType)
{
    // Closing comes first because setSetupView and setAboutView return early while their pointer
    // is set.
    closePages();
    updateView(viewType);
}

void AreaManager::slotDigitalLayoutChanged() { updateView(doc_->viewType()); }

void AreaManager::slotDigitalModeChanged(UINT32)
{
    // The new mode is not taken from the argument: the document works out its layout afresh, and
    // mute and solo are refreshed after that.
    doc_->calcLayout();
    if (MuteSolo* muteSolo = doc_->muteSolo())
        muteSolo->updateMuteSolo(MuteSolo::UPDATE_REFRESH, false);
}

void AreaManager::slotScrollChanged(int pos)
{
    scrollArea_->horizontalScrollBar()->setValue(pos);
    ScrollBarController* bar = meterArea_->selectBar();
    // Without the block, the selector's valueChanged would reach slotMeterAreaScrollChanged, which
    // sets the scroll bar to a whole strip, and a drag would jump from strip to strip.
    const bool blocked = bar->blockSignals(true);
    bar->setValue(NS_AreaManager::amountOfScrollToPosition(pos));
    bar->blockSignals(blocked);
}

void AreaManager::slotSliderReleased()
{
    // Once the slider is let go, the position snaps to the nearest strip edge. Setting the scroll
    // bar then runs slotScrollChanged, which brings the meter selector along.
    const int pos = NS_AreaManager::amountOfScrollToPosition(scrollArea_->horizontalScrollBar()->value()) *
                    NS_AreaManager::kStripWidth;
    scrollArea_->horizontalScrollBar()->setValue(pos);
    scrollBarArea_->scrollBar()->setValue(pos);
}

void AreaManager::slotMeterAreaScrollChanged(int pos)
{
    // Moves only the scroll bar; its valueChanged signal then scrolls the strips through
    // slotScrollChanged.
    scrollBarArea_->scrollBar()->setValue(pos * NS_AreaManager::kStripWidth);
}

void AreaManager::loadSceneFile(const QString& path)
{
    // An empty path is what checkDropFile returns for a rejected drop, so it passes silently. Any
    // other path that is missing or has the wrong extension gets the warning.
    if (path.isEmpty())
        return;
    SceneMemory* memory = doc_->sceneMemory();
    if (QFileInfo::exists(path) && isSceneFileName(path)) {
        if (memory)
            memory->openSceneFile(this, path, false);
        toolArea_->slotUpdateSceneList();
        return;
    }
    QMessageBox::warning(this, tr("mixDeck ZQ640"), tr("Invalid file."), QMessageBox::Ok);
}

void AreaManager::loadSceneFileWhenAnswered(const QString& path)
{
    if (path.isEmpty())
        return;
    // Only a valid file that has to wait for the device is queued. An invalid one goes straight to
    // loadSceneFile, so its warning appears at once.
    if (startSceneLoaded_ || !expectsDevice() || !QFileInfo::exists(path) || !isSceneFileName(path)) {
        loadSceneFile(path);
        return;
    }
    waitingFiles_.append(path);
}

QString AreaManager::checkDropFile(QDropEvent* event) const
{
    const QMimeData* data = event->mimeData();
    if (!data || !data->hasUrls() || data->urls().isEmpty())
        return QString();
    // Only the first of several dropped files counts. A URL that is not a local file gives an
    // empty path and is refused.
    const QString path = data->urls().first().toLocalFile();
    if (path.isEmpty() || !QFileInfo::exists(path) || !isSceneFileName(path))
        return QString();
    return path;
}

void AreaManager::dragEnterEvent(QDragEnterEvent* event)
{
    if (!checkDropFile(event).isEmpty())
        event->acceptProposedAction();
}

void AreaManager::dropEvent(QDropEvent* event)
{
    loadSceneFile(checkDropFile(event));
    event->acceptProposedAction();
}

void AreaManager::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (EffectManager* effects = doc_->effectManager())
        effects->showEffect();
    if (MasterEffectManager* reverb = doc_->masterEffectManager())
        reverb->showEffect();
}

void AreaManager::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (EffectManager* effects = doc_->effectManager())
        effects->hideEffect();
    if (MasterEffectManager* reverb = doc_->masterEffectManager())
        reverb->hideEffect();
}

void AreaManager::closeEvent(QCloseEvent* event)
{
    if (IZQMemAPI* mem = doc_->memApi())
        mem->ClearDirty();
    if (mainWindow_)
        mainWindow_->closeMain();
    event->accept();
}

void AreaManager::loadSettingData(QXmlStreamReader& reader)
{
    SceneMemory* memory = doc_->sceneMemory();
    if (!memory || reader.atEnd())
        return;
    memory->loadSettingData(reader);
    const SettingData& record = memory->settingData();
    // The record is a reference into the scene memory, so the output channel is copied before the
    // setters run. It is applied last, after the rate, mode and layout are in place.
    const int mix = record.outputChannel;
    doc_->setSamplingFrequency(record.samplingFrequency);
    doc_->setDigitalMode(record.digitalMode, false);
    doc_->calcLayout();
    toolArea_->slotUpdateSceneList();
    doc_->setKnobMouseControl(record.knobMode);
    doc_->setSliderMouseControl(record.sliderMode);
    doc_->setOutputChannel(mix);
}

void AreaManager::saveSettingData(QXmlStreamWriter& writer)
{
    SceneMemory* memory = doc_->sceneMemory();
    if (!memory)
        return;
    SettingData& record = memory->settingData();
    // An effect window that does not exist leaves the position already in the record, so the last
    // known place is saved again.
    if (EffectWindow* window = doc_->effectManager() ? doc_->effectManager()->chEffectWindow(0) : nullptr)
        record.setStripChPos(0, window->pos());
    if (EffectWindow* window = doc_->masterEffectManager() ? doc_->masterEffectManager()->window() : nullptr)
        record.reverbPos = window->pos();
    record.viewMode = static_cast<int>(doc_->layoutKind());
    record.outputChannel = doc_->outputChannel();
    record.knobMode = doc_->knobMouseControl();
    record.sliderMode = doc_->sliderMouseControl();
    record.digitalMode = doc_->digitalMode();
    record.samplingFrequency = doc_->samplingFrequency();
    // The record is the scene memory's own, filled in place above, so this call has to come after
    // all the assignments.
    memory->saveSettingData(writer);
}
