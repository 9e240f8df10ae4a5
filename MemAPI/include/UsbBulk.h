// Interfaces of the USB audio driver's bulk plug-in, KorvaneOstrelUSBBulk:
// what the parameter memory, the simulated device's plug-in and the
// DAW-host extension call on it, and the observers the driver calls back.
//
// Binary contract: slot order, ids and the device record are fixed.
//
// What callers rely on of a plug-in: results are 0 for success and negative
// for failure; a registered observer gets a reference, given back when it
// is unregistered (or the object it watches dies); observers are called
// with none of the plug-in's own locks held, so they may call back into it;
// the caller frees an asynchronous write's bytes when its completion
// arrives, or once it has unregistered its completion observer from the
// port, so the plug-in reads them no later than that.
#pragma once

#include "CrossPlatformCOM.h"

#include <cstddef>
#include <cstdint>

// Plug-in type and main interface id (the instance CreateIUnknown returns is
// an IUsbBulk, and also answers QueryInterface for this id).
inline const Y_GUID kUsbBulkPlugInTypeID = Y_GUID::parse("EC3FF018-843A-492D-BEEA-6C4E8C047F2E");
inline const Y_GUID IID_IUsbBulk = Y_GUID::parse("EC3FF018-843A-492D-BEEA-6C4E8C047F2E");
inline const Y_GUID kUsbBulkFactoryID = Y_GUID::parse("909CF5D1-593F-4919-A9EA-9B4E1C0A9D84");

inline const Y_GUID IID_IUsbBulkObserver = Y_GUID::parse("7F139712-DB9F-48AB-BED3-CC950E76ED22");
inline const Y_GUID IID_IUsbBulkDevObserver = Y_GUID::parse("F7A47003-A4C5-4A03-8C66-B3E1FFDA507C");
inline const Y_GUID IID_IUsbBulkPortObserver = Y_GUID::parse("D134A96A-1848-4723-A26E-42287F9407CB");

// Where the plug-in lies below the system's kernel-extensions folder.
constexpr const char* kUsbBulkPlugInPath = "KorvaneOstrelUSBAudio.kext/Contents/PlugIns/KorvaneOstrelUSBBulk.bundle";

// One device of the driver's list, 1564 bytes, little-endian.
struct tagUBDEVINFO {
    uint8_t state;          // non-zero = active; any change is a state change
    uint8_t reserved0[3];
    uint32_t sampleRate;    // Hz
    uint8_t reserved1[8];
    uint16_t vendorId;      // USB vendor id
    uint16_t productId;     // USB product id = model code
    uint16_t reserved2;
    uint16_t nameLength;    // in 16-bit units
    uint16_t name[256];     // UTF-16, nameLength units used
    uint8_t reserved3[1028];
};
typedef tagUBDEVINFO UBDEVINFO;
static_assert(sizeof(tagUBDEVINFO) == 1564, "device record is 1564 bytes");
static_assert(offsetof(tagUBDEVINFO, state) == 0 && offsetof(tagUBDEVINFO, sampleRate) == 4 &&
                  offsetof(tagUBDEVINFO, vendorId) == 16 && offsetof(tagUBDEVINFO, productId) == 18 &&
                  offsetof(tagUBDEVINFO, nameLength) == 22 && offsetof(tagUBDEVINFO, name) == 24,
              "device record offsets");

// The device list GetDeviceList fills: `records` is one malloc'ed block of
// `count` records that the caller frees with free().
struct UbDevData {
    uint32_t count;
    tagUBDEVINFO* records;
};
static_assert(offsetof(UbDevData, count) == 0 && offsetof(UbDevData, records) == sizeof(void*),
              "device list layout");

// Data delivered with USBBULKPORT_EVENT_RECEIVED: `info` points to this.
struct UbPortData {
    uint32_t length;
    const uint8_t* bytes;
};

enum _USBBULK_EVENT : int32_t {
    USBBULK_EVENT_DEVICE_LIST_CHANGED = 1,
};

enum _USBBULKDEV_EVENT : int32_t {
    USBBULKDEV_EVENT_DEVICE_CHANGED = 1,  // state or sample rate
};

enum _USBBULKPORT_EVENT : int32_t {
    USBBULKPORT_EVENT_RECEIVED = 1,        // info: UbPortData*
    USBBULKPORT_EVENT_WRITE_COMPLETE = 4,  // context: the asynchronous write's context
};

// SetObserver modes.
enum : int {
    kUsbObserverRemove = 0,
    kUsbObserverAdd = 1,       // IUsbBulk, IUsbBulkDev
    kUsbPortObserverReceive = 3,   // IUsbBulkPort: received data
    kUsbPortObserverComplete = 4,  // IUsbBulkPort: write completions
};

// IUsbBulkPort::Write modes.
enum : int {
    kUsbWriteSync = 1,
    kUsbWritePortOpen = 2,  // the port-open message
    kUsbWriteAsync = 3,     // completion reported with the context
};

// A Write result that is negative but means "accepted, pending".
constexpr HRESULT kUsbWritePending = static_cast<HRESULT>(0x8000000A);
// A Write result that refuses the bytes only for now (the driver is busy):
// nothing was taken, and the same bytes may be written again.
constexpr HRESULT kUsbWriteBusy = static_cast<HRESULT>(0xE00002D5);
// An OpenPort result: another client holds the device's port.
constexpr HRESULT kUsbPortBusy = static_cast<HRESULT>(0xE00002C5);

class IUsbBulkPort;

class IUsbBulkObserver : public IUnknown {
public:
    // [driver callback thread]
    /* 3 */ virtual HRESULT Event(_USBBULK_EVENT event) = 0;
};

class IUsbBulkDevObserver : public IUnknown {
public:
    // [driver callback thread]
    /* 3 */ virtual HRESULT Event(_USBBULKDEV_EVENT event) = 0;
};

class IUsbBulkPortObserver : public IUnknown {
public:
    // [driver callback thread] info and context are pointers carried as
    // integers.
    /* 3 */ virtual HRESULT Event(IUsbBulkPort* port, _USBBULKPORT_EVENT event, unsigned long info,
                                  unsigned long context) = 0;
};

// Results are 32-bit codes: 0 success, negative failure.
class IUsbBulkPort : public IUnknown {
public:
    // kind: kUsbPortObserverReceive / kUsbPortObserverComplete to register,
    // kUsbObserverRemove to unregister `observer`.
    /* 3 */ virtual HRESULT SetObserver(int kind, IUsbBulkPortObserver* observer) = 0;
    /* 4 */ virtual HRESULT Write(int mode, unsigned int length, const unsigned char* bytes, void* context) = 0;
};

class IUsbBulkDev : public IUnknown {
public:
    /* 3 */ virtual HRESULT GetPortCount(unsigned int* count) = 0;
    /* 4 */ virtual HRESULT OpenPort(unsigned int index, IUsbBulkPort** port) = 0;
    /* 5 */ virtual HRESULT Reset(int mode) = 0;
    /* 6 */ virtual HRESULT GetDeviceInfo(tagUBDEVINFO* info) = 0;
    /* 7 */ virtual HRESULT SetObserver(int mode, IUsbBulkDevObserver* observer) = 0;
};

class IUsbBulk : public IUnknown {
public:
    // 0 when filled; on failure a negative code and the list untouched.
    /* 3 */ virtual HRESULT GetDeviceList(UbDevData* list) = 0;
    /* 4 */ virtual HRESULT OpenDevice(unsigned int index, IUsbBulkDev** device) = 0;
    /* 5 */ virtual HRESULT SetObserver(int mode, IUsbBulkObserver* observer) = 0;
};
