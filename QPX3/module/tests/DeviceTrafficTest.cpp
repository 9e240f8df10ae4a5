// The stereo channel strip as a host runs it, bound through the device
// service to a simulated interface of the test's own: edits and preset
// loads leave plug-in and device holding the same values, and the traffic to
// the device comes to rest.
#include "Module.h"
#include "PluginInstance.h"

#include "DevSimProcess.h"
#include "TrafficBudget.h"

#include "ItemIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <cstring>
#include <limits>
#include <vector>
#include <cstdlib>
#include <memory>
#include <string>

using namespace Ostrel;

namespace {

constexpr Qpx::ParamID kDrive = 0;
constexpr Qpx::ParamID kAttack = 1;
constexpr Qpx::ParamID kRatio = 3;
constexpr Qpx::ParamID kMorph = 20;

std::string staged(const std::string& path)
{
    const char* stage = std::getenv("ZQ640_STAGE_DIR");
    return std::string(stage ? stage : "stage") + "/" + path;
}

class StripOnDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dev.running()) << dev.output();
        std::string error;
        service = qpx3host::Module::load(staged("bin/ZQ640-DeviceService.bundle"), error);
        ASSERT_TRUE(service) << error;
        module = qpx3host::Module::load(staged("QPX3/ZQ640-DoDevaz_s.bundle"), error);
        ASSERT_TRUE(module) << error;
        open();
    }
    void TearDown() override
    {
        plugin.reset();
        module.reset();
        service.reset();
    }
    void open()
    {
        plugin.reset();
        std::string error;
        plugin = qpx3host::PluginInstance::create(*module, module->getClasses()[0], error);
        ASSERT_TRUE(plugin) << error;
        ASSERT_TRUE(plugin->getController());
    }
    // What a host does for an automation point.
    void edit(Qpx::ParamID id, double value) { plugin->getController()->setParamNormalized(id, value); }
    double value(Qpx::ParamID id) { return plugin->getController()->getParamNormalized(id); }
    uint32_t plain(Qpx::ParamID id)
    {
        return uint32_t(std::lround(plugin->getController()->normalizedParamToPlain(id, value(id))));
    }
    // Runs the user-interface thread for a second, then on while the
    // device's writes come to rest: an item written again and again (a tug
    // of war) fails, as does traffic that never rests.
    ::testing::AssertionResult settles()
    {
        plugin->runEditor(1.0);
        return devsim::trafficSettles(dev, 60000, [this](int ms) { plugin->runEditor(ms / 1000.0); });
    }
    ::testing::AssertionResult deviceHolds(Qpx::ParamID id, uint16_t item)
    {
        const uint32_t want = plain(id);
        if (devsim::waitUntil([&] { return dev.get(item, 0) == want; }, 3000))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "plug-in " << want << ", device " << dev.get(item, 0);
    }

    devsim::DevSimProcess dev;
    std::unique_ptr<qpx3host::Module> service;
    std::unique_ptr<qpx3host::Module> module;
    std::unique_ptr<qpx3host::PluginInstance> plugin;
};

// Focus Blend away from 0 recomputes the strip in the plug-in and in the
// device; an edit made on top of it must not start a tug of war between
// the morphed value and the edited one.
TEST_F(StripOnDevice, EditsWithFocusBlendAwayFromZeroSettle)
{
    struct Case {
        double morph;  // 30 and 45 on the dial
        double attack;
    };
    const Case cases[] = {{0.25, 0.5}, {0.375, 0.8}};
    std::string error;
    ASSERT_TRUE(plugin->openEditor(error)) << error;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.morph);
        edit(kMorph, c.morph);
        edit(kAttack, c.attack);
        EXPECT_TRUE(settles());
        EXPECT_FLOAT_EQ(float(c.attack), float(value(kAttack)));
        EXPECT_TRUE(deviceHolds(kAttack, FxCompAttack));
        EXPECT_TRUE(deviceHolds(kMorph, FxMorphValue));
    }
    plugin->closeEditor();
}

TEST_F(StripOnDevice, PresetLoadWithTheEditorOpenSettles)
{
    const std::string path = dev.folder() + "/blend.qpxpreset";
    std::string error;
    edit(kMorph, 0.375);
    edit(kAttack, 0.7);
    edit(kRatio, 0.2);
    ASSERT_TRUE(settles());
    ASSERT_TRUE(plugin->savePreset(path, nullptr, error)) << error;

    open();
    ASSERT_TRUE(plugin->openEditor(error)) << error;
    ASSERT_TRUE(plugin->loadPreset(path, error)) << error;
    EXPECT_TRUE(settles());
    EXPECT_FLOAT_EQ(0.7f, float(value(kAttack)));
    for (auto [id, item] : {std::pair<Qpx::ParamID, uint16_t>{kAttack, FxCompAttack}, {kRatio, FxCompRatio},
                            {kMorph, FxMorphValue}})
        EXPECT_TRUE(deviceHolds(id, item)) << "parameter " << id;
    plugin->closeEditor();
}

