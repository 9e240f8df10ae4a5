/*
 * Converts and compares host texts one code point at a time. codePoint reads from the UTF-16 side
 * and moves the index, encode writes one to four bytes, and both utf8Of and sameAsUtf8 are built
 * on this pair, so they agree on every text. IsContained stays with 16-bit units.
 */
#include "Text16.h"

namespace Ostrel {

namespace {

// The code point at s[i] (a surrogate pair read whole, a lone surrogate as
// U+FFFD), and i moved past it.
uint32 codePoint(const char16_t* s, size_t length, size_t& i)
{
    uint32 c = s[i++];
    // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The test of i keeps a high
    // surrogate at the end from reading past the text.
    if (c >= 0xD800 && c < 0xDC00 && i < length && s[i] >= 0xDC00 && s[i] < 0xE000)
        return 0x10000 + ((c - 0xD800) << 10) + (uint32(s[i++]) - 0xDC00);
    return c >= 0xD800 && c < 0xE000 ? 0xFFFD : c;
}

// Its UTF-8 bytes; how many.
size_t encode(uint32 c, char* out)
{
    if (c < 0x80) {
        out[0] = char(c);
        return 1;
    }
    // U+00E9 becomes C3 A9: 0xE9 >> 6 is 3, and the low six bits are 0x29.
    if (c < 0x800) {
        out[0] = char(0xC0 | (c >> 6));
        out[1] = char(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = char(0xE0 | (c >> 12));
        out[1] = char(0x80 | ((c >> 6) & 0x3F));
        out[2] = char(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = char(0xF0 | (c >> 18));
    out[1] = char(0x80 | ((c >> 12) & 0x3F));
    out[2] = char(0x80 | ((c >> 6) & 0x3F));
    out[3] = char(0x80 | (c & 0x3F));
    return 4;
}

} // namespace

std::string utf8Of(const char16_t* s, size_t length)
{
    std::string out;
    char bytes[4];
    for (size_t i = 0; i < length;)
        out.append(bytes, encode(codePoint(s, length, i), bytes));
    return out;
}

bool sameAsUtf8(const char16* text, const char* utf8)
{
    const char16_t* s = reinterpret_cast<const char16_t*>(text);
    const char* u = utf8 ? utf8 : "";
    size_t length = 0;
    while (s && s[length] != 0)
        ++length;
    char bytes[4];
    for (size_t i = 0; i < length;) {
        const size_t n = encode(codePoint(s, length, i), bytes);
        // No encoded byte is 0, since the text ends at its first 0, so a shorter utf8 fails at its
        // terminator and is not read beyond it.
        for (size_t k = 0; k < n; ++k)
            if (*u++ != bytes[k])
                return false;
    }
    // Both must end together: "ab" is not the same as "abc".
    return *u == 0;
}

namespace {
char16_t lower(char16_t c)
{
    return c >= 'A' && c <= 'Z' ? char16_t(c - 'A' + 'a') : c;
}
} // namespace

bool IsContained(const std::u16string& text, const char* part)
{
    const std::u16string p = u16(part);
    if (p.empty())
        return true;
    // Written as a sum because text.size() - p.size() would wrap around for a part longer than the
    // text.
    for (size_t i = 0; i + p.size() <= text.size(); ++i) {
        size_t k = 0;
        while (k < p.size() && lower(text[i + k]) == lower(p[k]))
            ++k;
        if (k == p.size())
            return true;
    }
    return false;
}

} // namespace Ostrel
