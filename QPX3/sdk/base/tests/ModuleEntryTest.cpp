// Module entry through a real module on the test stage: bundle reference and
// path, the factory handed out, singletons released and ids made anew when
// the module is unloaded.
#include "SdkTestUtil.h"

#include "TestDirs.h"

#include "sdk/base/factory/ipluginfactory.h"

#include "CFPlugIn.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>

using namespace Ostrel;

namespace {

// With the stage at teststage, QpxTestModule gives teststage/QPX3/QpxTestModule.bundle.
std::string bundleFolder(const char* name)
{
    return envOr("ZQ640_TEST_STAGE_DIR", "teststage") + "/QPX3/" + name + ".bundle";
}

// The name appears twice in the path, as the bundle folder and as the library file, so the two
// must be kept equal when a module is built.
std::string sharedObject(const char* name)
{
    return bundleFolder(name) + "/Contents/Linux/" + name + ".so";
}

// Resolves links and relative parts so that paths can be compared as strings. If the path can't be
// resolved it comes back as given, and the comparison then fails with a readable text.
std::string realPath(const std::string& path)
{
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

// A name the module doesn't export gives null. Nothing checks F against the real function, so the
// type written at the call must be kept in step with the module.
template <class F>
F symbol(void* handle, const char* name)
{
    return reinterpret_cast<F>(dlsym(handle, name));
}

// Keeps the library loaded for the life of the object; copies are forbidden because a second
// dlclose would drop a reference that isn't held. RTLD_NOW makes unresolved functions fail at
// load, and RTLD_LOCAL keeps the module's symbols from serving libraries loaded later. A failed
// load leaves handle null.
struct Module {
    explicit Module(const char* name) : handle(dlopen(sharedObject(name).c_str(), RTLD_NOW | RTLD_LOCAL)) {}
    ~Module()
    {
        if (handle)
            dlclose(handle);
    }
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;
    void* handle;
};

// The caller owns the returned bundle and must release it with CFRelease. The url is needed only
// to create it, and the final true marks the path as a folder.
CFBundleRef openBundle(const char* name)
{
    std::string folder = bundleFolder(name);
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(
        kCFAllocatorDefault, reinterpret_cast<const uint8_t*>(folder.c_str()), CFIndex(folder.size()), true);
    CFBundleRef bundle = CFBundleCreate(kCFAllocatorDefault, url);
    CFRelease(url);
    return bundle;
}

TEST(ModuleEntry, StoresTheBundleItsPathAndHandsOutOneFactory)
{
    CFBundleRef bundle = openBundle("QpxTestModule");
    ASSERT_NE(nullptr, bundle) << ZQPlugInServiceLastError();
    Module module("QpxTestModule");
    ASSERT_NE(nullptr, module.handle) << dlerror();
    // These pointers lead into the loaded library, so they can be called only while module is
    // alive.
    auto entry = symbol<bool (*)(CFBundleRef)>(module.handle, "bundleEntry");
    auto exit = symbol<bool (*)()>(module.handle, "bundleExit");
    auto getFactory = symbol<IPluginFactory* (*)()>(module.handle, "GetPluginFactory");
    auto path = symbol<const char* (*)()>(module.handle, "QpxTest_path");
    auto handle = symbol<CFBundleRef (*)()>(module.handle, "QpxTest_moduleHandle");
    auto inits = symbol<int (*)()>(module.handle, "QpxTest_initCalls");
    auto deinits = symbol<int (*)()>(module.handle, "QpxTest_deinitCalls");
    ASSERT_TRUE(entry && exit && getFactory && path && handle && inits && deinits);
    // Only the entry points and the test hooks leave the module.
    EXPECT_EQ(nullptr, dlsym(module.handle, "gPluginFactory"));
    // The same variable under its C++ name, Ostrel::gPluginFactory as the compiler encodes it.
    // Looking up the plain name alone would miss an exported C++ variable.
    EXPECT_EQ(nullptr, dlsym(module.handle, "_ZN6Ostrel14gPluginFactoryE"));

    // Calls are measured as a difference, so the test doesn't depend on the counter starting at
    // zero.
    int initsBefore = inits();
    ASSERT_TRUE(entry(bundle));
    EXPECT_EQ(initsBefore + 1, inits());
    EXPECT_EQ(bundle, handle());
    EXPECT_EQ(realPath(bundleFolder("QpxTestModule")), std::string(path()));

    IPluginFactory* factory = getFactory();
    ASSERT_NE(nullptr, factory);
    EXPECT_EQ(factory, getFactory());  // the same factory, one more reference
    EXPECT_EQ(3, factory->countClasses());
    PClassInfo2 ci;
    FUnknownPtr<IPluginFactory2> factory2(factory);
    ASSERT_TRUE(factory2);
    // Classes are counted from zero, so this is the second of the three. Its cid is what
    // createInstance gets below, hence the ASSERT.
    ASSERT_EQ(resultOk, factory2->getClassInfo2(1, &ci));
    EXPECT_STREQ("Test Controller", ci.name);
    EXPECT_STREQ("Fx|Test", ci.subCategories);
    EXPECT_EQ(PClassInfo::kManyInstances, ci.cardinality);
    void* obj = nullptr;
    ASSERT_EQ(resultOk, factory->createInstance(ci.cid, FUnknown::iid, &obj));
    static_cast<FUnknown*>(obj)->release();
    // Gives back the reference taken for IPluginFactory2 first. What remains are the two from
    // getFactory, so the releases return 1 and 0; with factory2 still set they would return 2 and
    // 1.
    factory2 = nullptr;
    EXPECT_EQ(1u, factory->release());
    EXPECT_EQ(0u, factory->release());

    int deinitsBefore = deinits();
    EXPECT_TRUE(exit());
    EXPECT_EQ(deinitsBefore + 1, deinits());
    // After the exit the module no longer reports a bundle. The test's own reference is separate
    // and is released next.
    EXPECT_EQ(nullptr, handle());
    CFRelease(bundle);
}

TEST(ModuleEntry, WithoutABundleReferenceTheModuleFindsItsOwnBundle)
{
    Module module("QpxTestModule");
    ASSERT_NE(nullptr, module.handle) << dlerror();
    auto entry = symbol<bool (*)(CFBundleRef)>(module.handle, "bundleEntry");
    auto exit = symbol<bool (*)()>(module.handle, "bundleExit");
    auto path = symbol<const char* (*)()>(module.handle, "QpxTest_path");
    auto handle = symbol<CFBundleRef (*)()>(module.handle, "QpxTest_moduleHandle");
    // Without a bundle from the host, the module has to supply the reference itself. The path must
    // come out the same as in the test above, and the identifier confirms that the right bundle
    // was found.
    ASSERT_TRUE(entry(nullptr));
    EXPECT_NE(nullptr, handle());
    EXPECT_EQ(realPath(bundleFolder("QpxTestModule")), std::string(path()));
    EXPECT_STREQ("com.korvane.test.QpxTestModule", CFBundleGetIdentifier(handle()));
    EXPECT_TRUE(exit());
}

TEST(ModuleEntry, UnloadReleasesSingletonsAndTheClassIdChangesBetweenLoads)
{
    // Declared outside the block because the module writes to it while being unloaded.
    int destroyed = 0;
    char firstId[16], secondId[16];
    {
        // Neither bundleEntry nor bundleExit is called here, so the singleton's release comes from
        // the unloading alone. The id is copied into the test's own buffer, as the module's memory
        // is gone after the block.
        Module module("QpxUnloadModule");
        ASSERT_NE(nullptr, module.handle) << dlerror();
        symbol<void (*)(int*)>(module.handle, "QpxTest_makeSingleton")(&destroyed);
        symbol<void (*)(char*)>(module.handle, "QpxTest_classId")(firstId);
        EXPECT_EQ(0, destroyed);
    }
    // RTLD_NOLOAD loads nothing and gives a handle only if the library is still in memory. If it
    // were, the second load would find the old data and the ids would prove nothing.
    ASSERT_EQ(nullptr, dlopen(sharedObject("QpxUnloadModule").c_str(), RTLD_NOW | RTLD_NOLOAD))
        << "the module must really be unloaded for this test";
    EXPECT_EQ(1, destroyed);
    {
        Module module("QpxUnloadModule");
        ASSERT_NE(nullptr, module.handle) << dlerror();
        symbol<void (*)(char*)>(module.handle, "QpxTest_classId")(secondId);
    }
    // Tested as well as the difference, because an empty id would also differ from a generated
    // one.
    EXPECT_TRUE(FUID(firstId).isValid());
    EXPECT_TRUE(FUID(firstId) != FUID(secondId));
}

} // namespace
