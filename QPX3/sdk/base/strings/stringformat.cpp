// String: formatting, numbering and hashing.
#include "sdk/base/strings/clocale.h"
#include "sdk/base/strings/codepage.h"
#include "sdk/base/strings/fstring.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace Ostrel {

namespace {
constexpr int32 kFormatBuffer = 4096;
} // namespace

// The arguments are handed to vprintf as a va_list, and va_end must follow before returning.
String& String::printf(const char8* format, ...)
{
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
    return *this;
}

// Formatting goes to a local buffer before assign, so an argument may point to this string's own
// text. Output longer than 4095 characters is cut there, because vsnprintf reports the full length
// rather than an error. A null format or an error keeps the old text.
String& String::vprintf(const char8* format, va_list args)
{
    if (!format)
        return *this;
    char8 text[kFormatBuffer];
    CLocaleScope c;
    if (std::vsnprintf(text, sizeof(text), format, args) < 0)
        return *this;
    return assign(text);
}

String& String::printf(const char16* format, ...)
{
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
    return *this;
}

String& String::vprintf(const char16* format, va_list args)
{
    char16 text[kFormatBuffer];
    // Zero is the success value here, unlike with vsnprintf above; other results leave the string
    // unchanged.
    if (vsnwprintf(text, kFormatBuffer, format, args) != 0)
        return *this;
    return assign(text);
}

// The longest value has 19 digits and a sign, which fits the 32 bytes. A wide string receives
// widened digits and so stays wide.
String& String::printInt64(int64 value)
{
    char8 text[32];
    std::snprintf(text, sizeof(text), "%" PRId64, value);
    if (isWide) {
        String narrow(text);
        narrow.toWideString(kDefaultSystemEncoding);
        return assign(narrow);
    }
    return assign(text);
}

String& String::printFloat(double value)
{
    char8 text[512];
    {
        // The search for '.' below depends on the C locale's decimal point. The scope ends as soon
        // as the number is written.
        CLocaleScope c;
        std::snprintf(text, sizeof(text), "%lf", value);
    }
    // Zeros after the last digit that matters go; one digit stays after the point.
    char8* point = std::strrchr(text, '.');
    // %lf writes six decimals, so 1.5 goes from "1.500000" to "1.5" and 2 from "2.000000" to
    // "2.0". Infinity and NaN have no point and stay as printed.
    if (point) {
        char8* end = text + std::strlen(text);
        while (end > point + 2 && end[-1] == '0')
            --end;
        *end = 0;
    }
    if (isWide) {
        String narrow(text);
        narrow.toWideString(kDefaultSystemEncoding);
        return assign(narrow);
    }
    return assign(text);
}

// With width 2, a space as separator and minNumber 0, "Track 9" loses "9" and the space, then
// gains " 10"; "Track" without a number becomes "Track 01". minNumber is a floor on the number
// after counting up. The width limit of 32 keeps the digits within their buffer.
bool String::incrementTrailingNumber(uint32 width, char16 separator, uint32 minNumber)
{
    if (width > 32)
        return false;
    uint64 number = 1;
    int32 index = getTrailingNumberIndex(0);
    if (index >= 0) {
        uint64 current = 0;
        if (scanUInt64(current, uint32(index), false))
            number = current + 1;
        remove(uint32(index));
        if (separator != 0 && index > 0 && testChar16(uint32(index - 1), separator))
            remove(uint32(index - 1), 1);
    }
    if (number < minNumber)
        number = minNumber;
    // The number is printed as a 32-bit unsigned value, so larger ones stop at the maximum.
    if (number > 0xFFFFFFFFu)
        number = 0xFFFFFFFFu;
    char8 digits[48];
    std::snprintf(digits, sizeof(digits), "%0*u", int(width), unsigned(number));
    // A string that held nothing but the number gets no leading separator.
    if (separator != 0 && !isEmpty()) {
        // In the string's width when the separator has a byte there.
        char8 narrow;
        if (!isWide && CodePage::narrowSystemChar(separator, narrow))
            append(narrow, 1);
        else
            append(separator, 1);
    }
    append(digits);
    return true;
}

namespace {
// Reducing at each step keeps the result below tableSize, so it can index a table of that size.
// For "ab" and 1000, 'a' gives 97, then 97 * 64 + 98 = 6306 leaves 306.
template <class C>
uint32 hashText(const C* text, uint32 tableSize)
{
    // A table size of 0 is refused rather than divided by.
    if (!text || tableSize == 0)
        return 0;
    uint32 hash = 0;
    for (; *text; ++text)
        hash = (hash * 64 + uint32(int32(*text))) % tableSize;
    return hash;
}
} // namespace

uint32 hashString8(const char8* text, uint32 tableSize)
{
    return hashText(text, tableSize);
}

uint32 hashString16(const char16* text, uint32 tableSize)
{
    return hashText(text, tableSize);
}

} // namespace Ostrel
