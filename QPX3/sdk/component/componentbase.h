// The common ground of the two halves of a plug-in (processor and edit
// controller): the host context, the connection to the peer, and messages
// to and from it.
#pragma once

#include "sdk/base/factory/ipluginfactory.h"
#include "sdk/base/objects/fobject.h"
#include "sdk/component/interfaces/ihostapplication.h"
#include "sdk/component/interfaces/imessage.h"

// The FUnknown reference count of a class with several interface bases is
// FObject's.
#define QPX_FOBJECT_REFCOUNT                                     \
    ::Ostrel::uint32 addRef() override { return ::Ostrel::FObject::addRef(); } \
    ::Ostrel::uint32 release() override { return ::Ostrel::FObject::release(); }

namespace Ostrel {
namespace Qpx {

class ComponentBase : public FObject, public IPluginBase, public IConnectionPoint {
public:
    ComponentBase() = default;
    // Releases neither context nor peer: that is terminate's work.
    ~ComponentBase() override {}

    // The plain text of a "TextMessage" from the peer (at most 255 characters).
    virtual ResultCode receiveText(const char8* text);

    // Holds the context (one reference when not null); refused while one is held.
    ResultCode initialize(FUnknown* context) override;
    // Releases the context; a held peer is told to disconnect from this
    // object first, then released.
    ResultCode terminate() override;
    // Holds the peer (one reference); sends nothing.
    ResultCode connect(IConnectionPoint* other) override;
    // Lets go of the held peer, without calling it back.
    ResultCode disconnect(IConnectionPoint* other) override;
    // Handles "TextMessage": its "Text" attribute goes to receiveText.
    ResultCode notify(IMessage* message) override;

    // The peer's answer to the message; resultFalse without message or peer.
    ResultCode sendMessage(IMessage* message);
    // A new host message (the caller owns its reference); null when the
    // context is no IHostApplication or makes none.
    IMessage* allocateMessage();
    // Sends text as a "TextMessage" with the attribute "Text".
    ResultCode sendTextMessage(const char8* text);

    FUnknown* getHostContext() const { return hostContext; }
    IConnectionPoint* getPeer() const { return peerConnection; }

    ResultCode queryInterface(const TUID _iid, void** obj) override;
    QPX_FOBJECT_REFCOUNT
    QPX_OBJECT_TYPE(ComponentBase, FObject, "ComponentBase")

protected:
    FUnknown* hostContext = nullptr;
    IConnectionPoint* peerConnection = nullptr;
};

} // namespace Qpx
} // namespace Ostrel
