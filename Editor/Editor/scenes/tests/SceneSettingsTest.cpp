// The scene memory's part of the settings file, in the main window's
// envelope: no file sends nothing, a round trip brings back the scenes, the
// current slot and the record, a failed write keeps the old file, and a
// file cut off keeps what was read before the cut.
#include "SceneTestSupport.h"

#include "SettingFile.h"
#include "SettingSection.h"
#include "TestApp.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <functional>
#include <vector>

namespace {

using zqtest::SceneMem;
using zqtest::SceneTest;

// Writes and reads the scene memory's settings through the main window's file functions, so the
// tests cover the envelope and the section together. Each test gets its own folder and starts with
// no file in it.
class SceneSettingsTest : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("zq640_setting.xml");
    }
    // The callback writes the scene memory's section into the envelope. The result tells whether
    // the whole file was written.
    bool save(SceneMemory* memory)
    {
        return NS_MainWindow::writeSettingFile(path, [memory](QXmlStreamWriter& w) { memory->saveSettingData(w); });
    }
    // Takes the file and the memory as arguments, so a test can read into a second memory and
    // compare it with the one that saved.
    static bool load(const QString& file, SceneMemory* memory)
    {
        return NS_MainWindow::readSettingFile(file, [memory](QXmlStreamReader& r) { memory->loadSettingData(r); });
    }

    QTemporaryDir dir;
    QString path;
};

TEST_F(SceneSettingsTest, NoFileKeepsTheDefaultsAndSendsNothing)
{
    // A missing file gives false and leaves the memory as it was built, with view mode 3 and a
    // window position of -1, -1 for "none".
    EXPECT_FALSE(load(path, scenes));
    EXPECT_EQ(scenes->getSceneName(0), "Initial Data");
    for (int n = 1; n <= 21; ++n)
        EXPECT_EQ(scenes->getSceneName(n), "---");
    EXPECT_EQ(scenes->currentSceneNumber, 1);
    EXPECT_EQ(scenes->settingData().viewMode, 3);
    EXPECT_EQ(scenes->settingData().reverbPos, QPoint(-1, -1));
    EXPECT_TRUE(mem.recalls.empty());
    EXPECT_TRUE(mem.writes().empty());
}

TEST_F(SceneSettingsTest, ARoundTripRestoresScenesTheCurrentSlotAndTheRecord)
{
    // Status and image differ from slot to slot, so scenes that were swapped or mixed on the way
    // would be noticed.
    for (int n : {1, 4, 20}) {
        setStatus(n);
        mem.image = SceneMem::makeImage(n, 120 + n);
        ASSERT_TRUE(scenes->store(n, QString("Set %1").arg(n)));
    }
    // The last store left the number at 20.
    scenes->currentSceneNumber = 4;
    // The live image matches none of the stored scenes, so the recall after loading shows whether
    // the live state or scene 4 was used.
    mem.image = SceneMem::makeImage(77, 700);
    const QByteArray live = mem.image;
    SettingData& record = scenes->settingData();
    record.viewMode = 5;
    record.outputChannel = 2;
    record.knobMode = 1;
    record.sliderMode = 1;
    record.digitalMode = 3;
    record.samplingFrequency = 2;
    record.reverbPos = QPoint(40, 50);
    ASSERT_TRUE(save(scenes));

    // The text itself is checked because a round trip alone would also pass if writer and reader
    // changed an attribute's name together.
    const QString text = QString::fromUtf8(zqtest::readFile(path));
    EXPECT_TRUE(text.contains("<View mode=\"5\" outCh=\"2\"/>")) << text.toStdString();
    EXPECT_TRUE(text.contains("<AurelX x=\"40\" y=\"50\"/>"));
    EXPECT_TRUE(text.contains("<MouseControl Knob=\"1\" Slider=\"1\"/>"));
    EXPECT_TRUE(text.contains("<Layout DigitalMode=\"3\" fs=\"2\"/>"));
    EXPECT_TRUE(text.contains("<FX0 x=\"-1\" y=\"-1\"/>")) << "the strip window was never opened";
    // The order matters for a file that is cut off: what stands earlier survives, so the scenes
    // and the live state come before the view record.
    EXPECT_LT(text.indexOf("<SceneData>"), text.indexOf("<CurrentScene>"));
    EXPECT_LT(text.indexOf("</CurrentData>"), text.indexOf("<View"));

    // A second memory with its own fake can only know what the file told it. The fake is declared
    // before the document that gets its address, and so outlives it.
    SceneMem other;
    SetupData otherDoc(nullptr, static_cast<IZQMemAPI*>(&other));
    SceneMemory* copy = otherDoc.sceneMemory();
    ASSERT_TRUE(load(path, copy));
    for (int n : {1, 4, 20}) {
        EXPECT_EQ(copy->getSceneName(n), QString("Set %1").arg(n));
        EXPECT_EQ(copy->scene(n).data, scenes->scene(n).data);
        EXPECT_EQ(copy->scene(n).muteStatus, scenes->scene(n).muteStatus);
        EXPECT_EQ(copy->scene(n).chFxTypeStatus, scenes->scene(n).chFxTypeStatus);
    }
    EXPECT_EQ(copy->currentSceneNumber, 4);
    ASSERT_EQ(other.recalls.size(), 1u) << "the last run's state goes back to the device";
    EXPECT_EQ(other.recalls[0].image, live);
    // This memory was not told that the device is away, so the live state is sent at once and
    // stored.
    EXPECT_EQ(other.recalls[0].mode, IZQMemAPI::SEND_STORE);
    const SettingData& back = copy->settingData();
    EXPECT_EQ(back.viewMode, 5);
    EXPECT_EQ(back.outputChannel, 2);
    EXPECT_EQ(back.knobMode, 1);
    EXPECT_EQ(back.sliderMode, 1);
    EXPECT_EQ(back.digitalMode, 3);
    EXPECT_EQ(back.samplingFrequency, 2);
    EXPECT_EQ(back.reverbPos, QPoint(40, 50));
}

