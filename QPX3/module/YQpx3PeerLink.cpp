/*
 * Packs an address into a message, unpacks one from a message, and holds early arrivals until the
 * two sides are connected. Sending runs from sendPointer through the side's own sendBinaryMessage;
 * receiving runs from receivePointer to applyPointer, either at once or later through
 * applyPendingPointers.
 */
#include "module/YQpx3PeerLink.h"

#include "module/YQpx3EffectWrapper.h"

#include <cstring>

using namespace Ostrel;
using namespace Ostrel::Qpx;

ResultCode YQpx3PeerLink::sendBinary(ComponentBase& from, const char* id, const char* attribute, const void* data,
                                     uint32 size)
{
    IMessage* message = from.allocateMessage();
    if (!message)
        return resultFalse;
    message->setMessageID(id);
    if (IAttributeList* attributes = message->getAttributes())
        attributes->setBinary(attribute, data, size);
    const ResultCode result = from.sendMessage(message);
    // allocateMessage left one reference here; it is dropped whether or not the send succeeded.
    message->release();
    return result;
}

ResultCode YQpx3PeerLink::sendPointer(const char* id, const void* pointer)
{
    // Widened to 64 bits so that the payload has the 8 bytes readPointer insists on, whatever the
    // pointer size.
    uint64 value = uint64(reinterpret_cast<uintptr_t>(pointer));
    return sendBinaryMessage(id, QpxMsg::kPtr, &value, sizeof value);
}

bool YQpx3PeerLink::readPointer(IMessage* message, void*& pointer)
{
    IAttributeList* attributes = message ? message->getAttributes() : nullptr;
    const void* data = nullptr;
    uint32 size = 0;
    if (!attributes || attributes->getBinary(QpxMsg::kPtr, data, size) != resultOk || !data || size != 8)
        return false;
    uint64 value;
    std::memcpy(&value, data, 8);
    pointer = reinterpret_cast<void*>(uintptr_t(value));
    return true;
}

ResultCode YQpx3PeerLink::receivePointer(IMessage* message, const char* id, bool connected)
{
    void* pointer = nullptr;
    if (!readPointer(message, pointer))
        return resultFalse;
    if (!connected) {
        pendingPointers.emplace_back(id, pointer);
        return resultOk;
    }
    return applyPointer(id, pointer);
}

void YQpx3PeerLink::applyPendingPointers()
{
    std::vector<std::pair<std::string, void*>> waiting;
    // Emptied before the loop, so a pointer queued while these are applied cannot disturb the
    // iteration.
    waiting.swap(pendingPointers);
    for (const auto& m : waiting)
        applyPointer(m.first, m.second);
}
