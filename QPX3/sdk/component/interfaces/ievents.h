// Note events of one processing block, made by the host.
#pragma once

#include "sdk/base/core/funknown.h"
#include "sdk/component/interfaces/ids.h"

namespace Ostrel {
namespace Qpx {

struct NoteOnEvent {
    int16 channel;
    int16 pitch;  // 0..127
    float tuning;
    float velocity;  // 0..1
    int32 length;
    int32 noteId;
};

struct NoteOffEvent {
    int16 channel;
    int16 pitch;
    float velocity;
    int32 noteId;
    float tuning;
};

// One record for both kinds of note event. type tells which union member is filled, and it must be
// tested before either is read: the layouts differ after pitch, where noteOn has its tuning and
// noteOff its velocity, so the wrong member yields wrong numbers.
struct Event {
    enum EventTypes : uint16 { kNoteOnEvent = 0, kNoteOffEvent = 1 };
    enum EventFlags : uint16 { kIsLive = 1 };

    int32 busIndex;
    int32 sampleOffset;
    double ppqPosition;
    uint16 flags;
    uint16 type;
    union {
        NoteOnEvent noteOn;
        NoteOffEvent noteOff;
    };
};

class IEventList : public FUnknown {
public:
    virtual int32 getEventCount() = 0;
    virtual ResultCode getEvent(int32 index, Event& e) = 0;
    virtual ResultCode addEvent(Event& e) = 0;

    QPX_INTERFACE_IID(IEventList)
};

} // namespace Qpx
} // namespace Ostrel
