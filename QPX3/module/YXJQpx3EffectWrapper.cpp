/*
 * Binds the effect's parameter storage to the device memory and carries the meters to the host.
 * initialize attaches observers and registers with the service, SetMemAPI later brings in the real
 * memory, and terminate undoes the registration and the observers. When the effect swaps its
 * storage, StorageReplacing takes the connection off the old one and StorageReplaced puts it on
 * the new one, with binding carrying it between the two calls. MeterUpdate fills atomic slots that
 * process reads on the audio thread.
 */
#include "module/YXJQpx3EffectWrapper.h"

#include "module/EffectBuild.h"
#include "module/KorvaneServiceAccess.h"
#include "module/MyQpxComponent.h"
#include "module/YM7QParameterStorage.h"

#include "framework/model/YPluginCore.h"

#include "ItemTable.h"
#include "framework/gui/YDeviceParameterChange.h"

#include <cstdio>


using namespace Ostrel;
using namespace Ostrel::Qpx;


YXJQpx3EffectWrapper::YXJQpx3EffectWrapper() : YXJPeerExchange(QpxMsg::kPlugin, QpxMsg::kPluginController)
{
    setControllerClass(gQpx3ControllerClassId);
}

YXJQpx3EffectWrapper::~YXJQpx3EffectWrapper() = default;

FUnknown* YXJQpx3EffectWrapper::createInstance(void*)
{
    return static_cast<IAudioProcessor*>(new YXJQpx3EffectWrapper);
}

ResultCode YXJQpx3EffectWrapper::queryInterface(const TUID _iid, void** obj)
{
    if (queryInterfaceAs<IKorvanePlugin>(_iid, obj, this))
        return resultOk;
    return YQpx3EffectWrapper::queryInterface(_iid, obj);
}

// The count is zero while the array is exchanged and is set last, so a loop that reads it
// meanwhile runs over no slots. Without meters the array is null and the count stays 0.
void YXJQpx3EffectWrapper::makeMeterSlots()
{
    const long count = storage ? long(storage->ConstGetMeterParameterList().size()) : 0;
    meterCount = 0;
    meters.reset(count > 0 ? new MeterSlot[size_t(count)] : nullptr);
    meterCount = count;
}

ResultCode YXJQpx3EffectWrapper::initialize(FUnknown* context)
{
    ResultCode result = YQpx3EffectWrapper::initialize(context);
    if (result != resultOk)
        return result;
    YPluginCore* core = nullptr;
    effect->GetEffectProperty(kQRP_EffectProperty_PluginCore, &core);
    storage->SetPluginCore(core);
    storage->SetMode(GetMode());
    makeMeterSlots();

    memObserver = new YXJMemObserver;
    memObserver->SetMemHandler(this);
    storage->AddMemObserver(memObserver);
    if (TheEffectBuild().identity.numVuChannels.get() > 0) {
        meterObserver = new YXJMeterObserver;
        meterObserver->SetMeterHandler(this);
        storage->AddMeterObserver(meterObserver);
    }

    KorvaneServiceAccess access(hostContext);
    if (IKorvaneService* found = access.service()) {
        service = found;
        service->addRef();
        IZQMemAPI* temp = nullptr;
        if (service->CreateTempMemAPI(&temp) == 0 && temp)
            storage->SetTempMemAPI(temp);
        // 1: registered, but no device to bind yet; edits wait for it.
        if (service->RegisterPlugin(this) == 1)
            storage->WaitForDevice();
    }
    // The plug-in does not run without the service: initialization fails, and terminate first
    // takes off the observers attached above and ends the base.
    if (!service) {
        terminate();
        return resultFalse;
    }
    return resultOk;
}

// The service and both observers are nulled once given up, so a second call, or one after a failed
// initialize, skips them.
ResultCode YXJQpx3EffectWrapper::terminate()
{
    if (service) {
        // The storage lets go of the temporary memory before the service deletes it, so the
        // pointer has to be read first.
        IZQMemAPI* temp = storage ? storage->GetTempMemAPI() : nullptr;
        if (storage)
            storage->SetTempMemAPI(nullptr);
        if (temp)
            service->DeleteTempMemAPI(temp);
        service->UnregisterPlugin(this);
        service->release();
        service = nullptr;
    }
    if (meterObserver) {
        if (storage)
            storage->RemoveMeterObserver(meterObserver);
        // Release need not destroy the observer, as others may hold it too, so it is cut off from
        // this object before the reference goes.
        meterObserver->SetMeterHandler(nullptr);
        meterObserver->Release();
        meterObserver = nullptr;
    }
    if (memObserver) {
        if (storage)
            storage->RemoveMemObserver(memObserver);
        memObserver->SetMemHandler(nullptr);
        memObserver->Release();
        memObserver = nullptr;
    }
    // Terminated while still connected: the base drops the connection, and
    // the controller's interface goes with it.
    releaseHeld(peerInterface);
    return YQpx3EffectWrapper::terminate();
}

void YXJQpx3EffectWrapper::StorageReplacing(YM7QParameterStorage* old)
{
    binding.api = old->GetMemAPI();
    binding.temp = old->GetTempMemAPI();
    binding.channel = old->GetCh();
    binding.available = old->GetAvailable();
    // Unbind the old storage before the effect deletes it: no observer may
    // stay registered through a storage that is gone.
    if (meterObserver)
        old->RemoveMeterObserver(meterObserver);
    if (memObserver)
        old->RemoveMemObserver(memObserver);
    // The controller's observer moves to the new storage too.
    for (IMemObserver* o : old->GetMemObservers()) {
        // This object's own memory observer is off the list by now, so only those of others are
        // carried over. The reference keeps each one alive between the two storages.
        o->AddRef();
        old->RemoveMemObserver(o);
        binding.observers.push_back(o);
    }
    old->SetMemAPI(nullptr, 0, false);
    old->SetTempMemAPI(nullptr);
}

