// The versions installed on this computer, as the update check compares
// them with the update description: one word per part, each holding up to
// three version numbers, one byte each from the top (1.2.3 is 0x01020300).
#pragma once

#include <QtGlobal>

class UpdateXmlReader {
public:
    struct VERSIONS {
        enum Index { BOOT = 0, MAIN = 1, SUB = 2, DRIVER = 3, APPLICATION = 4, COUNT = 5 };
        quint32 version[COUNT] = {0, 0, 0, 0, 0};
    };
};
