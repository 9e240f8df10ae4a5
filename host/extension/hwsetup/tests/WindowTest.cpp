// The hardware-setup window: page selection, sub-controllers, the device
// menu, titles and the window state the project keeps.
#include "HWSetupFixture.h"

#include "DeviceInfo.h"
#include "PaneClassIds.h"

#include <algorithm>
#include <functional>
#include "PageValues.h"
#include "Text16.h"

namespace hwtest {
namespace {

IValue* pageValue(KorvaneXJComponent* c, const char* name)
{
    return c->getPageValues() ? c->getPageValues()->getValue(name) : nullptr;
}

TEST_F(HWSetupTest, PageSelectAndItsTagsFollowEachOther)
{
    startReady();
    KorvaneXJComponent* c = component();
    pageValue(c, "pageSelect3")->setInt(1, true);
    EXPECT_EQ(pageValue(c, "pageSelect")->getInt(), 3);
    EXPECT_EQ(c->getTabToOpen(), 2004);
    pageValue(c, "pageSelect")->setInt(1, true);
    for (int32 k = 0; k < 5; ++k)
        EXPECT_EQ(pageValue(c, ("pageSelect" + std::to_string(k)).c_str())->getInt(), k == 1 ? 1 : 0) << k;
}

TEST_F(HWSetupTest, SubControllersByOneDigitOnly)
{
    startReady();
    KorvaneXJComponent* c = component();
    ASSERT_EQ(c->countHardwareControllers(), 1u);
    struct Case {
        const char* name;
        ResultCode result;
    } cases[] = {
        {"hardware0", resultOk}, {"hardware1", resultFalse},  {"hardware", resultFalse},
        {"hardwareX", resultFalse}, {"hardware00", resultFalse}, {"hardware/", resultFalse},
        {"phones", resultFalse},
    };
    for (const Case& k : cases) {
        IPlugController* out = nullptr;
        EXPECT_EQ(c->lookupSubController(k.name, &out), k.result) << k.name;
        EXPECT_EQ(out != nullptr, k.result == resultOk) << k.name;
    }
    EXPECT_EQ(c->testCondition("showSettings"), resultOk);
    EXPECT_EQ(c->testCondition("showEverything"), resultFalse);
}

TEST_F(HWSetupTest, DeviceMenuOpensTheWindowOnTheLastTab)
{
    startReady();
    const auto menu = host->deviceMenu();
    ASSERT_NE(std::find(menu.begin(), menu.end(), "Audio Hardware Setup "), menu.end());
    KorvaneXJComponent* c = component();
    EXPECT_EQ(c->getTabToOpen(), 2001);
    ASSERT_TRUE(host->openDeviceMenuEntry("Audio Hardware Setup "));
    ASSERT_TRUE(c->isWindowOpen());
    char8 name[256] = {};
    device()->GetDeviceName(name, sizeof name);
    EXPECT_EQ(utf8Of(c->getWindow()->getTitle()), std::string(name) + " Hardware Setup");
    EXPECT_EQ(pageValue(c, "pageSelect")->getInt(), 0);

    pageValue(c, "pageSelect4")->setInt(1, true);
    char8 setup[260] = {};
    int32 tab = 0;
    EXPECT_EQ(c->GetHWSetupInfo(setup, sizeof setup, &tab), 1);
    EXPECT_STREQ(setup, name);
    EXPECT_EQ(tab, 2005);

    c->HideWindow();
    EXPECT_EQ(c->GetHWSetupInfo(setup, sizeof setup, &tab), 0);
    EXPECT_STREQ(setup, "");
    EXPECT_EQ(tab, 0);
    ASSERT_TRUE(host->openDeviceMenuEntry("Audio Hardware Setup "));
    EXPECT_EQ(pageValue(c, "pageSelect")->getInt(), 4);
}

TEST_F(HWSetupTest, TheWindowShowsThePagesOfTheDescription)
{
    startReady();
    KorvaneXJComponent* c = component();
    c->openHWSetup();
    ASSERT_TRUE(c->isWindowOpen());
    auto* w = dynamic_cast<stavio::Window*>(c->getWindow());
    ASSERT_NE(w, nullptr);
    std::vector<std::string> bound;
    std::function<void(const std::vector<stavio::FormControl>&)> walk = [&](const auto& controls) {
        for (const stavio::FormControl& f : controls) {
            if (f.value)
                bound.push_back(f.valueName);
            walk(f.children);
        }
    };
    walk(w->getForm());
    for (const char* name : {"pageSelect", "phonesSource0", "reverbMatrix", "eButton", "reverbTime", "lineOut7_8",
                             "spdif_B_Out", "masterLevel", "knobControl4", "hpf", "optical_B"})
        EXPECT_NE(std::find(bound.begin(), bound.end(), name), bound.end()) << name;

    // Closing rebuilds the page values; a closed window leaves nothing to
    // report.
    c->CloseWindow();
    EXPECT_FALSE(c->isWindowOpen());
    EXPECT_EQ(pageValue(c, "pageSelect")->getInt(), 0);
    EXPECT_NE(value("reverbMatrix"), nullptr);
}

TEST_F(HWSetupTest, EditButtonAsksTheHostForTheReverbPlugIn)
{
    startReady();
    // The page got a reverb plug-in for the device's type from the host's
    // factory when it was made (and again with the defaults).
    ASSERT_FALSE(reverbRequests().empty());
    EXPECT_NE(page()->getAurelXPlugin(), nullptr);
    reverbRequests().clear();
    choose("reverbType", 2);
    ASSERT_TRUE(idleUntil([&] { return !reverbRequests().empty(); }));
    EXPECT_EQ(reverbRequests().back(), FUID(kCustomPaneRevPlateComponentId));
    // The staged module's editor opens in a host window.
    choose("eButton", 1);
    EXPECT_EQ(value("eButton")->getInt(), 1);
    EXPECT_TRUE(page()->isEditorOpen());
    choose("eButton", 0);
    EXPECT_FALSE(page()->isEditorOpen());
}

} // namespace
} // namespace hwtest
