/*
 * Checks the id conversions, the 16-bit strings, the atomic helpers, creation through the plug-in
 * service and aggregation against literal expected values. The creation tests share one plug-in
 * bundle, loaded once for their suite, and read a factory's instance count to see an instance come
 * and go. The aggregation test uses a small local component whose destructor sets a flag outside
 * the object.
 */
#include "ComponentObject.h"
#include "CrossPlatformCOM.h"
#include "TestDirs.h"
#include "TestThing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

TEST(Y_GUID, MemoryHoldsTheIdBytesInTextOrder)
{
    const Y_GUID g = Y_GUID::parse("1F12DB7C-61F4-497B-9FB6-9ADCD452AF92");
    // The bytes stand as the text shows them. Storing the first field as a little-endian number
    // would put 0x7C first and fail here.
    const uint8_t expected[16] = {0x1F, 0x12, 0xDB, 0x7C, 0x61, 0xF4, 0x49, 0x7B,
                                  0x9F, 0xB6, 0x9A, 0xDC, 0xD4, 0x52, 0xAF, 0x92};
    EXPECT_EQ(std::memcmp(&g, expected, 16), 0);
    CFUUIDBytes b = g.toCFUUIDBytes();
    EXPECT_EQ(std::memcmp(&b, expected, 16), 0);
    EXPECT_EQ(Y_GUID(b), g);
    EXPECT_EQ(g.toString(), "1F12DB7C-61F4-497B-9FB6-9ADCD452AF92");
    EXPECT_EQ(Y_GUID::parse(g.toString().c_str()), g);
}

TEST(Y_GUID, ElevenPartsAreStoredFieldByField)
{
    Y_GUID g(0x11223344, 0x5566, 0x7788, 1, 2, 3, 4, 5, 6, 7, 8);
    EXPECT_EQ(g.data1, 0x11223344u);
    EXPECT_EQ(g.data2, 0x5566);
    EXPECT_EQ(g.data3, 0x7788);
    EXPECT_EQ(g.data4[0], 1);
    EXPECT_EQ(g.data4[7], 8);
    EXPECT_NE(g, Y_GUID());
}

TEST(Y_GUID, MalformedTextLeavesTheIdAlone)
{
    // Starts from a real id rather than the zero id, so that clearing or partly overwriting it on
    // failure would show.
    Y_GUID g = Y_GUID::parse("CCA20971-AE02-4D57-B3C4-38B538F638C6");
    const Y_GUID before = g;
    // In turn: no text, one digit short, no hyphens, and a first character that is not a hex
    // digit.
    for (const char* bad : {"", "CCA20971-AE02-4D57-B3C4-38B538F638C", "CCA20971AE024D57B3C438B538F638C6",
                            "ZZA20971-AE02-4D57-B3C4-38B538F638C6"}) {
        EXPECT_FALSE(Y_GUID::fromString(bad, g)) << bad;
        EXPECT_EQ(g, before);
    }
    EXPECT_FALSE(Y_GUID::fromString(nullptr, g));
    EXPECT_EQ(Y_GUID::parse("nonsense"), Y_GUID());
    EXPECT_EQ(IID_IUnknown.toString(), "00000000-0000-0000-C000-000000000046");
}

TEST(OLEString, LengthsTerminatorAndNullInput)
{
    const UniChar16 hello[] = {'h', 'e', 'l', 'l', 'o', 0};
    const UniChar16 empty[] = {0};
    EXPECT_EQ(wideStrLen(nullptr), 0);
    EXPECT_EQ(wideStrLen(empty), 0);
    EXPECT_EQ(wideStrLen(hello), 5);

    // The strings are made while this table is initialised, and the loop below frees each one
    // after comparing it.
    const struct {
        const char* name;
        UniChar16* made;
        std::vector<UniChar16> expected;
    } cases[] = {
        {"whole text", CreateOLEString(hello), {'h', 'e', 'l', 'l', 'o', 0}},
        {"first three", CreateOLEString(hello, 3), {'h', 'e', 'l', 0}},
        {"length 0 of a longer text", CreateOLEString(hello, 0), {0}},
        {"null text", CreateOLEString(nullptr), {0}},
        {"null text with a length", CreateOLEString(nullptr, 4), {0}},
        {"negative length", CreateOLEString(hello, -2), {0}},
    };
    for (auto& c : cases) {
        ASSERT_NE(c.made, nullptr) << c.name;
        // The expected vector includes the terminator, so its size reads exactly the units that
        // must have been written: four for "first three".
        EXPECT_EQ(std::vector<UniChar16>(c.made, c.made + c.expected.size()), c.expected) << c.name;
        std::free(c.made);
    }
}

