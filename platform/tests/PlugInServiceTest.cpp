/*
 * Loads the staged TestThing bundle, and several broken ones built on the spot, through the
 * plug-in service. The fixture holds one loaded plug-in for the length of a test; tests based on
 * it look up factories by type, create objects through them and question the bundle behind them.
 * The other tests check refusals, ids and concurrent use without the fixture. The service's
 * registrations and instance counts are shared by the whole process, so a test must release what
 * it creates or later counts come out wrong.
 */
#include "CFPlugIn.h"
#include "CrossPlatformCOM.h"
#include "TestDirs.h"
#include "TestThing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace {

// With the variable unset or empty this gives "./plugins/TestThing.bundle", relative to the folder
// the test runs in.
std::string testBundlePath()
{
    return envOr("ZQ640_TEST_STAGE_DIR", ".") + "/plugins/TestThing.bundle";
}

CFURLRef urlOf(const std::string& path, bool dir = true)
{
    return CFURLCreateFromFileSystemRepresentation(kCFAllocatorDefault,
        reinterpret_cast<const uint8_t*>(path.c_str()), static_cast<CFIndex>(path.size()), dir);
}

// The caller owns the plug-in returned and must release it. The URL is needed only during the
// call. On refusal the result is null and ZQPlugInServiceLastError holds the reason.
CFPlugInRef load(const std::string& path)
{
    CFURLRef url = urlOf(path);
    CFPlugInRef p = CFPlugInCreate(kCFAllocatorDefault, url);
    CFRelease(url);
    return p;
}

CFUUIDRef uuid(const char* text) { return CFUUIDCreateFromString(kCFAllocatorDefault, text); }

// SetUp takes one reference to the plug-in and TearDown gives it back. Tests that load the bundle
// again hold a reference of their own and release that one themselves.
class PlugInService : public ::testing::Test {
protected:
    void SetUp() override
    {
        plugin_ = load(testBundlePath());
        ASSERT_NE(plugin_, nullptr) << ZQPlugInServiceLastError();
    }
    void TearDown() override { CFRelease(plugin_); }
    CFPlugInRef plugin_ = nullptr;
};

TEST_F(PlugInService, RegistersFactoriesByType)
{
    CFArrayRef f1 = CFPlugInFindFactoriesForPlugInType(uuid(TEST_TYPE1));
    ASSERT_NE(f1, nullptr);
    ASSERT_EQ(CFArrayGetCount(f1), 1);
    EXPECT_TRUE(CFEqual(CFArrayGetValueAtIndex(f1, 0), uuid(TEST_FACTORY_A)));
    // One past the end: the array answers null for an index it does not have.
    EXPECT_EQ(CFArrayGetValueAtIndex(f1, 1), nullptr);
    CFRelease(f1);

    // A type that no bundle lists gives null, not an empty array, so callers must check before
    // counting.
    EXPECT_EQ(CFPlugInFindFactoriesForPlugInType(uuid("00000000-0000-0000-0000-0000000000FF")), nullptr);
}

TEST_F(PlugInService, CreatesInstancesOnlyForListedFactories)
{
    void* a = CFPlugInInstanceCreate(kCFAllocatorDefault, uuid(TEST_FACTORY_A), uuid(TEST_TYPE1));
    ASSERT_NE(a, nullptr);
    // The factory hands out an IUnknown pointer as void*, so it has to become IUnknown again
    // before the step down to ITestThing. 42 is the number factory A gives its objects; factory B
    // gives 7.
    EXPECT_EQ(static_cast<ITestThing*>(static_cast<IUnknown*>(a))->Answer(), 42);
    static_cast<IUnknown*>(a)->Release();

    // Factory B exists but type 1 does not list it.
    EXPECT_EQ(CFPlugInInstanceCreate(kCFAllocatorDefault, uuid(TEST_FACTORY_B), uuid(TEST_TYPE1)), nullptr);
    // Unknown factory.
    EXPECT_EQ(CFPlugInInstanceCreate(kCFAllocatorDefault, uuid("00000000-0000-0000-0000-0000000000FF"),
                                     uuid(TEST_TYPE1)),
              nullptr);
}

