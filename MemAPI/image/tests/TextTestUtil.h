// UTF-16 texts for the value/text tests.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace XJ_test {

// Zero-terminated UTF-16 from UTF-8 (enough of it for "∞").
inline std::vector<uint16_t> u16(const std::string& utf8) {
    std::vector<uint16_t> out;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out.push_back(c);
            i += 1;
        } else if ((c & 0xE0) == 0xC0) {
            out.push_back(static_cast<uint16_t>(((c & 0x1F) << 6) | (utf8[i + 1] & 0x3F)));
            i += 2;
        } else {
            out.push_back(static_cast<uint16_t>(((c & 0x0F) << 12) | ((utf8[i + 1] & 0x3F) << 6) |
                                                (utf8[i + 2] & 0x3F)));
            i += 3;
        }
    }
    out.push_back(0);
    return out;
}

// The characters of a malloc'ed zero-terminated UTF-16 string, freed here.
inline std::vector<uint16_t> takeOLE(uint16_t* s) {
    std::vector<uint16_t> out;
    if (s == nullptr) {
        return out;
    }
    for (const uint16_t* p = s; *p != 0; ++p) {
        out.push_back(*p);
    }
    out.push_back(0);
    std::free(s);
    return out;
}

}  // namespace XJ_test
