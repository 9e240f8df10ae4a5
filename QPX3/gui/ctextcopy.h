// Owned copies of C strings for the toolkit's records (font names, menu
// titles, file types); released with std::free.
#pragma once

#include <cstdlib>
#include <cstring>

namespace QPXGUI {

// A malloc'ed copy of text; null for null text or when memory runs out.
inline char* copyText(const char* text)
{
    if (!text)
        return nullptr;
    const size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    if (copy)
        std::memcpy(copy, text, n);
    return copy;
}

} // namespace QPXGUI
