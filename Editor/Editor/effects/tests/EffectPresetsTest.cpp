// Effect presets: the preset file wrapper, the preset box, loading by the
// box, the file menu and drops, saving with its questions, and the reverb's
// system folders.
#include "EffectFixture.h"
#include "FileDialogAnswerer.h"
#include "MenuBox.h"
#include "MyQpxPresetFile.h"
#include "MySettings.h"
#include "PresetHelpers.h"
#include "TestEffect.h"
#include "TestEffectIds.h"
#include "sdk/base/streams/filestream.h"
#include "sdk/base/streams/presetfile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <set>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zqtest;
using namespace zqtest_fx;

namespace {

// One parameter stands for the whole channel-strip state in these tests. Each preset is written
// with its own number in it, so reading that number back from the memory tells which file was
// applied.
constexpr uint16_t kDrive = kChStripStatePrm;

// A preset of class id holding value, as a plug-in in a DAW host writes it.
void writePreset(const QString& path, const Ostrel::FUID& id, uint32_t value)
{
    // The state comes from a memory of its own, so writing a preset leaves the fixture's mem as it
    // was and a test can compare its value before and after a load.
    zqtest::FakeMemAPI source;
    source.preset(kDrive, 0, value);
    auto* component = new TestComponent(&source, kDrive);
    Ostrel::IPtr<Ostrel::Qpx::FileStream> stream(Ostrel::Qpx::FileStream::open(path.toUtf8().constData(), "wb"),
                                                 false);
    // A failed ASSERT returns from this helper only, not from the test that called it. The test
    // then goes on without the file and fails at its own checks.
    ASSERT_TRUE(stream);
    EXPECT_TRUE(Ostrel::Qpx::PresetFile::savePreset(stream, id, component));
    component->release();
}

class EffectPresetsTest : public EffectTest {
protected:
    // The working folder is stored before a test opens its window, so the window's first listing
    // already reads the temporary folder.
    void SetUp() override
    {
        EffectTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        MySettings().setValue("FX/FX0/WorkingFolder0", folder.path());
    }
    QString file(const QString& name) const { return folder.filePath(name); }
    // The channel-strip window on strip 0, whose editor edits unit 0.
    EffectWindow* openStrip()
    {
        // The strip needs an effect before its editor can be opened, so assign comes before edit.
        // The result can be null, which is why the tests check it before they use it.
        assign(0, true);
        edit(0, true);
        return window();
    }

