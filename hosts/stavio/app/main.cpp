// stavio-host --modules DIR [--plugins DIR]... [--project FILE] [--script FILE]
//             [--pool FILE] [--name TEXT] [--version TEXT] [--headless] [--stay]
// Loads the extension modules of DIR and the effect plug-in modules of every
// --plugins DIR (for the component factory and the panes; without one, the
// stage's QPX3/), opens the project
// (or a new one) and runs the script one action per idle tick; without a
// script (or with --stay) it shows its main window (File, devices, tracks)
// and the extensions' windows, and waits until it is ended.
// SIGTERM and SIGINT quit it as File > Quit does, without asking: a changed
// project is kept in a copy beside its file (never written over it), and
// where is printed. One that comes while it starts (modules loading, a
// question of theirs open) ends it at once: nothing is changed yet.
#include "MainWindow.h"
#include "MessageBoxCopy.h"
#include "NoDisplay.h"
#include "QtPresenter.h"
#include "QuitOnSignal.h"
#include "SafeFile.h"
#include "Scenario.h"
#include "StavioHost.h"
#include "ThreadRule.h"

#include "Folders.h"

#include <QApplication>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dirent.h>

using namespace stavio;

static const char kSynopsis[] =
    "usage: stavio-host --modules DIR [--plugins DIR]... [--project FILE] [--script FILE]\n"
    "                   [--pool FILE] [--name TEXT] [--version TEXT] [--headless] [--stay]\n";

static int usage(const std::string& complaint)
{
    std::fprintf(stderr, "stavio-host: %s\n%sTry 'stavio-host --help' for more.\n", complaint.c_str(), kSynopsis);
    return 2;
}

static void help()
{
    std::printf("%s"
                "A DAW host: loads the extension modules and effect plug-ins, opens a project and shows\n"
                "its main window (File, devices, tracks) until it is ended.\n"
                "  --modules DIR    load the extension modules (NAME.bundle) of DIR; required\n"
                "  --plugins DIR    load the effect plug-in modules of DIR (repeatable; default: the\n"
                "                   stage's QPX3/)\n"
                "  --project FILE   open this project (default: a new \"Untitled\" one)\n"
                "  --script FILE    run the actions of FILE, one per idle tick, then quit\n"
                "  --pool FILE      the default pool: the audio device to start on (default:\n"
                "                   Stavio/DefaultPool.txt in the data folder, $XDG_DATA_HOME)\n"
                "  --name TEXT      the host's name as the extensions see it\n"
                "  --version TEXT   the host's version as the extensions see it\n"
                "  --headless       no windows (a script's run)\n"
                "  --stay           with --script: keep running and show the main window after it\n"
                "  -h, --help       print this help and exit\n",
                kSynopsis);
}

// The first of folders that cannot be read, with the reason; "" when all can.
static std::string unreadableFolder(const std::vector<std::string>& folders)
{
    for (const std::string& folder : folders) {
        DIR* d = ::opendir(folder.c_str());
        if (!d)
            return folder + ": " + std::strerror(errno);
        ::closedir(d);
    }
    return std::string();
}

