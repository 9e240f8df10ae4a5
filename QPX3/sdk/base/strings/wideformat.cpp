// The printf-style formatter over 16-bit text (wchar_t is 32-bit here, so
// the C library's wide formatter cannot serve): %s, %S and %ls take 16-bit
// texts, %c a 16-bit character; numbers go through the C library in the C
// locale.
#include "sdk/base/strings/clocale.h"
#include "sdk/base/strings/codepage.h"
#include "sdk/base/strings/fstring.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/types.h>
#include <vector>

namespace Ostrel {

namespace {

// One parsed % item. -1 in width or precision means not given, which differs from a precision of
// 0.
struct Conversion {
    std::string flags;
    int width = -1;
    int precision = -1;
    std::string length;
    char conversion = 0;
};

void pad(std::vector<char16>& out, int count)
{
    for (int i = 0; i < count; ++i)
        out.push_back(char16(' '));
}

// Pads to the width in 16-bit units, in front unless the '-' flag is set: width 5 with two
// characters adds three spaces. A width of -1 is never above n, so it adds none.
void putText(std::vector<char16>& out, const Conversion& conv, const char16* text, int n)
{
    int fill = conv.width > n ? conv.width - n : 0;
    bool left = conv.flags.find('-') != std::string::npos;
    if (!left)
        pad(out, fill);
    out.insert(out.end(), text, text + n);
    if (left)
        pad(out, fill);
}

// Rebuilds the 8-bit format for the C library: flags "-", width 8, precision 2 and conversion f
// give "%-8.2f". A negative precision is left out, as if none had been given.
std::string narrowFormat(const Conversion& conv)
{
    std::string s = "%" + conv.flags;
    if (conv.width >= 0)
        s += std::to_string(conv.width);
    if (conv.precision >= 0)
        s += "." + std::to_string(conv.precision);
    return s + conv.length + conv.conversion;
}

// T must be the type that conv.length and conv.conversion announce, because value passes through
// the variable arguments of snprintf unchecked.
template <class T>
bool putNumber(std::vector<char16>& out, const Conversion& conv, T value)
{
    std::string format = narrowFormat(conv);
    char local[512];
    int n = std::snprintf(local, sizeof(local), format.c_str(), value);
    if (n < 0)
        return false;
    std::string text;
    // snprintf answers the full length even when it cuts the text. A result of 600 characters does
    // not fit local, so it is formatted again into a string of 601, the terminator included, and
    // trimmed to 600.
    if (size_t(n) < sizeof(local)) {
        text.assign(local, size_t(n));
    } else {
        text.resize(size_t(n) + 1);
        std::snprintf(&text[0], text.size(), format.c_str(), value);
        text.resize(size_t(n));
    }
    for (char c : text)
        out.push_back(char16(uint8(c)));
    return true;
}

// conv is a copy because its length is rewritten here; args is a reference so that the caller's
// list moves on past the argument.
bool putSigned(std::vector<char16>& out, Conversion conv, va_list& args)
{
    const std::string& l = conv.length;
    if (l == "ll" || l == "q") {
        conv.length = "ll";
        return putNumber(out, conv, va_arg(args, long long));
    }
    if (l == "l")
        return putNumber(out, conv, va_arg(args, long));
    if (l == "j" || l == "z" || l == "t") {
        // The argument must be read before conv.length changes, because l refers to that same
        // string.
        long long v = l == "j" ? (long long)va_arg(args, intmax_t)
                    : l == "z" ? (long long)va_arg(args, ssize_t)
                               : (long long)va_arg(args, ptrdiff_t);
        conv.length = "ll";
        return putNumber(out, conv, v);
    }
    // Arguments marked h or hh arrive promoted to int. The length stays in the format, so the C
    // library narrows the value: 300 with %hhd prints 44.
    int v = va_arg(args, int);
    return putNumber(out, conv, v);
}

// The unsigned counterpart of putSigned, with the same copying of conv and the same order of
// reading before rewriting the length.
bool putUnsigned(std::vector<char16>& out, Conversion conv, va_list& args)
{
    const std::string& l = conv.length;
    if (l == "ll" || l == "q") {
        conv.length = "ll";
        return putNumber(out, conv, va_arg(args, unsigned long long));
    }
    if (l == "l")
        return putNumber(out, conv, va_arg(args, unsigned long));
    if (l == "j" || l == "z" || l == "t") {
        unsigned long long v = l == "j" ? (unsigned long long)va_arg(args, uintmax_t)
                             : l == "z" ? (unsigned long long)va_arg(args, size_t)
                                        : (unsigned long long)va_arg(args, ptrdiff_t);
        conv.length = "ll";
        return putNumber(out, conv, v);
    }
    unsigned v = va_arg(args, unsigned);
    return putNumber(out, conv, v);
}

// Walks the format once and takes the arguments in the order of the conversions. On false, out may
// already hold part of the text, which vsnwprintf throws away.
bool format(std::vector<char16>& out, const char16* f, va_list& args)
{
    static const char16 kNull[] = {'(', 'n', 'u', 'l', 'l', ')', 0};
    while (*f) {
        if (*f != '%') {
            out.push_back(*f++);
            continue;
        }
        ++f;
        if (*f == '%') {
            out.push_back(*f++);
            continue;
        }
        Conversion conv;
        while (*f == '-' || *f == '+' || *f == ' ' || *f == '#' || *f == '0' || *f == '\'')
            conv.flags += char(*f++);
        if (*f == '*') {
            ++f;
            conv.width = va_arg(args, int);
            // A negative width from an argument means left alignment: -8 becomes the '-' flag and
            // width 8.
            if (conv.width < 0) {
                conv.flags += '-';
                conv.width = -conv.width;
            }
        } else {
            while (*f >= '0' && *f <= '9') {
                // The -1 for not given is replaced by 0 before the first digit. Checking the limit
                // after each digit keeps the product far from overflow, as at most 100000 is
                // multiplied by ten.
                conv.width = (conv.width < 0 ? 0 : conv.width) * 10 + (*f++ - '0');
                if (conv.width > 100000)
                    return false;
            }
        }
        if (*f == '.') {
            ++f;
            // A point without digits counts as precision 0.
            conv.precision = 0;
            if (*f == '*') {
                ++f;
                // A negative value counts as no precision, since narrowFormat and the text case
                // below both test for >= 0.
                conv.precision = va_arg(args, int);
            } else {
                while (*f >= '0' && *f <= '9') {
                    conv.precision = conv.precision * 10 + (*f++ - '0');
                    if (conv.precision > 100000)
                        return false;
                }
            }
        }
        while (*f == 'h' || *f == 'l' || *f == 'L' || *f == 'q' || *f == 'j' || *f == 'z' || *f == 't')
            conv.length += char(*f++);
        // The format ended inside a conversion, so the whole call is refused.
        if (!*f)
            return false;
        conv.conversion = char(*f++);
        switch (conv.conversion) {
        case 'd':
        case 'i':
            if (!putSigned(out, conv, args))
                return false;
            break;
        case 'o':
        case 'u':
        case 'x':
        case 'X':
            if (!putUnsigned(out, conv, args))
                return false;
            break;
        case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': case 'a': case 'A':
            if (conv.length == "L") {
                if (!putNumber(out, conv, va_arg(args, long double)))
                    return false;
            } else {
                // Other lengths, such as the l of %lf, change nothing for a double and are
                // dropped.
                conv.length.clear();
                if (!putNumber(out, conv, va_arg(args, double)))
                    return false;
            }
            break;
        case 'p':
            conv.length.clear();
            if (!putNumber(out, conv, va_arg(args, void*)))
                return false;
            break;
        case 'c':
        case 'C': {
            // A 16-bit character is promoted to int when passed through variable arguments, so it
            // has to be fetched as one.
            char16 c = char16(va_arg(args, int));
            putText(out, conv, &c, 1);
            break;
        }
        case 's':
        case 'S': {
            const char16* text = va_arg(args, const char16*);
            if (!text)
                text = kNull;
            // The length is measured from the pointer alone before the precision shortens it, so
            // the text needs its terminator even when a precision is given.
            int n = CodePage::length16(text);
            if (conv.precision >= 0 && conv.precision < n)
                n = conv.precision;
            putText(out, conv, text, n);
            break;
        }
        default:
            // Unknown conversions and %n (which writes through an argument)
            // are refused.
            return false;
        }
    }
    return true;
}

} // namespace

// Answers 0 on success, also when the text was cut, and 1 on failure. A negative outSize means no
// limit.
int32 String::vsnwprintf(char16* out, int32 outSize, const char16* format, va_list args)
{
    if (!out || !format || outSize == 0)
        return 1;
    std::vector<char16> text;
    va_list copy;
    // format takes the list by reference. Where va_list is an array type, the parameter args is
    // only a pointer and could not be bound to it; the local copy can, and the caller's list stays
    // where it was.
    va_copy(copy, args);
    bool ok;
    // The vectors and strings may throw. Catching here makes sure that va_end is reached and that
    // the failure becomes an ordinary result.
    try {
        CLocaleScope c;
        // Qualified because the parameter named format hides the function.
        ok = Ostrel::format(text, format, copy);
    } catch (...) {
        ok = false;
    }
    va_end(copy);
    if (!ok) {
        out[0] = 0;
        return 1;
    }
    size_t n = text.size();
    // One place is kept for the terminator: outSize 5 keeps four units of a longer text.
    if (outSize > 0 && n > size_t(outSize - 1))
        n = size_t(outSize - 1);
    if (n)
        std::memcpy(out, text.data(), n * sizeof(char16));
    out[n] = 0;
    return 0;
}

// Passes -1 as the size, so out must have room for the whole result and its terminator.
int32 sprintf16(char16* out, const char16* format, ...)
{
    va_list args;
    va_start(args, format);
    int32 result = String::vsnwprintf(out, -1, format, args);
    va_end(args);
    return result;
}

} // namespace Ostrel
