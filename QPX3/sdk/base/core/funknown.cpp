/*
 * Turns 16-byte ids between raw bytes, four 32-bit words and hex text, compares and creates them,
 * and supplies the atomic operations that reference counts rest on. The byte array is the one
 * stored form: the word functions go through readWord and writeWord, the text functions through
 * readHexPair and writeHex, and print builds on the words. Byte order is therefore fixed in those
 * helpers and doesn't depend on the processor. The atomic functions use sequentially consistent
 * ordering but differ in whether they answer the new or the previous value.
 */
#include "sdk/base/core/funknown.h"

#include "CFPlugIn.h"

#include <cstdio>
#include <cstring>

namespace Ostrel {

namespace {

uint32 readWord(const char* p)
{
    // Read as unsigned, since a plain char of 0x80 or more may be negative and would spread its
    // sign over the higher bytes. The bytes 12 34 56 78 give 0x12345678.
    const auto* b = reinterpret_cast<const uint8*>(p);
    return (uint32(b[0]) << 24) | (uint32(b[1]) << 16) | (uint32(b[2]) << 8) | uint32(b[3]);
}

void writeWord(char* p, uint32 v)
{
    p[0] = char((v >> 24) & 0xFF);
    p[1] = char((v >> 16) & 0xFF);
    p[2] = char((v >> 8) & 0xFF);
    p[3] = char(v & 0xFF);
}

// One byte from a pair of characters read as a hex number of at most two
// digits: a pair that begins with a non-hex character gives 0, one valid
// leading digit gives that digit's value.
char readHexPair(const char* p)
{
    unsigned value = 0;
    for (int i = 0; i < 2; ++i) {
        char c = p[i];
        unsigned d;
        if (c >= '0' && c <= '9')
            d = unsigned(c - '0');
        else if (c >= 'a' && c <= 'f')
            d = unsigned(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            d = unsigned(c - 'A' + 10);
        else
            break;
        // The first digit ends up as the high half: "AF" gives 10, then 10 * 16 + 15 = 175. A lone
        // leading digit is not shifted, so "7Z" gives 7.
        value = value * 16 + d;
    }
    return char(value);
}

// Writes two digits per byte and no terminator; callers add their own.
void writeHex(char* out, const char* bytes, int count)
{
    static const char kDigits[] = "0123456789ABCDEF";
    for (int i = 0; i < count; ++i) {
        // Unsigned, so that the shift gives an index from 0 to 15 even for bytes of 0x80 and
        // above.
        auto b = uint8(bytes[i]);
        *out++ = kDigits[b >> 4];
        *out++ = kDigits[b & 0x0F];
    }
}

} // namespace

FUID::FUID(uint32 l1, uint32 l2, uint32 l3, uint32 l4) : data{}
{
    from4Int(l1, l2, l3, l4);
}

FUID& FUID::operator=(const FUID& other)
{
    std::memcpy(data, other.data, sizeof(data));
    return *this;
}

FUID& FUID::operator=(const char* tuid)
{
    // memmove allows tuid to point into this object's own data, as the conversion to const char*
    // yields.
    std::memmove(data, tuid, sizeof(data));
    return *this;
}

bool FUID::operator==(const FUID& other) const
{
    return std::memcmp(data, other.data, sizeof(data)) == 0;
}

bool FUID::operator==(const char* tuid) const
{
    // A null pointer equals no id, not even the zero id.
    return tuid && std::memcmp(data, tuid, sizeof(data)) == 0;
}

bool FUID::operator<(const FUID& other) const
{
    // memcmp compares bytes as unsigned, and words are stored most significant byte first, so this
    // order matches comparing the four words in turn.
    return std::memcmp(data, other.data, sizeof(data)) < 0;
}

bool FUID::isValid() const
{
    for (char b : data)
        if (b != 0)
            return true;
    return false;
}

uint32 FUID::getLong1() const { return readWord(data); }
uint32 FUID::getLong2() const { return readWord(data + 4); }
uint32 FUID::getLong3() const { return readWord(data + 8); }
uint32 FUID::getLong4() const { return readWord(data + 12); }

void FUID::from4Int(uint32 l1, uint32 l2, uint32 l3, uint32 l4)
{
    writeWord(data, l1);
    writeWord(data + 4, l2);
    writeWord(data + 8, l3);
    writeWord(data + 12, l4);
}

void FUID::to4Int(uint32& l1, uint32& l2, uint32& l3, uint32& l4) const
{
    l1 = getLong1();
    l2 = getLong2();
    l3 = getLong3();
    l4 = getLong4();
}

void FUID::toTUID(char* out) const
{
    std::memcpy(out, data, sizeof(data));
}

void FUID::toString(char* out) const
{
    if (!out)
        return;
    writeHex(out, data, 16);
    out[32] = 0;
}

bool FUID::fromString(const char* text)
{
    if (!text || std::strlen(text) != 32)
        return false;
    // Byte i comes from characters 2i and 2i + 1, so byte 5 is read from characters 10 and 11.
    for (int i = 0; i < 16; ++i)
        data[i] = readHexPair(text + 2 * i);
    return true;
}

void FUID::toRegistryString(char* out) const
{
    if (!out)
        return;
    char* p = out;
    *p++ = '{';
    // The groups take 4, 2, 2, 2 and 6 bytes, all in stored order. That makes 32 digits, which
    // with four dashes and two braces come to 38 characters before the terminator.
    writeHex(p, data, 4);
    p += 8;
    *p++ = '-';
    writeHex(p, data + 4, 2);
    p += 4;
    *p++ = '-';
    writeHex(p, data + 6, 2);
    p += 4;
    *p++ = '-';
    writeHex(p, data + 8, 2);
    p += 4;
    *p++ = '-';
    writeHex(p, data + 10, 6);
    p += 12;
    *p++ = '}';
    *p = 0;
}

bool FUID::fromRegistryString(const char* text)
{
    if (!text || std::strlen(text) != 38)
        return false;
    struct Group {
        int position, first, count;
    };
    // Each row gives the text position of a group, its first byte and its byte count. The second
    // starts at 10, after the brace, eight digits and a dash; the last byte, 15, comes from
    // characters 25 + 2 * 5 = 35 and 36.
    static const Group kGroups[] = {{1, 0, 4}, {10, 4, 2}, {15, 6, 2}, {20, 8, 2}, {25, 10, 6}};
    for (const Group& g : kGroups)
        for (int i = 0; i < g.count; ++i)
            data[g.first + i] = readHexPair(text + g.position + 2 * i);
    return true;
}

void FUID::print(char* out, int32 style) const
{
    static const char* const kForms[] = {
        "INLINE_UID (0x%08X, 0x%08X, 0x%08X, 0x%08X)",
        "DECLARE_UID (0x%08X, 0x%08X, 0x%08X, 0x%08X)",
        "FUID (0x%08X, 0x%08X, 0x%08X, 0x%08X)",
        "DECLARE_CLASS_IID (Interface, 0x%08X, 0x%08X, 0x%08X, 0x%08X)",
    };
    const char* form = kForms[(style >= 0 && style <= 2) ? style : 3];
    uint32 l1, l2, l3, l4;
    to4Int(l1, l2, l3, l4);
    char local[128];
    // The longest form is 79 characters, well inside the buffer callers give.
    std::snprintf(out ? out : local, sizeof(local), form, l1, l2, l3, l4);
    if (!out)
        std::printf("%s\n", local);
}

bool FUID::generate()
{
    CFUUIDRef uuid = CFUUIDCreate(kCFAllocatorDefault);
    if (!uuid)
        return false;
    // The bytes are returned by value, so the uuid object can be released before they are used.
    CFUUIDBytes bytes = CFUUIDGetUUIDBytes(uuid);
    CFRelease(uuid);
    static_assert(sizeof(bytes) == sizeof(data), "16-byte ids");
    std::memcpy(data, &bytes, sizeof(data));
    return true;
}

int32 FUnknown::atomicAdd(int32& var, int32 delta)
{
    // Answers the value after the addition, which the release of QPX_PLAIN_REFCOUNT relies on: a
    // count of 1 with delta -1 answers 0, and the object is deleted.
    return __atomic_add_fetch(&var, delta, __ATOMIC_SEQ_CST);
}

int32 FAtomicIncrement(volatile int32& var)
{
    // Answers the value before the change, unlike atomicAdd: a var of 1 becomes 2 and the answer
    // is 1.
    return __atomic_fetch_add(&var, 1, __ATOMIC_SEQ_CST);
}

int32 FAtomicDecrement(volatile int32& var)
{
    return __atomic_fetch_sub(&var, 1, __ATOMIC_SEQ_CST);
}

int32 FAtomicAdd(volatile int32& var, int32 delta)
{
    return __atomic_fetch_add(&var, delta, __ATOMIC_SEQ_CST);
}

bool FAtomicCompareAndSwap(volatile int32& var, int32 oldValue, int32 newValue)
{
    // On a mismatch the builtin writes the value it found into oldValue, which is this function's
    // own copy, so the caller learns only that the swap failed. The false asks for the strong
    // form, which doesn't fail when the values match.
    return __atomic_compare_exchange_n(&var, &oldValue, newValue, false, __ATOMIC_SEQ_CST,
                                       __ATOMIC_SEQ_CST);
}

} // namespace Ostrel
