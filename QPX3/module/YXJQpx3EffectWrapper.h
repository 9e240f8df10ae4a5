// The processor the module registers: the framework processor bound to the
// interface. It gets its parameter memory from the DAW-host extension's
// device service (a temporary one at first, the real one through
// IKorvanePlugin::SetMemAPI) and reports the device's meters to the host;
// the audio is processed by the interface's DSP.
#pragma once

#include "korvane/IKorvanePlugin.h"
#include "module/YQpx3EffectWrapper.h"
#include "module/YXJPeerExchange.h"
#include "module/YXJObservers.h"

#include <atomic>
#include <memory>
#include <vector>

// The controller class of the build.
extern const Ostrel::FUID gQpx3ControllerClassId;

class YXJQpx3EffectWrapper
    : public YXJPeerExchange<YQpx3EffectWrapper, Ostrel::IKorvanePlugin, Ostrel::IKorvanePluginController>,
                             public Ostrel::IKorvanePlugin,
                             public YXJMemHandler,
                             public YXJMeterHandler {
public:
    // The build's class ids (each build defines them).
    static const Ostrel::FUID iid;

    YXJQpx3EffectWrapper();
    ~YXJQpx3EffectWrapper() override;

    static Ostrel::FUnknown* createInstance(void*);

    Ostrel::ResultCode initialize(Ostrel::FUnknown* context) override;
    Ostrel::ResultCode terminate() override;
    Ostrel::ResultCode notify(Ostrel::Qpx::IMessage* message) override;
    Ostrel::ResultCode process(Ostrel::Qpx::ProcessData& data) override;
    Ostrel::ResultCode getState(Ostrel::IBStream* stream) override;
    Ostrel::ResultCode setState(Ostrel::IBStream* stream) override;
    Ostrel::ResultCode queryInterface(const Ostrel::TUID _iid, void** obj) override;
    Ostrel::uint32 addRef() override { return YQpx3EffectWrapper::addRef(); }
    Ostrel::uint32 release() override { return YQpx3EffectWrapper::release(); }

    Ostrel::int32 GetType() override;
    Ostrel::int32 GetMode() override { return IKorvanePlugin::Mode; }
    Ostrel::int32 SetAvailable(Ostrel::uint8 available) override;
    Ostrel::int32 SetMemAPI(IZQMemAPI* api, Ostrel::uint16 channel, bool flag) override;
    Ostrel::Qpx::IComponentHandler* GetComponentHandler() override;

    long MemUpdate(uint16_t id, uint16_t channel, uint32_t value, const uint16_t* text) override;
    void MeterUpdate(const uint32_t* values, uint32_t count) override;

    Ostrel::IKorvaneService* GetService() const { return service; }
    Ostrel::IKorvanePluginController* GetPluginController() const { return peerInterface; }

    void StorageReplacing(YM7QParameterStorage* old) override;
    void StorageReplaced(YM7QParameterStorage* fresh) override;

private:
    // One slot per meter of the storage, written on the meter thread and read
    // on the audio thread; a slot is reported once it was delivered.
    struct MeterSlot {
        std::atomic<float> value{0.f};
        std::atomic<bool> delivered{false};
    };
    void makeMeterSlots();

    Ostrel::IKorvaneService* service = nullptr;
    YXJMemObserver* memObserver = nullptr;
    YXJMeterObserver* meterObserver = nullptr;
    std::unique_ptr<MeterSlot[]> meters;
    std::atomic<long> meterCount{0};
    // The binding a replaced storage hands to the new one.
    struct Binding {
        IZQMemAPI* api = nullptr;
        IZQMemAPI* temp = nullptr;
        uint16_t channel = 0;
        bool available = false;
        // Observers of others (the controller's), one reference each.
        std::vector<IMemObserver*> observers;
    } binding;
};
