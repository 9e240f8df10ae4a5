/*
 * Holds events in the order they were added and returns them by index. Both directions copy the
 * event structure, so changing the caller's copy later leaves the list as it was.
 */
#include "EventList.h"

#include <cstddef>

namespace qpx3host {

ResultCode EventList::queryInterface(const TUID _iid, void** obj)
{
    if (queryInterfaceAs<Qpx::IEventList>(_iid, obj, this) || queryInterfaceAs<FUnknown>(_iid, obj, this))
        return resultOk;
    *obj = nullptr;
    return noInterface;
}

ResultCode EventList::getEvent(int32 index, Qpx::Event& e)
{
    // A bad index leaves e untouched.
    if (index < 0 || index >= int32(events.size()))
        return resultFalse;
    e = events[std::size_t(index)];
    return resultOk;
}

ResultCode EventList::addEvent(Qpx::Event& e)
{
    events.push_back(e);
    return resultOk;
}

} // namespace qpx3host
