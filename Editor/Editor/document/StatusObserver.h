// The application's device-status observer: turns each status the
// parameter memory reports into a StatusObserverEvent posted to its target
// on the GUI thread.
#pragma once

#include "AppEvents.h"
#include "ModelService.h"
#include "UncountedObserver.h"

#include <QEvent>

class QObject;
class QWidget;

// A status of the device, carrying one integer.
class StatusObserverEvent : public QEvent {
public:
    // Event types by status.
    static constexpr QEvent::Type kFunction = NS_AppEvents::kStatusFunction;       // value reported
    static constexpr QEvent::Type kVersion = NS_AppEvents::kStatusVersion;        // versions arrived
    static constexpr QEvent::Type kDevicePresent = NS_AppEvents::kDevicePresent;  // 1 present, 0 gone
    static constexpr QEvent::Type kSampleRate = NS_AppEvents::kSampleRate;     // rate index 0..3
    static constexpr QEvent::Type kWriteFailed = NS_AppEvents::kWriteFailed;   // writes lost, value 0

    StatusObserverEvent(QEvent::Type type, int value) : QEvent(type), value_(value) {}

    int value() const { return value_; }

private:
    int value_;
};

// Owned by its maker, which unregisters it before deleting it; not
// reference counted.
class StatusObserver : public UncountedObserver<IStatusObserver> {
public:
    explicit StatusObserver(QWidget* target);

    // [receive thread or driver callback thread] Posts the status to the
    // target; touches nothing else.
    HRESULT Notify(STATUS_TYPE status, const void* data, unsigned int length) override;

    // The sample-rate index of a rate in Hz; -1 for a rate the application
    // does not know.
    static int rateIndex(unsigned int hz);

private:
    QObject* target_;
};
