// The application's modal message boxes: always titled "mixDeck ZQ640",
// fixed size, answering with the standard button pressed. Ctrl+C copies
// the message, as in every box of the application (MessageBoxCopy).
#pragma once

#include <QMessageBox>

class MyMessageBox : public QMessageBox {
    Q_OBJECT
public:
    // With defaultButton NoButton, the last accept-role button among
    // `buttons` becomes the default; otherwise defaultButton does.
    MyMessageBox(QWidget* parent, Icon icon, const QString& text, StandardButtons buttons,
                 StandardButton defaultButton);

    // Shows a box modally; Cancel when exec() reports -1.
    static StandardButton messageBox(Icon icon, QWidget* parent, const QString& text,
                                     StandardButtons buttons, StandardButton defaultButton);

    static StandardButton critical(QWidget* parent, const QString& text,
                                   StandardButtons buttons = Ok, StandardButton defaultButton = NoButton);
    static StandardButton warning(QWidget* parent, const QString& text,
                                  StandardButtons buttons = Ok, StandardButton defaultButton = NoButton);
    static StandardButton information(QWidget* parent, const QString& text,
                                      StandardButtons buttons = Ok, StandardButton defaultButton = NoButton);
    static StandardButton question(QWidget* parent, const QString& text,
                                   StandardButtons buttons = StandardButtons(Yes | No),
                                   StandardButton defaultButton = NoButton);
};
