// Counted objects for the host's tests: a controller or matrix definition
// answers its interface and FUnknown; a matrix definition refuses every call
// a test does not override.
#pragma once

#include "stavio/StavioInterfaces.h"

namespace Ostrel {

template <class I>
class TestObject : public I {
public:
    ResultCode queryInterface(const TUID _iid, void** obj) override
    {
        if (queryInterfaceAs<I>(_iid, obj, this) || queryInterfaceAs<FUnknown>(_iid, obj, this))
            return resultOk;
        *obj = nullptr;
        return noInterface;
    }
    QPX_PLAIN_REFCOUNT(refCount)

protected:
    virtual ~TestObject() = default;

private:
    int32 refCount = 1;
};

class TestMatrixDef : public TestObject<IMatrixDef> {
public:
    ResultCode getString(int32, const char8*, const char16**) override { return resultFalse; }
    ResultCode setString(int32, const char8*, const char16*) override { return resultFalse; }
    ResultCode getState(int32, const char8*, bool*) override { return resultFalse; }
    ResultCode setState(int32, const char8*, bool) override { return resultFalse; }
};

} // namespace Ostrel
