/*
 * Loads bundle folders with dlopen and records their factories and plug-in types in one
 * process-wide registry. CFPlugInCreate, CFBundleCreate and ZQBundleForAddress all go through
 * loadBundle, which checks the manifest, the library file and the factory symbols before it
 * registers the bundle; the type lookup and instance creation then work from those tables.
 * Bundles, URLs and arrays are reference-counted objects behind untyped pointers, while ids are
 * interned and uncounted. The registry's recursive mutex guards its tables, and a failed load
 * leaves its reason in a per-thread string.
 */
#include "CFPlugIn.h"
#include "LibraryFile.h"
#include "Manifest.h"
#include "SafeFile.h"

#include <dlfcn.h>
#include <sys/random.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <array>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_set>
#include <vector>

const CFAllocatorRef kCFAllocatorDefault = nullptr;

namespace {

// Base of the counted objects. CFTypeRef is an untyped pointer that is cast straight back to
// CFObj, so CFObj must stay the first base of each derived type. The virtual destructor lets
// CFRelease delete through this base and makes dynamic_cast possible. The count starts at 1, the
// creator's reference.
struct CFObj {
    virtual ~CFObj() = default;
    std::atomic<int> rc{1};
};

}  // namespace

// Has no CFObj base and no count, so a CFTypeRef must be tested with isUUID before it is cast to
// CFObj.
struct __CFUUID {
    CFUUIDBytes bytes;
};

struct __CFURL : CFObj {
    std::string path;
    bool dir = false;
};

struct __CFArray : CFObj {
    std::vector<CFTypeRef> items;
    // The array owns one reference to each counted item and gives it back here; whoever fills
    // items must retain first. Ids pass through CFRelease unchanged.
    ~__CFArray() override
    {
        for (CFTypeRef p : items)
            CFRelease(p);
    }
};

struct __CFBundle : CFObj {
    std::string path;  // canonical folder of the bundle
    BundleManifest manifest;
    void* handle = nullptr;
};

