/*
 * Converts between UTF-8 and zero-terminated 16-bit text, and copies and compares the latter. Both
 * conversions put U+FFFD where the input stands for no character, so neither passes on a lone
 * surrogate. Nothing here keeps state that changes between calls.
 */
#include "Text.h"

namespace stavio {

Text16 toText16(const std::string& utf8)
{
    // Malformed sequences (stray continuation bytes, overlong forms such as
    // C0 AF for '/', surrogates, values past U+10FFFF, sequences cut short)
    // become U+FFFD one byte at a time: a byte never turns into a character
    // it does not stand for.
    Text16 out;
    size_t i = 0;
    while (i < utf8.size()) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        uint32_t cp = 0xFFFD;
        size_t n = 1;
        uint32_t least = 0;
        if (c < 0x80) {
            cp = c;
        } else if (c >= 0xC2 && c <= 0xDF) {
            n = 2;
            least = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 3;
            least = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 4;
            least = 0x10000;
        }
        if (n > 1) {
            bool ok = i + n <= utf8.size();
            // Keeps the lead byte's payload: 5, 4 or 3 bits for n of 2, 3 or 4. C3 A9 gives 3,
            // then (3 << 6) | 0x29 = U+00E9.
            uint32_t v = c & (0xFF >> (n + 1));
            for (size_t k = 1; ok && k < n; ++k) {
                const unsigned char cc = static_cast<unsigned char>(utf8[i + k]);
                ok = (cc & 0xC0) == 0x80;
                v = (v << 6) | (cc & 0x3F);
            }
            // The least value catches overlong forms: E0 80 AF decodes to 0x2F, below 0x800.
            if (ok && v >= least && v <= 0x10FFFF && !(v >= 0xD800 && v < 0xE000)) {
                cp = v;
            } else {
                // Only the lead byte is used up, so the bytes after it are read afresh: E2 41
                // gives U+FFFD, then 'A'.
                n = 1;
            }
        }
        i += n;
        if (cp >= 0x10000) {
            // A surrogate pair carries the 20 bits above 0x10000: U+1F600 leaves 0xF600, written
            // as D83D DE00.
            cp -= 0x10000;
            out.push_back(char16(0xD800 + (cp >> 10)));
            out.push_back(char16(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16(cp));
        }
    }
    return out;
}

std::string toUtf8(const char16* text)
{
    std::string out;
    if (!text)
        return out;
    for (size_t i = 0; text[i]; ++i) {
        uint32_t cp = uint16_t(text[i]);
        // A high half takes the next unit only if that is a low half; otherwise the next unit is
        // read on its own.
        if (cp >= 0xD800 && cp < 0xDC00 && text[i + 1]) {
            uint32_t lo = uint16_t(text[i + 1]);
            if (lo >= 0xDC00 && lo < 0xE000) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                ++i;
            }
        }
        if (cp >= 0xD800 && cp < 0xE000)
            cp = 0xFFFD;  // a half of a pair alone is no character
        if (cp < 0x80) {
            out.push_back(char(cp));
        } else if (cp < 0x800) {
            out.push_back(char(0xC0 | (cp >> 6)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(char(0xE0 | (cp >> 12)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (cp >> 18)));
            out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

Text16 copy16(const char16* text)
{
    return text ? Text16(text) : Text16();
}

bool same16(const char16* a, const char16* b)
{
    static const char16 empty = 0;
    a = a ? a : &empty;
    b = b ? b : &empty;
    while (*a != 0 && *a == *b) {
        ++a;
        ++b;
    }
    // Equal here only if both texts ended together: "ab" and "abc" stop at 0 against 'c'.
    return *a == *b;
}

} // namespace stavio
