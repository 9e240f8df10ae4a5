// The application's device-status observer: turns each status the
// parameter memory reports into a StatusObserverEvent posted to its target
// on the GUI thread.
#pragma once

#include "ModelService.h"

#include <QEvent>

class QObject;
class QWidget;

// A status of the device, carrying one integer.
class StatusObserverEvent : public QEvent {
public:
    // Event types by status.
    static constexpr QEvent::Type kFunction = static_cast<QEvent::Type>(1007);       // value reported
    static constexpr QEvent::Type kVersion = static_cast<QEvent::Type>(1010);        // versions arrived
    static constexpr QEvent::Type kDevicePresent = static_cast<QEvent::Type>(1012);  // 1 present, 0 gone
    static constexpr QEvent::Type kSampleRate = static_cast<QEvent::Type>(1013);     // rate index 0..3

    StatusObserverEvent(QEvent::Type type, int value) : QEvent(type), value_(value) {}

    int value() const { return value_; }

private:
    int value_;
};

// Owned by its maker, which unregisters it before deleting it; not
// reference counted.
class StatusObserver : public IStatusObserver {
public:
    explicit StatusObserver(QWidget* target);
    virtual ~StatusObserver() = default;

    // Never hands out an interface.
    HRESULT QueryInterface(REFIID iid, LPVOID* out) override;
    ULONG AddRef() override { return 0; }
    ULONG Release() override { return 0; }
    // [receive thread or driver callback thread] Posts the status to the
    // target; touches nothing else.
    HRESULT Notify(STATUS_TYPE status, const void* data, unsigned int length) override;

    // The sample-rate index of a rate in Hz; -1 for a rate the application
    // does not know.
    static int rateIndex(unsigned int hz);

private:
    QObject* target_;
};
