// The main window: the settings file's envelope (and a failed write that
// keeps the old file), the saved window position, what it posts at start,
// the application's file-open event and translations, and the mixer page
// it shows in debug mode.
#include "AreaManager.h"
#include "DawMasterArea.h"
#include "MainWindow.h"
#include "MeterArea.h"
#include "MixerArea.h"
#include "MyApp.h"
#include "MySettings.h"
#include "PageFixture.h"
#include "PluginManager.h"
#include "ScrollArea.h"
#include "SettingFile.h"
#include "SetupData.h"
#include "TestApp.h"
#include "TestDirs.h"
#include "ToolArea.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTranslator>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gives the whole file decoded as UTF-8, or a null string if it cannot be opened, so a missing
// file shows up as a failed comparison in the calling test.
QString readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Returns void because ASSERT_TRUE needs a void function. A failed open ends this helper only, and
// the calling test goes on.
void writeText(const QString& path, const QString& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

// Records the types of the events that reach an object.
class EventLog : public QObject {
public:
    // An event filter sees an event before its target does. Qt drops the filter when the log is
    // destroyed, so a log declared after the window may go first.
    explicit EventLog(QObject* target) { target->installEventFilter(this); }
    std::vector<int> types;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Types below QEvent::User (1000) are Qt's own, such as show, move and paint. Leaving them
        // out lets tests compare the list exactly, with values like 1003 or 1008.
        if (event->type() >= QEvent::User)
            types.push_back(event->type());
        // Returning false passes the event on, so the window still handles everything that is
        // logged.
        return false;
    }
};

class SettingFileTest : public ::testing::Test {
protected:
    void SetUp() override { zqtest::ensureApp(); }
    QString path() const { return QString::fromStdString(dir / "zq640_setting.xml"); }
    // Lists files but not subfolders, so a temporary file left beside the settings file would show
    // up in the comparison.
    QStringList files() const { return QDir(QString::fromStdString(dir.path())).entryList(QDir::Files); }

    TempDir dir;
};

TEST_F(SettingFileTest, TheEnvelopeRoundTripsThePageManagersPart)
{
    // The callback writes the inner element only. The declaration, the root, Version and Dev come
    // from writeSettingFile, which also closes them.
    ASSERT_TRUE(NS_MainWindow::writeSettingFile(path(), [](QXmlStreamWriter& w) {
        w.writeStartElement("Setting");
        w.writeAttribute("OutCh", "2");
        w.writeEndElement();
    }));
    const QString text = readAll(path());
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << text.toStdString();
    // One string over several lines pins the nesting, the order of the elements and the four-space
    // indentation together.
    EXPECT_TRUE(text.contains("<ZQ640SettingFile>\n    <Version>1.0.0</Version>\n    <Dev ID=\"0\">\n"
                              "        <Setting OutCh=\"2\"/>\n    </Dev>\n</ZQ640SettingFile>"))
        << text.toStdString();

    QString seen;
    // The reader stands on the Dev start element when the callback runs, so the callback has to
    // step down to the first child itself. For the file written above that child is Setting with
    // OutCh 2, which gives "Setting=2".
    ASSERT_TRUE(NS_MainWindow::readSettingFile(path(), [&seen](QXmlStreamReader& r) {
        EXPECT_EQ(r.name(), QLatin1String("Dev"));
        if (r.readNextStartElement())
            seen = r.name() + "=" + r.attributes().value("OutCh");
    }));
    EXPECT_EQ(seen, "Setting=2");
}

