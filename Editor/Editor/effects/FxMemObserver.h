// The observer an effect window registers with the parameter memory. It is
// owned by its window and counts no references.
#pragma once

#include "MemAPI.h"
#include "UncountedObserver.h"

#include <atomic>

class QObject;

class FxMemObserver : public UncountedObserver<IMemObserver> {
public:
    explicit FxMemObserver(QObject* window) : window_(window) {}

    // [memory's thread, its lock held] Posts an FxEvent to the window;
    // E_FAIL once detached. The text is not used.
    HRESULT Update(uint16_t prmId, uint16_t channel, uint32_t value, const uint16_t* text) override;

    // [main thread] Later calls post nothing.
    void detach() { window_.store(nullptr); }

private:
    std::atomic<QObject*> window_;
};
