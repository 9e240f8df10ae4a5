/*
 * Device commands are turned into System Exclusive messages and passed to the output thread, and
 * messages from the device are routed to a decoder by their group byte. An object works in one
 * direction, fixed by its constructor: the port form can have an output thread and the other form
 * has the group decoders. Most convert methods end in convertToSysEx, which encodes and then calls
 * send. Incoming data passes checkHeader before convertFromSysEx looks at the group.
 */
#include "ParameterChange.h"

#include "OutThread.h"
#include "ParameterChangeGroups.h"
#include "SysExCodec.h"
#include "SysExFormat.h"

// The system decoder gets a null observer here, so it rejects whatever it is given. With a null
// port out_ stays null and each send returns false.
ParameterChange::ParameterChange(IUsbBulkPort* port) : system_(new ParameterChangeSystem(nullptr))
{
    if (port) {
        out_ = new OutThread(port);
        out_->start();
    }
}

ParameterChange::ParameterChange(IZQMemAPI* memory, IMeterObserver* meters, IStatusObserver* status)
    : memory_(new ParameterChangeMemory(memory)),
      status_(new ParameterChangeStatus(meters)),
      function_(new ParameterChangeFunction(status)),
      system_(new ParameterChangeSystem(status))
{
}

ParameterChange::~ParameterChange()
{
    delete memory_;
    delete status_;
    delete function_;
    delete system_;
    delete out_;
}

bool ParameterChange::convertToSysEx(IModelService::XJ_COMMAND cmd, const void* data, int size, bool async) const
{
    std::vector<unsigned char> msg;
    bool alwaysAsync = true;
    // On success the encoder overwrites alwaysAsync. XJ_STORE returns true, so it is buffered even
    // when the caller passes async as false; XJ_SET_PRM returns false and leaves the choice to the
    // caller.
    if (!SysEx::encodeCommand(cmd, data, size, msg, &alwaysAsync))
        return false;
    return send(msg, alwaysAsync || async);
}

bool ParameterChange::send(const std::vector<unsigned char>& msg, bool async) const
{
    return out_ && out_->sendSysEx(msg, async);
}

bool ParameterChange::checkHeader(const unsigned char* p, int len, bool* isRequest) const
{
    if (!p || len < 3)
        return false;
    // Only the high nibble counts, so class bytes 10 and 1F are both kind 1, whatever the device
    // number.
    unsigned kind = p[0] >> 4;
    if (kind != SysEx::kKindParameterChange && kind != SysEx::kKindParameterRequest)
        return false;
    if (p[1] != ZQ640Device::kModel1 || p[2] != ZQ640Device::kModel2)
        return false;
    if (isRequest)
        *isRequest = kind == SysEx::kKindParameterRequest;
    return true;
}

bool ParameterChange::convertFromSysEx(const unsigned char* p, int len) const
{
    bool isRequest = false;
    // The group byte p[3] needs a fourth byte, one more than checkHeader guarantees.
    if (!checkHeader(p, len, &isRequest) || len - 3 < 1)
        return false;
    const unsigned char* q = p + 4;
    // The closing F7 stays in the count. A 19-byte parameter change arrives here with len 17 and
    // leaves m at 13: 12 data bytes and F7.
    int m = len - 4;
    switch (p[3]) {
    case SysEx::kGroupMemory:
        return memory_ && memory_->convertFromSysEx(q, m);
    case SysEx::kGroupStatus:
        return !isRequest && status_ && status_->convertFromSysEx(q, m);
    case SysEx::kGroupFunction:
        return function_ && function_->convertFromSysEx(q, m);
    case SysEx::kGroupSystem:
        return system_ && system_->convertFromSysEx(q, m);
    default:
        return false;
    }
}

bool ParameterChange::convertSetPrm(const IModelService::PRM_INFO* info, bool async) const
{
    return convertToSysEx(IModelService::XJ_SET_PRM, info, 0, async);
}

bool ParameterChange::convertStore(unsigned short number) const
{
    // Encoded directly because the store commands of convertToSysEx only carry the numbers 1 and
    // 2, while this takes any number.
    std::vector<unsigned char> msg;
    SysEx::encodeStore(number, msg);
    return send(msg, true);
}

bool ParameterChange::convertStartMeter(bool start, bool async) const
{
    return convertToSysEx(start ? IModelService::XJ_START_METER : IModelService::XJ_STOP_METER, nullptr, 0,
                         async);
}

bool ParameterChange::convertGetVersion() const
{
    return convertToSysEx(IModelService::XJ_REQUEST_VERSION, nullptr, 0, true);
}

bool ParameterChange::convertGetPrm(const IModelService::PRM_INFO* info) const
{
    return convertToSysEx(IModelService::XJ_REQUEST_PRM, info, 0, true);
}

bool ParameterChange::convertSendVersion(const unsigned char* text, int len) const
{
    return convertToSysEx(IModelService::XJ_SEND_VERSION, text, len, true);
}

bool ParameterChange::convertRequestData(unsigned int type) const
{
    std::vector<unsigned char> msg;
    SysEx::encodeRequestData(type, msg);
    return send(msg, true);
}

bool ParameterChange::convertSetMonitorMatrixCtrlMode(unsigned char mode, bool async) const
{
    return convertToSysEx(IModelService::XJ_MONITOR_MATRIX_MODE, nullptr, mode, async);
}

bool ParameterChange::convertFxAssign(const IModelService::PRM_INFO* info, bool set) const
{
    return convertToSysEx(set ? IModelService::XJ_FX_ASSIGN : IModelService::XJ_FX_RESET, info, 0, true);
}
