// Preferences under failed reads and writes of their working copy, which Qt
// does not report: the user's file is whole as it was or whole as changed.
#include "MySettings.h"
#include "TestApp.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

extern "C" ssize_t __read(int fd, void* buf, size_t n);
extern "C" ssize_t __write(int fd, const void* buf, size_t n);

namespace {

enum class Call { None, Read, Write };

// While armed, the Nth call of its kind on a file of a settings working
// folder fails with EIO.
std::atomic<Call> gArmed{Call::None};
std::atomic<int> gCount{0};
std::atomic<int> gFailAt{0};
std::atomic<bool> gFailed{false};

bool failsNow(Call call, int fd)
{
    if (gArmed.load() != call)
        return false;
    char link[64];
    char target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    if (n <= 0)
        return false;
    target[n] = '\0';
    if (!std::strstr(target, "/zq640-settings-") || ++gCount != gFailAt.load())
        return false;
    gFailed = true;
    errno = EIO;
    return true;
}

}  // namespace

extern "C" ssize_t read(int fd, void* buf, size_t n)
{
    return failsNow(Call::Read, fd) ? -1 : __read(fd, buf, n);
}

extern "C" ssize_t write(int fd, const void* buf, size_t n)
{
    return failsNow(Call::Write, fd) ? -1 : __write(fd, buf, n);
}

namespace {

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

bool put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() && f.flush();
}

TEST(SettingsIoFaultTest, AFailedReadOrWriteOfTheWorkingCopyLeavesTheUsersFileAsItWas)
{
    zqtest::ensureApp();
    const QString path = MySettings().fileName();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    const QByteArray before = "[General]\nWorkingFolder=/scenes\nx=100\ny=7\n";
    ASSERT_TRUE(put(path, before));
    MySettings().setValue(NS_MySettings::KEY_X, 5);
    const QByteArray changed = contents(path);
    ASSERT_NE(changed, before);
    EXPECT_EQ(MySettings().value(NS_MySettings::KEY_Y).toInt(), 7);

    for (const Call call : {Call::Read, Call::Write}) {
        const char* name = call == Call::Read ? "read" : "write";
        int refused = 0;
        for (int n = 1; n < 200; ++n) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(n));
            ASSERT_TRUE(put(path, before));
            gCount = 0;
            gFailAt = n;
            gFailed = false;
            testing::internal::CaptureStderr();
            gArmed = call;
            MySettings().setValue(NS_MySettings::KEY_X, 5);
            gArmed = Call::None;
            const std::string said = testing::internal::GetCapturedStderr();
            if (!gFailed)
                break;  // past the last call of this kind
            const QByteArray after = contents(path);
            EXPECT_TRUE(after == before || after == changed) << after.toStdString();
            if (after == before) {
                ++refused;
                EXPECT_NE(said.find("; the settings are not saved"), std::string::npos) << said;
            }
        }
        EXPECT_GT(refused, 0) << name;
    }
    QFile::remove(path);
}

}  // namespace