TEST_F(SceneSettingsTest, ASectionWithOnlyScenesZeroesTheFiveValuesAndRecallsNothing)
{
    // Values other than zero are set first, so the zeros below must come from the load.
    scenes->settingData().knobMode = 1;
    scenes->settingData().outputChannel = 3;
    // The section has a scene and an empty Layout, but no MouseControl, View or current data. The
    // values are reset and not left at what they were.
    zqtest::writeFile(path, "<?xml version=\"1.0\"?><ZQ640SettingFile><Dev ID=\"0\"><SceneData>"
                            "<Scene No=\"2\" name=\"Two\" sz=\"3\">QUJD<MuteStatus/><FxInsPosStatus/>"
                            "<ChFxTypeStatus/></Scene></SceneData><FX0 x=\"9\" y=\"9\"/>"
                            "<Layout/></Dev></ZQ640SettingFile>");
    ASSERT_TRUE(load(path, scenes));
    EXPECT_EQ(scenes->getSceneName(2), "Two");
    const SettingData& r = scenes->settingData();
    EXPECT_EQ(r.outputChannel, 0);
    EXPECT_EQ(r.knobMode, 0);
    EXPECT_EQ(r.sliderMode, 0);
    EXPECT_EQ(r.digitalMode, 0);
    EXPECT_EQ(r.samplingFrequency, 0);
    EXPECT_EQ(r.getStripChPos(0), QPoint(-1, -1)) << "FX0 is never read back";
    // Only current data leads to a recall; a stored scene alone is loaded into its slot without
    // reaching the device.
    EXPECT_TRUE(mem.recalls.empty());
}

TEST_F(SceneSettingsTest, AFailedWriteKeepsTheOldFile)
{
    // Twenty filled scenes make the file larger than the 2048 bytes allowed below, so the write
    // fails part of the way.
    for (int n = 1; n <= 20; ++n)
        ASSERT_TRUE(scenes->store(n, "x"));
    zqtest::writeFile(path, "old settings");
    // Starts as true so that the false expected below has to come from save.
    bool written = true;
    zqtest::withFileSizeLimit(2048, [&] { written = save(scenes); });
    EXPECT_FALSE(written);
    // The old text can only survive if the new one is not written straight over it.
    EXPECT_EQ(zqtest::readFile(path), "old settings");
    // A failed write must not leave a partial file beside the old one either.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"zq640_setting.xml"});
}

TEST_F(SceneSettingsTest, AFileCutOffKeepsWhatCameBeforeTheCut)
{
    for (int n : {1, 2})
        ASSERT_TRUE(scenes->store(n, QString("Kept %1").arg(n)));
    ASSERT_TRUE(save(scenes));
    QByteArray bytes = zqtest::readFile(path);
    // Cut inside the view record, after the current data.
    bytes.truncate(bytes.indexOf("<View") + 3);
    zqtest::writeFile(path, bytes);

    SceneMem other;
    SetupData otherDoc(nullptr, static_cast<IZQMemAPI*>(&other));
    SceneMemory* copy = otherDoc.sceneMemory();
    // The result is not looked at, since the point is what was kept up to the cut.
    load(path, copy);
    EXPECT_EQ(copy->getSceneName(1), "Kept 1");
    EXPECT_EQ(copy->getSceneName(2), "Kept 2");
    EXPECT_EQ(other.recalls.size(), 1u) << "the current data came before the cut";

    // Cut inside a scene: that scene is dropped, not half-kept.
    ASSERT_TRUE(save(scenes));
    const QByteArray full = zqtest::readFile(path);
    // The inner search finds slot 2 and the outer one goes on from there, so the cut falls in slot
    // 2 and not in slot 1. Its image and mute status are already in the file, yet the scene is
    // dropped. The current data comes later and is lost, so nothing is recalled.
    zqtest::writeFile(path, full.left(full.indexOf("<FxInsPosStatus", full.indexOf("No=\"2\""))));
    SceneMem third;
    SetupData thirdDoc(nullptr, static_cast<IZQMemAPI*>(&third));
    load(path, thirdDoc.sceneMemory());
    EXPECT_EQ(thirdDoc.sceneMemory()->getSceneName(1), "Kept 1");
    EXPECT_TRUE(thirdDoc.sceneMemory()->isEmpty(2, false));
    EXPECT_TRUE(third.recalls.empty());
}

