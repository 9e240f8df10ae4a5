// Effect plug-ins hosted in panes: created through the host by class id,
// edits carried to the processor from the host's idle call, the editor
// template chosen by host and version, the state snapshot, and teardown in
// any order.
#include "PaneHostFixture.h"

#include "CustomPanePlugin.h"
#include "PaneClassIds.h"
#include "Text16.h"

#include "sdk/component/editcontroller.h"

#include <cstdlib>

namespace panetest {

class CustomPaneTest : public StavioFixture {
protected:
    void SetUp() override
    {
        StavioFixture::SetUp();
        const char* stage = std::getenv("ZQ640_TEST_STAGE_DIR");
        ASSERT_NE(stage, nullptr);
        // Must succeed before clear() runs: both log helpers call a function found in a loaded
        // module, and a failed assertion leaves SetUp here.
        ASSERT_TRUE(host->getModuleLoader().loadModule(std::string(stage) + "/PaneTest/PaneStripTest.bundle"));
        clear();
    }
    void TearDown() override
    {
        // The plug-in lets go of its hosted objects while the host still runs. A test that
        // released it itself sets the pointer to null, so it is not released twice.
        if (plugin)
            plugin->release();
        StavioFixture::TearDown();
    }
    // Takes the first loaded module that exports the name and gives null when none does.
    template <class F>
    F symbol(const char* name)
    {
        for (auto& m : host->getModuleLoader().getModules())
            if (void* s = m->getSymbol(name))
                return reinterpret_cast<F>(s);
        return nullptr;
    }
    std::string log() { return symbol<const char* (*)()>("PaneStrip_log")(); }
    void clear() { symbol<void (*)()>("PaneStrip_clear")(); }
    // The new plug-in starts with one reference, which this fixture owns. The first id is the
    // class that gets created, the second the class its presets carry.
    bool setup()
    {
        plugin = new CustomPaneQpxPlugin;
        return plugin->setupPlugin(FUID(kCustomPaneChannelStripMonoComponentId),
                                   FUID(kChannelStripMonoComponentId), host->context());
    }
    std::vector<std::string> processLines()
    {
        std::vector<std::string> out;
        const std::string l = log();
        // Cuts out the text from each "process" up to its line end. With the log "active\nprocess
        // n=0\n" the match is at 7 and the line end at 18, so 11 characters are taken. A last line
        // without a line end makes both positions npos, which ends the loop.
        for (size_t at = 0; (at = l.find("process", at)) != std::string::npos;) {
            const size_t end = l.find('\n', at);
            out.push_back(l.substr(at, end - at));
            at = end;
        }
        return out;
    }

