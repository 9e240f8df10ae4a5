// YM7QParameterStorage: the framework's parameter storage bound to the
// interface's parameter memory (IZQMemAPI) on one channel.
//
// Each effect derives its storage from it (the channel strip, the reverb).
// It maps effect parameter indices to device parameter ids, keeps range,
// default and value of every mapped parameter in step with the device,
// registers the owner's parameter and meter observers, converts values to
// and from text through the device and holds the effect's meter parameters.
//
// Device ids 0..143 address the parameter memory; an index-list entry may
// carry a larger id (the channel strip's overall bypass, 145), which maps to
// its effect index but never reaches the memory.
//
// Threads: every operation runs on the host's main thread. Observer
// callbacks arrive on the memory's receive and meter threads and go to the
// observers, never through this object. No lock: registration brackets
// every change of memory or channel, so no observer stays registered with a
// memory the storage no longer holds.
#pragma once

#include "framework/model/YParameterStorage.h"

#include "MemAPI.h"
#include "ModelService.h"

#include <cstdint>
#include <atomic>
#include <vector>

class YPluginCore;

// One entry of an effect's device map; a table ends with index -2.
struct QRP_M7QIndexInfo {
    long index;
    uint16_t id;
};

// One entry of an effect's device picture map; a table ends with id 0 or a
// null name.
struct QRP_M7QBitmapInfo {
    long id;
    const char* name;
};

enum : uint16_t {
    kM7Q_NoDeviceId = 0xFFFF,
    kM7Q_DeviceIdLimit = 144,   // ids below this address the memory
    kM7Q_BypassDeviceId = 145,  // "On"/"Off" text, never sent
};
enum { kM7Q_NoEffectIndex = -2 };

class YM7QParameterStorage : public YParameterStorageBase {
public:
    YM7QParameterStorage();
    ~YM7QParameterStorage() override;

    // Replaced so that texts come from the device while one is bound.
    void YLibToDisplay(long index, float value, char* text, long length) const override;
    bool DisplayToYLib(long index, const char* text, float& value) const override;

    virtual long GetType() const = 0;
    virtual int32_t GetMode() const;
    virtual void SetMode(int32_t mode);
    virtual IZQMemAPI* GetMemAPI() const;
    virtual IZQMemAPI* GetTempMemAPI() const;
    virtual uint16_t GetCh() const;
    virtual bool GetAvailable() const;
    virtual void SetMemAPI(IZQMemAPI* api, uint16_t channel, bool flag);
    virtual void SetTempMemAPI(IZQMemAPI* api);
    virtual void SetAvailable(bool available);
    // Nothing here; derived storages copy their items.
    virtual void CopyMemAPI(IZQMemAPI* from, uint16_t fromChannel, IZQMemAPI* to, uint16_t toChannel, bool flag);
    virtual void AddMemObserver(IMemObserver* observer);
    virtual void RemoveMemObserver(IMemObserver* observer);
    // The observers added (no references added).
    std::vector<IMemObserver*> GetMemObservers() const { return memObservers; }
    // Device items besides the parameters that the observers hear (on the
    // storage's channel), such as an effect's type item.
    virtual void SetWatchedItems(const std::vector<uint16_t>& ids);
    const std::vector<uint16_t>& GetWatchedItems() const { return watchedItems; }
    virtual void AddMeterObserver(IMeterObserver* observer);
    virtual void RemoveMeterObserver(IMeterObserver* observer);
    // Not owned. A core given here receives every mapped value at once.
    virtual void SetPluginCore(YPluginCore* core);
    virtual void SetIndexInfoList(const QRP_M7QIndexInfo* list);
    virtual void SetBitmapInfoList(const QRP_M7QBitmapInfo* list);
    virtual void UpdateAllM7QParameterInfo();
    virtual void UpdateM7QParameterInfo(uint16_t id);
    virtual void RegisterMemAPI();
    virtual void UnregisterMemAPI();
    virtual void RegisterAllMemObserver();
    virtual void UnregisterAllMemObserver();
    virtual void RegisterMemObserver(IZQMemAPI* api, uint16_t channel, IMemObserver* observer);
    virtual void UnregisterMemObserver(IZQMemAPI* api, uint16_t channel, IMemObserver* observer);
    virtual void RegisterAllMeterObserver();
    virtual void UnregisterAllMeterObserver();
    virtual void SaveMemAPIState();
    virtual bool CheckMemAPIState();
    virtual long M7QIndexToQRPIndex(uint16_t id) const;
    virtual uint16_t QRPIndexToM7QIndex(long index) const;
    virtual const char* QRPResourceIDToM7QPixmapName(long id) const;
    virtual double MemApiValueToRealValue(long index);
    virtual double MemApiValueToRealValue(long index, long value);
    virtual void CreateMeter(const QRP_ParameterDefine* defines, long count);
    virtual const ParameterList& ConstGetMeterParameterList() const;
    virtual void MeterNormalizedToDisplay(long index, float value, char* text, long length) const;
    virtual void MeterYLibToDisplay(long index, float value, char* text, long length) const;
    virtual float MeterNormalizedToYLib(long index, float value) const;
    virtual float MeterYLibToNormalized(long index, float value) const;
    // 0xFFFF here; effects answer their meter map.
    virtual uint16_t MeterQRPIndexToM7QIndex(long meter) const;
    virtual void SetPrmToMemAPI(uint16_t id, uint32_t value);
    // The service could not bind the plug-in to the device yet (another
    // program holds it, or none is there): what is written to the temporary
    // memory until it does is the user's, and goes to the device when it is
    // bound (SetMemAPI), instead of the device's values coming back over it.
    void WaitForDevice() { waiting = true; }
    // Records a write to the bound memory (see WaitForDevice).
    void NoteWrite();
    // The same, sent even when the memory holds the value: the memory may
    // still have an older write of the item on its way to the device.
    void SendPrmToMemAPI(uint16_t id, uint32_t value);
    virtual uint32_t GetPrmFromMemAPI(uint16_t id);
    virtual uint32_t GetPrmDefFromMemAPI(uint16_t id);
    // First entry of the index list (indexInfoCount entries, no end mark);
    // null when empty.
    virtual const QRP_M7QIndexInfo* indexInfoList() const;
    size_t indexInfoCount() const { return indexList.size(); }
    // 16-bit text -> ASCII of at most size - 1 characters, terminated. The
    // one-character text U+221E (infinity) gives "INF"; other non-ASCII
    // characters become '?'. A null text gives "".
    virtual void WideStrToAsciiStr(const uint16_t* text, char* out, long size) const;
    virtual void StartMeter();

