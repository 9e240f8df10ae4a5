/*
 * Carries level pairs from the delivery thread to painted meters on the GUI thread. A block passes
 * from MeterObserver::Update to notifyMeter, which drops pairs with unchanged segment counts and
 * gives the rest to the shared MeterHub; its single posted event then calls setValue on each
 * waiting meter. The hub's mutex guards the waiting pairs, while index_ and delivered_ are atomics
 * because both threads touch them. Separately, takeUnder saves the pixels beneath a meter, and the
 * hub filters the ancestors' paint events to call dropUnder when that copy may be stale.
 */
#include "MeterController.h"

#include "ImageStrip.h"
#include "MeterSegments.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <mutex>
#include <vector>

// Collects the pairs the delivery thread hands over and brings them to the
// GUI thread with one posted event, whatever the number of meters.
class MeterHub : public QObject {
public:
    // [GUI thread] The hub of the running application, made with it.
    static MeterHub* instance()
    {
        // The QPointer turns null when the application deletes the hub, so a later application
        // object gets a new one.
        static QPointer<MeterHub> hub;
        if (!hub && QCoreApplication::instance())
            hub = new MeterHub(QCoreApplication::instance());
        return hub.data();
    }

    // [meter delivery thread] Keeps the newest pair of `meter`; posts the
    // event unless one is on its way.
    void hand(MeterController* meter, int first, int second)
    {
        std::lock_guard<std::mutex> g(mutex_);
        auto it = std::find_if(pending_.begin(), pending_.end(), [meter](const Pair& p) { return p.meter == meter; });
        if (it != pending_.end()) {
            it->first = first;
            it->second = second;
        } else {
            pending_.push_back({meter, first, second});
        }
        // Three meters changing before the event is handled leave three pairs but one event. The
        // flag changes under the same lock as the list, so no pair is left waiting without an
        // event.
        if (!posted_) {
            posted_ = true;
            QCoreApplication::postEvent(this, new MeterEvent);
        }
    }

    // [GUI thread] A meter on its way out.
    void forget(MeterController* meter)
    {
        unwatch(meter);
        std::lock_guard<std::mutex> g(mutex_);
        // A pair still waiting would make customEvent call setValue on a deleted meter.
        pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                                      [meter](const Pair& p) { return p.meter == meter; }),
                       pending_.end());
    }

    // [GUI thread] `meter` paints what lies beneath it itself: a repaint of
    // a widget under it that reaches the meter's edge drops its copy.
    void watch(MeterController* meter)
    {
        if (std::find(watched_.begin(), watched_.end(), meter) == watched_.end())
            watched_.push_back(meter);
        // Installing a filter again only moves it to the front.
        for (QWidget* w = meter->parentWidget(); w; w = w->parentWidget())
            w->installEventFilter(this);
    }

    // [GUI thread]
    void unwatch(MeterController* meter)
    {
        watched_.erase(std::remove(watched_.begin(), watched_.end(), meter), watched_.end());
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        // Filters stay installed on the ancestors after unwatch, so this early exit keeps their
        // events cheap when no meter is watched.
        if (event->type() != QEvent::Paint || watched_.empty() || !object->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(object);
        const QRegion& painted = static_cast<QPaintEvent*>(event)->region();
        // Copied: a dropped meter leaves the list.
        const std::vector<MeterController*> meters = watched_;
        for (MeterController* meter : meters) {
            if (!widget->isAncestorOf(meter))
                continue;
            // One pixel is added on each side: a meter at (10, 20) of 6 x 60 gives (9, 19) of 8 x
            // 62, so a repaint that only touches the border counts too.
            const QRect edge = QRect(meter->mapTo(widget, QPoint(0, 0)), meter->size()).adjusted(-1, -1, 1, 1);
            if (!painted.intersects(edge))
                continue;
            // Not while the window is being painted: which widgets paint
            // under which is fixed for this pass.
            unwatch(meter);
            QMetaObject::invokeMethod(meter, [meter] { meter->dropUnder(); }, Qt::QueuedConnection);
        }
        return false;
    }

    void customEvent(QEvent* event) override
    {
        if (event->type() != MeterEvent::kType)
            return;
        std::vector<Pair> pairs;
        {
            std::lock_guard<std::mutex> g(mutex_);
            // Swapping takes the whole list in one short lock; setValue then runs without it, so
            // the delivery thread is not held up. A pair handed over after this posts a new event.
            pairs.swap(pending_);
            posted_ = false;
        }
        for (const Pair& p : pairs)
            p.meter->setValue(p.first, p.second);
    }

private:
    explicit MeterHub(QObject* parent) : QObject(parent) {}

    struct Pair {
        MeterController* meter;
        int first;
        int second;
    };
    std::mutex mutex_;
    std::vector<Pair> pending_;
    bool posted_ = false;
    // GUI thread only.
    std::vector<MeterController*> watched_;
};