TEST_F(PlugInService, LoadingTheSameBundleTwiceAnswersOneBundle)
{
    // Through another spelling of the same folder.
    CFPlugInRef again = load(testBundlePath() + "/../TestThing.bundle/");
    // The same object comes back, but with a reference of its own: the release below pays for this
    // load and TearDown for the first.
    EXPECT_EQ(again, plugin_);
    CFRelease(again);
    CFArrayRef f1 = CFPlugInFindFactoriesForPlugInType(uuid(TEST_TYPE1));
    // Still one entry, so the second load did not register factory A for the type again.
    EXPECT_EQ(CFArrayGetCount(f1), 1);
    CFRelease(f1);
}

TEST_F(PlugInService, AnswersIdentifierFoldersAndKeys)
{
    CFBundleRef b = CFBundleGetBundleWithIdentifier(TEST_BUNDLE_ID);
    ASSERT_EQ(b, CFPlugInGetBundle(plugin_));
    EXPECT_EQ(CFBundleGetBundleWithIdentifier("com.korvane.nothing"), nullptr);
    EXPECT_STREQ(CFBundleGetValueForInfoDictionaryKey(b, "CFBundleShortVersionString"), "2.5.1");
    EXPECT_EQ(CFBundleGetValueForInfoDictionaryKey(b, "NoSuchKey"), nullptr);

    char real[4096];
    // The bundle's URLs are compared with the resolved path, because the stage path may be
    // relative or lead through links.
    ASSERT_NE(realpath(testBundlePath().c_str(), real), nullptr);
    const std::string root = real;
    struct Folder {
        CFURLRef url;
        std::string expected;
    } folders[] = {
        {CFBundleCopyBundleURL(b), root},
        {CFBundleCopyResourcesDirectoryURL(b), root + "/Contents/Resources"},
        {CFBundleCopyBuiltInPlugInsURL(b), root + "/Contents/PlugIns"},
        {CFBundleCopyExecutableURL(b), root + "/Contents/Linux/TestThing.so"},
    };
    for (auto& f : folders) {
        EXPECT_EQ(ZQURLPath(f.url), f.expected);
        CFRelease(f.url);
    }

    CFURLRef res = CFBundleCopyResourceURL(b, "hello", "txt", nullptr);
    ASSERT_NE(res, nullptr);
    EXPECT_EQ(readTextFile(ZQURLPath(res)), "hello from the test bundle\n");
    CFRelease(res);
    EXPECT_EQ(CFBundleCopyResourceURL(b, "missing", "txt", nullptr), nullptr);
    // From Contents/Resources this name would lead to Contents/Info, the manifest. A resource name
    // must not climb out of its folder, even to a file that exists.
    EXPECT_EQ(CFBundleCopyResourceURL(b, "../Info", nullptr, nullptr), nullptr);

    CFArrayRef all = CFBundleGetAllBundles();
    bool found = false;
    // Other bundles may be loaded in the process too, so the test looks for this one by pointer
    // and does not expect a certain count.
    for (CFIndex i = 0; i < CFArrayGetCount(all); ++i)
        found = found || CFArrayGetValueAtIndex(all, i) == b;
    EXPECT_TRUE(found);
    CFRelease(all);
}

TEST_F(PlugInService, ModuleFindsItsOwnBundle)
{
    auto* thing = static_cast<ITestThing*>(
        static_cast<IUnknown*>(CFPlugInInstanceCreate(kCFAllocatorDefault, uuid(TEST_FACTORY_A), uuid(TEST_TYPE1))));
    ASSERT_NE(thing, nullptr);
    // The object finds this by the address of one of its own functions, so it shows that code
    // addresses are mapped back to the right bundle.
    EXPECT_STREQ(thing->OwnBundleIdentifier(), TEST_BUNDLE_ID);
    thing->Release();
}