    // Googletest makes a new fixture for each test, so each one starts with an empty folder, which
    // is removed with its files when the fixture goes.
    QTemporaryDir folder;
};

TEST_F(EffectPresetsTest, TheFileWrapperTellsTheClassOfAFile)
{
    writePreset(file("mono.qpxpreset"), chStripMonoId(), 7);
    // The text begins like the format and then stops, so the -1 expected for it shows that the
    // first letters alone do not make a preset.
    writeText(file("junk.qpxpreset"), "QPX3 but nothing else");
    struct Case {
        const char* name;
        Ostrel::FUID uid;
        // 1 means a preset of the class asked for, 0 a preset of another class, and -1 a file that
        // cannot be read as a preset at all, be it damaged or missing. A null path counts as the
        // last kind too.
        int expected;
    };
    const Case cases[] = {
        {"mono.qpxpreset", chStripMonoId(), 1},
        {"mono.qpxpreset", chStripStereoId(), 0},
        {"junk.qpxpreset", chStripMonoId(), -1},
        {"missing.qpxpreset", chStripMonoId(), -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MyQpxPresetFile::checkID(file(c.name).toUtf8().constData(), c.uid), c.expected) << c.name;
    EXPECT_EQ(MyQpxPresetFile::checkID(nullptr, chStripMonoId()), -1);

    // Without a component nothing is written or read.
    EXPECT_FALSE(MyQpxPresetFile(nullptr).save(file("none.qpxpreset").toUtf8().constData(), chStripMonoId()));
    EXPECT_FALSE(QFile::exists(file("none.qpxpreset")));
    // This component works on the fixture's mem, so what a load applies can be read back from it.
    // It is released only after the last use of the wrapper that holds it.
    auto* component = new TestComponent(&mem, kDrive);
    MyQpxPresetFile presets(component);
    EXPECT_FALSE(presets.save(file("no/such/folder.qpxpreset").toUtf8().constData(), chStripMonoId()));
    // errno is read straight after the failed call, since a later library call may change it. The
    // return value says only that the save failed; the reason, here the missing folder, is found
    // in errno.
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(presets.load(file("missing.qpxpreset").toUtf8().constData(), chStripMonoId()));
    EXPECT_EQ(errno, ENOENT);
    const uint32_t before = mem.value(kDrive, 0);
    // The file is sound and only its class differs, so the load has to compare the ids before it
    // touches the state. The same file loads two lines further on with its own id and brings its
    // 7.
    EXPECT_FALSE(presets.load(file("mono.qpxpreset").toUtf8().constData(), chStripStereoId()));
    EXPECT_EQ(mem.value(kDrive, 0), before) << "a file of another class is not applied";
    EXPECT_TRUE(presets.load(file("mono.qpxpreset").toUtf8().constData(), chStripMonoId()));
    EXPECT_EQ(mem.value(kDrive, 0), 7u);
    component->release();
}

TEST_F(EffectPresetsTest, TheBoxListsThePresetsOfBothChannelStripClassesEachOnce)
{
    // Of these five files two belong in the box. Hall Big is of another class, Broken is no
    // preset, and Notes.txt holds a valid strip preset under a name without the preset extension.
    writePreset(file("Warm.qpxpreset"), chStripMonoId(), 1);
    writePreset(file("Wide.qpxpreset"), chStripStereoId(), 2);
    writePreset(file("Hall Big.qpxpreset"), reverbId(0), 3);
    writeText(file("Broken.qpxpreset"), "not a preset");
    writePreset(file("Notes.txt"), chStripMonoId(), 4);
    EffectWindow* w = openStrip();
    ASSERT_NE(w, nullptr);
    // The window edits a single mono strip, yet the stereo preset Wide is listed as well: both
    // strip classes count as matching.
    EXPECT_EQ(entries(w->presetCombo()), (std::set<QString>{"Warm", "Wide"}));
    // An entry shows the file's name without its extension and carries the full path as its value,
    // which is what a load needs once files come from several folders.
    for (int i = 0; i < w->presetCombo()->count(); ++i)
        EXPECT_EQ(w->presetCombo()->itemVal(i).toString(), file(w->presetCombo()->itemText(i) + ".qpxpreset"));

    // The same folder is read twice more, the second time from a spelling ending in a dot, which
    // absolutePath removes. With false the entries already there stay, so a file found again must
    // be recognised by its path.
    w->registPreset(folder.path(), false);
    w->registPreset(QDir(folder.path() + "/.").absolutePath(), false);
    EXPECT_EQ(w->presetCombo()->count(), 2) << "a file is listed once";
    // With true the list is emptied before the folder is read. The folder does not exist and adds
    // nothing, so the count drops from 2 to 0.
    w->registPreset(file("absent"), true);
    EXPECT_EQ(w->presetCombo()->count(), 0);
}

TEST_F(EffectPresetsTest, ChoosingAnEntryLoadsItIntoTheEditedUnit)
{
    writePreset(file("Warm.qpxpreset"), chStripMonoId(), 55);
    EffectWindow* w = openStrip();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->presetCombo()->count(), 1);
    // Calls made while the window opened are forgotten here, so the single write counted below
    // belongs to the load.
    mem.clearCalls();
    w->presetCombo()->setValue(0, false);
    // The slot is called directly, as the box would call it when the user picks an entry. The load
    // happens there.
    w->selected_presetCombo(0);
    EXPECT_EQ(mem.value(kDrive, 0), 55u);
    ASSERT_EQ(mem.writes().size(), 1u);
    EXPECT_TRUE(mem.writes()[0].send) << "the loaded state goes to the device";
}

TEST_F(EffectPresetsTest, AFileOfAnotherEffectIsRefusedAndADamagedOneFails)
{
    writePreset(file("Hall Big.qpxpreset"), reverbId(0), 3);
    writeText(file("Broken.qpxpreset"), "not a preset");
    writeText(file("Notes.txt"), "text");
    // A preset of the strip cut short, as an interrupted copy leaves it.
    writePreset(file("Cut.qpxpreset"), chStripMonoId(), 4);
    // At 60 bytes the file keeps its beginning but loses the list of contents at its end. It
    // therefore fails with a message of its own, different from the one for Broken, which never
    // was a preset.
    ASSERT_EQ(::truncate(file("Cut.qpxpreset").toUtf8().constData(), 60), 0);
    EffectWindow* w = openStrip();
    ASSERT_NE(w, nullptr);
    const uint32_t before = mem.value(kDrive, 0);
    // The watcher answers each message box with Ok and records it. Without an answer a modal box
    // would hold the test up.
    zqtest::MessageBoxWatcher boxes(QMessageBox::Ok);

    // The result of dropOn says whether the window took the drop, not whether the load worked.
    // Notes.txt is turned away by its name, while the next two are accepted and then refused with
    // a message box.
    EXPECT_FALSE(dropOn(w, file("Notes.txt"))) << "only preset files may be dropped";
    EXPECT_TRUE(dropOn(w, file("Hall Big.qpxpreset")));
    EXPECT_TRUE(dropOn(w, file("Broken.qpxpreset")));
    EXPECT_FALSE(w->loadPreset(file("Gone.qpxpreset")));
    // An empty path fails without a box, so there is nothing to record for it.
    EXPECT_FALSE(w->loadPreset(QString()));
    EXPECT_FALSE(w->loadPreset(file("Cut.qpxpreset")));

    // Each refusal says why, after the text it always had.
    ASSERT_EQ(boxes.seen().size(), 4u);
    // A sound preset of another effect gets a sentence of its own. The other three share their
    // first line and differ in the reason on the second.
    EXPECT_EQ(boxes.seen()[0].text, "This preset file doesn't match effect type.");
    EXPECT_EQ(boxes.seen()[1].text, "Failed to load preset file.\nthe file is no preset file");
    EXPECT_EQ(boxes.seen()[2].text, "Failed to load preset file.\nNo such file or directory : " + file("Gone.qpxpreset"));
    EXPECT_EQ(boxes.seen()[3].text,
              "Failed to load preset file.\nthe file is cut short (it ends before its list of contents)");
    EXPECT_EQ(boxes.seen()[0].title, "mixDeck ZQ640");
    EXPECT_EQ(mem.value(kDrive, 0), before);
    EXPECT_EQ(w->presetCombo()->count(), 0) << "refused files are not listed";
}

TEST_F(EffectPresetsTest, ADroppedPresetIsLoadedAndListed)
{
    QTemporaryDir elsewhere;
    // The file lies outside the working folder, so its entry can only come from the drop and not
    // from a reading of that folder. It is also a stereo preset, which the mono strip's window
    // loads all the same.
    const QString dropped = elsewhere.filePath("Punch.qpxpreset");
    writePreset(dropped, chStripStereoId(), 99);
    EffectWindow* w = openStrip();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(dropOn(w, dropped));
    EXPECT_EQ(mem.value(kDrive, 0), 99u);
    EXPECT_EQ(selectedEntry(w->presetCombo()), "Punch");
}

TEST_F(EffectPresetsTest, SavingWritesTheLowerCaseExtensionOnce)
{
    mem.preset(kDrive, 0, 42);
    EffectWindow* w = openStrip();
    ASSERT_NE(w, nullptr);
    // The name comes back from the dialog with its extension in capitals. The window has to
    // recognise it and write it in lower case, not append a second one.
    zqtest::FileDialogAnswerer dialogs({file("Bright.QPXPRESET")});
    w->fileSave();
    ASSERT_EQ(dialogs.seen().size(), 1u);
    EXPECT_EQ(dialogs.seen()[0].title, "Save Preset");
    EXPECT_EQ(dialogs.seen()[0].mode, QFileDialog::AcceptSave);
    // The dialog's own overwrite question is off because the window asks itself, about the name
    // with its extension completed. A dialog asking about Old would miss that Old.qpxpreset
    // exists.
    EXPECT_FALSE(dialogs.seen()[0].confirmsOverwrite);
    EXPECT_EQ(dialogs.seen()[0].filters, QStringList{"Preset File (*.qpxpreset)"});
    // The folders are compared as QDir objects, so a different spelling of the same path does not
    // matter.
    EXPECT_EQ(QDir(dialogs.seen()[0].directory), QDir(folder.path()));

    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"Bright.qpxpreset"});
    // The window edits a mono strip, so the file is written with the mono class id.
    EXPECT_EQ(MyQpxPresetFile::checkID(file("Bright.qpxpreset").toUtf8().constData(), chStripMonoId()), 1);
    EXPECT_EQ(selectedEntry(w->presetCombo()), "Bright");

    // The memory is changed to 3 before the entry is chosen again, so the 42 can only come from
    // the saved file.
    mem.preset(kDrive, 0, 3);
    w->selected_presetCombo(w->presetCombo()->currentIndex());
    EXPECT_EQ(mem.value(kDrive, 0), 42u);
}

