/*
 * Gives copied variants their own text or object reference and later gives it up. copyFrom sets
 * kOwner on what it duplicated or referenced, and empty frees or releases only under that flag, so
 * a view leaves the caller's data alone.
 */
#include "sdk/base/objects/fvariant.h"

#include <cstdlib>
#include <cstring>

namespace Ostrel {

namespace {
template <class C>
C* duplicate(const C* text)
{
    size_t n = 0;
    while (text[n])
        ++n;
    auto* copy = static_cast<C*>(std::malloc((n + 1) * sizeof(C)));
    if (copy)
        std::memcpy(copy, text, (n + 1) * sizeof(C));
    return copy;
}
} // namespace

FVariant& FVariant::operator=(const FVariant& other)
{
    // Self-assignment is skipped because empty would free the text before copyFrom could read it.
    if (this != &other) {
        empty();
        copyFrom(other);
    }
    return *this;
}

void FVariant::copyFrom(const FVariant& other)
{
    // Overwrites without releasing, so the target must own nothing: it is either new or just
    // emptied.
    type = other.type;
    value = other.value;
    if ((type & kString8) && value.string8) {
        value.string8 = duplicate(value.string8);
        // When malloc fails, the copy becomes empty with a null pointer instead of sharing the
        // source's text.
        type = value.string8 ? uint16(type | kOwner) : uint16(kEmpty);
    } else if ((type & kString16) && value.string16) {
        value.string16 = duplicate(value.string16);
        type = value.string16 ? uint16(type | kOwner) : uint16(kEmpty);
    } else if ((type & kObject) && value.object) {
        value.object->addRef();
        type |= kOwner;
    } else {
        // Numbers and null pointers are copied as they are; a null pointer
        // owns nothing.
        if (type & (kString8 | kString16 | kObject))
            type &= uint16(~kOwner);
    }
}

void FVariant::empty()
{
    if (type & kOwner) {
        if ((type & kString8) && value.string8)
            std::free(const_cast<char8*>(value.string8));
        else if ((type & kString16) && value.string16)
            std::free(const_cast<char16*>(value.string16));
        else if ((type & kObject) && value.object)
            value.object->release();
    }
    type = kEmpty;
    value.intValue = 0;
}

} // namespace Ostrel