TEST_F(SettingFileTest, FilesWithoutTheEnvelopeAreIgnored)
{
    const char* foreign[] = {
        "",                                                               // empty
        "not xml at all",                                                 //
        "<Other><Dev ID=\"0\"/></Other>",                                 // another root
        "<ZQ640SettingFile><Version>1.0.0</Version></ZQ640SettingFile>",  // no Dev
        "<ZQ640SettingFile/><Dev ID=\"0\"/>",                             // Dev outside the root
    };
    for (const char* text : foreign) {
        writeText(path(), text);
        bool called = false;
        // Receives the reason why an existing file was not read. An empty string tells the caller
        // that nothing would be lost by writing over the file.
        QString leftAlone;
        EXPECT_FALSE(
            NS_MainWindow::readSettingFile(path(), [&called](QXmlStreamReader&) { called = true; }, &leftAlone))
            << text;
        EXPECT_FALSE(called) << text;
        // Only an empty file holds nothing that writing over it could lose.
        EXPECT_EQ(leftAlone.isEmpty(), *text == 0) << text << ": " << leftAlone.toStdString();
    }
    // Read in part: what follows the settings is broken.
    writeText(path(), "<ZQ640SettingFile><Dev ID=\"0\"><Setting/></Dev></ZQ640SettingFile><Dev>");
    QString leftAlone;
    bool called = false;
    // The envelope is good here, so the callback runs before the parser meets the stray second
    // root. A false result therefore does not prove that no settings were handed over.
    EXPECT_FALSE(NS_MainWindow::readSettingFile(path(), [&called](QXmlStreamReader&) { called = true; }, &leftAlone));
    EXPECT_TRUE(called);
    EXPECT_TRUE(leftAlone.startsWith("it is damaged (line 1: ")) << leftAlone.toStdString();
    called = false;
    EXPECT_FALSE(NS_MainWindow::readSettingFile(path() + ".missing", [&called](QXmlStreamReader&) { called = true; }));
    EXPECT_FALSE(called);
}

TEST_F(SettingFileTest, AFailedWriteKeepsTheOldFile)
{
    const QString old = "<ZQ640SettingFile><Dev ID=\"0\"><Old/></Dev></ZQ640SettingFile>";
    writeText(path(), old);

    // A disk that fills up: writes past 256 bytes fail.
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write fails with an error that the code under test can report.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. The hard limit stays as it was, so the old value can be set
    // again without privileges.
    struct rlimit small = saved;
    small.rlim_cur = 256;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString error;
    const bool written = NS_MainWindow::writeSettingFile(
        path(),
        [](QXmlStreamWriter& w) {
            // Each element takes 55 bytes even without indentation (40 for the text, 15 for the
            // tags), so 200 of them come to 11000 bytes, far past the limit of 256.
            for (int i = 0; i < 200; ++i)
                w.writeTextElement("Scene", QString(40, QChar('x')));
        },
        &error);
    // The limit holds for the whole process, including test output sent to a file, so it is lifted
    // before the first expectation. The signal handler comes back last, once no write can hit the
    // small limit.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(written);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readAll(path()), old);
    EXPECT_EQ(files(), QStringList{"zq640_setting.xml"}) << "no half-written file left behind";

    // A folder where the file should be: nothing can be made.
    QDir(QString::fromStdString(dir.path())).mkdir("blocked.xml");
    // The error string may still hold the text of the first failure, so only the return value is
    // checked.
    EXPECT_FALSE(NS_MainWindow::writeSettingFile(QString::fromStdString(dir / "blocked.xml"), nullptr, &error));
}

