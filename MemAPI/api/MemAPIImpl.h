// MemAPI: the parameter-memory object behind IZQMemAPI. Owns the current
// and cache memories, the observer registry and the model service, which
// is aggregated into it and answers IModelService.
//
// Threads: any thread may call it (the clients' threads, the library's
// receive thread for the device's changes). One recursive interface lock
// serialises every operation that touches the memories or the observers;
// observers run on the calling thread with it held. Reference counts, the
// port-open and dirty flags, OpenPort and ClosePort take no lock.
#pragma once

#include "ComponentObject.h"
#include "MemAPI.h"
#include "ModelLink.h"
#include "ModelServiceImpl.h"
#include "MyLock.h"
#include "ObserverRegistry.h"
#include "ParamMemory.h"

#include <atomic>
#include <memory>
#include <vector>

struct T_FILE_ITEM;

class MemAPI : public ComponentObject<IZQMemAPI>, public DumpRequestWatch {
public:
    // outer: null in this system; register: count the instance with the
    // plug-in service under factoryId. Memories and model service wait for
    // Create, which makes the service with makeLink (an empty maker leaves
    // the memory without one).
    MemAPI(IUnknown* outer, const Y_GUID& factoryId, bool registerFactory,
           ModelLinkMaker makeLink = &makeModelServiceLink);

    HRESULT Create() override;
    HRESULT GetPrm(uint16_t prmId, uint16_t channel, uint32_t* value, uint16_t index) override;
    HRESULT SetPrm(uint16_t prmId, uint16_t channel, uint32_t value, uint16_t index, uint16_t flags,
                   bool send) override;
    HRESULT GetPrmMinMax(uint16_t prmId, uint32_t* min, uint32_t* max, bool* isSigned) override;
    HRESULT GetPrmDef(uint16_t prmId, uint32_t* def, bool* isSigned, uint16_t channel) override;
    HRESULT GetStringFromValue(uint16_t prmId, uint16_t channel, uint32_t value, uint16_t** text) override;
    HRESULT GetValueFromString(uint16_t prmId, uint16_t channel, const uint16_t* text, uint32_t* value) override;
    HRESULT GetSceneData(uint8_t** data, uint32_t* size, bool reduced) override;
    HRESULT SetSceneData(const uint8_t* data, uint32_t size, SEND mode) override;
    HRESULT GetMorphData(uint8_t** data, uint32_t* size) override;
    HRESULT SetMorphData(const uint8_t* data, uint32_t size, bool flag) override;
    HRESULT RegisterObserver(uint16_t prmId, uint16_t channel, IMemObserver* observer) override;
    HRESULT UnregisterObserver(uint16_t prmId, uint16_t channel, IMemObserver* observer) override;
    HRESULT IsDirty() override;
    HRESULT SetMorphData(const T_SMD_PRMINFO* list) override;
    HRESULT IsMorphParamChanged(uint16_t strip) override;
    HRESULT OpenPort() override;
    HRESULT ClosePort() override;
    HRESULT IsOpenPort() override;
    HRESULT ClearDirty() override;
    HRESULT SetAllData(const uint8_t* data, uint32_t size) override;
    HRESULT SetPrmAllCh(uint16_t prmId, uint32_t value, bool send) override;
    HRESULT SetPrmAllBus(uint16_t prmId, uint16_t channel, uint32_t value, bool send) override;
    HRESULT GetCustomSceneData(uint8_t** data, uint32_t* size, CUSTOM_SCENE_TYPE type) override;
    HRESULT GetCachePrm(uint16_t prmId, uint16_t channel, uint32_t* value, uint16_t index) override;
    HRESULT SetPrms(const PRM* list, uint16_t count) override;
    HRESULT SetPrmSync(uint16_t prmId, uint16_t channel, uint32_t value, uint16_t index, uint16_t flags) override;
    HRESULT SetFxPatch(SMD_FX_TYPE_CATEGORY type, uint16_t channel, SMD_FX_INSERT_POINT_CATEGORY point) override;
    HRESULT ResetFxPatch(SMD_FX_TYPE_CATEGORY type, uint16_t channel) override;
    HRESULT ChkFxPatch(SMD_FX_TYPE_CATEGORY type, uint16_t channel) override;

protected:
    ~MemAPI() override;
    // Last Release: the model service goes first (it joins the receive
    // thread, which may be waiting for the interface lock), then the rest.
    void Destroy() override;
    // IUnknown and IZQMemAPI; any other id goes to the model service.
    HRESULT NonDelegatingQueryInterface(REFIID iid, LPVOID* out) override;

private:
    // [interface lock held] The set path of SetPrm.
    HRESULT setPrmLocked(uint16_t prmId, uint16_t channel, uint32_t value, uint16_t index, uint16_t flags,
                         bool send);
    // [interface lock held] Queues command 0 for one value.
    void queueSetPrm(uint16_t prmId, uint16_t channel, uint32_t value, uint16_t flags);
    // [interface lock held] Takes the change marks of the current memory and
    // notifies every changed (id, channel); true when anything had changed.
    bool collectChanges();
    // [interface lock held] Tells the observers of (id, channel) its value.
    void notifyPrm(uint16_t prmId, uint16_t channel);
    // [interface lock held] Sets the dirty flag when something changed and
    // never clears it: a bulk write that changed nothing keeps unsaved
    // changes.
    void markDirtyIf(bool changed)
    {
        if (changed)
            dirty_ = true;
    }
    // [interface lock held] A data image of a list of the current memory,
    // malloc'ed for the caller.
    HRESULT makeImage(const T_FILE_ITEM* list, const char* dataName, uint8_t** data, uint32_t* size);
    // Locks, checks and makes an image of a list (GetSceneData and friends).
    HRESULT getImage(const T_FILE_ITEM* list, const char* dataName, uint8_t** data, uint32_t* size);
    // Locks, checks, sends a scene as the mode says and recalls the image;
    // `answer` as for recallImage.
    HRESULT setImage(const uint8_t* data, uint32_t size, const char* dataName, SEND mode, bool answer);
    // [interface lock held] Recalls an image into the current memory,
    // notifies and clears the dirty flag.
    // `answer`: the image is a dump from the device, written again with the
    // writes sent since it was asked for before anyone is notified.
    HRESULT recallImage(const uint8_t* data, uint32_t size, const char* dataName, bool answer = false);
    // [interface lock held] Display text of a value, malloc'ed.
    HRESULT valueText(uint16_t prmId, uint32_t value, uint16_t** text);
    // [interface lock held] The reverb type and room size the reverb-time
    // texts depend on.
    void reverbShape(uint32_t* type, uint32_t* roomSize);

