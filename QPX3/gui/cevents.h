// Event records shared by the toolkit's views: button states, key codes and
// the wheel axis.
#pragma once

#include <cstdint>

namespace QPXGUI {

// Button state bits (mouse buttons and modifier keys).
enum CButton : int64_t {
    kMouseLeft = 2,
    kMouseMiddle = 4,
    kMouseRight = 8,
    kModShift = 16,
    kModCommand = 32,
    kModOption = 64,
    kModControl = 128,
    kMouseButton4 = 256,
    kMouseButton5 = 512,
    kMouseDoubleClick = 1024,
};

enum CMouseWheelAxis : int32_t { kMouseWheelHorizontal = 0, kMouseWheelVertical = 1 };

// Modifier bits of a key record.
enum QpxKeyModifier : uint8_t {
    MODIFIER_SHIFT = 1,
    MODIFIER_ALTERNATE = 2,  // Option
    MODIFIER_COMMAND = 4,
    MODIFIER_CONTROL = 8,
};

// A key: the UTF-16 unit of a plain key (0 for a virtual key), the virtual
// key (0 for a plain character) and the modifier bits.
struct QpxKeyCode {
    int64_t character = 0;
    uint8_t virt = 0;
    uint8_t modifier = 0;
};

// Results of the key handlers.
enum : int32_t { kKeyHandled = 1, kKeyNotHandled = -1 };

} // namespace QPXGUI
