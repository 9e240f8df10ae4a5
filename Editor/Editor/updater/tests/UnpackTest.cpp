// Unpacking downloaded archives and the launchers it plans: target folders,
// entry names, permissions, hostile archives, the program picked and the
// order of the launchers.
#include "Decompress.h"

#include "Launcher.h"
#include "TestApp.h"
#include "UnzipAction.h"
#include "UpdaterTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <sys/stat.h>
#include <zlib.h>

namespace {

using updtest::ZipEntry;

// Every test has a temporary folder of its own. The archive is written into it and the target
// appears beside the archive, named after it without ".zip", so a listing of the folder shows all
// that a run left behind.
class UnpackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zqtest::ensureApp();
        ASSERT_TRUE(dir.isValid());
    }

    // Unpacks on a thread of its own, as the step does.
    std::unique_ptr<DecompressThread> unpack(const QString& archive, unsigned long timeoutMs = 30000)
    {
        auto thread = std::make_unique<DecompressThread>(archive);
        thread->start();
        // wait() returns true only after run() has ended, so the callers can read target, files
        // and message without a lock. Tests with files over 4 GiB pass a longer limit.
        EXPECT_TRUE(thread->wait(timeoutMs));
        return thread;
    }
    // Every path below the temporary folder.
    QStringList everything() const
    {
        QStringList out;
        // Hidden and System bring in dot files and broken links too, so that a stray leftover of
        // either kind is not missed.
        QDirIterator it(dir.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            out << it.next().mid(dir.path().size() + 1);
        // The iterator gives no fixed order; sorting makes the list comparable.
        out.sort();
        return out;
    }
    static unsigned mode(const QString& path)
    {
        struct stat st{};
        // lstat() looks at a link itself, not at its target. If it fails, st stays zero and the
        // mode 0 matches none of the expected values.
        lstat(QFile::encodeName(path).constData(), &st);
        return st.st_mode & 07777;
    }

    QTemporaryDir dir;
};

TEST_F(UnpackTest, EachRunGetsAFreshPrivateFolder)
{
    const QString zip = dir.filePath("Tools.zip");
    ASSERT_TRUE(updtest::writeZip(zip, {{"a.txt", "A"}}));
    // The earlier targets still exist, so each further run has to take a new name: Tools, then
    // Tools1, then Tools2. The slash at the end is part of what target() returns.
    for (const char* expected : {"Tools/", "Tools1/", "Tools2/"}) {
        auto t = unpack(zip);
        EXPECT_EQ(t->target(), dir.filePath(expected));
        EXPECT_EQ(t->extracted(), QStringList{dir.filePath(expected) + "a.txt"});
        EXPECT_EQ(mode(dir.filePath(expected)), 0700u) << expected;
    }
}

TEST_F(UnpackTest, BackslashNamesBecomeFoldersAndOnlyMarkedFilesExecute)
{
    const QString zip = dir.filePath("Firm.zip");
    // The modes are Unix ones in octal: 040755 is a folder, 0100755 a regular file with execute
    // bits. The backslashes are separators in the names, as some Windows tools write them.
    ASSERT_TRUE(updtest::writeZip(zip, {{"Updater.app/", "", 040755},
                                        {"Updater.app\\Contents\\MacOS\\Updater", "#!/bin/sh\n", 0100755},
                                        {"docs\\readme.txt", "read me", 0100777},
                                        {"docs\\data.bin", "data", 0100666}}));
    auto t = unpack(zip);
    const QString root = dir.filePath("Firm/");
    EXPECT_EQ(t->errorMessage(), "");
    // The bundle has an entry of its own and is listed, without its slash. The folder docs came
    // into being only for its files and is not listed.
    EXPECT_EQ(t->extracted(), (QStringList{root + "Updater.app", root + "Updater.app/Contents/MacOS/Updater",
                                           root + "docs/readme.txt", root + "docs/data.bin"}));
    EXPECT_EQ(updtest::readFile(root + "docs/readme.txt"), "read me");
    EXPECT_EQ(mode(root + "Updater.app/Contents/MacOS/Updater"), 0700u);
    EXPECT_EQ(mode(root + "docs/readme.txt"), 0700u) << "marked executable; never group or world writable";
    // Of the archive's mode only the execute mark survives: 0666 becomes 0600, as 0777 became 0700
    // above.
    EXPECT_EQ(mode(root + "docs/data.bin"), 0600u);
    EXPECT_EQ(mode(root + "docs"), 0700u);
    EXPECT_EQ(UnzipAction::getProgram(t->extracted()), root + "Updater.app") << "the bundle, not the file in it";
}

