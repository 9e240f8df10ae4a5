// One parameter memory: a memory image and the store that works on it. The
// interface keeps two (current and cache) and builds short-lived scratch
// memories to work out defaults and morph comparisons.
#pragma once

#include "CsmdApi.h"

#include <cstdint>
#include <memory>

class ParamMemory {
public:
    // A memory in its initial state; null when out of memory.
    static std::unique_ptr<ParamMemory> make();
    ~ParamMemory();
    ParamMemory(const ParamMemory&) = delete;
    ParamMemory& operator=(const ParamMemory&) = delete;

    CsmdApi& store() { return *store_; }
    CsmdCore* core() { return store_->GetCore(); }

    // [any thread] One value (store result codes).
    int32_t read(uint16_t id, uint16_t channel, uint16_t element, uint32_t* value);
    // [any thread] One write; *value in/out as the store gives it back.
    int32_t write(uint16_t flags, uint16_t mode, uint16_t element, uint32_t value, uint16_t id,
                  uint16_t channel);
    // [any thread] Copies this memory into other.
    void copyTo(ParamMemory& other) { store_->CopySmdApi(&other.store()); }

    // A copy of this memory in which the strip's 17 morph-controlled values
    // have been worked out again from its morph points; null when out of
    // memory or the strip does not exist.
    std::unique_ptr<ParamMemory> morphScratch(uint16_t strip);
    // A fresh memory after this memory's reverb type was written into it:
    // the reverb preset of that type and every channel's initial pans.
    std::unique_ptr<ParamMemory> reverbScratch();

private:
    ParamMemory(uint8_t* image, CsmdApi* store) : image_(image), store_(store) {}

    uint8_t* image_;
    CsmdApi* store_;
};
