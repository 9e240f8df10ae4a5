// A list of attributes: values (FVariant) under 8-bit keys. Implemented by
// hosts; the SDK's strings store and read themselves through it.
#pragma once

#include "sdk/base/objects/fvariant.h"

namespace Ostrel {

typedef const char8* IAttrID;

class IAttributes : public FUnknown {
public:
    virtual ResultCode set(IAttrID attrID, const FVariant& data) = 0;
    virtual ResultCode queue(IAttrID listID, const FVariant& data) = 0;
    virtual ResultCode setBinaryData(IAttrID attrID, void* data, uint32 bytes, bool copyBytes) = 0;
    virtual ResultCode get(IAttrID attrID, FVariant& data) = 0;
    virtual ResultCode unqueue(IAttrID listID, FVariant& data) = 0;

    QPX_INTERFACE_IID(IAttributes)
};

} // namespace Ostrel
