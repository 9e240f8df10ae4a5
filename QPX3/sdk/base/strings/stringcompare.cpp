// ConstString: character classes, comparison and searching.
#include "sdk/base/strings/codepage.h"
#include "sdk/base/strings/stringtext.h"
#include "sdk/base/strings/unicode.h"

#include <cstdint>
#include <type_traits>

namespace Ostrel {

using namespace StringText;

namespace {

// The C locale's classes, whatever locale the host has set.
bool asciiSpace(char8 c)
{
    // The range from tab to carriage return covers the codes 9 to 13.
    return c == ' ' || (c >= '\t' && c <= '\r');
}
bool asciiAlpha(char8 c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

template <class C>
int32 compareTexts(Text<C> a, Text<C> b, int32 n, bool foldCase)
{
    // A negative n becomes the largest uint32, so in practice only a difference or the end of the
    // texts stops the loop.
    uint32 limit = n < 0 ? ~0u : uint32(n);
    for (uint32 i = 0; i < limit; ++i) {
        C ca = a.at(i), cb = b.at(i);
        if (foldCase) {
            ca = Chars<C>::fold(ca);
            cb = Chars<C>::fold(cb);
        }
        // This test must come before the one for 0. When one text ends first, its 0 differs from
        // the other's character, so "ab" sorts before "abc".
        if (ca != cb)
            return Chars<C>::value(ca) - Chars<C>::value(cb);
        if (ca == 0)
            break;
    }
    return 0;
}

template <class C>
int32 naturalCompareTexts(Text<C> a, Text<C> b, bool caseSensitive)
{
    // Runs of digits compare as numbers and everything else character by character. i and j
    // advance separately because equal numbers may have runs of different lengths.
    uint32 i = 0, j = 0;
    while (i < a.n) {
        if (j >= b.n)
            return 1;
        C ca = a.p[i], cb = b.p[j];
        // The number path needs a digit on both sides; a digit against a letter is an ordinary
        // character comparison. Case is removed with upper here, not with fold as in compareTexts,
        // so the two orders need not agree.
        if (!Chars<C>::isDigit(ca) || !Chars<C>::isDigit(cb)) {
            if (!caseSensitive) {
                ca = Chars<C>::upper(ca);
                cb = Chars<C>::upper(cb);
            }
            if (ca != cb)
                return Chars<C>::value(ca) - Chars<C>::value(cb);
            ++i;
            ++j;
            continue;
        }
        // Leading zeros are counted apart so that they do not influence the size of the number. A
        // run of zeros alone leaves no digits, so "0" and "00" differ only in their zero counts.
        uint32 zerosA = 0, zerosB = 0;
        while (i < a.n && a.p[i] == '0') {
            ++zerosA;
            ++i;
        }
        while (j < b.n && b.p[j] == '0') {
            ++zerosB;
            ++j;
        }
        uint32 digitsA = 0, digitsB = 0;
        while (i + digitsA < a.n && Chars<C>::isDigit(a.p[i + digitsA]))
            ++digitsA;
        while (j + digitsB < b.n && Chars<C>::isDigit(b.p[j + digitsB]))
            ++digitsB;
        // Without leading zeros the longer run is the larger number, so no value is computed and
        // long runs cannot overflow. For "a9" and "a10" the counts are 1 and 2, and the result is
        // -1.
        if (digitsA != digitsB)
            return int32(digitsA) - int32(digitsB);
        for (uint32 k = 0; k < digitsA; ++k)
            if (a.p[i + k] != b.p[j + k])
                return Chars<C>::value(a.p[i + k]) - Chars<C>::value(b.p[j + k]);
        // Equal numbers are ordered by their leading zeros, fewer first, before any later text is
        // looked at: "a007" against "a07" gives 2 - 1 = 1.
        if (zerosA != zerosB)
            return int32(zerosA) - int32(zerosB);
        i += digitsA;
        j += digitsB;
    }
    // The first text is used up here, so it sorts first if the second still has characters.
    return j < b.n ? -1 : 0;
}

template <class C>
Text<C> terminated(const C* p)
{
    Text<C> t;
    t.p = p;
    // A null pointer ends the count before anything is read through it.
    while (p && p[t.n])
        ++t.n;
    return t;
}

template <class C>
bool matchesAt(Text<C> text, uint32 at, Text<C> what, uint32 count, bool foldCase)
{
    // There is no bounds check here: the caller must make sure that at + count stays within text
    // and count within what. Folding is tried only after the plain characters differ.
    for (uint32 k = 0; k < count; ++k) {
        C a = text.p[at + k], b = what.p[k];
        if (a != b && (!foldCase || Chars<C>::fold(a) != Chars<C>::fold(b)))
            return false;
    }
    return true;
}

// The character in the text's width; false when it has no single character there.
bool charInWidth(bool wide, char16 c, char16& out)
{
    if (wide) {
        out = c;
        return true;
    }
    char8 narrow;
    if (!CodePage::narrowSystemChar(c, narrow))
        return false;
    out = char16(narrow);
    return true;
}

// Index of the character (already in the text's width: a byte value for
// 8-bit text) at or after start (forward) or at or before it (backward).
int32 findChar(const ConstString& s, int32 start, char16 wanted, CompareMode mode, bool forward)
{
    int32 n = s.length();
    if (s.isEmpty())
        return -1;
    // A forward search beginning at or past the end finds nothing. A backward one with a start
    // outside the text begins at the last character, so a caller stepping back from a match at
    // index 0 must stop instead of passing -1.
    if (forward && start < 0)
        start = 0;
    if (!forward && (start < 0 || start >= n))
        start = n - 1;
    bool fold = mode == caseInsensitive;
    auto test = [&](auto text) -> int32 {
        using C = std::remove_cv_t<std::remove_pointer_t<decltype(text)>>;
        // The cast keeps the low byte for 8-bit text, so a byte from 0x80 up matches whether it
        // arrived sign-extended or as a uint8 value.
        C w = C(wanted);
        for (int32 i = start; forward ? i < n : i >= 0; i += forward ? 1 : -1) {
            C h = text[i];
            if (h == w || (fold && Chars<C>::fold(h) == Chars<C>::fold(w)))
                return i;
        }
        return -1;
    };
    if (s.isWideString())
        return test(static_cast<const char16*>(s.ptr()));
    return test(static_cast<const char8*>(s.ptr()));
}

int32 countChar(const ConstString& s, char16 wanted, uint32 start, CompareMode mode)
{
    int32 count = 0;
    // A start above INT32_MAX would turn negative in the cast, and findChar would then count from
    // the beginning; it has to count as past the end.
    int32 at = start > uint32(INT32_MAX) ? -1 : findChar(s, int32(start), wanted, mode, true);
    while (at >= 0) {
        ++count;
        at = findChar(s, at + 1, wanted, mode, true);
    }
    return count;
}

} // namespace

// Character classes and case.

bool ConstString::isCharSpace(char8 c) { return asciiSpace(c); }
bool ConstString::isCharSpace(char16 c)
{
    // Unlike the 8-bit test, this one does not take tab and the line breaks (9 to 13) as spaces.
    // The cast keeps the range tests correct for units from 0x8000 up.
    auto u = uint16(c);
    return u == 0x20 || u == 0xA0 || (u >= 0x2002 && u <= 0x200B) || u == 0x202F || u == 0x205F ||
           u == 0x3000;
}
bool ConstString::isCharAlpha(char8 c) { return asciiAlpha(c); }
bool ConstString::isCharAlpha(char16 c) { return Unicode::isLetter(c); }
bool ConstString::isCharAlphaNum(char8 c) { return asciiAlpha(c) || isCharDigit(c); }
bool ConstString::isCharAlphaNum(char16 c) { return Unicode::isLetter(c) || isCharDigit(c); }
bool ConstString::isCharDigit(char8 c) { return c >= '0' && c <= '9'; }
bool ConstString::isCharDigit(char16 c) { return c >= '0' && c <= '9'; }
// Relies on char8 being signed, which makes the bytes from 0x80 up negative.
bool ConstString::isCharAscii(char8 c) { return c >= 0; }
// Units from 0x8000 up are not ASCII, though they are negative when signed.
bool ConstString::isCharAscii(char16 c) { return uint16(c) < 0x80; }
char8 ConstString::toLower(char8 c) { return (c >= 'A' && c <= 'Z') ? char8(c + 32) : c; }
char16 ConstString::toLower(char16 c) { return Unicode::toLower(c); }
char8 ConstString::toUpper(char8 c) { return (c >= 'a' && c <= 'z') ? char8(c - 32) : c; }
char16 ConstString::toUpper(char16 c) { return Unicode::toUpper(c); }

bool ConstString::isDigit(uint32 index) const
{
    if (!buffer || index >= len)
        return false;
    return isWide ? isCharDigit(buffer16[index]) : isCharDigit(buffer8[index]);
}

bool ConstString::testChar8(uint32 index, char8 c) const
{
    // Past the end the text reads as 0, so testing for 0 succeeds at any such index and for a null
    // buffer.
    if (!buffer || index >= len)
        return c == 0;
    if (isWide)
        return buffer16[index] == CodePage::widenSystemChar(c);
    return buffer8[index] == c;
}

bool ConstString::testChar16(uint32 index, char16 c) const
{
    if (!buffer || index >= len)
        return c == 0;
    if (isWide)
        return buffer16[index] == c;
    char8 narrow;
    // A character that the system code page cannot hold matches nothing in 8-bit text.
    return CodePage::narrowSystemChar(c, narrow) && buffer8[index] == narrow;
}

// Comparison.

int32 ConstString::compareAt(uint32 index, const ConstString& other, int32 n, CompareMode mode) const
{
    // A count of 0 is equal whatever the texts are, so it is settled before the empty cases, which
    // would report an order.
    if (n == 0)
        return 0;
    if (other.isEmpty())
        return isEmpty() ? 0 : 1;
    if (isEmpty() || index >= len)
        return -1;
    // The view starts at index, and n then limits both texts from there. The cast is harmless
    // because index is below len, which has 30 bits.
    ConstString own(*this, int32(index));
    bool fold = mode == caseInsensitive;
    return inOneWidth(own, other, int32(-1), [&](auto a, auto b) -> int32 {
        int32 d = compareTexts(a, b, n, fold);
        // 16-bit comparisons answer -1, 0 or 1 when folding case, as the
        // platform's does.
        if (fold && sizeof(*a.p) == sizeof(char16))
            return d < 0 ? -1 : d > 0 ? 1 : 0;
        return d;
    });
}

int32 ConstString::naturalCompare(const ConstString& other, CompareMode mode) const
{
    if (other.isEmpty())
        return isEmpty() ? 0 : 1;
    if (isEmpty())
        return -1;
    return inOneWidth(*this, other, int32(-1), [&](auto a, auto b) {
        return naturalCompareTexts(a, b, mode == caseSensitive);
    });
}

int32 ConstString::strnatcmp8(const char8* a, const char8* b, bool caseSensitive)
{
    if (!a || !b)
        return a == b ? 0 : (a ? 1 : -1);
    return naturalCompareTexts(terminated(a), terminated(b), caseSensitive);
}

int32 ConstString::strnatcmp16(const char16* a, const char16* b, bool caseSensitive)
{
    if (!a || !b)
        return a == b ? 0 : (a ? 1 : -1);
    return naturalCompareTexts(terminated(a), terminated(b), caseSensitive);
}

int32 ConstString::strnicmp16(const char16* a, const char16* b, uint32 n)
{
    if (n == 0)
        return 0;
    // Both texts must be terminated even when n is small, because terminated scans to the 0 before
    // n applies. A count too large for int32 becomes -1, which compareTexts takes as no limit.
    int32 d = compareTexts(terminated(a), terminated(b), n > uint32(INT32_MAX) ? -1 : int32(n), true);
    return d < 0 ? -1 : d > 0 ? 1 : 0;
}

int32 ConstString::getFirstDifferent(const ConstString& other, CompareMode mode) const
{
    bool fold = mode == caseInsensitive;
    return inOneWidth(*this, other, int32(0), [&](auto a, auto b) -> int32 {
        for (uint32 i = 0;; ++i) {
            auto ca = a.at(i), cb = b.at(i);
            if (fold) {
                ca = Chars<decltype(ca)>::fold(ca);
                cb = Chars<decltype(cb)>::fold(cb);
            }
            // If one text is the start of the other, its end is the first difference: "abc" and
            // "abcd" give 3. Only when both end together is the answer -1.
            if (ca != cb)
                return int32(i);
            if (ca == 0)
                return -1;
        }
    });
}

// Searching.

int32 ConstString::findNext(int32 start, const ConstString& other, int32 n, CompareMode mode) const
{
    // n limits how much of other is searched for, not how far this text is searched. An empty
    // search text is never found.
    int32 count = (n < 0 || n > other.length()) ? other.length() : n;
    if (count < 1 || isEmpty())
        return -1;
    if (start < 0)
        start = 0;
    bool fold = mode == caseInsensitive;
    return inOneWidth(*this, other, int32(-1), [&](auto text, auto what) -> int32 {
        if (uint32(count) > text.n)
            return -1;
        // The loop condition keeps each match inside the text, as matchesAt requires, and a start
        // too near the end simply finds nothing.
        for (uint32 i = uint32(start); i + uint32(count) <= text.n; ++i)
            if (matchesAt(text, i, what, uint32(count), fold))
                return int32(i);
        return -1;
    });
}

int32 ConstString::findPrev(int32 start, const ConstString& other, int32 n, CompareMode mode) const
{
    int32 count = (n < 0 || n > other.length()) ? other.length() : n;
    if (count < 1 || isEmpty())
        return -1;
    if (start < 0 || uint32(start) >= len)
        start = int32(len) - 1;
    bool fold = mode == caseInsensitive;
    return inOneWidth(*this, other, int32(-1), [&](auto text, auto what) -> int32 {
        // This return also keeps the subtraction below from going negative.
        if (uint32(count) > text.n)
            return -1;
        int32 from = start;
        // A match must fit completely, so the start moves back to the last possible place. With 10
        // characters, a count of 3 and start 9, the search begins at 10 - 3 = 7.
        if (uint32(from) + uint32(count) > text.n)
            from = int32(text.n) - count;
        for (int32 i = from; i >= 0; --i)
            if (matchesAt(text, uint32(i), what, uint32(count), fold))
                return i;
        return -1;
    });
}

int32 ConstString::findNext(int32 start, char8 c, CompareMode mode) const
{
    return findChar(*this, start, isWide ? CodePage::widenSystemChar(c) : char16(uint8(c)), mode, true);
}

int32 ConstString::findNext(int32 start, char16 c, CompareMode mode) const
{
    char16 wanted;
    // A character with no 8-bit form cannot occur in 8-bit text, so there is nothing to search
    // for.
    if (!charInWidth(isWide, c, wanted))
        return -1;
    return findChar(*this, start, wanted, mode, true);
}

int32 ConstString::findPrev(int32 start, char8 c, CompareMode mode) const
{
    return findChar(*this, start, isWide ? CodePage::widenSystemChar(c) : char16(uint8(c)), mode, false);
}

int32 ConstString::findPrev(int32 start, char16 c, CompareMode mode) const
{
    char16 wanted;
    if (!charInWidth(isWide, c, wanted))
        return -1;
    return findChar(*this, start, wanted, mode, false);
}

int32 ConstString::countOccurences(char8 c, uint32 start, CompareMode mode) const
{
    return countChar(*this, isWide ? CodePage::widenSystemChar(c) : char16(uint8(c)), start, mode);
}

int32 ConstString::countOccurences(char16 c, uint32 start, CompareMode mode) const
{
    char16 wanted;
    if (!charInWidth(isWide, c, wanted))
        return -1;
    return countChar(*this, wanted, start, mode);
}

int32 ConstString::getTrailingNumberIndex(uint32 width) const
{
    // The empty test has to come first, as len - 1 would wrap around for a length of 0.
    if (isEmpty() || !isDigit(len - 1))
        return -1;
    uint32 first = len - 1;
    while (first > 0 && isDigit(first - 1))
        --first;
    // The whole run must have the given width; a longer one is not cut. "Track012" gives 5 for
    // width 0 or 3, but -1 for width 2.
    if (width != 0 && len - first != width)
        return -1;
    return int32(first);
}

} // namespace Ostrel
