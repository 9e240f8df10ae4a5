/*
 * Turns UTF-16 text into a bounded, terminated ASCII string, writing a lone infinity sign as INF.
 */
#include "HmxDeviceStorage.h"

#include <QString>

namespace YM7QStorageText {

void WideStrToAsciiStr(const uint16_t* text, char* buffer, long size)
{
    if (!buffer || size < 1)
        return;
    buffer[size - 1] = 0;
    if (!text) {
        buffer[0] = 0;
        return;
    }
    if (text[0] == 0x221E && text[1] == 0) {
        std::snprintf(buffer, size_t(size), "%s", "INF");
        return;
    }
    const QByteArray ascii = QString::fromUtf16(text).toLatin1();
    long n = 0;
    // Latin-1 characters from 0x80 up become '?', so a degree sign shows as '?'; longer text is
    // cut at size - 1.
    for (; n < size - 1 && n < ascii.size(); ++n) {
        const char c = ascii[int(n)];
        buffer[n] = (static_cast<unsigned char>(c) < 0x80) ? c : '?';
    }
    buffer[n] = 0;
}

}  // namespace YM7QStorageText
