// The processor component of a plug-in, as the host reaches it.
#pragma once

#include "sdk/base/factory/ipluginfactory.h"
#include "sdk/base/streams/ibstream.h"

namespace Ostrel {
namespace Qpx {

// Held in place as 256 bytes, so a structure with such a name has a fixed size and nothing to
// free.
typedef char16 String128[128];
typedef uint64 SpeakerArrangement;

enum MediaTypes : int32 { kAudio = 0, kEvent = 1 };
enum BusDirections : int32 { kInput = 0, kOutput = 1 };

struct BusInfo {
    int32 mediaType;
    int32 direction;
    int32 channelCount;
    String128 name;
    int32 busType;
    uint32 flags;
};

// Passed to getRoutingInfo only.
struct RoutingInfo {
    int32 mediaType;
    int32 busIndex;
    int32 channel;
};

// Host and plug-in share this interface as a virtual table, so the order of the methods is part of
// the binary contract.
class IComponent : public IPluginBase {
public:
    virtual ResultCode getControllerClassId(TUID classId) = 0;
    virtual ResultCode setIoMode(int32 mode) = 0;
    virtual int32 getBusCount(int32 type, int32 dir) = 0;
    virtual ResultCode getBusInfo(int32 type, int32 dir, int32 index, BusInfo& info) = 0;
    virtual ResultCode getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) = 0;
    virtual ResultCode activateBus(int32 type, int32 dir, int32 index, bool state) = 0;
    virtual ResultCode setActive(bool state) = 0;
    virtual ResultCode setState(IBStream* state) = 0;
    // PresetFile passes the preset's own stream, already positioned behind earlier chunks, so an
    // implementation must write from the current position.
    virtual ResultCode getState(IBStream* state) = 0;

    QPX_INTERFACE_IID(IComponent)
};

} // namespace Qpx
} // namespace Ostrel
