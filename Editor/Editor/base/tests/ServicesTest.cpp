// Preferences, folders, 16-bit strings, fonts, keyboard state and threads.
#include "AppFonts.h"
#include "COleUtility.h"
#include "FakeInput.h"
#include "MySettings.h"
#include "TestApp.h"
#include "ZQUtilities.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetrics>

#include <cstdlib>
#include <functional>
#include <thread>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// Checks the editor's shared services: preferences, folders, string conversion, fonts, input state
// and thread identity, mostly against the real file system and Qt. SetUp empties both preference
// stores, the application's own and the separate one with the debug switch, because stored values
// outlive the objects that wrote them and would leak into the next test. Tests that write
// preferences mostly do so in an inner block and then look at the file or read through a new
// object, so that what counts is what was stored. The input tests put a FakeInput in place of the
// system's keyboard and pointer for as long as it lives.
class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zqtest::ensureApp();
        MySettings().clear();
        QSettings(QSettings::UserScope, NS_MySettings::ORGANIZATION, NS_MySettings::DEBUG_APPLICATION).clear();
    }
};

TEST_F(ServicesTest, FreshPreferencesHaveNoWindowPositionAndNoDebugMode)
{
    MySettings settings;
    // The key is absent, so value() hands back the default it was given. The literal pins
    // NO_POSITION to the largest 32-bit int, leaving 0 free as a real position.
    EXPECT_EQ(settings.value(NS_MySettings::KEY_X, NS_MySettings::NO_POSITION).toInt(), 0x7FFFFFFF);
    EXPECT_EQ(settings.value(NS_MySettings::KEY_Y, 0).toInt(), 0);
    EXPECT_FALSE(NS_ZQUtilities::isDebugMode());
}

TEST_F(ServicesTest, PreferencesPersistInTheApplicationsOwnStore)
{
    {
        MySettings settings;
        settings.setValue(NS_MySettings::KEY_X, 120);
        settings.setValue(NS_MySettings::KEY_WORKING_FOLDER, "/scenes");
    }
    MySettings again;
    EXPECT_EQ(again.value(NS_MySettings::KEY_X).toInt(), 120);
    EXPECT_EQ(again.value(NS_MySettings::KEY_WORKING_FOLDER).toString(), "/scenes");
    EXPECT_TRUE(again.fileName().contains("Korvane/mixDeck ZQ640")) << again.fileName().toStdString();
}

TEST_F(ServicesTest, DebugSwitchLivesInTheSeparateStore)
{
    MySettings().setValue(NS_MySettings::KEY_USE_DRIVER, 0);
    EXPECT_FALSE(NS_ZQUtilities::isDebugMode()) << "the application's own store holds no debug switch";

    // The names are spelled out here instead of taken from the constants, so a changed constant
    // that would lose users' existing switch shows up.
    QSettings debug(QSettings::UserScope, "Korvane", "ZQ Editor");
    // The switch reads the opposite way round: 0 turns debug mode on, 1 turns it off, and an
    // absent value leaves it off, as the fresh-preferences test shows. sync() puts each value into
    // the file before isDebugMode() is asked.
    debug.setValue("useDriver", 0);
    debug.sync();
    EXPECT_TRUE(NS_ZQUtilities::isDebugMode());
    debug.setValue("useDriver", 1);
    debug.sync();
    EXPECT_FALSE(NS_ZQUtilities::isDebugMode());
}