namespace {

using Key = std::array<uint8_t, 16>;

Key keyOf(const CFUUIDBytes& b)
{
    Key k;
    std::memcpy(k.data(), &b, 16);
    return k;
}

// The bundle pointer needs no reference of its own, since CFRelease never deletes a bundle.
struct Factory {
    CFPlugInFactoryFunction fn = nullptr;
    __CFBundle* bundle = nullptr;
};

// Lives for the whole process: loaded bundles are never unloaded, ids never freed.
struct Registry {
    // Recursive because loadBundle holds it across dlopen, whose library initialisers may call
    // back into this service on the same thread, and because intern and isUUID lock it again under
    // callers that already hold it.
    std::recursive_mutex m;
    std::map<Key, __CFUUID*> uuids;
    // Addresses of the interned ids, which let isUUID recognise one without reading through the
    // pointer.
    std::unordered_set<const void*> uuidObjects;
    std::map<std::string, __CFBundle*> bundlesByPath;
    std::vector<__CFBundle*> bundles;
    std::map<Key, Factory> factories;
    // Plug-in type to the factory ids that manifests list for it, in load order. A listed factory
    // need not be registered, so readers also check factories.
    std::map<Key, std::vector<Key>> types;
    std::map<Key, int> instances;
};

Registry& reg()
{
    // Never deleted, so calls made from static destructors at process exit still find it.
    static Registry* r = new Registry;
    return *r;
}

thread_local std::string tLastError;

bool isUUID(CFTypeRef p)
{
    Registry& r = reg();
    std::lock_guard<std::recursive_mutex> g(r.m);
    return r.uuidObjects.count(p) != 0;
}

// Returns the one object for these bytes, creating it on first use. Lookup and insertion happen
// under one lock, so two threads cannot create two objects for the same id.
CFUUIDRef intern(const CFUUIDBytes& bytes)
{
    Registry& r = reg();
    std::lock_guard<std::recursive_mutex> g(r.m);
    Key k = keyOf(bytes);
    auto it = r.uuids.find(k);
    if (it != r.uuids.end())
        return it->second;
    auto* u = new __CFUUID{bytes};
    r.uuids[k] = u;
    r.uuidObjects.insert(u);
    return u;
}

CFURLRef makeURL(std::string path, bool dir)
{
    // Trailing slashes go, so CFEqual can compare paths as text, but the root keeps its own:
    // "/a/b//" becomes "/a/b" and "//" becomes "/".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    auto* u = new __CFURL;
    u->path = std::move(path);
    u->dir = dir;
    return u;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Records the reason for this thread; loud also prints it, for folders that look like bundles but
// are broken.
void refuse(const std::string& path, const std::string& why, bool loud)
{
    tLastError = path + ": " + why;
    if (loud)
        std::fprintf(stderr, "plug-in service: %s\n", tLastError.c_str());
}

// A manifest is a few lines; anything else at its name is not waited on.
constexpr size_t kMaxManifestBytes = size_t(64) << 10;

// Answers the bundle with one reference for the caller, or nullptr with the reason in tLastError.
// The lock is held from lookup to registration, so two threads asking for the same folder cannot
// both load it.
__CFBundle* loadBundle(const std::string& folder)
{
    tLastError.clear();
    char real[PATH_MAX];
    // The resolved path is the registry key, so a symbolic link or a relative path to a loaded
    // bundle finds the same entry.
    if (!realpath(folder.c_str(), real)) {
        refuse(folder, "no such folder", false);
        return nullptr;
    }
    std::string path = real;
    Registry& r = reg();
    std::lock_guard<std::recursive_mutex> g(r.m);
    auto known = r.bundlesByPath.find(path);
    if (known != r.bundlesByPath.end()) {
        known->second->rc++;
        return known->second;
    }
    std::string info, why;
    if (!safefile::readRegularFile(path + "/Contents/Info", kMaxManifestBytes, info, why)) {
        // A folder without a manifest is simply no bundle; one whose manifest
        // is not a file to read (a FIFO, a device, too large) is refused aloud.
        if (errno == ENOENT || errno == ENOTDIR)
            refuse(path, "not a bundle (no Contents/Info)", false);
        else
            refuse(path, "Contents/Info: " + why, true);
        return nullptr;
    }
    BundleManifest manifest;
    std::string error;
    if (!parseBundleManifest(info, manifest, error)) {
        refuse(path, "broken manifest: " + error, true);
        return nullptr;
    }
    std::string so = path + "/Contents/Linux/" + manifest.executable + ".so";
    struct stat st;
    if (stat(so.c_str(), &st) != 0) {
        refuse(path, "missing executable " + so, true);
        return nullptr;
    }
    // dlopen would wait on a FIFO for a writer.
    if (!S_ISREG(st.st_mode)) {
        refuse(path, "executable " + so + ": not a regular file", true);
        return nullptr;
    }
    // dlopen would map the segments of a file cut short past its end.
    if (!ZQLibraryFileIsWhole(so, why)) {
        refuse(path, "cannot load executable: " + so + ": " + why, true);
        return nullptr;
    }
    // RTLD_NOW makes an unresolved function symbol fail here, with a reason, and not at some later
    // call. RTLD_LOCAL keeps one bundle's symbols from satisfying another's.
    void* handle = dlopen(so.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* e = dlerror();
        refuse(path, std::string("cannot load executable: ") + (e ? e : "unknown error"), true);
        return nullptr;
    }
    // Every factory symbol is resolved before the bundle enters the tables, so a missing one needs
    // only dlclose and leaves no entry that points into the closed library.
    std::vector<std::pair<Key, CFPlugInFactoryFunction>> fns;
    for (auto& f : manifest.factories) {
        void* sym = dlsym(handle, f.second.c_str());
        if (!sym) {
            refuse(path, "factory function " + f.second + " not exported", true);
            dlclose(handle);
            return nullptr;
        }
        fns.emplace_back(keyOf(f.first), reinterpret_cast<CFPlugInFactoryFunction>(sym));
    }

    auto* b = new __CFBundle;
    b->path = path;
    b->manifest = std::move(manifest);
    b->handle = handle;
    // One reference for the registry, one for the caller.
    b->rc = 2;
    r.bundlesByPath[path] = b;
    r.bundles.push_back(b);
    for (auto& f : fns) {
        if (r.factories.count(f.first))
            continue;  // the first bundle that declares a factory keeps it
        r.factories[f.first] = Factory{f.second, b};
    }
    // Each list keeps first-seen order without duplicates: a second bundle that declares the same
    // type and factory pair adds nothing.
    for (auto& t : b->manifest.types) {
        auto& list = r.types[keyOf(t.first)];
        Key fk = keyOf(t.second);
        if (std::find(list.begin(), list.end(), fk) == list.end())
            list.push_back(fk);
    }
    // CFPlugInFindFactoriesForPlugInType fetches these ids with at(), which would throw if a
    // registered factory's id had not been interned.
    for (auto& f : b->manifest.factories)
        intern(f.first);
    return b;
}

}  // namespace

CFTypeRef CFRetain(CFTypeRef obj)
{
    if (obj && !isUUID(obj))
        const_cast<CFObj*>(static_cast<const CFObj*>(obj))->rc.fetch_add(1);
    return obj;
}

void CFRelease(CFTypeRef obj)
{
    if (!obj || isUUID(obj))
        return;
    auto* o = const_cast<CFObj*>(static_cast<const CFObj*>(obj));
    // The count of a bundle stops at 1, so surplus releases do not free it. Unretained bundle
    // pointers handed out elsewhere depend on this.
    if (dynamic_cast<__CFBundle*>(o)) {
        // Bundles stay loaded; the registry keeps its own reference.
        if (o->rc.load() > 1)
            o->rc.fetch_sub(1);
        return;
    }
    // fetch_sub returns the value before the subtraction, so 1 means this was the last reference.
    if (o->rc.fetch_sub(1) == 1)
        delete o;
}

CFUUIDRef CFUUIDCreateFromUUIDBytes(CFAllocatorRef, CFUUIDBytes bytes) { return intern(bytes); }

CFUUIDRef CFUUIDGetConstantUUIDWithBytes(CFAllocatorRef,
    uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4, uint8_t b5, uint8_t b6, uint8_t b7,
    uint8_t b8, uint8_t b9, uint8_t b10, uint8_t b11, uint8_t b12, uint8_t b13, uint8_t b14, uint8_t b15)
{
    return intern(CFUUIDBytes{b0, b1, b2, b3, b4, b5, b6, b7, b8, b9, b10, b11, b12, b13, b14, b15});
}

CFUUIDRef CFUUIDCreateFromString(CFAllocatorRef, const char* text)
{
    CFUUIDBytes b;
    return ZQUUIDBytesFromString(text, b) ? intern(b) : nullptr;
}

CFUUIDRef CFUUIDCreate(CFAllocatorRef)
{
    CFUUIDBytes b;
    uint8_t* p = reinterpret_cast<uint8_t*>(&b);
    size_t got = 0;
    // getrandom may return fewer bytes than asked or be interrupted, so the loop asks again for
    // the remainder.
    while (got < 16) {
        ssize_t n = getrandom(p + got, 16 - got, 0);
        if (n > 0)
            got += static_cast<size_t>(n);
    }
    // Sets the version 4 and variant bits and keeps the other random ones: 0xAB in byte6 becomes
    // 0x4B, and 0xFF in byte8 becomes 0xBF.
    b.byte6 = static_cast<uint8_t>((b.byte6 & 0x0F) | 0x40);
    b.byte8 = static_cast<uint8_t>((b.byte8 & 0x3F) | 0x80);
    return intern(b);
}

CFUUIDBytes CFUUIDGetUUIDBytes(CFUUIDRef uuid)
{
    if (!uuid)
        return CFUUIDBytes{};
    return uuid->bytes;
}

bool CFEqual(CFTypeRef a, CFTypeRef b)
{
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    if (isUUID(a) && isUUID(b))
        return std::memcmp(a, b, 16) == 0;
    // Two URLs are equal when their paths match, whatever their folder flags. Arrays and bundles
    // equal only themselves.
    auto* ua = dynamic_cast<const __CFURL*>(static_cast<const CFObj*>(a));
    auto* ub = dynamic_cast<const __CFURL*>(static_cast<const CFObj*>(b));
    return ua && ub && ua->path == ub->path;
}

std::string ZQUUIDBytesToString(const CFUUIDBytes& bytes)
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&bytes);
    // 32 hex digits, 4 dashes and the terminator make 37.
    char out[37];
    std::snprintf(out, sizeof out,
                  "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                  p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7],
                  p[8], p[9], p[10], p[11], p[12], p[13], p[14], p[15]);
    return out;
}

