// The editor libraries' side of the device-bound parameter storage
// (module/YM7QParameterStorage.h is the plug-ins' side, and the base of
// every effect's storage): HmxDeviceStorage is a layer over an effect's
// storage that knows which device parameter each effect parameter stands
// for and where the editor's images lie among the library's Qt resources,
// takes ranges, defaults and values from the parameter memory; texts take
// the plug-ins' path (the device's text, then the effect's own additions),
// so that an editor reads the same in the mixer and in a plug-in host.
// HmxStorageAccess is what the editor host uses of it.
// Unlike the plug-ins' storage it registers nothing and keeps no temporary
// memory: the editor host does the registering.
#pragma once

#include "module/YM7QParameterStorage.h"

#include "MemAPI.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// One image of an editor: the name the editor asks for and its resource
// path. A list ends with a null name or path.
struct QRP_M7QPixmapInfo {
    const char* name;
    const char* path;
};

// What the editor host needs of the storage, whatever effect it belongs to.
// [main thread] all methods; the lists change only while the editor is
// built, before any observer is registered.
class HmxStorageAccess {
public:
    virtual ~HmxStorageAccess() = default;
    virtual IZQMemAPI* GetMemAPI() const = 0;
    // One reference is held while bound.
    virtual void SetMemAPI(IZQMemAPI* api) = 0;
    virtual uint16_t GetCh() const = 0;
    virtual void SetCh(int ch) = 0;
    virtual int GetStereo() const = 0;
    virtual void SetStereo(int stereo) = 0;
    virtual void SetBitmapInfoList(const QRP_M7QPixmapInfo* list) = 0;
    virtual void UpdateM7QParameterInfo(int address) = 0;
    // -2 when the address is not a parameter of this effect.
    virtual int M7QIndexToQRPIndex(int address) const = 0;
    // The device address; -1 when the parameter has none (it stays local).
    // (The storage's QRPIndexToM7QIndex answers 0xFFFF for none.)
    virtual int QRPIndexToM7QAddress(long index) const = 0;
    // Null when the name is not in the list.
    virtual const char* QRPResourceNameToM7QPixmapName(const char* name) const = 0;
    virtual YParameterStorageBase* Storage() = 0;
};

// Base: the effect's own storage class (the channel strip's or the reverb's).
template <class Base>
// [main thread] all methods.
class HmxDeviceStorage : public Base, public HmxStorageAccess {
public:
    template <class... Args>
    explicit HmxDeviceStorage(const QRP_M7QIndexInfo* indexList, Args&&... args)
        : Base(std::forward<Args>(args)...)
    {
        Base::SetIndexInfoList(indexList);
    }

    IZQMemAPI* GetMemAPI() const override { return this->memAPI; }
    void SetMemAPI(IZQMemAPI* api) override
    {
        if (api == this->memAPI)
            return;
        if (api)
            api->AddRef();
        IZQMemAPI* old = this->memAPI;
        this->memAPI = api;
        if (old)
            old->Release();
    }
    // The plug-ins' binding call: only stores, as above.
    void SetMemAPI(IZQMemAPI* api, uint16_t ch, bool) override
    {
        SetMemAPI(api);
        SetCh(ch);
    }
    uint16_t GetCh() const override { return this->channel; }
    void SetCh(int ch) override { this->channel = static_cast<uint16_t>(ch); }
    int GetStereo() const override { return mStereo; }
    void SetStereo(int stereo) override { mStereo = stereo; }
    bool GetAvailable() const override { return true; }

    void SetBitmapInfoList(const QRP_M7QPixmapInfo* list) override
    {
        mPixmaps.clear();
        for (; list && list->name && list->path; ++list)
            mPixmaps.push_back(*list);
    }
    const char* QRPResourceNameToM7QPixmapName(const char* name) const override
    {
        for (const QRP_M7QPixmapInfo& p : mPixmaps) {
            if (name && std::strcmp(p.name, name) == 0)
                return p.path;
        }
        return nullptr;
    }

    int M7QIndexToQRPIndex(int address) const override
    {
        if (address < 0 || address >= 0xFFFF)
            return kM7Q_NoEffectIndex;
        return int(Base::M7QIndexToQRPIndex(uint16_t(address)));
    }
    int QRPIndexToM7QAddress(long index) const override
    {
        const uint16_t id = Base::QRPIndexToM7QIndex(index);
        return id == kM7Q_NoDeviceId ? -1 : int(id);
    }

    void UpdateM7QParameterInfo(int address) override
    {
        IZQMemAPI* mem = this->memAPI;
        if (!mem)
            return;
        const int index = M7QIndexToQRPIndex(address);
        if (index < 0 || index >= this->GetNumParameters())
            return;
        const uint16_t id = uint16_t(address);
        uint32_t value = 0, minimum = 0, maximum = 0, def = 0;
        bool isSigned = false;
        mem->GetPrm(id, this->channel, &value, 0);
        mem->GetPrmMinMax(id, &minimum, &maximum, &isSigned);
        mem->GetPrmDef(id, &def, &isSigned, this->channel);
        // One step per device value. Signed items hold negative numbers as
        // their 32-bit patterns.
        const auto real = [isSigned](uint32_t v) { return isSigned ? float(int32_t(v)) : float(v); };
        const double span = double(real(maximum)) - double(real(minimum));
        this->SetYLibMinValue(index, real(minimum));
        this->SetYLibMaxValue(index, real(maximum));
        this->SetResolution(index, float(1.0 / (span + 1.0)));
        this->SetYLibDefaultValue(index, real(def));
        this->SetYLibValue(index, real(value));
    }
    void UpdateM7QParameterInfo(uint16_t id) override { UpdateM7QParameterInfo(int(id)); }

    // The effect's own text rule (the device's text while a memory is bound,
    // and what the effect adds to it, such as the reverb's units), for the
    // value as the memory holds it: device values are never negative.
    void YLibToDisplay(long index, float value, char* text, long length) const override
    {
        Base::YLibToDisplay(index, this->memAPI && !(value > 0) ? 0.0f : value, text, length);
    }

    // Nothing of this happens in the editor libraries: the host registers.
    void UpdateAllM7QParameterInfo() override {}
    void RegisterMemAPI() override {}
    void UnregisterMemAPI() override {}
    void RegisterMemObserver(IZQMemAPI*, uint16_t, IMemObserver*) override {}
    void UnregisterMemObserver(IZQMemAPI*, uint16_t, IMemObserver*) override {}
    void CreateMeter(const QRP_ParameterDefine*, long) override {}
    void SetTempMemAPI(IZQMemAPI*) override {}

    YParameterStorageBase* Storage() override { return this; }

private:
    int mStereo = 0;
    std::vector<QRP_M7QPixmapInfo> mPixmaps;
};
