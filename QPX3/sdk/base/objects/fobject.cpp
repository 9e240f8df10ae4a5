/*
 * Counts references, answers interface queries and passes change messages on. Deferral depends on
 * gUpdateHandler: without one, deferUpdate calls updateDone at once, just as changed does.
 */
#include "sdk/base/objects/fobject.h"

namespace Ostrel {

namespace {
FUID makeClassId()
{
    FUID id;
    id.generate();
    return id;
}
} // namespace

FUID FObject::iid = makeClassId();
IUpdateHandler* FObject::gUpdateHandler = nullptr;

ResultCode FObject::queryInterface(const TUID _iid, void** obj)
{
    FUID asked(_iid);
    if (asked == FUnknown::iid || asked == IDependent::iid || asked == FObject::iid) {
        // This is the cast unknownCast makes, so queries and the update handler see one pointer
        // for the object.
        addRef();
        *obj = static_cast<IDependent*>(this);
        return resultOk;
    }
    *obj = nullptr;
    return noInterface;
}

uint32 FObject::addRef()
{
    return uint32(FUnknown::atomicAdd(refCount, 1));
}

uint32 FObject::release()
{
    // The result is the count before the decrement, so 1 means the last reference. From -1000, an
    // addRef and release pair in a destructor does not meet 1 again.
    if (FAtomicDecrement(refCount) == 1) {
        refCount = -1000;
        delete this;
        return 0;
    }
    return uint32(refCount);
}

void FObject::update(FUnknown*, int32) {}

bool FObject::isTypeOf(const char* name, bool) const
{
    return classNameEquals(name, "FObject");
}

void FObject::changed(int32 message)
{
    if (gUpdateHandler)
        gUpdateHandler->triggerUpdates(unknownCast(), message);
    else
        updateDone(message);
}

void FObject::deferUpdate(int32 message)
{
    if (gUpdateHandler)
        gUpdateHandler->deferUpdates(unknownCast(), message);
    else
        updateDone(message);
}

void FObject::addDependent(IDependent* dependent)
{
    // Without a handler the dependent is not remembered for one installed later.
    if (gUpdateHandler)
        gUpdateHandler->addDependent(unknownCast(), dependent);
}

void FObject::removeDependent(IDependent* dependent)
{
    if (gUpdateHandler)
        gUpdateHandler->removeDependent(unknownCast(), dependent);
}

} // namespace Ostrel
