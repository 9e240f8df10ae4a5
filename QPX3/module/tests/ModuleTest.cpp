// The staged modules, every build: entry, factory and classes, and the
// processor and controller made by the host through them.
#include "Builds.h"
#include "ServiceFixture.h"

#include "HostTool.h"
#include "Module.h"
#include "PluginInstance.h"

#include "DevSimProcess.h"
#include "DeviceSession.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

using namespace Ostrel;
using namespace moduletest;

namespace {

// Each test runs once per entry of kBuilds and loads that build's staged module itself. The checks
// widen step by step: the class records the factory gives, then a plug-in instance made with a
// FakeService behind the getter, then the same creation with no service, then whole command-line
// runs against a simulated interface. The plug-in finds the fake through the process-wide
// currentService() pointer and a GetterModule, so both are in place before the instance is
// created.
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
    // These two releases undo the addRef and the getFactory call above, leaving just the host's
    // own two references.
    again->release();
    again->release();
    // The entry function has run twice by now, so registering on each call would give 4 here.
    EXPECT_EQ(2, again->countClasses()) << "classes are registered once";
    EXPECT_NE(0, module->getFactoryInfo().flags & PFactoryInfo::kUnicode);

    ASSERT_EQ(2u, module->getClasses().size());
    // Order matters: the other tests pass getClasses()[0] to create as the processor class.
    const qpx3host::ClassInfo& processor = module->getClasses()[0];
    const qpx3host::ClassInfo& controller = module->getClasses()[1];
    EXPECT_EQ(FUID(*b.processorId), processor.cid) << "the class the extension creates";
    EXPECT_NE(processor.cid, controller.cid);
    EXPECT_NE(FUID(), controller.cid);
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
        // The inner scope destroys the plug-in before the counts after it are read.
        auto plugin = qpx3host::PluginInstance::create(*module, module->getClasses()[0], error);
        ASSERT_TRUE(plugin) << error;
        EXPECT_TRUE(plugin->hasSeparateController());
        EXPECT_EQ(1u, service.registered.size());
        // temps is creations less deletions. The fake records the registration but never binds a
        // memory, so one temporary memory is still out.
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
    // The pointer is shared by the whole process and would otherwise outlast the local service.
    currentService() = nullptr;
}

TEST_P(ModuleTest, WithoutTheExtensionTheProcessorRefuses)
{
    currentService() = nullptr;
    // The getter class is still on offer here, so what the processor lacks is the service behind
    // it.
    GetterModule getter;
    std::string error;
    auto module = qpx3host::Module::load(stagedModule(GetParam().module), error);
    ASSERT_TRUE(module) << error;
    EXPECT_FALSE(qpx3host::PluginInstance::create(*module, module->getClasses()[0], error));
}

// The command-line host with the device-service module: its --set reaches
// the simulated interface, and the editor opens.
TEST_P(ModuleTest, CommandLineHostDrivesTheInterface)
{
    const Build& b = GetParam();
    devsim::DevSimProcess dev;
    ASSERT_TRUE(dev.running()) << dev.output();
    const char* stage = std::getenv("ZQ640_STAGE_DIR");
    const std::string service = std::string(stage ? stage : "stage") + "/bin/ZQ640-DeviceService.bundle";
    // Each call is a complete host run with the service module loaded beside the build, and the
    // value goes in as "index=value".
    auto run = [&](const char* value) {
        std::ostringstream out, err;
        const int status = qpx3host::runHostTool({"run", stagedModule(b.module), "--with", service, "--seconds", "0.05",
                                                  "--set", std::to_string(b.editIndex) + "=" + value, "--editor",
                                                  "0.5"},
                                                 out, err);
        EXPECT_EQ(0, status) << err.str();
        EXPECT_NE(std::string::npos, out.str().find("editor: ")) << out.str();
    };
    // Setting 0 first gives a known starting value. The second run then only has to change it, so
    // the test needs no knowledge of the device's own scale.
    run("0");
    const uint32_t low = dev.get(b.editDevice, 0);
    run("1");
    // The edit may land after the host run returns, hence the polling, for up to 20 seconds.
    EXPECT_TRUE(devsim::waitUntil([&] { return dev.get(b.editDevice, 0) != low; }, 20000)) << dev.text("log");
}

INSTANTIATE_TEST_SUITE_P(Builds, ModuleTest, ::testing::ValuesIn(kBuilds),
                         [](const auto& info) { return buildLabel(info.param); });

} // namespace
