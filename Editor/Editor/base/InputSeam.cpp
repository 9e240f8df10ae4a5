/*
 * Passes the input requests of the controls to Qt through one replaceable pointer, which starts at
 * the built-in object. Swapping it is a plain assignment without a lock.
 */
#include "InputSeam.h"

#include <QCursor>
#include <QGuiApplication>

namespace {

class SystemInput : public InputSeam {
public:
    Qt::KeyboardModifiers keyboardModifiers() const override
    {
        // Without an application object there is no platform to ask, so no key counts as held.
        return QGuiApplication::instance() ? QGuiApplication::queryKeyboardModifiers() : Qt::NoModifier;
    }
    QPoint pointerPos() const override { return QCursor::pos(); }
    void setPointerPos(const QPoint& global) override { QCursor::setPos(global); }
    void hidePointer() override { QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor)); }
    void showPointer() override { QGuiApplication::restoreOverrideCursor(); }
};

SystemInput gSystemInput;
InputSeam* gInput = &gSystemInput;

}  // namespace

InputSeam& NS_ZQUtilities::inputSeam() { return *gInput; }

void NS_ZQUtilities::setInputSeam(InputSeam* seam) { gInput = seam ? seam : &gSystemInput; }
