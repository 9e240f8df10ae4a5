/*
 * Loads one plug-in module, from a bundle folder or a bare shared object, and keeps its code in
 * memory while the Module lives. load() goes from the path to the executable, then to the library
 * handle, the entry call and the factory, storing each result in the object as it goes. A failure
 * on the way returns null, and the destructor then undoes just the steps recorded so far. The
 * class list is read once during loading, and later lookups search that copy.
 */
#include "Module.h"

#include "CrossModuleFactory.h"
#include "HostApplication.h"
#include "LibraryFile.h"

#include "sdk/base/strings/fstring.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstring>

namespace qpx3host {

namespace {

typedef bool (*BundleEntryFunction)(CFBundleRef);
typedef bool (*BundleExitFunction)();
typedef IPluginFactory* (*GetFactoryFunction)();

// Counts up to the first zero or to units, whichever comes first, so a field filled to its end is
// not read past. A 64-unit field holding Gain and a zero gives n = 4.
std::string utf8Of(const char16* field, int32 units)
{
    int32 n = 0;
    while (n < units && field[n])
        ++n;
    String text(field, n, false);
    text.toMultiByte(kCP_UTF8);
    return text.text8();
}

// A path that does not exist answers false too, so load() then treats it as a shared object and
// dlopen supplies the error text.
bool isFolder(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

std::string fieldText(const char* field, size_t size)
{
    return std::string(field, strnlen(field, size));
}

std::unique_ptr<Module> Module::load(const std::string& modulePath, std::string& error)
{
    std::unique_ptr<Module> module(new Module);
    module->path = modulePath;
    std::string executable = modulePath;
    if (isFolder(modulePath)) {
        CFURLRef url = CFURLCreateFromFileSystemRepresentation(
            kCFAllocatorDefault, reinterpret_cast<const uint8_t*>(modulePath.c_str()), CFIndex(modulePath.size()), true);
        module->bundle = url ? CFPlugInCreate(kCFAllocatorDefault, url) : nullptr;
        CFRelease(url);
        if (!module->bundle) {
            error = "not a plug-in bundle: " + modulePath;
            if (*ZQPlugInServiceLastError())
                error += std::string(" (") + ZQPlugInServiceLastError() + ")";
            return nullptr;
        }
        CFURLRef exe = CFBundleCopyExecutableURL(module->bundle);
        executable = exe ? ZQURLPath(exe) : std::string();
        CFRelease(exe);
        if (executable.empty()) {
            error = "the bundle names no executable: " + modulePath;
            return nullptr;
        }
    }
    // dlopen would wait on a FIFO for a writer, and map the segments of a
    // file cut short past its end.
    struct stat st;
    // When stat itself fails, both checks are skipped and dlopen reports the reason.
    if (::stat(executable.c_str(), &st) == 0) {
        std::string why;
        if (!S_ISREG(st.st_mode)) {
            error = "cannot load " + executable + ": not a regular file";
            return nullptr;
        }
        if (!ZQLibraryFileIsWhole(executable, why)) {
            error = "cannot load " + executable + ": " + why;
            return nullptr;
        }
    }
    // A name without a slash would send dlopen to the library search path.
    const std::string file = executable.find('/') == std::string::npos ? "./" + executable : executable;
    // RTLD_NOW makes an unresolved symbol fail here instead of at a later call, and RTLD_LOCAL
    // keeps this module's symbols from serving modules loaded later.
    module->handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module->handle) {
        const char* reason = dlerror();
        error = "cannot load " + executable + ": " + (reason ? reason : "unknown reason");
        return nullptr;
    }
    auto entry = reinterpret_cast<BundleEntryFunction>(dlsym(module->handle, "bundleEntry"));
    auto exit = reinterpret_cast<BundleExitFunction>(dlsym(module->handle, "bundleExit"));
    auto getFactory = reinterpret_cast<GetFactoryFunction>(dlsym(module->handle, "GetPluginFactory"));
    if (!entry || !exit || !getFactory) {
        error = "not a plug-in module (bundleEntry, bundleExit or GetPluginFactory missing): " + executable;
        return nullptr;
    }
    // The bundle is null here when the path named a shared object directly.
    if (!entry(module->bundle)) {
        error = "bundleEntry failed: " + executable;
        return nullptr;
    }
    // Recorded only after bundleEntry succeeded, so the destructor does not call bundleExit for a
    // module that refused to start.
    module->exitFunction = exit;
    module->factory = getFactory();
    if (!module->factory) {
        error = "the module gives no factory: " + executable;
        return nullptr;
    }
    module->readClasses();
    hostComponentFactory()->addFactory(module->factory);
    return module;
}

// Undoes load() in reverse: the factory goes before bundleExit, and dlclose comes after both
// because their code lives in the library. Instances made from this module must be released before
// this point.
Module::~Module()
{
    if (factory) {
        hostComponentFactory()->removeFactory(factory);
        factory->release();
    }
    if (exitFunction)
        exitFunction();
    if (handle)
        dlclose(handle);
    if (bundle)
        CFRelease(bundle);
}

void Module::readClasses()
{
    factory->getFactoryInfo(&factoryInfo);
    FUnknownPtr<IPluginFactory2> factory2(factory);
    FUnknownPtr<IPluginFactory3> factory3(factory);
    const int32 count = factory->countClasses();
    for (int32 i = 0; i < count; ++i) {
        ClassInfo info;
        PClassInfo2 ci2;
        PClassInfoW ciw;
        PClassInfo ci;
        // The 8-bit extended record is preferred, then the Unicode one, then the basic one. With
        // the basic record the flags stay 0 and the vendor, version and subcategory texts stay
        // empty.
        if (factory2 && factory2->getClassInfo2(i, &ci2) == resultOk) {
            info.cid = FUID(ci2.cid);
            info.cardinality = ci2.cardinality;
            info.category = fieldText(ci2.category, sizeof(ci2.category));
            info.name = fieldText(ci2.name, sizeof(ci2.name));
            info.classFlags = ci2.classFlags;
            info.subCategories = fieldText(ci2.subCategories, sizeof(ci2.subCategories));
            info.vendor = fieldText(ci2.vendor, sizeof(ci2.vendor));
            info.version = fieldText(ci2.version, sizeof(ci2.version));
            info.sdkVersion = fieldText(ci2.sdkVersion, sizeof(ci2.sdkVersion));
        } else if (factory3 && factory3->getClassInfoUnicode(i, &ciw) == resultOk) {
            info.cid = FUID(ciw.cid);
            info.cardinality = ciw.cardinality;
            info.category = fieldText(ciw.category, sizeof(ciw.category));
            info.name = utf8Of(ciw.name, 64);
            info.classFlags = ciw.classFlags;
            info.subCategories = fieldText(ciw.subCategories, sizeof(ciw.subCategories));
            info.vendor = utf8Of(ciw.vendor, 64);
            info.version = utf8Of(ciw.version, 64);
            info.sdkVersion = utf8Of(ciw.sdkVersion, 64);
        } else if (factory->getClassInfo(i, &ci) == resultOk) {
            info.cid = FUID(ci.cid);
            info.cardinality = ci.cardinality;
            info.category = fieldText(ci.category, sizeof(ci.category));
            info.name = fieldText(ci.name, sizeof(ci.name));
        } else {
            // A class that gives no record is left out, so positions in classes can differ from
            // the factory's indexes.
            continue;
        }
        classes.push_back(info);
    }
}

void* Module::getSymbol(const char* name) const
{
    return handle && name ? dlsym(handle, name) : nullptr;
}

// The first class in list order that matches by id or by name wins. The pointer leads into classes
// and is good only while the Module lives.
const ClassInfo* Module::findClass(const std::string& nameOrId) const
{
    FUID id;
    const bool isId = id.fromString(nameOrId.c_str()) || id.fromRegistryString(nameOrId.c_str());
    for (const ClassInfo& info : classes)
        if ((isId && info.cid == id) || info.name == nameOrId)
            return &info;
    return nullptr;
}

} // namespace qpx3host
