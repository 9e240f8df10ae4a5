/*
 * Keeps the four bus lists of a processor and answers the host's questions about them. Counting,
 * describing and activating a bus all go through getBusList, which picks the list from media type
 * and direction, so an unknown type ends as zero buses or resultFalse. Subclasses fill the lists,
 * and terminate empties them before the base lets go of host and peer.
 */
#include "sdk/component/component.h"

#include <cstring>

namespace Ostrel {
namespace Qpx {

Component::Component()
    : audioInputs(kAudio, kInput), audioOutputs(kAudio, kOutput), eventInputs(kEvent, kInput),
      eventOutputs(kEvent, kOutput)
{
}

ResultCode Component::queryInterface(const TUID _iid, void** obj)
{
    if (queryInterfaceAs<IComponent>(_iid, obj, this))
        return resultOk;
    return ComponentBase::queryInterface(_iid, obj);
}

ResultCode Component::initialize(FUnknown* context)
{
    return ComponentBase::initialize(context);
}

ResultCode Component::terminate()
{
    // The lists are emptied here because initialize does not clear them; buses added by a subclass
    // at each initialize would otherwise pile up.
    removeAllBusses();
    return ComponentBase::terminate();
}

ResultCode Component::getControllerClassId(TUID classId)
{
    // Without a controller class, classId is left unwritten, so callers must check the result
    // before reading it.
    if (!controllerClass.isValid())
        return resultFalse;
    controllerClass.toTUID(classId);
    return resultOk;
}

ResultCode Component::setIoMode(int32)
{
    return notImplemented;
}

BusList* Component::getBusList(int32 type, int32 dir)
{
    if (type == kAudio)
        return dir == kInput ? &audioInputs : &audioOutputs;
    if (type == kEvent)
        return dir == kInput ? &eventInputs : &eventOutputs;
    return nullptr;
}

int32 Component::getBusCount(int32 type, int32 dir)
{
    BusList* list = getBusList(type, dir);
    return list ? list->total() : 0;
}

Bus* Component::getBus(int32 type, int32 dir, int32 index)
{
    BusList* list = getBusList(type, dir);
    // The pointer is borrowed from the list's reference and gets none of its own.
    return list ? list->at(index).get() : nullptr;
}

ResultCode Component::getBusInfo(int32 type, int32 dir, int32 index, BusInfo& info)
{
    Bus* bus = getBus(type, dir, index);
    if (!bus)
        return resultFalse;
    // A bus does not know which list holds it, so type and direction are filled in here and the
    // rest by the bus's own getInfo.
    info.mediaType = type;
    info.direction = dir;
    return bus->getInfo(info) ? resultOk : resultFalse;
}

ResultCode Component::getRoutingInfo(RoutingInfo&, RoutingInfo&)
{
    return notImplemented;
}

ResultCode Component::activateBus(int32 type, int32 dir, int32 index, bool state)
{
    Bus* bus = getBus(type, dir, index);
    if (!bus)
        return resultFalse;
    bus->setActive(state);
    return resultOk;
}

ResultCode Component::setActive(bool)
{
    return resultOk;
}

ResultCode Component::setState(IBStream*)
{
    return notImplemented;
}

ResultCode Component::getState(IBStream*)
{
    return notImplemented;
}

ResultCode Component::removeAudioBusses()
{
    // Removal drops the list's references, so a bus pointer obtained earlier may be dangling
    // afterwards unless its holder took a reference.
    audioInputs.removeAll();
    audioOutputs.removeAll();
    return resultOk;
}

ResultCode Component::removeEventBusses()
{
    eventInputs.removeAll();
    eventOutputs.removeAll();
    return resultOk;
}

ResultCode Component::removeAllBusses()
{
    removeAudioBusses();
    removeEventBusses();
    return resultOk;
}

} // namespace Qpx
} // namespace Ostrel