TEST_F(UnpackTest, HostileArchivesStayInsideTheirFolder)
{
    // The name of 600 characters hides its ".." at the end, where a reader that cuts names short
    // would lose it and see a harmless one. The declared size 0xFFFFFFF0 is 4 GiB less 16 bytes,
    // below the cap of 8192 MB, so the total alone does not refuse that entry.
    const struct {
        const char* why;
        std::vector<ZipEntry> entries;
        bool fails;
    } cases[] = {
        {"zip slip", {{"ok.txt", "1"}, {"../../evil.txt", "x"}}, true},
        {"zip slip with backslashes", {{"..\\evil.txt", "x"}}, true},
        {"deep zip slip", {{"a/../../../../../../../../evil.txt", "x"}}, true},
        {"absolute name", {{"/evil.txt", "x"}}, true},
        {"symbolic link", {{"link", "/etc/passwd", 0120777}, {"link/evil.txt", "x"}}, true},
        {"a name too long to read whole", {{std::string(600, 'a') + "/../../evil.txt", "x"}}, true},
        {"a declared size that lies", {{"small.bin", "tiny", 0100644, 0xFFFFFFF0ul}}, true},
        {"an honest archive", {{"small.bin", "tiny"}}, false},
    };
    for (const auto& c : cases) {
        // Deep inside a folder of the test's own: an escape lands where this
        // test finds it, and goes with the folder.
        QTemporaryDir owned;
        ASSERT_TRUE(owned.isValid());
        // Eight levels give the ".." names room to climb: where they would land is still inside
        // owned and shows up in the listing.
        const QString deep = owned.filePath("1/2/3/4/5/6/7/8");
        ASSERT_TRUE(QDir().mkpath(deep));
        const QString zip = deep + "/Hostile.zip";
        ASSERT_TRUE(updtest::writeZip(zip, c.entries)) << c.why;
        auto t = std::make_unique<DecompressThread>(zip);
        t->start();
        ASSERT_TRUE(t->wait(30000));
        QStringList found;
        QDirIterator it(owned.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next().mid(owned.path().size() + 1);
            // Leaves out the folders the test made itself. "1/2/3" is a beginning of the chain and
            // is skipped; "1/2/3/4/5/6/7/8/Hostile" is not, so a target left behind is found.
            // Files are kept wherever they lie.
            if (!QFileInfo(owned.filePath(f)).isDir() || !QString("1/2/3/4/5/6/7/8").startsWith(f))
                found << f;
        }
        found.sort();
        const QString at = "1/2/3/4/5/6/7/8/";
        if (c.fails) {
            // The first case has a valid ok.txt ahead of the bad name; it must be neither reported
            // nor left on disk.
            EXPECT_TRUE(t->extracted().isEmpty()) << c.why;
            EXPECT_TRUE(t->errorMessage().startsWith("Failed to extract.")) << c.why;
            EXPECT_EQ(found.join(", ").toStdString(), (at + "Hostile.zip").toStdString())
                << c.why << ": nothing else, not even the valid entries";
        } else {
            // The expected list follows the sort order: "Hostile.zip" comes before
            // "Hostile/small.bin" because '.' sorts just before '/'.
            EXPECT_EQ(found.join(", ").toStdString(),
                      QStringList({at + "Hostile", at + "Hostile.zip", at + "Hostile/small.bin"}).join(", ").toStdString())
                << c.why;
            EXPECT_EQ(updtest::readFile(deep + "/Hostile/small.bin"), "tiny");
        }
    }
}

