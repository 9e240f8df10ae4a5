// The interfaces the two XJ sides of a plug-in hand each other, one each
// way: once connected, this side's Mine goes to the peer as the message
// mineId; the peer's Theirs arrives as the message theirsId and is held (one
// reference) until the connection ends or the side terminates.
//
// Threads: host main thread.
#pragma once

#include "sdk/component/componentbase.h"

#include <cstring>
#include <string>

template <class Base, class Mine, class Theirs>
class YXJPeerExchange : public Base {
public:
    Ostrel::ResultCode connect(Ostrel::Qpx::IConnectionPoint* other) override
    {
        const Ostrel::ResultCode result = Base::connect(other);
        if (result != Ostrel::resultOk)
            return result;
        this->template sendInterface<Mine>(*this, mineId);
        return Ostrel::resultOk;
    }
    Ostrel::ResultCode disconnect(Ostrel::Qpx::IConnectionPoint* other) override
    {
        Base::releaseHeld(peerInterface);
        return Base::disconnect(other);
    }

protected:
    YXJPeerExchange(const char* mine, const char* theirs) : mineId(mine), theirsId(theirs) {}

    bool isPointerMessage(const char* id) const override
    {
        return std::strcmp(id, theirsId) == 0 || Base::isPointerMessage(id);
    }
    Ostrel::ResultCode applyPointer(const std::string& id, void* pointer) override
    {
        if (id != theirsId)
            return Base::applyPointer(id, pointer);
        return Base::takePeerInterface(this->peerConnection, pointer, peerInterface);
    }

    // The peer's interface; null when none is held.
    Theirs* peerInterface = nullptr;

private:
    const char* const mineId;
    const char* const theirsId;
};
