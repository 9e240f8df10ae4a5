// mixDeck ZQ640: the application object, the main window and, on a
// Japanese system, the Japanese texts. Scene files named on the command
// line open as files handed over by the desktop do.
#include "MainWindow.h"
#include "MyApp.h"
#include "NoDisplay.h"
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
#include <string>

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

// Qt's own options, as QGuiApplication, QApplication and the X11 platform
// take them (also with "--"); those of the first list take the next
// argument as their value, those of the second may give it after "=".
const char* const kQtValueOptions[] = {"platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
                                       "geometry", "qwindowtitle", "title", "qwindowicon", "icon", "session",
                                       "style", "stylesheet", "display", "name", "visual"};
const char* const kQtJoinedOptions[] = {"style", "stylesheet", "qmljsdebugger"};
const char* const kQtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync", "testability"};

template <size_t N>
bool listed(const char* const (&names)[N], const std::string& name)
{
    for (const char* n : names)
        if (name == n)
            return true;
    return false;
}

// The first option that is neither Qt's nor the application's, read before
// anything is made (making the application object needs a display); "" when
// there is none.
std::string unknownOption(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.empty() || arg[0] != '-')
            continue;
        std::string name = arg.substr(arg.compare(0, 2, "--") == 0 ? 2 : 1);
        const size_t equals = name.find('=');
        if (equals != std::string::npos) {
            if (!listed(kQtJoinedOptions, name.substr(0, equals)))
                return arg;
        } else if (listed(kQtValueOptions, name)) {
            ++i;
        } else if (!listed(kQtFlags, name)) {
            return arg;
        }
    }
    return std::string();
}

int run(int argc, char** argv)
{
    // A quit asked for by a signal is honoured from here on: at once until
    // the event loop runs, then as the platform's Quit.
    QuitRequest::installEarly();
    if (askedForHelp(argc, argv)) {
        std::printf("%s"
                    "The mixer of the ZQ640 USB audio interface.\n"
                    "  FILE.ZQ640   a scene file to open once the device has answered\n"
                    "  -h, --help   print this help and exit\n"
                    "Qt's own options (-platform, -display, -style, ...) are taken as Qt documents them.\n",
                    kSynopsis);
        return 0;
    }
    const std::string unknown = unknownOption(argc, argv);
    if (!unknown.empty()) {
        std::fprintf(stderr, "mixDeck ZQ640: unknown option %s\n%sTry 'mixDeck ZQ640 --help' for more.\n",
                     unknown.c_str(), kSynopsis);
        return 2;
    }
    ZQInitResources();
    NoDisplayGuard noDisplay("mixDeck ZQ640");
    MyApp app(argc, argv);
    noDisplay.release();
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
        QuitRequest::loopRuns();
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
