// Parameter changes and requests: encoding device commands in the sending
// role (it owns the output thread), decoding what the device sends in the
// receiving role (with one decoder per group).
#pragma once

#include "MemAPI.h"
#include "ModelService.h"
#include "UsbBulk.h"

#include <vector>

class OutThread;
class ParameterChangeMemory;
class ParameterChangeStatus;
class ParameterChangeFunction;
class ParameterChangeSystem;

class ParameterChange {
public:
    // Sending role: with a port, makes the output thread on it and starts it.
    explicit ParameterChange(IUsbBulkPort* port);
    // Receiving role.
    ParameterChange(IZQMemAPI* memory, IMeterObserver* meters, IStatusObserver* status);
    ~ParameterChange();
    ParameterChange(const ParameterChange&) = delete;
    ParameterChange& operator=(const ParameterChange&) = delete;

    // [send thread or caller's thread] False for the bulk dumps 2 and 7,
    // commands above 15, a missing record, or when sending fails.
    bool convertToSysEx(IModelService::XJ_COMMAND cmd, const void* data, int size, bool async) const;
    bool send(const std::vector<unsigned char>& msg, bool async) const;

    // p: just after the maker id; len counts up to and including F7.
    bool checkHeader(const unsigned char* p, int len, bool* isRequest) const;
    // [receive thread]
    bool convertFromSysEx(const unsigned char* p, int len) const;

    OutThread* outThread() const { return out_; }

    bool convertSetPrm(const IModelService::PRM_INFO* info, bool async) const;
    bool convertStore(unsigned short number) const;
    bool convertStartMeter(bool start, bool async) const;
    bool convertGetVersion() const;
    bool convertGetPrm(const IModelService::PRM_INFO* info) const;
    bool convertSendVersion(const unsigned char* text, int len) const;
    bool convertRequestData(unsigned int type) const;
    bool convertSetMonitorMatrixCtrlMode(unsigned char mode, bool async) const;
    bool convertFxAssign(const IModelService::PRM_INFO* info, bool set) const;

private:
    ParameterChangeMemory* memory_ = nullptr;
    ParameterChangeStatus* status_ = nullptr;
    ParameterChangeFunction* function_ = nullptr;
    ParameterChangeSystem* system_ = nullptr;
    OutThread* out_ = nullptr;
};
