// Loading modules: the classes of the test module, and what is refused.
#include "GainFixture.h"

#include "TestDirs.h"

using namespace hosttest;
using namespace Ostrel;

// Checks what Module reads from a bundle's factory and how it turns down paths that hold no
// module. The class list keeps a fixed order, processor first and controller second, and the
// lookups are compared against it by address. The refusals are told apart by the text in error,
// since load returns null for each of them.
TEST_F(GainFixture, ModuleListsItsClasses)
{
    const PFactoryInfo& factory = module->getFactoryInfo();
    EXPECT_EQ("Korvane Test", fieldText(factory.vendor, sizeof(factory.vendor)));
    // Masked, so the factory may set other flags as well.
    EXPECT_EQ(PFactoryInfo::kUnicode, factory.flags & PFactoryInfo::kUnicode);
    const auto& classes = module->getClasses();
    ASSERT_EQ(2u, classes.size());
    EXPECT_EQ(testgain::kProcessorName, classes[0].name);
    EXPECT_EQ("Audio Module Class", classes[0].category);
    EXPECT_EQ(testgain::kProcessorClass, classes[0].cid);
    EXPECT_EQ("Fx|Test", classes[0].subCategories);
    EXPECT_EQ("QPX 3.1.0", classes[0].sdkVersion);
    EXPECT_EQ("Component Controller Class", classes[1].category);

    char digits[33], registry[39];
    testgain::kControllerClass.toString(digits);
    testgain::kControllerClass.toRegistryString(registry);
    // findClass takes the plain digits, the registry form or the name, and returns the entry
    // inside the module's own list, not a copy.
    EXPECT_EQ(&classes[1], module->findClass(digits));
    EXPECT_EQ(&classes[1], module->findClass(registry));
    EXPECT_EQ(&classes[0], module->findClass(testgain::kProcessorName));
    EXPECT_EQ(nullptr, module->findClass("QPX Test Reverb"));
    // bundleExit when the host lets the module go, bundleEntry when it loads it.
    module.reset();
    EXPECT_TRUE(logged("module exit"));
    std::string error;
    // The new module goes back into the fixture's member, so TearDown releases it like the first.
    module = qpx3host::Module::load(gainBundlePath(), error);
    ASSERT_TRUE(module) << error;
    EXPECT_TRUE(logged("module init"));
}

TEST(ModuleLoading, RefusesWhatIsNoModule)
{
    TempDir dir;
    std::string error;
    // The folder exists but is empty, which gives another reason than the path below, where
    // nothing exists at all.
    EXPECT_EQ(nullptr, qpx3host::Module::load(dir.path(), error));
    EXPECT_NE(std::string::npos, error.find("not a plug-in bundle")) << error;
    EXPECT_EQ(nullptr, qpx3host::Module::load(dir / "missing.so", error));
    EXPECT_NE(std::string::npos, error.find("cannot load")) << error;
    // A bundle of the plug-in service that is no module of the standard.
    const std::string other = envOr("ZQ640_TEST_STAGE_DIR", "teststage") + "/plugins/TestThing.bundle";
    EXPECT_EQ(nullptr, qpx3host::Module::load(other, error));
    EXPECT_NE(std::string::npos, error.find("not a plug-in module")) << error;
}
