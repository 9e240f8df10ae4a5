// The hidden, pinned pointer of a drag that measures movement instead of
// following the pointer (linear dials, text sliders): hidden on the press,
// put back on a pin point after every move, and returned to where it was
// pressed, visible again, when the drag ends. Goes through the input seam.
#pragma once

#include <QPoint>

class PointerPin {
public:
    // [main thread] Hides the pointer and remembers the press point (global).
    void start(const QPoint& pressGlobal);
    bool active() const { return active_; }
    // Puts the pointer on `pinGlobal` when it is at `atGlobal` elsewhere.
    void pin(const QPoint& atGlobal, const QPoint& pinGlobal) const;
    // Back on the press point (when it is elsewhere) and shown again.
    void finish();
    const QPoint& pressPoint() const { return press_; }

private:
    bool active_ = false;
    QPoint press_;
};
