// Registration of the bundles below an application's contents/plugins.
#include "MemAPI.h"
#include "PluginManager.h"
#include "TestApp.h"
#include "TestDirs.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The platform's test bundle: type ...0001 made by factory ...000A.
const Y_GUID kTestType = Y_GUID::parse("A1B2C3D4-0001-4000-8000-000000000001");
const Y_GUID kTestFactory = Y_GUID::parse("A1B2C3D4-0002-4000-8000-00000000000A");

std::string testBundle() { return envOr("ZQ640_TEST_STAGE_DIR", "") + "/plugins/TestThing.bundle"; }

class PluginManagerTest : public ::testing::Test {
protected:
    void SetUp() override { zqtest::ensureApp(); }

    void copyBundle(const std::string& to)
    {
        // The "/." after the source copies what is inside the bundle into the folder that mkdir
        // has just made; without it cp would put a second TestThing.bundle inside the first. The
        // quotes keep a path with spaces in one piece.
        ASSERT_EQ(std::system(("mkdir -p '" + app / to + "' && cp -r '" + testBundle() + "'/. '" + app / to + "'")
                                  .c_str()),
                  0);
    }

    QString appPath() const { return QString::fromStdString(app.path()); }

    TempDir app;
};

TEST_F(PluginManagerTest, RegistersEveryBundleAtAnyDepth)
{
    // Two folders below plugins, so the manager finds it only by searching downwards. The text
    // file and the folder without a bundle must leave the count at 1.
    copyBundle("contents/plugins/deeper/below/TestThing.bundle");
    app.write("contents/plugins/readme.txt", "not a bundle");
    app.write("contents/plugins/empty/.keep", "");
    {
        // The block ends the manager's life before the factory is asked again below.
        PluginManager manager(appPath());
        EXPECT_EQ(manager.count(), 1);
        ASSERT_EQ(manager.plugins().size(), 1);
        EXPECT_STREQ(CFBundleGetIdentifier(manager.plugins()[0]->plugin), "com.korvane.test.TestThing");
        IUnknown* thing = CreateIUnknown(kTestType, kTestFactory);
        ASSERT_NE(thing, nullptr) << "the factory is registered by type";
        thing->Release();
    }
    // Releasing the manager's references leaves the registration in place.
    IUnknown* again = CreateIUnknown(kTestType, kTestFactory);
    ASSERT_NE(again, nullptr);
    again->Release();
}

TEST_F(PluginManagerTest, BrokenBundlesAreSkipped)
{
    copyBundle("contents/plugins/TestThing.bundle");
    // This bundle has an Info file and nothing else. The good one beside it must still be counted,
    // hence 1 and not 0 or 2.
    app.write("contents/plugins/Broken.bundle/Contents/Info", "identifier com.korvane.test.Broken\n");
    PluginManager manager(appPath());
    EXPECT_EQ(manager.count(), 1);
}

TEST_F(PluginManagerTest, NoPluginsFolderRegistersNothing)
{
    // First an application folder without contents/plugins, then one that does not exist; both
    // must give 0.
    PluginManager manager(appPath());
    EXPECT_EQ(manager.count(), 0);
    PluginManager missing(appPath() + "/no-such.app");
    EXPECT_EQ(missing.count(), 0);
}

}  // namespace
