// Conversions between 8-bit text in a code page and 16-bit text, over iconv.
#pragma once

#include "sdk/base/core/ftypes.h"

#include <cstddef>
#include <vector>

namespace Ostrel {
namespace CodePage {

enum : uint32 {
    kSystem = 0,  // the system default encoding: Mac Roman
    kMacRoman = 2,
    kShiftJIS = 932,
    kWindowsLatin1 = 1252,
    kMacCentralEurRoman = 10029,
    kUTF8 = 65001,
    // any other number: US-ASCII
};

// The iconv name of a code page's encoding.
const char* charsetOf(uint32 codePage);

// Decodes n bytes; false when they are not text of the charset.
bool decode(const char8* in, size_t n, const char* charset, std::vector<char16>& out);

// Encodes n units into at most maxBytes bytes (no terminator written),
// stopping at a character boundary; what the charset cannot hold becomes '?'.
// Answers the bytes written, or -1 when the charset is unknown.
long encode(const char16* in, size_t n, const char* charset, char8* out, size_t maxBytes);

// The most bytes one 16-bit unit can need in the charset.
size_t maxBytesPerUnit(const char* charset);

// One character of the system code page and back; narrow is false when the
// character has no single byte there.
char16 widenSystemChar(char8 c);
bool narrowSystemChar(char16 c, char8& out);

// Units before the terminator.
int32 length16(const char16* text);

} // namespace CodePage
} // namespace Ostrel