    CustomPaneQpxPlugin* plugin = nullptr;
};

TEST_F(CustomPaneTest, SetupActivatesBeforeProcessingAndHandsTheStateOver)
{
    ASSERT_TRUE(setup());
    ASSERT_NE(plugin->getController(), nullptr);
    ASSERT_NE(plugin->getProcessor(), nullptr);
    const std::string l = log();
    const size_t active = l.find("active\n"), first = l.find("setup mode=2 block=64 rate=48000");
    EXPECT_NE(active, std::string::npos);
    EXPECT_LT(active, first);
    EXPECT_NE(l.find("controller state"), std::string::npos);
    // The value a fresh effect starts with, handed over with the state.
    EXPECT_DOUBLE_EQ(plugin->getController()->getParamNormalized(0), 0.5);

    // A new rate sets the processor up again, with mode and block size as before.
    plugin->setFs(96000);
    EXPECT_NE(log().find("setup mode=2 block=64 rate=96000"), std::string::npos);
}

TEST_F(CustomPaneTest, AnUncreatableClassIsRefused)
{
    plugin = new CustomPaneQpxPlugin;
    // The bundle is loaded, yet this class cannot be created from it, so setup fails and leaves
    // neither half of the effect behind.
    EXPECT_FALSE(plugin->setupPlugin(FUID(kCustomPaneRevHallComponentId), FUID(kRevHallComponentId),
                                     host->context()));
    EXPECT_EQ(plugin->getComponent(), nullptr);
    EXPECT_EQ(plugin->getController(), nullptr);
    // Without a component there is no state to take or give back, and both calls must say so.
    EXPECT_FALSE(plugin->storeState());
    EXPECT_FALSE(plugin->restoreState());
    host->pumpIdle();
    EXPECT_TRUE(processLines().empty());
}

TEST_F(CustomPaneTest, EditsReachTheProcessorAsOnePointPerParameterOnIdle)
{
    ASSERT_TRUE(setup());
    // The hosted controller reports its edits to the pane's handler.
    auto* ctrl = static_cast<Qpx::EditController*>(plugin->getController());
    Qpx::IComponentHandler* handler = ctrl->getComponentHandler();
    ASSERT_NE(handler, nullptr);
    clear();
    host->pumpIdle();
    // An idle call processes even when no edit waits; the line then has no parameter entries.
    EXPECT_EQ(processLines(), std::vector<std::string>{"process n=0"});

    clear();
    // Three edits of parameter 0 collapse into the last, so 0.1, 0.6, 0.9 arrive as the single
    // entry 0=0.90@0.
    for (double v : {0.1, 0.6, 0.9})
        EXPECT_EQ(handler->performEdit(0, v), resultOk);
    handler->performEdit(1, 0.3);
    EXPECT_TRUE(processLines().empty()) << "nothing before the idle call";
    host->pumpIdle();
    EXPECT_EQ(processLines(), std::vector<std::string>{"process n=0 0=0.90@0 1=0.30@0"});
    // The meter's two output points: only the last reaches the controller.
    EXPECT_DOUBLE_EQ(ctrl->getParamNormalized(100), 0.9);

    // The queue is empty again after delivery.
    clear();
    host->pumpIdle();
    EXPECT_EQ(processLines(), std::vector<std::string>{"process n=0"});
}

TEST_F(CustomPaneTest, SnapshotRestoresTheState)
{
    ASSERT_TRUE(setup());
    Qpx::IComponentHandler* handler = static_cast<Qpx::EditController*>(plugin->getController())->getComponentHandler();
    EXPECT_FALSE(plugin->restoreState()) << "no snapshot yet";
    handler->performEdit(0, 0.2);
    host->pumpIdle();
    ASSERT_TRUE(plugin->storeState());
    handler->performEdit(0, 0.7);
    host->pumpIdle();
    // Parameter 100 is the processor's report, so this proves that 0.7 got there before the
    // restore.
    EXPECT_DOUBLE_EQ(plugin->getController()->getParamNormalized(100), 0.7);
    ASSERT_TRUE(plugin->restoreState());
    // The controller has the old value at once; the processor's report follows with the next idle
    // call.
    EXPECT_DOUBLE_EQ(plugin->getController()->getParamNormalized(0), 0.2);
    host->pumpIdle();
    EXPECT_DOUBLE_EQ(plugin->getController()->getParamNormalized(100), 0.2);
    EXPECT_TRUE(plugin->restoreState()) << "the snapshot stays for further resets";
}

TEST_F(CustomPaneTest, TeardownInAnyOrderLeavesNothingDangling)
{
    ASSERT_TRUE(setup());
    auto* ctrl = static_cast<Qpx::EditController*>(plugin->getController());
    // The pane's host controller builds the hosted editor and keeps the pane.
    IPtr<CustomPanePluginEditController> pane(new CustomPanePluginEditController(plugin, host->context()), false);
    // Filled with a reference that the caller must release or hand to an IPtr built with false.
    FUnknown* view = nullptr;
    // The host's preset browser, kept by its view past the pane.
    ASSERT_EQ(pane->createView("presets", nullptr, &view), resultOk);
    IPtr<FUnknown> presets(view, false);
    EXPECT_EQ(pane->createView("other", nullptr, &view), resultFalse);
    ASSERT_EQ(pane->createView("editor", nullptr, &view), resultOk);
    ASSERT_NE(view, nullptr);
    // A non-null start value shows that a failed lookup clears the pointer.
    IParameter* p = reinterpret_cast<IParameter*>(1);
    EXPECT_EQ(pane->getParameter("x", &p), resultFalse);
    EXPECT_EQ(p, nullptr);

    // A handler kept past the pane (as a controller might) stays harmless.
    Qpx::IComponentHandler* handler = ctrl->getComponentHandler();
    // The getter lends the handler without a reference, so one is taken here before the plug-in
    // can go.
    handler->addRef();
    plugin->release();  // the pane still holds it
    plugin = nullptr;
    clear();
    EXPECT_EQ(handler->performEdit(0, 0.4), resultOk);
    host->pumpIdle();
    EXPECT_NE(log().find("process n=0 0=0.40@0"), std::string::npos);
    // Goes before the pane, so that the next line drops the last reference to it.
    view->release();
    pane = nullptr;  // the last reference to the pane: the plug-in goes
    EXPECT_NE(log().find("inactive"), std::string::npos);
    clear();
    // The handler still accepts the edit, but no processor is left to receive it.
    EXPECT_EQ(handler->performEdit(0, 0.8), resultOk);
    host->pumpIdle();
    EXPECT_TRUE(processLines().empty());
    handler->release();
    host->pumpIdle();
}

TEST(CustomPaneTemplates, ByHostAndVersion)
{
    // The version is the number after the last blank, so "Stavio Lumo 6.0.2" counts as 6.0. The
    // limit depends on the host: Calvero 5.0 gets the newer template, while Stavio 5.1 does not
    // yet and 5.5 does.
    struct Case {
        const char* name;
        const char* version;
        const char* expected;
    } cases[] = {
        {"Calvero", "Calvero 4.3", kEditorTemplate},
        {"Calvero", "Calvero 5.0", kEditorTemplate55},
        {"Stavio", "Version 5.1", kEditorTemplate},
        {"Stavio", "Version 5.5", kEditorTemplate55},
        {"Stavio", "Stavio Lumo 6.0.2", kEditorTemplate55},
        {"Calvero", "7", kEditorTemplate},  // no blank: version 0
        {"Stavio", " 6.0", nullptr},        // the last blank comes first
    };
    for (const Case& c : cases) {
        const char* t = CustomPaneQpxPlugin::templateNameFor(c16(u16(c.name)), c16(u16(c.version)));
        if (c.expected)
            EXPECT_STREQ(t, c.expected) << c.name << " " << c.version;
        else
            EXPECT_EQ(t, nullptr) << c.name << " " << c.version;
    }
    // A missing name or version gives no template, not the default one.
    EXPECT_EQ(CustomPaneQpxPlugin::templateNameFor(nullptr, c16(u16("Version 6.0"))), nullptr);
    EXPECT_EQ(CustomPaneQpxPlugin::templateNameFor(c16(u16("Stavio")), nullptr), nullptr);
}

} // namespace panetest
