/*
 * Turns device statuses into events for one widget: Notify picks the event type, takes the value
 * from `length`, not from the data pointer, and posts the pair.
 */
#include "StatusObserver.h"

#include <QCoreApplication>
#include <QWidget>

StatusObserver::StatusObserver(QWidget* target) : target_(target) {}

HRESULT StatusObserver::QueryInterface(REFIID, LPVOID*) { return E_FAIL; }

int StatusObserver::rateIndex(unsigned int hz)
{
    switch (hz) {
    case 44100:
        return 0;
    case 48000:
        return 1;
    case 88200:
        return 2;
    case 96000:
        return 3;
    default:
        return -1;
    }
}

HRESULT StatusObserver::Notify(STATUS_TYPE status, const void*, unsigned int length)
{
    if (!target_)
        return E_FAIL;
    QEvent::Type type;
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
    case STATUS_SAMPLE_RATE:
        // 48000 becomes index 1; a rate such as 192000 gives -1, and nothing is posted.
        value = rateIndex(length);
        if (value < 0)
            return E_FAIL;
        type = StatusObserverEvent::kSampleRate;
        break;
    // Other statuses count as handled, with no event.
    default:
        return S_OK;
    }
    // postEvent may be called from any thread and takes ownership of the event, so the event must
    // come from new.
    QCoreApplication::postEvent(target_, new StatusObserverEvent(type, value));
    return S_OK;
}
