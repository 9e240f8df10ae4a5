// Scene files that reach for the slots the writer never writes, or carry
// far more text than their scenes hold, and the settings file's save on a
// disk that fills up.
#include "SceneTestSupport.h"

#include "SceneCodec.h"
#include "SceneFile.h"
#include "SettingFile.h"
#include "TestApp.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <QXmlStreamWriter>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using NS_SceneMemory::SceneList;
using zqtest::MessageBoxWatcher;
using zqtest::SceneTest;

// Wraps scene records in a complete scene file. The tail goes after the scene data, where elements
// such as the current scene number belong.
QByteArray fileWith(const QByteArray& sceneData, const QByteArray& tail = QByteArray())
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE ZQ640>\n<ZQ640File><Header>ZQ640 File</Header>"
           "<Version>1.1.0</Version><SceneData>" +
           sceneData + "</SceneData>" + tail + "</ZQ640File>\n";
}

// Builds one scene record. The size is written as given, not computed from the text, so a test can
// let the two disagree; name and text go in unescaped and must be valid XML already.
QByteArray scene(int number, const QByteArray& name, int size, const QByteArray& text)
{
    return "<Scene No=\"" + QByteArray::number(number) + "\" name=\"" + name + "\" sz=\"" + QByteArray::number(size) +
           "\">" + text + "<MuteStatus ChSz=\"30\" OutChSz=\"4\"/><FxInsPosStatus ChSz=\"28\"/>"
           "<ChFxTypeStatus ChSz=\"28\"/></Scene>";
}

// Scene 3 is stored beforehand, so a refused file can be shown to leave the user scenes alone.
class SceneFileSlots : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        ASSERT_TRUE(scenes->store(3, "Old 3"));
        path = dir.filePath("slots.ZQ640");
    }
    QTemporaryDir dir;
    QString path;
};

TEST_F(SceneFileSlots, OnlyUserScenesAreReadFromSceneRecords)
{
    // Kept for comparison, since the name alone would not show that the initial data was
    // overwritten.
    const QByteArray initialBefore = scenes->scene(0).data;
    // The records for 0 and 21 are well formed and each comes before a valid one, so ignoring them
    // must not end the reading: scenes 1 and 20 still have to arrive.
    const QByteArray bytes =
        fileWith(scene(0, "Evil initial", 3, "QUJD") + scene(21, "Evil current", 3, "REVG") + scene(1, "One", 3, "R0hJ") +
                 scene(20, "Twenty", 3, "SktM"));
    for (bool forImport : {false, true}) {
        SCOPED_TRACE(forImport ? "import" : "open");
        zqtest::writeFile(path, bytes);
        ASSERT_TRUE(scenes->openSceneFile(nullptr, path, forImport));
        EXPECT_EQ(scenes->getSceneName(0), "Initial Data");
        EXPECT_EQ(scenes->scene(0).data, initialBefore);
        EXPECT_TRUE(scenes->isEmpty(0, true));
        EXPECT_TRUE(scenes->isEmpty(21, true)) << "no scene record fills the current slot";
        // An import fills the separate list selected by the second argument; a plain open fills
        // the user scenes.
        if (forImport) {
            EXPECT_EQ(scenes->scene(1, true).data, "GHI");
            EXPECT_EQ(scenes->scene(20, true).data, "JKL");
        } else {
            EXPECT_TRUE(scenes->isEmpty(21, false));
            EXPECT_EQ(scenes->scene(1).data, "GHI");
            EXPECT_EQ(scenes->scene(20).data, "JKL");
            EXPECT_TRUE(mem.recalls.empty()) << "nothing to recall without current data";
        }
    }
}