// A settings file that is a FIFO, or a link to one or to nothing, is not
// opened (nothing waits) and says why; the writer leaves it as it is.
TEST_F(SettingFileTest, ASettingsFileThatIsNotARegularFileIsLeftAlone)
{
    const QByteArray name = QFile::encodeName(path());
    // This FIFO is the target of the link case and lies outside the settings path, so it outlasts
    // every unlink in the loop and can be examined at the end.
    const std::string fifo = dir / "pipe";
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    struct Case {
        const char* what;
        // Run inside the loop and not while the table is built, because the cases all use the same
        // path and each needs the previous entry unlinked first.
        std::function<int()> make;
        QString why;
    };
    // The dangling link holds the relative target "nothing", yet the expected reason names the
    // full path: the target is resolved against the folder of the link. In these expressions /
    // binds tighter than +, so the path is joined before the text is added.
    const Case cases[] = {
        {"a FIFO", [&] { return ::mkfifo(name.constData(), 0600); }, "not a regular file"},
        {"a link to a FIFO", [&] { return ::symlink(fifo.c_str(), name.constData()); },
         QString::fromStdString("its link leads to " + fifo + ", which is not a regular file")},
        {"a dangling link", [&] { return ::symlink("nothing", name.constData()); },
         QString::fromStdString("its link leads to " + dir / "nothing" + ", which does not exist")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::unlink(name.constData());
        ASSERT_EQ(0, c.make());
        QString leftAlone;
        bool called = false;
        // Opening a FIFO for reading normally waits for a writer, so a reader that opened it would
        // hang this test instead of failing it.
        EXPECT_FALSE(NS_MainWindow::readSettingFile(path(), [&called](QXmlStreamReader&) { called = true; }, &leftAlone));
        EXPECT_FALSE(called);
        EXPECT_EQ(leftAlone, c.why);
        QString error;
        EXPECT_FALSE(NS_MainWindow::writeSettingFile(path(), nullptr, &error));
        // The writer may put its own words in front, but it must end with the same reason as the
        // reader.
        EXPECT_TRUE(error.endsWith(c.why)) << error.toStdString();
    }
    EXPECT_TRUE(QFileInfo(QString::fromStdString(fifo)).exists());
    // If the writer had followed the link and replaced its target, a regular file would stand here
    // now.
    struct stat st {};
    ASSERT_EQ(0, ::stat(fifo.c_str(), &st));
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    // A missing file is simply not there: nothing to leave alone.
    ::unlink(name.constData());
    // Filled beforehand to show that the reader clears the string. One that it left untouched
    // would fail the check.
    QString leftAlone = "stale";
    EXPECT_FALSE(NS_MainWindow::readSettingFile(path(), nullptr, &leftAlone));
    EXPECT_TRUE(leftAlone.isEmpty());
}

TEST(Translations, AJapaneseSystemGetsBothTranslationsAndOthersNone)
{
    zqtest::ensureApp();
    QCoreApplication& app = *QCoreApplication::instance();
    const struct {
        QLocale::Language language;
        bool installed;
        const char* text;
    } cases[] = {{QLocale::English, false, "Invalid file."},
                 {QLocale::German, false, "Invalid file."},
                 {QLocale::Japanese, true, "無効なファイルです。"}};
    for (const auto& c : cases) {
        QTranslator qt;
        QTranslator ours;
        EXPECT_EQ(NS_MyApp::installTranslators(app, qt, ours, QLocale(c.language)), c.installed);
        // translate() returns the source text when no installed translator knows it, so the
        // English and German cases expect the English wording.
        EXPECT_EQ(QCoreApplication::translate("AreaManager", "Invalid file."), QString::fromUtf8(c.text));
        EXPECT_EQ(QCoreApplication::translate("ToolArea", "Initialize all scenes?") != "Initialize all scenes?",
                  c.installed);
        // Qt's own Japanese texts are checked only if that resource is built in, so the test also
        // runs without it.
        if (c.installed && QFile::exists(":/qt_ja.qm")) {
            EXPECT_FALSE(qt.isEmpty()) << "Qt's own texts";
        }
        // The application object is shared by all tests in the process, and others compare English
        // texts such as "Invalid file.", so no translator may stay installed.
        app.removeTranslator(&ours);
        app.removeTranslator(&qt);
    }
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zqtest::ensureApp();
        // Preferences and the settings file outlive the process. Clearing them before as well as
        // after each test also removes what an aborted run left behind.
        clearPrefs();
    }
    void TearDown() override { clearPrefs(); }
    static void clearPrefs()
    {
        MySettings().clear();
        QFile::remove(NS_MainWindow::settingFilePath());
        zqtest::setDebugMode(false);
    }
    // The application's plug-ins folder with a parameter memory in it,
    // registered while the result lives: windows made then are bound.
    std::unique_ptr<PluginManager> withLibrary()
    {
        const std::string bundle = envOr("ZQ640_TEST_STAGE_DIR", "") + "/app-plugins/FakeMemAPI.bundle";
        // The shell returns 0 only if both mkdir and cp succeed. The single quotes keep paths with
        // spaces in one piece.
        EXPECT_EQ(std::system(("mkdir -p '" + libraryDir / "Test.app/contents/plugins" + "' && cp -r '" + bundle +
                               "' '" + libraryDir / "Test.app/contents/plugins/" + "'")
                                  .c_str()),
                  0);
        return std::make_unique<PluginManager>(QString::fromStdString(libraryDir / "Test.app"));
    }
    // A fixture member, so the copied bundle outlives the PluginManager that a test holds as a
    // local.
    TempDir libraryDir;
};

