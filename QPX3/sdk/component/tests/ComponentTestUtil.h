// Helpers of the component tests: 16-bit literals, reference counts, and a
// host context that counts the objects it makes.
#pragma once

#include "HostApplication.h"

#include "sdk/base/core/funknown.h"

#include <string>

namespace comptest {

using namespace Ostrel;

inline const char16* w(const char16_t* text)
{
    return reinterpret_cast<const char16*>(text);
}

inline std::u16string u16(const char16* text)
{
    std::u16string s;
    for (; text && *text; ++text)
        s.push_back(char16_t(uint16(*text)));
    return s;
}

// The object's reference count, left as it was.
inline uint32 refCount(FUnknown* object)
{
    object->addRef();
    return object->release();
}

// A host context that counts what it makes.
class CountingHost : public qpx3host::HostApplication {
public:
    ResultCode createInstance(TUID cid, TUID _iid, void** obj) override
    {
        ++created;
        return HostApplication::createInstance(cid, _iid, obj);
    }
    int created = 0;
};

// A context that is no host application.
class PlainContext : public FUnknown {
public:
    ResultCode queryInterface(const TUID _iid, void** obj) override
    {
        if (queryInterfaceAs<FUnknown>(_iid, obj, this))
            return resultOk;
        *obj = nullptr;
        return noInterface;
    }
    QPX_PLAIN_REFCOUNT(count)
    virtual ~PlainContext() = default;
    int32 count = 1;
};

} // namespace comptest
