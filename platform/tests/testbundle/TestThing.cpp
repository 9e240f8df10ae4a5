// A small bundle for the plug-in service's tests: two factories, two types.
#include "ComponentObject.h"
#include "TestThing.h"

namespace {

class TestThing : public ComponentObject<ITestThing> {
public:
    TestThing(const Y_GUID& factory, int32_t answer)
        : ComponentObject<ITestThing>(nullptr, factory, true, Y_GUID::parse(TEST_IID_THING)), answer_(answer)
    {
    }
    int32_t Answer() override { return answer_; }
    const char* OwnBundleIdentifier() override
    {
        // Any address inside this module would do; anchor exists to supply one.
        CFBundleRef b = ZQBundleForAddress(reinterpret_cast<const void*>(&anchor));
        return b ? CFBundleGetIdentifier(b) : "";
    }
    static void anchor() {}

private:
    int32_t answer_;
};

// Gives null for a type other than the factory's own. Otherwise the caller gets the new object's
// reference and must release it.
void* make(CFUUIDRef typeUUID, const char* wantedType, const char* factory, int32_t answer)
{
    if (Y_GUID(CFUUIDGetUUIDBytes(typeUUID)) != Y_GUID::parse(wantedType))
        return nullptr;
    // The cast comes before the pointer turns into void*, since callers turn it back into
    // IUnknown.
    return static_cast<IUnknown*>(new TestThing(Y_GUID::parse(factory), answer));
}

}  // namespace

extern "C" void* TestFactoryA(CFAllocatorRef, CFUUIDRef typeUUID)
{
    return make(typeUUID, TEST_TYPE1, TEST_FACTORY_A, 42);
}

extern "C" void* TestFactoryB(CFAllocatorRef, CFUUIDRef typeUUID)
{
    return make(typeUUID, TEST_TYPE2, TEST_FACTORY_B, 7);
}
