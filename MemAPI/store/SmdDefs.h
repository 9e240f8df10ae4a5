// Result codes, write flags and write modes of the parameter store.
#pragma once

#include <cstdint>

// Results: negative is failure; results of several writes are ORed.
enum : int32_t {
    SMD_OK = 0,
    SMD_CLIPPED_MAX = 2,                                        // done, clipped to the maximum
    SMD_CLIPPED_MIN = 3,                                        // done, clipped to the minimum
    SMD_ERR_RANGE = static_cast<int32_t>(0x80000000),           // channel, element or value out of range
    SMD_ERR_OVER_MAX = static_cast<int32_t>(0x80000002),        // unsigned 32-bit value above max, no clip
    SMD_ERR_UNDER_MIN = static_cast<int32_t>(0x80000003),       // unsigned 32-bit value below min, no clip
    SMD_ERR_SELECTOR = static_cast<int32_t>(0x80000005),        // read selector or effect type unknown
    SMD_ERR_ITEM = static_cast<int32_t>(0x80000007),            // no item, invalid address or width
    SMD_ERR_FX_PATCH = static_cast<int32_t>(0x80008000),        // channel unavailable or already has a strip
    SMD_ERR_FX_NO_STRIP = static_cast<int32_t>(0x80008001),     // channel has no strip to remove
    SMD_ERR_FX_NO_FREE = static_cast<int32_t>(0x80008002),      // not enough free strips
};

inline bool smd_Failed(int32_t result) { return result < 0; }

// Write flags.
enum : uint16_t {
    SMD_FLAG_CLIP = 0x0001,      // clip an out-of-range value instead of refusing it
    SMD_FLAG_RELATIVE = 0x0002,  // add the value to the present one
    SMD_FLAG_FORCE = 0x0004,     // mark and run the rules even when nothing changed
};

// Write modes: which consumers a write marks. The interface writes with 6.
enum : uint16_t {
    SMD_MODE_OWN = 0x0002,       // mark the store's own consumer (5)
    SMD_MODE_OTHER = 0x0004,     // mark the other consumers (3 and 4)
    SMD_MODE_ALL = SMD_MODE_OWN | SMD_MODE_OTHER,
};

// GetItemData selectors.
enum : uint16_t {
    SMD_GET_WIDTH = 1,
    SMD_GET_KIND = 2,
    SMD_GET_MAX = 3,
    SMD_GET_MIN = 4,
    SMD_GET_DEF = 5,
    SMD_GET_ELEMENTS = 6,
    SMD_GET_VALUE = 7,
};

constexpr uint32_t SMD_DATA_VERSION = 10100;  // data-image version of this store
