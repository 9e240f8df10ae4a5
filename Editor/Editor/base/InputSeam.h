// The one seam between the controls and the platform's input state: the
// modifier keys held now, and the mouse pointer that dials and text sliders
// hide and pin while dragging. Tests install their own.
#pragma once

#include <QPoint>
#include <Qt>

class InputSeam {
public:
    virtual ~InputSeam() = default;
    // Modifier keys held at this moment, as the platform reports them.
    virtual Qt::KeyboardModifiers keyboardModifiers() const = 0;
    // The pointer, in global coordinates.
    virtual QPoint pointerPos() const = 0;
    virtual void setPointerPos(const QPoint& global) = 0;
    // Calls nest: each hide is undone by one show.
    virtual void hidePointer() = 0;
    virtual void showPointer() = 0;
};

namespace NS_ZQUtilities {
// [main thread] The seam in use: the system's unless a test installed one.
InputSeam& inputSeam();
// [main thread] Installs a seam (not owned); null puts the system's back.
void setInputSeam(InputSeam* seam);
}  // namespace NS_ZQUtilities
