#include "Text16.h"

namespace Ostrel {

std::string utf8Of(const char16_t* s, size_t length)
{
    std::string out;
    for (size_t i = 0; i < length; ++i) {
        uint32 c = s[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < length && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (uint32(s[i + 1]) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

namespace {
char16_t lower(char16_t c)
{
    return c >= 'A' && c <= 'Z' ? char16_t(c - 'A' + 'a') : c;
}
} // namespace

bool IsContained(const std::u16string& text, const char* part)
{
    const std::u16string p = u16(part);
    if (p.empty())
        return true;
    for (size_t i = 0; i + p.size() <= text.size(); ++i) {
        size_t k = 0;
        while (k < p.size() && lower(text[i + k]) == lower(p[k]))
            ++k;
        if (k == p.size())
            return true;
    }
    return false;
}

} // namespace Ostrel
