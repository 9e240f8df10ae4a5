// The process-wide pool of 16-bit copies of 8-bit constant texts.
#pragma once

#include "sdk/base/strings/fstring.h"

namespace Ostrel {

class ConstStringTable {
public:
    // Created on first use, destroyed (with every copy) at exit.
    static ConstStringTable* instance();

    // The 16-bit copy kept for this address (made on first use by widening
    // each byte); valid until exit. Keys are addresses, not contents.
    const char16* getString(const char8* text);
    // The 16-bit character for an 8-bit one.
    char16 getString(char8 c);

    ~ConstStringTable();

private:
    ConstStringTable();
    ConstStringTable(const ConstStringTable&) = delete;
    ConstStringTable& operator=(const ConstStringTable&) = delete;
    struct Impl;
    Impl* impl;
};

// Every source file that includes this header has its own copies, set when
// the module loads.
static const char16* const kEmptyString16 = ConstStringTable::instance()->getString(kEmptyString8);
static const char16* const kEmptyString = kEmptyString16;

} // namespace Ostrel
