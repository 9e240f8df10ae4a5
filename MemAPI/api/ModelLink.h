// What the parameter memory needs of its model service: device commands,
// the port, the device reset, and the service's own IModelService answer.
// The library's ModelService stands behind it (makeModelServiceLink); tests
// put a recording fake in its place.
#pragma once

#include "CrossPlatformCOM.h"
#include "ModelService.h"

#include <cstring>
#include <functional>

class ModelLink {
public:
    virtual ~ModelLink() = default;

    virtual HRESULT SendCommand(IModelService::XJ_COMMAND cmd, const void* data, unsigned int size) = 0;
    // `more`: hold the output back until a later call without it.
    virtual HRESULT SendCommand2(IModelService::XJ_COMMAND cmd, const void* data, unsigned int size,
                                 bool more) = 0;
    // Written on the caller's thread once the queue has drained.
    virtual HRESULT SendCommandSync(IModelService::XJ_COMMAND cmd, const void* data, unsigned int size) = 0;
    virtual HRESULT OpenPort() = 0;
    virtual HRESULT ClosePort() = 0;
    virtual void resetDev() = 0;
    // The service's own (non-delegating) query: IModelService.
    virtual HRESULT QueryInterface(REFIID iid, LPVOID* out) = 0;
    // [interface lock held] A dump the device sent was recalled.
    virtual void deviceDumpLanded() {}
    // [interface lock held] ... and its changes told to the observers.
    virtual void deviceDumpApplied() {}
};

// A device command record, zero-filled before its fields are set.
inline IModelService::PRM_INFO makePrmInfo(uint16_t prmId, uint16_t channel, uint32_t value, uint16_t flags)
{
    IModelService::PRM_INFO record;
    std::memset(&record, 0, sizeof record);
    record.prmId = prmId;
    record.channel = channel;
    record.value = value;
    record.flags = flags;
    return record;
}

// Makes the model service aggregated into `outer` (the parameter-memory
// object); null when it cannot be made. No exception leaves it.
using ModelLinkMaker = std::function<ModelLink*(IUnknown* outer)>;

ModelLink* makeModelServiceLink(IUnknown* outer);
