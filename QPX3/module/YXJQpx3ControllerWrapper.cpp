#include "module/YXJQpx3ControllerWrapper.h"
#include "module/YXJQpx3EditorViewWrapper.h"

#include "framework/gui/YGuiEditor.h"

#include "module/KorvaneServiceAccess.h"
#include "module/QRPParameters.h"
#include "module/YM7QParameterStorage.h"
#include "module/YQpx3EffectWrapper.h"
#include "module/YQrpFactory.h"

#include "framework/model/YVuBuffer.h"

#include "gui/cqpxguitimer.h"

#include "ItemTable.h"
#include "framework/gui/YDeviceParameterChange.h"

#include <cstring>
#include <vector>

using namespace Ostrel;
using namespace Ostrel::Qpx;

namespace {
// Device ids of the morph position's dependants, in the order they are edited.
const uint16_t kMorphLinked[] = {85, 86, 87, 88, 89, 90, 91, 92, 93, 96, 97, 98, 99, 100, 101, 102, 103};
} // namespace

YXJQpx3ControllerWrapper::YXJQpx3ControllerWrapper() : YXJPeerExchange(QpxMsg::kPluginController, QpxMsg::kPlugin) {}
YXJQpx3ControllerWrapper::~YXJQpx3ControllerWrapper() = default;

FUnknown* YXJQpx3ControllerWrapper::createInstance(void*)
{
    return static_cast<IEditController*>(new YXJQpx3ControllerWrapper);
}

ResultCode YXJQpx3ControllerWrapper::queryInterface(const TUID _iid, void** obj)
{
    if (queryInterfaceAs<IExternalEffectUsingXQF>(_iid, obj, this) ||
        queryInterfaceAs<IKorvanePluginController>(_iid, obj, this))
        return resultOk;
    return YQpx3ControllerWrapper::queryInterface(_iid, obj);
}

ResultCode YXJQpx3ControllerWrapper::initialize(FUnknown* context)
{
    ResultCode result = YQpx3ControllerWrapper::initialize(context);
    if (result != resultOk)
        return result;
    memObserver = new YXJMemObserver;
    memObserver->SetMemHandler(this);
    return resultOk;
}

ResultCode YXJQpx3ControllerWrapper::terminate()
{
    if (memObserver) {
        if (storage)
            storage->RemoveMemObserver(memObserver);
        memObserver->SetMemHandler(nullptr);
        memObserver->Release();
        memObserver = nullptr;
    }
    {
        std::lock_guard<std::mutex> hold(queueLock);
        queue.clear();
    }
    // Terminated while still connected: the processor's interface goes with
    // the connection the base drops.
    releaseHeld(peerInterface);
    return YQpx3ControllerWrapper::terminate();
}

void YXJQpx3ControllerWrapper::SetParameterStorage(YM7QParameterStorage* s)
{
    if (storage && memObserver)
        storage->RemoveMemObserver(memObserver);
    YQpx3ControllerWrapper::SetParameterStorage(s);
    if (storage)
        storage->SetWatchedItems(Get_WatchedDeviceItems());
    if (storage && memObserver)
        storage->AddMemObserver(memObserver);
}

void YXJQpx3ControllerWrapper::buildQpx3ParameterInfo(YM7QParameterStorage* s)
{
    parameters.removeAll();
    units.removeAll();
    if (!s)
        return;
    const QRP_M7QIndexInfo* list = s->indexInfoList();
    for (size_t k = 0; list && k < s->indexInfoCount(); ++k) {
        if (list[k].id != kM7Q_NoDeviceId)
            parameters.addParameter(new QRPXJParameter(list[k].index, s));
    }
    for (long m = 0; m < long(s->ConstGetMeterParameterList().size()); ++m)
        parameters.addParameter(new QRPXJMeterParameter(m, s));
}

ResultCode YXJQpx3ControllerWrapper::notify(IMessage* message)
{
    return YQpx3ControllerWrapper::notify(message);
}

IPlugView* YXJQpx3ControllerWrapper::createView(const char8* name)
{
    if (!name || std::strcmp(name, "editor") != 0 || !factory)
        return nullptr;
    auto* view = new YXJQpx3EditorViewWrapper(this);
    YGuiEditor* editor = factory->CreateGuiEditor(view);
    if (!editor) {
        // A build without an editor shows none.
        view->release();
        return nullptr;
    }
    view->SetGuiEditor(editor);
    editor->SetEditorProperty(kQRP_EditorProperty_ParameterStorage, static_cast<YParameterStorageBase*>(storage));
    if (storage)
        storage->StartMeter();
    return view;
}

ParamValue YXJQpx3ControllerWrapper::getParamNormalized(ParamID id)
{
    if (id <= 0x0FFFFFFF)
        return storage ? storage->GetNormalizedValue(long(id)) : 0.;
    return YQpx3ControllerWrapper::getParamNormalized(id);
}