TEST(Interlocked, AddsAndAnswersAsDocumented)
{
    volatile int32_t v = 2;
    EXPECT_EQ(InterlockedExchangeAdd(&v, 5), 2);
    EXPECT_EQ(v, 7);
    v = 1;
    EXPECT_EQ(InterlockedDecrement(&v), 0);
    EXPECT_EQ(InterlockedIncrement(&v), 1);

    // Each round adds 1, adds 2 and takes 1 away, a net 2. Four threads of 10000 rounds must
    // therefore end at 80000, and a lost update would leave another total.
    volatile int32_t shared = 0;
    std::vector<std::thread> ts;
    for (int i = 0; i < 4; ++i)
        ts.emplace_back([&] {
            for (int k = 0; k < 10000; ++k) {
                InterlockedIncrement(&shared);
                InterlockedExchangeAdd(&shared, 2);
                InterlockedDecrement(&shared);
            }
        });
    for (auto& t : ts)
        t.join();
    EXPECT_EQ(shared, 4 * 10000 * 2);
}

// Loads the test bundle once and keeps its reference for the whole suite, since the factories come
// from it. A failed load leaves plugin_ null, which each test asserts against before it creates
// anything.
class CreateIUnknownTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string path = envOr("ZQ640_TEST_STAGE_DIR", ".") + "/plugins/TestThing.bundle";
        CFURLRef url = CFURLCreateFromFileSystemRepresentation(
            kCFAllocatorDefault, reinterpret_cast<const uint8_t*>(path.c_str()), static_cast<CFIndex>(path.size()), true);
        plugin_ = CFPlugInCreate(kCFAllocatorDefault, url);
        CFRelease(url);
    }
    static void TearDownTestSuite() { CFRelease(plugin_); }
    static CFPlugInRef plugin_;
};
CFPlugInRef CreateIUnknownTest::plugin_ = nullptr;

