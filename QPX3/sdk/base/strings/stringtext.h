// Helpers shared by the string operations: a text of either width as a
// plain pointer and length, and the two texts of an operation in one width.
#pragma once

#include "sdk/base/strings/fstring.h"

namespace Ostrel {
namespace StringText {

template <class C>
struct Text {
    const C* p = nullptr;
    uint32 n = 0;
    C at(uint32 i) const { return i < n ? p[i] : C(0); }
};

// Character traits of one width.
template <class C>
struct Chars;

template <>
struct Chars<char8> {
    static char8 fold(char8 c) { return ConstString::toLower(c); }
    static char8 upper(char8 c) { return ConstString::toUpper(c); }
    static bool isDigit(char8 c) { return c >= '0' && c <= '9'; }
    static int32 value(char8 c) { return int32(uint8(c)); }
};

template <>
struct Chars<char16> {
    static char16 fold(char16 c) { return ConstString::toLower(c); }
    static char16 upper(char16 c) { return ConstString::toUpper(c); }
    static bool isDigit(char16 c) { return c >= '0' && c <= '9'; }
    static int32 value(char16 c) { return int32(uint16(c)); }
};

// Holds the 16-bit form of a text (widened with code page 0 when it is
// 8-bit); ok is false when widening failed.
class Widened {
public:
    explicit Widened(const ConstString& s)
    {
        if (s.isWideString()) {
            text.p = static_cast<const char16*>(s.ptr());
            text.n = text.p ? uint32(s.length()) : 0;
            return;
        }
        copy.assign(s);
        ok = copy.toWideString(kDefaultSystemEncoding);
        text.p = static_cast<const char16*>(copy.ptr());
        text.n = text.p ? uint32(copy.length()) : 0;
    }
    Text<char16> text;
    bool ok = true;

private:
    String copy;
};

inline Text<char8> narrowText(const ConstString& s)
{
    Text<char8> t;
    t.p = static_cast<const char8*>(s.ptr());
    t.n = t.p ? uint32(s.length()) : 0;
    return t;
}

// Runs op on the two texts in one width: 8-bit when both are, else 16-bit.
// failed is answered when widening fails.
template <class Op, class R>
R inOneWidth(const ConstString& a, const ConstString& b, R failed, Op op)
{
    if (!a.isWideString() && !b.isWideString())
        return op(narrowText(a), narrowText(b));
    Widened wa(a), wb(b);
    if (!wa.ok || !wb.ok)
        return failed;
    return op(wa.text, wb.text);
}

} // namespace StringText
} // namespace Ostrel
