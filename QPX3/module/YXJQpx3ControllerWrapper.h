// The controller the module registers: the framework controller whose
// parameters live in the interface. It publishes the device-mapped
// parameters and the meters, writes every change to the parameter memory,
// keeps the linked bypass switches consistent (the strip's overall bypass
// is on exactly when both section bypasses are) and follows changes from
// the interface.
//
// Threads: main thread, except MemUpdate (the memory's receive thread),
// which only queues; the queue is delivered on the main thread by the
// controller's timer (DeliverMemUpdates), in order of arrival.
#pragma once

#include "korvane/IKorvanePlugin.h"
#include "module/YQpx3ControllerWrapper.h"
#include "module/YXJPeerExchange.h"
#include "module/YXJObservers.h"

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

// The device items besides the parameters whose changes the build's editor
// follows (kQRP_EditorProperty_DeviceParameterChange); from the build the module links.
std::vector<uint16_t> Get_WatchedDeviceItems();

class YXJQpx3ControllerWrapper
    : public YXJPeerExchange<YQpx3ControllerWrapper, Ostrel::IKorvanePluginController, Ostrel::IKorvanePlugin>,
                                 public Ostrel::IExternalEffectUsingXQF,
                                 public Ostrel::IKorvanePluginController,
                                 public YXJMemHandler {
public:
    YXJQpx3ControllerWrapper();
    ~YXJQpx3ControllerWrapper() override;

    static Ostrel::FUnknown* createInstance(void*);

    Ostrel::ResultCode initialize(Ostrel::FUnknown* context) override;
    Ostrel::ResultCode terminate() override;
    Ostrel::ResultCode notify(Ostrel::Qpx::IMessage* message) override;
    Ostrel::IPlugView* createView(const Ostrel::char8* name) override;
    Ostrel::ResultCode setComponentState(Ostrel::IBStream* stream) override;
    Ostrel::Qpx::ParamValue getParamNormalized(Ostrel::Qpx::ParamID id) override;
    Ostrel::ResultCode setParamNormalized(Ostrel::Qpx::ParamID id, Ostrel::Qpx::ParamValue value) override;
    Ostrel::ResultCode queryInterface(const Ostrel::TUID _iid, void** obj) override;
    Ostrel::uint32 addRef() override { return YQpx3ControllerWrapper::addRef(); }
    Ostrel::uint32 release() override { return YQpx3ControllerWrapper::release(); }

    void SetParameterStorage(YM7QParameterStorage* storage) override;
    void BeginEditMain(Ostrel::Qpx::ParamID id) override;
    void BeginEditSub(Ostrel::Qpx::ParamID id) override;
    void buildQpx3ParameterInfo(YM7QParameterStorage* storage) override;
    int32_t notify(QPXGUI::CBaseObject* sender, const char* message) override;

    Ostrel::int32 hostReadyForSetPortConnections() override;
    Ostrel::int32 getReturnGain(float& gain) override;
    Ostrel::Qpx::IComponentHandler* GetComponentHandler() override { return componentHandler; }
    Ostrel::int32 DeviceWritesLost(bool finish) override;
    long MemUpdate(uint16_t id, uint16_t channel, uint32_t value, const uint16_t* text) override;
    virtual Ostrel::ResultCode PerformEditValue(long index, float value);
    virtual Ostrel::ResultCode PerformLinkValue(long index, float value);

    // [main thread] Hands the queued device changes to the editor and the host.
    void DeliverMemUpdates();
    Ostrel::IKorvanePlugin* GetPlugin() const { return peerInterface; }

private:
    struct Change {
        uint16_t id;
        uint16_t channel;
        uint32_t value;
        bool hasText;
        std::u16string text;
    };
    void applyMemUpdate(const Change& change);
    // The linked ids of a device id, by effect index, in order.
    void forLinked(Ostrel::Qpx::ParamID id, bool main);

    YXJMemObserver* memObserver = nullptr;
    std::mutex queueLock;
    std::deque<Change> queue;
};
