// The parameter memory as clients get it: MemAPI_ZQ640.bundle loaded from
// the stage, an instance made by type and factory id.
#pragma once

#include "MemAPI.h"
#include "ModelService.h"
#include "TestDirs.h"

#include <gtest/gtest.h>

#include <string>

inline std::string stagedBundlePath()
{
    return envOr("ZQ640_STAGE_DIR", "") + "/mixDeck ZQ640.app/contents/plugins/MemAPI_ZQ640.bundle";
}

// Loads the bundle once per process (the plug-in service keeps it).
inline bool loadStagedBundle()
{
    static const bool loaded = [] {
        const std::string path = stagedBundlePath();
        CFURLRef url = CFURLCreateFromFileSystemRepresentation(
            kCFAllocatorDefault, reinterpret_cast<const uint8_t*>(path.c_str()),
            static_cast<CFIndex>(path.size()), true);
        CFPlugInRef plugin = CFPlugInCreate(kCFAllocatorDefault, url);
        CFRelease(url);
        return plugin != nullptr;
    }();
    return loaded;
}

// A new instance's IZQMemAPI (one reference, the caller's); null on failure.
inline IZQMemAPI* createStagedMemAPI()
{
    if (!loadStagedBundle())
        return nullptr;
    IUnknown* unknown = CreateIUnknown(kMemAPIPlugInTypeID, kMemAPIFactoryID);
    if (!unknown)
        return nullptr;
    void* p = nullptr;
    unknown->QueryInterface(IID_IZQMemAPI.toCFUUIDBytes(), &p);
    unknown->Release();
    return static_cast<IZQMemAPI*>(p);
}

template <class I>
I* queryInterface(IUnknown* object, const Y_GUID& iid, HRESULT* result = nullptr)
{
    void* p = reinterpret_cast<void*>(1);
    const HRESULT r = object->QueryInterface(iid.toCFUUIDBytes(), &p);
    if (result)
        *result = r;
    return static_cast<I*>(p);
}
