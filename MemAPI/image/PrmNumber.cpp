/*
 * Turns typed texts into numbers and numbers into display texts without touching the locale. For
 * decimals, a scanner first copies the leading number into a plain ASCII string, std::from_chars
 * converts it, and a trailing "k" is applied to the result. Whether the text counts as a number is
 * decided last, from the value and, when that is 0, from the characters themselves. Integers take
 * a separate path that accumulates digits and clamps. The templates let 8-bit and 16-bit texts
 * share one implementation, and nothing is kept between calls.
 */
#include "PrmNumber.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <system_error>

namespace XJ {
namespace {

template <typename Ch>
bool isDigit(Ch c) {
    return c >= '0' && c <= '9';
}

template <typename Ch>
size_t textLength(const Ch* text) {
    size_t n = 0;
    while (text[n] != 0) {
        ++n;
    }
    return n;
}

// Cannot run past the end, since the terminating 0 is neither a space nor a tab.
template <typename Ch>
const Ch* skipBlanks(const Ch* p) {
    while (*p == ' ' || *p == '\t') {
        ++p;
    }
    return p;
}

// Copies the leading decimal number (sign, digits, point, exponent) into
// `out` in the form std::from_chars takes: no "+" and no blanks. Only ASCII
// digits count, so "inf", "nan" and hex forms are no numbers.
template <typename Ch>
bool leadingNumber(const Ch* text, std::string& out) {
    const Ch* p = skipBlanks(text);
    if (*p == '+' || *p == '-') {
        if (*p == '-') {
            out.push_back('-');
        }
        ++p;
    }
    bool digits = false;
    for (; isDigit(*p); ++p) {
        out.push_back(static_cast<char>(*p));
        digits = true;
    }
    if (*p == '.') {
        out.push_back('.');
        for (++p; isDigit(*p); ++p) {
            out.push_back(static_cast<char>(*p));
            digits = true;
        }
    }
    if (!digits) {
        return false;
    }
    // The exponent is gathered aside and added only once a digit follows: "5e-2" is kept whole,
    // while "5em" leaves just "5".
    if (*p == 'e' || *p == 'E') {
        const Ch* q = p + 1;
        std::string exponent = "e";
        if (*q == '+' || *q == '-') {
            exponent.push_back(static_cast<char>(*q));
            ++q;
        }
        if (isDigit(*q)) {
            for (; isDigit(*q); ++q) {
                exponent.push_back(static_cast<char>(*q));
            }
            out += exponent;
        }
    }
    return true;
}

// Tells a typed zero from a text that merely parsed to 0. Signs, blanks and units all fail it, so
// "0.00" passes but "-0", "0 dB" and "." do not.
template <typename Ch>
bool onlyZerosAndPoints(const Ch* text) {
    bool zero = false;
    for (const Ch* p = text; *p != 0; ++p) {
        if (*p == '0') {
            zero = true;
        } else if (*p != '.') {
            return false;
        }
    }
    return zero;
}

template <typename Ch>
TextNumber readNumberOf(const Ch* text) {
    TextNumber result;
    if (text == nullptr) {
        return result;
    }
    std::string number;
    if (leadingNumber(text, number)) {
        double value = 0.0;
        const auto parsed = std::from_chars(number.data(), number.data() + number.size(), value);
        // Out of range (beyond double) counts as no number at all.
        if (parsed.ec == std::errc()) {
            result.value = value;
        }
    }
    // Only the very last character counts, and only in lower case: "2.24k" and "2.24 k" both give
    // 2240, "2.24k " stays 2.24.
    const size_t n = textLength(text);
    if (n > 0 && text[n - 1] == 'k') {
        result.value *= 1000.0;
    }
    result.isNumber = result.value != 0.0 || onlyZerosAndPoints(text);
    return result;
}

}  // namespace

TextNumber readNumber(const char* text) {
    return readNumberOf(text);
}

TextNumber readNumber(const uint16_t* text) {
    return readNumberOf(text);
}

int32_t readInteger(const uint16_t* text) {
    if (text == nullptr) {
        return 0;
    }
    const uint16_t* p = skipBlanks(text);
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    int64_t value = 0;
    // The negative limit is one larger, 2147483648, so that the smallest 32-bit value can be
    // reached. It is negated in 64 bits, where it fits.
    const int64_t limit = negative ? -static_cast<int64_t>(std::numeric_limits<int32_t>::min())
                                   : std::numeric_limits<int32_t>::max();
    for (; isDigit(*p); ++p) {
        value = value * 10 + (*p - '0');
        // Clamping after every digit keeps value * 10 + 9 far inside 64 bits, however many digits
        // follow.
        if (value > limit) {
            value = limit;
        }
    }
    return static_cast<int32_t>(negative ? -value : value);
}

std::string formatFixed(double value, int decimals) {
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    // A result longer than 64 characters gives an empty text instead of a cut one.
    if (r.ec != std::errc()) {
        return std::string();
    }
    return std::string(buffer, r.ptr);
}

std::string formatInt(int32_t value) {
    char buffer[16];
    // The longest result, "-2147483648", has 11 characters, so the conversion always fits.
    // std::to_chars writes no terminator; r.ptr marks the end.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, r.ptr);
}

}  // namespace XJ
