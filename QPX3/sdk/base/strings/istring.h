// Interfaces through which text is handed back to a caller.
#pragma once

#include "sdk/base/core/funknown.h"

namespace Ostrel {

class IStringResult : public FUnknown {
public:
    virtual void setText(const char8* text) = 0;

    QPX_INTERFACE_IID(IStringResult)
};

class IString : public FUnknown {
public:
    virtual void setText8(const char8* text) = 0;
    virtual void setText16(const char16* text) = 0;
    virtual const char8* getText8() = 0;
    virtual const char16* getText16() = 0;
    // Adopts a malloc'ed, terminated buffer of that width.
    virtual void take(void* s, bool isWide) = 0;
    virtual bool isWideString() const = 0;

    QPX_INTERFACE_IID(IString)
};

} // namespace Ostrel
