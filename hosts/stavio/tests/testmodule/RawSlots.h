// Calls host interfaces by slot number, as a module compiled against another
// declaration of them would: the slot order is what is checked.
#pragma once

#include "CFPlugIn.h"
#include "sdk/base/core/funknown.h"

#include <string>

namespace stavio_test {

template <class R, class... A>
R slot(void* object, int index, A... args)
{
    using Fn = R (*)(void*, A...);
    void** table = *static_cast<void***>(object);
    return reinterpret_cast<Fn>(table[index])(object, args...);
}

// Runs the checks against the host context; the number of failures, each
// described in report.
int checkSlots(Ostrel::FUnknown* context, CFBundleRef module, std::string& report);

} // namespace stavio_test
