// Case mapping, letter classes and normalisation of 16-bit text, from
// tables of our own (UnicodeTables.inc, made by tools/make_unicode_tables.py).
#pragma once

#include "sdk/base/core/ftypes.h"

#include <vector>

namespace Ostrel {
namespace Unicode {

// The one-unit case mapping; a character whose mapping needs more than one
// unit, or that has none, is answered unchanged.
char16 toUpper(char16 c);
char16 toLower(char16 c);

bool isLetter(char16 c);
// White space of the wide C classification: the ASCII controls and the
// Unicode spaces.
bool isWideSpace(char16 c);

// Forms: 0 C (composed), 1 D (decomposed), 2 KC, 3 KD. Unpaired surrogates
// pass through. False for an unknown form or when memory is short.
bool normalize(const char16* text, int32 length, int32 form, std::vector<char16>& out);

} // namespace Unicode
} // namespace Ostrel
