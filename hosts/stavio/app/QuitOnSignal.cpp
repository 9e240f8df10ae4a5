#include "QuitOnSignal.h"

#include "Folders.h"
#include "SafeFile.h"
#include "StavioHost.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace stavio {

namespace {

// [0] written by the handler, [1] read by the main thread.
int gSocket[2] = {-1, -1};
const int kSignals[2] = {SIGTERM, SIGINT};
// Set from installEarly() until the event loop runs: the start holds
// nothing unsaved, and may wait where no loop hears the socket (a module
// loading, a question of one), so a signal ends the process at once.
std::atomic<int> gStarting{0};
static_assert(std::atomic<int>::is_always_lock_free, "read in a signal handler");

extern "C" void onQuitSignal(int signal)
{
    if (gStarting.load()) {
        static const char kTerm[] = "stavio-host: quitting on SIGTERM\n";
        static const char kInt[] = "stavio-host: quitting on SIGINT\n";
        if (signal == SIGINT)
            (void)!::write(STDERR_FILENO, kInt, sizeof kInt - 1);
        else
            (void)!::write(STDERR_FILENO, kTerm, sizeof kTerm - 1);
        safefile::removeTemporariesNow();
        ::_exit(0);
    }
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    ssize_t n = -1;
    do
        n = gSocket[0] >= 0 ? ::write(gSocket[0], &byte, 1) : -1;
    while (n < 0 && errno == EINTR);
    // A full socket already holds a request, and one torn down means the
    // quit is under way; a request that nobody will hear of ends the
    // process as the signal would have, rather than never.
    if (n != 1 && gSocket[0] >= 0 && errno != EAGAIN && errno != EBADF) {
        static const char kSaid[] = "stavio-host: quitting at once; the unsaved changes are lost\n";
        (void)!::write(STDERR_FILENO, kSaid, sizeof kSaid - 1);
        ::signal(signal, SIG_DFL);
        ::raise(signal);
    }
    errno = saved;
}

bool exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

bool isFolder(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A file name made of a project's title: no folders, no hidden file.
std::string fileNameOf(const std::string& title)
{
    std::string name = title.empty() ? "Untitled" : title;
    for (char& c : name)
        if (c == '/' || c == '\0')
            c = '_';
    if (name[0] == '.')
        name[0] = '_';
    return name;
}

// The first name in folder not taken: "<stem> (unsaved changes)<ext>",
// then "... changes 2)" and on; empty when none is free.
std::string freeName(const std::string& folder, const std::string& stem, const std::string& ext)
{
    for (int n = 1; n <= 999; ++n) {
        const std::string path = folder + "/" + stem + " (unsaved changes" +
                                 (n > 1 ? " " + std::to_string(n) : std::string()) + ")" + ext;
        if (!exists(path))
            return path;
    }
    return std::string();
}

// The socket and the handlers, until an object that took them goes; which
// of the two signals are handled.
bool gHandled[2] = {false, false};
bool gHeard = false;  // an object has the socket's reading end

bool installHandlers()
{
    if (gSocket[0] >= 0)
        return true;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, gSocket) != 0)
        return false;
    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 2; ++i) {
        struct sigaction old;
        gHandled[i] = false;
        if (::sigaction(kSignals[i], nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
            continue;
        gHandled[i] = ::sigaction(kSignals[i], &action, nullptr) == 0;
    }
    return true;
}

}  // namespace

void QuitOnSignal::installEarly()
{
    if (installHandlers())
        gStarting.store(1);
}

void QuitOnSignal::loopRuns()
{
    gStarting.store(0);
}

QuitOnSignal::QuitOnSignal(QObject* parent) : QObject(parent)
{
    if (gHeard || !installHandlers())
        return;
    gHeard = true;
    handled[0] = gHandled[0];
    handled[1] = gHandled[1];
    notifier = new QSocketNotifier(gSocket[1], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &QuitOnSignal::readPending);
}

QuitOnSignal::~QuitOnSignal()
{
    if (!notifier)
        return;
    for (int i = 0; i < 2; ++i)
        if (handled[i])
            std::signal(kSignals[i], SIG_IGN);
    delete notifier;
    gStarting.store(0);
    ::close(gSocket[0]);
    ::close(gSocket[1]);
    gSocket[0] = gSocket[1] = -1;
    gHeard = false;
}

void QuitOnSignal::readPending()
{
    unsigned char bytes[16];
    ssize_t n;
    while ((n = ::read(gSocket[1], bytes, sizeof bytes)) > 0)
        for (ssize_t i = 0; i < n; ++i)
            emit requested(int(bytes[i]));
}

KeptChanges keepUnsavedChanges(StavioHost& host)
{
    KeptChanges k;
    Project* p = host.getProjectService().currentProject();
    if (!p || !p->isDirty())
        return k;
    k.needed = true;
    std::string folder, stem = fileNameOf(p->titleText()), ext = ".stavio";
    const std::string file = p->getPath();
    const size_t slash = file.rfind('/');
    if (!file.empty()) {
        folder = slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
        const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
        const size_t dot = name.rfind('.');
        stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
        ext = dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
    }
    std::string documents;
    if (FSFindFolder(kUserDomain, kDocumentsFolderType, false, documents) != noErr)
        documents.clear();
    for (const std::string& place : {folder, documents}) {
        if (place.empty() || !isFolder(place))
            continue;
        const std::string path = freeName(place == "/" ? std::string() : place, stem, ext);
        if (path.empty()) {
            k.error = "no free name for a copy in " + place;
            continue;
        }
        if (host.getProjectService().saveProject(path, k.error)) {
            k.kept = true;
            k.path = path;
            k.error.clear();
            return k;
        }
    }
    if (k.error.empty())
        k.error = "no folder to write a copy in";
    return k;
}

}  // namespace stavio
