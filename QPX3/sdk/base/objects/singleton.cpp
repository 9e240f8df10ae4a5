/*
 * Keeps a list of addresses of object pointers, made on first use, and when the static deleter is
 * destroyed releases what they hold, clears them and frees the list.
 */
#include "sdk/base/objects/singleton.h"

#include "sdk/base/containers/tarray.h"

namespace Ostrel {

namespace {
// Plain pointers, so they are valid before any constructor of this file runs.
TArray<FObject**>* singletonInstances = nullptr;
bool singletonsTerminated = false;
} // namespace

Singleton::Deleter Singleton::deleter;

void Singleton::registerInstance(FObject** slot)
{
    if (singletonsTerminated)
        return;
    if (!singletonInstances)
        singletonInstances = new TArray<FObject**>(0, 10);
    singletonInstances->add(slot);
}

bool Singleton::isTerminated()
{
    return singletonsTerminated;
}

Singleton::Deleter::~Deleter()
{
    // Set before the loop, so a registration made while the objects are released is ignored and
    // the list does not grow under it.
    singletonsTerminated = true;
    if (!singletonInstances)
        return;
    for (int32 i = 0; i < singletonInstances->total(); ++i) {
        FObject** slot = singletonInstances->at(i);
        if (slot && *slot) {
            (*slot)->release();
            *slot = nullptr;
        }
    }
    delete singletonInstances;
    singletonInstances = nullptr;
}

} // namespace Ostrel
