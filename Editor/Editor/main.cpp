// mixDeck ZQ640: the application object, the main window and, on a
// Japanese system, the Japanese texts. Scene files named on the command
// line open as files handed over by the desktop do.
#include "MainWindow.h"
#include "MyApp.h"
#include "QuitRequest.h"
#include "Resources.h"

#include <QFileInfo>
#include <QFileOpenEvent>
#include <QLocale>
#include <QStringList>
#include <QTranslator>

#include <memory>

namespace {

// The files to open: every argument left after Qt took its own options,
// made absolute as the desktop hands them over (they open later, once the
// device has answered).
QStringList filesToOpen(const QStringList& arguments)
{
    QStringList files;
    for (int i = 1; i < arguments.size(); ++i)
        if (!arguments[i].startsWith('-'))
            files.append(QFileInfo(arguments[i]).absoluteFilePath());
    return files;
}

int run(int argc, char** argv)
{
    ZQInitResources();
    MyApp app(argc, argv);
    // A quit asked for while the window is being made is taken once the
    // event loop runs.
    QuitRequest quit;
    std::unique_ptr<MainWindow> window(new MainWindow);
    app.setMainWindow(window.get());

    auto qtTranslator = std::make_unique<QTranslator>();
    auto appTranslator = std::make_unique<QTranslator>();
    NS_MyApp::installTranslators(app, *qtTranslator, *appTranslator, QLocale());

    int result = 0;
    if (window->init(QString())) {
        for (const QString& file : filesToOpen(app.arguments()))
            QCoreApplication::postEvent(&app, new QFileOpenEvent(file));
        window->show();
        result = app.exec();
    }
    qtTranslator.reset();
    appTranslator.reset();
    app.setMainWindow(nullptr);
    window.reset();
    return result;
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        return run(argc, argv);
    } catch (...) {
        return 0;
    }
}
