/*
 * Creates and keeps the shared UTF-16 strings that the SDK's text is exchanged through. 8-bit text
 * is decoded once, at creation, with the charset chosen for its encoding, while 16-bit text is
 * copied as it is, so everything afterwards works on UTF-16 units. A new string starts with one
 * reference, which its creator must give back through release; the last release deletes it.
 */
#include "sdk/base/strings/platformstring.h"

#include "sdk/base/core/funknown.h"
#include "sdk/base/strings/codepage.h"

#include <cstring>

namespace Ostrel {

const char* platformEncodingCharset(PlatformEncoding encoding)
{
    switch (encoding) {
    case kPlatformEncodingMacRoman:
        return "MACINTOSH";
    case kPlatformEncodingMacCentralEurRoman:
        return "MAC-CENTRALEUROPE";
    case kPlatformEncodingDOSJapanese:
        return "CP932";
    case kPlatformEncodingWindowsLatin1:
        return "CP1252";
    case kPlatformEncodingUTF8:
        return "UTF-8";
    // Encodings without a case of their own, kPlatformEncodingDefault among them, are read as
    // ASCII.
    default:
        return "ASCII";
    }
}

PlatformString* PlatformString::create8(const char8* text, int32 length, PlatformEncoding encoding,
                                        bool isMutable)
{
    if (length < 0)
        length = text ? int32(std::strlen(text)) : 0;
    auto* s = new PlatformString;
    s->mutableString = isMutable;
    // Empty text skips the decoder and gives a valid empty string; null is returned only when
    // decoding fails.
    if (length > 0 && !CodePage::decode(text, size_t(length), platformEncodingCharset(encoding), s->units)) {
        delete s;
        return nullptr;
    }
    return s;
}

PlatformString* PlatformString::create16(const char16* text, int32 length, bool isMutable)
{
    if (length < 0)
        length = CodePage::length16(text);
    auto* s = new PlatformString;
    s->mutableString = isMutable;
    if (length > 0)
        s->units.assign(text, text + length);
    return s;
}

void PlatformString::retain()
{
    FUnknown::atomicAdd(refCount, 1);
}

void PlatformString::release()
{
    // The test needs atomicAdd to return the count after the change.
    if (FUnknown::atomicAdd(refCount, -1) == 0)
        delete this;
}

bool PlatformString::append(const char16* text, int32 length)
{
    if (!mutableString)
        return false;
    if (length < 0)
        length = CodePage::length16(text);
    if (length > 0)
        units.insert(units.end(), text, text + length);
    return true;
}

} // namespace Ostrel
