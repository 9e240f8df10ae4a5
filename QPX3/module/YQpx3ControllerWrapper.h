// The edit controller of a framework effect. It works on the storage of the
// effect the processor announces, publishes one parameter per storage
// parameter (plus meters and MIDI controllers), turns editor changes into
// the host's edit gestures and closes gestures the editor left open 2 s
// after their last begin.
//
// Threads: host main thread only (host calls, the 20 ms timer, the editor).
#pragma once

#include "module/YQpx3PeerLink.h"

#include "sdk/component/editcontrollerex1.h"
#include "sdk/component/interfaces/imessage.h"

#include "gui/cbaseobject.h"

#include <cstdint>
#include <string>
#include <vector>

class YEffect;
class YQrpFactory;
class YM7QParameterStorage;
class YVuBuffer;
namespace QPXGUI {
class CQPXGUITimer;
}

// The editor side that the controller tells about values (the editor view).
class YQpx3DependentView {
public:
    virtual ~YQpx3DependentView() {}
    virtual void update(Ostrel::Qpx::ParamID id, Ostrel::Qpx::ParamValue value) = 0;
    virtual void SetPluginPower(bool state) = 0;
    // A device parameter change {id, channel, value, text} for the editor.
    virtual void DeviceParameterChanged(const void* record) = 0;
};

class YQpx3ControllerWrapper : public Ostrel::Qpx::EditControllerEx1,
                               public QPXGUI::CBaseObject,
                               public YQpx3PeerLink {
public:
    YQpx3ControllerWrapper();
    ~YQpx3ControllerWrapper() override;

    Ostrel::ResultCode initialize(Ostrel::FUnknown* context) override;
    Ostrel::ResultCode terminate() override;
    Ostrel::ResultCode notify(Ostrel::Qpx::IMessage* message) override;
    Ostrel::ResultCode connect(Ostrel::Qpx::IConnectionPoint* other) override;
    Ostrel::ResultCode disconnect(Ostrel::Qpx::IConnectionPoint* other) override;
    Ostrel::ResultCode setComponentState(Ostrel::IBStream* stream) override;
    Ostrel::ResultCode setState(Ostrel::IBStream*) override { return 0; }
    Ostrel::ResultCode getState(Ostrel::IBStream*) override { return 0; }
    Ostrel::ResultCode setParamNormalized(Ostrel::Qpx::ParamID id, Ostrel::Qpx::ParamValue value) override;

    Ostrel::ResultCode sendBinaryMessage(const char* id, const char* attribute, const void* data,
                                         Ostrel::uint32 size) override;
    // 0 with id = 0x20000000 + number for numbers up to 129 in a MIDI build; else 1.
    virtual Ostrel::ResultCode getMidiControllerAssignment(Ostrel::int32 bus, Ostrel::int16 channel,
                                                           Ostrel::int16 number, Ostrel::Qpx::ParamID& id);
    int32_t notify(QPXGUI::CBaseObject* sender, const char* message) override;
    virtual void addDependentView(YQpx3DependentView* view);
    virtual void removeDependentView(YQpx3DependentView* view);
    virtual void buildParameterGroupInfo(YM7QParameterStorage* storage);
    virtual void RebuildQpx3ParameterInfo(YM7QParameterStorage* storage);
    virtual void buildQpx3ParameterInfo(YM7QParameterStorage* storage);
    virtual Ostrel::ResultCode QRP_SetEffectParameter(long index, float value);
    virtual void SetEffect(YEffect* effect);
    virtual void SetParameterStorage(YM7QParameterStorage* storage);
    virtual void BeginEditMain(Ostrel::Qpx::ParamID id);
    virtual void EndEditMain(Ostrel::Qpx::ParamID id);
    virtual void EndEditMainAll();
    virtual void BeginEditSub(Ostrel::Qpx::ParamID id);
    virtual void EndEditSub(Ostrel::Qpx::ParamID id);
    virtual void EndEditSubAll();
    virtual void SetActive(bool state);
    virtual bool GetActive() const { return active; }
    virtual void QRP_NotifyParameterChange(long index);
    virtual bool QRP_SetEffectProperty(long id, const void* data);
    virtual bool QRP_GetEffectProperty(long id, void* data);

    // The timer's work: close gestures older than 2 s.
    void CheckEditTimeouts();
    YEffect* GetEffect() const { return effect; }
    YM7QParameterStorage* GetStorage() const { return storage; }
    long GetChannelCount() const { return channelCount; }
    const std::vector<Ostrel::Qpx::ParamID>& GetMainEdits() const { return mainEdits; }
    const std::vector<Ostrel::Qpx::ParamID>& GetSubEdits() const { return subEdits; }

protected:
    // Milliseconds of a monotonic clock (tests replace it).
    virtual uint64_t NowMs() const;
    // Whether a message id carries a raw address (handled by applyPointer).
    bool isPointerMessage(const char* id) const override;
    // A raw address from the peer, checked against the connected peer first:
    // resultFalse when it is not the peer's. Messages that arrive before the
    // connection wait for it (the processor connects first and talks at once).
    Ostrel::ResultCode applyPointer(const std::string& id, void* pointer) override;
    // The effect of the connected processor; null when the peer is none.
    YEffect* peerEffect() const;

    YVuBuffer* meterBuffer = nullptr;
    YQrpFactory* factory = nullptr;
    YEffect* effect = nullptr;
    YM7QParameterStorage* storage = nullptr;
    QPXGUI::CQPXGUITimer* editTimer = nullptr;
    bool busy = false;
    std::vector<Ostrel::Qpx::ParamID> mainEdits, subEdits;
    uint64_t mainEditTime = 0, subEditTime = 0;
    std::vector<YQpx3DependentView*> dependentViews;
    bool active = true;
    long channelCount = 1;
    std::vector<float> savedValues;
};