TEST_F(EffectPresetsTest, SavingOverAFileAsksFirst)
{
    writePreset(file("Old.qpxpreset"), chStripMonoId(), 5);
    const QByteArray before = bytesOf(file("Old.qpxpreset"));
    mem.preset(kDrive, 0, 77);
    EffectWindow* w = openStrip();
    ASSERT_NE(w, nullptr);
    {
        // Both names lead to the same file, since Old gets its extension before the check. Each is
        // answered with No, and with no names left the third dialog is cancelled, which ends the
        // save.
        zqtest::FileDialogAnswerer dialogs({file("Old"), file("Old.qpxpreset")});
        zqtest::MessageBoxWatcher boxes(QMessageBox::No);
        w->fileSave();
        EXPECT_EQ(dialogs.seen().size(), 3u) << "each No asks for a name again; the third is cancelled";
        ASSERT_EQ(boxes.seen().size(), 2u);
        EXPECT_EQ(boxes.seen()[0].text, file("Old.qpxpreset") + " already exists.\nDo you want to overwrite it?");
        EXPECT_EQ(boxes.seen()[0].defaultButton, QMessageBox::Yes);
        EXPECT_EQ(bytesOf(file("Old.qpxpreset")), before);
    }
    // The first answerer and watcher ended with their block, so the boxes counted from here on
    // belong to the second save alone.
    zqtest::FileDialogAnswerer dialogs({file("Old.qpxpreset")});
    zqtest::MessageBoxWatcher boxes(QMessageBox::Yes);
    w->fileSave();
    EXPECT_EQ(boxes.seen().size(), 1u);
    EXPECT_NE(bytesOf(file("Old.qpxpreset")), before);
    // The value is moved off 77 first; otherwise the load could do nothing and the check would
    // still pass.
    mem.preset(kDrive, 0, 1);
    EXPECT_TRUE(w->loadPreset(file("Old.qpxpreset")));
    EXPECT_EQ(mem.value(kDrive, 0), 77u);
}

