// The application object. It turns the platform's request to open a file
// (a scene file dropped on the application, or named when it is started)
// into a scene load of the main window.
#pragma once

#include <QApplication>

class MainWindow;
class QLocale;
class QTranslator;

namespace NS_MyApp {
// On a Japanese system loads Qt's texts (":/qt_ja.qm") into `qt` and ours
// (":/tr_ja.qm") into `app` and installs both; true when it did. Any other
// language keeps the texts as they are written.
bool installTranslators(QCoreApplication& application, QTranslator& qt, QTranslator& app, const QLocale& locale);
}  // namespace NS_MyApp

class MyApp : public QApplication {
    Q_OBJECT
public:
    MyApp(int& argc, char** argv);

    void setMainWindow(MainWindow* window) { mainWindow_ = window; }
    MainWindow* mainWindow() const { return mainWindow_; }

    // A file-open event first loads its file as a scene; every event then
    // goes on to QApplication.
    bool notify(QObject* receiver, QEvent* event) override;

private:
    MainWindow* mainWindow_ = nullptr;  // not owned
};
