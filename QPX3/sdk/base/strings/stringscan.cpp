// ConstString: reading numbers.
#include "sdk/base/strings/clocale.h"
#include "sdk/base/strings/fstring.h"

#include <cstdlib>
#include <cstring>

namespace Ostrel {

// The locale is created once, on the first call, and shared by the readers below, so it must not
// be freed. It keeps the decimal point a '.' whatever locale the program has set. If it cannot be
// created, the global locale is used.
locale_t cNumericLocale()
{
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c ? c : LC_GLOBAL_LOCALE;
}

namespace {

// One reading at p; true and the value when a number begins there (leading
// white space is passed over, as the C library's readers do).
bool readSigned(const char8* p, int64& value)
{
    char* end = nullptr;
    long long v = strtoll_l(p, &end, 10, cNumericLocale());
    // An end that has not moved means no digits were read; value then keeps what it held. A number
    // too large for the type comes back as the nearest limit.
    if (end == p)
        return false;
    value = v;
    return true;
}

bool readUnsigned(const char8* p, uint64& value)
{
    char* end = nullptr;
    unsigned long long v = strtoull_l(p, &end, 10, cNumericLocale());
    if (end == p)
        return false;
    value = v;
    return true;
}

bool readHex(const char8* p, uint8& value)
{
    char* end = nullptr;
    unsigned long long v = strtoull_l(p, &end, 16, cNumericLocale());
    if (end == p)
        return false;
    // Only the low eight bits are kept, so "1A2" gives 0xA2. Base 16 also accepts a leading "0x".
    value = uint8(v & 0xFF);
    return true;
}

bool readFloat(const char8* p, double& value)
{
    char* end = nullptr;
    double v = strtod_l(p, &end, cNumericLocale());
    if (end == p)
        return false;
    value = v;
    return true;
}

// Tries at the start and, with scanToEnd, at every later character.
template <class T>
bool scan(const char8* text, T& value, bool scanToEnd, bool (*read)(const char8*, T&))
{
    if (!text)
        return false;
    // For "abc-12" with scanToEnd, the readings at 'a', 'b' and 'c' fail and the one at '-' gives
    // -12; without it the first failure ends the search. An empty text never enters the loop.
    for (const char8* p = text; *p; ++p) {
        if (read(p, value))
            return true;
        if (!scanToEnd)
            return false;
    }
    return false;
}

// The 8-bit text from offset (16-bit text converted with code page 0), or
// false for an empty text or an offset at or beyond the end.
bool textFrom(const ConstString& s, uint32 offset, String& out)
{
    if (s.isEmpty() || offset >= uint32(s.length()))
        return false;
    // The offset counts characters of s in its own width, so the cut comes before the conversion,
    // which can change the count. Working on a copy leaves s as it is.
    out.assign(ConstString(s, int32(offset)));
    return out.toMultiByte(kDefaultSystemEncoding);
}

// The converted copy has to live until scan returns, because scan reads from its buffer. The read
// function decides the number's type and base.
template <class T>
bool scanFrom(const ConstString& s, uint32 offset, T& value, bool scanToEnd, bool (*read)(const char8*, T&))
{
    String text;
    return textFrom(s, offset, text) && scan(text.text8(), value, scanToEnd, read);
}

// Converts the whole text first, since the readers take 8-bit text only; a failed conversion
// counts as no number.
template <class T>
bool scan16(const char16* text, T& value, bool scanToEnd, bool (*read)(const char8*, T&))
{
    if (!text)
        return false;
    String narrow(text);
    if (!narrow.toMultiByte(kDefaultSystemEncoding))
        return false;
    return scan(narrow.text8(), value, scanToEnd, read);
}

} // namespace

bool ConstString::scanInt64_8(const char8* text, int64& value, bool scanToEnd)
{
    return scan(text, value, scanToEnd, readSigned);
}

bool ConstString::scanUInt64_8(const char8* text, uint64& value, bool scanToEnd)
{
    return scan(text, value, scanToEnd, readUnsigned);
}

bool ConstString::scanHex_8(const char8* text, uint8& value, bool scanToEnd)
{
    return scan(text, value, scanToEnd, readHex);
}

bool ConstString::scanInt64_16(const char16* text, int64& value, bool scanToEnd)
{
    return scan16(text, value, scanToEnd, readSigned);
}

bool ConstString::scanUInt64_16(const char16* text, uint64& value, bool scanToEnd)
{
    return scan16(text, value, scanToEnd, readUnsigned);
}

bool ConstString::scanHex_16(const char16* text, uint8& value, bool scanToEnd)
{
    return scan16(text, value, scanToEnd, readHex);
}

bool ConstString::scanInt64(int64& value, uint32 offset, bool scanToEnd) const
{
    return scanFrom(*this, offset, value, scanToEnd, readSigned);
}

bool ConstString::scanUInt64(uint64& value, uint32 offset, bool scanToEnd) const
{
    return scanFrom(*this, offset, value, scanToEnd, readUnsigned);
}

// Reads 64 bits and keeps the low 32 rather than stopping at the limits: "4294967297" gives 1 and
// "4294967295" gives -1. Without a number, value is left untouched.
bool ConstString::scanInt32(int32& value, uint32 offset, bool scanToEnd) const
{
    int64 wide;
    if (!scanInt64(wide, offset, scanToEnd))
        return false;
    value = int32(uint32(uint64(wide) & 0xFFFFFFFFu));
    return true;
}

// Keeps the low 32 bits as scanInt32 does, so "4294967296" gives 0.
bool ConstString::scanUInt32(uint32& value, uint32 offset, bool scanToEnd) const
{
    uint64 wide;
    if (!scanUInt64(wide, offset, scanToEnd))
        return false;
    value = uint32(wide & 0xFFFFFFFFu);
    return true;
}

bool ConstString::scanHex(uint8& value, uint32 offset, bool scanToEnd) const
{
    return scanFrom(*this, offset, value, scanToEnd, readHex);
}

bool ConstString::scanFloat(double& value, uint32 offset, bool scanToEnd) const
{
    String text;
    if (!textFrom(*this, offset, text))
        return false;
    // A decimal comma reads as a point.
    int32 comma = text.findNext(0, ',');
    // Only the first comma after the offset changes, and only in the copy. "1,5" reads as 1.5,
    // while "1,234.5" becomes "1.234.5" and reads as 1.234.
    if (comma >= 0)
        text.setChar8(uint32(comma), '.');
    return scan(text.text8(), value, scanToEnd, readFloat);
}

} // namespace Ostrel