TEST_F(EffectPresetsTest, AFailedSaveKeepsTheFileThatWasThere)
{
    writePreset(file("Keep.qpxpreset"), chStripMonoId(), 5);
    const QByteArray before = bytesOf(file("Keep.qpxpreset"));
    EffectWindow* w = openStrip();
    ASSERT_NE(w, nullptr);
    // The component cannot read its state.
    mem.setFailing("GetPrm", true);
    zqtest::FileDialogAnswerer dialogs({file("Keep.qpxpreset")});
    // Yes lets the save go past the question and on to the point where reading the state fails.
    zqtest::MessageBoxWatcher boxes(QMessageBox::Yes);
    w->fileSave();
    // The failure is switched off again before the checks, so it covers the save alone.
    mem.setFailing("GetPrm", false);
    // The first box is the question to overwrite, the second the failure.
    ASSERT_EQ(boxes.seen().size(), 2u);
    EXPECT_EQ(boxes.seen()[1].text, "Failed to save preset file.");
    EXPECT_EQ(bytesOf(file("Keep.qpxpreset")), before);
    // Listing the whole folder also catches a half-written file beside the target, which a
    // comparison of the old bytes would miss.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"Keep.qpxpreset"}) << "nothing left behind";
}

// A file made read-only keeps its bytes, and the box says why the save
// failed as the writer words it, the file's name first.
TEST_F(EffectPresetsTest, ASaveOverAReadOnlyFileSaysWhy)
{
    writePreset(file("Locked.qpxpreset"), chStripMonoId(), 5);
    const QByteArray before = bytesOf(file("Locked.qpxpreset"));
    // On POSIX a file's read-only mode does not stop another file from being renamed over it,
    // since that needs write permission on the folder only. The old bytes are therefore checked as
    // well as the message.
    ASSERT_EQ(0, ::chmod(QFile::encodeName(file("Locked.qpxpreset")).constData(), 0444));
    EffectWindow* w = openStrip();
    ASSERT_NE(w, nullptr);
    zqtest::FileDialogAnswerer dialogs({file("Locked.qpxpreset")});
    zqtest::MessageBoxWatcher boxes(QMessageBox::Yes);
    w->fileSave();
    ASSERT_EQ(boxes.seen().size(), 2u) << "the question to write over it, then the refusal";
    EXPECT_EQ(boxes.seen()[1].text,
              "Failed to save preset file.\ncannot write " + file("Locked.qpxpreset") + ": the file is read-only");
    EXPECT_EQ(bytesOf(file("Locked.qpxpreset")), before);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"Locked.qpxpreset"}) << "nothing left behind";
}

