// The platform's string object, as far as the SDK's strings exchange text
// with it: a reference-counted, immutable or mutable run of UTF-16 units.
#pragma once

#include "sdk/base/core/ftypes.h"

#include <vector>

namespace Ostrel {

// Platform encodings of the platform-string operations.
typedef uint32 PlatformEncoding;
enum : PlatformEncoding {
    kPlatformEncodingMacRoman = 0,
    kPlatformEncodingMacCentralEurRoman = 29,
    kPlatformEncodingUnicode = 0x0100,  // UTF-16
    kPlatformEncodingDOSJapanese = 0x0421,
    kPlatformEncodingWindowsLatin1 = 0x0500,
    kPlatformEncodingASCII = 0x0600,
    kPlatformEncodingUTF8 = 0x08000100,
    // US-ASCII for 8-bit text, UTF-16 for 16-bit text.
    kPlatformEncodingDefault = 0xFFFF,
};

class PlatformString {
public:
    // Null when 8-bit text does not decode in the encoding.
    static PlatformString* create8(const char8* text, int32 length, PlatformEncoding encoding,
                                   bool isMutable);
    static PlatformString* create16(const char16* text, int32 length, bool isMutable);

    void retain();
    void release();

    int32 length() const { return int32(units.size()); }
    const char16* characters() const { return units.data(); }
    bool isMutable() const { return mutableString; }
    // Appends to a mutable string; false for an immutable one.
    bool append(const char16* text, int32 length);

private:
    PlatformString() = default;
    ~PlatformString() = default;
    std::vector<char16> units;
    bool mutableString = false;
    int32 refCount = 1;
};

typedef PlatformString* PlatformStringRef;

// The iconv charset of a platform encoding (8-bit text).
const char* platformEncodingCharset(PlatformEncoding encoding);

} // namespace Ostrel
