/*
 * Turns each parameter change into a queued event, so the window's handling runs outside the
 * memory's lock.
 */
#include "FxMemObserver.h"

#include "FxEvent.h"

#include <QCoreApplication>

HRESULT FxMemObserver::Update(uint16_t prmId, uint16_t channel, uint32_t value, const uint16_t*)
{
    QObject* window = window_.load();
    if (!window)
        return E_FAIL;
    QCoreApplication::postEvent(window, new FxEvent(prmId, channel, value));
    return S_OK;
}