ResultCode YXJQpx3ControllerWrapper::setParamNormalized(ParamID id, ParamValue value)
{
    const float old = storage && id <= 0x0FFFFFFF ? storage->GetNormalizedValue(long(id)) : 0.f;
    const float v = float(value);
    std::vector<float> before;
    if (storage && id <= 0x0FFFFFFF)
        storage->GetNormalizedValueList(before);
    ResultCode result = YQpx3ControllerWrapper::setParamNormalized(id, value);
    const uint16_t d =
        storage && id <= 0x0FFFFFFF ? storage->QRPIndexToM7QIndex(long(id)) : uint16_t(kM7Q_NoDeviceId);
    // The parameter itself goes first: the device recomputes the strip from
    // a morph position as it takes it, so the values the effect morphed
    // (and an edit queued after them) must reach it afterwards.
    const uint32_t plain = d < kM7Q_DeviceIdLimit ? uint32_t(storage->NormalizedToYLib(long(id), v) + 0.5f) : 0;
    // A position the memory already holds (the device's own change) sends nothing.
    const bool morphSent = d == FxMorphValue && storage->GetPrmFromMemAPI(d) != plain;
    if (d < kM7Q_DeviceIdLimit)
        storage->SetPrmToMemAPI(d, plain);
    // Parameters the effect changed along with this one reach the device
    // too (the strip's overall bypass switches both section bypasses). The
    // memory recomputes a morph position's values as the device does, but
    // writes of them still queued (a state just loaded) would reach the
    // device after the position and undo it: the memory merges a position
    // written now into the position queued before them. Ours are merged
    // into those, whatever the memory holds.
    for (size_t i = 0; storage && i < before.size() && long(i) < storage->GetNumParameters(); ++i) {
        if (ParamID(i) == id || storage->GetNormalizedValue(long(i)) == before[i])
            continue;
        const uint16_t di = storage->QRPIndexToM7QIndex(long(i));
        const uint32_t value = uint32_t(storage->GetYLibValue(long(i)) + 0.5f);
        if (morphSent)
            storage->SendPrmToMemAPI(di, value);
        else if (di < kM7Q_DeviceIdLimit)
            storage->SetPrmToMemAPI(di, value);
    }
    if (id > 0x0FFFFFFF) {
        YVuBuffer* vu = nullptr;
        if (id < kQpx3MidiIdBase && effect && effect->GetEffectProperty(kQRP_EffectProperty_VuBuffer, &vu) && vu &&
            long(id - kQpx3MeterIdBase) < vu->GetNumVuChannels()) {
            vu->SetValue(long(id - kQpx3MeterIdBase), v, 0);
            vu->Update();
        }
        return result;
    }
    if (!storage)
        return result;
    if (old == v || (d != kM7Q_BypassDeviceId && d != FxCompBypass && d != FxEqBypass))
        return result;

    const long bi = storage->M7QIndexToQRPIndex(kM7Q_BypassDeviceId);
    const long ci = storage->M7QIndexToQRPIndex(FxCompBypass);
    const long ei = storage->M7QIndexToQRPIndex(FxEqBypass);
    if (bi < 0 || ci < 0 || ei < 0)
        return result;
    const uint32_t B = uint32_t(storage->GetYLibValue(bi) + 0.5f);
    const uint32_t C = uint32_t(storage->GetYLibValue(ci) + 0.5f);
    const uint32_t E = uint32_t(storage->GetYLibValue(ei) + 0.5f);
    if (B == (C & E))
        return result;
    if (d == kM7Q_BypassDeviceId) {
        if (B != C) {
            BeginEditSub(ParamID(ci));
            PerformLinkValue(ci, storage->YLibToNormalized(ci, float(B)));
            storage->SetPrmToMemAPI(FxCompBypass, B);
        }
        if (B != E) {
            BeginEditSub(ParamID(ei));
            PerformLinkValue(ei, storage->YLibToNormalized(ei, float(B)));
            storage->SetPrmToMemAPI(FxEqBypass, B);
        }
    } else {
        BeginEditSub(ParamID(bi));
        PerformLinkValue(bi, storage->YLibToNormalized(bi, float(C & E)));
        // 145 lives only in the plug-in: SetPrmToMemAPI skips ids of 144 and above.
        storage->SetPrmToMemAPI(kM7Q_BypassDeviceId, C & E);
    }
    return result;
}

ResultCode YXJQpx3ControllerWrapper::PerformEditValue(long index, float value)
{
    setParamNormalized(ParamID(index), value);
    return performEdit(ParamID(index), value);
}

ResultCode YXJQpx3ControllerWrapper::PerformLinkValue(long index, float value)
{
    YQpx3ControllerWrapper::setParamNormalized(ParamID(index), value);
    return performEdit(ParamID(index), value);
}

