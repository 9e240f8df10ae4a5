// The hardware-setup window: page selection, sub-controllers, the device
// menu, titles and the window state the project keeps.
#include "HWSetupFixture.h"

#include "DeviceInfo.h"
#include "PaneClassIds.h"

#include <algorithm>
#include <functional>
#include "PageValues.h"
#include "ServiceClasses.h"
#include "Text16.h"

namespace hwtest {
namespace {

// Looks the value up afresh at each call, because closing the window rebuilds the page values and
// a pointer kept from before would be stale. Gives null while there are no page values.
IValue* pageValue(KorvaneXJComponent* c, const char* name)
{
    return c->getPageValues() ? c->getPageValues()->getValue(name) : nullptr;
}

// The page is held twice, as a number in pageSelect and as one on/off value for each page. A
// change on either side must move the other, with exactly one page value on.
TEST_F(HWSetupTest, PageSelectAndItsTagsFollowEachOther)
{
    startReady();
    KorvaneXJComponent* c = component();
    pageValue(c, "pageSelect3")->setInt(1, true);
    EXPECT_EQ(pageValue(c, "pageSelect")->getInt(), 3);
    EXPECT_EQ(c->getTabToOpen(), kFirstPageTag + 3);
    pageValue(c, "pageSelect")->setInt(1, true);
    for (int32 k = 0; k < kPageCount; ++k)
        EXPECT_EQ(pageValue(c, ("pageSelect" + std::to_string(k)).c_str())->getInt(), k == 1 ? 1 : 0) << k;
}

// A valid name is "hardware" and one digit that names an existing controller. "hardware1" is well
// formed but has no controller behind it, and "hardware/" tries the character just before '0'.
TEST_F(HWSetupTest, SubControllersByOneDigitOnly)
{
    startReady();
    KorvaneXJComponent* c = component();
    // The table below relies on this count: with a second controller "hardware1" would be found.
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
        // The pointer starts as null, so a refused name must leave it null and an accepted one
        // must fill it.
        EXPECT_EQ(out != nullptr, k.result == resultOk) << k.name;
    }
    EXPECT_EQ(c->testCondition("showSettings"), resultOk);
    EXPECT_EQ(c->testCondition("showEverything"), resultFalse);
}

// Follows the page through open, hide and open again: the first opening shows page 0, page 4 is
// chosen, and the second opening must return to page 4.
TEST_F(HWSetupTest, DeviceMenuOpensTheWindowOnTheLastTab)
{
    startReady();
    const auto menu = host->getDeviceService().menu();
    // The blank at the end is part of the entry's name, and the module registers the device class
    // under the same text.
    ASSERT_NE(std::find(menu.begin(), menu.end(), "Audio Hardware Setup "), menu.end());
    KorvaneXJComponent* c = component();
    EXPECT_EQ(c->getTabToOpen(), kFirstPageTag);
    ASSERT_TRUE(host->getDeviceService().openMenuEntry("Audio Hardware Setup "));
    ASSERT_TRUE(c->isWindowOpen());
    char8 name[256] = {};
    device()->GetDeviceName(name, sizeof name);
    EXPECT_EQ(utf8Of(c->getWindow()->getTitle()), std::string(name) + " Hardware Setup");
    EXPECT_EQ(pageValue(c, "pageSelect")->getInt(), 0);

    pageValue(c, "pageSelect4")->setInt(1, true);
    char8 setup[260] = {};
    int32 tab = 0;
    // With the window open the call returns 1 and fills in the device name and the tag of the
    // current page.
    EXPECT_EQ(c->GetHWSetupInfo(setup, sizeof setup, &tab), 1);
    EXPECT_STREQ(setup, name);
    EXPECT_EQ(tab, kFirstPageTag + 4);

    c->HideWindow();
    // A hidden window reports an empty name and tab 0, although the page itself is remembered for
    // the next opening.
    EXPECT_EQ(c->GetHWSetupInfo(setup, sizeof setup, &tab), 0);
    EXPECT_STREQ(setup, "");
    EXPECT_EQ(tab, 0);
    ASSERT_TRUE(host->getDeviceService().openMenuEntry("Audio Hardware Setup "));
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
    // The lambda calls itself for nested controls, which it can do only through a named
    // std::function.
    std::function<void(const std::vector<stavio::FormControl>&)> walk = [&](const auto& controls) {
        for (const stavio::FormControl& f : controls) {
            // A control whose name found no value is left out, so a name missing from the list
            // below can also mean a broken binding.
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
    // Closing goes back to page 0, whereas hiding the window keeps the chosen page.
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
    // Forgets the requests made at start, so that the one waited for below can only come from the
    // change of type.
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

// A plug-in context that hands out itself as the host classes (counting the
// references it gave) or, without them, nothing.
class CountingContext final : public IHostClasses {
public:
    // The count starts at 0 and not at 1: it shows only the references others hold, so 0 means
    // that all were given back.
    explicit CountingContext(bool hasClasses) : hasClasses(hasClasses) {}
    ResultCode createHostObject(const TUID, void** obj) override
    {
        *obj = nullptr;
        return resultFalse;
    }
    ResultCode queryInterface(const TUID _iid, void** obj) override
    {
        // Only the host classes are answered for, so a plug-in that asks the context for another
        // interface is refused.
        if (hasClasses && FUID(_iid) == IHostClasses::iid) {
            addRef();
            *obj = static_cast<IHostClasses*>(this);
            return resultOk;
        }
        *obj = nullptr;
        return noInterface;
    }
    uint32 addRef() override { return uint32(++refs); }
    // Never deletes, since the context lives on the test's stack.
    uint32 release() override { return uint32(--refs); }
    int refs = 0;

private:
    bool hasClasses;
};

// The device-menu class and the detector keep the context's host classes
// from initialize to terminate (or their end), one reference at a time.
TEST(HostClassesHeld, FromInitializeToTerminate)
{
    struct Case {
        const char* name;
        FUnknown* (*create)(void*);
    };
    const Case kCases[] = {
        {"device", KorvaneDevice::newInstance},
        {"detector", HWRemoteZVMdetect::createInstance},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The new object comes with one reference and queryInterface adds another. Releasing the
        // first leaves the plugin pointer as the only owner, so the release at the end of the loop
        // destroys the object.
        FUnknown* made = c.create(nullptr);
        void* obj = nullptr;
        ASSERT_EQ(made->queryInterface(IPluginBase::iid, &obj), resultOk);
        made->release();
        auto* plugin = static_cast<IPluginBase*>(obj);
        CountingContext context(true), none(false);

        // Both a missing context and one without host classes are refused, before anything is
        // held.
        EXPECT_EQ(plugin->initialize(nullptr), resultFalse);
        EXPECT_EQ(plugin->initialize(&none), resultFalse);
        EXPECT_EQ(plugin->initialize(&context), resultOk);
        EXPECT_EQ(context.refs, 1);
        EXPECT_EQ(plugin->initialize(&context), resultOk);
        EXPECT_EQ(context.refs, 1);  // the one held before given up
        EXPECT_EQ(plugin->initialize(&none), resultFalse);
        EXPECT_EQ(context.refs, 1);  // a refused context keeps the held one
        EXPECT_EQ(plugin->terminate(), resultOk);
        EXPECT_EQ(context.refs, 0);
        // A second terminate has nothing to give up and still succeeds.
        EXPECT_EQ(plugin->terminate(), resultOk);

        // Initializing works again after terminate. This time the object is released without
        // terminate, so its destructor has to return the reference.
        EXPECT_EQ(plugin->initialize(&context), resultOk);
        plugin->release();
        EXPECT_EQ(context.refs, 0);  // given up at the end
    }
}

} // namespace
} // namespace hwtest
