/*
 * Keeps listeners and broadcasters registered with each other and passes values and messages from
 * a broadcaster to its listeners. Each side holds plain pointers to the other and deletes none of
 * them. An add or remove changes its own list first and then calls the opposite side, whose call
 * back finds the work done and returns false; that ends the mutual recursion. The state classes
 * save a flag, may set it, and put it back when their scope ends.
 */
#include "framework/gui/YBroadcaster.h"

#include <algorithm>

namespace {

template <typename T>
bool Contains(const std::vector<T*>& list, const T* item)
{
    return item && std::find(list.begin(), list.end(), item) != list.end();
}

template <typename T>
bool Erase(std::vector<T*>& list, const T* item)
{
    auto it = std::find(list.begin(), list.end(), item);
    if (!item || it == list.end())
        return false;
    list.erase(it);
    return true;
}

} // namespace

YListener::~YListener()
{
    while (!mBroadcasters.empty()) {
        YBroadcaster* b = mBroadcasters.back();
        // Inside the destructor this call reaches YListener's own RemoveBroadcaster, not an
        // override. The Erase fallback makes the list shrink on each pass, so the loop ends.
        if (!RemoveBroadcaster(b))
            Erase(mBroadcasters, b);
    }
}

bool YListener::AddBroadcaster(YBroadcaster* broadcaster)
{
    if (!broadcaster || Contains(mBroadcasters, broadcaster))
        return false;
    // The push comes before the call across: AddListener calls AddBroadcaster again, which must
    // find the entry and stop.
    mBroadcasters.push_back(broadcaster);
    broadcaster->AddListener(this);
    return true;
}

bool YListener::RemoveBroadcaster(YBroadcaster* broadcaster)
{
    if (!Erase(mBroadcasters, broadcaster))
        return false;
    broadcaster->RemoveListener(this);
    return true;
}

bool YListener::HasBroadcaster(const YBroadcaster* broadcaster) const
{
    return Contains(mBroadcasters, broadcaster);
}

YBroadcaster::~YBroadcaster()
{
    while (!mListeners.empty()) {
        YListener* l = mListeners.back();
        if (!RemoveListener(l))
            Erase(mListeners, l);
    }
}

bool YBroadcaster::AddListener(YListener* listener)
{
    if (!listener || Contains(mListeners, listener))
        return false;
    mListeners.push_back(listener);
    listener->AddBroadcaster(this);
    return true;
}

bool YBroadcaster::RemoveListener(YListener* listener)
{
    if (!Erase(mListeners, listener))
        return false;
    listener->RemoveBroadcaster(this);
    return true;
}

bool YBroadcaster::HasListener(const YListener* listener) const
{
    return Contains(mListeners, listener);
}

void YBroadcaster::BroadcastValueChanged(long tag, float value)
{
    if (!IsBroadcasting())
        return;
    // Listeners added by a callback are not in the copy and miss this value. The broadcasting flag
    // was read once above, so switching it off midway does not stop the walk.
    const std::vector<YListener*> copy = mListeners;
    for (YListener* l : copy) {
        // A listener removed (and perhaps destroyed) by an earlier one is not told.
        if (Contains(mListeners, l) && l->IsListening())
            l->ListenToValueChanged(tag, value);
    }
}

void YBroadcaster::BroadcastMessage(long message, void* data)
{
    if (!IsBroadcasting())
        return;
    const std::vector<YListener*> copy = mListeners;
    for (YListener* l : copy) {
        if (Contains(mListeners, l) && l->IsListening())
            l->ListenToMessage(message, data);
    }
}

YBroadcastingStateSt::YBroadcastingStateSt(YBroadcaster* broadcaster)
    : mBroadcaster(broadcaster), mSaved(broadcaster->IsBroadcasting())
{
}

YBroadcastingStateSt::YBroadcastingStateSt(YBroadcaster* broadcaster, bool broadcasting)
    : YBroadcastingStateSt(broadcaster)
{
    // The delegated constructor has saved the old state by now; setting first would save the new
    // one.
    mBroadcaster->SetBroadcasting(broadcasting);
}

YBroadcastingStateSt::~YBroadcastingStateSt()
{
    // The broadcaster must outlive this object. Nested scopes have to end innermost first for the
    // outermost state to come back.
    mBroadcaster->SetBroadcasting(mSaved);
    mBroadcaster = nullptr;
}

YListeningStateSt::YListeningStateSt(YListener* listener)
    : mListener(listener), mSaved(listener->IsListening())
{
}

YListeningStateSt::YListeningStateSt(YListener* listener, bool listening)
    : YListeningStateSt(listener)
{
    mListener->SetListening(listening);
}

YListeningStateSt::~YListeningStateSt()
{
    mListener->SetListening(mSaved);
    mListener = nullptr;
}
