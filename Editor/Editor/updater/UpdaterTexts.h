// Message boxes and confirmations of an update run: every box carries the
// application title and one OK button unless it asks a question.
#pragma once

#include <QString>

class QWidget;

namespace NS_UpdaterTexts {

void warning(QWidget* parent, const QString& text);
void information(QWidget* parent, const QString& text);
void critical(QWidget* parent, const QString& text);
// "Continue" and "Cancel"; true for "Continue". Rich text is shown as such.
bool confirmContinue(QWidget* parent, const QString& text, const QString& continueText,
                     const QString& cancelText);

}  // namespace NS_UpdaterTexts
