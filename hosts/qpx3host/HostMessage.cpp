/*
 * Keeps a message's id and owns its attribute list, made with the message and released with it.
 * getAttributes() adds no reference, so its pointer is borrowed. A separate flag tells an id never
 * set, or set to null, from an empty one.
 */
#include "HostMessage.h"

#include "HostAttributeList.h"

namespace qpx3host {

std::atomic<int32> HostMessage::live{0};

HostMessage::HostMessage() : attributes(new HostAttributeList)
{
    ++live;
}

HostMessage::~HostMessage()
{
    attributes->release();
    --live;
}

ResultCode HostMessage::queryInterface(const TUID _iid, void** obj)
{
    if (queryInterfaceAs<Qpx::IMessage>(_iid, obj, this) || queryInterfaceAs<FUnknown>(_iid, obj, this))
        return resultOk;
    *obj = nullptr;
    return noInterface;
}

const char8* HostMessage::getMessageID()
{
    return hasId ? id.c_str() : nullptr;
}

void HostMessage::setMessageID(const char8* newId)
{
    hasId = newId != nullptr;
    id = newId ? newId : "";
}

Qpx::IAttributeList* HostMessage::getAttributes()
{
    return attributes;
}

} // namespace qpx3host
