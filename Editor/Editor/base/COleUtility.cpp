/*
 * Copies UTF-16 code units out to malloc'ed buffers and back; reading stops at the first 0, so
 * text after an embedded 0 is lost.
 */
#include "COleUtility.h"

#include <cstdlib>
#include <cstring>

unsigned short* COleUtility::OleFromString(const QString& text)
{
    const size_t n = static_cast<size_t>(text.size());
    auto* out = static_cast<unsigned short*>(std::malloc((n + 1) * sizeof(unsigned short)));
    if (!out)
        return nullptr;
    if (n)
        std::memcpy(out, text.utf16(), n * sizeof(unsigned short));
    // Empty text gives a buffer holding just this 0.
    out[n] = 0;
    return out;
}

QString COleUtility::StringFromOle(const unsigned short* text)
{
    if (!text)
        return QString();
    int n = 0;
    while (text[n])
        ++n;
    return QString::fromUtf16(text, n);
}
