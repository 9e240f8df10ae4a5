// An editor property of the device-linked builds: the parameter memory
// changed an item the storage watches. The module sends it on the memory's
// notifying thread; an editor only queues it there and applies it on its own.
#pragma once

#include <cstdint>

enum : long { kQRP_EditorProperty_DeviceParameterChange = 20000 };

struct QRP_DeviceParameterChange {
    uint16_t id;            // device parameter id
    uint16_t channel;
    uint32_t value;
    const uint16_t* text;   // the item's text, or null
};
