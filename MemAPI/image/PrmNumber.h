// Number reading and printing for value texts. Both work in the C locale,
// whatever the user's locale: a text typed as "2.5" means 2.5 everywhere.
#pragma once

#include <cstdint>
#include <string>

namespace XJ {

// The number a text stands for: its leading decimal number, times 1000 when
// the text ends in "k". `isNumber` is set when that number is not 0, or when
// the text holds only "0" and "." with at least one "0" ("0.00").
struct TextNumber {
    double value = 0.0;
    bool isNumber = false;
};

TextNumber readNumber(const char* text);
TextNumber readNumber(const uint16_t* text);

// The text's leading integer ("12 dB" is 12, "x" is 0), saturated to 32 bits.
int32_t readInteger(const uint16_t* text);

// Equality of a text and an ASCII entry without regard to (ASCII) case.
template <typename Ch>
bool equalsNoCase(const Ch* text, const char* entry) {
    const auto lower = [](unsigned c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; };
    for (; *text != 0 && *entry != 0; ++text, ++entry) {
        if (lower(static_cast<unsigned>(*text)) != lower(static_cast<unsigned char>(*entry))) {
            return false;
        }
    }
    return *text == 0 && *entry == 0;
}

// printf("%.<decimals>f") and printf("%d") in the C locale.
std::string formatFixed(double value, int decimals);
std::string formatInt(int32_t value);

}  // namespace XJ