    // A plain decimal number at the start of text (sign, digits, point,
    // digits; no exponent, "inf" or "nan"); rest points after it. False
    // when no digit was found.
    static bool ParseDecimal(const char* text, double& value, const char** rest);

protected:
    // The model service of the current memory, one reference for the
    // caller; null without a memory.
    IModelService* QueryModelService() const;
    bool Addressable(uint16_t id) const { return memAPI && id < kM7Q_DeviceIdLimit; }
    // The device's text of value for the parameter at index, made ASCII in
    // text (size bytes with the closing zero, see WideStrToAsciiStr); false,
    // text untouched, without a memory, a device id or a text.
    bool GetDeviceValueText(long index, long value, char* text, long size) const;

    int32_t mode;
    IZQMemAPI* memAPI;
    IZQMemAPI* tempMemAPI;
    std::vector<IMemObserver*> memObservers;
    std::vector<uint16_t> watchedItems;  // none of them a parameter's id
    std::vector<IMeterObserver*> meterObservers;
    YPluginCore* pluginCore;
    uint16_t channel;
    bool available;
    ParameterList meterParameterList;
    std::vector<QRP_M7QIndexInfo> indexList;
    std::vector<QRP_M7QBitmapInfo> bitmapList;
    // Waiting for the device, and written meanwhile (see WaitForDevice).
    std::atomic<bool> waiting{false};
    std::atomic<bool> heldBack{false};

private:
    // call(id, channel, observer) on api for every device id of the index
    // list that the memory holds, then for every watched item.
    void callForObservedItems(IZQMemAPI* api, uint16_t channel, IMemObserver* observer,
                              HRESULT (IZQMemAPI::*call)(uint16_t, uint16_t, IMemObserver*)) const;
    // call(observer) on the memory's model service for every meter observer.
    void callForMeterObservers(HRESULT (IModelService::*call)(IMeterObserver*)) const;

    YM7QParameterStorage(const YM7QParameterStorage&) = delete;
    YM7QParameterStorage& operator=(const YM7QParameterStorage&) = delete;
};

// A normalized value from outside (a state, a preset, a chunk) as a
// parameter can hold it: NaN and infinities give the parameter's default,
// anything else is clamped to 0..1.
float SaneNormalized(const YParameterStorageBase& storage, long index, float value);
