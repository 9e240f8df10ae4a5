// Ctrl+C in a message box puts the box's text on the clipboard, in every box
// of the program: its own, a library's and the toolkit's (a file dialog's
// question among them), built however they were. One filter on the
// application object sees the key before the box's buttons do.
//
//   QApplication app(argc, argv);
//   MessageBoxCopy::install(app);
#pragma once

#include <QString>

class QApplication;
class QMessageBox;

namespace MessageBoxCopy {

// [GUI thread] Once per application object; a second call does nothing.
void install(QApplication& app);

// What Ctrl+C copies from a box: its text, and its informative text after
// an empty line when it has one.
QString textOf(const QMessageBox& box);

}  // namespace MessageBoxCopy