void YXJQpx3EffectWrapper::StorageReplaced(YM7QParameterStorage* fresh)
{
    if (!fresh) {
        for (IMemObserver* o : binding.observers)
            o->Release();
        binding = Binding{};
        return;
    }
    YPluginCore* core = nullptr;
    if (effect)
        effect->GetEffectProperty(kQRP_EffectProperty_PluginCore, &core);
    fresh->SetPluginCore(core);
    fresh->SetMode(GetMode());
    if (memObserver)
        fresh->AddMemObserver(memObserver);
    for (IMemObserver* o : binding.observers) {
        fresh->AddMemObserver(o);
        o->Release();
    }
    if (meterObserver)
        fresh->AddMeterObserver(meterObserver);
    if (binding.temp)
        fresh->SetTempMemAPI(binding.temp);
    if (binding.api)
        fresh->SetMemAPI(binding.api, binding.channel, false);
    fresh->SetAvailable(binding.available);
    binding = Binding{};
    // The new storage may have another number of meters; the fresh slots stay silent until a
    // MeterUpdate fills them.
    makeMeterSlots();
}

int32 YXJQpx3EffectWrapper::GetType()
{
    return storage ? int32(storage->GetType()) : -1;
}

int32 YXJQpx3EffectWrapper::SetAvailable(uint8 available)
{
    if (!storage)
        return 1;
    storage->SetAvailable(available != 0);
    return 0;
}

int32 YXJQpx3EffectWrapper::SetMemAPI(IZQMemAPI* api, uint16 channel, bool flag)
{
    if (!storage)
        return 1;
    storage->SetMemAPI(api, channel, flag);
    const long count = storage->GetNumParameters();
    YPluginCore* core = nullptr;
    if (effect && effect->GetEffectProperty(kQRP_EffectProperty_PluginCore, &core) && core) {
        // The core gets the values the storage now holds, before the editor is told below, since a
        // change of memory can change every parameter at once.
        for (long i = 0; i < count; ++i)
            core->SetParameter(i, storage->GetYLibValue(i));
    }
    for (long i = 0; i < count; ++i)
        QRP_SetEditorProperty(kQRP_EditorProperty_ParameterInfoChanged, &i);
    const QRP_DeviceParameterChange change{MorphSystemName, channel, 0, nullptr};
    QRP_SetEditorProperty(kQRP_EditorProperty_DeviceParameterChange, &change);
    return 0;
}

IComponentHandler* YXJQpx3EffectWrapper::GetComponentHandler()
{
    return peerInterface ? peerInterface->GetComponentHandler() : nullptr;
}

// The controller has an observer of its own for device changes and passes them to the host, so
// they are ignored here.
long YXJQpx3EffectWrapper::MemUpdate(uint16_t, uint16_t, uint32_t, const uint16_t*)
{
    return 0;
}

void YXJQpx3EffectWrapper::MeterUpdate(const uint32_t* values, uint32_t count)
{
    if (!storage || !values)
        return;
    const long n = meterCount.load();
    for (long i = 0; i < n; ++i) {
        const uint16_t d = storage->MeterQRPIndexToM7QIndex(i);
        // A meter whose device index lies past the delivered values keeps its last level: with
        // count 8, indices 0 to 7 are read and 8 is skipped.
        if (d >= count)
            continue;
        meters[size_t(i)].value.store(storage->MeterYLibToNormalized(i, float(values[d])), std::memory_order_relaxed);
        // Stored after the value with release order, paired with the acquire load in process, so a
        // slot seen as delivered has a level.
        meters[size_t(i)].delivered.store(true, std::memory_order_release);
    }
}

ResultCode YXJQpx3EffectWrapper::process(ProcessData& data)
{
    if (!data.outputParameterChanges)
        return resultOk;
    // Meter points lie before the block, by a twentieth of a second plus the block length: at
    // 48000 Hz and 512 samples, -(2400 + 512) = -2912.
    const long offset = -long(processSetup.sampleRate / 20 + data.numSamples);
    const long n = meterCount.load();
    for (long i = 0; i < n; ++i) {
        // The flag stays set once a level came, so the last level is reported again in each later
        // block.
        if (!meters[size_t(i)].delivered.load(std::memory_order_acquire))
            continue;
        int32 index = 0;
        if (IParamValueQueue* queue = data.outputParameterChanges->addParameterData(kQpx3MeterIdBase + uint32(i), index))
            queue->addPoint(int32(offset), meters[size_t(i)].value.load(std::memory_order_relaxed), index);
    }
    return resultOk;
}

ResultCode YXJQpx3EffectWrapper::getState(IBStream* stream)
{
    // Built anew for each call, because the storage can be swapped between calls; without a
    // storage it gets null memory and channel 0.
    MyQpx::Component component(storage ? storage->GetMemAPI() : nullptr, effect, storage,
                               storage ? storage->GetCh() : 0);
    return component.getState(stream);
}

ResultCode YXJQpx3EffectWrapper::setState(IBStream* stream)
{
    MyQpx::Component component(storage ? storage->GetMemAPI() : nullptr, effect, storage,
                               storage ? storage->GetCh() : 0);
    const ResultCode result = component.setState(stream);
    // The host learns only that the state was refused; the user reads why.
    if (!component.refused().empty())
        std::fprintf(stderr, "%s: state refused, nothing changed: %s\n", TheEffectBuild().identity.pluginName.get(),
                     component.refused().c_str());
    return result;
}

ResultCode YXJQpx3EffectWrapper::notify(IMessage* message)
{
    return YQpx3EffectWrapper::notify(message);
}
