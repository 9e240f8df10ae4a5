// The reference-counted base class of the SDK's own objects, with run-time
// type names and the change-notification hook.
#pragma once

#include "sdk/base/objects/iupdatehandler.h"

#include <cstring>

namespace Ostrel {

class FObject : public IDependent {
public:
    FObject() = default;
    FObject(const FObject&) : FObject() {}
    FObject& operator=(const FObject&) { return *this; }

    // Answers FUnknown, IDependent and FObject::iid with this object.
    ResultCode queryInterface(const TUID _iid, void** obj) override;
    uint32 addRef() override;
    // The last release marks the count as being deleted (-1000) and deletes
    // the object, so calls made from the destructor never delete it again.
    uint32 release() override;
    void update(FUnknown* changedUnknown, int32 message) override;

    virtual ~FObject() {}
    virtual const char* isA() const { return "FObject"; }
    virtual bool isA(const char* name) const { return isTypeOf(name, false); }
    // True only for "FObject"; subclasses test their own name first.
    virtual bool isTypeOf(const char* name, bool askBaseClass = true) const;
    // Tells the dependents now (through the update handler when one is
    // installed, else updateDone directly).
    virtual void changed(int32 message = 0);
    // Tells the dependents later (likewise).
    virtual void deferUpdate(int32 message = 0);
    virtual void updateDone(int32 /*message*/) {}

    void addDependent(IDependent* dependent);
    void removeDependent(IDependent* dependent);
    int32 getRefCount() const { return refCount; }
    FUnknown* unknownCast() { return static_cast<IDependent*>(this); }

    static const char* getFClassName() { return "FObject"; }
    static bool classNameEquals(const char* name, const char* className)
    {
        return name && std::strcmp(name, className) == 0;
    }

    // Made anew at every load of the module: never store or send it.
    static FUID iid;
    // Process-wide; null unless a host installs one.
    static IUpdateHandler* gUpdateHandler;

protected:
    int32 refCount = 1;
};

// The type-name operations of an FObject subclass: its own name first, then
// (when asked) its base class.
#define QPX_OBJECT_TYPE(ThisClass, BaseClass, typeName)                                       \
    static const char* getFClassName() { return typeName; }                                   \
    const char* isA() const override { return typeName; }                                     \
    bool isA(const char* name) const override { return isTypeOf(name, false); }               \
    bool isTypeOf(const char* name, bool askBaseClass = true) const override                  \
    {                                                                                         \
        return ::Ostrel::FObject::classNameEquals(name, typeName) ||                          \
               (askBaseClass && BaseClass::isTypeOf(name, true));                             \
    }

// The object as a T when it is one (by type name, base classes asked), else null.
template <class T>
inline T* FCast(FObject* object)
{
    if (object && object->isTypeOf(T::getFClassName(), true))
        return static_cast<T*>(object);
    return nullptr;
}

template <class T>
inline const T* FCast(const FObject* object)
{
    return FCast<T>(const_cast<FObject*>(object));
}

} // namespace Ostrel
