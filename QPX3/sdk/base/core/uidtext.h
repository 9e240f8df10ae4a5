// An id's four words read at compile time from its registry text
// "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX", so that a module registering a class
// by its text and a host naming the class by its bytes share one definition.
#pragma once

#include <cstdint>

#include "sdk/base/core/interfaceids.h"

namespace Ostrel {

constexpr int uidTextDigit(char c)
{
    return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// True when text is exactly 32 hex digits in groups of 8-4-4-4-12.
constexpr bool uidTextIsValid(const char* text)
{
    for (int i = 0; i < 36; ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : uidTextDigit(text[i]) < 0)
            return false;
    }
    return text[36] == '\0';
}

// Word 0..3 of the id written as text (its digits in order, dashes skipped).
constexpr uint32_t uidTextWord(const char* text, int word)
{
    uint32_t value = 0;
    int digit = 0;
    for (int i = 0; text[i] != '\0' && digit < (word + 1) * 8; ++i) {
        if (text[i] == '-')
            continue;
        if (digit >= word * 8)
            value = (value << 4) | uint32_t(uidTextDigit(text[i]));
        ++digit;
    }
    return value;
}

} // namespace Ostrel

// DECLARE_UID from an id's registry text; a malformed text does not compile.
#define DECLARE_UID_TEXT(name, text)                                                                              \
    static_assert(::Ostrel::uidTextIsValid(text), #name ": not an id text");                                      \
    DECLARE_UID(name, ::Ostrel::uidTextWord(text, 0), ::Ostrel::uidTextWord(text, 1), ::Ostrel::uidTextWord(text, 2), \
                ::Ostrel::uidTextWord(text, 3))
