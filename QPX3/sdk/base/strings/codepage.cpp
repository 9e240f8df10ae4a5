/*
 * Converts between 8-bit text and 16-bit text in the machine's byte order through iconv, opening a
 * converter for each call. Decoding is all or nothing, while encoding puts '?' for what the
 * charset cannot hold and stops when the room runs out. Single characters of the system code page
 * above 0x7F go through a table that is built once with decode and searched in reverse for
 * narrowing.
 */
#include "sdk/base/strings/codepage.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <mutex>

namespace Ostrel {
namespace CodePage {

namespace {

const char* utf16Charset()
{
    return __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? "UTF-16LE" : "UTF-16BE";
}

class Converter {
public:
    Converter(const char* to, const char* from) : cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (ok())
            iconv_close(cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    // iconv_open reports failure as -1 cast to its handle type, not as null.
    bool ok() const { return cd != reinterpret_cast<iconv_t>(-1); }
    size_t run(char** in, size_t* inLeft, char** out, size_t* outLeft)
    {
        return iconv(cd, in, inLeft, out, outLeft);
    }

private:
    iconv_t cd;
};

bool isHighSurrogate(char16 u) { return (uint16(u) & 0xFC00) == 0xD800; }
bool isLowSurrogate(char16 u) { return (uint16(u) & 0xFC00) == 0xDC00; }

struct SystemTable {
    char16 wide[256];
};

const SystemTable& systemTable()
{
    static SystemTable table;
    static std::once_flag once;
    // Built once even when several threads ask first. A byte that does not decode to exactly one
    // unit keeps its own value.
    std::call_once(once, [] {
        for (int b = 0; b < 256; ++b) {
            char8 c = char8(b);
            std::vector<char16> out;
            table.wide[b] = (decode(&c, 1, charsetOf(kSystem), out) && out.size() == 1)
                                ? out[0]
                                : char16(b);
        }
    });
    return table;
}

} // namespace

const char* charsetOf(uint32 codePage)
{
    switch (codePage) {
    case kSystem:
    case kMacRoman:
        return "MACINTOSH";
    case kShiftJIS:
        return "CP932";
    case kWindowsLatin1:
        return "CP1252";
    case kMacCentralEurRoman:
        return "MAC-CENTRALEUROPE";
    case kUTF8:
        return "UTF-8";
    default:
        return "ASCII";
    }
}

size_t maxBytesPerUnit(const char* charset)
{
    // A unit outside a surrogate pair needs up to 3 bytes in UTF-8; a pair needs 4 for its two
    // units, so 3 per unit covers both.
    if (std::strcmp(charset, "UTF-8") == 0)
        return 3;
    if (std::strcmp(charset, "CP932") == 0)
        return 2;
    return 1;
}

bool decode(const char8* in, size_t n, const char* charset, std::vector<char16>& out)
{
    out.clear();
    if (n == 0)
        return true;
    Converter conv(utf16Charset(), charset);
    if (!conv.ok())
        return false;
    try {
        // Every charset here gives at most one 16-bit unit per byte.
        out.resize(n);
        char* src = const_cast<char*>(in);
        size_t srcLeft = n;
        char* dst = reinterpret_cast<char*>(out.data());
        size_t dstLeft = n * sizeof(char16);
        if (conv.run(&src, &srcLeft, &dst, &dstLeft) == size_t(-1) || srcLeft != 0) {
            out.clear();
            return false;
        }
        // The units follow from the unused room: the 3 bytes of a euro sign in UTF-8 get 6 bytes
        // of room, 4 stay unused, and (6 - 4) / 2 gives 1 unit.
        out.resize((n * sizeof(char16) - dstLeft) / sizeof(char16));
        return true;
    } catch (...) {
        out.clear();
        return false;
    }
}

long encode(const char16* in, size_t n, const char* charset, char8* out, size_t maxBytes)
{
    Converter conv(charset, utf16Charset());
    if (!conv.ok())
        return -1;
    char* src = reinterpret_cast<char*>(const_cast<char16*>(in));
    size_t srcLeft = n * sizeof(char16);
    char* dst = out;
    size_t dstLeft = maxBytes;
    // Each pass converts up to the first character that fails; iconv leaves src and dst there, so
    // the loop can write its substitute and go on.
    while (srcLeft > 0) {
        if (conv.run(&src, &srcLeft, &dst, &dstLeft) != size_t(-1))
            break;
        // The output is full. iconv stops before the character that does not fit, so no partial
        // one is written.
        if (errno == E2BIG)
            break;
        // A character the charset cannot hold (or a lone surrogate): '?'.
        if (dstLeft == 0)
            break;
        *dst++ = '?';
        --dstLeft;
        const auto* unit = reinterpret_cast<const char16*>(src);
        size_t skip = 1;
        // A valid pair is one character and gets a single '?'; a lone surrogate is skipped by
        // itself.
        if (srcLeft >= 2 * sizeof(char16) && isHighSurrogate(unit[0]) && isLowSurrogate(unit[1]))
            skip = 2;
        if (skip * sizeof(char16) > srcLeft)
            skip = srcLeft / sizeof(char16);
        src += skip * sizeof(char16);
        srcLeft -= skip * sizeof(char16);
        if (skip == 0)
            break;
    }
    // Stateful charsets return to their initial state; the plain ones here
    // write nothing for it.
    conv.run(nullptr, nullptr, &dst, &dstLeft);
    return long(dst - out);
}

char16 widenSystemChar(char8 c)
{
    auto b = uint8(c);
    return b < 0x80 ? char16(b) : systemTable().wide[b];
}

bool narrowSystemChar(char16 c, char8& out)
{
    if (uint16(c) < 0x80) {
        out = char8(c);
        return true;
    }
    const SystemTable& t = systemTable();
    // The lowest byte wins when two entries hold the same character.
    for (int b = 0x80; b < 256; ++b) {
        if (t.wide[b] == c) {
            out = char8(b);
            return true;
        }
    }
    return false;
}

int32 length16(const char16* text)
{
    int32 n = 0;
    if (text)
        while (text[n])
            ++n;
    return n;
}

} // namespace CodePage
} // namespace Ostrel
