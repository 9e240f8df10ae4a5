// Scenes on the real stack: the document binds the staged library, which
// talks to a simulated ZQ640 of the test's own. A scene stored, the mix
// changed from the application and from the front panel, the scene
// recalled: the device, the library and a strip on screen agree on the
// stored mix again. A scene file carries the library's real image.
#include "AreaManager.h"
#include "DoDevaz.h"
#include "FaderController.h"
#include "SceneMemory.h"
#include "StagedDocumentTest.h"
#include "ItemIds.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QWidget>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace {

// ChSendMixBus1Pan: signed

class SceneEndToEnd : public StagedDocumentTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(bindDocument());
        scenes = doc->sceneMemory();
        ASSERT_NE(scenes, nullptr);
        IModelService* service = doc->modelService();
        ASSERT_EQ(doc->memApi()->OpenPort(), S_OK) << dev.text("log");
        NS_AreaManager::sendOpenCommands(service);
        ASSERT_TRUE(dumpSent()) << dev.text("log");
    }
    // Device and library hold `value`.
    bool agree(uint16_t id, uint16_t ch, uint32_t value)
    {
        return zqtest::waitOnGui([&] { return dev.get(id, ch) == value && libraryValue(id, ch) == value; });
    }

    SceneMemory* scenes = nullptr;
};

TEST_F(SceneEndToEnd, StoreChangeTheMixRecallAndEverythingAgreesAgain)
{
    ASSERT_TRUE(dev.ctl("set " + std::to_string(ChSendMixBus1Level) + " 2 30").ok);
    ASSERT_TRUE(dev.ctl("set " + std::to_string(ChSendMixBus1Pan) + " 5 3").ok);
    ASSERT_TRUE(agree(ChSendMixBus1Level, 2, 30));
    ASSERT_TRUE(agree(ChSendMixBus1Pan, 5, 3));
    page = std::make_unique<QWidget>();
    auto* strip = new DoDevaz(page.get(), 2, doc.get());
    strip->setGeometry(0, 0, 51, 497);
    ASSERT_TRUE(zqtest::waitOnGui([&] { return strip->fader()->getValue() == 30; }));

    ASSERT_TRUE(scenes->store(1, "Thirty"));
    EXPECT_TRUE(trafficSettles()) << "after the store";
    EXPECT_TRUE(devsim::waitUntil([&] { return !dev.status()["stored-scenes"].empty(); }))
        << "the device was asked to store";
    EXPECT_EQ(scenes->getSceneName(1), "Thirty");
    EXPECT_GT(scenes->scene(1).size(), 1000u) << "the library's real image";

    // The mix changes: from the application and from the front panel.
    doc->memApi()->SetPrm(ChSendMixBus1Level, 2, 90, 0, 0, true);
    ASSERT_TRUE(agree(ChSendMixBus1Level, 2, 90));
    EXPECT_TRUE(trafficSettles()) << "after the edit";
    ASSERT_TRUE(dev.ctl("set " + std::to_string(ChSendMixBus1Pan) + " 5 -7").ok);
    ASSERT_TRUE(agree(ChSendMixBus1Pan, 5, static_cast<uint32_t>(-7)));
    EXPECT_TRUE(trafficSettles()) << "after the front-panel change";
    ASSERT_TRUE(zqtest::waitOnGui([&] { return strip->fader()->getValue() == 90; }));

    const int loaded = count("dumps-loaded");
    ASSERT_TRUE(scenes->recall(1));
    EXPECT_TRUE(devsim::waitUntil([&] { return count("dumps-loaded") > loaded; })) << dev.text("log");
    EXPECT_TRUE(trafficSettles()) << "after the recall";
    EXPECT_TRUE(agree(ChSendMixBus1Level, 2, 30)) << "device " << dev.get(ChSendMixBus1Level, 2) << ", library "
                                          << libraryValue(ChSendMixBus1Level, 2);
    EXPECT_TRUE(agree(ChSendMixBus1Pan, 5, 3)) << "device " << dev.get(ChSendMixBus1Pan, 5);
    EXPECT_TRUE(zqtest::waitOnGui([&] { return strip->fader()->getValue() == 30; })) << "the strip follows";
}

TEST_F(SceneEndToEnd, AScenesFileCarriesTheLibrarysImageToAnotherRun)
{
    ASSERT_TRUE(dev.ctl("set " + std::to_string(ChSendMixBus1Level) + " 7 55").ok);
    ASSERT_TRUE(agree(ChSendMixBus1Level, 7, 55));
    ASSERT_TRUE(scenes->store(3, "Fifty-five"));
    QTemporaryDir dir;
    const QString path = dir.filePath("run.ZQ640");
    QString error;
    ASSERT_TRUE(scenes->writeSceneFile(path, &error)) << error.toStdString();

    doc->memApi()->SetPrm(ChSendMixBus1Level, 7, 12, 0, 0, true);
    ASSERT_TRUE(agree(ChSendMixBus1Level, 7, 12));
    scenes->initializeUserScene();

    // Opening recalls the file's current data: the mix of when it was saved.
    ASSERT_TRUE(scenes->openSceneFile(nullptr, path, false));
    EXPECT_TRUE(trafficSettles()) << "after opening the file";
    EXPECT_EQ(scenes->getSceneName(3), "Fifty-five");
    EXPECT_TRUE(agree(ChSendMixBus1Level, 7, 55));
    EXPECT_FALSE(scenes->isDirty());
}

}  // namespace
