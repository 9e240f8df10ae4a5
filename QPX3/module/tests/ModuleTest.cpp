// The staged channel-strip modules: entry, factory and classes, and the
// processor and controller made by the host through them.
#include "ServiceFixture.h"

#include "Module.h"
#include "PluginInstance.h"

#include "DeviceSession.h"

#include "ZQ_DoDevaz/DoDevazTables.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace Ostrel;
using namespace moduletest;

namespace {

std::string stagedModule(const char* name)
{
    const char* stage = std::getenv("ZQ640_STAGE_DIR");
    return std::string(stage ? stage : "stage") + "/QPX3/" + name + ".bundle";
}

struct Build {
    const char* module;
    const char* name;
    const char* processorId;
    const char* controllerId;
};
const Build kBuilds[] = {
    {"ZQ640-DoDevaz_s", "ZQ Ch Strip [s]", kCustomPaneChannelStripStereoComponentId, kChannelStripStereoControllerId},
    {"ZQ640-DoDevaz_m", "ZQ Ch Strip [m]", kCustomPaneChannelStripMonoComponentId, kChannelStripMonoControllerId},
};

std::string digits(const char* registryForm)
{
    std::string out;
    for (const char* p = registryForm; *p; ++p)
        if (*p != '-')
            out += *p;
    return out;
}

class ModuleTest : public ::testing::TestWithParam<Build> {};

TEST_P(ModuleTest, FactoryIsKeptAndNamesTheTwoClasses)
{
    const Build& b = GetParam();
    std::string error;
    auto module = qpx3host::Module::load(stagedModule(b.module), error);
    ASSERT_TRUE(module) << error;

    auto getFactory = reinterpret_cast<IPluginFactory* (*)()>(module->getSymbol("GetPluginFactory"));
    ASSERT_NE(nullptr, getFactory);
    IPluginFactory* again = getFactory();
    EXPECT_EQ(module->getFactory(), again) << "one factory per module";
    // The host's module and component factory, this call, this addRef.
    EXPECT_EQ(4u, again->addRef());
    again->release();
    again->release();
    EXPECT_EQ(2, again->countClasses()) << "classes are registered once";
    EXPECT_NE(0, module->getFactoryInfo().flags & PFactoryInfo::kUnicode);

    ASSERT_EQ(2u, module->getClasses().size());
    const qpx3host::ClassInfo& processor = module->getClasses()[0];
    const qpx3host::ClassInfo& controller = module->getClasses()[1];
    char id[33];
    processor.cid.toString(id);
    EXPECT_EQ(digits(b.processorId), id);
    controller.cid.toString(id);
    EXPECT_EQ(digits(b.controllerId), id);
    EXPECT_EQ("Private", processor.category);
    EXPECT_EQ("Component Controller Class", controller.category);
    EXPECT_EQ(b.name, processor.name);
    EXPECT_EQ(std::string(b.name) + " Controller", controller.name);
    EXPECT_EQ(0x7FFFFFFF, processor.cardinality);
    EXPECT_EQ(1u, processor.classFlags);
    EXPECT_EQ(0u, controller.classFlags);
    EXPECT_EQ("QPX 3.1.0", processor.sdkVersion);
    EXPECT_EQ("", processor.vendor);
}

TEST_P(ModuleTest, HostMakesBothSidesBoundToTheService)
{
    devsim::StagedMemory memory;  // loads the parameter-memory library the service uses
    ASSERT_TRUE(memory.ok());
    FakeService service;
    GetterModule getter;
    currentService() = &service;
    std::string error;
    auto module = qpx3host::Module::load(stagedModule(GetParam().module), error);
    ASSERT_TRUE(module) << error;
    {
        auto plugin = qpx3host::PluginInstance::create(*module, module->getClasses()[0], error);
        ASSERT_TRUE(plugin) << error;
        EXPECT_TRUE(plugin->hasSeparateController());
        EXPECT_EQ(1u, service.registered.size());
        EXPECT_EQ(1, service.temps);
        EXPECT_GT(plugin->getController()->getParameterCount(), 0);
        std::vector<char> component, controller;
        EXPECT_TRUE(plugin->getState(component, controller));
        ASSERT_GE(component.size(), 4u);
        EXPECT_EQ("0000", std::string(component.data(), 4));
        EXPECT_TRUE(plugin->setState(component, controller));
    }
    EXPECT_EQ(0, service.temps);
    EXPECT_EQ(1u, service.unregistered.size());
    currentService() = nullptr;
}

TEST_P(ModuleTest, WithoutTheExtensionTheProcessorRefuses)
{
    currentService() = nullptr;
    GetterModule getter;
    std::string error;
    auto module = qpx3host::Module::load(stagedModule(GetParam().module), error);
    ASSERT_TRUE(module) << error;
    EXPECT_FALSE(qpx3host::PluginInstance::create(*module, module->getClasses()[0], error));
}

INSTANTIATE_TEST_SUITE_P(Builds, ModuleTest, ::testing::ValuesIn(kBuilds),
                         [](const auto& info) { return std::string(info.param.module).substr(13); });

} // namespace
