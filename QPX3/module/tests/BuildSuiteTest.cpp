// Every module build from the stage, end to end: the host loads it, binds it
// to the real parameter memory on a simulated ZQ640 of the test's own
// (through the stand-in device service), and then a host edit reaches the
// device, a front-panel edit reaches the host as an edit, meters arrive,
// state goes through a preset file and back, and the editor draws.
#include "Builds.h"
#include "ServiceFixture.h"

#include "korvane/IKorvanePlugin.h"
#include "module/YQpx3EditorViewWrapper.h"
#include "module/YQpx3EffectWrapper.h"

#include "ComponentHandler.h"
#include "Module.h"
#include "PluginInstance.h"

#include "DevSimProcess.h"
#include "TrafficBudget.h"
#include "DeviceSession.h"

#include "NSWindow.h"
#include "ZQPresenter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>

using namespace Ostrel;
using namespace Ostrel::Qpx;
using namespace moduletest;

namespace {

constexpr uint16_t kChannel = 0;
// Round trips through the simulator under a loaded machine: generous, as
// only a failure waits this long.
constexpr int kWaitMs = 20000;

class BuildSuite : public ::testing::TestWithParam<Build> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dev.running()) << dev.output();
        ASSERT_TRUE(mem.ok()) << "staged MemAPI_ZQ640.bundle not usable";
        ASSERT_EQ(S_OK, mem.openLikeTheApplication()) << dev.text("log");
        ASSERT_TRUE(openingLanded()) << dev.text("log");
        currentService() = &service;
        std::string error;
        module = qpx3host::Module::load(stagedModule(GetParam().module), error);
        ASSERT_TRUE(module) << error;
        plugin = qpx3host::PluginInstance::create(*module, module->getClasses()[0], error);
        ASSERT_TRUE(plugin) << error;
        korvane = module->getClasses().empty() ? nullptr : queryPlugin();
        ASSERT_NE(nullptr, korvane);
        // As the extension's pane does: the real memory and the channel.
        ASSERT_EQ(0, korvane->SetMemAPI(mem.memory, kChannel, true));
        korvane->SetAvailable(1);
    }
    void TearDown() override
    {
        if (korvane) {
            korvane->SetMemAPI(nullptr, 0, false);
            korvane->release();
        }
        plugin.reset();
        module.reset();
        currentService() = nullptr;
        EXPECT_EQ(0, service.temps);
        if (mem.memory)
            mem.memory->ClosePort();
    }
    // The opening's all-data dump has landed, so that it cannot overwrite in
    // the memory what the plug-in writes later. Equal images prove nothing
    // (memory and device start with the same values): the device has sent
    // the dump, and the memory has heard a front-panel edit the device made
    // after it, outside the scene.
    bool openingLanded()
    {
        if (!devsim::waitUntil([&] { return std::atoi(dev.status()["dumps-sent"].c_str()) > 0; }, kWaitMs))
            return false;
        const uint32_t before = dev.get(SysLineOut4Level, 0);
        const uint32_t mark = before == 0 ? 1 : before - 1;
        if (!dev.ctl("set " + std::to_string(SysLineOut4Level) + " 0 " + std::to_string(mark)).ok)
            return false;
        return devsim::waitUntil([&] { return mem.get(SysLineOut4Level, 0) == mark; }, kWaitMs) &&
               mem.sceneHex() == dev.text("image scene");
    }
    IKorvanePlugin* queryPlugin()
    {
        void* obj = nullptr;
        if (plugin->getComponent()->queryInterface(IKorvanePlugin::iid, &obj) != resultOk)
            return nullptr;
        return static_cast<IKorvanePlugin*>(obj);
    }
    IEditController* controller() { return plugin->getController(); }
    // Runs the host's user-interface loop (the controller's timer) until cond.
    bool runUntil(const std::function<bool()>& cond)
    {
        return devsim::waitUntil(
            [&] {
                plugin->runEditor(0.02);
                return cond();
            },
            kWaitMs);
    }
    bool hostPerformed(ParamID id)
    {
        const auto& calls = plugin->getComponentHandler()->calls();
        return std::any_of(calls.begin(), calls.end(), [id](const auto& c) {
            return c.kind == qpx3host::ComponentHandler::Call::kPerform && c.id == id;
        });
    }
    // A normalized value far from the current one.
    double otherValue(ParamID id) { return controller()->getParamNormalized(id) > 0.5 ? 0.1 : 0.9; }
    void activate()
    {
        qpx3host::ProcessConfig config;
        config.sampleRate = 48000;
        config.maxSamplesPerBlock = 512;
        ASSERT_EQ(resultOk, plugin->setupProcessing(config));
        ASSERT_EQ(resultOk, plugin->setActive(true));
    }
    std::string artifact(const std::string& file)
    {
        const std::string dir = MODULE_ARTIFACTS;
        mkdir(dir.substr(0, dir.rfind('/')).c_str(), 0755);
        mkdir(dir.c_str(), 0755);
        return dir + "/" + file;
    }

    // The device's traffic settles after an action, the host's user
    // interface loop running meanwhile.
    ::testing::AssertionResult trafficSettles()
    {
        return devsim::trafficSettles(dev, 6000, [this](int ms) { plugin->runEditor(ms / 1000.0); });
    }

    devsim::DevSimProcess dev;
    devsim::StagedMemory mem;
    FakeService service;
    GetterModule getter;
    std::unique_ptr<qpx3host::Module> module;
    std::unique_ptr<qpx3host::PluginInstance> plugin;
    IKorvanePlugin* korvane = nullptr;
};