int main(int argc, char** argv)
{
    // A quit asked for by a signal is honoured from the first instruction:
    // at once while starting, through the event loop once it runs.
    QuitOnSignal::installEarly();
    zq::mainThreadRole().bindToCurrent();
    // A save beyond the file-size limit fails and is reported; the edits stay.
    safefile::ignoreFileSizeSignal();
    std::string modules, project, script, pluginDir;
    std::vector<std::string> plugins;
    HostOptions options;
    bool headless = false, stay = false, poolGiven = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            help();
            return 0;
        }
    }
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc)
                return false;
            out = argv[++i];
            return true;
        };
        if (a == "--modules" ? !value(modules)
            : a == "--plugins" ? !(value(pluginDir) && (plugins.push_back(pluginDir), true))
            : a == "--project" ? !value(project)
            : a == "--script" ? !value(script)
            : a == "--pool" ? !(poolGiven = value(options.poolPath))
            : a == "--name" ? !value(options.name)
            : a == "--version" ? !value(options.version)
            : a == "--headless" ? !(headless = true)
            : a == "--stay" ? !(stay = true)
            : true)
            return usage(i == argc - 1 && std::strstr(kSynopsis, (a + " ").c_str()) && a != "--headless"
                             ? a + " needs a value"
                             : (a[0] == '-' ? "unknown option " : "unknown argument ") + a);
    }
    if (modules.empty())
        return usage("--modules DIR is needed");
    // A folder named to load from that cannot be read is a wrong argument,
    // told before anything is made.
    const std::string unreadable = unreadableFolder({modules});
    if (!unreadable.empty())
        return usage("cannot read module folder " + unreadable);
    const std::string unreadablePlugins = unreadableFolder(plugins);
    if (!unreadablePlugins.empty())
        return usage("cannot read plug-in folder " + unreadablePlugins);
    options.followDriverRate = true;
    options.rememberAudioDevice = true;
    if (!poolGiven)
        options.poolPath = defaultPoolPath();
    if (headless)
        setenv("QT_QPA_PLATFORM", "offscreen", 0);

    NoDisplayGuard noDisplay("stavio-host");
    QApplication app(argc, argv);
    noDisplay.release();
    MessageBoxCopy::install(app);
    app.setQuitOnLastWindowClosed(false);
    // Reads what the handlers pass on, once the event loop runs.
    QuitOnSignal quitSignal;
    auto* host = new StavioHost(options);
    std::unique_ptr<QtPresenter> presenter;
    if (!headless) {
        presenter.reset(new QtPresenter(host->getAnswers()));
        presenter->setModalIdle([host] { host->pumpModalIdle(); }, host->getPlatform()->getIdleInterval());
        host->getWindows().setPresenter(presenter.get());
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    Scenario scenario(*host);
    std::string error;
    if (!script.empty() && !scenario.loadFile(script, error)) {
        std::fprintf(stderr, "stavio-host: %s\n", error.c_str());
        host->release();
        return 2;
    }
    // The modules may ask at once (the driver dialog): the answers a script
    // starts with must be queued before they load.
    if (!script.empty() && !scenario.queueLeadingAnswers()) {
        std::fprintf(stderr, "stavio-host: script failed at %s\n", scenario.getError().c_str());
        host->release();
        return 1;
    }
    if (!host->getModuleLoader().loadModules(modules))
        std::fprintf(stderr, "stavio-host: cannot read module folder %s\n", modules.c_str());
    if (plugins.empty())
        plugins.push_back(ZQStageDir() + "/QPX3");
    for (auto& dir : plugins) {
        host->notePlugInFolder(dir);
        if (!host->getModuleLoader().loadModules(dir))
            std::fprintf(stderr, "stavio-host: cannot read plug-in folder %s\n", dir.c_str());
    }
    if (!project.empty()) {
        if (!host->getProjectService().openProject(project, error))
            std::fprintf(stderr, "stavio-host: %s\n", error.c_str());
    }
    if (!host->getProjectService().currentProject())
        host->getProjectService().newProject("Untitled");

    std::unique_ptr<MainWindow> window;
    if (!headless && (script.empty() || stay)) {
        window.reset(new MainWindow(*host));
        QObject::connect(window.get(), &MainWindow::quitRequested, &app, &QApplication::quit);
        window->show();
    }

    int exitCode = 0;
    bool scripted = !script.empty();
    QTimer idle;
    const int interval = host->getPlatform()->getIdleInterval();
    idle.setInterval(interval);
    bool quitting = false;
    const auto tick = [&]() {
        host->pumpIdle();
        if (window)
            window->refresh();
        if (!scripted)
            return;
        if (!scenario.step()) {
            scripted = false;
            if (scenario.failed()) {
                std::fprintf(stderr, "stavio-host: script failed at %s\n", scenario.getError().c_str());
                exitCode = 1;
            }
            if (scenario.quitRequested() || scenario.failed() || !stay)
                app.quit();
        }
    };
    QObject::connect(&idle, &QTimer::timeout, [&]() {
        tick();
        // The script holds the display's input: the host goes on with every
        // other event meanwhile.
        while (host->isInputHeld() && scripted && !quitting) {
            QThread::msleep(unsigned(interval));
            app.processEvents(QEventLoop::ExcludeUserInputEvents);
            if (!quitting)
                tick();
        }
        host->holdInput(false);
    });
    QObject::connect(&quitSignal, &QuitOnSignal::requested, [&](int signal) {
        if (quitting)
            return;
        quitting = true;
        scripted = false;
        std::fprintf(stderr, "stavio-host: quitting on %s\n", signal == SIGINT ? "SIGINT" : "SIGTERM");
        Project* p = host->getProjectService().currentProject();
        const std::string file = p ? p->getPath() : "";
        const std::string title = p ? p->titleText() : "";
        const KeptChanges kept = keepUnsavedChanges(*host);
        if (kept.kept && !file.empty())
            std::fprintf(stderr, "stavio-host: %s stays as last saved; its unsaved changes are in %s\n", file.c_str(),
                         kept.path.c_str());
        else if (kept.kept)
            std::fprintf(stderr, "stavio-host: the unsaved project \"%s\" is in %s\n", title.c_str(),
                         kept.path.c_str());
        else if (kept.needed) {
            std::fprintf(stderr, "stavio-host: the unsaved changes to \"%s\" are lost: %s\n", title.c_str(),
                         kept.error.c_str());
            exitCode = 1;
        }
        if (window)
            window->quitWithoutAsking();
        app.quit();
    });
    idle.start();
    if (!script.empty() || !headless) {
        // A signal from here on waits in the socket for the loop.
        QuitOnSignal::loopRuns();
        app.exec();
    }

    idle.stop();
    window.reset();
    host->shutdown();
    host->getWindows().setPresenter(nullptr);
    for (auto& line : host->getLog().lines())
        std::printf("%s\n", line.c_str());
    presenter.reset();
    host->release();
    return exitCode;
}
