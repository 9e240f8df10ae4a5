/*
 * Shows the program and firmware versions and runs the update check from the about page. The
 * constructor registers an observer and requests the versions from the event loop; the reply
 * reaches notifyStatus on another thread, which stores it under mutex_ and posts an event, and
 * customEvent then fills the labels on the page's thread. If no reply comes in time, the timer
 * fills them with an error text. The update button works only after a reply, and a blocker lies
 * over it while a check runs.
 */
#include "AboutView.h"

#include "AppConstants.h"
#include "AppEvents.h"
#include "AreaManager.h"
#include "COleUtility.h"
#include "ConfirmUpdate.h"
#include "EasterEgg.h"
#include "IgnoreMouseWidget.h"
#include "InstalledVersions.h"
#include "MainWindow.h"
#include "SetupData.h"
#include "ToggleButtonController.h"
#include "VersionWords.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QPalette>
#include <QPixmap>
#include <QStringList>
#include <QTimer>

namespace {

constexpr QEvent::Type kVersionsEvent = NS_AppEvents::kAboutVersions;
constexpr int kTimeOutFirmwareVersion = 0;
constexpr int kRows = 3;

// The parent owns the label. The rectangles passed in are built from two corner points, and QRect
// counts both: (37, 110) to (206, 124) is 170 by 15 pixels.
QLabel* makeLabel(QWidget* parent, const QRect& rect)
{
    auto* label = new QLabel(parent);
    label->setGeometry(rect);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, QColor::fromRgba(EDITOR_VERSION_TEXT_COLOR));
    label->setPalette(pal);
    label->setFont(MainWindow::FONT_KORVANE_EBM8_EXP);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

}  // namespace

// Answers E_FAIL only when there is no page. Other kinds of status are ignored but still answered
// with S_OK.
HRESULT FirmVersionObserver::Notify(STATUS_TYPE status, const void* data, unsigned int length)
{
    if (!page_)
        return E_FAIL;
    if (status == STATUS_VERSION)
        page_->notifyStatus(status, data, length);
    return S_OK;
}

AboutView::AboutView(QWidget* parent, SetupData* doc, AreaManager* pageManager)
    : BaseArea(parent, doc), timer_(new QTimer), pageManager_(pageManager)
{
    // Closing the page also deletes it, so whoever closes it must drop its pointer afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setAcceptDrops(true);
    updater_ = new ConfirmUpdate(this);
    connect(updater_, &ConfirmUpdate::finish, this, &AboutView::slotProcessFinished);

    QPalette pal = palette();
    pal.setBrush(QPalette::Window, QBrush(QPixmap(NS_AboutView::BACK_GROUND_IMAGE)));
    setPalette(pal);
    setAutoFillBackground(true);
    setGeometry(QRect(QPoint(0, 0), QPoint(990, 536)));

    nameLabel_ = makeLabel(this, QRect(QPoint(37, 110), QPoint(206, 124)));
    nameLabel_->setText(QString::fromLatin1(STR_APP_TITLE) + NS_AboutView::str_editor_version +
                        (doc ? doc->versionText() : QString()));
    for (int r = 0; r < kRows; ++r) {
        versionNames_[r] = makeLabel(this, QRect(QPoint(37, 131 + 19 * r), QPoint(72, 145 + 19 * r)));
        versionValues_[r] = makeLabel(this, QRect(QPoint(77, 131 + 19 * r), QPoint(196, 145 + 19 * r)));
    }

    updateButton_ = new ToggleButtonController(this, QPoint(35, 195), NS_AboutView::UPDATE_BTN_IMAGE, true);
    // Stays off until customEvent has a version report, because a check packs the received
    // firmware versions into its record.
    updateButton_->setEnabled(false);
    connect(updateButton_, &ToggleButtonController::toggled, this, &AboutView::slotUpdateButtonClicked);
    clickBlocker_ = new IgnoreMouseWidget(this, QRect(QPoint(35, 195), QPoint(178, 214)), QColor());
    clickBlocker_->hide();

    IZQMemAPI* mem = doc ? doc->memApi() : nullptr;
    void* service = nullptr;
    // A successful QueryInterface hands over a reference, which the destructor releases. Without
    // the service there is no observer, no request and no time-out: the version rows stay empty
    // and the button stays disabled.
    if (mem && mem->QueryInterface(IID_IModelService.toCFUUIDBytes(), &service) == S_OK && service) {
        modelService_ = static_cast<IModelService*>(service);
        observer_ = new FirmVersionObserver(this);
        modelService_->RegisterStatusObserver(observer_);
    }

    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &AboutView::slotTimeOut);
    // Runs once the event loop is reached, after the constructor has finished. With the page as
    // context, Qt drops the call if the page is destroyed first.
    QTimer::singleShot(1, this, &AboutView::slotFirmwareVersionRequest);
}

AboutView::~AboutView()
{
    // Set first, so that a report arriving during the teardown returns at the top of notifyStatus.
    closing_ = true;
    // Unregistered before the page's own lock is taken: the library calls
    // Notify with its lock held, and Notify takes the page's lock.
    if (modelService_ && observer_)
        modelService_->UnregisterStatusObserver(observer_);
    {
        QMutexLocker lock(&mutex_);
        delete observer_;
        observer_ = nullptr;
    }
    delete timer_;
    if (modelService_)
        modelService_->Release();
    modelService_ = nullptr;
}

void AboutView::slotFirmwareVersionRequest()
{
    if (!modelService_)
        return;
    // The timer starts before the command goes out and the command's result is not checked, so a
    // request that fails also ends in the time-out text, after 5000 ms.
    setTimeOutStart(true, NS_AboutView::kVersionTimeoutMs, kTimeOutFirmwareVersion);
    modelService_->SendCommand(IModelService::XJ_REQUEST_VERSION, nullptr, 0);
}

