/*
 * Hides the pointer for a drag and restores it at the press point afterwards.
 */
#include "PointerPin.h"

#include "InputSeam.h"

void PointerPin::start(const QPoint& pressGlobal)
{
    press_ = pressGlobal;
    // A repeated start() moves the press point but hides only once, matching the single
    // showPointer() in finish().
    if (!active_)
        NS_ZQUtilities::inputSeam().hidePointer();
    active_ = true;
}

void PointerPin::pin(const QPoint& atGlobal, const QPoint& pinGlobal) const
{
    if (atGlobal != pinGlobal)
        NS_ZQUtilities::inputSeam().setPointerPos(pinGlobal);
}

void PointerPin::finish()
{
    if (!active_)
        return;
    pin(NS_ZQUtilities::inputSeam().pointerPos(), press_);
    NS_ZQUtilities::inputSeam().showPointer();
    active_ = false;
}