// Another user's or a program's file under the preset's name: a FIFO (whose
// plain open waits for a writer), a link to a device, a file past the cap.
// The list leaves them out, loading one says why, and none is waited on: a
// writer that looks for a reader stuck in the FIFO never finds one.
TEST_F(EffectPresetsTest, OnlyRegularFilesOfAPresetsSizeAreReadAndNoneIsWaitedOn)
{
    // One ordinary preset among the odd files shows that the listing goes on past them and still
    // finds it.
    writePreset(file("Good.qpxpreset"), chStripMonoId(), 9);
    // The system calls take the name as bytes in the file system's encoding. The writer thread
    // uses the same bytes.
    const QByteArray pipe = QFile::encodeName(file("Pipe.qpxpreset"));
    ASSERT_EQ(0, ::mkfifo(pipe.constData(), 0600));
    // Reading /dev/zero never reaches an end, so a loader that read until the end of the file
    // would not come back.
    ASSERT_TRUE(QFile::link("/dev/zero", file("Zero.qpxpreset")));
    // The file starts as a whole preset and is padded with as many zero bytes as the cap allows,
    // which puts it over the cap by the length of Good. Only its size can be the reason to refuse
    // it.
    QByteArray big = bytesOf(file("Good.qpxpreset"));
    big.append(QByteArray(int(MyQpxPresetFile::kMaxFileBytes), '\0'));
    writeText(file("Big.qpxpreset"), big);

    // Both values are shared between the test's thread and the writer, so they are atomic.
    std::atomic<bool> done{false};
    std::atomic<int> readersFound{0};
    // Opening a FIFO for writing with O_NONBLOCK fails with ENXIO as long as nobody has it open
    // for reading, so a successful open proves that the window is at it. That open also releases a
    // reader blocked in its own open, so the test fails instead of hanging.
    std::thread writer([&] {
        while (!done) {
            // Opens only while a reader waits in the FIFO, and lets it go.
            const int fd = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                ++readersFound;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    EffectWindow* w = openStrip();
    zqtest::MessageBoxWatcher boxes(QMessageBox::Ok);
    bool loaded[3] = {true, true, true};
    // A missing window is only skipped here and not asserted. An ASSERT would leave the test
    // before the join, and destroying a thread that can still be joined terminates the program.
    if (w) {
        loaded[0] = w->loadPreset(file("Pipe.qpxpreset"));
        loaded[1] = w->loadPreset(file("Zero.qpxpreset"));
        loaded[2] = w->loadPreset(file("Big.qpxpreset"));
    }
    // The flag has to be set before the join, because the writer's loop ends only when it sees it.
    done = true;
    writer.join();
    ASSERT_NE(w, nullptr);

    EXPECT_EQ(0, readersFound.load()) << "the window waited on the FIFO";
    EXPECT_EQ(entries(w->presetCombo()), std::set<QString>{"Good"});
    EXPECT_FALSE(loaded[0] || loaded[1] || loaded[2]);
    ASSERT_EQ(boxes.seen().size(), 3u);
    EXPECT_EQ(boxes.seen()[0].text, "Failed to load preset file.\nnot a regular file : " + file("Pipe.qpxpreset"));
    EXPECT_EQ(boxes.seen()[1].text, "Failed to load preset file.\nnot a regular file : " + file("Zero.qpxpreset"));
    // The shift by 20 turns bytes into MiB, as 1048576 becomes 1, so the expected text follows the
    // constant if the cap is changed.
    EXPECT_EQ(boxes.seen()[2].text, QString("Failed to load preset file.\nlarger than %1 MiB : ")
                                        .arg(MyQpxPresetFile::kMaxFileBytes >> 20) +
                                        file("Big.qpxpreset"));
    // The three refusals leave the window usable, and the ordinary preset still loads.
    EXPECT_TRUE(w->loadPreset(file("Good.qpxpreset")));
    EXPECT_EQ(mem.value(kDrive, 0), 9u);
}

// A saved preset keeps the permissions its owner gave the file, and a
// preset that is a link stays a link to the file that gets the new content;
// nothing is left beside either.
TEST_F(EffectPresetsTest, SavingKeepsTheFilesModeAndWritesThroughALink)
{
    writePreset(file("Private.qpxpreset"), chStripMonoId(), 5);
    // Read and write for the owner alone is mode 0600, the value checked after the save.
    ASSERT_TRUE(QFile::setPermissions(file("Private.qpxpreset"), QFile::ReadOwner | QFile::WriteOwner));
    // The link's target lies in a second folder, so each folder can be checked for leftovers on
    // its own.
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath("Shared.qpxpreset");
    writePreset(target, chStripMonoId(), 5);
    ASSERT_TRUE(QFile::link(target, file("Linked.qpxpreset")));
    mem.preset(kDrive, 0, 61);
    EffectWindow* w = openStrip();
    ASSERT_NE(w, nullptr);
    // Each pass has its own answerer and watcher, so the count of one box applies to one file. A
    // second box would be a failure message.
    for (const char* name : {"Private.qpxpreset", "Linked.qpxpreset"}) {
        zqtest::FileDialogAnswerer dialogs({file(name)});
        zqtest::MessageBoxWatcher boxes(QMessageBox::Yes);
        w->fileSave();
        EXPECT_EQ(boxes.seen().size(), 1u) << name << ": only the question to overwrite";
    }
    struct stat st {};
    ASSERT_EQ(0, ::stat(QFile::encodeName(file("Private.qpxpreset")).constData(), &st));
    // The mask keeps the permission bits and drops the file type: a regular file's 0100600 becomes
    // 0600.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(QFileInfo(file("Linked.qpxpreset")).symLinkTarget(), target) << "the link was replaced";
    // Hidden and System are included so that a temporary file with a leading dot, or a link left
    // broken, would show up in the list too.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              (QStringList{"Linked.qpxpreset", "Private.qpxpreset"}));
    EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{"Shared.qpxpreset"});
    // The second path is the link's target and not the link, which proves that the new content
    // reached the file behind it. The memory is set to 1 before each load so that 61 must come
    // from the file.
    for (const QString& saved : {file("Private.qpxpreset"), target}) {
        mem.preset(kDrive, 0, 1);
        EXPECT_TRUE(w->loadPreset(saved)) << saved.toStdString();
        EXPECT_EQ(mem.value(kDrive, 0), 61u) << saved.toStdString();
    }
}

TEST_F(EffectPresetsTest, EachChannelReselectsItsLastPreset)
{
    writePreset(file("A.qpxpreset"), chStripMonoId(), 10);
    writePreset(file("B.qpxpreset"), chStripMonoId(), 20);
    // Strip 1 needs an effect as well, so that the channel box has a second entry to switch to.
    assign(1, true);
    EffectWindow* w = openStrip();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->loadPreset(file("B.qpxpreset")));
    w->updatePresetCombo(file("B.qpxpreset"));
    EXPECT_EQ(selectedEntry(w->presetCombo()), "B");

    w->selected_chCombo(1);  // strip 1
    // Strip 1 has had no preset chosen, so nothing is selected there; the B of strip 0 must not be
    // carried over.
    EXPECT_EQ(w->presetCombo()->currentIndex(), -1);
    w->selected_chCombo(0);
    EXPECT_EQ(selectedEntry(w->presetCombo()), "B");
}

TEST_F(EffectPresetsTest, TheFileMenuOffersOpenAndSave)
{
    EffectWindow* w = openStrip();
    ASSERT_NE(w, nullptr);
    QStringList offered;
    // clicked_menuButton does not return while the menu is open. The timer is therefore started
    // beforehand and reads the menu from within the menu's own event loop; ticks that find no
    // popup do nothing.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (const QAction* action : menu->actions())
            offered << action->text() + " " + action->shortcut().toString();
        // Closing the menu is what lets clicked_menuButton return.
        menu->close();
    });
    poll.start(5);
    w->clicked_menuButton();
    EXPECT_EQ(offered, (QStringList{"&Open Ctrl+O", "&Save Ctrl+S"}));
}

