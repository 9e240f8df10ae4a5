// 16-bit texts of the host interfaces (char16 is the SDK's 16-bit unit).
#pragma once

#include "sdk/base/core/ftypes.h"

#include <string>

namespace Ostrel {

inline std::u16string u16(const char* s)
{
    std::u16string out;
    for (; s && *s; ++s)
        out.push_back(char16_t(static_cast<unsigned char>(*s)));
    return out;
}

inline const char16* c16(const std::u16string& s)
{
    return reinterpret_cast<const char16*>(s.c_str());
}

inline std::u16string fromC16(const char16* s)
{
    return s ? std::u16string(reinterpret_cast<const char16_t*>(s)) : std::u16string();
}

// UTF-16 to UTF-8 (unpaired surrogates become U+FFFD).
std::string utf8Of(const char16_t* s, size_t length);
inline std::string utf8Of(const char16* s)
{
    std::u16string t = fromC16(s);
    return utf8Of(t.data(), t.size());
}

// Whether the text reads as that UTF-8 text (null as ""), as utf8Of would
// give it, without making a copy.
bool sameAsUtf8(const char16* text, const char* utf8);

// ASCII case-insensitive substring test.
bool IsContained(const std::u16string& text, const char* part);

} // namespace Ostrel