void YXJQpx3ControllerWrapper::forLinked(ParamID id, bool main)
{
    if (!storage)
        return;
    auto run = [&](uint16_t device) {
        const long q = storage->M7QIndexToQRPIndex(device);
        // The base operation: linked ids do not link further.
        if (q >= 0 && main)
            YQpx3ControllerWrapper::BeginEditMain(ParamID(q));
        else if (q >= 0)
            YQpx3ControllerWrapper::BeginEditSub(ParamID(q));
    };
    const uint16_t d = storage->QRPIndexToM7QIndex(long(id));
    if (d == FxCompBypass || d == FxEqBypass) {
        run(kM7Q_BypassDeviceId);
    } else if (d == kM7Q_BypassDeviceId) {
        run(FxCompBypass);
        run(FxEqBypass);
    } else if (d == FxMorphValue) {
        for (uint16_t linked : kMorphLinked)
            run(linked);
    }
}

void YXJQpx3ControllerWrapper::BeginEditMain(ParamID id)
{
    YQpx3ControllerWrapper::BeginEditMain(id);
    forLinked(id, true);
}

void YXJQpx3ControllerWrapper::BeginEditSub(ParamID id)
{
    YQpx3ControllerWrapper::BeginEditSub(id);
    forLinked(id, false);
}

long YXJQpx3ControllerWrapper::MemUpdate(uint16_t id, uint16_t channel, uint32_t value, const uint16_t* text)
{
    Change change{id, channel, value, text != nullptr, {}};
    for (const uint16_t* p = text; p && *p; ++p)
        change.text.push_back(char16_t(*p));
    std::lock_guard<std::mutex> hold(queueLock);
    queue.push_back(std::move(change));
    return 0;
}

void YXJQpx3ControllerWrapper::DeliverMemUpdates()
{
    // What arrived so far; changes that delivering causes wait for the next tick.
    std::unique_lock<std::mutex> hold(queueLock);
    // An idle tick makes nothing: a deque allocates as it is made.
    if (queue.empty())
        return;
    std::deque<Change> ready;
    ready.swap(queue);
    hold.unlock();
    for (const Change& change : ready)
        applyMemUpdate(change);
}

void YXJQpx3ControllerWrapper::applyMemUpdate(const Change& change)
{
    if (storage && !storage->CheckMemAPIState())
        return;
    const QRP_DeviceParameterChange record{change.id, change.channel, change.value,
                                    change.hasText ? reinterpret_cast<const uint16_t*>(change.text.c_str())
                                                   : nullptr};
    for (YQpx3DependentView* view : std::vector<YQpx3DependentView*>(dependentViews))
        view->DeviceParameterChanged(&record);
    if (!storage)
        return;
    const long q = storage->M7QIndexToQRPIndex(change.id);
    if (q < 0)
        return;
    // Changes wait for the timer, so one may be stale by now: the memory
    // has moved on (often through a write of ours that the memory reports
    // too). Taking it would write the old value back, which is reported
    // again, and so on for ever; the change that moved the memory on is
    // still to come and brings the value that holds.
    if (change.value != storage->GetPrmFromMemAPI(change.id))
        return;
    if (change.value != uint32_t(long(storage->GetYLibValue(q)))) {
        BeginEditSub(ParamID(q));
        PerformEditValue(q, storage->YLibToNormalized(q, float(change.value)));
    }
}

int32_t YXJQpx3ControllerWrapper::notify(QPXGUI::CBaseObject* sender, const char* message)
{
    if (message == QPXGUI::CQPXGUITimer::kMsgTimer)
        DeliverMemUpdates();
    return YQpx3ControllerWrapper::notify(sender, message);
}

ResultCode YXJQpx3ControllerWrapper::setComponentState(IBStream* stream)
{
    if (!storage)
        return resultOk;
    // The parameter objects take the loaded values first: one left at its
    // old value would take the next edit back to that value for a no-op.
    YQpx3ControllerWrapper::setComponentState(stream);
    const long morph = storage->M7QIndexToQRPIndex(FxMorphValue);
    if (morph >= 0)
        storage->SetPrmToMemAPI(FxMorphValue, uint32_t(storage->GetYLibValue(morph) + 0.5f));
    const QRP_M7QIndexInfo* list = storage->indexInfoList();
    for (size_t k = 0; list && k < storage->indexInfoCount(); ++k) {
        if (list[k].id < kM7Q_DeviceIdLimit && list[k].id != FxMorphValue)
            storage->SetPrmToMemAPI(list[k].id, uint32_t(storage->GetYLibValue(list[k].index) + 0.5f));
    }
    return resultOk;
}

int32 YXJQpx3ControllerWrapper::hostReadyForSetPortConnections()
{
    KorvaneServiceAccess access(hostContext);
    if (!access.service() || !peerInterface)
        return 1;
    return access.service()->HostReadyForSetPortConnections(peerInterface);
}

int32 YXJQpx3ControllerWrapper::DeviceWritesLost(bool finish)
{
    KorvaneServiceAccess access(hostContext);
    if (!access.service() || !peerInterface)
        return 0;
    return access.service()->DeviceWritesLost(peerInterface, finish);
}

int32 YXJQpx3ControllerWrapper::getReturnGain(float& gain)
{
    gain = 1.0f;
    return 0;
}