TEST_F(EffectPresetsTest, OpeningAFileRemembersItsFolderPerReverbType)
{
    QTemporaryDir other;
    writePreset(other.filePath("Cave.qpxpreset"), reverbId(1), 33);
    // The reverb type is set to 1 before the window opens. The same number ends the key under
    // which the folder is stored, WorkingFolder1.
    mem.preset(105, 0, 1);
    master()->masterEffectEditOnOff(30, 2);
    settle();
    EffectWindow* w = master()->window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->getWorkingFolder(), MySettings::getPersonalFolder()) << "nothing stored for the room yet";

    zqtest::FileDialogAnswerer dialogs({other.filePath("Cave.qpxpreset")});
    w->fileOpen();
    ASSERT_EQ(dialogs.seen().size(), 1u);
    EXPECT_EQ(dialogs.seen()[0].title, "Load Preset");
    EXPECT_EQ(mem.value(kReverbStatePrm, 0), 33u);
    EXPECT_EQ(selectedEntry(w->presetCombo()), "Cave");
    EXPECT_EQ(MySettings().value("FX/AURELX/WorkingFolder1").toString(), QDir(other.path()).absolutePath());
    // Type 0 has a key of its own, which opening a file for type 1 must leave unset.
    EXPECT_FALSE(MySettings().contains("FX/AURELX/WorkingFolder0"));
}

