// IZQMemAPI: the parameter memory's interface, the one way every other
// deliverable reads and changes the interface's parameters.
//
// Binary contract: slot order, ids, records and result codes are fixed.
// Add new things only at the end; never reorder or rename.
#pragma once

#include "CrossPlatformCOM.h"
#include "MemAPITypes.h"

#include <cstddef>
#include <cstdint>

// Library plug-in type id; equal to IID_IZQMemAPI.
inline const Y_GUID kMemAPIPlugInTypeID = Y_GUID::parse("1F12DB7C-61F4-497B-9FB6-9ADCD452AF92");
// Factory of MemAPI_ZQ640.bundle, bound to the exported MyFactoryFunction.
inline const Y_GUID kMemAPIFactoryID = Y_GUID::parse("CCA20971-AE02-4D57-B3C4-38B538F638C6");

inline const Y_GUID IID_IZQMemAPI = Y_GUID::parse("1F12DB7C-61F4-497B-9FB6-9ADCD452AF92");
inline const Y_GUID IID_IMemObserver = Y_GUID::parse("9E0E4F0A-22A5-4829-A00F-5C777A275A15");

// Parameter ids 0..143 index the item table; channel 0xFFFF means every
// channel where an operation allows it.
constexpr uint16_t kMemPrmCount = 144;
constexpr uint16_t kMemAllChannels = 0xFFFF;

// Write flags of SetPrm and friends.
enum : uint16_t {
    kMemFlagClip = 0x0001,      // always added by the interface
    kMemFlagRelative = 0x0002,
    kMemFlagForce = 0x0004,     // store and notify even when unchanged
};

// Observer of one (parameter id, channel). Observers are owned by whoever
// registered them; the memory frees `text` after the call, so copy it.
class IMemObserver : public IUnknown {
public:
    // [thread that changed the value, interface lock held] Return quickly;
    // never wait for another thread that uses the interface. Result ignored.
    virtual HRESULT Update(uint16_t prmId, uint16_t channel, uint32_t value, const uint16_t* text) = 0;
};

class IZQMemAPI : public IUnknown {
public:
    // One setting of a batch (SetPrms).
    struct PRM {
        uint16_t prmId;
        uint16_t channel;
        uint32_t value;
        uint16_t index;
        uint16_t flags;
    };

    // SetSceneData: what to tell the device besides recalling into memory.
    enum SEND : int32_t {
        SEND_NONE = 0,   // recall into memory only
        SEND_STORE = 1,  // send the scene and store it in the device
        SEND_ONLY = 2,   // any other value: send without storing
    };

    // GetCustomSceneData: accepted and not used; there is one custom scene.
    enum CUSTOM_SCENE_TYPE : int32_t {
        CUSTOM_SCENE_CHANNEL_STRIP = 0,
    };

    // Slots 0-2: QueryInterface (IUnknown, IZQMemAPI, and IModelService once
    // created), AddRef, Release.

