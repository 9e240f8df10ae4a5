// What the texts need of the item table: each item's range and signedness.
#pragma once

#include <cstdint>

namespace XJ {

struct PrmRange {
    int64_t min = 0;
    int64_t max = 0;
    bool isSigned = false;

    // The value as the item reads it: sign-extended for signed items.
    int64_t valueOf(uint32_t value) const {
        return isSigned ? static_cast<int64_t>(static_cast<int32_t>(value)) : static_cast<int64_t>(value);
    }
    bool contains(uint32_t value) const {
        const int64_t v = valueOf(value);
        return v >= min && v <= max;
    }
};

// false for an id above 143.
bool prmRange(uint16_t id, PrmRange& range);

}  // namespace XJ
