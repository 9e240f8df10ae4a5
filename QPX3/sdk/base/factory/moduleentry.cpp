/*
 * Retains the bundle reference and records its path before InitModule runs, so that module set-up
 * can read both. bundleExit gives the reference back before DeinitModule runs, while gPath keeps
 * its text.
 */
#include "sdk/base/factory/moduleentry.h"

#include <cstring>

CFBundleRef ghInst = nullptr;
CFBundleRef moduleHandle = nullptr;
char gPath[2048] = {0};

namespace {

void storePath(CFBundleRef bundle)
{
    gPath[0] = 0;
    CFURLRef url = CFBundleCopyBundleURL(bundle);
    if (!url)
        return;
    if (!CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<uint8_t*>(gPath), sizeof(gPath)))
        gPath[0] = 0;
    gPath[sizeof(gPath) - 1] = 0;
    // The URL came from a Copy function and is owned here, so it is released whether or not the
    // conversion worked.
    CFRelease(url);
}

} // namespace

bool bundleEntry(CFBundleRef bundle)
{
    if (!bundle)
        bundle = ZQBundleForAddress(reinterpret_cast<const void*>(&bundleEntry));
    if (bundle) {
        CFRetain(bundle);
        ghInst = bundle;
        moduleHandle = bundle;
        storePath(bundle);
    }
    return InitModule();
}

bool bundleExit()
{
    if (moduleHandle) {
        CFRelease(moduleHandle);
        ghInst = nullptr;
        moduleHandle = nullptr;
    }
    return DeinitModule();
}
