// Entry of MemAPI_ZQ640.bundle: the plug-in service calls the factory
// function for the library's plug-in type; clients never link this code.
#include "MemAPIImpl.h"

#include <new>

#define ZQ_EXPORT extern "C" __attribute__((visibility("default")))

ZQ_EXPORT void* MyFactoryFunction(CFAllocatorRef /*allocator*/, CFUUIDRef typeID)
{
    if (!typeID || Y_GUID(CFUUIDGetUUIDBytes(typeID)) != kMemAPIPlugInTypeID)
        return nullptr;
    // Stand-alone, not counted with the plug-in service; the one reference
    // is the caller's.
    MemAPI* memory = nullptr;
    try {
        memory = new MemAPI(nullptr, IID_IUnknown, false);
    } catch (...) {
        return nullptr;
    }
    return static_cast<IUnknown*>(memory);
}

ZQ_EXPORT void* MacLoaderFactory(CFAllocatorRef allocator, CFUUIDRef typeID)
{
    return MyFactoryFunction(allocator, typeID);
}
