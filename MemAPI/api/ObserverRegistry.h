// Observers of parameter values, by (channel << 16) | parameter id, in
// registration order. Every registration holds one reference.
//
// Not locked: the interface lock guards it. Observers are called with that
// lock held and may register, unregister or write from inside Update, so a
// call walks a snapshot that holds references of its own.
#pragma once

#include "MemAPI.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class ObserverRegistry {
public:
    ObserverRegistry() = default;
    // Releases every registration still held.
    ~ObserverRegistry();
    ObserverRegistry(const ObserverRegistry&) = delete;
    ObserverRegistry& operator=(const ObserverRegistry&) = delete;

    static uint32_t key(uint16_t id, uint16_t channel) { return (uint32_t(channel) << 16) | id; }

    // Appends one registration (the same observer may be there twice).
    void add(uint16_t id, uint16_t channel, IMemObserver* observer);
    // Removes the first registration of the observer and releases it.
    // S_OK also when it was not registered; E_FAIL when the key never had
    // a list.
    HRESULT remove(uint16_t id, uint16_t channel, IMemObserver* observer);
    // Whether anyone observes the key now.
    bool observed(uint16_t id, uint16_t channel) const;

    // Calls Update on every observer of the key, in registration order. An
    // observer unregistered by an earlier call of the same walk is skipped;
    // one registered during the walk waits for the next change.
    void update(uint16_t id, uint16_t channel, uint32_t value, const uint16_t* text);

private:
    std::unordered_map<uint32_t, std::vector<IMemObserver*>> lists_;
};