TEST_F(CreateIUnknownTest, CreatesThroughTheListedFactoryAndCountsInstances)
{
    ASSERT_NE(plugin_, nullptr) << ZQPlugInServiceLastError();
    const Y_GUID type = Y_GUID::parse(TEST_TYPE1), factory = Y_GUID::parse(TEST_FACTORY_A);
    CFUUIDRef fa = CFUUIDCreateFromUUIDBytes(kCFAllocatorDefault, factory.toCFUUIDBytes());

    IUnknown* u = CreateIUnknown(type, factory);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(ZQPlugInGetInstanceCountForFactory(fa), 1);

    void* thing = nullptr;
    // The query adds a second reference to the one from creation. Releasing through thing
    // therefore answers 1 and the factory still counts one instance; only the release through u
    // brings both counts to 0.
    ASSERT_EQ(u->QueryInterface(Y_GUID::parse(TEST_IID_THING).toCFUUIDBytes(), &thing), S_OK);
    EXPECT_EQ(static_cast<ITestThing*>(thing)->Answer(), 42);
    // Starts as a non-null value so that the test can see the failed query clear it.
    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(u->QueryInterface(Y_GUID::parse(TEST_TYPE2).toCFUUIDBytes(), &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(u->QueryInterface(IID_IUnknown.toCFUUIDBytes(), nullptr), E_POINTER);

    EXPECT_EQ(static_cast<ITestThing*>(thing)->Release(), 1u);
    EXPECT_EQ(ZQPlugInGetInstanceCountForFactory(fa), 1);
    EXPECT_EQ(u->Release(), 0u);
    EXPECT_EQ(ZQPlugInGetInstanceCountForFactory(fa), 0);
}

TEST_F(CreateIUnknownTest, WrongFactoryOrUnknownTypeGivesNull)
{
    ASSERT_NE(plugin_, nullptr);
    // Factory B is registered, but not for type 1.
    EXPECT_EQ(CreateIUnknown(Y_GUID::parse(TEST_TYPE1), Y_GUID::parse(TEST_FACTORY_B)), nullptr);
    EXPECT_EQ(CreateIUnknown(Y_GUID::parse("00000000-0000-0000-0000-0000000000FF"), Y_GUID::parse(TEST_FACTORY_A)),
              nullptr);
    // Ids built from numeric parts are not the plug-in service's bytes.
    Y_GUID numeric(0xA1B2C3D4, 0x0001, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 0x01);
    // On a little-endian host the first part lies in memory as D4 C3 B2 A1, so the service is
    // asked for a type that nobody registered.
    EXPECT_EQ(CreateIUnknown(numeric, Y_GUID::parse(TEST_FACTORY_A)), nullptr);
    // Factory B does work with its own type, so the null further up comes from the wrong pairing
    // and not from a missing factory.
    IUnknown* b = CreateIUnknown(Y_GUID::parse(TEST_TYPE2), Y_GUID::parse(TEST_FACTORY_B));
    ASSERT_NE(b, nullptr);
    b->Release();
}

// Aggregation: an inner object forwards everything to its outer object.
class IProbe : public IUnknown {
public:
    virtual int Value() = 0;
};

const Y_GUID kProbeIid = Y_GUID::parse("A1B2C3D4-0004-4000-8000-000000000001");

// A component that registers with no factory, so it needs no plug-in. The using declaration makes
// the protected non-delegating query callable from the test, and the public destructor allows a
// direct delete.
class Probe : public ComponentObject<IProbe> {
public:
    Probe(IUnknown* outer, bool* destroyed)
        : ComponentObject<IProbe>(outer, Y_GUID(), false, kProbeIid), destroyed_(destroyed)
    {
    }
    ~Probe() override { *destroyed_ = true; }
    int Value() override { return 5; }
    using ComponentObject<IProbe>::NonDelegatingQueryInterface;

private:
    // Points outside the object, so the flag can still be read after the object is gone.
    bool* destroyed_;
};

TEST(ComponentObject, StandAloneAndAggregated)
{
    bool outerGone = false, innerGone = false;
    // The outer object's count starts at 1. AddRef on the inner object makes it 2, and the query
    // through the inner object makes it 3.
    auto* outer = new Probe(nullptr, &outerGone);
    auto* inner = new Probe(outer, &innerGone);

    // Counting and queries on the inner object reach the outer object.
    EXPECT_EQ(inner->AddRef(), 2u);
    void* p = nullptr;
    EXPECT_EQ(inner->QueryInterface(kProbeIid.toCFUUIDBytes(), &p), S_OK);
    EXPECT_EQ(p, static_cast<IProbe*>(outer));
    // Its own query still hands out itself.
    void* own = nullptr;
    // The pointer is the inner object, but the reference is added through AddRef, which forwards
    // to the outer object. Its count becomes 4, so the releases below answer 3, 2 and 1.
    EXPECT_EQ(inner->NonDelegatingQueryInterface(kProbeIid.toCFUUIDBytes(), &own), S_OK);
    EXPECT_EQ(own, static_cast<IProbe*>(inner));
    EXPECT_EQ(outer->Release(), 3u);
    EXPECT_EQ(inner->Release(), 2u);
    EXPECT_EQ(inner->Release(), 1u);
    EXPECT_FALSE(outerGone);
    EXPECT_FALSE(innerGone);
    // The inner object's own count never moved from 1, because its AddRef and Release go to the
    // outer object. No Release could destroy it, and it must go while the test still holds its
    // pointer.
    delete inner;  // an outer object owns its inner objects
    EXPECT_EQ(outer->Release(), 0u);
    EXPECT_TRUE(outerGone);
}

}  // namespace