HRESULT MeterObserver::Update(const unsigned int* values, unsigned int count)
{
    if (!meter_)
        return E_FAIL;
    meter_->notifyMeter(values, count);
    return S_OK;
}

MeterController::MeterController(QWidget* parent, const QPoint& pos, const QString& litImage,
                                 const QString& backgroundImage, int type)
    : QWidget(parent),
      parentWidget_(parent),
      background_(NS_ImageStrip::load(backgroundImage)),
      lit_(NS_ImageStrip::load(litImage)),
      type_(type & 0xFFFF),
      hub_(MeterHub::instance())
{
    setGeometry(QRect(pos, lit_.size()));
}

MeterController::~MeterController()
{
    // The order matters: cancel while the observer exists, delete it, then release the service
    // that was needed for cancelling. The hub forgets the meter last, after deliveries have been
    // cancelled.
    if (service_ && observer_)
        service_->CancelMeter(observer_);
    delete observer_;
    if (service_)
        service_->Release();
    if (hub_)
        hub_->forget(this);
}

void MeterController::setMeterObserver(unsigned short index, IModelService* service)
{
    index_.store(index);
    // The new index's first pair is handed over whatever its counts.
    delivered_.store(kNone);
    if (!service)
        return;
    // The earlier observer is cancelled at the service it was requested from, so this must come
    // before service_ is replaced.
    if (observer_) {
        if (service_)
            service_->CancelMeter(observer_);
        delete observer_;
        observer_ = nullptr;
    }
    observer_ = new MeterObserver(this);
    // The meter holds one reference for the service it keeps. Setting the same service again
    // leaves the count alone and only renews the observer.
    if (service != service_) {
        service->AddRef();
        if (service_)
            service_->Release();
        service_ = service;
    }
    service_->RequestMeter(observer_);
}

void MeterController::notifyMeter(const unsigned int* block, unsigned int count)
{
    const unsigned short index = index_.load();
    if (index >= kMeterIndexCount || !block)
        return;
    // The pair is two neighbouring words, so offset 8 fits a block of 10 words while offset 9 does
    // not.
    const auto offset = static_cast<unsigned int>(stripChToMeterDataIndex[index]);
    // Only the words the block has.
    if (offset + 1 >= count)
        return;
    const unsigned int first = block[offset];
    const unsigned int second = block[offset + 1];
    unsigned short a = 0;
    unsigned short b = 0;
    dsp_GetMeterSegNum(static_cast<unsigned short>(type_), static_cast<unsigned short>(first & 0xFFFF), &a);
    dsp_GetMeterSegNum(static_cast<unsigned short>(type_), static_cast<unsigned short>(second & 0xFFFF), &b);
    // Both counts share one word so that a single atomic exchange compares and stores them: 12 and
    // 20 become 0x000C0014.
    const uint32_t counts = static_cast<uint32_t>(a) << 16 | b;
    if (delivered_.exchange(counts) == counts || !hub_)
        return;
    hub_->hand(this, static_cast<int>(first), static_cast<int>(second));
}

void MeterController::setValue(int first, int second)
{
    first_ = first;
    second_ = second;
    // The hub passes raw values, so the counts are worked out again here. Values that move within
    // the same segments change first_ and second_ but cause no repaint.
    unsigned short a = 0;
    unsigned short b = 0;
    dsp_GetMeterSegNum(static_cast<unsigned short>(type_), static_cast<unsigned short>(first & 0xFFFF), &a);
    dsp_GetMeterSegNum(static_cast<unsigned short>(type_), static_cast<unsigned short>(second & 0xFFFF), &b);
    const bool changed = a != firstCount_ || b != secondCount_;
    firstCount_ = a;
    secondCount_ = b;
    if (changed)
        update();
}

void MeterController::dropUnder()
{
    // Unwatching comes before the early return, so the meter leaves the hub's list even when there
    // is no copy to drop.
    if (hub_)
        hub_->unwatch(this);
    if (under_.isNull() && !paintsUnderItself())
        return;
    under_ = QImage();
    // While the attribute is set, Qt does not paint the widgets under the meter. Clearing it makes
    // the next pass paint them again, which takeUnder relies on.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    update();
}

