/*
 * Keeps observer pointers in lists by key and pairs each stored pointer with one AddRef, which
 * remove or the destructor gives back. A list that runs empty stays in the map, so update can keep
 * a reference to it while observers call add or remove from inside Update.
 */
#include "ObserverRegistry.h"

#include <algorithm>

ObserverRegistry::~ObserverRegistry()
{
    for (auto& entry : lists_)
        for (IMemObserver* o : entry.second)
            o->Release();
}

void ObserverRegistry::add(uint16_t id, uint16_t channel, IMemObserver* observer)
{
    lists_[key(id, channel)].push_back(observer);
    observer->AddRef();
}

HRESULT ObserverRegistry::remove(uint16_t id, uint16_t channel, IMemObserver* observer)
{
    auto it = lists_.find(key(id, channel));
    if (it == lists_.end())
        return E_FAIL;
    std::vector<IMemObserver*>& list = it->second;
    auto pos = std::find(list.begin(), list.end(), observer);
    if (pos != list.end()) {
        list.erase(pos);
        // Last: the observer may go away here.
        observer->Release();
    }
    return S_OK;
}

bool ObserverRegistry::observed(uint16_t id, uint16_t channel) const
{
    auto it = lists_.find(key(id, channel));
    return it != lists_.end() && !it->second.empty();
}

void ObserverRegistry::update(uint16_t id, uint16_t channel, uint32_t value, const uint16_t* text)
{
    auto it = lists_.find(key(id, channel));
    if (it == lists_.end() || it->second.empty())
        return;
    // Lists are never erased while the registry lives, so this stays valid
    // whatever the observers do to the map.
    const std::vector<IMemObserver*>& live = it->second;
    // The references taken here keep an observer alive for the rest of the walk even if a call
    // unregisters it.
    const std::vector<IMemObserver*> snapshot(live);
    for (IMemObserver* o : snapshot)
        o->AddRef();
    // Looked up again before each call: if A unregisters B, B is still in the snapshot but not in
    // the live list, and is passed over.
    for (IMemObserver* o : snapshot)
        if (std::find(live.begin(), live.end(), o) != live.end())
            o->Update(id, channel, value, text);
    for (IMemObserver* o : snapshot)
        o->Release();
}
