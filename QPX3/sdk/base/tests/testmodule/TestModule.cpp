// A plug-in module built for the tests only: three classes in its factory,
// and hooks through which tests look at the module's own globals.
#include "sdk/base/factory/moduleentry.h"
#include "sdk/base/factory/pluginfactory.h"
#include "sdk/base/objects/singleton.h"

#include <cstring>

using namespace Ostrel;

namespace {

int initCalls = 0;
int deinitCalls = 0;

// The counter is borrowed, not owned: the destructor adds one through the pointer, so the int has
// to outlive the object. With the default null nothing is recorded.
class TestObject : public FObject {
public:
    explicit TestObject(int* destroyed = nullptr) : destroyed(destroyed) {}
    ~TestObject() override
    {
        if (destroyed)
            ++*destroyed;
    }

private:
    int* destroyed;
};

FUnknown* createTestObject(void*)
{
    return (new TestObject)->unknownCast();
}

FObject* singletonSlot = nullptr;

} // namespace

bool InitModule()
{
    ++initCalls;
    return true;
}

bool DeinitModule()
{
    ++deinitCalls;
    return true;
}

IPluginFactory* GetPluginFactory()
{
    // One factory serves all callers while it exists. Each later call adds a reference, which its
    // caller must release; the first call returns the factory as created.
    if (gPluginFactory) {
        gPluginFactory->addRef();
        return gPluginFactory;
    }
    PFactoryInfo info("Korvane Test", "https://korvane.example/test", "test@korvane.example", 0);
    gPluginFactory = new CPluginFactory(info);
    static const char* const kNames[] = {"Test Processor", "Test Controller", "Test Extra"};
    for (int i = 0; i < 3; ++i) {
        // Only the first word differs: i = 0, 1, 2 gives 0x51A7E000, 0x51A7E001 and 0x51A7E002, so
        // the classes have distinct ids although one function creates them all.
        FUID cid(0x51A7E000u + uint32(i), 0x00010002u, 0x00030004u, 0x00050006u);
        PClassInfo2 ci(cid, PClassInfo::kManyInstances, "Audio Module Class", kNames[i], 0, "Fx|Test",
                       "Korvane Test", "1.0.0", "QPX3 3.6.0");
        gPluginFactory->registerClass(&ci, createTestObject);
    }
    return gPluginFactory;
}

QPX_EXPORT int QpxTest_initCalls()
{
    return initCalls;
}

QPX_EXPORT int QpxTest_deinitCalls()
{
    return deinitCalls;
}

QPX_EXPORT const char* QpxTest_path()
{
    return gPath;
}

QPX_EXPORT CFBundleRef QpxTest_moduleHandle()
{
    return moduleHandle;
}

QPX_EXPORT void QpxTest_classId(char* out)
{
    // Copies the raw 16 bytes of the id, so out needs room for 16.
    std::memcpy(out, FObject::iid.data, 16);
}

// A singleton kept by the module until it is unloaded.
QPX_EXPORT void QpxTest_makeSingleton(int* destroyed)
{
    singletonSlot = new TestObject(destroyed);
    // The address of the slot is registered, not the object's, so the slot has to be a static.
    Singleton::registerInstance(&singletonSlot);
}
