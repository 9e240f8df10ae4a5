// Text buffers of the framework.
//
// Every text getter takes (buffer, length), copies at most length characters
// and writes the terminator at buffer[length]: the buffer holds length + 1
// bytes. Our own callers never pass a length by hand; they go through
// QRP_GetText, which passes the array's size - 1.
#pragma once

#include <cstddef>

// Copies at most length characters of source into text and writes a
// terminator at text[length]. Nothing is written for a null text or a
// length below 1; a null source gives an empty text.
inline void QRP_CopyText(char* text, long length, const char* source)
{
    if (!text || length < 1)
        return;
    long i = 0;
    if (source) {
        for (; i < length && source[i]; ++i)
            text[i] = source[i];
    }
    text[i] = 0;
    text[length] = 0;
}

// Calls getter(text, N - 1) on a cleared array of N bytes:
//   char name[256];
//   QRP_GetText(name, [&](char* t, long n) { storage.GetParameterName(i, t, n); });
template <size_t N, typename Getter>
inline void QRP_GetText(char (&text)[N], Getter&& getter)
{
    static_assert(N >= 2, "a text buffer holds at least one character and the terminator");
    text[0] = 0;
    getter(text, long(N - 1));
}

// Fixed text fields of the stored records: 255 characters and a terminator.
enum { kQRP_TextBufferSize = 256 };