bool ZQUUIDBytesFromString(const char* text, CFUUIDBytes& out)
{
    // The exact length keeps text[i + 1] inside the string below. The groups between dashes have
    // even lengths, so a digit pair never straddles a dash.
    if (!text || std::strlen(text) != 36)
        return false;
    uint8_t b[16];
    int n = 0;
    for (int i = 0; i < 36;) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-')
                return false;
            ++i;
            continue;
        }
        int hi = hexValue(text[i]), lo = hexValue(text[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        // "7F" gives hi 7 and lo 15, so the byte is 0x7F. Bytes gather in b, and out stays
        // untouched unless the whole text parses.
        b[n++] = static_cast<uint8_t>(hi << 4 | lo);
        i += 2;
    }
    std::memcpy(&out, b, 16);
    return true;
}

CFIndex CFArrayGetCount(CFArrayRef array) { return array ? static_cast<CFIndex>(array->items.size()) : 0; }

const void* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index)
{
    if (!array || index < 0 || index >= static_cast<CFIndex>(array->items.size()))
        return nullptr;
    // Not retained for the caller: a counted item may go when the array is released.
    return array->items[static_cast<size_t>(index)];
}

CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef, const uint8_t* path, CFIndex length,
                                                 bool isDirectory)
{
    if (!path || length <= 0)
        return nullptr;
    return makeURL(std::string(reinterpret_cast<const char*>(path), static_cast<size_t>(length)), isDirectory);
}

