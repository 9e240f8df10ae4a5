/*
 * Carries 16-byte ids between text, the platform's UUID struct and Y_GUID by copying raw memory,
 * so their byte order never changes on the way, and creates plug-in instances by matching such ids
 * against the registered factories. The remaining helpers make malloc'ed 16-bit strings and wrap
 * sequentially consistent atomic additions.
 */
#include "CrossPlatformCOM.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

const Y_GUID IID_IUnknown = Y_GUID::parse("00000000-0000-0000-C000-000000000046");

Y_GUID::Y_GUID(uint32_t d1, uint16_t d2, uint16_t d3, uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3,
               uint8_t b4, uint8_t b5, uint8_t b6, uint8_t b7)
    : data1(d1), data2(d2), data3(d3), data4{b0, b1, b2, b3, b4, b5, b6, b7}
{
}

Y_GUID::Y_GUID(const CFUUIDBytes& bytes) { std::memcpy(this, &bytes, 16); }

CFUUIDBytes Y_GUID::toCFUUIDBytes() const
{
    CFUUIDBytes b;
    std::memcpy(&b, this, 16);
    return b;
}

std::string Y_GUID::toString() const { return ZQUUIDBytesToString(toCFUUIDBytes()); }

bool Y_GUID::fromString(const char* text, Y_GUID& out)
{
    CFUUIDBytes b;
    if (!ZQUUIDBytesFromString(text, b))
        return false;
    out = Y_GUID(b);
    return true;
}

Y_GUID Y_GUID::parse(const char* text)
{
    Y_GUID g;
    fromString(text, g);
    return g;
}

bool Y_GUID::operator==(const Y_GUID& o) const { return std::memcmp(this, &o, 16) == 0; }

bool operator==(const CFUUIDBytes& a, const CFUUIDBytes& b) { return std::memcmp(&a, &b, 16) == 0; }

IUnknown* CreateIUnknown(const Y_GUID& type, const Y_GUID& factory)
{
    CFUUIDRef typeId = CFUUIDCreateFromUUIDBytes(kCFAllocatorDefault, type.toCFUUIDBytes());
    CFUUIDRef factoryId = CFUUIDCreateFromUUIDBytes(kCFAllocatorDefault, factory.toCFUUIDBytes());
    IUnknown* instance = nullptr;
    // Asking for the type's own list first means that a factory registered only for another type
    // gives null without being called.
    CFArrayRef factories = CFPlugInFindFactoriesForPlugInType(typeId);
    if (factories) {
        CFIndex n = CFArrayGetCount(factories);
        for (CFIndex i = 0; i < n && !instance; ++i) {
            auto id = static_cast<CFUUIDRef>(CFArrayGetValueAtIndex(factories, i));
            if (CFEqual(id, factoryId))
                instance = static_cast<IUnknown*>(CFPlugInInstanceCreate(kCFAllocatorDefault, factoryId, typeId));
        }
        // The ids compared above belong to this array, so it is released only after the loop.
        CFRelease(factories);
    }
    CFRelease(typeId);
    CFRelease(factoryId);
    return instance;
}

int wideStrLen(const UniChar16* text)
{
    if (!text)
        return 0;
    int n = 0;
    while (text[n])
        ++n;
    return n;
}

UniChar16* CreateOLEString(const UniChar16* text, int length)
{
    // A negative length, or a length without text, counts as 0: (nullptr, 4) gives an empty
    // string, not null.
    if (length < 0 || (length > 0 && !text))
        length = 0;
    // The cast comes before the + 1, so the largest int length does not overflow.
    auto* s = static_cast<UniChar16*>(std::malloc((static_cast<size_t>(length) + 1) * sizeof(UniChar16)));
    if (!s) {
        std::fprintf(stderr, "%s:%u: failed assertion `%s'\n", __FILE__, static_cast<unsigned>(__LINE__), "oleStr");
        return nullptr;
    }
    if (length > 0)
        std::memcpy(s, text, static_cast<size_t>(length) * sizeof(UniChar16));
    s[length] = 0;
    return s;
}

UniChar16* CreateOLEString(const UniChar16* text) { return CreateOLEString(text, wideStrLen(text)); }

int32_t InterlockedIncrement(volatile int32_t* value) { return __atomic_add_fetch(value, 1, __ATOMIC_SEQ_CST); }

int32_t InterlockedDecrement(volatile int32_t* value) { return __atomic_sub_fetch(value, 1, __ATOMIC_SEQ_CST); }

int32_t InterlockedExchangeAdd(volatile int32_t* value, int32_t add)
{
    // Answers the value before the addition, unlike the two functions above: 2 with 5 added
    // returns 2 and stores 7.
    return __atomic_fetch_add(value, add, __ATOMIC_SEQ_CST);
}
