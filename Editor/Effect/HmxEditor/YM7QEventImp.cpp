/*
 * Presents a Qt input event to the effect framework: free functions translate buttons, modifiers,
 * keys and wheel movement into framework codes, and the event object holds a position and states
 * fixed at construction. Time and pointer position are instead read when asked for. Cursor changes
 * act on the widget and do nothing without one.
 */
#include "YM7QEventImp.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QWidget>

namespace YM7QInput {

long buttons(Qt::MouseButtons b)
{
    long out = 0;
    if (b & Qt::LeftButton)
        out |= kQRP_ButtonPrimary;
    if (b & Qt::MiddleButton)
        out |= kQRP_ButtonMiddle;
    if (b & Qt::RightButton)
        out |= kQRP_ButtonSecondary;
    return out;
}

long modifiers(Qt::KeyboardModifiers m)
{
    long out = 0;
    if (m & Qt::ShiftModifier)
        out |= kQRP_ModShift;
    if (m & Qt::MetaModifier)
        out |= kQRP_ModControl;
    if (m & Qt::AltModifier)
        out |= kQRP_ModOption;
    if (m & Qt::ControlModifier)
        out |= kQRP_ModCommand;
    return out;
}

long keyCode(int key)
{
    switch (key) {
    case Qt::Key_Backspace: return kQRP_KeyBackspace;
    case Qt::Key_Clear: return kQRP_KeyClear;
    case Qt::Key_Delete: return kQRP_KeyDelete;
    case Qt::Key_End: return kQRP_KeyEnd;
    case Qt::Key_Enter: return kQRP_KeyEnter;
    case Qt::Key_Escape: return kQRP_KeyEscape;
    case Qt::Key_Help: return kQRP_KeyHelp;
    case Qt::Key_Home: return kQRP_KeyHome;
    case Qt::Key_Insert: return kQRP_KeyInsert;
    case Qt::Key_PageDown: return kQRP_KeyPageDown;
    case Qt::Key_PageUp: return kQRP_KeyPageUp;
    case Qt::Key_Return: return kQRP_KeyReturn;
    case Qt::Key_Space: return kQRP_KeySpace;
    case Qt::Key_Tab: return kQRP_KeyTab;
    case Qt::Key_Left: return kQRP_KeyLeft;
    case Qt::Key_Up: return kQRP_KeyUp;
    case Qt::Key_Right: return kQRP_KeyRight;
    case Qt::Key_Down: return kQRP_KeyDown;
    case Qt::Key_Equal: return kQRP_KeyPadEquals;
    case Qt::Key_Plus: return kQRP_KeyPadAdd;
    case Qt::Key_Minus: return kQRP_KeyPadSubtract;
    case Qt::Key_Asterisk: return kQRP_KeyPadMultiply;
    case Qt::Key_Slash: return kQRP_KeyPadDivide;
    case Qt::Key_Period: return kQRP_KeyPadDecimal;
    case Qt::Key_Comma: return kQRP_KeyPadSeparator;
    default: break;
    }
    // Relies on consecutive codes on both sides: Key_3 gives kQRP_KeyPad0 + 3. Qt uses the same
    // key value for both digit blocks, so main row digits also arrive as keypad digits.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return kQRP_KeyPad0 + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F16)
        return kQRP_KeyF1 + (key - Qt::Key_F1);
    return kQRP_KeyNone;
}

long wheelSteps(int delta, bool horizontal)
{
    // One usual wheel notch is 120: 240 gives 2 steps, or -2 on the horizontal wheel, while 90 and
    // -90 both give 0.
    const long steps = delta / 120;  // C++ division truncates toward zero
    return horizontal ? -steps : steps;
}

}  // namespace YM7QInput

// The widget and clock are kept as plain pointers, so both must outlive this object unless they
// are null.
YM7QEventImp::YM7QEventImp(QWidget* widget, const QElapsedTimer* clock, const YPoint& point, long buttons,
                           long modifiers)
    : mWidget(widget), mClock(clock), mPoint(point), mButtons(buttons), mModifiers(modifiers)
{
}

// Milliseconds since the clock was started, or 0 when there is no clock or it was not started.
unsigned long YM7QEventImp::GetTime() { return mClock && mClock->isValid() ? mClock->elapsed() : 0; }

void YM7QEventImp::InitCursor()
{
    if (mWidget)
        mWidget->setCursor(Qt::ArrowCursor);
}

void YM7QEventImp::SetCursor(long kind)
{
    // Kind 1 is the pointing hand; other values give the arrow.
    if (mWidget)
        mWidget->setCursor(kind == 1 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void YM7QEventImp::ShowCursor()
{
    // Removes the widget's own cursor, so it takes its parent's again. A shape set before
    // HideCursor does not come back.
    if (mWidget)
        mWidget->unsetCursor();
}

void YM7QEventImp::HideCursor()
{
    if (mWidget)
        mWidget->setCursor(Qt::BlankCursor);
}

void YM7QEventImp::SetCursorPos(const YPoint& point)
{
    if (!mWidget)
        return;
    // QCursor works in screen coordinates, so the widget position is converted first.
    const QPoint global = mWidget->mapToGlobal(QPoint(int(point.h), int(point.v)));
    // Platforms that do not let programs move the pointer ignore this.
    if (QCursor::pos() != global)
        QCursor::setPos(global);
}

void YM7QEventImp::GetCursorPos(YPoint& point)
{
    // Without a widget the answer is 0,0.
    const QPoint p = mWidget ? mWidget->mapFromGlobal(QCursor::pos()) : QPoint();
    point = YPoint{p.x(), p.y()};
}
