// Plug-in and bundle service: the subset of the platform's CFPlugIn, CFBundle
// and CFUUID calls that this system uses, over dlopen.
//
// A bundle is a folder "Name.bundle/" holding
//   Contents/Info                  manifest (format in Manifest.h)
//   Contents/Linux/<executable>.so
//   Contents/Resources/
//   Contents/PlugIns/
// Loading one registers its factories by plug-in type; instances are created
// through the exported factory functions. Every call is thread safe.
#pragma once

#include <cstdint>
#include <string>

struct CFUUIDBytes {
    uint8_t byte0, byte1, byte2, byte3, byte4, byte5, byte6, byte7;
    uint8_t byte8, byte9, byte10, byte11, byte12, byte13, byte14, byte15;
};
static_assert(sizeof(CFUUIDBytes) == 16, "CFUUIDBytes is the plain 16-byte id");

// Immutable, interned id object that begins with its 16 bytes. Ids are compared
// by value; a pointer may be compared too, since equal bytes give one object.
struct __CFUUID;
typedef const __CFUUID* CFUUIDRef;
typedef const void* CFAllocatorRef;  // ignored by every call
typedef const void* CFTypeRef;
struct __CFBundle;
typedef __CFBundle* CFBundleRef;
typedef __CFBundle* CFPlugInRef;     // a plug-in is its bundle
struct __CFURL;
typedef const __CFURL* CFURLRef;
struct __CFArray;
typedef const __CFArray* CFArrayRef;
typedef long CFIndex;

typedef void* (*CFPlugInFactoryFunction)(CFAllocatorRef allocator, CFUUIDRef typeUUID);

extern const CFAllocatorRef kCFAllocatorDefault;

// Reference counting of every object below (ids are immortal; retain and
// release on them do nothing). CFRelease(nullptr) is a no-op.
CFTypeRef CFRetain(CFTypeRef obj);
void CFRelease(CFTypeRef obj);

// Ids.
CFUUIDRef CFUUIDCreateFromUUIDBytes(CFAllocatorRef alloc, CFUUIDBytes bytes);
CFUUIDRef CFUUIDGetConstantUUIDWithBytes(CFAllocatorRef alloc,
    uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4, uint8_t b5, uint8_t b6, uint8_t b7,
    uint8_t b8, uint8_t b9, uint8_t b10, uint8_t b11, uint8_t b12, uint8_t b13, uint8_t b14, uint8_t b15);
CFUUIDRef CFUUIDCreateFromString(CFAllocatorRef alloc, const char* text);  // null when malformed
CFUUIDRef CFUUIDCreate(CFAllocatorRef alloc);                               // random (version 4)
CFUUIDBytes CFUUIDGetUUIDBytes(CFUUIDRef uuid);
bool CFEqual(CFTypeRef a, CFTypeRef b);

// Id text "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" (upper case out, either case in).
std::string ZQUUIDBytesToString(const CFUUIDBytes& bytes);
bool ZQUUIDBytesFromString(const char* text, CFUUIDBytes& out);

// Arrays (read only).
CFIndex CFArrayGetCount(CFArrayRef array);
const void* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index);  // null when out of range

// File URLs: a path and whether it names a folder.
CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef alloc, const uint8_t* path,
                                                 CFIndex length, bool isDirectory);
CFURLRef CFURLCreateCopyAppendingPathComponent(CFAllocatorRef alloc, CFURLRef url,
                                               const char* component, bool isDirectory);
bool CFURLGetFileSystemRepresentation(CFURLRef url, bool resolveAgainstBase,
                                      uint8_t* buffer, CFIndex maxBufLen);
std::string ZQURLPath(CFURLRef url);

// Plug-ins. CFPlugInCreate loads the bundle at url (once per folder; a second
// call answers the same bundle with one more reference) and registers its
// factories. It answers null for a folder that is not a bundle, and for a
// bundle whose manifest or shared object is broken (reason in
// ZQPlugInServiceLastError, and printed).
CFPlugInRef CFPlugInCreate(CFAllocatorRef alloc, CFURLRef url);
CFBundleRef CFPlugInGetBundle(CFPlugInRef plugin);
// Factories registered for a type, in registration order; null when none.
// The caller releases the array.
CFArrayRef CFPlugInFindFactoriesForPlugInType(CFUUIDRef typeUUID);
// Calls the factory's function when the factory is registered and listed for
// the type; null otherwise or when the function makes nothing.
void* CFPlugInInstanceCreate(CFAllocatorRef alloc, CFUUIDRef factoryUUID, CFUUIDRef typeUUID);
void CFPlugInAddInstanceForFactory(CFUUIDRef factoryID);
void CFPlugInRemoveInstanceForFactory(CFUUIDRef factoryID);

// Bundles.
CFBundleRef CFBundleCreate(CFAllocatorRef alloc, CFURLRef url);  // same as CFPlugInCreate
CFBundleRef CFBundleGetBundleWithIdentifier(const char* identifier);  // not retained
CFArrayRef CFBundleGetAllBundles();                                   // not retained by caller: release it
const char* CFBundleGetIdentifier(CFBundleRef bundle);
const char* CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, const char* key);  // null when absent
CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle);
CFURLRef CFBundleCopyResourcesDirectoryURL(CFBundleRef bundle);
CFURLRef CFBundleCopyBuiltInPlugInsURL(CFBundleRef bundle);
CFURLRef CFBundleCopyExecutableURL(CFBundleRef bundle);
// A resource file "name.type" in Resources/ (or Resources/subDir/); null when absent.
CFURLRef CFBundleCopyResourceURL(CFBundleRef bundle, const char* name, const char* type,
                                 const char* subDir);

// Stand-in extras.
// Instances counted for a factory through Add/RemoveInstanceForFactory.
int ZQPlugInGetInstanceCountForFactory(CFUUIDRef factoryID);
// Reason of the last refusal on this thread ("" when none).
const char* ZQPlugInServiceLastError();
// The bundle whose shared object contains addr (a module finding itself);
// loads and registers it when it was loaded by other means. Not retained.
CFBundleRef ZQBundleForAddress(const void* addr);