TEST_F(MainWindowTest, SavesTheSettingsFileOnceWhenItCloses)
{
    const QString path = NS_MainWindow::settingFilePath();
    // Declared before the window, so the library is still registered when the window is created
    // and until after it is destroyed.
    const auto library = withLibrary();
    {
        MainWindow window;
        ASSERT_TRUE(window.areaManager()->doc()->isBound());
        window.init(QString());
        window.show();
        window.closeMain();
        EXPECT_FALSE(QFile::exists(path)) << "the page manager's close writes nothing";
        window.show();
        EXPECT_TRUE(window.close());
        EXPECT_TRUE(QFile::exists(path));
        EXPECT_TRUE(readAll(path).contains("<Dev ID=\"0\""));
        // Removed so that the file read after the block cannot be the one written by close(). It
        // has to be created again from here on.
        QFile::remove(path);
        EXPECT_TRUE(window.saveSetting());
    }
    EXPECT_TRUE(readAll(path).contains("<Version>1.0.0</Version>"));
    EXPECT_TRUE(MySettings().contains(NS_MySettings::KEY_X)) << "the position is kept";
}

// A settings file past its cap is not read, and the window does not write
// over it when it saves: what was not read is not replaced.
TEST_F(MainWindowTest, ASettingsFileTooLargeToReadIsNotWrittenOver)
{
    const QString path = NS_MainWindow::settingFilePath();
    // One byte over the cap is the smallest size that counts as too large.
    const off_t size = off_t(NS_MainWindow::MAX_SETTING_FILE_BYTES) + 1;
    writeText(path, "<ZQ640SettingFile>\n");
    // truncate() extends the file with zero bytes, so the size is reached without writing that
    // much data.
    ASSERT_EQ(0, ::truncate(QFile::encodeName(path).constData(), size));
    const auto library = withLibrary();
    {
        MainWindow window;
        window.init(QString());
        window.show();
        // The refused save is reported here, yet the window must still close on the next line.
        EXPECT_FALSE(window.saveSetting());
        EXPECT_TRUE(window.close());
    }
    EXPECT_EQ(QFileInfo(path).size(), qint64(size));
}

TEST_F(MainWindowTest, ItStartsAsIfTheDeviceWereTakenAndKeepsTheStartFile)
{
    MainWindow window;
    EventLog log(&window);
    EXPECT_TRUE(window.init("/scenes/start.ZQ640"));
    EXPECT_EQ(window.startFile(), "/scenes/start.ZQ640");
    zqtest::processPosted();
    // The hand-over may grant the device right after; 1008 comes first.
    ASSERT_FALSE(log.types.empty());
    EXPECT_EQ(log.types.front(), 1008);
    EXPECT_EQ(std::count(log.types.begin(), log.types.end(), 1008), 1);
}

TEST_F(MainWindowTest, TheHandOverCallbackPostsFromItsOwnThread)
{
    MainWindow window;
    EventLog log(&window);
    std::thread handOver([&window] {
        // Four phases go in and just two events, 1003 and 1004, may come out, in that order. The
        // other phases must pass without posting anything.
        for (long phase : {2L, 3L, 4L, 1L})
            MainWindow::switcherCallback(phase, &window);
        // A null window must be tolerated, since the callback gets it as a plain context argument.
        MainWindow::switcherCallback(2, nullptr);
    });
    // Joining first ensures that everything is posted before the queue is processed. Destroying a
    // thread that is still joinable would end the program.
    handOver.join();
    zqtest::processPosted();
    EXPECT_EQ(log.types, (std::vector<int>{1003, 1004}));
}

TEST_F(MainWindowTest, TheStoredPositionIsUsedWhenItLiesOnAScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_GT(screen.width(), 100);
    struct Case {
        const char* name;
        QVariant x, y;
        QPoint expected;
    };
    // Taken while no position is stored, which SetUp guarantees. It is the place expected whenever
    // a stored position is refused.
    const QPoint unmoved = MainWindow().pos();
    // QRect::right() is left + width - 1, the last pixel inside: on a screen 1920 wide starting at
    // 0 it is 1919, which is accepted, while 1920 is refused. An x stored without a y is used with
    // y = 0.
    const Case cases[] = {
        {"nothing stored", QVariant(), QVariant(), unmoved},
        {"x without y", screen.left() + 40, QVariant(), QPoint(screen.left() + 40, 0)},
        {"inside", screen.left() + 40, screen.top() + 30, QPoint(screen.left() + 40, screen.top() + 30)},
        {"right and bottom edges", screen.right(), screen.bottom(), QPoint(screen.right(), screen.bottom())},
        {"past the right edge", screen.right() + 1, screen.top() + 30, unmoved},
        {"past the bottom edge", screen.left() + 40, screen.bottom() + 1, unmoved},
        {"the none marker", NS_MySettings::NO_POSITION, 10, unmoved},
    };
    for (const Case& c : cases) {
        MySettings().clear();
        // An invalid QVariant means that the key is absent, so nothing is stored for it.
        if (c.x.isValid())
            MySettings().setValue(NS_MySettings::KEY_X, c.x);
        if (c.y.isValid())
            MySettings().setValue(NS_MySettings::KEY_Y, c.y);
        MainWindow window;
        // Compared without init() or show(), so the constructor alone has to apply the position.
        EXPECT_EQ(window.pos(), c.expected) << c.name;
    }
    // If the default place were this very point, the x-without-y case would pass even with the
    // stored x ignored. The test fails then, so that the gap is noticed.
    if (unmoved == QPoint(screen.left() + 40, 0))
        ADD_FAILURE() << "the unmoved place hides the x-without-y case";
}

