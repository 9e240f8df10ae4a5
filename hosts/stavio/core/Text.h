// 16-bit texts of the host interfaces and UTF-8 texts of the host.
#pragma once

#include "sdk/base/core/ftypes.h"

#include <string>

namespace stavio {

using Ostrel::char16;
using Text16 = std::basic_string<char16>;

// [any thread] each function here.
Text16 toText16(const std::string& utf8);
std::string toUtf8(const char16* text);  // null gives ""
inline std::string toUtf8(const Text16& text) { return toUtf8(text.c_str()); }
Text16 copy16(const char16* text);  // null gives ""
// Whether two 16-bit texts are the same, without a copy of either; null is "".
bool same16(const char16* a, const char16* b);
// The text with every malformed byte as U+FFFD, as toText16 reads it: the
// one form a project holds any text in.
inline std::string validUtf8(const std::string& text) { return toUtf8(toText16(text)); }

} // namespace stavio
