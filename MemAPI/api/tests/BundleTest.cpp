// MemAPI_ZQ640.bundle from the stage: creation by ids, the factory
// functions, QueryInterface, slot order through the vtable, and the last
// Release.
#include "MemAPIImpl.h"
#include "MemObserverRecorder.h"
#include "StagedMemAPI.h"

#include "ItemTable.h"

#include <dlfcn.h>

namespace {

// Must lead to the same file the plug-in service loads, because the dlopen below finds a library
// only if it is already loaded.
std::string stagedExecutablePath() { return stagedBundlePath() + "/Contents/Linux/MemAPI_ZQ640.so"; }

TEST(MemAPIBundle, CreatesByTypeAndFactoryIdOnly)
{
    ASSERT_TRUE(loadStagedBundle()) << stagedBundlePath() << ": " << ZQPlugInServiceLastError();
    IUnknown* unknown = CreateIUnknown(kMemAPIPlugInTypeID, kMemAPIFactoryID);
    ASSERT_NE(nullptr, unknown);
    EXPECT_EQ(0u, unknown->Release());

    // Each id is replaced by a wrong one in turn, then the two are swapped, so a match on one id
    // alone or in the wrong position would show up here.
    EXPECT_EQ(nullptr, CreateIUnknown(IID_IModelService, kMemAPIFactoryID));
    EXPECT_EQ(nullptr, CreateIUnknown(kMemAPIPlugInTypeID, IID_IModelService));
    EXPECT_EQ(nullptr, CreateIUnknown(kMemAPIFactoryID, kMemAPIPlugInTypeID));
}

TEST(MemAPIBundle, FactoryFunctionsAnswerOnlyTheLibrarysType)
{
    ASSERT_TRUE(loadStagedBundle());
    // RTLD_NOLOAD gives a handle to the library already in the process instead of loading it. The
    // handle still counts as a reference, which the dlclose at the end gives back.
    void* so = dlopen(stagedExecutablePath().c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(nullptr, so) << dlerror();
    using Factory = void* (*)(CFAllocatorRef, CFUUIDRef);
    // Both exported names must behave alike: five ids are tried on each, and just the plug-in type
    // id yields an object.
    for (const char* name : {"MyFactoryFunction", "MacLoaderFactory"}) {
        auto factory = reinterpret_cast<Factory>(dlsym(so, name));
        ASSERT_NE(nullptr, factory) << name;
        struct Case {
            const Y_GUID* id;
            bool makes;
        };
        const Case cases[] = {{&kMemAPIPlugInTypeID, true}, {&IID_IModelService, false}, {&IID_IUnknown, false},
                              {&kMemAPIFactoryID, false},   {nullptr, false}};
        for (const Case& c : cases) {
            // The plug-in service passes an id object; ids are compared by value.
            CFUUIDRef id = c.id ? CFUUIDCreateFromUUIDBytes(kCFAllocatorDefault, c.id->toCFUUIDBytes()) : nullptr;
            auto* made = static_cast<IUnknown*>(factory(nullptr, id));
            EXPECT_EQ(c.makes, made != nullptr) << name << " " << (c.id ? c.id->toString() : "null");
            if (made) {
                EXPECT_EQ(0u, made->Release());  // the caller's is the only reference
            }
        }
    }
    // Not counted with the plug-in service.
    CFUUIDRef factoryId = CFUUIDCreateFromUUIDBytes(kCFAllocatorDefault, kMemAPIFactoryID.toCFUUIDBytes());
    IZQMemAPI* memory = createStagedMemAPI();
    ASSERT_NE(nullptr, memory);
    EXPECT_EQ(0, ZQPlugInGetInstanceCountForFactory(factoryId));
    memory->Release();
    dlclose(so);
}

// Follows the reference count through each query. It starts at 1, two successful queries raise it
// to 3, and the two releases bring it back to 1.
TEST(MemAPIBundle, QueryInterfaceAnswersTheModelServiceOnlyAfterCreate)
{
    IZQMemAPI* memory = createStagedMemAPI();
    ASSERT_NE(nullptr, memory);
    HRESULT r = S_OK;
    EXPECT_EQ(static_cast<IUnknown*>(memory), queryInterface<IUnknown>(memory, IID_IUnknown, &r));
    EXPECT_EQ(S_OK, r);
    EXPECT_EQ(memory, queryInterface<IZQMemAPI>(memory, IID_IZQMemAPI, &r));
    EXPECT_EQ(S_OK, r);
    // Each answer added a reference.
    EXPECT_EQ(2u, memory->Release());
    EXPECT_EQ(1u, memory->Release());

    EXPECT_EQ(nullptr, queryInterface<IModelService>(memory, IID_IModelService, &r));
    EXPECT_EQ(E_NOINTERFACE, r);
    // 2 here shows that the refused query left the count at 1.
    EXPECT_EQ(2u, memory->AddRef());
    EXPECT_EQ(1u, memory->Release());

    ASSERT_EQ(S_OK, memory->Create());
    IModelService* service = queryInterface<IModelService>(memory, IID_IModelService, &r);
    ASSERT_EQ(S_OK, r);
    ASSERT_NE(nullptr, service);
    // The service is a part of the memory: one count for both.
    EXPECT_EQ(3u, memory->AddRef());
    memory->Release();
    // Asking the service for the memory's interface must lead back to the same object, as COM
    // expects of an aggregated part.
    EXPECT_EQ(memory, queryInterface<IZQMemAPI>(service, IID_IZQMemAPI));
    memory->Release();
    // The answer is inverted: 1 means no device, 0 means there is one.
    EXPECT_EQ(1, service->IsExistDevice());  // no driver on this stage
    EXPECT_EQ(1u, service->Release());

    for (const Y_GUID* id : {&IID_IMemObserver, &IID_IMeterObserver, &kMemAPIFactoryID}) {
        EXPECT_EQ(nullptr, queryInterface<IUnknown>(memory, *id, &r));
        EXPECT_EQ(E_NOINTERFACE, r);
    }
    EXPECT_EQ(0u, memory->Release());
}

// Calls slot n of the object's vtable as the binary contract numbers it.
template <class R, class... A>
R callSlot(IZQMemAPI* object, int slot, A... args)
{
    using Fn = R (*)(IZQMemAPI*, A...);
    // The object's first word points to its vtable. The function type is built from the argument
    // types as passed, so callers must cast literals to the exact parameter types, as in
    // uint16_t(16), and the object itself goes first.
    void** vtable = *reinterpret_cast<void***>(object);
    return reinterpret_cast<Fn>(vtable[slot])(object, args...);
}

// Slots 0 to 2 belong to IUnknown, so Release is 2 and the memory's own methods start with Create
// at 3. A method inserted or moved in the interface would make these numbers reach the wrong
// function.
TEST(MemAPIBundle, SlotsAnswerInTheContractsOrder)
{
    IZQMemAPI* memory = createStagedMemAPI();
    ASSERT_NE(nullptr, memory);
    uint32_t v = 0;
    // The same read fails before Create and succeeds after it, giving the initial value 103.
    EXPECT_EQ(E_FAIL, (callSlot<HRESULT>(memory, 4, uint16_t(16), uint16_t(0), &v, uint16_t(0))));  // GetPrm
    EXPECT_EQ(S_OK, callSlot<HRESULT>(memory, 3));                                                  // Create
    EXPECT_EQ(S_OK, (callSlot<HRESULT>(memory, 4, uint16_t(16), uint16_t(0), &v, uint16_t(0))));
    EXPECT_EQ(103u, v);
    // IsDirty answers 1 for no and 0 for yes: clean after Create, dirty once 90 replaces 103,
    // clean again after ClearDirty.
    EXPECT_EQ(1, callSlot<HRESULT>(memory, 16));  // IsDirty: no
    EXPECT_EQ(S_OK, (callSlot<HRESULT>(memory, 5, uint16_t(16), uint16_t(0), uint32_t(90), uint16_t(0),
                                       uint16_t(0), false)));  // SetPrm
    EXPECT_EQ(0, callSlot<HRESULT>(memory, 16));
    EXPECT_EQ(S_OK, callSlot<HRESULT>(memory, 22));  // ClearDirty
    EXPECT_EQ(1, callSlot<HRESULT>(memory, 16));
    EXPECT_EQ(E_NOTIMPL, (callSlot<HRESULT>(memory, 13, static_cast<const uint8_t*>(nullptr), uint32_t(0), false)));
    // The bounds start out reversed, so the 16 expected in hi has to come from the call.
    uint32_t lo = 1, hi = 0;
    bool isSigned = false;
    EXPECT_EQ(S_OK, (callSlot<HRESULT>(memory, 6, uint16_t(21), &lo, &hi, &isSigned)));  // GetPrmMinMax
    EXPECT_EQ(16u, hi);
    EXPECT_EQ(E_FAIL, callSlot<HRESULT>(memory, 19));  // OpenPort: no device here
    EXPECT_EQ(1, callSlot<HRESULT>(memory, 21));       // IsOpenPort: no
    // The current memory holds 90 by now, but the cache still has the initial 103, which shows
    // that this slot reads the other memory.
    EXPECT_EQ(S_OK, (callSlot<HRESULT>(memory, 27, uint16_t(16), uint16_t(0), &v, uint16_t(0))));  // GetCachePrm
    EXPECT_EQ(103u, v);
    EXPECT_EQ(0, (callSlot<HRESULT>(memory, 32, SMD_FX_TYPE_CHANNEL_STRIP, uint16_t(3))));  // ChkFxPatch
    EXPECT_EQ(0u, callSlot<ULONG>(memory, 2));  // Release
}

// Goes through registration, a write, a scene round trip and a service query before the last
// Release, so that each has had its chance to leave a reference or a buffer behind.
TEST(MemAPIBundle, TheLastReleaseFreesEverything)
{
    // Leaks show under LeakSanitizer; what registration held comes back.
    MemObserverRecorder observer;
    IZQMemAPI* memory = createStagedMemAPI();
    ASSERT_NE(nullptr, memory);
    ASSERT_EQ(S_OK, memory->Create());
    memory->RegisterObserver(ChSendMixBus1Level, 0, &observer);
    memory->RegisterObserver(MorphSystemName, 7, &observer);
    memory->SetPrm(ChSendMixBus1Level, 0, 90, 0, 0, true);
    uint8_t* data = nullptr;
    uint32_t size = 0;
    ASSERT_EQ(S_OK, memory->GetSceneData(&data, &size, false));
    ASSERT_EQ(S_OK, memory->SetSceneData(data, size, IZQMemAPI::SEND_STORE));
    // The scene buffer belongs to the caller and is freed once SetSceneData has returned.
    free(data);
    IModelService* service = queryInterface<IModelService>(memory, IID_IModelService);
    ASSERT_NE(nullptr, service);
    service->Release();
    // Two registrations on top of the recorder's own reference make 3. The memory is released
    // without unregistering, so its destruction has to give both back.
    EXPECT_EQ(3, observer.refs());
    EXPECT_EQ(0u, memory->Release());
    EXPECT_EQ(1, observer.refs());
}

// Unlike the staged instance above, this one is constructed directly with registration switched
// on, so the plug-in service counts it.
TEST(MemAPIRegistration, ARegisteringInstanceIsCountedUntilItsLastRelease)
{
    CFUUIDRef factoryId = CFUUIDCreateFromUUIDBytes(kCFAllocatorDefault, kMemAPIFactoryID.toCFUUIDBytes());
    // Compared against a starting count, since other instances may already be registered in this
    // process.
    const int before = ZQPlugInGetInstanceCountForFactory(factoryId);
    // An empty maker means no model service, and Create is still expected to succeed.
    auto* memory = new MemAPI(nullptr, kMemAPIFactoryID, true, ModelLinkMaker());
    EXPECT_EQ(before + 1, ZQPlugInGetInstanceCountForFactory(factoryId));
    ASSERT_EQ(S_OK, memory->Create());
    EXPECT_EQ(0u, memory->Release());
    EXPECT_EQ(before, ZQPlugInGetInstanceCountForFactory(factoryId));
}

}  // namespace