    ModelLink* link() const { return link_.load(std::memory_order_acquire); }

    ModelLinkMaker makeLink_;
    std::atomic<ModelLink*> link_{nullptr};
    std::unique_ptr<ParamMemory> current_;
    std::unique_ptr<ParamMemory> cache_;
    ObserverRegistry observers_;
    MyLock lock_;
    std::atomic<bool> dirty_{false};
    std::atomic<bool> portOpen_{false};

    // Writes sent while a dump is asked for. The device builds the dump
    // when it takes the request, so the dump holds the values from before
    // any write queued after it; each such write is kept (the newest per
    // item) and written again, unsent, when the dumps asked for before it
    // land. A strip assigned or removed is done again on the dump, as the
    // device did it on what the dump holds; an image sent is recalled again.
    struct SentWrite {
        enum Kind : uint8_t { kPrm, kFxAssign, kFxReset, kImage };
        Kind kind;
        uint16_t prmId;
        uint16_t channel;
        uint16_t element;
        uint16_t flags;   // only the force flag
        uint32_t value;   // as the memory held it after the write; a strip: its type
        uint32_t asked;   // dumps asked for when it was sent
        bool post = false;                // a strip assigned after the fader
        std::vector<uint8_t> image = {};  // an image, under its data name
        const char* dataName = nullptr;
    };
    void dumpRequested() override;
    void dumpRequestFailed() override;
    void dumpRequestsDropped() override;
    HRESULT recallDeviceDump(const uint8_t* data, uint32_t size, bool all) override;
    // [interface lock held] Keeps a write that has just been sent and
    // stored, when a dump is on its way.
    void noteSentWrite(uint16_t prmId, uint16_t channel, uint16_t element, uint16_t flags);
    // [interface lock held] The same for a strip assigned or removed.
    void noteSentFxPatch(SentWrite::Kind kind, SMD_FX_TYPE_CATEGORY type, uint16_t channel, bool post);
    // [interface lock held] The same for an image sent to the device.
    void noteSentImage(const uint8_t* data, uint32_t size, const char* dataName);
    // [interface lock held] A dump from the device was recalled.
    void reapplySentWrites();
    // [interface lock held] Forgets open requests once they were dropped.
    void takeDroppedRequests();
    std::vector<SentWrite> sentWrites_;
    uint32_t dumpsAsked_ = 0;   // [interface lock]
    uint32_t dumpsLanded_ = 0;  // [interface lock]
    std::atomic<bool> dumpsDropped_{false};
};