TEST_P(BuildSuite, HostEditReachesTheDeviceAndPanelEditReachesTheHost)
{
    const Build& b = GetParam();
    EXPECT_EQ(b.type, korvane->GetType());
    EXPECT_EQ(1, korvane->GetMode());
    activate();

    const uint32_t before = dev.get(b.editDevice, kChannel);
    controller()->setParamNormalized(b.editIndex, otherValue(b.editIndex));
    ASSERT_TRUE(devsim::waitUntil([&] { return dev.get(b.editDevice, kChannel) != before; }, kWaitMs)) << dev.text("log");
    EXPECT_TRUE(trafficSettles()) << "after a host edit";

    const uint32_t now = dev.get(b.editDevice, kChannel);
    const uint32_t panel = now > 3 ? now - 3 : now + 3;
    plugin->getComponentHandler()->clearCalls();
    ASSERT_TRUE(dev.ctl("set " + std::to_string(b.editDevice) + " " + std::to_string(kChannel) + " " +
                        std::to_string(panel))
                    .ok);
    EXPECT_TRUE(runUntil([&] { return hostPerformed(b.editIndex); })) << "the panel edit as a host edit";
    EXPECT_TRUE(trafficSettles()) << "after a front-panel edit";
    EXPECT_EQ(panel, mem.get(b.editDevice, kChannel));

    // Audio goes through and, with meters, the device's meters come out as
    // output parameters.
    bool metered = false;
    ASSERT_TRUE(devsim::waitUntil([&] {
        qpx3host::AudioBlock block = plugin->makeBlock(512);
        if (plugin->process(block) != resultOk)
            return false;
        for (const auto& change : plugin->lastOutputChanges())
            metered = metered || change.first >= kQpx3MeterIdBase;
        return metered || !b.meters;
    }, kWaitMs)) << "meters";
    EXPECT_EQ(b.meters, metered);
    plugin->setActive(false);
}

TEST_P(BuildSuite, StateGoesThroughAPresetFileAndBackToTheDevice)
{
    const Build& b = GetParam();
    const double saved = otherValue(b.editIndex);
    controller()->setParamNormalized(b.editIndex, saved);
    ASSERT_TRUE(devsim::waitUntil([&] { return mem.get(b.editDevice, kChannel) == dev.get(b.editDevice, kChannel); }, kWaitMs))
        << "memory " << mem.get(b.editDevice, kChannel) << ", device " << dev.get(b.editDevice, kChannel) << "\n"
        << dev.text("log");
    const uint32_t savedOnDevice = dev.get(b.editDevice, kChannel);
    EXPECT_TRUE(trafficSettles()) << "after a host edit";
    const double shown = controller()->getParamNormalized(b.editIndex);

    const std::string path = artifact(buildLabel(b) + ".qpxpreset");
    std::string error;
    ASSERT_TRUE(plugin->savePreset(path, nullptr, error)) << error;

    controller()->setParamNormalized(b.editIndex, otherValue(b.editIndex));
    ASSERT_TRUE(devsim::waitUntil([&] { return dev.get(b.editDevice, kChannel) != savedOnDevice; }, kWaitMs));

    ASSERT_TRUE(plugin->loadPreset(path, error)) << error;
    EXPECT_DOUBLE_EQ(shown, controller()->getParamNormalized(b.editIndex));
    EXPECT_TRUE(devsim::waitUntil([&] { return dev.get(b.editDevice, kChannel) == savedOnDevice; }, kWaitMs))
        << "the restored state is pushed to the interface";
    EXPECT_TRUE(trafficSettles()) << "after the preset load";
}

