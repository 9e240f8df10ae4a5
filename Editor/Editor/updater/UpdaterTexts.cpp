/*
 * Routes the message boxes of an update run through MyMessageBox, so the update steps need not
 * know that class.
 */
#include "UpdaterTexts.h"

#include "MyMessageBox.h"

#include <QPushButton>

namespace NS_UpdaterTexts {

void warning(QWidget* parent, const QString& text) { MyMessageBox::warning(parent, text); }
void information(QWidget* parent, const QString& text) { MyMessageBox::information(parent, text); }
void critical(QWidget* parent, const QString& text) { MyMessageBox::critical(parent, text); }

bool confirmContinue(QWidget* parent, const QString& text, const QString& continueText,
                     const QString& cancelText)
{
    MyMessageBox box(parent, QMessageBox::NoIcon, text, QMessageBox::Ok | QMessageBox::Cancel,
                     QMessageBox::Ok);
    // New labels leave the buttons' standard identities unchanged, so the result is still compared
    // with Ok. Any other result counts as a refusal.
    box.button(QMessageBox::Ok)->setText(continueText);
    box.button(QMessageBox::Cancel)->setText(cancelText);
    return box.exec() == QMessageBox::Ok;
}

}  // namespace NS_UpdaterTexts
