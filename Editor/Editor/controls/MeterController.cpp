#include "MeterController.h"

#include "ImageStrip.h"
#include "MeterSegments.h"

#include <QCoreApplication>
#include <QPainter>

#include <algorithm>

HRESULT MeterObserver::QueryInterface(REFIID, LPVOID*) { return E_FAIL; }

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
      type_(type & 0xFFFF)
{
    setGeometry(QRect(pos, lit_.size()));
}

MeterController::~MeterController()
{
    if (service_ && observer_)
        service_->CancelMeter(observer_);
    delete observer_;
    if (service_)
        service_->Release();
}

void MeterController::setMeterObserver(unsigned short index, IModelService* service)
{
    index_.store(index);
    if (!service)
        return;
    if (observer_) {
        if (service_)
            service_->CancelMeter(observer_);
        delete observer_;
        observer_ = nullptr;
    }
    observer_ = new MeterObserver(this);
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
    const auto offset = static_cast<unsigned int>(stripChToMeterDataIndex[index]);
    // Only the words the block has.
    if (offset + 1 >= count)
        return;
    QCoreApplication::postEvent(this, new MeterEvent(block[offset], block[offset + 1]));
}

void MeterController::customEvent(QEvent* event)
{
    if (event->type() != MeterEvent::kType)
        return;
    if (const auto* meter = dynamic_cast<MeterEvent*>(event))
        setValue(static_cast<int>(meter->first()), static_cast<int>(meter->second()));
}

void MeterController::setValue(int first, int second)
{
    first_ = first;
    second_ = second;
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

void MeterController::paintEvent(QPaintEvent*)
{
    const int top = NS_MeterSegments::topCount(type_);
    if (top < 0)
        return;
    const int h = height();
    const int w = width();
    const int bar = firstCount_ > top ? h : std::max(0, 2 * firstCount_ - 1);
    int markY = 0;
    int markH = 0;
    if (secondCount_ > top) {
        markH = NS_MeterSegments::overMarkHeight(type_);
    } else if (secondCount_ > 0) {
        markY = h - (2 * secondCount_ - 1);
        markH = secondCount_ >= 2 ? 2 : 1;
    }
    QPainter painter(this);
    if (!background_.isNull())
        painter.drawImage(QPoint(0, 0), background_);
    if (markH > 0)
        painter.drawImage(QPoint(0, markY), lit_, QRect(0, markY, w, markH));
    if (bar > 0)
        painter.drawImage(QPoint(0, h - bar), lit_, QRect(0, h - bar, w, bar));
}
