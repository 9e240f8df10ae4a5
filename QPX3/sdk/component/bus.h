// The buses of a processor and the lists that hold them.
#pragma once

#include "sdk/base/containers/tlinkedlist.h"
#include "sdk/base/objects/fobject.h"
#include "sdk/base/strings/fstring.h"
#include "sdk/component/interfaces/iaudioprocessor.h"

namespace Ostrel {
namespace Qpx {

class Bus : public FObject {
public:
    // The name is copied whole.
    Bus(const char16* name, int32 busType, int32 flags);

    // Fills name (at most 127 characters), busType and flags; the channel
    // count is left to the subclasses. True.
    virtual bool getInfo(BusInfo& info);

    const String& getName() const { return name; }
    int32 getBusType() const { return busType; }
    int32 getFlags() const { return flags; }
    bool isActive() const { return active; }
    void setActive(bool state) { active = state; }

    QPX_OBJECT_TYPE(Bus, FObject, "Qpx::Bus")

protected:
    String name;
    int32 busType;
    int32 flags;
    bool active = false;
};

class AudioBus : public Bus {
public:
    AudioBus(const char16* name, int32 busType, int32 flags, SpeakerArrangement arr);

    // One channel per speaker of the arrangement.
    bool getInfo(BusInfo& info) override;

    SpeakerArrangement getArrangement() const { return speakerArr; }
    void setArrangement(SpeakerArrangement arr) { speakerArr = arr; }

    QPX_OBJECT_TYPE(AudioBus, Bus, "Qpx::AudioBus")

protected:
    SpeakerArrangement speakerArr;
};

class EventBus : public Bus {
public:
    EventBus(const char16* name, int32 busType, int32 flags, int32 channelCount);

    bool getInfo(BusInfo& info) override;

    int32 getChannelCount() const { return channelCount; }

    QPX_OBJECT_TYPE(EventBus, Bus, "Qpx::EventBus")

protected:
    int32 channelCount;
};

// The buses of one media type and direction, in the order added; the list
// holds one reference to each.
class BusList : public FObject, public TLinkedList<IPtr<Bus>> {
public:
    BusList(int32 type, int32 direction) : type(type), direction(direction) {}

    int32 getType() const { return type; }
    int32 getDirection() const { return direction; }

    QPX_OBJECT_TYPE(BusList, FObject, "Qpx::BusList")

protected:
    int32 type;
    int32 direction;
};

// The number of speakers of arr below speaker: resultOk and that index, or
// resultFalse and -1 when arr does not hold speaker.
ResultCode getSpeakerChannelIndex(SpeakerArrangement arr, uint64 speaker, int32& channel);

// Speakers (set bits) of an arrangement.
int32 getChannelCount(SpeakerArrangement arr);

} // namespace Qpx
} // namespace Ostrel
