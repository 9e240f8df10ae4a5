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

// While armed, the Nth call of its kind on a file whose path holds gWhere (a
// settings working folder's unless said) fails with EIO.
std::atomic<Call> gArmed{Call::None};
std::atomic<const char*> gWhere{"/zq640-settings-"};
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
    if (!std::strstr(target, gWhere.load()) || ++gCount != gFailAt.load())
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

// A read that failed gave the default (an effect window placed from it), and
// the window writes its place back when it closes: that must not go over the
// user's value. The file is left alone for the rest of the run, said once,
// until another file takes its name. The read fails on the working copy or
// on the user's file itself.
TEST(SettingsIoFaultTest, AfterAFailedReadNothingIsWrittenOverTheFileUntilAnotherTakesItsName)
{
    zqtest::ensureApp();
    const struct {
        const char* application;
        const char* where;
    } cases[] = {{"FailedCopyRead", "/zq640-settings-"}, {"FailedUsersRead", "FailedUsersRead.conf"}};
    const QByteArray before = "[General]\nx=100\ny=7\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.application);
        const QString path = MySettings(c.application).fileName();
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        ASSERT_TRUE(put(path, before));
        testing::internal::CaptureStderr();
        gWhere = c.where;
        gCount = 0;
        gFailAt = 1;
        gFailed = false;
        gArmed = Call::Read;
        const int y = MySettings(c.application).value(NS_MySettings::KEY_Y, 0).toInt();
        gArmed = Call::None;
        gWhere = "/zq640-settings-";
        ASSERT_TRUE(gFailed.load());
        EXPECT_EQ(y, 0) << "the default stood in";
        MySettings(c.application).setValue(NS_MySettings::KEY_Y, y);
        MySettings(c.application).setValue(NS_MySettings::KEY_X, 5);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(contents(path), before);
        EXPECT_NE(said.find(path.toStdString() + ": "), std::string::npos) << said;
        EXPECT_NE(said.find("; the settings' defaults are used for this run and the file is left as it is"),
                  std::string::npos)
            << said;

        // Another file under its name (its size tells it from the first
        // even if it had the same inode and time) is the user's again.
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(put(path, before + "z=1\n"));
        MySettings(c.application).setValue(NS_MySettings::KEY_X, 5);
        EXPECT_EQ(MySettings(c.application).value(NS_MySettings::KEY_X).toInt(), 5);
        EXPECT_EQ(MySettings(c.application).value(NS_MySettings::KEY_Y).toInt(), 7);
        QFile::remove(path);
    }
}

}  // namespace
