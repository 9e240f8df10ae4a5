/*
 * Loads scenes from file-open events and installs the Japanese texts.
 */
#include "MyApp.h"

#include "MessageBoxCopy.h"

#include "MainWindow.h"

#include <QFileOpenEvent>
#include <QLocale>
#include <QTranslator>

// The caller must keep both translators alive, since installing does not take ownership of them.
bool NS_MyApp::installTranslators(QCoreApplication& application, QTranslator& qt, QTranslator& app,
                                  const QLocale& locale)
{
    if (locale.language() != QLocale::Japanese)
        return false;
    qt.load(":/qt_ja.qm");
    application.installTranslator(&qt);
    app.load(":/tr_ja.qm");
    application.installTranslator(&app);
    return true;
}

MyApp::MyApp(int& argc, char** argv) : QApplication(argc, argv) { MessageBoxCopy::install(*this); }

bool MyApp::notify(QObject* receiver, QEvent* event)
{
    // Until a main window is set, a file-open event loads nothing and just goes on to
    // QApplication.
    if (event->type() == QEvent::FileOpen && mainWindow_)
        mainWindow_->slotLoadScene(static_cast<QFileOpenEvent*>(event)->file());
    return QApplication::notify(receiver, event);
}