TEST_F(UnpackTest, AnArchiveFailingMidwayLeavesNothing)
{
    // The second entry is damaged after the first was written.
    const QString zip = dir.filePath("Midway.zip");
    const std::string damaged(5000, 'D');
    ASSERT_TRUE(updtest::writeZip(zip, {{"first.txt", "first"}, {"second.bin", damaged, 0100644, 5000}}));
    QByteArray bytes = updtest::readFile(zip);
    const int at = bytes.indexOf(QByteArray(damaged.c_str()));
    // Finding the run of D's proves that the entry is stored as it is, so that the change below
    // hits file data and not a compressed stream.
    ASSERT_GE(at, 0);
    // One byte changes while headers, sizes and checksum stay. The entry can be read to its end,
    // and only its CRC gives the damage away.
    bytes[at + 100] = 'X';
    ASSERT_TRUE(updtest::writeFile(zip, bytes));
    auto t = unpack(zip);
    EXPECT_TRUE(t->extracted().isEmpty());
    EXPECT_EQ(t->errorMessage(), "Failed to extract.\nThe file " + zip + " is corrupted. Try to download again.");
    EXPECT_EQ(everything().join(", ").toStdString(), "Midway.zip") << "the first entry went with the folder";
}

TEST_F(UnpackTest, DeclaredSizesAreCappedBeforeAnythingIsWritten)
{
    // Three entries of nearly 4 GiB each by their headers: 12 GiB in all.
    const QString zip = dir.filePath("Bomb.zip");
    // Two such sizes add up to 8 GiB less 32 bytes and would still fit under 8192 MB; the third
    // takes the sum over it. The value also stays below 0xFFFFFFFF, which would mark a ZIP64 size.
    ASSERT_TRUE(updtest::writeZip(zip, {{"a.bin", "a", 0100644, 0xFFFFFFF0ul},
                                        {"b.bin", "b", 0100644, 0xFFFFFFF0ul},
                                        {"c.bin", "c", 0100644, 0xFFFFFFF0ul}}));
    auto t = unpack(zip);
    EXPECT_EQ(t->errorMessage(), "Failed to extract.\nThe file " + zip + " unpacks to more than 8192 MB.");
    // The archive is alone in the folder, so not even an empty target remains.
    EXPECT_EQ(everything().join(", ").toStdString(), "Bomb.zip");
}

