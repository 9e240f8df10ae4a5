// Value-change observers. Registration is mutual: adding or removing on one
// side does the same on the other, so either side may be destroyed first.
#pragma once

#include <vector>

class YBroadcaster;

class YListener {
public:
    YListener() = default;
    YListener(const YListener&) = delete;
    YListener& operator=(const YListener&) = delete;
    virtual ~YListener();

    virtual bool AddBroadcaster(YBroadcaster* broadcaster);
    virtual bool RemoveBroadcaster(YBroadcaster* broadcaster);
    virtual bool HasBroadcaster(const YBroadcaster* broadcaster) const;
    virtual void SetListening(bool listening) { mListening = listening; }
    virtual bool IsListening() const { return mListening; }
    virtual void ListenToValueChanged(long /*tag*/, float /*value*/) {}
    virtual void ListenToMessage(long /*message*/, void* /*data*/) {}

private:
    std::vector<YBroadcaster*> mBroadcasters;
    bool mListening = true;
};

class YBroadcaster {
public:
    YBroadcaster() = default;
    YBroadcaster(const YBroadcaster&) = delete;
    YBroadcaster& operator=(const YBroadcaster&) = delete;
    virtual ~YBroadcaster();

    virtual bool AddListener(YListener* listener);
    virtual bool RemoveListener(YListener* listener);
    virtual bool HasListener(const YListener* listener) const;
    virtual void SetBroadcasting(bool broadcasting) { mBroadcasting = broadcasting; }
    virtual bool IsBroadcasting() const { return mBroadcasting; }
    // Both walk a copy of the list and skip listeners removed meanwhile, so a
    // listener may add or remove listeners while it is being told.
    virtual void BroadcastValueChanged(long tag, float value);
    virtual void BroadcastMessage(long message, void* data);

private:
    std::vector<YListener*> mListeners;
    bool mBroadcasting = true;
};

// Switches broadcasting for a block and restores the previous state.
class YBroadcastingStateSt {
public:
    explicit YBroadcastingStateSt(YBroadcaster* broadcaster);
    YBroadcastingStateSt(YBroadcaster* broadcaster, bool broadcasting);
    YBroadcastingStateSt(const YBroadcastingStateSt&) = delete;
    YBroadcastingStateSt& operator=(const YBroadcastingStateSt&) = delete;
    virtual ~YBroadcastingStateSt();

private:
    YBroadcaster* mBroadcaster;
    bool mSaved;
};

class YListeningStateSt {
public:
    explicit YListeningStateSt(YListener* listener);
    YListeningStateSt(YListener* listener, bool listening);
    YListeningStateSt(const YListeningStateSt&) = delete;
    YListeningStateSt& operator=(const YListeningStateSt&) = delete;
    virtual ~YListeningStateSt();

private:
    YListener* mListener;
    bool mSaved;
};
