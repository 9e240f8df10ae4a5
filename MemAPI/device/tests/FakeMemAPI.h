// A parameter memory for tests of the device path: holds real values,
// records every write and recall, and owns a model service the way the
// library's memory object does (aggregated, held through its own count).
#pragma once

#include "MemAPI.h"
#include "ModelServiceImpl.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

// Starts with one reference, the creator's, and deletes itself when the last is released, so it is
// made with new. m_ guards the values and both records, which the receive thread may write while a
// test reads; service_ has no lock and must be set before other threads use the memory.
class FakeMemAPI : public IZQMemAPI {
public:
    struct SetCall {
        uint16_t prmId, channel;
        uint32_t value;
        uint16_t index, flags;
        bool send;
    };
    struct Recall {
        bool all;  // SetAllData, else SetSceneData
        std::vector<uint8_t> data;
        int mode;
    };

    FakeMemAPI() = default;

    // Makes the aggregated model service (loads the driver plug-in).
    void createModelService() { service_ = new ModelService(this, IID_IUnknown, false); }
    // Borrowed: no reference is added. Null until createModelService.
    ModelService* service() const { return service_; }
    int refs() const { return refs_; }

    HRESULT QueryInterface(REFIID iid, LPVOID* out) override
    {
        if (!out)
            return E_POINTER;
        Y_GUID id(iid);
        if (id == IID_IUnknown || id == IID_IZQMemAPI) {
            *out = static_cast<IZQMemAPI*>(this);
            AddRef();
            return S_OK;
        }
        // The non-delegating form, since the ordinary QueryInterface of an aggregated service
        // would come back to this method and never end.
        if (service_)
            return service_->NonDelegatingQueryInterface(iid, out);
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return static_cast<ULONG>(++refs_); }
    ULONG Release() override
    {
        // The count is kept in a local because no member may be read after the delete.
        int n = --refs_;
        if (n == 0)
            delete this;
        return static_cast<ULONG>(n);
    }

    HRESULT Create() override { return S_OK; }
    HRESULT GetPrm(uint16_t prmId, uint16_t channel, uint32_t* value, uint16_t index) override
    {
        std::lock_guard<std::mutex> g(m_);
        // An id out of range or a null pointer fails, while an item never set reads as 0 with
        // success.
        if (prmId >= kMemPrmCount || !value)
            return E_FAIL;
        auto it = values_.find(std::make_tuple(prmId, channel, index));
        *value = it == values_.end() ? 0 : it->second;
        return S_OK;
    }
    HRESULT SetPrm(uint16_t prmId, uint16_t channel, uint32_t value, uint16_t index, uint16_t flags,
                   bool send) override
    {
        std::lock_guard<std::mutex> g(m_);
        // Recorded before the id is checked, so a refused setting also shows up in sets() and
        // counts for waitForCalls.
        sets_.push_back({prmId, channel, value, index, flags, send});
        cv_.notify_all();
        if (prmId >= kMemPrmCount)
            return E_FAIL;
        values_[std::make_tuple(prmId, channel, index)] = value;
        return S_OK;
    }
    HRESULT SetSceneData(const uint8_t* data, uint32_t size, SEND mode) override
    {
        return recall(false, data, size, mode);
    }
    HRESULT SetAllData(const uint8_t* data, uint32_t size) override { return recall(true, data, size, 0); }
    HRESULT ClearDirty() override
    {
        // Only counted: it wakes no waiter and does not count for waitForCalls.
        ++clearDirty_;
        return S_OK;
    }

    // Returns a copy, so a test can go through it while other threads add more.
    std::vector<SetCall> sets() const
    {
        std::lock_guard<std::mutex> g(m_);
        return sets_;
    }
    std::vector<Recall> recalls() const
    {
        std::lock_guard<std::mutex> g(m_);
        return recalls_;
    }
    int clearDirtyCount() const { return clearDirty_; }
    // Waits until n writes or recalls have arrived; false on timeout.
    bool waitForCalls(size_t n, int timeoutMs = 5000) const
    {
        // n is the total since construction, not the number still to come: after three calls,
        // waiting for two more takes n = 5. The condition is tested before the first wait, so
        // calls that arrived earlier are not missed.
        std::unique_lock<std::mutex> l(m_);
        return cv_.wait_for(l, std::chrono::milliseconds(timeoutMs),
                            [&] { return sets_.size() + recalls_.size() >= n; });
    }

