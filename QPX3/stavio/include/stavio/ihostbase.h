// The Stavio host's basic services, as the extension modules call them:
// host classes, application, platform and idle handlers, default pool,
// translator and alerts. Slot order is the contract with the modules: add
// nothing in the middle, and keep every interface free of virtual destructors.
#pragma once

#include "sdk/base/core/funknown.h"

#include "CFPlugIn.h"

namespace Ostrel {

DECLARE_CLASS_IID(IHostApplicationW, 0x97E507DA, 0xE5594EEA, 0xA5AC4042, 0xE458F2B4)
DECLARE_CLASS_IID(IIdleHandler, 0x13649F34, 0x400B480F, 0xADDA5A28, 0xCF7F2A34)
DECLARE_CLASS_IID(IPlatform, 0x9E871847, 0xF1AB4776, 0xA06C6F94, 0x5D7FDD4D)
DECLARE_CLASS_IID(IPlatform2, 0x1BC82887, 0x0EE84A33, 0x8981D81E, 0x7B58EC93)
DECLARE_CLASS_IID(IDefaultPool, 0x14960B00, 0xA15411D5, 0xBECC00A0, 0xC9A636BC)
DECLARE_CLASS_IID(IDefaultPool3, 0xDD4A7509, 0xD56F46A5, 0x9E9E8739, 0x37E72D78)
DECLARE_CLASS_IID(ITranslator, 0xD991D8E0, 0x94034AAE, 0x81F83723, 0x69896BA3)
DECLARE_CLASS_IID(ITranslator2, 0x43634416, 0x41C14C3B, 0x85593DE8, 0xAA53E652)
DECLARE_CLASS_IID(IAlert, 0x37BDB6A1, 0x65FB4994, 0x98860454, 0x9461A2BB)

// 3: a new host object of that interface (null when the host has none); the
// caller releases it. Value interfaces give a new value on every call.
// [any thread] the extension asks from its device threads too.
class IHostClasses : public FUnknown {
public:
    virtual ResultCode createHostObject(const TUID _iid, void** obj) = 0;  // 3
    QPX_INTERFACE_IID(IHostClasses)
};

// Texts stay valid while the host runs.
// [any thread]
class IHostApplicationW : public FUnknown {
public:
    virtual const char16* getApplicationName() = 0;     // 3
    virtual const char16* getApplicationVersion() = 0;  // 4, null possible
    QPX_INTERFACE_IID(IHostApplicationW)
};

// [main thread] Called from the host's idle pump.
class IIdleHandler : public FUnknown {
public:
    virtual void onIdle() = 0;  // 3
    QPX_INTERFACE_IID(IIdleHandler)
};

// [main thread] all methods.
class IPlatform : public FUnknown {
public:
    virtual const char8* getPlatformName() = 0;                    // 3
    virtual ResultCode addIdleHandler(IIdleHandler* handler) = 0;     // 4
    virtual ResultCode removeIdleHandler(IIdleHandler* handler) = 0;  // 5
    virtual int32 getIdleInterval() = 0;                              // 6, ms
    // 7..13 are not offered to extensions; they answer notImplemented.
    virtual ResultCode reserved7() = 0;
    virtual ResultCode reserved8() = 0;
    virtual ResultCode reserved9() = 0;
    virtual ResultCode reserved10() = 0;
    virtual ResultCode reserved11() = 0;
    virtual ResultCode reserved12() = 0;
    virtual ResultCode reserved13() = 0;
    virtual int64 getTimeMs() = 0;  // 14, monotonic milliseconds
    QPX_INTERFACE_IID(IPlatform)
};

// [main thread] all methods.
class IPlatform2 : public IPlatform {
public:
    // 15: whether the host lets extensions go now; no (false) makes a
    // well-behaved extension's terminate answer 1, and the host retries.
    virtual bool isTerminationAllowed() = 0;
    QPX_INTERFACE_IID(IPlatform2)
};

// The host's persistent settings, in groups of named entries.
// [main thread] all methods.
class IDefaultPool : public FUnknown {
public:
    virtual ResultCode setInt(const char8* group, const char8* key, int32 value) = 0;      // 3
    virtual bool getInt(const char8* group, const char8* key, int32* value) = 0;           // 4
    virtual ResultCode setFloat(const char8* group, const char8* key, double value) = 0;   // 5
    virtual bool getFloat(const char8* group, const char8* key, double* value) = 0;        // 6
    virtual ResultCode setString(const char8* group, const char8* key, const char8* text) = 0;  // 7
    // 8: null when missing; valid until the entry changes.
    virtual const char8* getString(const char8* group, const char8* key) = 0;
    QPX_INTERFACE_IID(IDefaultPool)
};

// [main thread] all methods.
class IDefaultPool3 : public IDefaultPool {
public:
    virtual ResultCode removeEntry(const char8* group, const char8* key) = 0;  // 9
    virtual ResultCode removeGroup(const char8* group) = 0;                    // 10
    virtual bool hasEntry(const char8* group, const char8* key) = 0;           // 11
    virtual ResultCode flush() = 0;                                            // 12, write the file now
    virtual ResultCode setString16(const char8* group, const char8* key, const char16* text) = 0;  // 13
    virtual const char16* getString16(const char8* group, const char8* key) = 0;                  // 14
    QPX_INTERFACE_IID(IDefaultPool3)
};

// [main thread] all methods.
class ITranslator : public FUnknown {
public:
    virtual const char8* translate8(const char8* text) = 0;       // 3, null when unknown
    virtual ResultCode setLanguage(const char8* language) = 0;     // 4
    virtual const char8* getLanguage() = 0;                        // 5
    virtual ResultCode unloadTable(const char8* table) = 0;        // 6
    QPX_INTERFACE_IID(ITranslator)
};

// [main thread] all methods.
class ITranslator2 : public ITranslator {
public:
    virtual const char16* translate(const char16* text) = 0;  // 7, null when unknown
    // 8: loads a table from a file in the module's resources.
    virtual ResultCode loadTable(CFBundleRef module, const char16* file, const char8* table) = 0;
    QPX_INTERFACE_IID(ITranslator2)
};

// [main thread] all methods.
class IAlert : public FUnknown {
public:
    // 3: a message with one button (null: "OK").
    virtual int32 showMessage(const char16* text, const char16* button, int32 reserved1, int32 reserved2) = 0;
    // 4: 1 for the first button, 2 for the second; the check box's state in
    // checked when checkText is given.
    virtual int32 askQuestion(const char16* text, const char16* button1, const char16* button2,
                              const char16* checkText, bool* checked) = 0;
    QPX_INTERFACE_IID(IAlert)
};

} // namespace Ostrel