TEST_F(EffectPresetsTest, ReverbWindowsListTheSystemPresetsOfTheirType)
{
    QTemporaryDir system;
    const QString hall = system.filePath("share/Audio/Presets/Ostrel/Aurel Hall");
    const QString room = system.filePath("share/Audio/Presets/Ostrel/Aurel Room");
    ASSERT_TRUE(QDir().mkpath(hall) && QDir().mkpath(room));
    writePreset(hall + "/Cathedral.qpxpreset", reverbId(0), 1);
    writePreset(room + "/Studio.qpxpreset", reverbId(1), 2);
    // This hall preset lies in the room's folder and appears in neither listing: the folder
    // decides where to look, and the class id still decides what is listed.
    writePreset(room + "/Stray Hall.qpxpreset", reverbId(0), 3);
    // The relative entry comes first on purpose. It has to be passed over, and the search has to
    // go on to the absolute folder behind it.
    const ScopedDataDirs dirs(QString("relative/share:" + system.filePath("share")).toUtf8());

    mem.preset(105, 0, 0);
    master()->masterEffectEditOnOff(30, 2);
    settle();
    EffectWindow* w = master()->window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(entries(w->presetCombo()), std::set<QString>{"Cathedral"});
    // The type changes while the window is open. The room's list must replace the hall's and not
    // be added to it.
    mem.deviceChange(105, 0, 1);
    settle();
    EXPECT_EQ(entries(w->presetCombo()), std::set<QString>{"Studio"});
}

// Presets saved in the DAW host's panes of the same effect are listed as
// the mixer's own are: of a class the editor loads, each file once.
TEST_F(EffectPresetsTest, TheBoxListsThePresetsOfTheDawHostsPanes)
{
    QTemporaryDir data;
    // The variable points into the temporary folder before a window is opened, so presets in the
    // user's own data folder cannot enter the list.
    const ScopedDataDirs home(data.path().toUtf8(), "XDG_DATA_HOME");
    const QString panes = data.filePath("Stavio/Presets/QPX Presets/Korvane Audio Corporation/");
    ASSERT_TRUE(QDir().mkpath(panes + "ZQ Ch Strip [m]") && QDir().mkpath(panes + "ZQ Ch Strip [s]") &&
                QDir().mkpath(panes + "Aurel Hall"));
    writePreset(panes + "ZQ Ch Strip [m]/Pane Mono.qpxpreset", chStripMonoId(), 5);
    writePreset(panes + "ZQ Ch Strip [s]/Pane Stereo.qpxpreset", chStripStereoId(), 6);
    // A reverb preset inside a strip's pane folder is left out by its class. The hall preset
    // written next lies in a folder the strip's window does not read at all.
    writePreset(panes + "ZQ Ch Strip [s]/Pane Hall.qpxpreset", reverbId(0), 7);
    writePreset(panes + "Aurel Hall/Hall Pane.qpxpreset", reverbId(0), 8);
    writePreset(file("Warm.qpxpreset"), chStripMonoId(), 1);
    // With false the strip's two folders come back, mono before stereo. With true it is the one
    // folder of the given reverb type.
    EXPECT_EQ(EffectWindow::hostPresetFolders(false, 0), (QStringList{panes + "ZQ Ch Strip [m]", panes + "ZQ Ch Strip [s]"}));
    EXPECT_EQ(EffectWindow::hostPresetFolders(true, 0), QStringList{panes + "Aurel Hall"});

    // One name in the mixer's folder and a pane's: two entries, told apart.
    writePreset(panes + "ZQ Ch Strip [m]/Warm.qpxpreset", chStripMonoId(), 9);

    EffectWindow* w = openStrip();
    ASSERT_NE(w, nullptr);
    std::vector<QString> shown;
    for (int i = 0; i < w->presetCombo()->count(); ++i)
        shown.push_back(w->presetCombo()->itemText(i));
    // The order in the box is not what is tested, so the names are sorted. A vector is used
    // instead of a set because an entry listed twice would then show.
    std::sort(shown.begin(), shown.end());
    // Entries from a pane carry its folder's name in brackets even when no other entry has their
    // name, as with Pane Mono. Those from the mixer's folder stand without one.
    EXPECT_EQ(shown, (std::vector<QString>{"Pane Mono (ZQ Ch Strip [m])", "Pane Stereo (ZQ Ch Strip [s])", "Warm",
                                           "Warm (ZQ Ch Strip [m])"}));
    // The entries are looked up by their text because their places are not fixed. An index that
    // stays -1 stops the test before it is used.
    int stereo = -1, paneWarm = -1;
    for (int i = 0; i < w->presetCombo()->count(); ++i) {
        if (w->presetCombo()->itemText(i) == "Pane Stereo (ZQ Ch Strip [s])")
            stereo = i;
        if (w->presetCombo()->itemText(i) == "Warm (ZQ Ch Strip [m])")
            paneWarm = i;
    }
    ASSERT_GE(paneWarm, 0);
    // The two files named Warm hold different values, 1 in the mixer's folder and 9 in the pane's,
    // so the number shows which of them was loaded.
    w->selected_presetCombo(paneWarm);
    EXPECT_EQ(mem.value(kDrive, 0), 9u) << "the pane's Warm loads, not the mixer's";
    ASSERT_GE(stereo, 0);
    w->selected_presetCombo(stereo);
    EXPECT_EQ(mem.value(kDrive, 0), 6u) << "the pane's preset loads";
}