TEST_F(SceneFileSlots, ImportMovesUserScenesOnly)
{
    zqtest::writeFile(path, fileWith(scene(4, "Four", 3, "QUJD")));
    ASSERT_TRUE(scenes->openSceneFile(nullptr, path, true));
    // 0 and 21 are existing slots but not user scenes; -1 and 22 lie just outside the list.
    for (int source : {0, 21, -1, 22}) {
        scenes->copyImportSourceSceneToTemporaryScene(source, 5);
        EXPECT_FALSE(scenes->hasPendingImport(5)) << source;
    }
    // The same target with a valid source is accepted, so the refusals above were due to the
    // source.
    scenes->copyImportSourceSceneToTemporaryScene(4, 5);
    EXPECT_TRUE(scenes->hasPendingImport(5));
    for (int target : {0, 21})
        scenes->copyImportSourceSceneToTemporaryScene(4, target);
    EXPECT_FALSE(scenes->hasPendingImport(0));
    EXPECT_FALSE(scenes->hasPendingImport(21));
    // Until this call the copy was merely pending; now it lands in slot 5, and the refused targets
    // stay as they were.
    scenes->import();
    EXPECT_EQ(scenes->scene(5).data, "ABC");
    EXPECT_EQ(scenes->getSceneName(0), "Initial Data");
    EXPECT_TRUE(scenes->isEmpty(21, false));
}

// What is not a regular file is refused at once, without waiting for a
// writer; a file larger than any scene file is refused with its own message.
TEST_F(SceneFileSlots, AFifoIsRefusedAtOnceAndAnOversizedFileWithItsMessage)
{
    const QString fifo = dir.filePath("pipe.ZQ640");
    // No writer ever opens this FIFO, so a plain blocking open for reading would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString big = dir.filePath("big.ZQ640");
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // One byte over the limit, the smallest size that must be refused. resize() sets the
        // length without the test writing 16 MB itself.
        ASSERT_TRUE(f.resize(NS_SceneMemory::kMaxSceneFileBytes + 1));
    }
    const struct {
        const char* what;
        QString path;
        const char* message;
    } cases[] = {
        {"a FIFO", fifo, "Invalid file."},
        {"a folder", dir.path(), "Invalid file."},
        {"over the size", big, "The file is larger than 16 MB and is not a scene file."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool forImport : {false, true}) {
            // A reader stuck in open() would wait for ever: a writer comes to
            // free it only when it has not returned on its own.
            std::atomic<bool> returned{false};
            // Records that the rescue was needed, which turns a hang into a failed expectation.
            std::atomic<bool> freed{false};
            std::thread rescue([&] {
                // Waits at most 1000 * 10 ms, about 10 seconds, and stops early once the call has
                // returned.
                for (int i = 0; i < 1000 && !returned; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                if (returned)
                    return;
                freed = true;
                // With O_NONBLOCK this open fails at once when nobody is reading, so the rescue
                // thread cannot hang. When a reader is stuck, it succeeds and lets that reader go
                // on.
                const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    ::close(fd);
            });
            MessageBoxWatcher boxes(QMessageBox::Ok);
            EXPECT_FALSE(scenes->openSceneFile(nullptr, c.path, forImport));
            returned = true;
            // The flag has to be set before the join; otherwise the thread would wait out its full
            // time and report a rescue.
            rescue.join();
            EXPECT_FALSE(freed) << "open() waited for a writer";
            ASSERT_EQ(boxes.seen().size(), 1u);
            EXPECT_EQ(boxes.seen()[0].text.toStdString(), c.message);
            EXPECT_FALSE(scenes->isEmpty(3, false)) << "the scenes stay";
        }
        // The file type check must refuse the same paths.
        EXPECT_FALSE(SceneMemory::isXJFile(c.path));
    }
}

TEST(SceneCodecSizes, SizeBoundsDoNotOverflowForHugeTexts)
{
    // The bound counts three bytes for each whole group of four characters and three more for a
    // remainder. The expected value divides first and is 64 bits wide, so it cannot overflow
    // itself.
    EXPECT_EQ(NS_SceneCodec::decodedSizeBound(INT_MAX), qint64(INT_MAX) / 4 * 3 + 3);
    EXPECT_EQ(NS_SceneCodec::decodedSizeBound(-1), 0);
    // Lengths are without padding, 4/3 of the bytes rounded up: 4 bytes need 5.33, so 6
    // characters, and 65536 need 87382. The last result no longer fits in an int.
    const struct {
        qint64 bytes;
        qint64 chars;
    } cases[] = {{0, 0}, {1, 2}, {2, 3}, {3, 4}, {4, 6}, {65536, 87382}, {qint64(INT_MAX), 2863311530LL}};
    for (const auto& c : cases)
        EXPECT_EQ(NS_SceneCodec::encodedLength(c.bytes), c.chars) << c.bytes;
}