TEST_F(PlugInService, CountsInstancesPerFactory)
{
    CFUUIDRef fa = uuid(TEST_FACTORY_A);
    // Counts are compared with this starting value, so objects already alive do not disturb the
    // test.
    int before = ZQPlugInGetInstanceCountForFactory(fa);
    std::vector<IUnknown*> made;
    for (int i = 0; i < 3; ++i)
        made.push_back(static_cast<IUnknown*>(CFPlugInInstanceCreate(kCFAllocatorDefault, fa, uuid(TEST_TYPE1))));
    EXPECT_EQ(ZQPlugInGetInstanceCountForFactory(fa), before + 3);
    // The count is of objects, not references: an extra AddRef and Release on a living object
    // leaves it alone.
    made[0]->AddRef();
    made[0]->Release();
    EXPECT_EQ(ZQPlugInGetInstanceCountForFactory(fa), before + 3);
    for (IUnknown* u : made)
        u->Release();
    EXPECT_EQ(ZQPlugInGetInstanceCountForFactory(fa), before);
    // Removing more than was added never goes below zero.
    CFPlugInRemoveInstanceForFactory(uuid("00000000-0000-0000-0000-0000000000EE"));
    EXPECT_EQ(ZQPlugInGetInstanceCountForFactory(uuid("00000000-0000-0000-0000-0000000000EE")), 0);
}

// Each folder built here breaks one thing, and loading it must give null plus a reason naming that
// thing. Afterwards the shared identifier must be unknown, so a refused bundle leaves no
// registration behind.
TEST(PlugInServiceRefusal, BrokenBundlesAreRefusedWithAReason)
{
    TempDir dir;
    const std::string goodSo = testBundlePath() + "/Contents/Linux/TestThing.so";
    // Valid by itself: it makes the loader look for Contents/Linux/Broken.so, so the bundles using
    // it fail at the executable or later.
    const std::string info = "identifier com.korvane.test.Broken\nexecutable Broken\n";
    const std::string factory = "factory A1B2C3D4-0002-4000-8000-0000000000C1 NoSuchFunction\n";

    dir.write("NotABundle/readme.txt", "x");
    dir.write("BadManifest.bundle/Contents/Info", "identifier only.this\n");
    dir.write("NoExecutable.bundle/Contents/Info", info);
    dir.write("GarbageExecutable.bundle/Contents/Info", info);
    dir.write("GarbageExecutable.bundle/Contents/Linux/Broken.so", "this is not an ELF file");
    // The loader would map its segments past the file's end.
    dir.write("CutShortExecutable.bundle/Contents/Info", info);
    // The first 65536 bytes of the good library: its headers are real but the rest of its contents
    // is missing.
    dir.write("CutShortExecutable.bundle/Contents/Linux/Broken.so", readTextFile(goodSo).substr(0, 64 << 10));
    dir.write("MissingSymbol.bundle/Contents/Info", info + factory);
    // A complete, loadable library, so only the function name in the manifest is wrong.
    dir.write("MissingSymbol.bundle/Contents/Linux/Broken.so", readTextFile(goodSo));
    // Names nobody writes to: a reader that opens them waits for ever.
    dir.write("FifoManifest.bundle/Contents/Resources/readme.txt", "x");
    // mkfifo does not create folders; the readme written just before is there to make Contents.
    ASSERT_EQ(0, ::mkfifo((dir / "FifoManifest.bundle/Contents/Info").c_str(), 0600));
    dir.write("FifoExecutable.bundle/Contents/Info", info);
    dir.write("FifoExecutable.bundle/Contents/Linux/readme.txt", "x");
    ASSERT_EQ(0, ::mkfifo((dir / "FifoExecutable.bundle/Contents/Linux/Broken.so").c_str(), 0600));

    // CutShortExecutable stands here twice, to check both the general start of its message and the
    // detail naming the file.
    const struct {
        const char* folder;
        std::string reason;
    } cases[] = {
        {"NotABundle", "not a bundle"},
        {"DoesNotExist.bundle", "no such folder"},
        {"BadManifest.bundle", "broken manifest"},
        {"NoExecutable.bundle", "missing executable"},
        {"GarbageExecutable.bundle", "cannot load executable"},
        {"CutShortExecutable.bundle", "cannot load executable: "},
        {"CutShortExecutable.bundle", "Contents/Linux/Broken.so: cut short: "},
        {"MissingSymbol.bundle", "NoSuchFunction not exported"},
        {"FifoManifest.bundle", "Contents/Info: not a regular file"},
        {"FifoExecutable.bundle", "Broken.so: not a regular file"},
    };
    for (auto& c : cases) {
        EXPECT_EQ(load(dir / c.folder), nullptr) << c.folder;
        // The last error belongs to the load just above, so it must be read before the next one.
        EXPECT_NE(std::string(ZQPlugInServiceLastError()).find(c.reason), std::string::npos)
            << c.folder << ": " << ZQPlugInServiceLastError();
    }
    EXPECT_EQ(CFBundleGetBundleWithIdentifier("com.korvane.test.Broken"), nullptr);
    EXPECT_EQ(CFPlugInFindFactoriesForPlugInType(uuid("A1B2C3D4-0002-4000-8000-0000000000C1")), nullptr);
}