void MeterController::moveEvent(QMoveEvent* event)
{
    // The copy shows the old position, so it cannot be used at the new one.
    dropUnder();
    QWidget::moveEvent(event);
}

void MeterController::resizeEvent(QResizeEvent* event)
{
    dropUnder();
    QWidget::resizeEvent(event);
}

void MeterController::showEvent(QShowEvent* event)
{
    dropUnder();
    QWidget::showEvent(event);
}

void MeterController::changeEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
        dropUnder();
        break;
    default:
        break;
    }
    QWidget::changeEvent(event);
}

void MeterController::takeUnder(QPainter& painter, const QPaintEvent* event)
{
    // Only a paint of the whole meter into the window's own surface has
    // just had the widgets under it paint every pixel it covers.
    if (!hub_ || !QRegion(rect()).subtracted(event->region()).isEmpty())
        return;
    QBackingStore* store = window()->backingStore();
    QPaintEngine* engine = painter.paintEngine();
    // The painter may be drawing elsewhere, as when a widget is rendered into a pixmap. The device
    // type check also has to come before the cast to QImage below.
    if (!store || !engine || engine->paintDevice() != store->paintDevice() ||
        store->paintDevice()->devType() != QInternal::Image)
        return;
    const QImage* surface = static_cast<const QImage*>(store->paintDevice());
    // Maps to the surface's device pixels: at a ratio of 2, a meter at (10, 20) of 6 x 60 in its
    // window becomes (20, 40) of 12 x 120.
    const QRect source = painter.deviceTransform().mapRect(QRectF(rect())).toAlignedRect();
    if (!surface->rect().contains(source))
        return;
    QImage under = surface->copy(source);
    if (under.hasAlphaChannel()) {
        // A fixed 32-bit format lets the loop read each pixel as a QRgb.
        under = under.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < under.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(under.constScanLine(y));
            for (int x = 0; x < under.width(); ++x) {
                if (qAlpha(line[x]) != 255)
                    return;  // something shows through: stay transparent
            }
        }
    }
    // Without the ratio, a copy taken on a surface with ratio 2 would be drawn at twice its size.
    under.setDevicePixelRatio(surface->devicePixelRatio());
    under_ = under;
    hub_->watch(this);
    // Opaque from the next pass on: this one has fixed what paints under what.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Tested again because dropUnder may have cleared the copy, or the meter may have been
            // hidden, before this queued call runs.
            if (!under_.isNull() && isVisible())
                setAttribute(Qt::WA_OpaquePaintEvent, true);
        },
        Qt::QueuedConnection);
}

void MeterController::paintEvent(QPaintEvent* event)
{
    const int top = NS_MeterSegments::topCount(type_);
    // A negative top count means there is no scale to draw for this type, so nothing is painted.
    if (top < 0)
        return;
    const int h = height();
    const int w = width();
    // Segment n ends 2n - 1 pixels above the bottom: count 10 lights 19 rows and count 1 lights 1.
    // For count 0 the formula gives -1, which max turns into 0. A count above top lights the full
    // height.
    const int bar = firstCount_ > top ? h : std::max(0, 2 * firstCount_ - 1);
    int markY = 0;
    int markH = 0;
    if (secondCount_ > top) {
        markH = NS_MeterSegments::overMarkHeight(type_);
    } else if (secondCount_ > 0) {
        // With a height of 60, count 10 puts the mark at 60 - 19 = 41, two rows high, level with
        // the top of a bar of the same count. Count 1 gives row 59 alone. Above top, markY stays 0
        // and the mark sits at the upper edge.
        markY = h - (2 * secondCount_ - 1);
        markH = secondCount_ >= 2 ? 2 : 1;
    }
    QPainter painter(this);
    // The copy has to be taken before the background is drawn, or the meter's own pixels would end
    // up in it. Between taking it and the attribute being set, neither branch runs, since Qt still
    // paints what lies beneath.
    if (paintsUnderItself())
        painter.drawImage(QPoint(0, 0), under_);
    else if (under_.isNull())
        takeUnder(painter, event);
    if (!background_.isNull())
        painter.drawImage(QPoint(0, 0), background_);
    // Source and target use the same rows, so the lit pieces line up with the background's
    // segments.
    if (markH > 0)
        painter.drawImage(QPoint(0, markY), lit_, QRect(0, markY, w, markH));
    if (bar > 0)
        painter.drawImage(QPoint(0, h - bar), lit_, QRect(0, h - bar, w, bar));
}
