// The state of one Qt input event as the effect framework sees it, and the
// maps from Qt's buttons, modifiers and keys to the framework's codes.
#pragma once

#include "framework/gui/YEvent.h"

#include <QPoint>
#include <Qt>

class QElapsedTimer;
class QWidget;

namespace YM7QInput {
// Qt's buttons -> framework bits: left 1, middle 2, right 4.
long buttons(Qt::MouseButtons buttons);
// Qt's modifiers -> framework bits: Shift 1, Meta 2, Alt 4, Control 8 (so
// that Control on Linux is the Command key of the editors' gestures).
long modifiers(Qt::KeyboardModifiers modifiers);
// A Qt key -> the framework's key code; 0 for keys it has none for.
long keyCode(int key);
// Wheel delta (eighths of a degree) -> steps, truncated toward zero and
// negated for the horizontal wheel.
long wheelSteps(int delta, bool horizontal);
}  // namespace YM7QInput

inline constexpr unsigned long kYM7QDoubleClickTime = 250;

// [main thread] all methods.
class YM7QEventImp : public YEventImp {
public:
    YM7QEventImp(QWidget* widget, const QElapsedTimer* clock, const YPoint& point, long buttons, long modifiers);

    void GetMouseLocation(YPoint& point) override { point = mPoint; }
    long GetMouseButtons() override { return mButtons; }
    long GetModifiers() override { return mModifiers; }
    unsigned long GetTime() override;
    unsigned long GetDoubleClickTime() override { return kYM7QDoubleClickTime; }
    void InitCursor() override;
    void SetCursor(long kind) override;
    void ShowCursor() override;
    void HideCursor() override;
    // Moves the pointer where the platform lets programs do so.
    void SetCursorPos(const YPoint& point) override;
    void GetCursorPos(YPoint& point) override;
    QWidget* GetWidget() const { return mWidget; }

private:
    QWidget* mWidget;
    const QElapsedTimer* mClock;
    YPoint mPoint;
    long mButtons;
    long mModifiers;
};