TEST_P(BuildSuite, EditorDrawsAndFindsOnlyDeviceParameters)
{
    const Build& b = GetParam();
    std::string error;
    ASSERT_TRUE(plugin->openEditor(error)) << error;
    ViewRect size{};
    plugin->getEditorView()->getSize(&size);
    ASSERT_GT(size.getWidth(), 100);
    ASSERT_GT(size.getHeight(), 100);

    NSWindow window(plugin->getWindow());
    plugin->runEditor(0.1);
    window.display();
    std::string why;
    EXPECT_TRUE(window.writePNG(artifact(buildLabel(b) + "-editor.png"), why)) << why;
    EXPECT_EQ(size.getWidth(), window.width());
    long opaque = 0;
    std::set<uint32_t> colours;
    for (int y = 0; y < window.height(); y += 3) {
        for (int x = 0; x < window.width(); x += 3) {
            const uint32_t p = window.pixel(x, y);
            opaque += (p >> 24) == 0xFF;
            colours.insert(p);
        }
    }
    const long samples = long((window.width() + 2) / 3) * ((window.height() + 2) / 3);
    EXPECT_GT(opaque, samples * 9 / 10) << "the editor's bitmaps from the bundle cover it";
    EXPECT_GT(colours.size(), 20u) << "a picture, not a plain fill";

    // The host's lookup under the mouse: the edited parameter is somewhere,
    // and nothing without a device id (meters, the strip's own bypass) is.
    void* obj = nullptr;
    ASSERT_EQ(resultOk, plugin->getEditorView()->queryInterface(IParameterFinder::iid, &obj));
    auto* finder = static_cast<IParameterFinder*>(obj);
    std::set<ParamID> found;
    for (int y = 0; y < size.getHeight(); y += 4) {
        for (int x = 0; x < size.getWidth(); x += 4) {
            ParamID id = 0;
            if (finder->findParameter(x, y, id) == resultOk)
                found.insert(id);
        }
    }
    finder->release();
    EXPECT_TRUE(found.count(b.editIndex)) << "found " << found.size() << " parameters";
    const int32 published = controller()->getParameterCount();
    std::set<ParamID> publishedIds;
    for (int32 i = 0; i < published; ++i) {
        ParameterInfo info{};
        controller()->getParameterInfo(i, info);
        publishedIds.insert(info.id);
    }
    for (ParamID id : found)
        EXPECT_TRUE(publishedIds.count(id)) << id << " is found but not a device parameter";
    plugin->closeEditor();
}

TEST_P(BuildSuite, SwitchingBusesKeepsTheDeviceBinding)
{
    const Build& b = GetParam();
    if (b.monoStereo != 2)
        GTEST_SKIP() << "fixed buses";
    SpeakerArrangement mono = SpeakerArr::kMono, stereo = SpeakerArr::kStereo;
    for (SpeakerArrangement arrangement : {mono, stereo, mono}) {
        SpeakerArrangement in = arrangement, out = arrangement;
        ASSERT_EQ(resultOk, plugin->getProcessor()->setBusArrangements(&in, 1, &out, 1));
        EXPECT_EQ(b.type, korvane->GetType()) << "a new storage of the build";
        EXPECT_EQ(1, korvane->GetMode());
        // The new storage writes to the memory and hears the panel.
        const uint32_t before = dev.get(b.editDevice, kChannel);
        controller()->setParamNormalized(b.editIndex, otherValue(b.editIndex));
        ASSERT_TRUE(devsim::waitUntil([&] { return dev.get(b.editDevice, kChannel) != before; }, kWaitMs))
            << "host edit after switching to " << arrangement;
        EXPECT_TRUE(trafficSettles()) << "after a host edit on new buses";
        const uint32_t now = dev.get(b.editDevice, kChannel);
        plugin->getComponentHandler()->clearCalls();
        ASSERT_TRUE(dev.ctl("set " + std::to_string(b.editDevice) + " 0 " + std::to_string(now > 3 ? now - 3 : now + 3))
                        .ok);
        EXPECT_TRUE(runUntil([&] { return hostPerformed(b.editIndex); })) << "panel edit after switching";
        EXPECT_TRUE(trafficSettles()) << "after a front-panel edit on new buses";
    }
}

