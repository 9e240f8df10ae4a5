// A parameter memory that forwards to a real one and records the reads,
// writes and morph lists that pass; chosen reads can be made to fail and
// the port state can be answered for the real one.
#pragma once

#include "MemAPI.h"

#include <set>
#include <vector>

// Stands between a storage and a real parameter memory so that a test can see the traffic. Calls
// pass on to the inner memory; GetPrm, GetCachePrm and SetPrm are logged first, in order of
// arrival, and a morph list is copied on its way through. A test steers it by filling failingReads
// or setting portOpen before the calls it wants to influence, and clears the log between phases.
// The inner memory is borrowed and must outlive this object.
class RecordingMemAPI : public IZQMemAPI {
public:
    // Reads carry value 0, since they are logged before the memory has answered.
    struct Call {
        char kind;  // 'g' GetPrm, 'c' GetCachePrm, 's' SetPrm
        uint16_t id, channel, index;
        uint32_t value;
    };

    explicit RecordingMemAPI(IZQMemAPI* inner) : inner(inner) {}

    std::vector<Call> calls;
    // Holds the list of the latest call; an earlier one is dropped.
    std::vector<T_SMD_PRMINFO> lastMorphList;
    // Applies to direct and cached reads alike, for any channel and index of the id.
    std::set<uint16_t> failingReads;
    int portOpen = -1;  // -1: ask the real memory; 0 open; 1 closed

    // The interface comes from the inner memory, so calls made through the returned pointer bypass
    // the log.
    HRESULT QueryInterface(REFIID iid, LPVOID* out) override { return inner->QueryInterface(iid, out); }
    ULONG AddRef() override { return ULONG(++refs); }
    // Tests keep this object as a local, so reaching 0 deletes nothing. The count is its own and
    // leaves the inner memory's alone.
    ULONG Release() override { return ULONG(--refs); }
    HRESULT Create() override { return inner->Create(); }
    HRESULT GetPrm(uint16_t id, uint16_t ch, uint32_t* v, uint16_t index) override
    {
        // Logged ahead of the failure check, so a read made to fail still shows up, while *v stays
        // as the caller had it.
        calls.push_back({'g', id, ch, index, 0});
        if (failingReads.count(id))
            return E_FAIL;
        return inner->GetPrm(id, ch, v, index);
    }
    HRESULT SetPrm(uint16_t id, uint16_t ch, uint32_t v, uint16_t index, uint16_t flags, bool send) override
    {
        // The write is logged whether or not the inner memory then accepts it.
        calls.push_back({'s', id, ch, index, v});
        return inner->SetPrm(id, ch, v, index, flags, send);
    }
    HRESULT GetPrmMinMax(uint16_t id, uint32_t* a, uint32_t* b, bool* s) override { return inner->GetPrmMinMax(id, a, b, s); }
    HRESULT GetPrmDef(uint16_t id, uint32_t* d, bool* s, uint16_t ch) override { return inner->GetPrmDef(id, d, s, ch); }
    HRESULT GetStringFromValue(uint16_t id, uint16_t ch, uint32_t v, uint16_t** t) override
    {
        return inner->GetStringFromValue(id, ch, v, t);
    }
    HRESULT GetValueFromString(uint16_t id, uint16_t ch, const uint16_t* t, uint32_t* v) override
    {
        return inner->GetValueFromString(id, ch, t, v);
    }
    HRESULT GetSceneData(uint8_t** d, uint32_t* s, bool r) override { return inner->GetSceneData(d, s, r); }
    HRESULT SetSceneData(const uint8_t* d, uint32_t s, SEND m) override { return inner->SetSceneData(d, s, m); }
    HRESULT GetMorphData(uint8_t** d, uint32_t* s) override { return inner->GetMorphData(d, s); }
    HRESULT SetMorphData(const uint8_t* d, uint32_t s, bool f) override { return inner->SetMorphData(d, s, f); }
    HRESULT RegisterObserver(uint16_t id, uint16_t ch, IMemObserver* o) override { return inner->RegisterObserver(id, ch, o); }
    HRESULT UnregisterObserver(uint16_t id, uint16_t ch, IMemObserver* o) override
    {
        return inner->UnregisterObserver(id, ch, o);
    }
    HRESULT IsDirty() override { return inner->IsDirty(); }
    HRESULT SetMorphData(const T_SMD_PRMINFO* list) override
    {
        lastMorphList.clear();
        // The list has no length; it runs to the first id of 0xFFFF or above, which is copied too,
        // so back() is the end entry. A null list records nothing and is still passed on.
        for (const T_SMD_PRMINFO* p = list; p; ++p) {
            lastMorphList.push_back(*p);
            if (p->prmId >= 0xFFFF)
                break;
        }
        return inner->SetMorphData(list);
    }
    HRESULT IsMorphParamChanged(uint16_t strip) override { return inner->IsMorphParamChanged(strip); }
    HRESULT OpenPort() override { return inner->OpenPort(); }
    HRESULT ClosePort() override { return inner->ClosePort(); }
    // 0 and 1 are S_OK and S_FALSE. Both count as success codes, so a caller has to compare with
    // S_OK to tell open from closed.
    HRESULT IsOpenPort() override { return portOpen < 0 ? inner->IsOpenPort() : HRESULT(portOpen); }
    HRESULT ClearDirty() override { return inner->ClearDirty(); }
    HRESULT SetAllData(const uint8_t* d, uint32_t s) override { return inner->SetAllData(d, s); }
    HRESULT SetPrmAllCh(uint16_t id, uint32_t v, bool s) override { return inner->SetPrmAllCh(id, v, s); }
    HRESULT SetPrmAllBus(uint16_t id, uint16_t ch, uint32_t v, bool s) override { return inner->SetPrmAllBus(id, ch, v, s); }
    HRESULT GetCustomSceneData(uint8_t** d, uint32_t* s, CUSTOM_SCENE_TYPE t) override
    {
        return inner->GetCustomSceneData(d, s, t);
    }
    HRESULT GetCachePrm(uint16_t id, uint16_t ch, uint32_t* v, uint16_t index) override
    {
        calls.push_back({'c', id, ch, index, 0});
        if (failingReads.count(id))
            return E_FAIL;
        return inner->GetCachePrm(id, ch, v, index);
    }
    // Writes sent in bulk, in sync or to several channels are forwarded without a log entry; calls
    // shows the SetPrm path.
    HRESULT SetPrms(const PRM* l, uint16_t n) override { return inner->SetPrms(l, n); }
    HRESULT SetPrmSync(uint16_t id, uint16_t ch, uint32_t v, uint16_t index, uint16_t f) override
    {
        return inner->SetPrmSync(id, ch, v, index, f);
    }
    HRESULT SetFxPatch(SMD_FX_TYPE_CATEGORY t, uint16_t ch, SMD_FX_INSERT_POINT_CATEGORY p) override
    {
        return inner->SetFxPatch(t, ch, p);
    }
    HRESULT ResetFxPatch(SMD_FX_TYPE_CATEGORY t, uint16_t ch) override { return inner->ResetFxPatch(t, ch); }
    HRESULT ChkFxPatch(SMD_FX_TYPE_CATEGORY t, uint16_t ch) override { return inner->ChkFxPatch(t, ch); }

private:
    IZQMemAPI* inner;
    // Starts at 1 for the test that created the object.
    int refs = 1;
};
