/*
 * Thin wrappers over the C library plus a padded string copy, a copy that reports changes and a
 * clip.
 */
#include "CsmdLib.h"

#include <cstring>

namespace CsmdLib {

void MemSet(void* dst, uint8_t value, size_t n) { std::memset(dst, value, n); }

// memmove allows the two ranges to overlap.
void MemNcpy(void* dst, const void* src, size_t n) { std::memmove(dst, src, n); }

void StrNcpy(char* dst, const char* src, size_t n)
{
    size_t i = 0;
    // No terminator is added when src fills n: "abcdef" with n 4 gives just "abcd".
    for (; i < n && src[i] != '\0'; ++i)
        dst[i] = src[i];
    for (; i < n; ++i)
        dst[i] = '\0';
}

int StrNcmp(const char* a, const char* b, size_t n) { return std::strncmp(a, b, n); }

int MemCmpCpy(void* dst, const void* src, size_t n, bool compare)
{
    int differed = 0;
    // The comparison must precede the copy, which destroys the old bytes. Without compare the
    // result is 0 even if bytes changed.
    if (compare)
        differed = std::memcmp(dst, src, n) != 0 ? 1 : 0;
    std::memmove(dst, src, n);
    return differed;
}

int32_t PrmClip(uint32_t* value, uint32_t min, uint32_t max, bool isSigned)
{
    if (isSigned) {
        const int32_t v = static_cast<int32_t>(*value);
        if (v < static_cast<int32_t>(min)) {
            *value = min;
            return 3;
        }
        if (v > static_cast<int32_t>(max)) {
            *value = max;
            return 2;
        }
        return 0;
    }
    if (*value < min) {
        *value = min;
        return 3;
    }
    if (*value > max) {
        *value = max;
        return 2;
    }
    return 0;
}

}  // namespace CsmdLib
