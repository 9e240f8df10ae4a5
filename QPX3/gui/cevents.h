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

// Results of the mouse handlers.
typedef int32_t CMouseEventResult;
enum : int32_t {
    kMouseEventNotImplemented = 0,
    kMouseEventHandled = 1,
    kMouseEventNotHandled = 2,
    kMouseDownEventHandledButDontNeedMovedOrUpEvents = 3,
};

// Virtual keys of a key record.
enum VirtualKey : uint8_t {
    VKEY_BACK = 1, VKEY_TAB, VKEY_CLEAR, VKEY_RETURN, VKEY_PAUSE, VKEY_ESCAPE, VKEY_SPACE, VKEY_NEXT,
    VKEY_END, VKEY_HOME, VKEY_LEFT, VKEY_UP, VKEY_RIGHT, VKEY_DOWN, VKEY_PAGEUP, VKEY_PAGEDOWN,
    VKEY_SELECT, VKEY_PRINT, VKEY_ENTER, VKEY_SNAPSHOT, VKEY_INSERT, VKEY_DELETE, VKEY_HELP,
    VKEY_NUMPAD0, VKEY_NUMPAD1, VKEY_NUMPAD2, VKEY_NUMPAD3, VKEY_NUMPAD4, VKEY_NUMPAD5, VKEY_NUMPAD6,
    VKEY_NUMPAD7, VKEY_NUMPAD8, VKEY_NUMPAD9, VKEY_MULTIPLY, VKEY_ADD, VKEY_SEPARATOR, VKEY_SUBTRACT,
    VKEY_DECIMAL, VKEY_DIVIDE, VKEY_F1, VKEY_F2, VKEY_F3, VKEY_F4, VKEY_F5, VKEY_F6, VKEY_F7, VKEY_F8,
    VKEY_F9, VKEY_F10, VKEY_F11, VKEY_F12,
};

// Attribute keys of a view.
enum : uint32_t {
    kCViewTooltipAttribute = 0x63767474,           // 'cvtt'
    kCViewAttributeReferencePointer = 0x63767270,  // 'cvrp'
    kCFrameTooltipWindowAttribute = 0x63747477,    // 'cttw'
};

} // namespace QPXGUI