    /* 3 */ virtual HRESULT Create() = 0;
    /* 4 */ virtual HRESULT GetPrm(uint16_t prmId, uint16_t channel, uint32_t* value, uint16_t index) = 0;
    /* 5 */ virtual HRESULT SetPrm(uint16_t prmId, uint16_t channel, uint32_t value, uint16_t index,
                                   uint16_t flags, bool send) = 0;
    /* 6 */ virtual HRESULT GetPrmMinMax(uint16_t prmId, uint32_t* min, uint32_t* max, bool* isSigned) = 0;
    /* 7 */ virtual HRESULT GetPrmDef(uint16_t prmId, uint32_t* def, bool* isSigned, uint16_t channel) = 0;
    // *text: malloc'ed zero-terminated UTF-16, freed by the caller with free().
    /* 8 */ virtual HRESULT GetStringFromValue(uint16_t prmId, uint16_t channel, uint32_t value,
                                               uint16_t** text) = 0;
    /* 9 */ virtual HRESULT GetValueFromString(uint16_t prmId, uint16_t channel, const uint16_t* text,
                                               uint32_t* value) = 0;
    // *data: malloc'ed, freed by the caller with free().
    /* 10 */ virtual HRESULT GetSceneData(uint8_t** data, uint32_t* size, bool reduced) = 0;
    /* 11 */ virtual HRESULT SetSceneData(const uint8_t* data, uint32_t size, SEND mode) = 0;
    /* 12 */ virtual HRESULT GetMorphData(uint8_t** data, uint32_t* size) = 0;
    /* 13 */ virtual HRESULT SetMorphData(const uint8_t* data, uint32_t size, bool flag) = 0;  // E_NOTIMPL
    /* 14 */ virtual HRESULT RegisterObserver(uint16_t prmId, uint16_t channel, IMemObserver* observer) = 0;
    /* 15 */ virtual HRESULT UnregisterObserver(uint16_t prmId, uint16_t channel, IMemObserver* observer) = 0;
    // Yes-or-no operations answer 0 for yes, 1 for no.
    /* 16 */ virtual HRESULT IsDirty() = 0;
    /* 17 */ virtual HRESULT SetMorphData(const T_SMD_PRMINFO* list) = 0;
    /* 18 */ virtual HRESULT IsMorphParamChanged(uint16_t strip) = 0;
    // OpenPort: negative when no port opened; kUsbPortBusy (UsbBulk.h) when
    // another program holds the device's port.
    /* 19 */ virtual HRESULT OpenPort() = 0;
    /* 20 */ virtual HRESULT ClosePort() = 0;
    /* 21 */ virtual HRESULT IsOpenPort() = 0;
    /* 22 */ virtual HRESULT ClearDirty() = 0;
    /* 23 */ virtual HRESULT SetAllData(const uint8_t* data, uint32_t size) = 0;
    /* 24 */ virtual HRESULT SetPrmAllCh(uint16_t prmId, uint32_t value, bool send) = 0;
    /* 25 */ virtual HRESULT SetPrmAllBus(uint16_t prmId, uint16_t channel, uint32_t value, bool send) = 0;
    /* 26 */ virtual HRESULT GetCustomSceneData(uint8_t** data, uint32_t* size, CUSTOM_SCENE_TYPE type) = 0;
    /* 27 */ virtual HRESULT GetCachePrm(uint16_t prmId, uint16_t channel, uint32_t* value, uint16_t index) = 0;
    /* 28 */ virtual HRESULT SetPrms(const PRM* list, uint16_t count) = 0;
    /* 29 */ virtual HRESULT SetPrmSync(uint16_t prmId, uint16_t channel, uint32_t value, uint16_t index,
                                        uint16_t flags) = 0;
    /* 30 */ virtual HRESULT SetFxPatch(SMD_FX_TYPE_CATEGORY type, uint16_t channel,
                                        SMD_FX_INSERT_POINT_CATEGORY point) = 0;
    /* 31 */ virtual HRESULT ResetFxPatch(SMD_FX_TYPE_CATEGORY type, uint16_t channel) = 0;
    /* 32 */ virtual HRESULT ChkFxPatch(SMD_FX_TYPE_CATEGORY type, uint16_t channel) = 0;

    // After every other slot (two entries: complete and deleting).
    virtual ~IZQMemAPI() {}
};

static_assert(sizeof(IZQMemAPI::PRM) == 12, "PRM layout");
static_assert(offsetof(IZQMemAPI::PRM, prmId) == 0 && offsetof(IZQMemAPI::PRM, channel) == 2 &&
                  offsetof(IZQMemAPI::PRM, value) == 4 && offsetof(IZQMemAPI::PRM, index) == 8 &&
                  offsetof(IZQMemAPI::PRM, flags) == 10,
              "PRM offsets");
static_assert(sizeof(IZQMemAPI::SEND) == 4 && sizeof(IZQMemAPI::CUSTOM_SCENE_TYPE) == 4,
              "enums travel as 32-bit ints");
