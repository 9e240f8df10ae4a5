// Text to value: a typed or stored text back to the value it names.
#include "PrmNumber.h"
#include "PrmRange.h"
#include "PrmTable.h"
#include "ReverbTime.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace XJ {
namespace {

bool equalsUtf16(const uint16_t* text, const uint16_t* form, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        if (text[i] != form[i]) {
            return false;
        }
    }
    return text[length] == 0;
}

// The other spellings of the infinity entries.
bool matchesInfinity(const uint16_t* text, const char* entry) {
    if (std::strcmp(entry, "INF") == 0) {
        return equalsNoCase(text, "INFINITY") || equalsUtf16(text, &INF_MARK, 1);
    }
    if (std::strcmp(entry, "-INF") == 0) {
        return equalsNoCase(text, "-INFINITY") || equalsUtf16(text, MINUS_INF_MARK, 2);
    }
    return false;
}

// Finds the entry a text names among entries[0..count-1] (null entries are
// never chosen). A text equal to an entry wins; a number picks the equal or
// nearest numeric entry, the earlier one on a tie; a number beyond the last
// numeric entry picks a closing "INF" entry.
bool searchTable(const char* const* entries, int32_t count, const uint16_t* text, int32_t& found) {
    // Whole-text match first: "1/2+3/4" reads as the number 1 and would
    // otherwise land on the entry "1/2".
    for (int32_t i = 0; i < count; ++i) {
        if (entries[i] != nullptr && equalsNoCase(text, entries[i])) {
            found = i;
            return true;
        }
    }
    const TextNumber number = readNumber(text);
    auto entryNumber = [&](int32_t i) { return entries[i] != nullptr ? readNumber(entries[i]) : TextNumber(); };
    int32_t best = -1;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (int32_t i = 0; i < count; ++i) {
        if (entries[i] == nullptr) {
            continue;
        }
        const TextNumber entry = entryNumber(i);
        if (entry.isNumber) {
            if (!number.isNumber) {
                continue;
            }
            if (entry.value == number.value) {
                found = i;
                return true;
            }
            const double distance = std::fabs(entry.value - number.value);
            if (distance < bestDistance) {
                best = i;
                bestDistance = distance;
            }
            continue;
        }
        if (matchesInfinity(text, entries[i])) {
            found = i;
            return true;
        }
        if (!number.isNumber) {
            continue;
        }
        if (i == count - 1) {
            const TextNumber before = i > 0 ? entryNumber(i - 1) : TextNumber();
            if (before.isNumber && before.value < number.value) {
                found = i;
                return true;
            }
        } else {
            const TextNumber next = entryNumber(i + 1);
            if (next.isNumber && next.value > number.value) {
                const double distance = std::fabs(next.value - number.value);
                if (distance < bestDistance) {
                    best = i;
                    bestDistance = distance;
                }
            }
        }
    }
    if (best < 0) {
        return false;
    }
    found = best;
    return true;
}

void setOk(bool* ok, bool value) {
    if (ok != nullptr) {
        *ok = value;
    }
}

// The integer within [min, max] nearest to x, the lower one on a tie.
int64_t nearestInRange(double x, const PrmRange& range) {
    if (!(x > static_cast<double>(range.min))) {
        return range.min;
    }
    if (x >= static_cast<double>(range.max)) {
        return range.max;
    }
    return static_cast<int64_t>(std::ceil(x - 0.5));
}

}  // namespace

uint32_t prmTable::prmValue(uint16_t id, const uint16_t* text, bool* ok) {
    setOk(ok, false);
    PrmRange range;
    if (text == nullptr || !prmRange(id, range)) {
        return 0;
    }
    const T_PRM_TEXT* d = prm(id);
    if (d == nullptr) {
        setOk(ok, true);
        return static_cast<uint32_t>(readInteger(text));
    }
    // Pans and balances (the signed items) also take a plain number.
    if (range.isSigned) {
        const TextNumber number = readNumber(text);
        if (number.isNumber) {
            setOk(ok, true);
            return static_cast<uint32_t>(nearestInRange(number.value, range));
        }
    }
    const int64_t first = std::max<int64_t>(range.min, d->first);
    const int64_t last = std::min<int64_t>(range.max, static_cast<int64_t>(d->first) + d->count - 1);
    if (first > last) {
        return 0;
    }
    int32_t found = 0;
    if (!searchTable(d->table + (first - d->first), static_cast<int32_t>(last - first + 1), text, found)) {
        return 0;
    }
    setOk(ok, true);
    return static_cast<uint32_t>(first + found);
}

uint32_t prmTable::prmValueRevTime(uint16_t id, const uint16_t* text, bool* ok, uint32_t type,
                                   uint32_t roomSize) {
    setOk(ok, false);
    PrmRange range;
    if (text == nullptr || !prmRange(id, range) || range.min < 0 || range.max >= kReverbTimeCount) {
        return 0;
    }
    std::vector<std::string> TmpTbl;
    std::vector<const char*> entries;
    for (int64_t v = range.min; v <= range.max; ++v) {
        TmpTbl.push_back(float2RevTimeStr(getActualReverbTime(type, roomSize, static_cast<uint32_t>(v))));
    }
    for (const std::string& t : TmpTbl) {
        entries.push_back(t.c_str());
    }
    int32_t found = 0;
    if (!searchTable(entries.data(), static_cast<int32_t>(entries.size()), text, found)) {
        return 0;
    }
    setOk(ok, true);
    return static_cast<uint32_t>(range.min + found);
}

uint32_t prmTable::textValue(uint16_t id, const uint16_t* text, bool* ok, uint32_t revType,
                             uint32_t roomSize) {
    if (id == kRevTimeId) {
        return prmValueRevTime(id, text, ok, revType, roomSize);
    }
    return prmValue(id, text, ok);
}

}  // namespace XJ
