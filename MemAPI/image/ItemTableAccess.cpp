// What images and texts read of the item table, in one place.
#include "ImageCodec.h"
#include "ItemTable.h"
#include "PrmRange.h"

namespace smd {

// On a null item the caller's format stays untouched; otherwise the getters' results are narrowed
// to the field sizes, so width and kind must fit a byte and the count 16 bits.
bool itemFormat(uint16_t uid, ItemFormat& format) {
    const T_SMD_ITEM* item = smd_GetItem(uid);
    if (item == nullptr) {
        return false;
    }
    format.width = static_cast<uint8_t>(smd_ValueWidth(*item));
    format.kind = static_cast<uint8_t>(smd_ValueKind(*item));
    format.elements = static_cast<uint16_t>(smd_ElementCount(*item));
    format.isArray = smd_IsArray(*item);
    return true;
}

}  // namespace smd

namespace XJ {

bool prmRange(uint16_t id, PrmRange& range) {
    const T_SMD_ITEM* item = smd_GetItem(id);
    if (item == nullptr) {
        return false;
    }
    // Signedness is settled first because it picks the member both bounds are read from. Widening
    // to int64_t holds either reading exactly, so contains() can compare signed and unsigned items
    // alike.
    range.isSigned = smd_IsSigned(*item);
    range.min = range.isSigned ? int64_t{item->min.SLNG} : int64_t{item->min.ULNG};
    range.max = range.isSigned ? int64_t{item->max.SLNG} : int64_t{item->max.ULNG};
    return true;
}

}  // namespace XJ
