// The scene memory: slot names, editable slots, store with the modified
// rule, recall (slot 0 resetting the strips' effect status, a refused image
// putting the shell's status back), initialising, import through the
// pending list, recalls waiting for the device, and the working folder.
#include "SceneTestSupport.h"

#include "MySettings.h"
#include "TestApp.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <functional>

namespace {

using zqtest::SceneMem;
using zqtest::SceneTest;
using NS_SceneMemory::kSceneCount;

// The fixture's untouched memory is the baseline for the other tests here: slot 0 is filled when
// the memory is created, and slots 1 up to kSceneCount - 1 start out empty.
TEST_F(SceneTest, AFreshMemoryHoldsTheInitialDataAndNothingElse)
{
    EXPECT_EQ(scenes->getSceneName(0), "Initial Data");
    // This holds only because nothing has changed the fake's image since the scene memory took its
    // copy.
    EXPECT_EQ(scenes->scene(0).data, mem.image) << "the memory's state at its creation";
    for (int n = 1; n < kSceneCount; ++n) {
        EXPECT_EQ(scenes->getSceneName(n), "---") << n;
        EXPECT_TRUE(scenes->isEmpty(n, false)) << n;
    }
    // The range runs one past both ends on purpose. Slot 0 is not editable although it holds data,
    // and the other slots are not editable because they are still empty.
    for (int n = -1; n <= kSceneCount; ++n)
        EXPECT_FALSE(scenes->isEditable(n)) << n;
    // Slot 0 is filled, so the search for a free slot gives 1, which is also the number a fresh
    // memory starts on.
    EXPECT_EQ(scenes->getEmptySceneNumber(false), 1);
    EXPECT_EQ(scenes->currentSceneNumber, 1);
    EXPECT_TRUE(scenes->currentFileName.isEmpty());

    // Two sources feed the modified state, the scene memory's own flag and the parameter memory's
    // changed state. Either one is enough, so a test that expects a clean state needs both to be
    // off.
    EXPECT_FALSE(scenes->isDirty());
    mem.changed = true;
    EXPECT_TRUE(scenes->isDirty()) << "the parameter memory's changes count";
}

TEST_F(SceneTest, NamesOutsideTheSlotsAreEmpty)
{
    // Slots run from 0 to 21, so -1 and 22 are the nearest bad numbers on either side. The default
    // name is made from the number alone and does not depend on what the slot holds.
    const struct {
        int n;
        const char* name;
        const char* defaultName;
    } cases[] = {{-1, "", ""}, {0, "Initial Data", "Scene 0"}, {1, "---", "Scene 1"},
                 {20, "---", "Scene 20"}, {21, "---", "Scene 21"}, {22, "", ""}, {1000, "", ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(scenes->getSceneName(c.n), c.name) << c.n;
        // The import list has no initial scene, so its slot 0 reads as an empty slot while the
        // memory's own slot 0 is named.
        EXPECT_EQ(scenes->getSceneNameFromImportSourceScene(c.n), c.n == 0 ? "---" : c.name) << c.n;
        EXPECT_EQ(SceneMemory::getDefaultSceneName(c.n), c.defaultName) << c.n;
        // The second argument picks the import list. Bad numbers count as empty too, so a caller
        // cannot take "not empty" as the only range check it skips.
        EXPECT_TRUE(scenes->isEmpty(c.n, true)) << c.n;
    }
    // Renaming a slot that does not exist has to be ignored, not written outside the list.
    scenes->setSceneName(-1, "x");
    scenes->setSceneName(22, "x");
    EXPECT_EQ(scenes->getSceneName(-1), "");
}

TEST_F(SceneTest, StoreKeepsTheImageAndTheStatusAndAsksTheDeviceToStore)
{
    // The status and the image are both set before the store, because the slot keeps a copy of
    // what is live at that moment.
    setStatus(1);
    mem.image = SceneMem::makeImage(3, 400);
    ASSERT_TRUE(scenes->store(3, "Vocals"));

    const SceneMemory::SceneData& s = scenes->scene(3);
    EXPECT_EQ(s.number, 3);
    EXPECT_EQ(s.name, "Vocals");
    EXPECT_EQ(s.data, mem.image);
    // A stored scene carries -1 in these three fields; the store does not take them from the live
    // state.
    EXPECT_EQ(s.io, -1);
    EXPECT_EQ(s.doDevazPatch, -1);
    EXPECT_EQ(s.extFx, -1);
    EXPECT_EQ(s.muteStatus, mutes());
    EXPECT_EQ(s.muteChCount, 30);
    EXPECT_EQ(s.muteMixCount, 4);
    EXPECT_EQ(s.fxInsPosStatus, insPos());
    EXPECT_EQ(s.chFxTypeStatus, fxTypes());
    EXPECT_EQ(s.fxInsPosCount, 28);
    EXPECT_EQ(s.chFxTypeCount, 28);
    // Store moves the current number to the slot it wrote, while recall leaves it to the caller.
    // Tests that store several scenes therefore set the number again afterwards.
    EXPECT_EQ(scenes->currentSceneNumber, 3);
    EXPECT_EQ(mem.storeCommands(), 1);
    EXPECT_TRUE(scenes->isEditable(3));
    EXPECT_TRUE(scenes->isDirty());
}

TEST_F(SceneTest, StoreFollowsTheModifiedRule)
{
    // The first store fills an empty slot, which is a change, so the flag is cleared to let the
    // next store be judged by itself.
    ASSERT_TRUE(scenes->store(3, "Band"));
    scenes->clearDirtyFlag();

    // The same name and image: not a change, whatever the status says.
    setStatus(1);
    ASSERT_TRUE(scenes->store(3, "Band"));
    EXPECT_FALSE(scenes->isDirty());

    // Renaming is not a change either.
    scenes->setSceneName(3, "Renamed");
    EXPECT_FALSE(scenes->isDirty());

    const struct {
        const char* what;
        QString name;
        QByteArray image;
    } changes[] = {{"name", "Other", mem.image}, {"image", "Renamed", SceneMem::makeImage(9, 300)}};
    for (const auto& c : changes) {
        // Without this the flag left by the previous row would make the next one pass.
        scenes->clearDirtyFlag();
        mem.image = c.image;
        ASSERT_TRUE(scenes->store(3, c.name));
        EXPECT_TRUE(scenes->isDirty()) << c.what;
    }

    // An empty name is a name: the slot is stored and editable.
    ASSERT_TRUE(scenes->store(4, ""));
    EXPECT_EQ(scenes->getSceneName(4), "");
    EXPECT_FALSE(scenes->isEmpty(4, false));
    EXPECT_TRUE(scenes->isEditable(4));
}

TEST_F(SceneTest, StoreRefusesBadSlotsAndAMissingImage)
{
    // The counter is read first and compared at the end, so that neither a bad slot nor the
    // missing image may lead to a store command.
    const int commands = mem.storeCommands();
    for (int n : {-1, 22, 99}) {
        EXPECT_FALSE(scenes->store(n, "x")) << n;
        EXPECT_EQ(scenes->currentSceneNumber, 1) << n;
    }
    // With no image to take, the store has to give up before it touches the slot, sends the
    // command or sets the flag. Otherwise the device would be told to store something the editor
    // does not have.
    mem.failTake = true;
    EXPECT_FALSE(scenes->store(2, "x"));
    EXPECT_TRUE(scenes->isEmpty(2, false));
    EXPECT_EQ(mem.storeCommands(), commands);
    EXPECT_FALSE(scenes->isDirty());
}

TEST_F(SceneTest, RecallOfSlotZeroResetsEveryStripsEffectStatus)
{
    // A status is set first so that the zeros expected below are the work of the recall.
    setStatus(1);
    // A spy counts only what is emitted after it was made, so both stand before the recall.
    QSignalSpy types(doc.get(), &SetupData::chFxTypeChanged);
    QSignalSpy recalled(scenes, &SceneMemory::sceneRecall);
    ASSERT_TRUE(scenes->recall(0, true));

    EXPECT_EQ(insPos(), QByteArray(28, 0));
    EXPECT_EQ(fxTypes(), QByteArray(28, 0));
    EXPECT_EQ(types.count(), 28) << "every strip hears it";
    ASSERT_EQ(mem.recalls.size(), 1u);
    EXPECT_EQ(mem.recalls[0].image, scenes->scene(0).data);
    EXPECT_EQ(mem.recalls[0].mode, IZQMemAPI::SEND_STORE) << "sent to the device and stored there";
    EXPECT_EQ(recalled.count(), 1);
    EXPECT_EQ(scenes->currentSceneNumber, 1) << "the caller moves the number";
}

TEST_F(SceneTest, RecallBringsBackTheSceneAndItsStatus)
{
    // Mute/solo takes the recalled mutes over afterwards; what the scene
    // handed it is looked at here.
    QObject::disconnect(scenes, &SceneMemory::sceneRecall, doc->muteSolo(), &MuteSolo::slotSceneRecall);
    setStatus(1);
    // These are copies of the live status, taken before setStatus(0) replaces it. They are what
    // slot 5 must bring back.
    const QByteArray storedMutes = mutes(), storedPos = insPos(), storedTypes = fxTypes();
    ASSERT_TRUE(scenes->store(5, "Live"));
    setStatus(0);
    // If the two statuses were alike, the comparisons after the recall would pass without anything
    // being restored.
    ASSERT_NE(insPos(), storedPos);

    ASSERT_TRUE(scenes->recall(5));
    EXPECT_EQ(insPos(), storedPos);
    EXPECT_EQ(fxTypes(), storedTypes);
    EXPECT_EQ(mutes(), storedMutes);
    ASSERT_EQ(mem.recalls.size(), 1u);
    EXPECT_EQ(mem.recalls[0].image, scenes->scene(5).data);
}

TEST_F(SceneTest, RecallRefusesEmptyAndBadSlotsWithoutSending)
{
    QSignalSpy recalled(scenes, &SceneMemory::sceneRecall);
    // -1 and 22 lie outside the list, while 2 and 21 are real slots that are still empty. Both
    // kinds are refused before the parameter memory is asked.
    for (int n : {-1, 2, 21, 22})
        EXPECT_FALSE(scenes->recall(n)) << n;
    EXPECT_TRUE(mem.recalls.empty());
    EXPECT_EQ(recalled.count(), 0);
}

TEST_F(SceneTest, ARecallTheMemoryRefusesFailsAndPutsTheStatusBack)
{
    setStatus(1);
    ASSERT_TRUE(scenes->store(5, "Live"));
    // The live status now differs from the one in slot 5, so a status left over from the failed
    // recall would show.
    setStatus(0);
    const QByteArray before[] = {mutes(), insPos(), fxTypes()};
    QSignalSpy recalled(scenes, &SceneMemory::sceneRecall);

    // The fake notes the request and then refuses it, which is why one recall is recorded although
    // recall returns false. The signal must stay silent, since its listeners would act on a scene
    // that was never loaded.
    mem.refuseRecall = true;
    EXPECT_FALSE(scenes->recall(5));
    EXPECT_EQ(mem.recalls.size(), 1u) << "the memory was asked";
    EXPECT_EQ(recalled.count(), 0);
    EXPECT_EQ(mutes(), before[0]);
    EXPECT_EQ(insPos(), before[1]);
    EXPECT_EQ(fxTypes(), before[2]);
}

TEST_F(SceneTest, ARecallWhileTheDeviceCannotTakeItWaitsForIt)
{
    ASSERT_TRUE(scenes->store(3, "Three"));
    ASSERT_TRUE(scenes->store(5, "Five"));
    QSignalSpy recalled(scenes, &SceneMemory::sceneRecall);
    // From here a recall goes into the parameter memory with SEND_NONE and its slot number is
    // remembered until the device is ready.
    scenes->setDeviceReady(false);

    // Taken into the memory, nothing sent; a later recall replaces the
    // waiting one.
    EXPECT_TRUE(scenes->recall(3));
    EXPECT_TRUE(scenes->recall(5));
    EXPECT_FALSE(scenes->recall(7)) << "an empty slot is still refused";
    ASSERT_EQ(mem.recalls.size(), 2u);
    for (const auto& r : mem.recalls)
        EXPECT_EQ(r.mode, IZQMemAPI::SEND_NONE) << "sent while the device cannot take it";
    EXPECT_EQ(mem.image, scenes->scene(5).data) << "what is shown meanwhile";
    EXPECT_EQ(recalled.count(), 2);
    // Slot 3 was replaced by slot 5, and the refused recall of slot 7 did not disturb the one that
    // waits.
    EXPECT_EQ(scenes->waitingRecall(), 5);

    // Getting ready sends the waiting scene as a third recall, now with SEND_STORE. The signal is
    // emitted again for it, so two announcements become three.
    EXPECT_TRUE(scenes->setDeviceReady(true));
    ASSERT_EQ(mem.recalls.size(), 3u) << "only the last one goes";
    EXPECT_EQ(mem.recalls[2].image, scenes->scene(5).data);
    EXPECT_EQ(mem.recalls[2].mode, IZQMemAPI::SEND_STORE);
    EXPECT_EQ(recalled.count(), 3);
    EXPECT_EQ(scenes->waitingRecall(), -1);
    // With nothing waiting the call still reports success and sends nothing, so it may be
    // repeated.
    EXPECT_TRUE(scenes->setDeviceReady(true)) << "nothing waits any more";
    EXPECT_EQ(mem.recalls.size(), 3u);
}

// What the person changes on a waiting scene is the scene the device gets:
// kept from the memory before the device's memory replaces it (the port
// opened, writes lost), whether or not they changed anything.
TEST_F(SceneTest, AWaitingRecallGoesWithWhatThePersonChangedOnIt)
{
    ASSERT_TRUE(scenes->store(3, "Three"));
    // The edited image, the device's image and the stored scene all differ, so the image of the
    // last recall tells which of them was sent.
    const QByteArray edited = SceneMem::makeImage(8, 300);
    const QByteArray device = SceneMem::makeImage(9, 300);
    // Each row names the call that comes just before the device's memory arrives. In the "port
    // opened" rows the device is already not ready, so setDeviceReady(false) must do its work even
    // when the state does not change.
    const struct {
        const char* name;
        std::function<void(SceneMemory*)> beforeTheDump;
        bool changed;
    } cases[] = {
        {"port opened", [](SceneMemory* m) { m->setDeviceReady(false); }, true},
        {"writes lost", [](SceneMemory* m) { m->noteWritesLost(); }, true},
        {"nothing changed", [](SceneMemory* m) { m->setDeviceReady(false); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mem.recalls.clear();
        scenes->setDeviceReady(false);
        ASSERT_TRUE(scenes->recall(3));
        ASSERT_EQ(mem.image, scenes->scene(3).data);
        // An edit is both a new image and the changed mark.
        if (c.changed) {
            mem.image = edited;
            mem.changed = true;
        }
        // This is the last moment the edit can be read, because the next two lines overwrite the
        // image and clear the mark as a dump would.
        c.beforeTheDump(scenes);
        mem.image = device;
        mem.changed = false;
        ASSERT_TRUE(scenes->setDeviceReady(true));
        // The first recall was the one taken in while waiting, the second is the one sent to the
        // device.
        ASSERT_EQ(mem.recalls.size(), 2u);
        EXPECT_EQ(mem.recalls[1].mode, IZQMemAPI::SEND_STORE);
        EXPECT_EQ(mem.recalls[1].image, c.changed ? edited : scenes->scene(3).data);
        EXPECT_EQ(scenes->scene(3).data, SceneMem::makeImage(0, 300)) << "the stored scene is not changed";
    }
}

TEST_F(SceneTest, AWaitingRecallOfAnEmptiedSlotIsDroppedAndARefusedOneSaysSo)
{
    ASSERT_TRUE(scenes->store(4, "Four"));
    scenes->setDeviceReady(false);
    ASSERT_TRUE(scenes->recall(4));
    // Slot 4 is emptied while its recall still waits. Getting ready then drops it and reports
    // success, and the only recall on record is the earlier one with SEND_NONE.
    scenes->initializeUserScene();
    EXPECT_TRUE(scenes->setDeviceReady(true));
    ASSERT_EQ(mem.recalls.size(), 1u) << "the memory took it while it waited";
    EXPECT_EQ(mem.recalls[0].mode, IZQMemAPI::SEND_NONE) << "nothing sent";

    mem.recalls.clear();
    ASSERT_TRUE(scenes->store(4, "Four"));
    scenes->setDeviceReady(false);
    ASSERT_TRUE(scenes->recall(4));
    // The refusal is switched on only after the waiting recall was accepted, so it strikes when
    // the scene is sent. The two records are the accepted one and the refused one.
    mem.refuseRecall = true;
    EXPECT_FALSE(scenes->setDeviceReady(true));
    EXPECT_EQ(mem.recalls.size(), 2u);
    EXPECT_EQ(scenes->waitingRecall(), -1) << "tried once";

    // Refused by the memory at once: nothing waits.
    mem.recalls.clear();
    // The fake is still refusing here, so this time the recall fails at its first step.
    scenes->setDeviceReady(false);
    EXPECT_FALSE(scenes->recall(4));
    EXPECT_EQ(mem.recalls.size(), 1u);
    EXPECT_EQ(scenes->waitingRecall(), -1);
}

TEST_F(SceneTest, InitializingEmptiesTheUserScenesAndMarksAChange)
{
    EXPECT_TRUE(scenes->store(7, "A"));
    EXPECT_TRUE(scenes->store(21, "current"));
    // The store into slot 21 moved the number there. It is set back to a slot that is about to be
    // emptied, to show that initialising leaves the number alone.
    scenes->currentSceneNumber = 7;
    scenes->clearDirtyFlag();
    scenes->initializeUserScene();
    for (int n = 1; n <= 20; ++n)
        EXPECT_TRUE(scenes->isEmpty(n, false)) << n;
    EXPECT_FALSE(scenes->isEmpty(21, false)) << "the current scene stays";
    EXPECT_FALSE(scenes->isEmpty(0, false));
    EXPECT_EQ(scenes->currentSceneNumber, 7);
    EXPECT_TRUE(scenes->isDirty());

    // Nothing to clear: no change. A name alone counts.
    scenes->clearDirtyFlag();
    scenes->initializeUserScene();
    EXPECT_FALSE(scenes->isDirty());
    // A rename does not set the flag, so the change seen after the next call comes from
    // initialising, which found a name to reset.
    scenes->setSceneName(12, "named");
    scenes->initializeUserScene();
    EXPECT_TRUE(scenes->isDirty());
    EXPECT_EQ(scenes->getSceneName(12), "---");
}

TEST_F(SceneTest, WithEveryUserSlotFilledNoneIsEmpty)
{
    for (int n = 1; n <= 20; ++n) {
        // The lowest free slot is expected each time: before slot n is stored, slots 1 to n - 1
        // are filled.
        EXPECT_EQ(scenes->getEmptySceneNumber(), n);
        ASSERT_TRUE(scenes->store(n, QString::number(n)));
    }
    // Slot 21 is empty here and still not offered, because the search covers the user slots 1 to
    // 20 only.
    scenes->clearScene(false, 21, 21);
    EXPECT_EQ(scenes->getEmptySceneNumber(true), -1);
    EXPECT_FALSE(scenes->emptySceneExists(false));
    scenes->clearScene(false, 9, 9);
    EXPECT_EQ(scenes->getEmptySceneNumber(), 9);

    // Bad ranges change nothing.
    for (auto range : {std::pair<int, int>{-1, 3}, {3, 22}, {5, 4}})
        scenes->clearScene(false, range.first, range.second);
    // Two of the ranges include slot 3, so a bad range is refused as a whole and not cut down to
    // its valid part.
    EXPECT_FALSE(scenes->isEmpty(3, false));
}

// Puts scenes into the import list the way a file does.
class ImportTest : public SceneTest {
protected:
    void SetUp() override
    {
        // The base fixture has to be set up first, since the steps below use its scene memory and
        // its fake.
        SceneTest::SetUp();
        // Scenes 1..6 from "a file": stored, then moved to the import list
        // through a saved file.
        for (int n = 1; n <= 6; ++n) {
            mem.image = SceneMem::makeImage(n, 100 + n);
            ASSERT_TRUE(scenes->store(n, QString("File %1").arg(n)));
        }
        scenes->clearScene(false, 3, 3);  // an empty scene in the file
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath("import.ZQ640");
        ASSERT_TRUE(scenes->writeSceneFile(path, nullptr));
        // The last argument sends the file to the import list and leaves the memory's own scenes
        // as they are.
        ASSERT_TRUE(scenes->openSceneFile(nullptr, path, true));
        // The file's scenes are still in the memory's own slots as well. They are removed so that
        // only the three user scenes stored next can be a target with old content.
        scenes->initializeUserScene();
        for (int n : {4, 7, 8}) {
            mem.image = SceneMem::makeImage(50 + n, 80);
            ASSERT_TRUE(scenes->store(n, QString("User %1").arg(n)));
        }
        // The stores left the number at 8. With 4, a test can choose whether the current scene is
        // a target. The flag and the recalls are cleared next, so that tests see only their own
        // effects.
        scenes->currentSceneNumber = 4;
        scenes->clearDirtyFlag();
        mem.recalls.clear();
    }

    // The folder is deleted together with this object, so the file lasts as long as the test.
    QTemporaryDir dir;
};

TEST_F(ImportTest, PendingCopiesTakeEffectTogetherAndALaterOneWins)
{
    EXPECT_EQ(scenes->getSceneNameFromImportSourceScene(2), "File 2");
    // Slot 7 is given source 2 and then source 5. Only the last pairing counts, so after the
    // import slots 7 and 9 both hold "File 5".
    scenes->copyImportSourceSceneToTemporaryScene(2, 7);
    scenes->copyImportSourceSceneToTemporaryScene(5, 7);
    scenes->copyImportSourceSceneToTemporaryScene(5, 9);
    EXPECT_EQ(scenes->getSceneName(7), "User 7") << "nothing changes before import";

    EXPECT_FALSE(scenes->import()) << "the current scene is not among the targets";
    EXPECT_TRUE(mem.recalls.empty());
    EXPECT_EQ(scenes->getSceneName(7), "File 5");
    EXPECT_EQ(scenes->scene(7).data, scenes->scene(9).data);
    // The scene takes the number of its target; keeping the source's 5 would leave two slots with
    // the same wrong number.
    EXPECT_EQ(scenes->scene(7).number, 7);
    EXPECT_EQ(scenes->scene(9).number, 9);
    EXPECT_TRUE(scenes->isDirty());
    for (int n = 0; n < kSceneCount; ++n)
        EXPECT_TRUE(scenes->isEmpty(n, true)) << "the import list is emptied: " << n;
    EXPECT_FALSE(scenes->hasPendingImport(7));
}

TEST_F(ImportTest, AnEmptySourceEmptiesItsTarget)
{
    // Source 3 was cleared before the file was written, and slot 8 holds "User 8". Copying an
    // empty scene is a real copy and not a skipped one.
    scenes->copyImportSourceSceneToTemporaryScene(3, 8);
    scenes->import();
    EXPECT_TRUE(scenes->isEmpty(8, false));
    EXPECT_EQ(scenes->getSceneName(8), "---");
}

TEST_F(ImportTest, ImportingIntoTheCurrentSceneRecallsIt)
{
    // The answer is true only when the parameter memory has changes and a copy pends for the
    // current slot. Each condition is taken away once here.
    mem.changed = true;
    EXPECT_FALSE(scenes->isCurrentSceneDirtyForImport()) << "nothing pends for scene 4 yet";
    scenes->copyImportSourceSceneToTemporaryScene(6, 4);
    EXPECT_TRUE(scenes->isCurrentSceneDirtyForImport());
    mem.changed = false;
    EXPECT_FALSE(scenes->isCurrentSceneDirtyForImport());

    // True means that the current scene was a target and was recalled. The copy comes before the
    // recall, so the image recalled is the imported one.
    EXPECT_TRUE(scenes->import());
    ASSERT_EQ(mem.recalls.size(), 1u);
    EXPECT_EQ(mem.recalls[0].image, scenes->scene(4).data);
    EXPECT_EQ(scenes->getSceneName(4), "File 6");
    EXPECT_EQ(scenes->currentSceneNumber, 4);
}

TEST_F(ImportTest, ClearingTheImportChangesNoScene)
{
    QVector<QString> before;
    for (int n = 0; n < kSceneCount; ++n)
        before.append(scenes->getSceneName(n));
    // Slot 4 is current, so a copy still pending after clearImport would make import return true
    // and recall it.
    scenes->copyImportSourceSceneToTemporaryScene(1, 4);
    scenes->copyImportSourceSceneToTemporaryScene(2, 8);
    scenes->clearImport();
    EXPECT_FALSE(scenes->import());
    for (int n = 0; n < kSceneCount; ++n)
        EXPECT_EQ(scenes->getSceneName(n), before[n]) << n;
    for (int n = 0; n < kSceneCount; ++n)
        EXPECT_TRUE(scenes->isEmpty(n, true)) << n;
    EXPECT_FALSE(scenes->isDirty());
}

TEST_F(ImportTest, SlotsOutsideTheListsAreRefused)
{
    // The first two pairs have a bad source and a good target. The others have a good source, and
    // show that slots 0 and 21 are no import targets although they exist.
    const std::pair<int, int> bad[] = {{-1, 4}, {22, 4}, {1, -1}, {1, 0}, {1, 21}, {1, 22}};
    for (const auto& b : bad) {
        scenes->copyImportSourceSceneToTemporaryScene(b.first, b.second);
        EXPECT_FALSE(scenes->hasPendingImport(b.second)) << b.first << " -> " << b.second;
    }
    EXPECT_FALSE(scenes->import());
    EXPECT_EQ(scenes->getSceneName(0), "Initial Data");
    EXPECT_EQ(scenes->getSceneName(4), "User 4");
}

TEST_F(SceneTest, TheWorkingFolderFallsBackToTheDocuments)
{
    // The key is removed at the start and at the end, since a stored setting would otherwise reach
    // other tests.
    MySettings().remove(NS_MySettings::KEY_WORKING_FOLDER);
    const QString documents = MySettings::getPersonalFolder();
    EXPECT_EQ(scenes->getWorkingDirectry(), documents);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A file path goes in and its folder is what is kept; the file itself need not exist.
    scenes->setWorkingDirectry(dir.filePath("some.ZQ640"));
    EXPECT_EQ(scenes->getWorkingDirectry(), QDir(dir.path()).absolutePath());

    scenes->setWorkingDirectry(QString());
    EXPECT_EQ(scenes->getWorkingDirectry(), QDir(dir.path()).absolutePath()) << "an empty path changes nothing";

    // The setting still names the folder, so its existence has to be checked when it is read and
    // not only when it is set.
    dir.remove();
    EXPECT_EQ(scenes->getWorkingDirectry(), documents) << "a deleted folder";
    MySettings().setValue(NS_MySettings::KEY_WORKING_FOLDER, "relative/folder");
    EXPECT_EQ(scenes->getWorkingDirectry(), documents);
    MySettings().remove(NS_MySettings::KEY_WORKING_FOLDER);
}

}  // namespace
