// The mixer's channel-strip window opened by hand from the mixer, on a
// display and a simulated ZQ640 of the test's own: a preset file cut short,
// or a FIFO named as one, is refused with its reason in the message box and changes neither the
// effect nor the device; the preset box tells a preset of the mixer's
// folder from one of the same name in the DAW host's pane folder, and reads
// its folders again each time a hand opens it, keeping the entry chosen.
// A save over a read-only file names the file and why.
// The texts are read as a person copies them from the box and the list.
#include "EffectWindowHand.h"

#include "EffectWindow.h"
#include "ItemIds.h"
#include "TrafficBudget.h"

#include "ZQ_DoDevaz/DoDevazClassIds.h"
#include "module/QpxVendor.h"
#include "stavio/PresetPlaces.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <string>

#include <sys/stat.h>

#ifndef E2E_ARTIFACT_DIR
#error "E2E_ARTIFACT_DIR names the folder for screenshots"
#endif

namespace {

class EffectWindowByHand : public e2e::EffectWindowTest {
protected:
    EffectWindowByHand() : EffectWindowTest(E2E_ARTIFACT_DIR "/effect-window") {}

    // File > Save by hand into `name` of the home (the dialog's first
    // folder); the file's bytes once it is there.
    QByteArray saveByHand(const QString& name)
    {
        const QString path = home() + "/" + name;
        EXPECT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        if (!throughFileDialog("s", "Save Preset", name))
            return {};
        EXPECT_TRUE(within(20000, [&] { return QFileInfo(path).size() > 0; })) << "no preset saved";
        EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the save";
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static bool write(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
    // The DAW host's preset folder of the mono strip's panes.
    QString paneFolder() const
    {
        return home() + "/.local/share/Stavio/" +
               QString::fromStdString(stavio::panePresetLocation(Get_QRP_QPX_VENDOR_STRING(), DoDevazClassIds::kMonoName));
    }
    // The entries in order of name, " | " between them.
    static std::string sorted(QStringList list)
    {
        list.sort();
        return list.join(" | ").toStdString();
    }
};

// A cut file, and a FIFO named as a preset, are refused in one form: the
// load's failure, then why.
TEST_F(EffectWindowByHand, APresetCutShortOrNoFileIsRefusedWithItsReasonAndChangesNothing)
{
    openStripWindow();
    ASSERT_FALSE(HasFatalFailure());
    const QByteArray whole = saveByHand("presets/Whole.qpxpreset");
    ASSERT_GT(whole.size(), 60);
    // Cut where an interrupted copy leaves it: inside the effect's settings.
    const QString cut = home() + "/presets/Cut.qpxpreset";
    ASSERT_TRUE(write(cut, whole.left(60)));

    const std::string image = sim->text("image all");
    const uint64_t next = devsim::nextWrite(*sim);
    ASSERT_TRUE(throughFileDialog("o", "Load Preset", "Cut.qpxpreset"));  // in the folder saved into
    EXPECT_EQ(messageBoxText().toStdString(),
              "Failed to load preset file.\nthe file is cut short (it ends before its list of contents)");
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the refused preset";

    const QString pipe = home() + "/presets/Pipe.qpxpreset";
    ASSERT_EQ(0, ::mkfifo(pipe.toLocal8Bit().constData(), 0600));
    ASSERT_TRUE(throughFileDialog("o", "Load Preset", "Pipe.qpxpreset"));
    EXPECT_EQ(messageBoxText().toStdString(),
              "Failed to load preset file.\nnot a regular file : " + pipe.toStdString());
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the refused FIFO";
    EXPECT_EQ(devsim::nextWrite(*sim), next) << "the device was sent something";
    EXPECT_EQ(image, sim->text("image all")) << "the device changed";
}

// A preset saved by hand over a file made read-only: the box names the file
// and why, as a scene file's does, and the file keeps its bytes.
TEST_F(EffectWindowByHand, APresetSavedOverAReadOnlyFileSaysWhy)
{
    openStripWindow();
    ASSERT_FALSE(HasFatalFailure());
    const QByteArray kept = saveByHand("presets/Locked.qpxpreset");
    ASSERT_GT(kept.size(), 60);
    const QString locked = home() + "/presets/Locked.qpxpreset";
    ASSERT_EQ(0, ::chmod(locked.toLocal8Bit().constData(), 0444));

    ASSERT_TRUE(throughFileDialog("s", "Save Preset", "Locked.qpxpreset"));
    EXPECT_EQ(messageBoxText().toStdString(), locked.toStdString() + " already exists.\nDo you want to overwrite it?");
    EXPECT_EQ(messageBoxText().toStdString(),
              "Failed to save preset file.\ncannot write " + locked.toStdString() + ": the file is read-only");
    QFile file(locked);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), kept);
    EXPECT_EQ(QDir(home() + "/presets").entryList(QDir::Files | QDir::Hidden), QStringList{"Locked.qpxpreset"})
        << "nothing left behind";
}

TEST_F(EffectWindowByHand, ThePresetBoxTellsTheFoldersApartAndReadsThemWhenOpened)
{
    openStripWindow();
    ASSERT_FALSE(HasFatalFailure());
    // "Same" in the mixer's folder (saved by hand, which makes it the
    // window's folder), and in the mono strip's pane folder of the DAW host.
    const QString folder = home() + "/mixer presets";
    const QByteArray preset = saveByHand("mixer presets/Same.qpxpreset");
    ASSERT_FALSE(preset.isEmpty());
    ASSERT_TRUE(write(paneFolder() + "/Same.qpxpreset", preset));

    QString chosen;
    QStringList entries;
    ASSERT_TRUE(readPresetBox(&chosen, &entries));
    const QString pane = QString("Same (") + DoDevazClassIds::kMonoName + ")";
    ASSERT_EQ(sorted(entries), "Same | " + pane.toStdString());

    // The pane's one chosen by hand; a preset added to the mixer's folder
    // meanwhile is there the next time the box opens, the choice kept.
    ASSERT_TRUE(choosePreset(int(entries.indexOf(pane))));
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the choice";
    ASSERT_TRUE(write(folder + "/Added.qpxpreset", preset));
    ASSERT_TRUE(readPresetBox(&chosen, &entries));
    EXPECT_EQ(chosen.toStdString(), pane.toStdString());
    EXPECT_EQ(sorted(entries), "Added | Same | " + pane.toStdString());
}

// Without its effect editor libraries (a broken install: the fx folder
// emptied), an effect window says in a box which library it lacks: the
// reverb's and the channel strip's.
TEST_F(EffectWindowByHand, AnEffectWindowWithoutItsLibrarySaysWhichIsMissing)
{
    // A copy of the staged application whose fx folder is empty.
    const QString real = qEnvironmentVariable("ZQ640_APP_DIR");
    const QString copy = applicationCopy(home() + "/no-fx", "fx");
    ASSERT_FALSE(copy.isEmpty());
    ASSERT_TRUE(QDir().mkpath(copy + "/contents/plugins/fx"));
    ASSERT_FALSE(QDir(real + "/contents/plugins/fx").entryList({"libRevHall_ZQ640.so"}, QDir::Files).isEmpty())
        << "the staged application has no reverb library of that name";

    qputenv("ZQ640_APP_DIR", copy.toLocal8Bit());
    startOnDevice(0);
    qputenv("ZQ640_APP_DIR", real.toLocal8Bit());
    ASSERT_FALSE(HasFatalFailure());

    // E of the reverb (Hall).
    click(masterEffectButton(window));
    EXPECT_TRUE(within(30000, [&] { return !x->findWindow(NS_EffectWindow::STR_AUREL_TITLE).isEmpty(); }))
        << "no window \"" << NS_EffectWindow::STR_AUREL_TITLE << "\"";
    EXPECT_EQ(messageBoxText().toStdString(),
              "The effect editor library (RevHall_ZQ640) could not be loaded.\nPlease reinstall mixDeck ZQ640.");
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the reverb window opened";

    // E of a strip whose effect is on.
    click(kOnOff);
    ASSERT_TRUE(within(20000, [&] { return sim->get(ChFxInsPrePatch, kPosition) != 0; }))
        << "the effect did not go on\n" << sim->text("log");
    EXPECT_TRUE(devsim::trafficSettles(*sim)) << "after the effect went on";
    click(kEdit);
    EXPECT_EQ(messageBoxText().toStdString(),
              "The effect editor library (ChannelStrip_ZQ640) could not be loaded.\nPlease reinstall mixDeck ZQ640.");
}

}  // namespace
