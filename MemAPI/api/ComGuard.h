// The one place where exceptions thrown inside the parameter memory (out of
// memory, mostly) turn into result codes: none may leave an interface call.
#pragma once

#include "CrossPlatformCOM.h"

#include <new>

template <class F>
HRESULT comGuard(F&& body) noexcept
{
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}
