// The desktop's request to quit (SIGTERM, SIGINT): the handler never blocks
// and leaves errno as the interrupted code had it, however many signals come
// before the event loop runs; the loop then closes the windows and ends, and
// later signals are ignored.
#include "QuitRequest.h"
#include "TestApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

TEST(QuitRequest, ManySignalsNeitherBlockNorChangeErrnoAndTheLoopQuits)
{
    zqtest::ensureApp();
    QWidget window;
    window.show();
    {
        QuitRequest quit;
        // Far more signals than the socket holds: the handler's later writes
        // fail. A handler that blocked would never return: a watchdog ends
        // the test then.
        std::mutex lock;
        std::condition_variable cv;
        bool raised = false;
        std::thread watchdog([&] {
            std::unique_lock<std::mutex> hold(lock);
            if (!cv.wait_for(hold, std::chrono::seconds(120), [&] { return raised; })) {
                std::fprintf(stderr, "the signal handler blocked\n");
                std::_Exit(1);
            }
        });
        int changed = -1;  // the first signal after which errno was not EDOM
        for (int i = 0; i < 20000 && changed < 0; ++i) {
            errno = EDOM;
            const int r = ::raise(i % 2 ? SIGINT : SIGTERM);
            if (r != 0 || errno != EDOM)
                changed = i;
        }
        {
            std::lock_guard<std::mutex> hold(lock);
            raised = true;
        }
        cv.notify_one();
        watchdog.join();
        ASSERT_EQ(-1, changed) << "raise failed or errno changed at signal " << changed;

        QTimer tooLong;
        tooLong.setSingleShot(true);
        QObject::connect(&tooLong, &QTimer::timeout, [] { QCoreApplication::exit(2); });
        tooLong.start(60000);
        EXPECT_EQ(0, QApplication::exec()) << "the loop ended on the signals";
        EXPECT_FALSE(window.isVisible()) << "the windows were closed";
    }
    // The rest of the way out: more signals neither end the process nor
    // start anything.
    struct sigaction after;
    ASSERT_EQ(0, ::sigaction(SIGTERM, nullptr, &after));
    EXPECT_EQ(SIG_IGN, after.sa_handler);
    ASSERT_EQ(0, ::sigaction(SIGINT, nullptr, &after));
    EXPECT_EQ(SIG_IGN, after.sa_handler);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(0, ::raise(i % 2 ? SIGINT : SIGTERM));
}

}  // namespace