TEST_F(MainWindowTest, ASceneFileToLoadGoesToThePageManager)
{
    MainWindow window;
    zqtest::MessageBoxWatcher watcher(QMessageBox::Ok);
    window.slotLoadScene("/no/such/scene.txt");
    window.slotLoadScene(QString());
    zqtest::processPosted();
    ASSERT_EQ(watcher.seen().size(), 1u) << "an empty name is no file";
    EXPECT_EQ(watcher.seen()[0].text, "Invalid file.");
    EXPECT_EQ(watcher.seen()[0].title, "mixDeck ZQ640");
}

TEST_F(MainWindowTest, InDebugModeItShowsTheMixerPageWithoutADevice)
{
    // The application's plug-ins folder with a parameter memory in it.
    TempDir dir;
    const std::string bundle = envOr("ZQ640_TEST_STAGE_DIR", "") + "/app-plugins/FakeMemAPI.bundle";
    ASSERT_EQ(std::system(("mkdir -p '" + dir / "Test.app/contents/plugins" + "' && cp -r '" + bundle + "' '" +
                           dir / "Test.app/contents/plugins/" + "'")
                              .c_str()),
              0);
    PluginManager plugins(QString::fromStdString(dir / "Test.app"));
    // Set before the window exists, so that both its constructor and init() run in debug mode.
    // TearDown switches it off again.
    zqtest::setDebugMode(true);

    MainWindow window;
    ASSERT_TRUE(window.init(QString()));
    window.show();
    zqtest::processPosted();
    AreaManager* pages = window.areaManager();
    ASSERT_NE(pages, nullptr);
    // The memory API is used further down, so an unbound document has to end the test here.
    ASSERT_TRUE(pages->doc()->isBound());
    EXPECT_TRUE(pages->toolArea()->isVisible());
    EXPECT_TRUE(pages->mixerArea()->isVisible());
    EXPECT_TRUE(pages->scrollArea()->isVisible());
    EXPECT_TRUE(pages->dawMasterArea()->isVisible());
    EXPECT_FALSE(pages->meterArea()->isVisible());
    EXPECT_EQ(window.size(), QSize(995, 568)) << "24 strips";
    EXPECT_EQ(pages->doc()->dispSize(), 2);
    // The area ends at x = 818 + 175 = 993 and y = 29 + 538 = 567, just inside the 995 by 568
    // window.
    EXPECT_EQ(pages->dawMasterArea()->geometry(), QRect(818, 29, 175, 538));
    EXPECT_EQ(window.windowTitle(), "mixDeck ZQ640");
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(window.palette().color(QPalette::Window), QColor(0x53, 0x53, 0x53));
    EXPECT_FALSE(MainWindow::FONT_KORVANE_EBM8_REG.family().isEmpty());

    // The device switches both digital ports to S/PDIF: twelve strips.
    pages->doc()->memApi()->SetPrm(77, 0, 3, 0, 0, false);
    zqtest::processPosted();
    EXPECT_EQ(window.size(), QSize(791, 568));
    // The view switch takes effect at once, without processing events. The width of 791 stays and
    // only the height changes.
    pages->doc()->setViewType(1);
    EXPECT_EQ(window.size(), QSize(791, 417)) << "the meter view";
    EXPECT_TRUE(pages->meterArea()->isVisible());
}

}  // namespace
