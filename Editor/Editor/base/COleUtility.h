// Conversions between QString and the zero-terminated 16-bit strings that
// the parameter memory hands out and takes.
#pragma once

#include <QString>

class COleUtility {
public:
    // malloc'ed copy with a terminating 0, freed by the caller with free();
    // null when the allocation fails.
    static unsigned short* OleFromString(const QString& text);
    // An empty string for null. Safe on any thread.
    static QString StringFromOle(const unsigned short* text);
};