    // Not used by the device path.
    HRESULT GetPrmMinMax(uint16_t, uint32_t*, uint32_t*, bool*) override { return E_NOTIMPL; }
    HRESULT GetPrmDef(uint16_t, uint32_t*, bool*, uint16_t) override { return E_NOTIMPL; }
    HRESULT GetStringFromValue(uint16_t, uint16_t, uint32_t, uint16_t**) override { return E_NOTIMPL; }
    HRESULT GetValueFromString(uint16_t, uint16_t, const uint16_t*, uint32_t*) override { return E_NOTIMPL; }
    HRESULT GetSceneData(uint8_t**, uint32_t*, bool) override { return E_NOTIMPL; }
    HRESULT GetMorphData(uint8_t**, uint32_t*) override { return E_NOTIMPL; }
    HRESULT SetMorphData(const uint8_t*, uint32_t, bool) override { return E_NOTIMPL; }
    HRESULT RegisterObserver(uint16_t, uint16_t, IMemObserver*) override { return E_NOTIMPL; }
    HRESULT UnregisterObserver(uint16_t, uint16_t, IMemObserver*) override { return E_NOTIMPL; }
    HRESULT IsDirty() override { return E_NOTIMPL; }
    HRESULT SetMorphData(const T_SMD_PRMINFO*) override { return E_NOTIMPL; }
    HRESULT IsMorphParamChanged(uint16_t) override { return E_NOTIMPL; }
    HRESULT OpenPort() override { return E_NOTIMPL; }
    HRESULT ClosePort() override { return E_NOTIMPL; }
    HRESULT IsOpenPort() override { return E_NOTIMPL; }
    HRESULT SetPrmAllCh(uint16_t, uint32_t, bool) override { return E_NOTIMPL; }
    HRESULT SetPrmAllBus(uint16_t, uint16_t, uint32_t, bool) override { return E_NOTIMPL; }
    HRESULT GetCustomSceneData(uint8_t**, uint32_t*, CUSTOM_SCENE_TYPE) override { return E_NOTIMPL; }
    HRESULT GetCachePrm(uint16_t, uint16_t, uint32_t*, uint16_t) override { return E_NOTIMPL; }
    HRESULT SetPrms(const PRM*, uint16_t) override { return E_NOTIMPL; }
    HRESULT SetPrmSync(uint16_t, uint16_t, uint32_t, uint16_t, uint16_t) override { return E_NOTIMPL; }
    HRESULT SetFxPatch(SMD_FX_TYPE_CATEGORY, uint16_t, SMD_FX_INSERT_POINT_CATEGORY) override { return E_NOTIMPL; }
    HRESULT ResetFxPatch(SMD_FX_TYPE_CATEGORY, uint16_t) override { return E_NOTIMPL; }
    HRESULT ChkFxPatch(SMD_FX_TYPE_CATEGORY, uint16_t) override { return E_NOTIMPL; }

    // Uses the service's own count: an ordinary Release would be passed on to this object. The
    // members are destroyed only after this body, so a last call from the receive thread still
    // finds the lock and the lists.
    ~FakeMemAPI() override
    {
        // As the library's memory object: the model service goes first, so
        // the receive thread is joined before the memory dies.
        if (service_)
            service_->NonDelegatingRelease();
    }

private:
    // Both kinds of recall end here, all data with mode 0 for want of one. The bytes are copied,
    // so the caller's buffer may go after the call, and values_ is left alone: GetPrm still
    // returns what SetPrm stored.
    HRESULT recall(bool all, const uint8_t* data, uint32_t size, int mode)
    {
        std::lock_guard<std::mutex> g(m_);
        recalls_.push_back({all, std::vector<uint8_t>(data, data + size), mode});
        cv_.notify_all();
        return S_OK;
    }

    std::atomic<int> refs_{1};
    std::atomic<int> clearDirty_{0};
    // Released once, in the destructor, so createModelService is to be called at most once.
    ModelService* service_ = nullptr;
    mutable std::mutex m_;
    mutable std::condition_variable cv_;
    // Keyed by item, channel and index, so one item can hold separate values for two channels or
    // indexes.
    std::map<std::tuple<uint16_t, uint16_t, uint16_t>, uint32_t> values_;
    // In order of arrival and never cleared; waitForCalls relies on the sizes only growing.
    std::vector<SetCall> sets_;
    std::vector<Recall> recalls_;
};