CFURLRef CFURLCreateCopyAppendingPathComponent(CFAllocatorRef, CFURLRef url, const char* component,
                                               bool isDirectory)
{
    if (!url || !component)
        return nullptr;
    // Leading slashes are dropped and the root is joined without a second one: "/x" with "//a"
    // gives "/x/a", and "/" with "a" gives "/a".
    std::string c = component;
    while (!c.empty() && c.front() == '/')
        c.erase(c.begin());
    return makeURL(url->path == "/" ? "/" + c : url->path + "/" + c, isDirectory);
}

bool CFURLGetFileSystemRepresentation(CFURLRef url, bool, uint8_t* buffer, CFIndex maxBufLen)
{
    // The >= leaves room for the terminator: a path of 4 bytes needs a buffer of at least 5. On
    // false the buffer is not written.
    if (!url || !buffer || maxBufLen <= 0 || static_cast<CFIndex>(url->path.size()) >= maxBufLen)
        return false;
    std::memcpy(buffer, url->path.c_str(), url->path.size() + 1);
    return true;
}

std::string ZQURLPath(CFURLRef url) { return url ? url->path : std::string(); }

CFPlugInRef CFPlugInCreate(CFAllocatorRef, CFURLRef url)
{
    if (!url) {
        tLastError = "no location";
        return nullptr;
    }
    return loadBundle(url->path);
}

CFBundleRef CFPlugInGetBundle(CFPlugInRef plugin) { return plugin; }

CFArrayRef CFPlugInFindFactoriesForPlugInType(CFUUIDRef typeUUID)
{
    if (!typeUUID)
        return nullptr;
    Registry& r = reg();
    std::lock_guard<std::recursive_mutex> g(r.m);
    auto it = r.types.find(keyOf(typeUUID->bytes));
    if (it == r.types.end())
        return nullptr;
    auto* a = new __CFArray;
    for (const Key& k : it->second) {
        if (!r.factories.count(k))
            continue;
        // Stored without a retain, since ids are not counted.
        a->items.push_back(r.uuids.at(k));
    }
    if (a->items.empty()) {
        delete a;
        return nullptr;
    }
    return a;
}

void* CFPlugInInstanceCreate(CFAllocatorRef alloc, CFUUIDRef factoryUUID, CFUUIDRef typeUUID)
{
    if (!factoryUUID || !typeUUID)
        return nullptr;
    CFPlugInFactoryFunction fn = nullptr;
    {
        Registry& r = reg();
        std::lock_guard<std::recursive_mutex> g(r.m);
        Key fk = keyOf(factoryUUID->bytes);
        auto t = r.types.find(keyOf(typeUUID->bytes));
        if (t == r.types.end() || std::find(t->second.begin(), t->second.end(), fk) == t->second.end())
            return nullptr;
        auto f = r.factories.find(fk);
        if (f == r.factories.end())
            return nullptr;
        // The pointer is copied out under the lock and stays callable after it, because a
        // registered library is never closed.
        fn = f->second.fn;
    }
    // Called unlocked: a factory may register its instance or load bundles.
    return fn(alloc, intern(typeUUID->bytes));
}

void CFPlugInAddInstanceForFactory(CFUUIDRef factoryID)
{
    if (!factoryID)
        return;
    Registry& r = reg();
    std::lock_guard<std::recursive_mutex> g(r.m);
    // The first add creates the entry at 0 and then counts it. The id need not belong to a
    // registered factory.
    r.instances[keyOf(factoryID->bytes)]++;
}

void CFPlugInRemoveInstanceForFactory(CFUUIDRef factoryID)
{
    if (!factoryID)
        return;
    Registry& r = reg();
    std::lock_guard<std::recursive_mutex> g(r.m);
    int& n = r.instances[keyOf(factoryID->bytes)];
    // A remove without a matching add leaves the count at 0.
    if (n > 0)
        --n;
}

int ZQPlugInGetInstanceCountForFactory(CFUUIDRef factoryID)
{
    if (!factoryID)
        return 0;
    Registry& r = reg();
    std::lock_guard<std::recursive_mutex> g(r.m);
    auto it = r.instances.find(keyOf(factoryID->bytes));
    return it == r.instances.end() ? 0 : it->second;
}

