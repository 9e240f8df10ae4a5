// IModelService: the parameter memory's device service (port, device
// commands, meters, status), answered by QueryInterface on IZQMemAPI once
// Create has run. IMeterObserver and IStatusObserver are implemented by
// clients.
//
// Binary contract: slot order and ids are fixed; none of these interfaces
// has a destructor slot.
#pragma once

#include "CrossPlatformCOM.h"

#include <cstddef>
#include <cstdint>

inline const Y_GUID IID_IModelService = Y_GUID::parse("5EDE797F-A11C-472B-B250-120504EF929F");
inline const Y_GUID IID_IMeterObserver = Y_GUID::parse("3E7148C1-D3D7-4FE7-A304-D05CD9E2F345");
inline const Y_GUID IID_IStatusObserver = Y_GUID::parse("BED53EDC-5697-4904-BF28-98BB3AA29CA6");

class IMeterObserver : public IUnknown {
public:
    // [receive thread, model service lock held] One meter frame from the
    // device: `count` 21-bit levels in the device's order, valid only during
    // the call.
    virtual HRESULT Update(const unsigned int* values, unsigned int count) = 0;
};

class IStatusObserver : public IUnknown {
public:
    enum STATUS_TYPE : int32_t {
        // Function value from the device (a store has finished, ...);
        // data null, the 21-bit value in `length`. [receive thread]
        STATUS_FUNCTION = 0,
        // Version report, the answer to XJ_REQUEST_VERSION: data is an array
        // of three `const uint16_t*` (null where the report has fewer),
        // `length` its size in bytes; freed when Notify returns. [receive thread]
        STATUS_VERSION = 1,
        // The driver's device list changed: data null, `length` 1 when the
        // interface is listed, 0 when not. [driver callback thread]
        STATUS_DEVICE_PRESENT = 2,
        // The device changed and its sample rate (Hz) could be read: data
        // null, the rate in `length`. [driver callback thread]
        STATUS_SAMPLE_RATE = 3,
        // Writes to the device were lost (refused by the port, or never
        // completed): the device may lack values the memory holds, and its
        // values are being asked for again. Reported once until they are
        // in. data null, `length` the episode's number (1, 2, ... for the
        // service's life). [output thread, or the thread that closes the port]
        STATUS_WRITE_FAILED = 4,
        // The device's values read after lost writes are in the memory, its
        // observers told of every value that changed: data null, `length`
        // the number of the last episode of lost writes they show. Once per
        // such dump. [receive thread]
        STATUS_READ_BACK = 5,
    };

    // [model service lock held] Return quickly.
    virtual HRESULT Notify(STATUS_TYPE type, const void* data, unsigned int length) = 0;
};

class IModelService : public IUnknown {
public:
    // Device commands. Sent through the send thread's queue unless noted.
    enum XJ_COMMAND : int32_t {
        XJ_SET_PRM = 0,            // PRM_INFO*; merged in the queue; SendCommandSync writes it at once
        XJ_STORE = 1,              // store number 1; clears the memory's dirty flag
        XJ_SCENE_DUMP = 2,         // scene data image, its length
        XJ_REQUEST_SCENE = 3,
        XJ_START_METER = 4,
        XJ_STOP_METER = 5,         // synchronous (StopMeter)
        XJ_STORE2 = 6,             // store number 2
        XJ_MORPH_DUMP = 7,         // morph-table data image, its length
        XJ_REQUEST_MORPH = 8,
        XJ_REQUEST_VERSION = 9,    // answered by STATUS_VERSION
        XJ_REQUEST_PRM = 10,       // PRM_INFO* (prmId, channel)
        XJ_SEND_VERSION = 11,      // text bytes, their count
        XJ_REQUEST_ALL = 12,       // answered by an all-data dump
        XJ_MONITOR_MATRIX_MODE = 13,  // no data; the mode in `size`; synchronous
        XJ_FX_ASSIGN = 14,         // PRM_INFO* (value = effect type, channel, flags = insert point)
        XJ_FX_RESET = 15,          // PRM_INFO* (value = effect type, channel)
    };

    // Record of commands 0, 10, 14 and 15; copied when queued.
    struct PRM_INFO {
        uint16_t prmId;
        uint16_t channel;
        uint32_t value;
        uint16_t flags;
    };

    /* 3 */ virtual HRESULT RequestMeter(IMeterObserver* observer) = 0;
    /* 4 */ virtual HRESULT CancelMeter(IMeterObserver* observer) = 0;
    /* 5 */ virtual HRESULT StopMeter() = 0;
    /* 6 */ virtual HRESULT StartMeter() = 0;
    /* 7 */ virtual HRESULT SendCommand(XJ_COMMAND cmd, const void* data, unsigned int size) = 0;
    /* 8 */ virtual HRESULT RegisterStatusObserver(IStatusObserver* observer) = 0;
    /* 9 */ virtual HRESULT UnregisterStatusObserver(IStatusObserver* observer) = 0;
    /* 10 */ virtual HRESULT OpenPort() = 0;
    /* 11 */ virtual HRESULT ClosePort() = 0;
    /* 12 */ virtual HRESULT GetSampleRate(unsigned int* rate) = 0;
    // 0 present, 1 absent.
    /* 13 */ virtual HRESULT IsExistDevice() = 0;
};

static_assert(sizeof(IModelService::PRM_INFO) == 12, "PRM_INFO layout");
static_assert(offsetof(IModelService::PRM_INFO, prmId) == 0 && offsetof(IModelService::PRM_INFO, channel) == 2 &&
                  offsetof(IModelService::PRM_INFO, value) == 4 && offsetof(IModelService::PRM_INFO, flags) == 8,
              "PRM_INFO offsets");
static_assert(sizeof(IModelService::XJ_COMMAND) == 4 && sizeof(IStatusObserver::STATUS_TYPE) == 4,
              "enums travel as 32-bit ints");
