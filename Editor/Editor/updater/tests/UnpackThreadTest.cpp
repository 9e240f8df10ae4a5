// The unpack thread against the thread that started it: progress arrives
// queued, an abort from the starter ends the run, and what the thread
// leaves (target, files, message) is read only after it finished. Meant for
// the ThreadSanitizer pass (label tsan); every build runs it too.
#include "Decompress.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <zip.h>

#include <atomic>
#include <future>
#include <string>

namespace {

// A stored archive of count files of size bytes each.
bool writeArchive(const QString& path, int count, int size)
{
    zipFile zip = zipOpen(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    const std::string body(size_t(size), 'z');
    bool ok = true;
    for (int i = 0; ok && i < count; ++i) {
        const std::string name = "f" + std::to_string(i) + ".bin";
        zip_fileinfo info{};
        ok = zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0) == ZIP_OK &&
             zipWriteInFileInZip(zip, body.data(), unsigned(body.size())) == ZIP_OK &&
             zipCloseFileInZip(zip) == ZIP_OK;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

class UnpackThreadTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "updater_unpack_tsan_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
    }
    // Runs the thread to its end with the event loop turning; false when it
    // did not end in time.
    bool runToEnd(DecompressThread& t)
    {
        QEventLoop loop;
        QObject::connect(&t, &QThread::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        t.start();
        loop.exec();
        return t.wait(5000);
    }
    QTemporaryDir dir;
};

TEST_F(UnpackThreadTest, ProgressComesQueuedAndTheResultAfterTheEnd)
{
    const QString archive = dir.path() + "/update.zip";
    ASSERT_TRUE(writeArchive(archive, 40, 4096));
    DecompressThread t(archive);
    int last = 0, total = 0, calls = 0;
    QObject receiver;  // lives on this thread: the signal comes queued
    QObject::connect(&t, &DecompressThread::progress, &receiver, [&](int unzipped, int all) {
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        last = unzipped;
        total = all;
        ++calls;
    });
    ASSERT_TRUE(runToEnd(t));
    QCoreApplication::processEvents();  // progress still queued
    EXPECT_TRUE(t.errorMessage().isEmpty()) << t.errorMessage().toStdString();
    EXPECT_EQ(t.extracted().size(), 40);
    EXPECT_EQ(total, 40);
    EXPECT_EQ(last, 40);
    EXPECT_GT(calls, 0);
    EXPECT_TRUE(QFile::exists(t.target() + "f39.bin"));
}

TEST_F(UnpackThreadTest, AnAbortFromTheStarterEndsTheRun)
{
    const QString archive = dir.path() + "/big.zip";
    ASSERT_TRUE(writeArchive(archive, 400, 65536));
    DecompressThread t(archive);
    // The thread holds after its first entry, then goes on while this thread
    // aborts (399 entries are left, so the abort lands mid-run).
    std::promise<void> reached, resumed;
    std::atomic<bool> first{true};
    QObject::connect(
        &t, &DecompressThread::progress, &t,
        [&](int, int) {
            if (first.exchange(false)) {
                reached.set_value();
                resumed.get_future().wait();
            }
        },
        Qt::DirectConnection);
    QEventLoop loop;
    QObject::connect(&t, &QThread::finished, &loop, &QEventLoop::quit);
    t.start();
    reached.get_future().wait();
    resumed.set_value();
    t.abort();
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_TRUE(t.wait(5000));
    EXPECT_TRUE(t.isAbort());
    EXPECT_FALSE(t.errorMessage().isEmpty());
    EXPECT_TRUE(t.extracted().isEmpty());
}

}  // namespace
