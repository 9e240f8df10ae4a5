// The FireWire stream driver's user client, as the system publishes it:
// services of class "KorvaneFWStreamDevice", a plug-in interface per
// service, and the device interface's function table. On Linux the driver
// is a plug-in bundle in the kernel-extensions folder
// ("KorvaneFWStreamDriver.kext/Contents/PlugIns/KorvaneFWStreamDevice.bundle")
// whose factory makes the service-matching object below; it answers for the
// plug-in type and the interface ids the driver has on the original.
//
// Binary contract: entries, arguments, record sizes and offsets are fixed.
// Records are little-endian; the caller writes their size word.
#pragma once

#include "CrossPlatformCOM.h"
#include "XJRecord.h"

#include <cstdint>

namespace Ostrel {

constexpr const char* kFWStreamServiceClass = "KorvaneFWStreamDevice";
constexpr const char* kFWStreamPlugInPath = "KorvaneFWStreamDriver.kext/Contents/PlugIns/KorvaneFWStreamDevice.bundle";

// Plug-in type of the user client, the system's plug-in interface and the
// device interface IKorvaneXJStreamDeviceInterface_t.
inline const Y_GUID kFWStreamPlugInTypeID = Y_GUID::parse("FFC1AF3E-D305-4457-8150-2DFA2A684261");
inline const Y_GUID kIOCFPlugInInterfaceID = Y_GUID::parse("C244E858-109C-11D4-91D4-0050E4C6426F");
inline const Y_GUID kFWStreamDeviceInterfaceID = Y_GUID::parse("E085313E-8E5B-11DC-9EF6-000D93356148");
// The stand-in's factory of the service-matching object.
inline const Y_GUID kFWStreamMatchingFactoryID = Y_GUID::parse("B0B8C39A-0F6C-4F1E-9A33-7C1D52E4A8F5");

// Driver status codes the program knows.
enum : int32_t {
    kXJStatusOk = 0,
    kXJStatusNoService = 4800,        // no service matched
    kXJStatusIOModePending = 4810,    // an IO-mode request that counts as done
};
constexpr int32_t kIOReturnError = int32_t(0xE00002BC);
constexpr int32_t kIOReturnBadArgument = int32_t(0xE00002C2);

// The driver's notification: (context, kind, high word, low word, two values).
typedef int32_t (*XJDriverNotifyProc)(void* context, uint32_t kind, uint32_t high, uint32_t low, uint32_t a,
                                      uint32_t b);

// The system's plug-in interface of one service (objects are a pointer to
// a pointer to the table, as on the original).
struct IOCFPlugInInterfaceTable {
    void* _reserved;
    HRESULT (*QueryInterface)(void* self, REFIID iid, LPVOID* out);  // 1
    ULONG (*AddRef)(void* self);                                     // 2
    ULONG (*Release)(void* self);                                    // 3
};
typedef const IOCFPlugInInterfaceTable* const* IOCFPlugInInterfaceRef;

// IKorvaneXJStreamDeviceInterface_t; unused entries are reserved.
struct IKorvaneXJStreamDeviceInterface_t {
    void* _reserved;                                                                        // 0
    HRESULT (*QueryInterface)(void* self, REFIID iid, LPVOID* out);                         // 1
    ULONG (*AddRef)(void* self);                                                            // 2
    ULONG (*Release)(void* self);                                                           // 3
    int32_t (*RegisterNotification)(void* self, XJDriverNotifyProc proc, void* context);    // 4
    void* reserved5;
    int32_t (*GetSystemInfo)(void* self, void* record);                                     // 6, kXJSystemRecordSize bytes
    int32_t (*IsActive)(void* self, uint32_t* active);                                      // 7
    void* reserved8;
    int32_t (*GetDeviceInfo)(void* self, uint64_t deviceId, void* record);                  // 9, kXJDeviceRecordSize bytes
    void* reserved10;
    void* reserved11;
    void* reserved12;
    int32_t (*GetSampleRate)(void* self, uint32_t* rate);                                   // 13
    int32_t (*GetMasterClock)(void* self, uint64_t* deviceId);                              // 14
    int32_t (*GetClockSource)(void* self, uint64_t deviceId, uint32_t* source);             // 15
    int32_t (*GetClockStatus)(void* self, uint64_t deviceId, uint32_t* a, uint32_t* b);     // 16
    int32_t (*GetIOMode)(void* self, uint64_t deviceId, uint32_t* mode);                    // 17
    int32_t (*GetAvailableSampleRates)(void* self, uint32_t* a, uint32_t* b);               // 18
    void* reserved19;
    void* reserved20;
    void* reserved21;
    int32_t (*RequestSampleRate)(void* self, uint32_t rate);                                // 22
    int32_t (*RequestMasterClock)(void* self, uint64_t deviceId);                           // 23
    int32_t (*RequestClockSource)(void* self, uint64_t deviceId, uint32_t source);          // 24
    void* reserved25;
    void* reserved26;
    int32_t (*RequestIOMode)(void* self, uint64_t deviceId, uint32_t mode);                 // 27
    int32_t (*RequestClearDeviceOrder)(void* self);                                         // 28
    int32_t (*RequestIdentifyDevice)(void* self, uint64_t deviceId);                        // 29
};
typedef const IKorvaneXJStreamDeviceInterface_t* const* XJDeviceInterfaceRef;

// The service registry's part the program uses: the services of a class,
// and a plug-in interface for one of them (IOCreatePlugInInterfaceForService).
class IFWServiceMatching : public IUnknown {
public:
    /* 3 */ virtual int32_t GetMatchingServices(const char* className, uint32_t* count) = 0;  // 0 = listed
    /* 4 */ virtual int32_t CreatePlugInInterfaceForService(uint32_t index, REFIID pluginType, REFIID interfaceType,
                                                            IOCFPlugInInterfaceRef* out) = 0;
};

} // namespace Ostrel