// The controller's parameter objects follow the loaded state, so an edit
// back to the value held before the load is an edit like any other.
TEST_F(StripOnDevice, EditBackToThePreLoadValueReachesTheDevice)
{
    const std::string path = dev.folder() + "/other.qpxpreset";
    std::string error;
    const double before = value(kAttack);
    edit(kAttack, before < 0.5 ? 0.9 : 0.1);
    ASSERT_TRUE(plugin->savePreset(path, nullptr, error)) << error;
    edit(kAttack, before);
    ASSERT_TRUE(settles());
    ASSERT_TRUE(deviceHolds(kAttack, FxCompAttack));

    ASSERT_TRUE(plugin->loadPreset(path, error)) << error;
    ASSERT_NE(before, value(kAttack));
    edit(kAttack, before);
    EXPECT_TRUE(settles());
    EXPECT_DOUBLE_EQ(before, value(kAttack));
    EXPECT_TRUE(deviceHolds(kAttack, FxCompAttack));
}

// A state from outside whose values make no sense: one with a value that is
// no number is refused and changes nothing; values beyond the normalised
// range are taken as the device can hold them, the device agrees, and the
// next state holds only valid values.
TEST_F(StripOnDevice, SenselessStateValuesBecomeValidOnesEverywhere)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<std::pair<Qpx::ParamID, uint16_t>> mapped = {
        {0, FxCompDrive}, {kAttack, FxCompAttack}, {18, FxEqBypass}, {19, FxCompBypass}, {kMorph, FxMorphValue}};
    auto stateOf = [](const std::vector<float>& values) {
        std::vector<char> state{'0', '0', '0', '0'};
        for (float v : values) {
            uint32_t u;
            std::memcpy(&u, &v, 4);
            for (int b = 3; b >= 0; --b)
                state.push_back(char(u >> (8 * b)));
        }
        return state;
    };
    edit(0, 0.4);
    ASSERT_TRUE(settles());
    const double drive = value(0), attack = value(kAttack);
    for (const float senseless : {nan, inf, -inf}) {
        std::vector<float> values(22, 0.5f);
        values[0] = senseless;
        EXPECT_FALSE(plugin->setState(stateOf(values), {})) << senseless;
        EXPECT_TRUE(settles());
        EXPECT_DOUBLE_EQ(drive, value(0)) << "a refused state changes nothing";
        EXPECT_DOUBLE_EQ(attack, value(kAttack));
        EXPECT_TRUE(deviceHolds(0, FxCompDrive));
    }

    // The values go in index order: the morph (20) sets 1..17 after them,
    // the overall bypass (21) both section bypasses.
    std::vector<float> values(22, 0.f);
    values[0] = -1.f;
    values[kAttack] = 7.f;
    values[18] = 2.f;
    values[19] = -3.f;
    values[kMorph] = 1.5f;
    values[21] = -0.25f;
    ASSERT_TRUE(plugin->setState(stateOf(values), {}));
    EXPECT_TRUE(settles());

    EXPECT_EQ(0.0, value(0)) << "-1 is clamped";
    EXPECT_EQ(1.0, value(kMorph)) << "1.5 is clamped";
    EXPECT_EQ(0.0, value(18));
    EXPECT_EQ(0.0, value(19));
    for (auto [id, item] : mapped)
        EXPECT_TRUE(deviceHolds(id, item)) << "parameter " << id;

    std::vector<char> saved, controllerState;
    ASSERT_TRUE(plugin->getState(saved, controllerState));
    ASSERT_GE(saved.size(), size_t(4 + 4 * 22));
    for (size_t i = 0; i < 22; ++i) {
        uint32_t u = 0;
        for (int b = 0; b < 4; ++b)
            u = (u << 8) | uint8_t(saved[4 + 4 * i + size_t(b)]);
        float v;
        std::memcpy(&v, &u, 4);
        EXPECT_TRUE(std::isfinite(v) && v >= 0.f && v <= 1.f) << "parameter " << i << ": " << v;
    }
}

