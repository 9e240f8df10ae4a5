// What processor and controller of one plug-in hand each other: raw
// addresses in the 8-byte binary attribute "Ptr4" of a message (both halves
// live in the host's process). A pointer that arrives before the connection
// waits for it and is applied, in order of arrival, once connected. Each
// side says which messages carry a pointer and what it does with one.
//
// Threads: host main thread.
#pragma once

#include "sdk/component/componentbase.h"

#include <string>
#include <utility>
#include <vector>

class YQpx3PeerLink {
public:
    virtual ~YQpx3PeerLink() = default;

    // 1 when no message can be made.
    virtual Ostrel::ResultCode sendBinaryMessage(const char* id, const char* attribute, const void* data,
                                                 Ostrel::uint32 size) = 0;

protected:
    virtual bool isPointerMessage(const char* id) const = 0;
    virtual Ostrel::ResultCode applyPointer(const std::string& id, void* pointer) = 0;

    // A message of the component with data as its binary attribute, sent to
    // the peer and released.
    static Ostrel::ResultCode sendBinary(Ostrel::Qpx::ComponentBase& from, const char* id, const char* attribute,
                                         const void* data, Ostrel::uint32 size);
    // A pointer as the 8-byte "Ptr4" payload, through sendBinaryMessage.
    Ostrel::ResultCode sendPointer(const char* id, const void* pointer);
    // The "Ptr4" pointer of a message; false without one.
    static bool readPointer(Ostrel::Qpx::IMessage* message, void*& pointer);
    // A message isPointerMessage named: resultFalse without a pointer; else
    // applied when connected, kept (resultOk) when not.
    Ostrel::ResultCode receivePointer(Ostrel::Qpx::IMessage* message, const char* id, bool connected);
    // A side's notify: what its component base Base takes first, then a
    // message isPointerMessage names (receivePointer), then other(id);
    // invalidArgument without a message, resultFalse without an id.
    template <class Base, class Self, class Other>
    Ostrel::ResultCode notifyAs(Self& self, Ostrel::Qpx::IMessage* message, Other other);
    // On connection, what waited for it; on disconnection, nothing waits.
    void applyPendingPointers();
    void dropPendingPointers() { pendingPointers.clear(); }

    // The interface I of self for the peer: the query's reference travels
    // with the pointer; when the peer does not take it, it stays here.
    template <class I, class Self>
    void sendInterface(Self& self, const char* id);
    // The peer's interface I, received as a pointer with one reference: held
    // only when it is the connected peer's; a repeated message does not keep
    // a second reference.
    template <class I>
    static Ostrel::ResultCode takePeerInterface(Ostrel::Qpx::IConnectionPoint* peer, void* pointer, I*& held);
    template <class I>
    static void releaseHeld(I*& held);

private:
    std::vector<std::pair<std::string, void*>> pendingPointers;
};

template <class I, class Self>
void YQpx3PeerLink::sendInterface(Self& self, const char* id)
{
    void* pointer = nullptr;
    if (self.queryInterface(I::iid, &pointer) == Ostrel::resultOk && sendPointer(id, pointer) != Ostrel::resultOk)
        static_cast<I*>(pointer)->release();
}

template <class I>
Ostrel::ResultCode YQpx3PeerLink::takePeerInterface(Ostrel::Qpx::IConnectionPoint* peer, void* pointer, I*& held)
{
    I* expected = nullptr;
    if (!pointer || !peer || peer->queryInterface(I::iid, reinterpret_cast<void**>(&expected)) != Ostrel::resultOk ||
        !expected)
        return Ostrel::resultFalse;
    expected->release();
    if (expected != pointer)
        return Ostrel::resultFalse;
    if (held == expected)
        expected->release();
    else if (held)
        held->release();
    held = expected;
    return Ostrel::resultOk;
}

template <class Base, class Self, class Other>
Ostrel::ResultCode YQpx3PeerLink::notifyAs(Self& self, Ostrel::Qpx::IMessage* message, Other other)
{
    if (!message)
        return Ostrel::invalidArgument;
    if (self.Base::notify(message) == Ostrel::resultOk)
        return Ostrel::resultOk;
    const char* id = message->getMessageID();
    if (!id)
        return Ostrel::resultFalse;
    if (isPointerMessage(id))
        return receivePointer(message, id, self.getPeer() != nullptr);
    return other(id);
}

template <class I>
void YQpx3PeerLink::releaseHeld(I*& held)
{
    if (held) {
        held->release();
        held = nullptr;
    }
}
