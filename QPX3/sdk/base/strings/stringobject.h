// A String as a reference-counted object that hands text back through
// IStringResult and IString.
#pragma once

#include "sdk/base/objects/fobject.h"
#include "sdk/base/strings/fstring.h"
#include "sdk/base/strings/istring.h"

namespace Ostrel {

// The text lives in the String base and the reference count in the FObject base, so one object
// serves as both text and interface.
class StringObject : public FObject, public String, public IStringResult, public IString {
public:
    StringObject() = default;
    StringObject(const char16* text, int32 n = -1, bool isTerminated = true) : String(text, n, isTerminated) {}
    StringObject(const char8* text, int32 n = -1, bool isTerminated = true) : String(text, n, isTerminated) {}

    ResultCode queryInterface(const TUID _iid, void** obj) override;
    // Overridden here so that calls through either string interface reach the single count kept by
    // FObject.
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    void setText(const char8* text) override;
    void setText8(const char8* text) override;
    void setText16(const char16* text) override;
    const char8* getText8() override;
    const char16* getText16() override;
    // Declaring this overload hides the ones of String by name; the using declaration below makes
    // them reachable again.
    void take(void* s, bool isWide) override;
    bool isWideString() const override;

    using String::take;

    QPX_OBJECT_TYPE(StringObject, FObject, "StringObject")
};

} // namespace Ostrel
