#include "QuitRequest.h"

#include "SafeFile.h"

#include <QApplication>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The handler only writes a byte; the GUI thread reads it in its loop.
// [0] written by the handler, [1] read by the GUI thread; both never block
// (when the socket is full a quit is already on its way).
int gPipe[2] = {-1, -1};
// What the handler writes to: a lock-free atomic, safe to read in a handler.
std::atomic<int> gHandlerEnd{-1};
static_assert(std::atomic<int>::is_always_lock_free, "read in a signal handler");
// Set on the GUI thread once a signal's quit has begun.
bool gUnderWay = false;
// From installEarly() until the event loop runs. A signal then waits in
// the socket for the loop, and wakes the start's watcher: a start that does
// not reach the loop within kStartBound (a library's load that hangs) is
// ended, with nothing written, as nothing has changed yet.
std::atomic<int> gStarting{0};
int gWatch[2] = {-1, -1};  // [1] written by the handler, [0] read by the watcher
std::mutex gStartLock;
std::condition_variable gLoopRunning;
constexpr std::chrono::seconds kStartBound{15};

void watchTheStart()
{
    char byte = 0;
    ssize_t n;
    do
        n = ::read(gWatch[0], &byte, 1);
    while (n < 0 && errno == EINTR);
    std::unique_lock<std::mutex> hold(gStartLock);
    if (n == 1 && !gLoopRunning.wait_for(hold, kStartBound, [] { return gStarting.load() == 0; })) {
        safefile::removeTemporariesNow();
        ::_exit(0);
    }
}

// Only async-signal-safe calls, and errno as the interrupted code left it.
extern "C" void onQuitSignal(int signal)
{
    const int saved = errno;
    if (gStarting.load(std::memory_order_relaxed) && gWatch[1] >= 0) {
        const char wake = 1;
        (void)!::write(gWatch[1], &wake, 1);
    }
    const char byte = 1;
    const int fd = gHandlerEnd.load(std::memory_order_relaxed);
    ssize_t n = -1;
    do
        n = fd >= 0 ? ::write(fd, &byte, 1) : -1;
    while (n < 0 && errno == EINTR);
    // A full socket already holds a request, and one torn down means the
    // quit is under way; a request that nobody will hear of ends the
    // process as the signal would have, rather than never.
    if (n != 1 && fd >= 0 && errno != EAGAIN && errno != EBADF) {
        static const char kSaid[] = "mixDeck ZQ640: quitting at once; the settings are not saved\n";
        (void)!::write(STDERR_FILENO, kSaid, sizeof kSaid - 1);
        ::signal(signal, SIG_DFL);
        ::raise(signal);
    }
    errno = saved;
}

}  // namespace

namespace {

bool installHandlers()
{
    if (gPipe[0] >= 0)
        return true;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, gPipe) != 0)
        return false;
    gHandlerEnd.store(gPipe[0]);
    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    return true;
}

}  // namespace

bool QuitRequest::installEarly()
{
    if (!installHandlers())
        return false;
    if (gWatch[0] < 0 && ::pipe2(gWatch, O_CLOEXEC | O_NONBLOCK) == 0) {
        // The watcher blocks on its end; the handler's never does.
        ::fcntl(gWatch[0], F_SETFL, 0);
        gStarting.store(1);
        std::thread(watchTheStart).detach();
    }
    return true;
}

void QuitRequest::loopRuns()
{
    {
        std::lock_guard<std::mutex> hold(gStartLock);
        gStarting.store(0);
    }
    gLoopRunning.notify_all();
}

QuitRequest::QuitRequest(QObject* parent) : QObject(parent)
{
    // One object reads the socket; a signal that came before it waits there.
    static bool taken = false;
    if (taken || !installHandlers())
        return;
    taken = true;
    notifier_ = new QSocketNotifier(gPipe[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &QuitRequest::slotSignalled);
}

QuitRequest::~QuitRequest()
{
    if (!notifier_)
        return;
    // The quit is under way: a signal now (a storm of them goes on while the
    // windows and the library are torn down) must not end the process with
    // the signal's status instead of the loop's. They stay ignored to the
    // end. The socket pair stays open too: a handler running on another
    // thread may still be about to write to it.
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGTERM, &ignore, nullptr);
    sigaction(SIGINT, &ignore, nullptr);
    gHandlerEnd.store(-1);
    delete notifier_;
    notifier_ = nullptr;
}

bool QuitRequest::isUnderWay() { return gUnderWay; }

void QuitRequest::slotSignalled()
{
    // Every byte the signals left: one quit for all of them.
    char bytes[64];
    while (::read(gPipe[1], bytes, sizeof bytes) > 0) {
    }
    gUnderWay = true;
    QApplication::closeAllWindows();
    QApplication::quit();
}