TEST_F(UnpackTest, AnEntryOver4GiBIsUnpackedWhole)
{
    // The entry is zeros but for its tail; the unpacked file is sparse, so a
    // tmpfs holds it without using memory. Mounting needs root.
    QTemporaryDir mountPoint;
    const QByteArray where = QFile::encodeName(mountPoint.path());
    if (::mount("tmpfs", where.constData(), "tmpfs", 0, "size=6g,mode=0700") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs for the 4 GiB file here: " << std::strerror(errno);
    // Declared after mountPoint and so destroyed before it: the tmpfs is gone when the temporary
    // folder is removed, also when an ASSERT leaves the test early. MNT_DETACH takes the mount
    // away even if something in it is still open.
    struct Unmount {
        QByteArray path;
        ~Unmount() { ::umount2(path.constData(), MNT_DETACH); }
    } unmount{where};
    // 4 GiB and 16 MiB, that is 4311744512 bytes. A size cut to 32 bits would come out as 16 MiB,
    // so a lost upper half cannot go unnoticed.
    constexpr quint64 kZeros = (quint64(4) << 30) + (quint64(16) << 20);
    const QString zip = mountPoint.filePath("Large.zip");
    ASSERT_TRUE(updtest::writeZip64Zeros(zip, "large.bin", kZeros, "the end"));
    auto t = unpack(zip, 240000);
    EXPECT_EQ(t->errorMessage().toStdString(), "");
    const QString file = mountPoint.filePath("Large/large.bin");
    ASSERT_EQ(t->extracted().join("|").toStdString(), file.toStdString());
    // The 7 is the length of "the end".
    EXPECT_EQ(QFileInfo(file).size(), qint64(kZeros) + 7);
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    // Starts three bytes before the tail, so the read covers the seam between zeros and text and
    // has to end with the file.
    ASSERT_TRUE(in.seek(qint64(kZeros) - 3));
    // The length is given because a C string would end at the first zero.
    EXPECT_EQ(in.readAll(), QByteArray("\0\0\0the end", 10));
    struct stat st{};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    // st_blocks counts units of 512 bytes. A file of more than 4 GiB may occupy less than 1 MiB,
    // which only holes make possible.
    EXPECT_LT(st.st_blocks * 512, 1 << 20) << "zeros are not written out";
}

TEST_F(UnpackTest, Zip64SizesComeFromTheExtraFieldInItsOrder)
{
    const std::string text = "ZIP64 sizes in the last entry";
    // A ZIP entry's CRC is that of the unpacked data, so the stored and the deflated cases share
    // this one.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(text.data()), uInt(text.size()));
    const std::string packed = updtest::deflateRaw(text);
    ASSERT_FALSE(packed.empty());
    updtest::RawZipEntry first{"first.txt", "first", false, quint32(crc32(0, reinterpret_cast<const Bytef*>("first"), 5)), 5};
    // The last two flags of an entry escape its unpacked and its packed size. An escaped size
    // reads 0xFFFFFFFF in the header and stands in the ZIP64 extra field, unpacked before packed,
    // and only escaped sizes are there. With the packed size alone escaped, the field's first
    // eight bytes are therefore the packed size.
    const struct {
        const char* why;
        updtest::RawZipEntry last;
        const char* error;  // nullptr: unpacked whole
    } cases[] = {
        {"stored, both sizes escaped", {"last.bin", text, false, quint32(crc), text.size(), 0, true, true}, nullptr},
        {"deflated, both sizes escaped", {"last.bin", packed, true, quint32(crc), text.size(), 0, true, true}, nullptr},
        {"deflated, only the packed size escaped",
         {"last.bin", packed, true, quint32(crc), text.size(), 0, false, true},
         nullptr},
        {"deflated, only the unpacked size escaped",
         {"last.bin", packed, true, quint32(crc), text.size(), 0, true, false},
         nullptr},
        // Read the other way round, 9 GiB would be the packed size.
        {"9 GiB unpacked from a few bytes",
         {"last.bin", packed, true, quint32(crc), quint64(9) << 30, 0, true, true},
         "unpacks to more than 8192 MB."},
    };
    int n = 0;
    for (const auto& c : cases) {
        // A number for each case keeps the archives and their targets apart: Zip64_0.zip unpacks
        // into Zip64_0/.
        const QString zip = dir.filePath(QString("Zip64_%1.zip").arg(n++));
        ASSERT_TRUE(updtest::writeRawZip(zip, {first, c.last})) << c.why;
        auto t = unpack(zip);
        // Cuts the four characters of ".zip" to get the target's path.
        const QString root = zip.left(zip.size() - 4) + "/";
        if (!c.error) {
            EXPECT_EQ(t->errorMessage().toStdString(), "") << c.why;
            EXPECT_EQ(t->extracted(), (QStringList{root + "first.txt", root + "last.bin"})) << c.why;
            EXPECT_EQ(updtest::readFile(root + "last.bin").toStdString(), text) << c.why;
        } else {
            EXPECT_EQ(t->errorMessage().toStdString(),
                      ("Failed to extract.\nThe file " + zip + " ").toStdString() + c.error)
                << c.why;
            // The plain first entry would have unpacked, but the refusal covers the whole archive
            // and leaves no folder.
            EXPECT_FALSE(QFileInfo::exists(root)) << c.why;
        }
    }
}

TEST_F(UnpackTest, TrailingZerosKeepTheFileItsFullSize)
{
    // Four bytes of text and 1 MiB of zeros. If zeros at the end are only skipped over, the file
    // stops after "head" unless its length is set as well.
    const std::string data = std::string("head") + std::string(1 << 20, '\0');
    const QString zip = dir.filePath("Zeros.zip");
    ASSERT_TRUE(updtest::writeZip(zip, {{"zeros.bin", data}}));
    auto t = unpack(zip);
    EXPECT_EQ(t->errorMessage().toStdString(), "");
    const QByteArray out = updtest::readFile(dir.filePath("Zeros/zeros.bin"));
    EXPECT_EQ(out.size(), int(data.size()));
    // Size and content are both compared, as a file of the right length could still hold the wrong
    // bytes.
    EXPECT_TRUE(out == QByteArray(data.data(), int(data.size())));
}

TEST_F(UnpackTest, AnEntryStoredInMoreThan4GiBIsReadWhole)
{
    // Stored, not deflated: the entry's bytes in the archive pass 4 GiB. The
    // archive and the unpacked file are sparse on a tmpfs (root).
    QTemporaryDir mountPoint;
    const QByteArray where = QFile::encodeName(mountPoint.path());
    // Archive and unpacked file each measure over 4 GiB, more than the 6 GiB together; they fit
    // only because holes take no pages on a tmpfs.
    if (::mount("tmpfs", where.constData(), "tmpfs", 0, "size=6g,mode=0700") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs for the 4 GiB archive here: " << std::strerror(errno);
    struct Unmount {
        QByteArray path;
        ~Unmount() { ::umount2(path.constData(), MNT_DETACH); }
    } unmount{where};
    constexpr quint64 kMiB = quint64(1) << 20;
    constexpr quint64 kZeros = (quint64(4) << 30) + 16 * kMiB;
    const std::string tail = "the end";
    const std::string block(kMiB, '\0');
    const uLong blockCrc = crc32(0, reinterpret_cast<const Bytef*>(block.data()), uInt(kMiB));
    uLong crc = 0;
    // crc32_combine() works out the checksum of two joined pieces from their own checksums, so
    // 4112 steps replace a pass over more than 4 GiB. The start value 0 is the CRC of no data.
    for (quint64 i = 0; i < kZeros / kMiB; ++i)
        crc = crc32_combine(crc, blockCrc, kMiB);
    // Carries on from the zeros' checksum, which makes crc that of the whole content.
    crc = crc32(crc, reinterpret_cast<const Bytef*>(tail.data()), uInt(tail.size()));
    // The entry carries just the seven bytes of the tail; the zeros before it are given as a count
    // below. The size and the checksum have to cover both.
    updtest::RawZipEntry entry{"large.bin", tail, false, quint32(crc), kZeros + tail.size(), 0, true, true};
    entry.leadingZeros = kZeros;
    const QString zip = mountPoint.filePath("Stored.zip");
    ASSERT_TRUE(updtest::writeRawZip(zip, {entry}));
    auto t = unpack(zip, 600000);
    EXPECT_EQ(t->errorMessage().toStdString(), "");
    const QString file = mountPoint.filePath("Stored/large.bin");
    ASSERT_EQ(t->extracted().join("|").toStdString(), file.toStdString());
    EXPECT_EQ(QFileInfo(file).size(), qint64(kZeros + tail.size()));
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    ASSERT_TRUE(in.seek(qint64(kZeros) - 3));
    EXPECT_EQ(in.readAll(), QByteArray("\0\0\0the end", 10));
}

TEST_F(UnpackTest, ACorruptArchiveFailsWithItsMessage)
{
    // Begins with the signature of a local file header, but neither an entry nor a central
    // directory follows.
    ASSERT_TRUE(updtest::writeFile(dir.filePath("Bad.zip"), "PK\x03\x04 not really"));
    auto t = unpack(dir.filePath("Bad.zip"));
    EXPECT_EQ(t->errorMessage(),
              "Failed to extract.\nThe file " + dir.filePath("Bad.zip") + " is corrupted. Try to download again.");
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Bad"))) << "an empty target goes";
}

// An entry's plan from its directory record alone: what is refused, what
// becomes a folder, which folders count as extracted items.
TEST(UnpackPlan, EachEntryIsDecidedFromTheDirectory)
{
    // The upper octal digits give the kind of file, 010 for a regular one and 012 for a link; the
    // lower ones are the permissions.
    const quint32 file = 0100644, program = 0100755, link = 0120777;
    // A false fits stands for a name that was cut off, which is refused even if the part that was
    // read looks harmless. Mode 0 is an entry without a Unix mode: it is still planned, but never
    // as executable. The slash at the end makes a folder, so Setup.APP/ is a bundle and a plain
    // file Setup.app is not.
    const struct {
        const char* why;
        QByteArray name;
        bool fits;
        quint32 mode;
        bool planned;
        const char* plannedName;
        bool folder, bundle, executable;
    } cases[] = {
        {"a file", "a/b.txt", true, file, true, "a/b.txt", false, false, false},
        {"a marked program", "run", true, program, true, "run", false, false, true},
        {"backslashes", "a\\b", true, 0, true, "a/b", false, false, false},
        {"a folder", "doc/", true, 0, true, "doc/", true, false, false},
        {"a bundle, any case", "Setup.APP/", true, 0, true, "Setup.APP/", true, true, false},
        {"a file named like a bundle", "Setup.app", true, file, true, "Setup.app", false, false, false},
        {"a lead byte before the slash", "\x83/", true, 0, true, "\x83/", false, false, false},
        {"a lone slash", "/", true, 0, false, "", false, false, false},
        {"absolute", "/etc/x", true, file, false, "", false, false, false},
        {"upwards", "a/../../x", true, file, false, "", false, false, false},
        {"empty", "", true, file, false, "", false, false, false},
        {"a name cut short", "a", false, file, false, "", false, false, false},
        {"a symbolic link", "l", true, link, false, "", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        NS_Decompress::DirectoryEntry entry;
        entry.name = c.name;
        entry.nameFits = c.fits;
        entry.mode = c.mode;
        // Arbitrary values, there to show that size and checksum pass into the plan unchanged.
        entry.size = 7;
        entry.crc = 0x1234;
        NS_Decompress::PlannedEntry planned;
        ASSERT_EQ(c.planned, NS_Decompress::planEntry(entry, planned));
        // For a refused entry only the return value counts; the plan is not looked at.
        if (!c.planned)
            continue;
        // Latin-1 maps each byte to the character of the same number, so the byte 0x83 is expected
        // to come through as it was.
        EXPECT_EQ(QString::fromLatin1(c.plannedName), planned.name);
        EXPECT_EQ(c.folder, planned.folder);
        EXPECT_EQ(c.bundle, planned.bundle);
        EXPECT_EQ(c.executable, planned.executable);
        EXPECT_EQ(7u, planned.size);
        EXPECT_EQ(0x1234u, planned.crc);
    }
}

TEST(UnpackProgram, TheShortestProgramWins)
{
    // In the first case /d/Inst.app with 11 characters beats /d/a/Setup.pkg with 14. In the second
    // both paths have 8 and the one listed first wins. The ending counts in any case, and a list
    // without a program gives an empty string.
    const struct {
        QStringList paths;
        const char* program;
    } cases[] = {
        {{"/d/a/Setup.pkg", "/d/Inst.app", "/d/Inst.app/Contents/MacOS/Inst"}, "/d/Inst.app"},
        {{"/d/B.pkg", "/d/A.app"}, "/d/B.pkg"},
        {{"/d/readme.txt", "/d/x.EXE"}, "/d/x.EXE"},
        {{"/d/readme.txt"}, ""},
        {{}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UnzipAction::getProgram(c.paths).toStdString(), c.program);
}

class UnzipActionTest : public UnpackTest {
protected:
    // An empty entry list writes a file that is no ZIP at all, which serves both for a broken
    // archive and for a document. In groups the key is the group and the value the place in it.
    DownloadedItem* add(const QString& name, bool firmware, QMap<int, int> groups, std::vector<ZipEntry> entries)
    {
        auto* item = new DownloadedItem;
        item->path = dir.filePath(name);
        item->data.name = name;
        item->data.isFirmware = firmware;
        item->data.group = groups;
        // The flag goes with the map: it is set only when there is a group to follow.
        item->data.flags = groups.isEmpty() ? 0u : quint32(ItemData::FLAG_GROUP);
        if (!entries.empty())
            EXPECT_TRUE(updtest::writeZip(item->path, entries));
        else
            EXPECT_TRUE(updtest::writeFile(item->path, "not a zip"));
        downloaded.append(item);
        return item;
    }
    // Runs the step as the first of the list; its report.
    bool run()
    {
        auto* step = new UnzipAction(&parent, &downloaded, &actions);
        // The step stands in the list before it runs, so it has index 0 and the launchers it plans
        // are found from index 1 on.
        actions.append(step);
        QSignalSpy spy(step, &UpdateAction::finished);
        step->exec();
        // The second condition covers a report given while exec() was still running, which wait()
        // would not see.
        EXPECT_TRUE(spy.wait(30000) || !spy.isEmpty());
        return !spy.isEmpty() && spy.first().first().toBool();
    }
    updtest::AppFirst app_;
    QWidget parent;
    DownloadedList downloaded;
    UpdateActionList actions;
};

TEST_F(UnzipActionTest, LaunchersFollowTheOrderOfTheirGroup)
{
    // Added against their order in group 1, so First.app can come first only through its place in
    // the group and not through the order of the downloads.
    add("Second.zip", true, {{1, 2}}, {{"Second.app/", "", 040755}});
    add("First.zip", true, {{1, 1}}, {{"First.app/", "", 040755}});
    add("Tools.zip", false, {}, {{"Tools.pkg", "pkg"}});
    add("readme.txt", false, {}, {});
    EXPECT_TRUE(run());
    // The step itself and three launchers; readme.txt is no archive and gets none.
    ASSERT_EQ(actions.size(), 4);
    QStringList order;
    // Starting at 1 leaves out the unpack step, which is no Launcher and must not be cast to one.
    for (int i = 1; i < actions.size(); ++i)
        order << QFileInfo(static_cast<Launcher*>(actions[i])->program()).fileName();
    // The ungrouped installer lands where its thread ended.
    EXPECT_TRUE(order.removeOne("Tools.pkg"));
    EXPECT_EQ(order, (QStringList{"First.app", "Second.app"}));
    int tools = 0, firm = 0;
    for (int i = 1; i < actions.size(); ++i) {
        firm += qobject_cast<FirmUpdater*>(actions[i]) ? 1 : 0;
        if (auto* t = qobject_cast<ToolsUpdater*>(actions[i])) {
            ++tools;
            // The name is that of the downloaded item, not that of the program found in it.
            EXPECT_EQ(t->name(), "Tools.zip");
        }
    }
    EXPECT_EQ(tools, 1);
    EXPECT_EQ(firm, 2);
}

TEST_F(UnzipActionTest, ACorruptArchiveIsReportedAndPlansNoLauncher)
{
    add("Bad.zip", true, {}, {});
    add("Good.zip", true, {}, {{"Good.app/", "", 040755}});
    updtest::DialogDriver driver;
    run();
    // One dialog for two archives: only the broken one is reported.
    ASSERT_EQ(driver.texts.size(), 1);
    EXPECT_TRUE(driver.texts[0].startsWith("Failed to extract."));
    // The good archive may have planned its launcher; what must not appear is one for the broken
    // archive.
    for (int i = 1; i < actions.size(); ++i)
        EXPECT_NE(QFileInfo(static_cast<Launcher*>(actions[i])->program()).fileName(), "Bad.app");
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Bad.zip"))) << "the archive that failed goes";
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("Good.zip"))) << "an archive that unpacked stays";
}

TEST_F(UnzipActionTest, WithoutAnyArchiveTheStepStillEnds)
{
    add("notes.pdf", false, {}, {});
    updtest::DialogDriver driver;
    EXPECT_TRUE(run());
    // Only the unpack step is left in the list, so nothing would be started after it.
    EXPECT_EQ(actions.size(), 1);
    EXPECT_EQ(driver.texts, QStringList{"Download completed."});
}

}  // namespace