// The box is read again each time it opens: a preset saved meanwhile (by
// the DAW host, another window) is there, one removed is gone, and the
// entry selected stays selected.
TEST_F(EffectPresetsTest, OpeningTheBoxReadsTheFoldersAgain)
{
    EffectWindow* w = openStrip();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->presetCombo()->count(), 0);
    // Opening the popup is what reads the folders again. The list is closed at once, and the
    // pending events are handled before the result is looked at.
    auto openAndClose = [&] {
        w->presetCombo()->openPopup();
        if (MenuBox* list = w->presetCombo()->popup())
            list->close();
        QApplication::processEvents();
    };
    // Into the empty box.
    writePreset(file("Warm.qpxpreset"), chStripMonoId(), 1);
    writePreset(file("Old.qpxpreset"), chStripMonoId(), 2);
    openAndClose();
    ASSERT_EQ(entries(w->presetCombo()), (std::set<QString>{"Warm", "Old"}));
    for (int i = 0; i < w->presetCombo()->count(); ++i)
        if (w->presetCombo()->itemText(i) == "Warm")
            w->presetCombo()->setValue(i, true);
    ASSERT_EQ(selectedEntry(w->presetCombo()), "Warm");

    // One file comes and one goes, so the count stays at 2 and only the names show the change. The
    // selection must follow Warm itself, whose place in the list may move.
    writePreset(file("New.qpxpreset"), chStripStereoId(), 3);
    ASSERT_TRUE(QFile::remove(file("Old.qpxpreset")));
    openAndClose();
    EXPECT_EQ(entries(w->presetCombo()), (std::set<QString>{"Warm", "New"}));
    EXPECT_EQ(selectedEntry(w->presetCombo()), "Warm");
}

TEST_F(EffectPresetsTest, SystemPresetFoldersFollowTheXdgDataFolders)
{
    {
        // A null byte array leaves the variable unset. The two folders the XDG standard gives as
        // the default are then searched, in its order.
        const ScopedDataDirs unset{QByteArray()};
        EXPECT_EQ(EffectWindow::systemPresetFolders(2),
                  (QStringList{"/usr/local/share/Audio/Presets/Ostrel/Aurel Plate",
                               "/usr/share/Audio/Presets/Ostrel/Aurel Plate"}));
    }
    // Of the four parts the empty one between the colons and the relative one are dropped. The
    // slash that ends the last part must not lead to a doubled one in the result.
    const ScopedDataDirs dirs("/opt/a::rel:/opt/b/");
    EXPECT_EQ(EffectWindow::systemPresetFolders(0),
              (QStringList{"/opt/a/Audio/Presets/Ostrel/Aurel Hall", "/opt/b/Audio/Presets/Ostrel/Aurel Hall"}));
    // Type 3 has no preset folder, so the answer is an empty list, although the variable still
    // names two usable data folders.
    EXPECT_TRUE(EffectWindow::systemPresetFolders(3).isEmpty());
}

}  // namespace