// A preset whose chunk the strip refuses, its values all at their maximum:
// the load fails and nothing of it reaches plug-in, memory or device.
TEST_F(StripOnDevice, ARefusedPresetChangesNothing)
{
    const std::string path = dev.folder() + "/refused.qpxpreset";
    std::string error;
    edit(kMorph, 0.25);
    edit(kAttack, 0.3);
    ASSERT_TRUE(settles());
    ASSERT_TRUE(plugin->savePreset(path, nullptr, error)) << error;

    // The plug-in state inside the file: "0000", 22 values, then the chunk,
    // whose first id is "CHST" after four zero bytes.
    std::vector<char> file;
    {
        std::ifstream in(path, std::ios::binary);
        file.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string text(file.begin(), file.end());
    const size_t form = text.find("CHST");
    ASSERT_NE(std::string::npos, form);
    ASSERT_GE(form, size_t(4 + 4 + 4 * 22));
    const size_t state = form - 4 - 4 * 22 - 4;
    ASSERT_EQ("0000", text.substr(state, 4));
    for (size_t i = 0; i < 22; ++i)
        for (size_t b = 0; b < 4; ++b)
            file[state + 4 + 4 * i + b] = char(b == 0 ? 0x3F : b == 1 ? 0x80 : 0);  // 1.0f
    const size_t info = text.find("FINF", form);
    ASSERT_NE(std::string::npos, info);
    file[info] = 'X';  // no file-information chunk: refused
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(file.data(), std::streamsize(file.size()));
    }

    std::vector<double> before;
    for (Qpx::ParamID id = 0; id < 22; ++id)
        before.push_back(value(id));
    const std::string image = dev.text("image all");
    const uint64_t firstWrite = devsim::nextWrite(dev);
    ASSERT_NE(0u, firstWrite) << dev.text("writes");

    EXPECT_FALSE(plugin->loadPreset(path, error));
    EXPECT_TRUE(settles());
    for (Qpx::ParamID id = 0; id < 22; ++id)
        EXPECT_EQ(before[id], value(id)) << "parameter " << id;
    EXPECT_EQ(image, dev.text("image all")) << "the device's memory changed";
    std::vector<devsim::Write> writes;
    std::string why;
    EXPECT_TRUE(devsim::writesSince(dev, firstWrite, writes, why)) << why;
    EXPECT_TRUE(writes.empty()) << "writes reached the device:\n"
                                << dev.text("writes " + std::to_string(firstWrite - 1));
}

// A host change made right after a state load, in the first blocks, ends on
// the device as in the plug-in, whenever the device takes the load.
TEST_F(StripOnDevice, AHostChangeRightAfterAStateLoadEndsOnTheDevice)
{
    const std::string path = dev.folder() + "/loaded.qpxpreset";
    std::string error;
    edit(kMorph, 0.25);
    edit(kAttack, 0.3);
    ASSERT_TRUE(settles());
    ASSERT_TRUE(plugin->savePreset(path, nullptr, error)) << error;

    open();
    ASSERT_TRUE(plugin->loadPreset(path, error)) << error;
    qpx3host::ProcessConfig config;
    config.sampleRate = 44100;
    config.maxSamplesPerBlock = 512;
    ASSERT_EQ(resultOk, plugin->setupProcessing(config));
    ASSERT_EQ(resultOk, plugin->setActive(true));
    // While the load's writes are still on their way: a new spot, then
    // values the morph drives and one it does not.
    plugin->setParameter(kMorph, 0.75);
    edit(kMorph, 0.75);
    edit(kRatio, 0.6);
    edit(kDrive, 0.4);
    for (int i = 0; i < 4; ++i) {
        qpx3host::AudioBlock block = plugin->makeBlock(512);
        ASSERT_EQ(resultOk, plugin->process(block));
    }
    EXPECT_TRUE(settles());
    plugin->setActive(false);
    EXPECT_DOUBLE_EQ(0.75, value(kMorph));
    EXPECT_FLOAT_EQ(0.6f, float(value(kRatio)));
    for (auto [id, item] : {std::pair<Qpx::ParamID, uint16_t>{kMorph, FxMorphValue}, {kAttack, FxCompAttack},
                            {kRatio, FxCompRatio}, {kDrive, FxCompDrive}})
        EXPECT_TRUE(deviceHolds(id, item)) << "parameter " << id;
}

// A state handed over in memory, as a host hands a project's, loads whole:
// the name in its chunk reaches the device.
TEST_F(StripOnDevice, AStateHandedOverInMemoryLoadsItsChunk)
{
    std::vector<char> state, controllerState;
    ASSERT_TRUE(plugin->getState(state, controllerState));
    const size_t zbd = std::string(state.begin(), state.end()).find("ZBD ");
    ASSERT_NE(std::string::npos, zbd);
    // The name field: after the id's characters and the 8 length bytes.
    const std::string name = "Handed over";
    ASSERT_GE(state.size(), zbd + 12 + 256);
    std::fill(state.begin() + long(zbd + 12), state.begin() + long(zbd + 12 + 256), 0);
    std::copy(name.begin(), name.end(), state.begin() + long(zbd + 12));

    open();
    ASSERT_TRUE(plugin->setState(state, {}));
    EXPECT_TRUE(settles());
    EXPECT_TRUE(devsim::waitUntil([&] { return dev.getText(MorphSystemName, 0) == name; }, 3000))
        << dev.getText(MorphSystemName, 0);
}

}  // namespace