// The live state a settings file carried is written back as it was read
// until it is on a device (its recall sent, then its store confirmed with
// no write lost on the way) or the person changed the live state; the live
// state after that.
TEST_F(SceneSettingsTest, TheCarriedLiveStateStaysUntilItIsOnADevice)
{
    mem.image = SceneMem::makeImage(5, 400);
    ASSERT_TRUE(scenes->store(1, "Keep"));
    ASSERT_TRUE(save(scenes));
    // These bytes are the measure for each case: a carried live state that is kept must give
    // exactly this file again.
    const QByteArray stored = zqtest::readFile(path);
    const QByteArray deviceImage = SceneMem::makeImage(9, 400);

    // The run step plays what happens between loading and saving. With kept set, the saved file
    // must equal the one that was read.
    struct Case {
        const char* name;
        std::function<void(SceneMemory*, SceneMem&)> run;
        bool kept;
    };
    // A loss counts only after the send. Lost, sent and stored releases the carried state, because
    // the send came after the loss. Sent, lost and stored keeps it, because the store may have
    // confirmed a device that missed part of it. A recall of another scene releases it without any
    // confirmed store.
    const std::vector<Case> cases = {
        {"never ready", [](SceneMemory*, SceneMem&) {}, true},
        {"sent, store not confirmed", [](SceneMemory* m, SceneMem&) { m->setDeviceReady(true); }, true},
        {"sent, writes lost, then a store done",
         [](SceneMemory* m, SceneMem&) {
             m->setDeviceReady(true);
             m->noteWritesLost();
             m->noteStoreDone();
         },
         true},
        {"lost before it was sent, then sent and stored",
         [](SceneMemory* m, SceneMem&) {
             m->noteWritesLost();
             m->setDeviceReady(true);
             m->noteStoreDone();
         },
         false},
        {"sent and stored", [](SceneMemory* m, SceneMem&) {
             m->setDeviceReady(true);
             m->noteStoreDone();
         }, false},
        {"changed by the person", [](SceneMemory*, SceneMem& f) { f.changed = true; }, false},
        {"another scene recalled", [](SceneMemory* m, SceneMem&) {
             m->setDeviceReady(true);
             m->recall(1);
         }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneMem other;
        other.image = deviceImage;
        SetupData otherDoc(nullptr, static_cast<IZQMemAPI*>(&other));
        SceneMemory* copy = otherDoc.sceneMemory();
        // The device is marked as away before the load, so the live state waits and each case
        // decides when it is sent.
        copy->setDeviceReady(false);
        // The save at the end of the previous case wrote to the same path, so the original bytes
        // are put back.
        zqtest::writeFile(path, stored);
        ASSERT_TRUE(load(path, copy));
        c.run(copy, other);
        // The memory holds what the device holds (its dump, a read-back).
        other.image = deviceImage;
        ASSERT_TRUE(save(copy));
        EXPECT_EQ(copy->holdsSettingsLiveState(), c.kept);
        if (c.kept)
            EXPECT_EQ(zqtest::readFile(path), stored);
        else
            EXPECT_NE(zqtest::readFile(path), stored);
    }
}

// While the carried live state waits for a device, the memory holds it: an
// edit is made on it, and what is saved and later sent is it with the edit,
// never the memory's defaults. A scene recalled meanwhile takes its place.
TEST_F(SceneSettingsTest, AnEditWhileTheCarriedLiveStateWaitsIsMadeOnIt)
{
    // Scene 1, the live state and the defaults are three different images, so a wrong choice
    // between them cannot pass unseen.
    const QByteArray scene1 = SceneMem::makeImage(6, 400);
    mem.image = scene1;
    ASSERT_TRUE(scenes->store(1, "Keep"));
    const QByteArray live = SceneMem::makeImage(5, 400);
    mem.image = live;
    ASSERT_TRUE(save(scenes));
    const QByteArray stored = zqtest::readFile(path);
    const QByteArray defaults = SceneMem::makeImage(9, 400);
    // One byte is raised by one, which makes the edited image differ from the live state it was
    // made on.
    QByteArray edited = live;
    edited[100] = static_cast<char>(edited[100] + 1);

    // The live state a saved file carries, read back into a fresh memory.
    const auto savedLive = [&](SceneMemory* memory) {
        EXPECT_TRUE(save(memory));
        SceneMem reader;
        reader.image = defaults;
        SetupData readerDoc(nullptr, static_cast<IZQMemAPI*>(&reader));
        load(path, readerDoc.sceneMemory());
        zqtest::writeFile(path, stored);
        return reader.recalls.empty() ? QByteArray() : reader.recalls.back().image;
    };

    // The saved member is the live state expected in the file, and sent is the image expected on
    // the device, empty when nothing may be sent.
    struct Case {
        const char* name;
        std::function<void(SceneMemory*, SceneMem&)> run;
        QByteArray saved, sent;
    };
    // In the second case the edit has to be kept when the port opens, since the dump then replaces
    // the image and clears the mark. The edited image is still what is sent and saved. In the
    // third case the recalled scene replaces the live state for the save, and nothing is sent.
    const std::vector<Case> cases = {
        {"edited, never ready",
         [&](SceneMemory*, SceneMem& m) {
             m.image = edited;
             m.changed = true;
         },
         edited, QByteArray()},
        {"edited, then the device's memory and the recall",
         [&](SceneMemory* c, SceneMem& m) {
             m.image = edited;
             m.changed = true;
             c->setDeviceReady(false);  // the port opens
             m.image = defaults;        // the device's dump
             m.changed = false;
             c->setDeviceReady(true);
         },
         edited, edited},
        {"scene 1 recalled, never ready",
         [&](SceneMemory* c, SceneMem&) { ASSERT_TRUE(c->recall(1)); }, scene1, QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneMem other;
        other.image = defaults;
        SetupData otherDoc(nullptr, static_cast<IZQMemAPI*>(&other));
        SceneMemory* copy = otherDoc.sceneMemory();
        copy->setDeviceReady(false);
        zqtest::writeFile(path, stored);
        ASSERT_TRUE(load(path, copy));
        // Loading must put the live state into the memory even with the device away, or an edit
        // would be made on the defaults.
        EXPECT_EQ(other.image, live) << "the memory does not show the carried live state";
        ASSERT_EQ(other.recalls.size(), 1u);
        EXPECT_EQ(other.recalls[0].mode, IZQMemAPI::SEND_NONE) << "sent before the device was ready";
        c.run(copy, other);
        QByteArray sent;
        // Recalls with SEND_NONE stayed inside the memory and do not count. Of those that were
        // sent, the last one is kept.
        for (const auto& r : other.recalls)
            if (r.mode != IZQMemAPI::SEND_NONE)
                sent = r.image;
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(savedLive(copy), c.saved);
    }
}

// Calls the section reader directly, without a scene memory, so the list, the record and the
// returned flags can be looked at as they are.
TEST(SettingSectionTest, SlotsOutsideTheListAreSkipped)
{
    zqtest::ensureApp();
    // The slots 30 and -2 and the current scene 40 all lie outside 0 to 21. The View sits inside
    // an element the reader does not know.
    const QByteArray section =
        "<Dev ID=\"0\"><SceneData><Scene No=\"30\" sz=\"3\">QUJD<MuteStatus/><FxInsPosStatus/><ChFxTypeStatus/>"
        "</Scene><Scene No=\"-2\" sz=\"3\">QUJD<MuteStatus/><FxInsPosStatus/><ChFxTypeStatus/></Scene>"
        "</SceneData><CurrentScene>40</CurrentScene><Unknown><View mode=\"1\"/></Unknown></Dev>";
    QXmlStreamReader reader(section);
    // Moves the reader onto the Dev element, where the section begins.
    reader.readNextStartElement();
    NS_SceneMemory::SceneList scenes = NS_SceneMemory::emptySceneList();
    SettingData record;
    const NS_SceneMemory::ReadResult read = NS_SceneMemory::readSettingSection(reader, scenes, record);
    // Bad numbers are skipped and do not fail the read. The current scene counts as not given, so
    // a caller does not move to slot 40.
    EXPECT_TRUE(read.ok);
    EXPECT_FALSE(read.hasCurrentScene);
    for (const NS_SceneMemory::SceneData& s : scenes)
        EXPECT_TRUE(s.isEmpty());
    EXPECT_EQ(record.viewMode, 3) << "a View inside an unknown element is not the record's";
}

}  // namespace
