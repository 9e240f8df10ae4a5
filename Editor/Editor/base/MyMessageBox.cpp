/*
 * Builds, runs and answers the modal boxes. The static calls for each kind of message differ only
 * in their icon and meet in one function, which keeps the box on the stack while it runs and turns
 * the result into a button. The default button is settled during construction, once the base class
 * has made the buttons.
 */
#include "MyMessageBox.h"

#include "AppConstants.h"

#include <QPushButton>

namespace {
// A dialog with a fixed size.
constexpr Qt::WindowFlags kBoxFlags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint;
}  // namespace

MyMessageBox::MyMessageBox(QWidget* parent, Icon icon, const QString& text, StandardButtons buttons,
                           StandardButton defaultButton)
    : QMessageBox(icon, STR_APP_TITLE, text, buttons, parent, kBoxFlags)
{
    // Each standard button is a single bit, so doubling b walks them in ascending order from Ok
    // (0x400) to RestoreDefaults.
    for (unsigned int b = Ok; b <= RestoreDefaults; b <<= 1) {
        if (!(buttons & b))
            continue;
        auto* button = qobject_cast<QPushButton*>(this->button(static_cast<StandardButton>(b)));
        if (!button)
            continue;
        if (defaultButton == NoButton) {
            // A later match replaces an earlier one: Ok | Save ends with Save. Yes has YesRole, so
            // a Yes | No box gets no default here and the choice stays with Qt.
            if (buttonRole(button) == AcceptRole)
                setDefaultButton(button);
        } else if (b == static_cast<unsigned int>(defaultButton)) {
            setDefaultButton(button);
        }
    }
}

QMessageBox::StandardButton MyMessageBox::messageBox(Icon icon, QWidget* parent, const QString& text,
                                                     StandardButtons buttons, StandardButton defaultButton)
{
    MyMessageBox box(parent, icon, text, buttons, defaultButton);
    const int r = box.exec();
    // -1 is no button's value. The caller can therefore receive Cancel from a box that never
    // offered it.
    if (r == -1)
        return Cancel;
    return static_cast<StandardButton>(r);
}

QMessageBox::StandardButton MyMessageBox::critical(QWidget* parent, const QString& text, StandardButtons buttons,
                                                   StandardButton defaultButton)
{
    return messageBox(Critical, parent, text, buttons, defaultButton);
}

QMessageBox::StandardButton MyMessageBox::warning(QWidget* parent, const QString& text, StandardButtons buttons,
                                                  StandardButton defaultButton)
{
    return messageBox(Warning, parent, text, buttons, defaultButton);
}

QMessageBox::StandardButton MyMessageBox::information(QWidget* parent, const QString& text,
                                                      StandardButtons buttons, StandardButton defaultButton)
{
    return messageBox(Information, parent, text, buttons, defaultButton);
}

QMessageBox::StandardButton MyMessageBox::question(QWidget* parent, const QString& text, StandardButtons buttons,
                                                   StandardButton defaultButton)
{
    return messageBox(Question, parent, text, buttons, defaultButton);
}
