// A program a test starts ends with the test process, however that ends
// (killed by its time bound too), and at a bound of its own when given one.
#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <QProcessEnvironment>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

const char kChildFlag[] = "ZQTEST_CHILDPROCESS_CHILD";

// Gone, or a zombie nobody has reaped yet.
bool ended(qint64 pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return true;
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

bool endsWithin(qint64 pid, int seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!ended(pid) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return ended(pid);
}

// Runs only inside the test process the next case starts and kills: a busy
// loop that says its pid.
TEST(ChildProcess, LoopOfATestThatIsKilled)
{
    if (!std::getenv(kChildFlag))
        GTEST_SKIP() << "run by ChildProcess.EndsWithTheTestThatStartedIt";
    zqtest::ChildProcess loop;
    loop.start("/bin/sh", {"-c", "while :; do :; done"});
    ASSERT_TRUE(loop.waitForStarted(10000));
    std::printf("loop %lld\n", static_cast<long long>(loop.processId()));
    std::fflush(stdout);
    for (;;)
        pause();
}

TEST(ChildProcess, EndsWithTheTestThatStartedIt)
{
    if (std::getenv(kChildFlag))
        GTEST_SKIP();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kChildFlag, "1");
    zqtest::ChildProcess test;
    test.setProcessEnvironment(env);
    test.start(QString::fromLocal8Bit("/proc/self/exe"), {"--gtest_filter=ChildProcess.LoopOfATestThatIsKilled"});
    QByteArray said;
    qint64 loop = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (loop == 0 && test.state() != QProcess::NotRunning && std::chrono::steady_clock::now() < end) {
        test.waitForReadyRead(100);
        said += test.readAllStandardOutput();
        const int at = said.indexOf("loop ");
        if (at >= 0 && said.indexOf('\n', at) > at)
            loop = said.mid(at + 5, said.indexOf('\n', at) - at - 5).toLongLong();
    }
    ASSERT_GT(loop, 0) << said.toStdString();
    ::kill(pid_t(test.processId()), SIGKILL);
    ASSERT_TRUE(test.waitForFinished(10000));
    EXPECT_TRUE(endsWithin(loop, 20)) << "the loop outlived the test process that started it";
    if (!ended(loop))
        ::kill(pid_t(loop), SIGKILL);
}

// Also when the test process ignores the signal of the bound.
TEST(ChildProcess, EndsAtItsBound)
{
    if (std::getenv(kChildFlag))
        GTEST_SKIP();
    const auto before = std::signal(SIGALRM, SIG_IGN);
    zqtest::ChildProcess loop;
    loop.setLifetimeBound(1);
    loop.start("/bin/sh", {"-c", "while :; do :; done"});
    std::signal(SIGALRM, before);
    ASSERT_TRUE(loop.waitForStarted(10000));
    EXPECT_TRUE(loop.waitForFinished(30000)) << "the loop ran past its bound";
    EXPECT_EQ(loop.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(loop.exitCode(), SIGALRM);
}

}  // namespace
