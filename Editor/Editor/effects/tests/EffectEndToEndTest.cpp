// The channel-strip effect on the real stack: a strip's effect buttons on a
// page over the staged library and a simulated ZQ640 of the test's own. The
// on button assigns a DSP unit on the device; the edit button opens a window
// hosting the editor library of the fx folder, bound to that unit at the
// device's sample rate; the effect removed at the device closes the window.
#include "ComboBoxController.h"
#include "EffectStackFixture.h"
#include "DevSimProcess.h"
#include "DoDevaz.h"
#include "EffectManager.h"
#include "EffectModule.h"
#include "EffectWindow.h"
#include "MySettings.h"
#include "PluginManager.h"
#include "SetupData.h"
#include "TestApp.h"
#include "ToggleButtonController.h"
#include "ItemIds.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace {

constexpr int kStrip = 3;

class EffectEndToEnd : public EffectStackTest {};

TEST_F(EffectEndToEnd, TheStripsButtonsAssignAnEffectAndOpenItsEditor)
{
    DoDevaz* strip = showStrip(kStrip);
    EffectModule* module = strip->effectModule();
    ASSERT_TRUE(switchEffectOn(strip, kStrip));
    EXPECT_TRUE(trafficSettles()) << "after the on button";
    const uint32_t unit = dev.get(ChFxInsPrePatch, kStrip) - 1;
    ASSERT_TRUE(zqtest::waitOnGui([&] { return module->editButton()->isEnabled(); }));

    module->editButton()->setOn(true);
    EXPECT_TRUE(trafficSettles()) << "after the edit button";
    EffectWindow* window = doc->effectManager()->chEffectWindow(kStrip);
    ASSERT_NE(window, nullptr);
    QWidget* editor = window->findChild<QWidget*>("ZQTestEditor");
    ASSERT_NE(editor, nullptr) << "no editor library in " << EffectWindow::fxFolder(QCoreApplication::applicationDirPath()).toStdString();
    EXPECT_EQ(editor->property("ch").toUInt(), unit);
    unsigned int rate = 0;
    ASSERT_EQ(doc->modelService()->GetSampleRate(&rate), S_OK);
    EXPECT_EQ(editor->property("fs").toUInt(), rate);
    EXPECT_EQ(window->chCombo()->count(), 1);

    // The effect goes at the device: the window closes, the button follows.
    ASSERT_TRUE(dev.ctl("set " + std::to_string(ChFxInsPrePatch) + " " + std::to_string(kStrip) + " 0").ok);
    EXPECT_TRUE(trafficSettles()) << "after the effect went at the device";
    EXPECT_TRUE(zqtest::waitOnGui([&] { return doc->effectManager()->chEffectWindow(kStrip) == nullptr; }));
    EXPECT_TRUE(zqtest::waitOnGui([&] { return !module->editButton()->isOn() && !module->onOffButton()->isOn(); }));
}

}  // namespace