// A settings file that is not a regular file (a FIFO, a link to a device
// node or to nothing) is neither waited on nor written over: the defaults
// hold and the file stays what it was.
TEST_F(ServicesTest, SettingsFilesThatAreNotRegularFilesAreLeftAlone)
{
    const QString path = MySettings().fileName();
    const QByteArray name = QFile::encodeName(path);
    const QString node = zqtest::userFolder() + "/null-node";
    // make puts the special file under the settings name; kept gets the lstat() result for that
    // name afterwards and tells whether it is still the same kind of file.
    struct Case {
        const char* what;
        std::function<bool()> make;
        std::function<bool(const struct stat&)> kept;
    };
    const Case cases[] = {
        {"a FIFO", [&] { return ::mkfifo(name.constData(), 0600) == 0; },
         [](const struct stat& st) { return S_ISFIFO(st.st_mode); }},
        {"a link to a device node",
         [&] {
             const QByteArray n = QFile::encodeName(node);
             // Making a device node takes privileges, so an ordinary user's run links to /dev/null
             // instead. Either way the settings name leads through links to character device 1:3,
             // the null device on Linux.
             return (::mknod(n.constData(), S_IFCHR | 0666, makedev(1, 3)) == 0 ||
                     ::symlink("/dev/null", n.constData()) == 0) &&
                    ::symlink(n.constData(), name.constData()) == 0;
         },
         [&](const struct stat& st) {
             struct stat target {};
             // The name itself must still be a link, and following it must still end at the same
             // device.
             return S_ISLNK(st.st_mode) && ::stat(name.constData(), &target) == 0 && S_ISCHR(target.st_mode) &&
                    target.st_rdev == makedev(1, 3);
         }},
        {"a dangling link", [&] { return ::symlink("gone/settings.conf", name.constData()) == 0; },
         [](const struct stat& st) { return S_ISLNK(st.st_mode); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // mkfifo() and symlink() fail on a name that exists, so what the previous case left goes
        // first.
        QFile::remove(path);
        QFile::remove(node);
        ASSERT_TRUE(c.make());
        {
            // The object ends with this block, so a write held back until its destruction has also
            // happened before the file is examined.
            MySettings settings;
            // Opening a FIFO for plain reading blocks until a writer comes, so in that case a hang
            // here would be the failure.
            EXPECT_EQ(settings.value(NS_MySettings::KEY_X, NS_MySettings::NO_POSITION).toInt(),
                      NS_MySettings::NO_POSITION);
            settings.setValue(NS_MySettings::KEY_X, 5);
        }
        struct stat st {};
        // lstat() looks at the link itself; stat() would follow it and fail on the dangling one.
        ASSERT_EQ(0, ::lstat(name.constData(), &st));
        EXPECT_TRUE(c.kept(st));
    }
    QFile::remove(path);
    QFile::remove(node);
}

// A regular settings file that cannot be read (past the size cap, or, for
// a user other than root, without read permission) is not a missing file:
// the defaults hold and a change is not written over it.
TEST_F(ServicesTest, SettingsFilesThatCannotBeReadAreNotWrittenOver)
{
    const QString path = MySettings().fileName();
    const QByteArray name = QFile::encodeName(path);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    // The file holds a real x=100, so if it were read after all, the value would differ from the
    // expected default.
    auto write = [&] {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write("[General]\nx=100\n") > 0;
    };
    struct Case {
        const char* what;
        std::function<bool()> make;
    };
    // truncate() lengthens the file with zero bytes to one byte past the cap. Mode 0200 takes
    // reading away but leaves the owner writing, so a write would succeed if it were tried.
    const Case cases[] = {
        {"past the size cap", [&] { return write() && ::truncate(name.constData(), NS_MySettings::kMaxFileBytes + 1) == 0; }},
        {"without read permission", [&] { return write() && ::chmod(name.constData(), 0200) == 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (::geteuid() == 0 && std::string(c.what) == "without read permission")
            continue;  // root reads it all the same
        QFile::remove(path);
        ASSERT_TRUE(c.make());
        struct stat before {};
        ASSERT_EQ(0, ::lstat(name.constData(), &before));
        {
            MySettings settings;
            EXPECT_EQ(settings.value(NS_MySettings::KEY_X, NS_MySettings::NO_POSITION).toInt(),
                      NS_MySettings::NO_POSITION);
            settings.setValue(NS_MySettings::KEY_X, 5);
        }
        struct stat after {};
        ASSERT_EQ(0, ::lstat(name.constData(), &after));
        // A new file renamed into place would change the inode, and a rewrite in place the size:
        // "[General]" with x=100 takes 16 bytes, with x=5 only 14.
        EXPECT_EQ(before.st_ino, after.st_ino);
        EXPECT_EQ(before.st_size, after.st_size);
        EXPECT_EQ(before.st_mode, after.st_mode);
    }
    QFile::remove(path);
}

// Two objects alive at once (an effect window's and the main window's):
// each writes back only the keys it changed.
TEST_F(ServicesTest, PreferencesChangedByTwoObjectsAtOnceAreBothKept)
{
    {
        MySettings first;
        MySettings second;
        // The group turns the key into "FX/x", so the 7 and the 120 are separate entries. The
        // objects end in reverse order, second before first; if first wrote back everything it
        // knew, it could drop the entry that second had just stored.
        second.beginGroup("FX");
        second.setValue(NS_MySettings::KEY_X, 7);
        first.setValue(NS_MySettings::KEY_X, 120);
        first.setValue(NS_MySettings::KEY_WORKING_FOLDER, "/scenes");
    }
    MySettings again;
    EXPECT_EQ(again.value(NS_MySettings::KEY_X).toInt(), 120);
    EXPECT_EQ(again.value("FX/x").toInt(), 7);
    // Seen at once by an object that lives on.
    MySettings other;
    again.setValue(NS_MySettings::KEY_Y, 9);
    EXPECT_EQ(other.value(NS_MySettings::KEY_Y).toInt(), 9);
    EXPECT_EQ(again.value(NS_MySettings::KEY_WORKING_FOLDER).toString(), "/scenes");
}

TEST_F(ServicesTest, MkDirCreatesEveryMissingLevel)
{
    const QString base = zqtest::userFolder() + "/mk";
    ASSERT_TRUE(QDir().mkpath(base));
    const QString deep = base + "/two/three";
    EXPECT_TRUE(MySettings::mkDir(deep));
    EXPECT_TRUE(QDir(deep).exists());
    EXPECT_TRUE(MySettings::mkDir(deep + "/")) << "an existing folder, written with a trailing slash";
    // "a//b/../c" cleans to "a/c", so no folder b is needed on the way.
    EXPECT_TRUE(MySettings::mkDir(base + "/a//b/../c")) << "the path is cleaned first";
    EXPECT_TRUE(QDir(base + "/a/c").exists());
}

TEST_F(ServicesTest, MkDirBelowAFileFails)
{
    const QString file = zqtest::userFolder() + "/plainfile";
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // A regular file stands where a folder would be needed, so nothing can be made below it; an
    // empty path is refused as well.
    EXPECT_FALSE(MySettings::mkDir(file + "/sub"));
    EXPECT_FALSE(MySettings::mkDir(QString()));
}

TEST_F(ServicesTest, AppDataFolderIsMadeBelowTheUsersApplicationSupport)
{
    // Asking for the folder also creates it, unlike getPersonalFolder(), which only looks.
    const QString dir = MySettings::getAppDataDirectory();
    EXPECT_EQ(dir, zqtest::userFolder() + "/.local/share/Korvane/ZQ Editor");
    EXPECT_TRUE(QDir(dir).exists());
}

TEST_F(ServicesTest, PersonalFolderIsTheDocumentsFolderElseHome)
{
    const QString docs = zqtest::userFolder() + "/Documents";
    // The folder is removed first to reach the fallback to home, then made again to show that the
    // answer follows what exists at the time of the call.
    QDir(docs).removeRecursively();
    EXPECT_EQ(MySettings::getPersonalFolder(), QDir::homePath()) << "never created by asking";
    EXPECT_FALSE(QDir(docs).exists());
    ASSERT_TRUE(QDir().mkpath(docs));
    EXPECT_EQ(MySettings::getPersonalFolder(), docs);
}

TEST_F(ServicesTest, OleStringsRoundTrip)
{
    // The null and the empty string both become a buffer holding only the terminator, and Qt
    // compares them as equal, so one check serves both. The infinity sign lies outside Latin-1 and
    // takes one 16-bit unit, so a narrowing conversion would lose it.
    const QString samples[] = {QString(), QString(""), QString("Mix 1 L/R"),
                               QString::fromUtf8("-\xE2\x88\x9E dB")};  // -∞ dB
    for (const QString& s : samples) {
        unsigned short* ole = COleUtility::OleFromString(s);
        ASSERT_NE(ole, nullptr);
        EXPECT_EQ(ole[s.size()], 0);
        EXPECT_EQ(COleUtility::StringFromOle(ole), s);
        // The buffer belongs to the caller and is released with free(), not delete.
        std::free(ole);
    }
    EXPECT_TRUE(COleUtility::StringFromOle(nullptr).isEmpty());
}

TEST_F(ServicesTest, MakersFontsFallBackToLegibleStandIns)
{
    struct Case {
        const char* family;
        int size;
        bool bold;
    };
    const Case cases[] = {
        {NS_AppFonts::KORVANE_EBM7_BOLD, 7, true},  {NS_AppFonts::KORVANE_EBM7_REG, 7, false},
        {NS_AppFonts::KORVANE_EBM8_EXP, 8, false},  {NS_AppFonts::KORVANE_EBM8_REG, 8, false},
        {NS_AppFonts::KORVANE_EBM10_BOLD, 10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family);
        // No weight is passed, so boldness has to come from the family name.
        const QFont font = NS_ZQUtilities::createXjFont(nullptr, c.family, c.size);
        // QFontInfo tells the face that is really used, whereas QFont::family() would only repeat
        // the one asked for.
        EXPECT_EQ(QFontInfo(font).family(), "DejaVu Sans") << "an installed face, not whatever Qt picks";
        EXPECT_EQ(font.bold(), c.bold);
        EXPECT_FALSE(font.italic());
        EXPECT_EQ(font.styleStrategy() & QFont::NoAntialias, QFont::NoAntialias);
        // The pages give these fonts fields of 10 (7, 8) to 15 (10) pixels.
        const int field = c.size < 10 ? 10 : 15;
        EXPECT_LE(QFontMetrics(font).ascent(), field);
        EXPECT_GE(QFontMetrics(font).height(), c.size) << "legible: not smaller than the maker's face";
    }
}

TEST_F(ServicesTest, FontsOfOtherFamiliesAreMadeAsAsked)
{
    const QFont font = NS_ZQUtilities::createXjFont(nullptr, "Some Family", 12);
    EXPECT_EQ(font.family(), "Some Family");
    EXPECT_EQ(font.pointSize(), 12);
    EXPECT_EQ(NS_ZQUtilities::getXjFontSize(nullptr, 12), 12);
}

TEST_F(ServicesTest, KeyboardStateReportsShiftAltAndControlOnly)
{
    zqtest::FakeInput input;
    struct Case {
        Qt::KeyboardModifiers held;
        Qt::KeyboardModifiers reported;
    };
    // Shift, Alt and Control pass through, Meta is folded into Control, and the rest is dropped:
    // Shift with Meta reads as Shift with Control, Keypad with Alt as Alt alone. Meta and Control
    // held together give a single Control.
    const Case cases[] = {
        {Qt::NoModifier, Qt::NoModifier},
        {Qt::ShiftModifier, Qt::ShiftModifier},
        {Qt::AltModifier, Qt::AltModifier},
        {Qt::ControlModifier, Qt::ControlModifier},
        {Qt::MetaModifier, Qt::ControlModifier},  // Command reads as Control
        {Qt::MetaModifier | Qt::ControlModifier, Qt::ControlModifier},
        {Qt::ShiftModifier | Qt::MetaModifier, Qt::ShiftModifier | Qt::ControlModifier},
        {Qt::KeypadModifier | Qt::AltModifier, Qt::AltModifier},
    };
    for (const Case& c : cases) {
        input.setModifiers(c.held);
        EXPECT_EQ(NS_ZQUtilities::getKeyboardState(), c.reported) << int(c.held);
    }
    EXPECT_EQ(int(Qt::ShiftModifier), 0x02000000);
    EXPECT_EQ(int(Qt::AltModifier), 0x08000000);
    EXPECT_EQ(int(Qt::ControlModifier), 0x04000000);
}

TEST_F(ServicesTest, TestSeamIsUsedWhileItLivesAndTheSystemsAfterwards)
{
    // The address is taken before the fake exists, to compare with once the fake has gone.
    InputSeam* system = &NS_ZQUtilities::inputSeam();
    {
        zqtest::FakeInput input;
        EXPECT_EQ(&NS_ZQUtilities::inputSeam(), &input);
        // What a dial does while dragging linearly: hide, pin, show.
        NS_ZQUtilities::inputSeam().hidePointer();
        NS_ZQUtilities::inputSeam().setPointerPos({100, 200});
        EXPECT_EQ(NS_ZQUtilities::inputSeam().pointerPos(), QPoint(100, 200));
        NS_ZQUtilities::inputSeam().showPointer();
        // One hide and one show cancel out, and the single move is the only one recorded.
        EXPECT_EQ(input.hiddenCount(), 0);
        EXPECT_EQ(input.moves(), (std::vector<QPoint>{{100, 200}}));
    }
    EXPECT_EQ(&NS_ZQUtilities::inputSeam(), system);
}

TEST_F(ServicesTest, MainThreadIsTheApplicationsThread)
{
    EXPECT_TRUE(NS_ZQUtilities::mainThreadRunning());
    // It starts as true, so the check passes only if the thread really stored false. The join
    // comes before the read, which would otherwise race with the write.
    bool other = true;
    std::thread t([&other] { other = NS_ZQUtilities::mainThreadRunning(); });
    t.join();
    EXPECT_FALSE(other);
}

}  // namespace
