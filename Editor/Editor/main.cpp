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

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// The files to open: every argument left after Qt took its own options,
// made absolute as the desktop hands them over (they open later, once the
// device has answered).
QStringList filesToOpen(const QStringList& arguments)
{
    QStringList files;
    for (int i = 1; i < arguments.size(); ++i)
        files.append(QFileInfo(arguments[i]).absoluteFilePath());
    return files;
}

const char kSynopsis[] = "usage: mixDeck ZQ640 [Qt options] [FILE.ZQ640...]\n";

// --help is answered before anything is made, without a display.
bool askedForHelp(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return true;
    return false;
}

// An option left after Qt took its own is not the application's.
QString unknownOption(const QStringList& arguments)
{
    for (int i = 1; i < arguments.size(); ++i)
        if (arguments[i].startsWith('-'))
            return arguments[i];
    return QString();
}

int run(int argc, char** argv)
{
    if (askedForHelp(argc, argv)) {
        std::printf("%s"
                    "The mixer of the ZQ640 USB audio interface.\n"
                    "  FILE.ZQ640   a scene file to open once the device has answered\n"
                    "  -h, --help   print this help and exit\n"
                    "Qt's own options (-platform, -display, -style, ...) are taken as Qt documents them.\n",
                    kSynopsis);
        return 0;
    }
    ZQInitResources();
    MyApp app(argc, argv);
    const QString unknown = unknownOption(app.arguments());
    if (!unknown.isEmpty()) {
        std::fprintf(stderr, "mixDeck ZQ640: unknown option %s\n%sTry 'mixDeck ZQ640 --help' for more.\n",
                     qPrintable(unknown), kSynopsis);
        return 2;
    }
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