// Reads from memory, past the checks made when a file is opened, so inputs may exceed the file
// size limit.
NS_SceneMemory::ReadResult readBytes(const QByteArray& bytes, SceneList& scenes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return NS_SceneMemory::readSceneFile(&buffer, false, scenes);
}

// Text far beyond what a scene's size needs: the scene keeps its own
// bytes, and what follows the long text is still read.
TEST(SceneFileText, TextBeyondTheDeclaredSizeIsNotKept)
{
    zqtest::ensureApp();
    // All three declare 3 bytes. The first has 24 MiB of valid base64 after them, the second a
    // line break inside a group of four, and the third 100000 characters that must not use up the
    // allowance before the real text begins.
    const struct {
        const char* what;
        QByteArray text;
    } cases[] = {
        {"long base64", "QUJD" + QByteArray(24 << 20, 'A')},
        {"base64 with line breaks", QByteArray("QU\nJD") + QByteArray(3 << 20, '\n') + "QUJD"},
        {"foreign characters", QByteArray(100000, '*') + "QUJD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SceneList scenes = NS_SceneMemory::emptySceneList();
        // Scene 3 and the current scene number come after the long text and show that the reader
        // found its way past it.
        const auto result =
            readBytes(fileWith(scene(2, "Long", 3, c.text) + scene(3, "After", 2, "SGk="), "<CurrentScene>3</CurrentScene>"),
                      scenes);
        ASSERT_TRUE(result.ok);
        EXPECT_EQ(scenes[2].data, "ABC");
        EXPECT_EQ(scenes[3].data, "Hi");
        EXPECT_TRUE(result.hasCurrentScene);
        EXPECT_EQ(result.currentScene, 3);
    }
}

// A long run of text in a file is cut where nothing could use it, never
// inside a character.
TEST(SceneFileText, AHugeTextElsewhereLeavesTheFileReadable)
{
    zqtest::ensureApp();
    // One byte short of the limit, so the two-byte character that follows straddles it. A cut at
    // exactly kMaxTextRun bytes would leave half a character, invalid UTF-8 that the XML reader
    // reports as an error.
    const int before = static_cast<int>(NS_SceneMemory::kMaxTextRun) - 1;
    const QByteArray note = QByteArray(before, 'x') + "\xC3\xA9" + QByteArray(300000, 'y');
    // The long note sits between two scenes, so reading has to work on both sides of the cut.
    const QByteArray bytes =
        fileWith(scene(2, "Two", 2, "SGk=") + "<Note>" + note + "</Note>" + scene(3, "Three", 2, "SGk="));
    SceneList scenes = NS_SceneMemory::emptySceneList();
    ASSERT_TRUE(readBytes(bytes, scenes).ok);
    EXPECT_EQ(scenes[2].data, "Hi");
    EXPECT_EQ(scenes[3].data, "Hi");
}

// The settings file's save on a disk that fills up says why it failed.
TEST(SettingFileSave, AFailedWriteGivesTheSystemsReason)
{
    zqtest::ensureApp();
    QTemporaryDir dir;
    const QString path = dir.filePath("zq640_setting.xml");
    QString error;
    // Starts as true, so the false expected below must come from the call.
    bool written = true;
    // The limit of 1000 bytes stands in for the full disk; 2000 elements of 40 characters are at
    // least 80000 bytes, so the write has to fail.
    zqtest::withFileSizeLimit(1000, [&] {
        written = NS_MainWindow::writeSettingFile(
            path,
            [](QXmlStreamWriter& w) {
                for (int i = 0; i < 2000; ++i)
                    w.writeTextElement("Scene", QString(40, QChar('x')));
            },
            &error);
    });
    EXPECT_FALSE(written);
    // The message must be the text for the write's own error, not for one set later during
    // cleanup.
    EXPECT_EQ(error, QString::fromLocal8Bit(std::strerror(EFBIG)));
    // Hidden files are listed too, so a leftover temporary file with a leading dot would be
    // noticed.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

}  // namespace
