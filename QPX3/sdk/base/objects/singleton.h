// Process-wide objects kept alive until the module is unloaded.
#pragma once

#include "sdk/base/objects/fobject.h"

namespace Ostrel {

class Singleton {
public:
    // Remembers the slot; at unload the object it then holds is released and
    // the slot set to null. Ignored once the module is unloading.
    static void registerInstance(FObject** slot);
    static bool isTerminated();

    // Its static instance empties the list when the module is unloaded.
    struct Deleter {
        ~Deleter();
    };
    static Deleter deleter;
};

} // namespace Ostrel
