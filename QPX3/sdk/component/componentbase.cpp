/*
 * Holds the host context and one peer, and carries short texts between the two halves of a
 * plug-in. initialize and connect each take a reference, which terminate gives back. A text goes
 * out as a message made by the host, so sending needs both a context that can create messages and
 * a connected peer; on the other side notify unpacks it and calls receiveText.
 */
#include "sdk/component/componentbase.h"

#include "sdk/base/strings/fstring.h"

#include <cstring>
#include <vector>

namespace Ostrel {
namespace Qpx {

namespace {
const char8* const kTextMessageID = "TextMessage";
const char8* const kTextAttribute = "Text";
const int32 kTextUnits = 256;
} // namespace

ResultCode ComponentBase::queryInterface(const TUID _iid, void** obj)
{
    if (queryInterfaceAs<IPluginBase>(_iid, obj, this) || queryInterfaceAs<IConnectionPoint>(_iid, obj, this))
        return resultOk;
    return FObject::queryInterface(_iid, obj);
}

ResultCode ComponentBase::receiveText(const char8*)
{
    return resultOk;
}

ResultCode ComponentBase::initialize(FUnknown* context)
{
    // The held pointer is the only mark of being initialized, so after initialize(nullptr) a
    // second call is still accepted.
    if (hostContext)
        return resultFalse;
    hostContext = context;
    if (hostContext)
        hostContext->addRef();
    return resultOk;
}

ResultCode ComponentBase::terminate()
{
    if (hostContext) {
        hostContext->release();
        hostContext = nullptr;
    }
    if (peerConnection) {
        // The reference is dropped only after this call, so the peer stays alive while it runs.
        peerConnection->disconnect(this);
        peerConnection->release();
        peerConnection = nullptr;
    }
    return resultOk;
}

ResultCode ComponentBase::connect(IConnectionPoint* other)
{
    if (!other)
        return invalidArgument;
    if (peerConnection)
        return resultFalse;
    peerConnection = other;
    peerConnection->addRef();
    return resultOk;
}

ResultCode ComponentBase::disconnect(IConnectionPoint* other)
{
    // Only the held peer can be disconnected; any other pointer leaves the connection as it is.
    if (!peerConnection || other != peerConnection)
        return resultFalse;
    peerConnection->release();
    peerConnection = nullptr;
    return resultOk;
}

ResultCode ComponentBase::notify(IMessage* message)
{
    if (!message)
        return invalidArgument;
    const char8* id = message->getMessageID();
    if (!id || std::strcmp(id, kTextMessageID) != 0)
        return resultFalse;
    IAttributeList* attributes = message->getAttributes();
    if (!attributes)
        return resultFalse;
    char16 wide[kTextUnits] = {0};
    if (attributes->getString(kTextAttribute, wide, kTextUnits) != resultOk)
        return resultFalse;
    wide[kTextUnits - 1] = 0;  // a list that filled the buffer left no terminator
    char8 text[kTextUnits] = {0};
    // At most 255 characters are copied, so the last of the 256 zeroed units still ends the text.
    ConstString(wide).copyTo8(text, 0, kTextUnits - 1);
    return receiveText(text);
}

ResultCode ComponentBase::sendMessage(IMessage* message)
{
    if (!message || !peerConnection)
        return resultFalse;
    return peerConnection->notify(message);
}

IMessage* ComponentBase::allocateMessage()
{
    // Asks the context for IHostApplication; a null result covers a host that does not offer it.
    FUnknownPtr<IHostApplication> host(hostContext);
    if (!host)
        return nullptr;
    TUID iid;
    std::memcpy(iid, IMessage::iid.data, sizeof(TUID));
    void* obj = nullptr;
    // The same id serves as class and interface, so the object returned can be cast to IMessage.
    if (host->createInstance(iid, iid, &obj) == resultOk)
        return static_cast<IMessage*>(obj);
    return nullptr;
}

ResultCode ComponentBase::sendTextMessage(const char8* text)
{
    IMessage* message = allocateMessage();
    if (!message)
        return resultFalse;
    message->setMessageID(kTextMessageID);
    // A copy made for this call: the caller may reuse its buffer for the
    // next text, so nothing may be kept by address.
    const size_t length = text ? std::strlen(text) : 0;
    // The extra zero unit ends the string; a null text is sent as an empty one.
    std::vector<char16> wide(length + 1, 0);
    // The step through uint8 stops sign extension: byte 0xE9 becomes 0x00E9, where a signed char
    // would give 0xFFE9.
    for (size_t i = 0; i < length; ++i)
        wide[i] = char16(uint8(text[i]));
    if (IAttributeList* attributes = message->getAttributes())
        attributes->setString(kTextAttribute, wide.data());
    ResultCode result = sendMessage(message);
    // Gives back the reference from allocateMessage whatever the peer answered.
    message->release();
    return result;
}

} // namespace Qpx
} // namespace Ostrel