void AboutView::setTimeOutStart(bool start, int ms, int kind)
{
    if (start) {
        timeOutKind_ = kind;
        timer_->start(ms);
    } else {
        timer_->stop();
    }
}

void AboutView::slotTimeOut()
{
    timer_->stop();
    if (timeOutKind_ != kTimeOutFirmwareVersion)
        return;
    updateButton_->setEnabled(false);
    for (int r = 0; r < kRows; ++r) {
        // The table entries end in a comma because notifyStatus uses it as a separator; here it is
        // taken off, so "Boot," shows as "Boot".
        versionNames_[r]->setText(QString::fromLatin1(NS_AboutView::areaNameTbl[r]).remove(QLatin1Char(',')));
        versionValues_[r]->setText(QString::fromLatin1(NS_AboutView::str_cannot_get_version));
    }
}

void AboutView::notifyStatus(IStatusObserver::STATUS_TYPE status, const void* data, unsigned int)
{
    if (status != IStatusObserver::STATUS_VERSION || !data || closing_)
        return;
    // The data is an array of kRows pointers to 16-bit strings, and a null pointer means that no
    // text came for that part. Each entry is stored as name, comma and version: "Boot," and "1.02"
    // become "Boot,1.02", which customEvent splits again.
    const auto* texts = static_cast<const uint16_t* const*>(data);
    {
        QMutexLocker lock(&mutex_);
        versions_.clear();
        for (int k = 0; k < kRows; ++k) {
            if (texts[k])
                versions_.append(QString::fromLatin1(NS_AboutView::areaNameTbl[k]) +
                                 COleUtility::StringFromOle(texts[k]));
        }
    }
    // Widgets may be touched only on the main thread, so this thread just posts. The event queue
    // takes ownership of the event.
    QCoreApplication::postEvent(this, new QEvent(kVersionsEvent));
}

void AboutView::customEvent(QEvent* event)
{
    if (event->type() != kVersionsEvent)
        return;
    // Stops the timer before the labels are filled, or the time-out would overwrite them. A reply
    // that comes after the time-out still replaces the error text and enables the button.
    setTimeOutStart(false, 0, kTimeOutFirmwareVersion);
    updateButton_->setEnabled(true);
    QMutexLocker lock(&mutex_);
    for (int i = 0; i < versions_.size() && i < kRows; ++i) {
        const QStringList parts = versions_[i].split(QLatin1Char(','));
        // A version text with a comma of its own splits into more than two parts; that row then
        // keeps its present text.
        if (parts.size() != 2)
            continue;
        versionNames_[i]->setText(parts[0]);
        versionValues_[i]->setText(parts[1]);
    }
}

void AboutView::slotUpdateButtonClicked(bool)
{
    deleteCreditsOverlay();
    slotProcessStarted();
    UpdateXmlReader::VERSIONS record;
    {
        // The lock covers only the copying of the received strings; it is released before the
        // check starts.
        QMutexLocker lock(&mutex_);
        for (int i = 0; i < versions_.size() && i < kRows; ++i)
            record.version[i] = NS_VersionWords::packFirmwareVersion(versions_[i]);
    }
    record.version[UpdateXmlReader::VERSIONS::APPLICATION] =
        NS_VersionWords::packVersion(NS_InstalledVersions::applicationVersionText(), 3);
    record.version[UpdateXmlReader::VERSIONS::DRIVER] =
        NS_VersionWords::packVersion(NS_InstalledVersions::driverVersionText(), 3);
    updater_->start(record);
}

void AboutView::slotProcessStarted()
{
    if (doc_) {
        doc_->setBlindEnabled(true);
        doc_->setUpdateApp(true);
    }
    clickBlocker_->show();
    clickBlocker_->raise();
}

void AboutView::slotProcessFinished()
{
    if (doc_) {
        doc_->setUpdateApp(false);
        // The cover set at the start is lifted only if the device is still there. If the port was
        // lost during the check, it has to stay.
        if (!doc_->isPortLost() && !(pageManager_ && pageManager_->isNoDevice()))
            doc_->setBlindEnabled(false);
    }
    clickBlocker_->hide();
    // The toggled signal is connected to slotUpdateButtonClicked, so releasing the button with
    // signals on could start another check.
    const bool blocked = updateButton_->blockSignals(true);
    updateButton_->setOn(false);
    updateButton_->blockSignals(blocked);
}

void AboutView::deleteCreditsOverlay()
{
    delete egg_;
    egg_ = nullptr;
}

void AboutView::mousePressEvent(QMouseEvent* event)
{
    // While the overlay is open, a press anywhere on the page closes it, even on the hot spot.
    // Only a press without an overlay can open one.
    if (egg_) {
        deleteCreditsOverlay();
        BaseArea::mousePressEvent(event);
        return;
    }
    if (NS_AboutView::kCreditsHotSpot.contains(event->pos())) {
        egg_ = new EasterEgg(this);
        egg_->show();
        return;
    }
    BaseArea::mousePressEvent(event);
}

void AboutView::dragEnterEvent(QDragEnterEvent* event)
{
    if (pageManager_ && !pageManager_->checkDropFile(event).isEmpty())
        event->acceptProposedAction();
}

void AboutView::dropEvent(QDropEvent* event)
{
    // checkDropFile returns an empty path for an unsuitable drop, and loadSceneFile ignores an
    // empty path without a message.
    if (pageManager_)
        pageManager_->loadSceneFile(pageManager_->checkDropFile(event));
    event->acceptProposedAction();
}
