// Value to text, and the UTF-16 form of display texts.
#include "PrmTable.h"

#include "CrossPlatformCOM.h"
#include "PrmNumber.h"
#include "PrmRange.h"

#include <cstring>
#include <vector>

namespace XJ {

const uint16_t MINUS_INF_MARK[2] = {'-', INF_MARK};

const char* prmTable::prmString(uint16_t id, uint32_t value) {
    const T_PRM_TEXT* d = prm(id);
    PrmRange range;
    if (d == nullptr || !prmRange(id, range)) {
        return nullptr;
    }
    // Done in 64 bits so a value below `first` turns negative and is refused. For a signed item
    // with first -16, 0xFFFFFFF0 reads as -16 and gets index 0.
    const int64_t index = range.valueOf(value) - d->first;
    if (index < 0 || index >= d->count) {
        return nullptr;
    }
    return d->table[index];
}

uint16_t* prmTable::createOLEString(const char* text) {
    if (text == nullptr) {
        text = "";
    }
    if (equalsNoCase(text, "-INF")) {
        // The mark has no terminating 0, so its length must be passed.
        return CreateOLEString(MINUS_INF_MARK, 2);
    }
    if (equalsNoCase(text, "INF")) {
        return CreateOLEString(&INF_MARK, 1);
    }
    const size_t n = std::strlen(text);
    std::vector<uint16_t> wide(n + 1, 0);
    for (size_t i = 0; i < n; ++i) {
        // The unsigned step stops a byte such as 0xE9 from being sign-extended to 0xFFE9 where
        // char is signed.
        wide[i] = static_cast<unsigned char>(text[i]);
    }
    return CreateOLEString(wide.data(), static_cast<int>(n));
}

bool prmTable::valueText(uint16_t id, uint32_t value, uint32_t revType, uint32_t roomSize,
                         std::string& text) {
    PrmRange range;
    if (!prmRange(id, range) || !range.contains(value)) {
        return false;
    }
    // Must come before the table lookup: prm() has no descriptor for this id, so the value would
    // otherwise be printed in decimal.
    if (id == kRevTimeId) {
        text = prmStringRevTime(revType, roomSize, value);
        return true;
    }
    const char* s = prmString(id, value);
    text = s != nullptr ? std::string(s) : formatInt(static_cast<int32_t>(value));
    return true;
}

}  // namespace XJ
