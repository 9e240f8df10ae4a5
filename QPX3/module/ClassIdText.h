// A class id from its text form "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX".
#pragma once

#include "sdk/base/core/funknown.h"

inline Ostrel::FUID QpxClassIdFromText(const char* text)
{
    char digits[33] = {};
    int n = 0;
    for (const char* p = text; p && *p && n < 32; ++p) {
        if (*p != '-')
            digits[n++] = *p;
    }
    Ostrel::FUID id;
    id.fromString(digits);
    return id;
}
