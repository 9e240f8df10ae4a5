// Small services used across the application: fonts, the keyboard state,
// the thread test, the debug switch and help documents.
#pragma once

#include "InputSeam.h"

#include <QFont>
#include <QString>
#include <Qt>

class QStyle;
class QWidget;

namespace NS_ZQUtilities {

// The size the application's fonts are made at: the size itself.
int getXjFontSize(QWidget* widget, int size);
// A font of the family at getXjFontSize points, normal weight, upright,
// without anti-aliasing; a stand-in when the family is not installed.
QFont createXjFont(QWidget* widget, const QString& family, int size);

// [main thread] The modifier keys held now: Shift, Alt (Option) and Control
// (Command or Control) only. Gestures compare the exact set.
Qt::KeyboardModifiers getKeyboardState();

// [any thread] true when an application object exists and this is its thread.
bool mainThreadRunning();

// true when the debug store's "useDriver" (default 1) is 0: run without
// opening the device port.
bool isDebugMode();

// Opens the help document `name` of the application's resources (the
// localisation of the system language, else English). false and a warning
// when it cannot be found or opened. The third argument is not used. The
// viewer is never waited for: true once it runs; when it later ends with a
// failure, the warning comes then, on the GUI thread.
bool showHelpDocumentation(QWidget* widget, const QString& name, const QString& module);
// Opens the document at `path`; false and a warning when that fails. When
// no opener is installed the warning says so and names the path.
bool showHelpDocumentation(QWidget* widget, const QString& path);
// Opens a document with the user's default application: true when it was
// started (its later failure is reported with the warning above). A path
// that makes no location is refused with a message.
bool launchHelpSystem(const QString& path, QWidget* widget);

// The folder of the help documents of one localisation, e.g. "English":
// <resources>/<language>.lproj. The path of `name` there, or of the English
// one, or an empty string.
QString findHelpDocument(const QString& resourcesDir, const QString& name, const QString& language);

// The application's folder (".../mixDeck ZQ640.app") and its resources.
QString applicationBundlePath();
QString applicationResourcesPath();

// [main thread] The style of the application's context menus (CMenuStyle),
// one for every menu and owned by the application; null without one.
QStyle* menuStyle();

}  // namespace NS_ZQUtilities
