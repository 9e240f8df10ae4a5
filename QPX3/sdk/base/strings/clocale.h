// Number reading and printing in the C locale, whatever locale the host set:
// texts of presets and parameters must read the same everywhere.
#pragma once

#include <locale.h>

namespace Ostrel {

locale_t cNumericLocale();

// Makes the calling thread use the C locale while it lives.
class CLocaleScope {
public:
    CLocaleScope() : previous(uselocale(cNumericLocale())) {}
    ~CLocaleScope() { uselocale(previous); }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t previous;
};

} // namespace Ostrel
