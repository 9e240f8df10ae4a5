/*
 * Describes single buses to the host and does the bit arithmetic on speaker arrangements. Each
 * subclass sets the channel count, then lets Bus fill in the shared fields.
 */
#include "sdk/component/bus.h"

namespace Ostrel {
namespace Qpx {

Bus::Bus(const char16* name, int32 busType, int32 flags) : name(name), busType(busType), flags(flags) {}

bool Bus::getInfo(BusInfo& info)
{
    // The size is turned from bytes into char16 units, less one for the terminator.
    name.copyTo16(info.name, 0, int32(sizeof(info.name) / sizeof(char16)) - 1);
    info.busType = busType;
    info.flags = uint32(flags);
    return true;
}

AudioBus::AudioBus(const char16* name, int32 busType, int32 flags, SpeakerArrangement arr)
    : Bus(name, busType, flags), speakerArr(arr)
{
}

bool AudioBus::getInfo(BusInfo& info)
{
    info.channelCount = getChannelCount(speakerArr);
    return Bus::getInfo(info);
}

EventBus::EventBus(const char16* name, int32 busType, int32 flags, int32 channelCount)
    : Bus(name, busType, flags), channelCount(channelCount)
{
}

bool EventBus::getInfo(BusInfo& info)
{
    info.channelCount = channelCount;
    return Bus::getInfo(info);
}

int32 getChannelCount(SpeakerArrangement arr)
{
    int32 count = 0;
    // Each pass clears the lowest set bit, so 1011 goes to 1010, 1000 and 0, giving 3.
    for (; arr; arr &= arr - 1)
        ++count;
    return count;
}

ResultCode getSpeakerChannelIndex(SpeakerArrangement arr, uint64 speaker, int32& channel)
{
    if ((arr & speaker) == 0) {
        channel = -1;
        return resultFalse;
    }
    // Speakers of arr at the powers of two below speaker.
    channel = 0;
    // For arr 1011 and speaker 1000 the bits 0001 and 0010 count, giving channel 2.
    for (uint64 bit = 1; bit != 0 && bit < speaker; bit <<= 1)
        if (arr & bit)
            ++channel;
    return resultOk;
}

} // namespace Qpx
} // namespace Ostrel