TEST(PlugInServiceIds, TextFormAndInterning)
{
    CFUUIDRef a = uuid("1f12db7c-61f4-497b-9fb6-9adcd452af92");
    CFUUIDRef b = CFUUIDGetConstantUUIDWithBytes(kCFAllocatorDefault, 0x1F, 0x12, 0xDB, 0x7C, 0x61, 0xF4, 0x49,
                                                 0x7B, 0x9F, 0xB6, 0x9A, 0xDC, 0xD4, 0x52, 0xAF, 0x92);
    // Pointers are compared on purpose: equal ids share one object, whether made from lower-case
    // text or from bytes.
    EXPECT_EQ(a, b);
    EXPECT_TRUE(CFEqual(a, b));
    // The object begins with its 16 bytes.
    EXPECT_EQ(std::memcmp(a, "\x1F\x12\xDB\x7C\x61\xF4\x49\x7B\x9F\xB6\x9A\xDC\xD4\x52\xAF\x92", 16), 0);
    EXPECT_EQ(ZQUUIDBytesToString(CFUUIDGetUUIDBytes(a)), "1F12DB7C-61F4-497B-9FB6-9ADCD452AF92");

    // In turn: empty, without hyphens, one digit short, a letter that is no hex digit, and one
    // digit too many.
    for (const char* bad : {"", "1F12DB7C61F4497B9FB69ADCD452AF92", "1F12DB7C-61F4-497B-9FB6-9ADCD452AF9",
                            "1F12DB7C-61F4-497B-9FB6-9ADCD452AF9G", "1F12DB7C-61F4-497B-9FB6-9ADCD452AF920"})
        EXPECT_EQ(uuid(bad), nullptr) << bad;

    CFUUIDRef r1 = CFUUIDCreate(kCFAllocatorDefault), r2 = CFUUIDCreate(kCFAllocatorDefault);
    EXPECT_FALSE(CFEqual(r1, r2));
    // The high half of this byte is the UUID version; 4 marks a random one.
    EXPECT_EQ(CFUUIDGetUUIDBytes(r1).byte6 & 0xF0, 0x40);
}

TEST(PlugInServiceThreads, ConcurrentLoadsAndCreationsAgree)
{
    std::vector<std::thread> threads;
    // Sized before the threads start, so each writes only its own slot and needs no lock.
    std::vector<CFPlugInRef> got(8, nullptr);
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            got[i] = load(testBundlePath());
            for (int k = 0; k < 50; ++k) {
                // The type comes first here and the factory second, the reverse of
                // CFPlugInInstanceCreate. Both are Y_GUID, so the compiler does not notice a swap.
                IUnknown* u = CreateIUnknown(Y_GUID::parse(TEST_TYPE1), Y_GUID::parse(TEST_FACTORY_A));
                if (u)
                    u->Release();
            }
        });
    for (auto& t : threads)
        t.join();
    for (CFPlugInRef p : got) {
        // All eight loads must answer one object, each with a reference to release.
        EXPECT_EQ(p, got[0]);
        CFRelease(p);
    }
    // An absolute zero: up to 400 objects were made and released here, and tests run earlier in
    // this process must have released theirs as well.
    EXPECT_EQ(ZQPlugInGetInstanceCountForFactory(uuid(TEST_FACTORY_A)), 0);
}

}  // namespace
