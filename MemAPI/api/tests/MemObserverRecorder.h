// An IMemObserver that records what it is told, counts its references and
// can act from inside Update (to call back into the interface).
#pragma once

#include "MemAPI.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

inline std::u16string u16(const uint16_t* text)
{
    std::u16string s;
    for (; text && *text; ++text)
        s.push_back(static_cast<char16_t>(*text));
    return s;
}

inline std::vector<uint16_t> wide(const std::u16string& s)
{
    std::vector<uint16_t> w(s.begin(), s.end());
    w.push_back(0);
    return w;
}

class MemObserverRecorder : public IMemObserver {
public:
    struct Call {
        uint16_t prmId;
        uint16_t channel;
        uint32_t value;
        std::u16string text;
        bool hadText;
        std::thread::id thread;
    };

    HRESULT QueryInterface(REFIID iid, LPVOID* out) override
    {
        const Y_GUID id(iid);
        if (id == IID_IUnknown || id == IID_IMemObserver) {
            *out = this;
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    // The test owns the first reference; the object is never deleted by
    // its count (it lives on the test's stack).
    ULONG Release() override { return --refs_; }
    int refs() const { return refs_; }

    HRESULT Update(uint16_t prmId, uint16_t channel, uint32_t value, const uint16_t* text) override
    {
        {
            std::lock_guard<std::mutex> g(m_);
            calls_.push_back({prmId, channel, value, u16(text), text != nullptr, std::this_thread::get_id()});
        }
        if (onUpdate)
            onUpdate(prmId, channel, value);
        return S_OK;
    }

    std::vector<Call> calls() const
    {
        std::lock_guard<std::mutex> g(m_);
        return calls_;
    }
    size_t count() const
    {
        std::lock_guard<std::mutex> g(m_);
        return calls_.size();
    }
    void clear()
    {
        std::lock_guard<std::mutex> g(m_);
        calls_.clear();
    }

    std::function<void(uint16_t, uint16_t, uint32_t)> onUpdate;

private:
    std::atomic<int> refs_{1};
    mutable std::mutex m_;
    std::vector<Call> calls_;
};
