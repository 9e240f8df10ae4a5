/*
 * Edits text in a fixed buffer of 16-bit characters without allocating for the copies. The copying
 * methods go through copyChars with a converter that widens, narrows or keeps each character, and
 * then set the last place to 0 themselves. Numbers are printed into a local 8-bit array and
 * widened into the buffer, and scanned through a temporary String.
 */
#include "sdk/base/strings/ustring.h"

#include "sdk/base/strings/clocale.h"
#include "sdk/base/strings/fstring.h"

#include <cinttypes>
#include <cstdio>

namespace Ostrel {

namespace {

// Copies from to into at most room places (a terminator is copied and ends
// the copy); the last place of the destination is set to 0 by the caller.
template <class To, class From, class Convert>
void copyChars(To* to, int32 room, const From* from, int32 n, Convert convert)
{
    if (!to || room <= 0)
        return;
    // With room 4 and n = 2, two characters are copied and the 0 goes to place 2. With n = -1 and
    // a longer text all four places are filled, and the caller then overwrites the last with 0.
    int32 count = (n < 0 || n >= room) ? room : n;
    int32 i = 0;
    if (from) {
        for (; i < count; ++i) {
            to[i] = convert(from[i]);
            if (from[i] == 0)
                return;
        }
    }
    if (i < room)
        to[i] = 0;
}

// The step through uint8 prevents sign extension: byte 0xE9 becomes 0x00E9, not 0xFFE9.
char16 widenByte(char8 c) { return char16(uint8(c)); }
char8 lowByte(char16 c) { return char8(uint16(c) & 0xFF); }
char16 same(char16 c) { return c; }

// size must be above 0, which both print methods check before calling.
bool printInto(char16* buffer, int32 size, const char* text)
{
    copyChars(buffer, size, text, -1, widenByte);
    buffer[size - 1] = 0;
    return true;
}

} // namespace

template <class To, class Convert>
void UString::copyOut(To* out, int32 outSize, Convert convert) const
{
    if (!out || outSize <= 0)
        return;
    // The smaller size bounds the reading as well as the writing, since the source may hold no
    // terminator.
    int32 room = thisSize < outSize ? thisSize : outSize;
    copyChars(out, room, thisBuffer, -1, convert);
    out[outSize - 1] = 0;
}

int32 UString::getLength() const
{
    int32 n = 0;
    while (thisBuffer && n < thisSize && thisBuffer[n])
        ++n;
    return n;
}

UString& UString::assign(const char16* text, int32 n)
{
    if (!thisBuffer || thisSize <= 0)
        return *this;
    copyChars(thisBuffer, thisSize, text, n, same);
    thisBuffer[thisSize - 1] = 0;
    return *this;
}

UString& UString::append(const char16* text, int32 n)
{
    if (!thisBuffer || thisSize <= 0)
        return *this;
    int32 used = getLength();
    // A buffer without a terminator counts as full; appending then starts at its last place, which
    // ends up as 0.
    if (used >= thisSize)
        used = thisSize - 1;
    copyChars(thisBuffer + used, thisSize - used, text, n, same);
    thisBuffer[thisSize - 1] = 0;
    return *this;
}

const UString& UString::copyTo(char16* out, int32 outSize) const
{
    copyOut(out, outSize, same);
    return *this;
}

UString& UString::fromAscii(const char8* text, int32 n)
{
    if (!thisBuffer || thisSize <= 0)
        return *this;
    copyChars(thisBuffer, thisSize, text, n, widenByte);
    thisBuffer[thisSize - 1] = 0;
    return *this;
}

const UString& UString::toAscii(char8* out, int32 outSize) const
{
    copyOut(out, outSize, lowByte);
    return *this;
}

bool UString::printFloat(double value, int32 precision)
{
    if (!thisBuffer || thisSize <= 0)
        return false;
    char text[512];
    // In force during snprintf, whose decimal sign depends on the locale.
    CLocaleScope c;
    if (std::snprintf(text, sizeof(text), "%.*lf", int(precision), value) < 0)
        return false;
    return printInto(thisBuffer, thisSize, text);
}

bool UString::printInt(int64 value)
{
    if (!thisBuffer || thisSize <= 0)
        return false;
    // The longest int64 text, that of the smallest value, has 20 characters with its sign.
    char text[32];
    if (std::snprintf(text, sizeof(text), "%" PRId64, value) < 0)
        return false;
    return printInto(thisBuffer, thisSize, text);
}

bool UString::scanFloat(double& value) const
{
    String text(thisBuffer, getLength(), false);
    return text.scanFloat(value, 0, false);
}

bool UString::scanInt(int64& value) const
{
    String text(thisBuffer, getLength(), false);
    // value is written only after a successful scan; on failure the caller's variable keeps its
    // content.
    int32 v32;
    if (!text.scanInt32(v32, 0, false))
        return false;
    value = v32;
    return true;
}

} // namespace Ostrel
