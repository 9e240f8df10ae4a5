// The class factory of a plug-in module and the records in which it
// describes its classes to the host. The records are plain structures passed
// by pointer; their layout is the contract with every host.
#pragma once

#include "sdk/base/core/funknown.h"

#include <cstddef>

namespace Ostrel {

// The plug-in base of every component a factory makes.
class IPluginBase : public FUnknown {
public:
    virtual ResultCode initialize(FUnknown* context) = 0;
    virtual ResultCode terminate() = 0;

    QPX_INTERFACE_IID(IPluginBase)
};

struct PFactoryInfo {
    enum FactoryFlags : int32 {
        kNoFlags = 0,
        kUnicode = 0x10,  // the factory delivers 16-bit class records
    };
    enum { kNameSize = 64, kURLSize = 256, kEmailSize = 128 };

    char8 vendor[kNameSize];
    char8 url[kURLSize];
    char8 email[kEmailSize];
    int32 flags;

    PFactoryInfo();
    // The flags are stored with kUnicode added.
    PFactoryInfo(const char8* vendor, const char8* url, const char8* email, int32 flags);
};

struct PClassInfo {
    enum ClassCardinality : int32 { kManyInstances = 0x7FFFFFFF };
    enum { kCategorySize = 32, kNameSize = 64 };

    TUID cid;
    int32 cardinality;
    char8 category[kCategorySize];
    char8 name[kNameSize];

    PClassInfo();
    PClassInfo(const TUID cid, int32 cardinality, const char8* category, const char8* name);
};

struct PClassInfo2 {
    enum { kVendorSize = 64, kVersionSize = 64, kSubCategoriesSize = 128 };

    TUID cid;
    int32 cardinality;
    char8 category[PClassInfo::kCategorySize];
    char8 name[PClassInfo::kNameSize];
    uint32 classFlags;
    // Category words separated by a vertical bar ("Fx|Dynamics").
    char8 subCategories[kSubCategoriesSize];
    char8 vendor[kVendorSize];
    char8 version[kVersionSize];
    char8 sdkVersion[kVersionSize];

    PClassInfo2();
    // Cleared to zeros first; a null text leaves its field empty.
    PClassInfo2(const TUID cid, int32 cardinality, const char8* category, const char8* name,
                int32 classFlags, const char8* subCategories, const char8* vendor, const char8* version,
                const char8* sdkVersion);
};

struct PClassInfoW {
    TUID cid;
    int32 cardinality;
    char8 category[PClassInfo::kCategorySize];
    char16 name[PClassInfo::kNameSize];
    uint32 classFlags;
    char8 subCategories[PClassInfo2::kSubCategoriesSize];
    char16 vendor[PClassInfo2::kVendorSize];
    char16 version[PClassInfo2::kVersionSize];
    char16 sdkVersion[PClassInfo2::kVersionSize];

    PClassInfoW();
    // Copies ids, numbers and the 8-bit fields, widens the others; a text
    // that fills its field is cut to 63 characters and terminated.
    void fromAscii(const PClassInfo2& ci2);
};

// Fields follow each other without gaps: the host reads them at these places.
static_assert(sizeof(PFactoryInfo) == 452, "PFactoryInfo layout");
static_assert(offsetof(PFactoryInfo, url) == 64 && offsetof(PFactoryInfo, email) == 320 &&
                  offsetof(PFactoryInfo, flags) == 448,
              "PFactoryInfo layout");
static_assert(sizeof(PClassInfo) == 116, "PClassInfo layout");
static_assert(offsetof(PClassInfo, cardinality) == 16 && offsetof(PClassInfo, category) == 20 &&
                  offsetof(PClassInfo, name) == 52,
              "PClassInfo layout");
static_assert(sizeof(PClassInfo2) == 440, "PClassInfo2 layout");
static_assert(offsetof(PClassInfo2, classFlags) == 116 && offsetof(PClassInfo2, subCategories) == 120 &&
                  offsetof(PClassInfo2, vendor) == 248 && offsetof(PClassInfo2, version) == 312 &&
                  offsetof(PClassInfo2, sdkVersion) == 376,
              "PClassInfo2 layout");
static_assert(sizeof(PClassInfoW) == 696, "PClassInfoW layout");
static_assert(offsetof(PClassInfoW, name) == 52 && offsetof(PClassInfoW, classFlags) == 180 &&
                  offsetof(PClassInfoW, subCategories) == 184 && offsetof(PClassInfoW, vendor) == 312 &&
                  offsetof(PClassInfoW, version) == 440 && offsetof(PClassInfoW, sdkVersion) == 568,
              "PClassInfoW layout");

class IPluginFactory : public FUnknown {
public:
    virtual ResultCode getFactoryInfo(PFactoryInfo* info) = 0;
    virtual int32 countClasses() = 0;
    virtual ResultCode getClassInfo(int32 index, PClassInfo* info) = 0;
    // A new instance of class cid, asked for interface iid.
    virtual ResultCode createInstance(const char8* cid, const char8* _iid, void** obj) = 0;

    QPX_INTERFACE_IID(IPluginFactory)
};

class IPluginFactory2 : public IPluginFactory {
public:
    virtual ResultCode getClassInfo2(int32 index, PClassInfo2* info) = 0;

    QPX_INTERFACE_IID(IPluginFactory2)
};

class IPluginFactory3 : public IPluginFactory2 {
public:
    virtual ResultCode getClassInfoUnicode(int32 index, PClassInfoW* info) = 0;
    virtual ResultCode setHostContext(FUnknown* context) = 0;

    QPX_INTERFACE_IID(IPluginFactory3)
};

} // namespace Ostrel
