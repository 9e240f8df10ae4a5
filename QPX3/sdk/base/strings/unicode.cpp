/*
 * Maps case, classifies and normalises 16-bit characters by binary search in sorted tables, with
 * plain arithmetic for Hangul. The case functions pass one unit through findRange and let mapCase
 * apply the shift. normalize works in stages on one vector of code points: surrogate pairs are
 * joined, decompose expands each code point, marks are ordered by combiningClass, forms 0 and 2
 * are paired up again by compose, and the result is split into UTF-16. Composition depends on the
 * ordering done before it.
 */
#include "sdk/base/strings/unicode.h"

#include <algorithm>
#include <cstdint>

namespace Ostrel {
namespace Unicode {

namespace {

struct CaseRun {
    uint16_t first, last;
    int32_t delta;
    uint8_t step;  // 1: every character of the run, 2: every other one
};
struct CodeRange {
    uint16_t first, last;
};
// A range in which each code point maps to exactly one other, at the constant distance delta. An
// entry with compat set applies only in forms 2 and 3.
struct SingleDecomposition {
    uint32_t first, last;
    int32_t delta;
    uint8_t compat;
};
// offset and length select a slice of kDecompositionData. The entries must be sorted by cp for the
// binary search in decompose.
struct Decomposition {
    uint32_t cp;
    uint16_t offset;
    uint8_t length;
    uint8_t compat;
};
// Must be sorted by first: compose searches for the first entry of a character and then scans its
// neighbours for second.
struct Composition {
    uint32_t first, second, composite;
};
struct CombiningRange {
    uint32_t first, last;
    uint8_t combiningClass;
};

#include "sdk/base/strings/UnicodeTables.inc"

// upper_bound finds the first range that starts after c, so the range before it is the only
// candidate. With ranges 10-20 and 30-40, c = 25 steps back to 10-20 and fails the test against
// last. The table must be sorted by first and free of overlaps.
template <class Table, size_t N>
const Table* findRange(const Table (&table)[N], uint32_t c)
{
    auto it = std::upper_bound(std::begin(table), std::end(table), c,
                               [](uint32_t v, const Table& r) { return v < r.first; });
    if (it == std::begin(table))
        return nullptr;
    --it;
    return c <= it->last ? &*it : nullptr;
}

char16 mapCase(const CaseRun* run, char16 c)
{
    // A null run means the table has no mapping. In a run with step 2 only characters at an even
    // distance from first are shifted; one at distance 3 leaves remainder 1 and is returned as it
    // is.
    auto u = uint16_t(c);
    if (!run || (u - run->first) % run->step != 0)
        return c;
    return char16(uint16_t(int32_t(u) + run->delta));
}

// Hangul syllables decompose and compose by arithmetic.
constexpr uint32_t kSBase = 0xAC00, kLBase = 0x1100, kVBase = 0x1161, kTBase = 0x11A7;
// kNCount is 21 * 28 = 588 and kSCount is 19 * 588 = 11172, so the syllables run from 0xAC00 to
// 0xD7A3.
constexpr uint32_t kLCount = 19, kVCount = 21, kTCount = 28, kNCount = kVCount * kTCount,
                   kSCount = kLCount * kNCount;

uint8_t combiningClass(uint32_t c)
{
    const CombiningRange* r = findRange(kCombiningClasses, c);
    return r ? r->combiningClass : 0;
}

void decompose(uint32_t c, bool compat, std::vector<uint32_t>& out)
{
    if (c >= kSBase && c < kSBase + kSCount) {
        // 0xAC01 gives s = 1, hence 0x1100, 0x1161 and 0x11A8. A remainder of 0 by kTCount means
        // no trailing consonant, so kTBase itself is not put out.
        uint32_t s = c - kSBase;
        out.push_back(kLBase + s / kNCount);
        out.push_back(kVBase + (s % kNCount) / kTCount);
        if (s % kTCount)
            out.push_back(kTBase + s % kTCount);
        return;
    }
    if (const SingleDecomposition* r = findRange(kSingleDecompositions, c)) {
        // A compat entry met in a canonical form does not end the search; the code goes on to the
        // longer table below.
        if (compat || !r->compat) {
            // The result is decomposed again because it may have a mapping of its own. The
            // recursion ends only as long as the tables contain no cycle.
            decompose(uint32_t(int64_t(c) + r->delta), compat, out);
            return;
        }
    }
    auto it = std::lower_bound(std::begin(kDecompositions), std::end(kDecompositions), c,
                               [](const Decomposition& d, uint32_t v) { return d.cp < v; });
    if (it != std::end(kDecompositions) && it->cp == c && (compat || !it->compat)) {
        for (int i = 0; i < it->length; ++i)
            decompose(kDecompositionData[it->offset + i], compat, out);
        return;
    }
    out.push_back(c);
}

bool compose(uint32_t a, uint32_t b, uint32_t& composite)
{
    // A leading consonant and a vowel: 0x1100 with 0x1161 gives 0xAC00.
    if (a >= kLBase && a < kLBase + kLCount && b >= kVBase && b < kVBase + kVCount) {
        composite = kSBase + ((a - kLBase) * kVCount + (b - kVBase)) * kTCount;
        return true;
    }
    // Only a syllable without a trailing consonant, a multiple of kTCount from kSBase, can take
    // one. b must lie strictly above kTBase because index 0 stands for none: 0xAC00 with 0x11A8
    // gives 0xAC01.
    if (a >= kSBase && a < kSBase + kSCount && (a - kSBase) % kTCount == 0 && b > kTBase &&
        b < kTBase + kTCount) {
        composite = a + (b - kTBase);
        return true;
    }
    auto it = std::lower_bound(std::begin(kCompositions), std::end(kCompositions), a,
                               [](const Composition& c, uint32_t v) { return c.first < v; });
    for (; it != std::end(kCompositions) && it->first == a; ++it) {
        if (it->second == b) {
            composite = it->composite;
            return true;
        }
    }
    return false;
}

} // namespace

char16 toUpper(char16 c)
{
    return mapCase(findRange(kToUpperRuns, uint16_t(c)), c);
}

char16 toLower(char16 c)
{
    return mapCase(findRange(kToLowerRuns, uint16_t(c)), c);
}

bool isLetter(char16 c)
{
    return findRange(kLetterRanges, uint16_t(c)) != nullptr;
}

bool isWideSpace(char16 c)
{
    switch (uint16_t(c)) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20:
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F:
    case 0x205F: case 0x3000:
        return true;
    default:
        return uint16_t(c) >= 0x2000 && uint16_t(c) <= 0x200A;
    }
}

bool normalize(const char16* text, int32 length, int32 form, std::vector<char16>& out)
{
    if (form < 0 || form > 3)
        return false;
    const bool compat = form >= 2;
    const bool composed = form == 0 || form == 2;
    try {
        // 1. Code points, fully decomposed.
        std::vector<uint32_t> cps;
        // A negative length becomes a huge size_t here, so reserve throws and the answer is false.
        // out is not touched before the last stage.
        cps.reserve(size_t(length));
        for (int32 i = 0; i < length; ++i) {
            uint32_t c = uint16_t(text[i]);
            // Only a high surrogate directly followed by a low one is joined: 0xD83D 0xDE00
            // becomes 0x10000 + 0xF400 + 0x200 = 0x1F600.
            if ((c & 0xFC00) == 0xD800 && i + 1 < length && (uint16_t(text[i + 1]) & 0xFC00) == 0xDC00) {
                c = 0x10000 + ((c - 0xD800) << 10) + (uint16_t(text[i + 1]) - 0xDC00);
                ++i;
            }
            decompose(c, compat, cps);
        }
        // 2. Canonical order: marks sorted by combining class, stably, between starters.
        for (size_t i = 1; i < cps.size(); ++i) {
            // An insertion sort. The strict comparison keeps marks of equal class in their order,
            // and a starter, with class 0, is never greater than cc and so stops the walk. Classes
            // 0, 230, 220 become 0, 220, 230.
            uint8_t cc = combiningClass(cps[i]);
            if (cc == 0)
                continue;
            size_t j = i;
            while (j > 0 && combiningClass(cps[j - 1]) > cc) {
                std::swap(cps[j - 1], cps[j]);
                --j;
            }
        }
        // 3. Canonical composition.
        if (composed && !cps.empty()) {
            size_t starter = 0;
            bool haveStarter = combiningClass(cps[0]) == 0;
            size_t write = 1;
            int lastClass = haveStarter ? 0 : 256;
            for (size_t i = 1; i < cps.size(); ++i) {
                uint32_t c = cps[i];
                int cc = combiningClass(c);
                uint32_t composite;
                // A character right after its starter is not blocked. Otherwise a kept character
                // of equal or higher class between the two blocks it: after a kept mark of class
                // 220, one of class 230 may still compose, while a second 220 may not.
                bool blocked = write - 1 != starter && (lastClass == 0 || lastClass >= cc);
                if (haveStarter && !blocked && compose(cps[starter], c, composite)) {
                    // The composite takes the starter's place and nothing is written, so the next
                    // character is tried against the composite. This is how three Hangul parts
                    // join in two steps.
                    cps[starter] = composite;
                    continue;
                }
                if (cc == 0) {
                    starter = write;
                    haveStarter = true;
                }
                lastClass = cc;
                // write never runs ahead of i, so packing in place does not overwrite a character
                // still to be read.
                cps[write++] = c;
            }
            cps.resize(write);
        }
        // 4. Back to UTF-16.
        out.clear();
        out.reserve(cps.size());
        for (uint32_t c : cps) {
            if (c >= 0x10000) {
                // The reverse of the joining above: 0x1F600 leaves 0xF600, whose upper bits give
                // 0xD83D and whose low ten bits give 0xDE00.
                c -= 0x10000;
                out.push_back(char16(uint16_t(0xD800 + (c >> 10))));
                out.push_back(char16(uint16_t(0xDC00 + (c & 0x3FF))));
            } else {
                out.push_back(char16(uint16_t(c)));
            }
        }
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace Unicode
} // namespace Ostrel
