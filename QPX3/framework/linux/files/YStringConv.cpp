/*
 * Converts text between UTF-8 and UTF-16, doing all the work in the constructors, which leave a
 * length and a buffer that the destructor frees. Rejected input leaves length 0 and a null buffer,
 * while empty text gives a real buffer holding just the terminator. Only the way to UTF-8
 * normalises, to NFC; the other way keeps the code points as they are.
 */
#include "framework/linux/files/YStringConv.h"

#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool DecodeUtf8(const unsigned char* s, std::vector<UniChar>& out)
{
    while (*s) {
        uint32_t c = *s;
        int extra;
        uint32_t minimum;
        if (c < 0x80) {
            extra = 0;
            minimum = 0;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            c &= 0x1F;
            minimum = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            c &= 0x0F;
            minimum = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            c &= 0x07;
            minimum = 0x10000;
        } else {
            return false;
        }
        ++s;
        for (int i = 0; i < extra; ++i, ++s) {
            // The terminating zero fails this test too, so a sequence cut short at the end of the
            // text is rejected without reading past it.
            if ((*s & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (*s & 0x3F);
        }
        // The bytes C0 80 decode to 0, below the two-byte minimum of 0x80, and are refused as
        // overlong.
        if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        if (c >= 0x10000) {
            // U+1F600 leaves 0xF600, whose upper bits 0x3D give D83D and whose lower ten bits
            // 0x200 give DE00.
            c -= 0x10000;
            out.push_back(UniChar(0xD800 + (c >> 10)));
            out.push_back(UniChar(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(UniChar(c));
        }
    }
    return true;
}

} // namespace

CStringToUniCharacters::CStringToUniCharacters(const char* text) : length(0), buffer(nullptr)
{
    std::vector<UniChar> units;
    if (!text || !DecodeUtf8(reinterpret_cast<const unsigned char*>(text), units))
        return;
    length = long(units.size());
    buffer = new UniChar[size_t(length) + 1];
    if (length > 0)
        std::memcpy(buffer, units.data(), units.size() * sizeof(UniChar));
    buffer[length] = 0;
}

CStringToUniCharacters::~CStringToUniCharacters()
{
    delete[] buffer;
}

UniCharactersToCString::UniCharactersToCString(const UniChar* text, unsigned long count)
    : length(0), buffer(nullptr)
{
    if (!text && count > 0)
        return;
    // If the cut splits a surrogate pair, the high half left at the end becomes U+FFFD below.
    if (count > kMaxLength)
        count = kMaxLength;
    static_assert(sizeof(UChar) == sizeof(UniChar), "UTF-16 units");

    // Unpaired surrogates would stop the normaliser; make them U+FFFD first.
    std::vector<UChar> source(count);
    for (unsigned long i = 0; i < count; ++i) {
        const UniChar u = text[i];
        const bool high = u >= 0xD800 && u <= 0xDBFF;
        const bool low = u >= 0xDC00 && u <= 0xDFFF;
        if (high && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            source[i] = UChar(u);
            source[i + 1] = UChar(text[i + 1]);
            // The low half is already copied and must not be seen as unpaired.
            ++i;
        } else {
            source[i] = (high || low) ? UChar(0xFFFD) : UChar(u);
        }
    }

    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
    if (U_FAILURE(status))
        return;
    std::vector<UChar> normalised;
    int32_t n = 0;
    if (count > 0) {
        // NFC never grows a text by more than a factor of three.
        normalised.resize(size_t(count) * 3 + 1);
        n = unorm2_normalize(nfc, source.data(), int32_t(count), normalised.data(), int32_t(normalised.size()),
                             &status);
        if (U_FAILURE(status))
            return;
    }
    length = n;
    // A single unit needs at most three bytes and a surrogate pair four for its two units, so this
    // fits any text plus the terminator.
    const size_t size = size_t(length) * 3 + 3;
    buffer = new char[size];
    std::memset(buffer, 0, size);
    int32_t written = 0;
    status = U_ZERO_ERROR;
    if (n > 0)
        u_strToUTF8(buffer, int32_t(size - 1), &written, normalised.data(), n, &status);
    buffer[size - 1] = 0;
}

UniCharactersToCString::~UniCharactersToCString()
{
    delete[] buffer;
}