// The framework's menus and text fields in a plug-in editor go through the
// window's presenter: here a queue of answers.
class ScriptedPresenterScope {
public:
    ScriptedPresenterScope() { ZQSetPresenter(&presenter); }
    ~ScriptedPresenterScope() { ZQSetPresenter(nullptr); }
    ZQScriptedPresenter presenter;
};

TEST_P(BuildSuite, ZoomMenuPickReachesTheEditor)
{
    const Build& b = GetParam();
    if (b.meters)
        GTEST_SKIP() << "no zoom menu";
    ScriptedPresenterScope scope;
    ZQScriptedPresenter& p = scope.presenter;
    std::string error;
    ASSERT_TRUE(plugin->openEditor(error)) << error;
    NSWindow window(plugin->getWindow());
    plugin->runEditor(0.05);
    // The zoom menu under the graph (434, 387)-(484, 402).
    const double x = 459, y = 394;
    p.menuPicks.push_back({2});
    window.click(x, y);
    plugin->runEditor(0.05);
    ASSERT_EQ(1u, p.shownMenus.size()) << "the menu pops up through the presenter";
    EXPECT_GT(p.shownMenus[0].size(), 2u);
    ASSERT_EQ(1u, p.shownMenuRects.size());
    // At the menu's place in the window (its own corner of the control).
    EXPECT_GE(p.shownMenuRects[0].origin.x, 434);
    EXPECT_LE(p.shownMenuRects[0].origin.x, 484);
    EXPECT_GE(p.shownMenuRects[0].origin.y, 387);
    EXPECT_LE(p.shownMenuRects[0].origin.y, 402);
    EXPECT_NE(2, p.shownSelected[0]);
    // The pick became the zoom: the next pop-up has it checked; a dismissed
    // pop-up changes nothing.
    window.click(x, y);
    plugin->runEditor(0.05);
    window.click(x, y);
    plugin->runEditor(0.05);
    ASSERT_EQ(3u, p.shownSelected.size());
    EXPECT_EQ(2, p.shownSelected[1]);
    EXPECT_EQ(2, p.shownSelected[2]);
    EXPECT_TRUE(p.menuPicks.empty());
    plugin->closeEditor();
}