// The pointer leads into this thread's own string and holds only until the thread's next load or
// refusal changes it.
const char* ZQPlugInServiceLastError() { return tLastError.c_str(); }

CFBundleRef CFBundleCreate(CFAllocatorRef alloc, CFURLRef url) { return CFPlugInCreate(alloc, url); }

CFBundleRef CFBundleGetBundleWithIdentifier(const char* identifier)
{
    if (!identifier)
        return nullptr;
    Registry& r = reg();
    std::lock_guard<std::recursive_mutex> g(r.m);
    // Bundles are searched in load order, so the first loaded wins when two share an identifier.
    for (__CFBundle* b : r.bundles)
        if (b->manifest.identifier == identifier)
            return b;
    return nullptr;
}

CFArrayRef CFBundleGetAllBundles()
{
    Registry& r = reg();
    std::lock_guard<std::recursive_mutex> g(r.m);
    auto* a = new __CFArray;
    // This retain pairs with the release in the array's destructor.
    for (__CFBundle* b : r.bundles)
        a->items.push_back(CFRetain(b));
    return a;
}

const char* CFBundleGetIdentifier(CFBundleRef bundle)
{
    return bundle ? bundle->manifest.identifier.c_str() : nullptr;
}

const char* CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, const char* key)
{
    if (!bundle || !key)
        return nullptr;
    // The platform's key names are mapped to the manifest's own; both version keys read the same
    // "version" entry, and other keys are looked up as given.
    std::string k = key;
    if (k == "CFBundleIdentifier")
        k = "identifier";
    else if (k == "CFBundleExecutable")
        k = "executable";
    else if (k == "CFBundleShortVersionString" || k == "CFBundleVersion")
        k = "version";
    auto it = bundle->manifest.keys.find(k);
    return it == bundle->manifest.keys.end() ? nullptr : it->second.c_str();
}

CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle) { return bundle ? makeURL(bundle->path, true) : nullptr; }

CFURLRef CFBundleCopyResourcesDirectoryURL(CFBundleRef bundle)
{
    return bundle ? makeURL(bundle->path + "/Contents/Resources", true) : nullptr;
}

CFURLRef CFBundleCopyBuiltInPlugInsURL(CFBundleRef bundle)
{
    return bundle ? makeURL(bundle->path + "/Contents/PlugIns", true) : nullptr;
}

CFURLRef CFBundleCopyExecutableURL(CFBundleRef bundle)
{
    return bundle ? makeURL(bundle->path + "/Contents/Linux/" + bundle->manifest.executable + ".so", false)
                  : nullptr;
}

// Name "icon", type "png" and subDir "ui" give Contents/Resources/ui/icon.png inside the bundle.
// The file must exist, and its kind on disk sets the URL's folder flag.
CFURLRef CFBundleCopyResourceURL(CFBundleRef bundle, const char* name, const char* type, const char* subDir)
{
    if (!bundle || !name || !*name)
        return nullptr;
    std::string file = name;
    if (type && *type)
        file += std::string(".") + type;
    // Tested after the type is joined on, so name "a." with type "b" is refused too, as is any
    // name that merely contains two dots in a row.
    if (file.find("..") != std::string::npos)
        return nullptr;
    std::string path = bundle->path + "/Contents/Resources/";
    if (subDir && *subDir) {
        if (std::string(subDir).find("..") != std::string::npos)
            return nullptr;
        path += std::string(subDir) + "/";
    }
    path += file;
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return nullptr;
    return makeURL(path, S_ISDIR(st.st_mode));
}

CFBundleRef ZQBundleForAddress(const void* addr)
{
    Dl_info info;
    if (!addr || !dladdr(addr, &info) || !info.dli_fname)
        return nullptr;
    char real[PATH_MAX];
    if (!realpath(info.dli_fname, real))
        return nullptr;
    // <bundle>/Contents/Linux/<executable>.so
    std::string so = real;
    const std::string marker = "/Contents/Linux/";
    // The last marker counts, in case a parent folder has the same layout:
    // /opt/X.bundle/Contents/Linux/X.so yields /opt/X.bundle.
    size_t pos = so.rfind(marker);
    if (pos == std::string::npos)
        return nullptr;
    std::string folder = so.substr(0, pos);
    __CFBundle* b = loadBundle(folder);
    // Drops the reference loadBundle took for its caller; the registry's own keeps the returned
    // pointer valid.
    if (b)
        CFRelease(b);
    return b;
}
