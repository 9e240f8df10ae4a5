/*
 * Translates device statuses into Qt events. Notify runs on the reporting thread, picks an event
 * type and an integer, and leaves the widget to handle the queued event later in its own event
 * loop.
 */
#include "StatusObserver.h"

#include "ZQ640Device.h"

#include <QCoreApplication>
#include <QWidget>

StatusObserver::StatusObserver(QWidget* target) : target_(target) {}

int StatusObserver::rateIndex(unsigned int hz)
{
    return ZQ640Device::sampleRateCode(hz);
}

HRESULT StatusObserver::Notify(STATUS_TYPE status, const void*, unsigned int length)
{
    if (!target_)
        return E_FAIL;
    QEvent::Type type;
    // The value travels in the length argument; the sample rate alone is converted, from Hz to an
    // index.
    int value = static_cast<int>(length);
    switch (status) {
    case STATUS_FUNCTION:
        type = StatusObserverEvent::kFunction;
        break;
    case STATUS_VERSION:
        type = StatusObserverEvent::kVersion;
        break;
    case STATUS_DEVICE_PRESENT:
        type = StatusObserverEvent::kDevicePresent;
        break;
    case STATUS_WRITE_FAILED:
        type = StatusObserverEvent::kWriteFailed;
        break;
    case STATUS_SAMPLE_RATE:
        value = rateIndex(length);
        if (value < 0)
            return E_FAIL;
        type = StatusObserverEvent::kSampleRate;
        break;
    default:
        return S_OK;
    }
    // The event must be on the heap, since Qt's queue takes ownership and deletes it after
    // delivery.
    QCoreApplication::postEvent(target_, new StatusObserverEvent(type, value));
    return S_OK;
}
