// A parameter change on its way to an effect window: posted by the window's
// observer on the parameter memory's thread, handled on the GUI thread.
#pragma once

#include "AppEvents.h"

#include <QEvent>

#include <cstdint>

class FxEvent : public QEvent {
public:
    static constexpr QEvent::Type kType = NS_AppEvents::kFxParamChange;

    FxEvent(uint16_t prmId, uint16_t channel, uint32_t value)
        : QEvent(kType), prmId_(prmId), channel_(channel), value_(value)
    {
    }

    uint16_t prmId() const { return prmId_; }
    uint16_t channel() const { return channel_; }
    uint32_t value() const { return value_; }

private:
    uint16_t prmId_;
    uint16_t channel_;
    uint32_t value_;
};