TEST_P(BuildSuite, TypedValueReachesTheDevice)
{
    const Build& b = GetParam();
    if (!b.meters)
        GTEST_SKIP() << "no value text";
    ScriptedPresenterScope scope;
    ZQScriptedPresenter& p = scope.presenter;
    activate();
    std::string error;
    ASSERT_TRUE(plugin->openEditor(error)) << error;
    NSWindow window(plugin->getWindow());
    plugin->runEditor(0.05);
    // The attack's value text (109, 66), 25 wide, 11 high.
    const double x = 121, y = 71;
    // Escape leaves the value alone.
    const uint32_t before = dev.get(b.editDevice, kChannel);
    p.typing.push_back({"1", NSTextFieldDelegate::cancelOperation});
    // A double-click opens the field; a slow machine may see two clicks.
    for (int i = 0; i < 5 && p.fieldTexts.empty(); ++i) {
        window.click(x, y);
        window.click(x, y, 0, 0, 2);
        plugin->runEditor(0.05);
    }
    ASSERT_EQ(1u, p.fieldTexts.size()) << "the field opens through the presenter";
    EXPECT_FALSE(p.fieldTexts[0].empty()) << "with the value's text";
    EXPECT_EQ(nullptr, p.openField) << "and closes again";
    EXPECT_EQ(before, dev.get(b.editDevice, kChannel));
    EXPECT_FALSE(hostPerformed(b.editIndex));

    // Return takes the typed value: the host hears an edit, the device gets it.
    const std::string typed = p.fieldTexts[0].rfind("50", 0) == 0 ? "20" : "50";
    p.typing.push_back({typed, NSTextFieldDelegate::insertNewline});
    plugin->getComponentHandler()->clearCalls();
    for (int i = 0; i < 5 && p.fieldTexts.size() < 2; ++i) {
        window.click(x, y);
        window.click(x, y, 0, 0, 2);
        plugin->runEditor(0.05);
    }
    ASSERT_EQ(2u, p.fieldTexts.size());
    EXPECT_TRUE(runUntil([&] { return hostPerformed(b.editIndex); })) << "typed " << typed;
    EXPECT_TRUE(trafficSettles()) << "after the typed value";
    EXPECT_TRUE(devsim::waitUntil([&] { return dev.get(b.editDevice, kChannel) != before; }, kWaitMs));
    // The field shows the new value (on the parameter's own steps) when
    // opened again; a key typed into an open field (as a host's user does)
    // ends the entry at once.
    for (int i = 0; i < 5 && p.fieldTexts.size() < 3; ++i) {
        window.click(x, y);
        window.click(x, y, 0, 0, 2);
        plugin->runEditor(0.05);
    }
    ASSERT_EQ(3u, p.fieldTexts.size());
    ASSERT_NE(nullptr, p.openField);
    p.openField->text = "1";
    EXPECT_TRUE(p.openField->doCommand(NSTextFieldDelegate::cancelOperation));
    EXPECT_EQ(nullptr, p.openField);
    const double shown = std::strtod(p.fieldTexts[2].c_str(), nullptr), wanted = std::stod(typed);
    EXPECT_NEAR(wanted, shown, wanted * 0.05) << p.fieldTexts[2];
    // A field still open when the editor closes goes with it, untaken.
    for (int i = 0; i < 5 && p.fieldTexts.size() < 4; ++i) {
        window.click(x, y);
        window.click(x, y, 0, 0, 2);
        plugin->runEditor(0.05);
    }
    ASSERT_NE(nullptr, p.openField);
    p.openField->text = "1";
    const uint32_t typedValue = dev.get(b.editDevice, kChannel);
    plugin->closeEditor();
    EXPECT_EQ(nullptr, p.openField);
    EXPECT_EQ(typedValue, dev.get(b.editDevice, kChannel));
    plugin->setActive(false);
}

// The reverb type the device has reaches the reverb editor: a front-panel
// type change redraws the hall editor as the other type, and back.
TEST_P(BuildSuite, DeviceReverbTypeReachesTheEditor)
{
    const Build& b = GetParam();
    if (std::string(b.module) != "ZQ640-Aurel_HALL")
        GTEST_SKIP() << "the hall build stands for the reverbs";
    std::string error;
    ASSERT_TRUE(plugin->openEditor(error)) << error;
    NSWindow window(plugin->getWindow());
    // The type's names: the parameter box's title and the label at the
    // bottom left (the device also loads the new type's values, which
    // show elsewhere).
    auto picture = [&] {
        plugin->runEditor(0.05);
        window.display();
        std::vector<uint32_t> pixels;
        for (int y = 4; y < 25; ++y) {
            for (int x = 216; x < 510; ++x)
                pixels.push_back(window.pixel(x, y));
        }
        for (int y = 412; y < 442; ++y) {
            for (int x = 4; x < 200; ++x)
                pixels.push_back(window.pixel(x, y));
        }
        return pixels;
    };
    plugin->runEditor(0.1);
    const std::vector<uint32_t> hall = picture();
    const uint32_t other = dev.get(FxRevType, kChannel) == 1 ? 2 : 1;
    ASSERT_TRUE(dev.ctl("set " + std::to_string(FxRevType) + " " + std::to_string(kChannel) + " " +
                        std::to_string(other))
                    .ok);
    std::vector<uint32_t> shown;
    EXPECT_TRUE(runUntil([&] {
        shown = picture();
        return shown != hall;
    })) << "the type from the panel is drawn";
    EXPECT_TRUE(trafficSettles()) << "after the front-panel type change";
    std::string why;
    EXPECT_TRUE(window.writePNG(artifact("Aurel_HALL-device-type-" + std::to_string(other) + ".png"), why)) << why;
    ASSERT_TRUE(dev.ctl("set " + std::to_string(FxRevType) + " " + std::to_string(kChannel) + " 0").ok);
    EXPECT_TRUE(runUntil([&] { return picture() == hall; })) << "and the hall again";
    EXPECT_TRUE(trafficSettles()) << "after the front-panel type change back";
    plugin->closeEditor();
}

INSTANTIATE_TEST_SUITE_P(Builds, BuildSuite, ::testing::ValuesIn(kBuilds),
                         [](const auto& info) { return buildLabel(info.param); });

} // namespace
