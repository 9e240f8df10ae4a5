// Messages between the two halves of a plug-in: host-made message objects
// with an attribute list, sent through each other's connection point.
#pragma once

#include "sdk/base/core/funknown.h"
#include "sdk/component/interfaces/ids.h"

namespace Ostrel {
namespace Qpx {

typedef const char8* AttrID;

// Values under 8-bit keys. Every operation answers resultOk, or resultFalse
// for a key that is missing or holds another kind of value.
class IAttributeList : public FUnknown {
public:
    virtual ResultCode setInt(AttrID id, int64 value) = 0;
    virtual ResultCode getInt(AttrID id, int64& value) = 0;
    virtual ResultCode setFloat(AttrID id, double value) = 0;
    virtual ResultCode getFloat(AttrID id, double& value) = 0;
    // A terminated 16-bit text.
    virtual ResultCode setString(AttrID id, const char16* string) = 0;
    // Copies the text into buffer, which holds size 16-bit units; the copy is
    // cut to size - 1 units and terminated.
    virtual ResultCode getString(AttrID id, char16* string, uint32 size) = 0;
    // The list keeps its own copy of the bytes.
    virtual ResultCode setBinary(AttrID id, const void* data, uint32 size) = 0;
    // data points into the list's copy, valid while the list holds it.
    virtual ResultCode getBinary(AttrID id, const void*& data, uint32& size) = 0;

    QPX_INTERFACE_IID(IAttributeList)
};

class IMessage : public FUnknown {
public:
    virtual const char8* getMessageID() = 0;
    virtual void setMessageID(const char8* id) = 0;
    // The list belongs to the message; the caller does not release it.
    virtual IAttributeList* getAttributes() = 0;

    QPX_INTERFACE_IID(IMessage)
};

class IConnectionPoint : public FUnknown {
public:
    virtual ResultCode connect(IConnectionPoint* other) = 0;
    virtual ResultCode disconnect(IConnectionPoint* other) = 0;
    virtual ResultCode notify(IMessage* message) = 0;

    QPX_INTERFACE_IID(IConnectionPoint)
};

} // namespace Qpx
} // namespace Ostrel
