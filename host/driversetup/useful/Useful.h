// Static string and host-object helpers of the driver-setup extension. A
// text is a zero-terminated string, 16-bit (char16) unless it is char8; the
// string objects are std::string (UTF-8) and std::u16string.
#pragma once

#include "stavio/StavioInterfaces.h"

#include <string>

namespace Ostrel {

extern const char8* const k_space;  // " "

class Useful {
public:
    // False when either is null.
    static bool isSameString(const char16* a, const char16* b, bool ignoreCase);
    static bool isSameString(const char8* a, const char8* b, bool ignoreCase);
    static bool isSameString(const std::string& a, const std::string& b, bool ignoreCase);
    static bool isSameString(const std::u16string& a, const std::u16string& b, bool ignoreCase);

    static bool isContainedInString(const char16* text, const char16* part, bool ignoreCase);
    static bool isContainedInString(const char8* text, const char8* part, bool ignoreCase);

    // Every character through the C library's lower-casing; empty for null.
    static std::u16string getLowerCaseString(const char16* text);
    static std::string getLowerCaseString(const char8* text);

    // Leading blanks go; then, unless leadingOnly and when more than one
    // character is left, every other blank too. Null: nothing.
    static void removeSpaceFromString(std::string* s, bool leadingOnly);
    static void removeSpaceFromString(std::u16string* s, bool leadingOnly);

    // The first occurrence of from becomes to; false (s unchanged) when s is
    // empty, from or to is null, from is empty or absent.
    static bool replaceString(std::string* s, const char8* from, const char8* to);
    static bool replaceString(std::u16string* s, const char16* from, const char16* to);

    static std::string getCString(const char16* text);     // UTF-8; empty for null
    static std::u16string getTString(const char8* text);   // from UTF-8; empty for null
    static long strToL(const char16* text, bool hex);      // 0 for null
    static bool isASCIIString(const char16* text);         // false for null
    static bool isSysExMessage(const uint8* data, const uint8* prefix, int32 length);

    // The value's text (at most 255 units); empty for null.
    static std::u16string getValueString(IValue* value);
    // The host device behind a value, without an added reference; null when
    // the value is none.
    static IDevice* getIDeviceFromIValue(IValue* value);

    static bool isGroupTrack(IDevice* d);
    static bool isFXTrack(IDevice* d);
    static bool isInstrumentTrack(IDevice* d);
    static bool isMIDITrack(IDevice* d);
    static bool isAudioTrack(IDevice* d);
    static bool isOutputChannel(IDevice* d);
    static bool isInputChannel(IDevice* d);
};

// 16-bit text helpers of the unit.
inline std::u16string toU16(const char16* s)
{
    return s ? std::u16string(reinterpret_cast<const char16_t*>(s)) : std::u16string();
}
inline const char16* asC16(const std::u16string& s)
{
    return reinterpret_cast<const char16*>(s.c_str());
}
// UTF-8 to UTF-16; malformed bytes become U+FFFD.
std::u16string utf16OfUtf8(const char* s, size_t length);

} // namespace Ostrel
