// A strip on the real stack: the document binds the staged library from the
// application's plug-ins folder, the library talks to a simulated ZQ640 of
// the test's own. A fader drag reaches the device's memory; a front-panel
// edit on the device moves the fader and its number.
#include "AreaManager.h"
#include "DoDevaz.h"
#include "FaderController.h"
#include "StagedDocumentTest.h"
#include "TextSliderController.h"
#include "ItemIds.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace {

class StripEndToEnd : public StagedDocumentTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(bindDocument());
        open();
    }

    // What the page manager does once the port is granted; returns when the
    // device's all-data dump has arrived.
    void open()
    {
        IModelService* service = doc->modelService();
        ASSERT_EQ(doc->memApi()->OpenPort(), S_OK) << dev.text("log");
        NS_AreaManager::sendOpenCommands(service);
        service->StartMeter();
        metersStarted = true;
        ASSERT_TRUE(dumpSent()) << dev.text("log");
    }
    // Drags the fader's knob by dy pixels (up is negative).
    static void drag(FaderController* fader, int dy)
    {
        const QPoint grab(fader->width() / 2, fader->knobPosition() + 4);
        zqtest::mousePress(fader, grab);
        for (int step = 1; step <= 3; ++step)
            zqtest::mouseMove(fader, grab + QPoint(0, dy * step / 3));
        zqtest::mouseRelease(fader, grab + QPoint(0, dy));
    }
};

TEST_F(StripEndToEnd, FaderDragReachesTheDeviceAndTheFrontPanelMovesTheFader)
{
    ASSERT_EQ(dev.ctl("set " + std::to_string(ChSendMixBus1Level) + " 2 30").ok, true);
    ASSERT_TRUE(devsim::waitUntil([&] { return libraryValue(ChSendMixBus1Level, 2) == 30; }));
    page = std::make_unique<QWidget>();
    auto* strip = new DoDevaz(page.get(), 2, doc.get());
    strip->setGeometry(0, 0, 51, 497);
    FaderController* fader = strip->fader();
    ASSERT_TRUE(zqtest::waitOnGui([&] { return fader->getValue() == 30; })) << "the strip shows the device's level";

    drag(fader, -40);
    const int dragged = fader->getValue();
    EXPECT_GT(dragged, 30);
    // The drag is over once its writes have landed; the budget counts from there.
    EXPECT_TRUE(devsim::waitUntil([&] { return dev.get(ChSendMixBus1Level, 2) == static_cast<uint32_t>(dragged); }))
        << "device has " << dev.get(ChSendMixBus1Level, 2) << ", the fader " << dragged;
    EXPECT_TRUE(trafficSettles()) << "after the drag";

    ASSERT_EQ(dev.ctl("set " + std::to_string(ChSendMixBus1Level) + " 2 77").ok, true);
    EXPECT_TRUE(trafficSettles()) << "after the front-panel change";
    EXPECT_TRUE(zqtest::waitOnGui([&] { return fader->getValue() == 77 && strip->levelField()->getValue() == 77; }))
        << "fader " << fader->getValue();
    EXPECT_EQ(fader->knobPosition(), fader->positionFromValue(77));

    // On another mix the strip edits that mix's level on the device.
    ASSERT_EQ(dev.ctl("set " + std::to_string(ChSendMixBus3Level) + " 2 60").ok, true);
    doc->setOutputChannel(2);
    EXPECT_TRUE(trafficSettles()) << "after choosing mix 3";
    ASSERT_TRUE(zqtest::waitOnGui([&] { return fader->prmId() == ChSendMixBus3Level && fader->getValue() == 60; }));
    drag(fader, 20);
    const int mix3 = fader->getValue();
    EXPECT_LT(mix3, 60);
    EXPECT_TRUE(devsim::waitUntil([&] { return dev.get(ChSendMixBus3Level, 2) == static_cast<uint32_t>(mix3); }));
    EXPECT_TRUE(trafficSettles()) << "after the drag on mix 3";
    EXPECT_EQ(dev.get(ChSendMixBus1Level, 2), 77u) << "mix 1 untouched";
}

}  // namespace
