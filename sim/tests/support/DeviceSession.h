// The whole stack as a client sees it: a simulator of its own, the staged
// MemAPI_ZQ640.bundle made by its ids, which finds the staged bulk plug-in
// and through it the simulator.
#pragma once

#include "DevSimProcess.h"
#include "MemAPI.h"
#include "ModelService.h"

#include <string>
#include <vector>

namespace devsim {

// A created parameter memory of the staged library and its model service;
// null members when the library cannot be had.
class StagedMemory {
public:
    StagedMemory();
    ~StagedMemory();
    StagedMemory(const StagedMemory&) = delete;
    StagedMemory& operator=(const StagedMemory&) = delete;

    bool ok() const { return memory && service; }
    // What the application does once it has the port: open it, identify
    // itself, ask for all data and the versions, select the output mix,
    // start the meters. The result of OpenPort.
    HRESULT openLikeTheApplication();

    uint32_t get(uint16_t id, uint16_t ch, uint16_t index = 0) const;
    // The memory's text for a value of the item (channel 0); empty when it has none.
    std::u16string text(uint16_t id, uint32_t value) const;
    // The "CurrentScene" image, as hexadecimal (as `ctl image scene` gives it).
    std::string sceneHex() const;

    IZQMemAPI* memory = nullptr;
    IModelService* service = nullptr;
};

}  // namespace devsim
