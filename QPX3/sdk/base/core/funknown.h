// Root of the object model: the base interface FUnknown, the 16-byte id FUID,
// the atomic helpers behind every reference count, and the smart pointers.
#pragma once

#include "sdk/base/core/ftypes.h"
#include "sdk/base/core/interfaceids.h"

namespace Ostrel {

// A 16-byte class or interface id. The bytes are held in stored order; the
// four words of an id are stored most significant byte first.
class FUID {
public:
    constexpr FUID() : data{} {}
    // 16 raw bytes; null gives the zero id.
    constexpr FUID(const char* tuid) : data{}
    {
        if (tuid)
            for (int i = 0; i < 16; ++i)
                data[i] = tuid[i];
    }
    FUID(uint32 l1, uint32 l2, uint32 l3, uint32 l4);
    constexpr FUID(const FUID& other) : data{}
    {
        for (int i = 0; i < 16; ++i)
            data[i] = other.data[i];
    }
    virtual ~FUID() {}

    FUID& operator=(const FUID& other);
    FUID& operator=(const char* tuid);  // 16 raw bytes; the pointer must be valid
    FUID& operator=(char* tuid) { return *this = static_cast<const char*>(tuid); }

    bool operator==(const FUID& other) const;
    bool operator==(const char* tuid) const;
    bool operator!=(const FUID& other) const { return !(*this == other); }
    bool operator!=(const char* tuid) const { return !(*this == tuid); }
    bool operator<(const FUID& other) const;
    operator const char*() const { return data; }
    friend bool operator==(const char* tuid, const FUID& id) { return id == tuid; }
    friend bool operator!=(const char* tuid, const FUID& id) { return id != tuid; }

    bool isValid() const;  // any byte non-zero
    uint32 getLong1() const;
    uint32 getLong2() const;
    uint32 getLong3() const;
    uint32 getLong4() const;
    void from4Int(uint32 l1, uint32 l2, uint32 l3, uint32 l4);
    void to4Int(uint32& l1, uint32& l2, uint32& l3, uint32& l4) const;
    void toTUID(char* out) const;

    // 32 upper-case hex digits and a terminator (33 bytes); null does nothing.
    void toString(char* out) const;
    // Exactly 32 characters, read as 16 hex pairs; false (unchanged) otherwise.
    bool fromString(const char* text);
    // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" and a terminator (39 bytes).
    void toRegistryString(char* out) const;
    // Exactly 38 characters; only the five digit groups are read.
    bool fromRegistryString(const char* text);
    // Style 0 INLINE_UID, 1 DECLARE_UID, 2 FUID, other DECLARE_CLASS_IID.
    // A null out prints the text and a line feed to standard output.
    void print(char* out, int32 style) const;
    // A new random id from the system's id generator; false (unchanged) on failure.
    bool generate();

    char data[16];
};

// The base interface: queryInterface, addRef and release, in this order. An
// interface holds nothing but its table of operations.
class FUnknown {
public:
    virtual ResultCode queryInterface(const TUID _iid, void** obj) = 0;
    virtual uint32 addRef() = 0;
    virtual uint32 release() = 0;

    // Adds delta with a full barrier; answers the new value.
    static int32 atomicAdd(int32& var, int32 delta);

    QPX_INTERFACE_IID(FUnknown)
};

// addRef and release of a plain interface object that is no FObject: the
// new count, and the object deleted when the count comes to 0.
#define QPX_PLAIN_REFCOUNT(count)                                                              \
    uint32 addRef() override { return uint32(::Ostrel::FUnknown::atomicAdd(count, 1)); }      \
    uint32 release() override                                                                  \
    {                                                                                          \
        ::Ostrel::int32 left = ::Ostrel::FUnknown::atomicAdd(count, -1);                       \
        if (left == 0) {                                                                       \
            delete this;                                                                       \
            return 0;                                                                          \
        }                                                                                      \
        return uint32(left);                                                                   \
    }

// Atomic helpers with a full memory barrier; they answer the previous value.
int32 FAtomicIncrement(volatile int32& var);
int32 FAtomicDecrement(volatile int32& var);
int32 FAtomicAdd(volatile int32& var, int32 delta);
bool FAtomicCompareAndSwap(volatile int32& var, int32 oldValue, int32 newValue);

// Copies the 16 bytes of id into obj's interface pointer when they name
// Interface; the helper of every queryInterface.
template <class Interface, class Object>
inline bool queryInterfaceAs(const TUID _iid, void** obj, Object* self)
{
    if (FUID(_iid) != Interface::iid)
        return false;
    Interface* answer = self;
    answer->addRef();
    *obj = answer;
    return true;
}

// Holds one reference to a T.
template <class T>
class IPtr {
public:
    IPtr() = default;
    // Takes a reference of its own unless addRef is false (the caller's
    // reference is handed over).
    IPtr(T* p, bool addRef = true) : ptr(p)
    {
        if (ptr && addRef)
            ptr->addRef();
    }
    IPtr(const IPtr& other) : ptr(other.ptr)
    {
        if (ptr)
            ptr->addRef();
    }
    IPtr(IPtr&& other) noexcept : ptr(other.ptr) { other.ptr = nullptr; }
    ~IPtr()
    {
        if (ptr)
            ptr->release();
    }

    IPtr& operator=(T* p)
    {
        if (p != ptr) {
            T* old = ptr;
            ptr = p;
            if (ptr)
                ptr->addRef();
            if (old)
                old->release();
        }
        return *this;
    }
    IPtr& operator=(const IPtr& other) { return *this = other.ptr; }
    IPtr& operator=(IPtr&& other) noexcept
    {
        if (this != &other) {
            T* old = ptr;
            ptr = other.ptr;
            other.ptr = nullptr;
            if (old)
                old->release();
        }
        return *this;
    }

    T* get() const { return ptr; }
    operator T*() const { return ptr; }
    T* operator->() const { return ptr; }
    bool operator==(const IPtr& other) const { return ptr == other.ptr; }
    bool operator!=(const IPtr& other) const { return ptr != other.ptr; }
    bool operator==(const T* p) const { return ptr == p; }
    bool operator!=(const T* p) const { return ptr != p; }

    // Hands the reference to the caller and holds nothing.
    T* take()
    {
        T* p = ptr;
        ptr = nullptr;
        return p;
    }

protected:
    T* ptr = nullptr;
};

// Asks an object for interface I and holds the answer, which carries the
// reference the query added; null when the object is null or lacks I.
template <class I>
class FUnknownPtr : public IPtr<I> {
public:
    FUnknownPtr() = default;
    explicit FUnknownPtr(FUnknown* unknown)
    {
        if (unknown) {
            void* p = nullptr;
            if (unknown->queryInterface(I::iid, &p) == resultOk)
                this->ptr = static_cast<I*>(p);
        }
    }
    FUnknownPtr& operator=(I* p)
    {
        IPtr<I>::operator=(p);
        return *this;
    }
};

} // namespace Ostrel
