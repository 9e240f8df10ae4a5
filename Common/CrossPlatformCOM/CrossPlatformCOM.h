// Component-object helpers shared by every deliverable: 16-byte ids, the
// COM base interface and result codes, creation through the plug-in service,
// atomic reference counts and 16-bit text handed across module borders.
#pragma once

#include "CFPlugIn.h"

#include <cstdint>
#include <string>

typedef int32_t HRESULT;
typedef uint32_t ULONG;
typedef uint16_t UniChar16;
typedef CFUUIDBytes REFIID;  // interface ids travel by value, as 16 bytes
typedef void* LPVOID;

enum : HRESULT {
    S_OK = 0,
    E_NOTIMPL = static_cast<HRESULT>(0x80000001),
    E_OUTOFMEMORY = static_cast<HRESULT>(0x80000002),
    E_INVALIDARG = static_cast<HRESULT>(0x80000003),
    E_NOINTERFACE = static_cast<HRESULT>(0x80000004),
    E_POINTER = static_cast<HRESULT>(0x80000005),
    E_HANDLE = static_cast<HRESULT>(0x80000006),
    E_ABORT = static_cast<HRESULT>(0x80000007),
    E_FAIL = static_cast<HRESULT>(0x80000008),
};

// 16-byte id. Its memory is the id's bytes in text order when made from the
// platform's UUID bytes or from text; the eleven-part constructor stores the
// fields as numbers (host byte order) and is not for plug-in service ids.
struct Y_GUID {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    uint8_t data4[8] = {0, 0, 0, 0, 0, 0, 0, 0};

    Y_GUID() = default;
    Y_GUID(uint32_t d1, uint16_t d2, uint16_t d3, uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3,
           uint8_t b4, uint8_t b5, uint8_t b6, uint8_t b7);
    explicit Y_GUID(const CFUUIDBytes& bytes);

    CFUUIDBytes toCFUUIDBytes() const;
    // Text of the 16 bytes in order ("1F12DB7C-61F4-497B-9FB6-9ADCD452AF92").
    std::string toString() const;
    // false (out unchanged) when text is not an id.
    static bool fromString(const char* text, Y_GUID& out);
    // For constants written in text form; a malformed text gives the zero id.
    static Y_GUID parse(const char* text);

    bool operator==(const Y_GUID& o) const;
    bool operator!=(const Y_GUID& o) const { return !(*this == o); }
};
static_assert(sizeof(Y_GUID) == 16, "Y_GUID is 16 bytes");

bool operator==(const CFUUIDBytes& a, const CFUUIDBytes& b);
inline bool operator!=(const CFUUIDBytes& a, const CFUUIDBytes& b) { return !(a == b); }

// The COM base interface: slots QueryInterface, AddRef, Release; no destructor.
class IUnknown {
public:
    virtual HRESULT QueryInterface(REFIID iid, LPVOID* out) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
};

extern const Y_GUID IID_IUnknown;  // 00000000-0000-0000-C000-000000000046

// Creates an instance of plug-in type `type` through the registered factory
// `factory`; one reference for the caller, null when the type has no such
// factory or nothing was made.
IUnknown* CreateIUnknown(const Y_GUID& type, const Y_GUID& factory);

// malloc'ed zero-terminated 16-bit strings, freed by the receiver with free().
UniChar16* CreateOLEString(const UniChar16* text, int length);
UniChar16* CreateOLEString(const UniChar16* text);
int wideStrLen(const UniChar16* text);

int32_t InterlockedIncrement(volatile int32_t* value);
int32_t InterlockedDecrement(volatile int32_t* value);
int32_t InterlockedExchangeAdd(volatile int32_t* value, int32_t add);
