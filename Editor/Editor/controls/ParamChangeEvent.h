// A change of the one parameter a control is bound to, posted by the
// control's observer to the control on the GUI thread.
#pragma once

#include "AppEvents.h"

#include <QEvent>
#include <QString>

#include <cstdint>

class ParamChangeEvent : public QEvent {
public:
    static constexpr QEvent::Type kType = NS_AppEvents::kParamChange;

    ParamChangeEvent(uint32_t value, const QString& text)
        : QEvent(kType), value_(value), text_(text)
    {
    }

    uint32_t value() const { return value_; }
    const QString& text() const { return text_; }

private:
    uint32_t value_;
    QString text_;
};
