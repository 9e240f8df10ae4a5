/*
 * Keeps the host's parameter list and the effect's storage in step, and sends the edit gestures
 * that go with each change. A pointer message from the connected processor supplies the effect and
 * its storage, and the units and parameters are built from them. After that, setParamNormalized
 * carries a value into the effect and reports whatever else the effect moved as sub edits, while
 * changes made in the editor run as main edits. Effect, storage and dependent views are borrowed,
 * so terminate lets go of them before the base class shuts down.
 */
#include "module/YQpx3ControllerWrapper.h"

#include "module/EffectBuild.h"
#include "module/QRPParameters.h"
#include "module/YM7QParameterStorage.h"
#include "module/YQpx3EffectWrapper.h"
#include "module/YQrpFactory.h"

#include "framework/model/YVuBuffer.h"

#include "gui/cqpxguitimer.h"

#include "sdk/component/interfaces/icomponenthandler.h"
#include "sdk/component/unit.h"

#include <algorithm>
#include <chrono>
#include <cstring>

using namespace Ostrel;
using namespace Ostrel::Qpx;

namespace {
constexpr uint64_t kEditTimeoutMs = 2000;
constexpr int32_t kEditTimerMs = 20;
// Must agree with the limit in getMidiControllerAssignment: 130 parameters cover the numbers 0 to
// 129.
constexpr int32 kMidiParameters = 130;

bool contains(const std::vector<ParamID>& list, ParamID id)
{
    return std::find(list.begin(), list.end(), id) != list.end();
}

void removeFrom(std::vector<ParamID>& list, ParamID id)
{
    list.erase(std::remove(list.begin(), list.end(), id), list.end());
}
} // namespace

YQpx3ControllerWrapper::YQpx3ControllerWrapper()
    : meterBuffer(new YVuBuffer(TheEffectBuild().identity.numVuChannels.get(), 0.f)),
      factory(YQrpFactory::CreateFactory())
{
}

// Frees only what the constructor acquired; the effect and its storage belong to the processor's
// side.
YQpx3ControllerWrapper::~YQpx3ControllerWrapper()
{
    delete meterBuffer;
    if (factory)
        factory->Release();
}

uint64_t YQpx3ControllerWrapper::NowMs() const
{
    using namespace std::chrono;
    // The added 1 keeps the result above zero, because a zero edit time means that no timeout is
    // running.
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count()) + 1;
}

ResultCode YQpx3ControllerWrapper::initialize(FUnknown* context)
{
    ResultCode result = EditControllerEx1::initialize(context);
    // A failed base class returns before the timer exists, so no tick can reach a half-initialized
    // controller.
    if (result != resultOk)
        return result;
    editTimer = new QPXGUI::CQPXGUITimer(this, kEditTimerMs);
    editTimer->start();
    return resultOk;
}

ResultCode YQpx3ControllerWrapper::terminate()
{
    // The timer goes first, so no tick can look for timeouts during the teardown. The open
    // gestures are ended next, while the parameters they refer to still exist; clearing the
    // storage empties the parameter list.
    if (editTimer) {
        editTimer->stop();
        editTimer->forget();
        editTimer = nullptr;
    }
    EndEditSubAll();
    EndEditMainAll();
    SetParameterStorage(nullptr);
    SetEffect(nullptr);
    dependentViews.clear();
    return EditControllerEx1::terminate();
}

ResultCode YQpx3ControllerWrapper::disconnect(IConnectionPoint* other)
{
    // Addresses still waiting belong to the peer that is leaving and must not be applied to the
    // next one.
    dropPendingPointers();
    return EditControllerEx1::disconnect(other);
}

ResultCode YQpx3ControllerWrapper::sendBinaryMessage(const char* id, const char* attribute, const void* data,
                                                     uint32 size)
{
    return sendBinary(*this, id, attribute, data, size);
}

bool YQpx3ControllerWrapper::isPointerMessage(const char* id) const
{
    return std::strcmp(id, QpxMsg::kConnectEffect) == 0 || std::strcmp(id, QpxMsg::kMono) == 0 ||
           std::strcmp(id, QpxMsg::kStereo) == 0;
}

YEffect* YQpx3ControllerWrapper::peerEffect() const
{
    // The cast gives null for a missing peer and for one that is not this module's processor
    // object, so neither yields an effect.
    auto* processor = dynamic_cast<YQpx3EffectWrapper*>(peerConnection);
    return processor ? processor->GetEffect() : nullptr;
}

ResultCode YQpx3ControllerWrapper::applyPointer(const std::string& id, void* pointer)
{
    YEffect* e = static_cast<YEffect*>(pointer);
    // The received address is only compared here and is not followed until it equals the peer's
    // own effect. A null address matches a peer without an effect, and kConnectEffect then clears
    // both effect and storage.
    if (e != peerEffect())
        return resultFalse;
    YParameterStorageBase* base = nullptr;
    if (e)
        e->GetEffectProperty(kQRP_EffectProperty_ParameterStorage, &base);
    if (id == QpxMsg::kConnectEffect) {
        SetEffect(e);
        SetParameterStorage(dynamic_cast<YM7QParameterStorage*>(base));
        return resultOk;
    }
    if (id == QpxMsg::kStereo || id == QpxMsg::kMono) {
        channelCount = id == QpxMsg::kStereo ? 2 : 1;
        // A switchable build's processor has replaced the storage (and moved
        // the observers to it): the old one is gone.
        storage = dynamic_cast<YM7QParameterStorage*>(base);
        RebuildQpx3ParameterInfo(storage);
        return resultOk;
    }
    return resultFalse;
}

ResultCode YQpx3ControllerWrapper::connect(IConnectionPoint* other)
{
    ResultCode result = EditControllerEx1::connect(other);
    if (result != resultOk)
        return result;
    // Must follow the base call, since the check in applyPointer reads the peer that the base
    // class has just stored.
    applyPendingPointers();
    return resultOk;
}

ResultCode YQpx3ControllerWrapper::notify(IMessage* message)
{
    return notifyAs<EditControllerEx1>(*this, message, [this, message](const char* id) {
        if (std::strcmp(id, QpxMsg::kDisconnectEffect) == 0) {
            SetParameterStorage(nullptr);
            SetEffect(nullptr);
            return resultOk;
        }
        if (std::strcmp(id, QpxMsg::kActive) == 0) {
            IAttributeList* attributes = message->getAttributes();
            const void* data = nullptr;
            uint32 size = 0;
            // The payload needs at least one byte; only the first is read, and any nonzero value
            // means active.
            if (!attributes || attributes->getBinary(QpxMsg::kPtr, data, size) != resultOk || !data || size < 1)
                return resultFalse;
            SetActive(static_cast<const uint8*>(data)[0] != 0);
            return resultOk;
        }
        return resultFalse;
    });
}

void YQpx3ControllerWrapper::SetEffect(YEffect* e)
{
    effect = e;
}

void YQpx3ControllerWrapper::SetParameterStorage(YM7QParameterStorage* s)
{
    storage = s;
    buildQpx3ParameterInfo(s);
}

void YQpx3ControllerWrapper::buildParameterGroupInfo(YM7QParameterStorage* s)
{
    units.removeAll();
    if (!s)
        return;
    for (long g = 0; g < s->GetNumParamGroups(); ++g) {
        QRP_Storage_ParamGroup group{};
        s->GetParamGroupInfo(g, &group);
        UnitInfo info{};
        info.id = UnitID(group.id);
        info.parentUnitId = UnitID(group.parentId);
        QpxSetText(info.name, group.name);
        info.programListId = kNoProgramListId;
        addUnit(new Unit(info));
    }
}

void YQpx3ControllerWrapper::buildQpx3ParameterInfo(YM7QParameterStorage* s)
{
    parameters.removeAll();
    if (!s)
        return;
    buildParameterGroupInfo(s);
    // The storage index doubles as the parameter id, which lets setParamNormalized and the
    // notifications cast one to the other. Meters and MIDI controllers follow in id ranges of
    // their own.
    for (long i = 0; i < s->GetNumParameters(); ++i)
        parameters.addParameter(new QRPParameter(i, s));
    for (long m = 0; m < TheEffectBuild().identity.numVuChannels.get(); ++m)
        parameters.addParameter(new QRPVuParameter(m));
    if (TheEffectBuild().identity.useMidi.get()) {
        for (int32 c = 0; c < kMidiParameters; ++c)
            parameters.addParameter(new QRPMidiParameter(c));
    }
}

// Points the existing parameter objects at the new storage instead of replacing them, then asks
// the host to read titles and values again. Entries that are not a QRPParameter are passed over.
void YQpx3ControllerWrapper::RebuildQpx3ParameterInfo(YM7QParameterStorage* s)
{
    for (int32 i = 0; i < parameters.getParameterCount(); ++i) {
        if (auto* p = dynamic_cast<QRPParameter*>(parameters.getParameterByIndex(i)))
            p->SetParameterStorage(s, long(p->getInfo().id));
    }
    if (componentHandler) {
        componentHandler->restartComponent(kParamTitlesChanged);
        componentHandler->restartComponent(kParamValuesChanged);
    }
    if (componentHandler2)
        componentHandler2->setDirty(false);
}

// Stores the value, hands it to the effect and then looks for side effects by comparing the
// storage with a snapshot taken before. If setting parameter 3 to 0.5 also moves parameter 7 from
// 0.2 to 0.4, parameter 3 matches its expected 0.5 and is skipped, while 7 is reported to the host
// as a sub edit.
ResultCode YQpx3ControllerWrapper::setParamNormalized(ParamID id, ParamValue value)
{
    Parameter* parameter = parameters.getParameter(id);
    if (parameter && parameter->getNormalized() == value)
        return resultOk;
    if (parameter)
        parameter->setNormalized(value);
    // A call that comes back in from the host or a view during the work below only updates the
    // parameter object; without this stop it would overwrite savedValues in the middle of the
    // comparison.
    if (busy)
        return resultFalse;
    busy = true;
    ResultCode result = resultOk;
    if (id <= 0x0FFFFFFF) {
        if (storage && effect) {
            storage->GetNormalizedValueList(savedValues);
            effect->DoSetParameter(long(id), float(value));
            const long count = storage->GetNumParameters();
            for (long i = 0; i < count && result == resultOk; ++i) {
                const float now = storage->GetNormalizedValue(i);
                // The parameter being set is compared with the requested value, not its old one,
                // so it is reported only if the effect settled on something else.
                const float before = ParamID(i) == id ? float(value) : savedValues[size_t(i)];
                if (now == before)
                    continue;
                BeginEditSub(ParamID(i));
                result = performEdit(ParamID(i), now);
                if (Parameter* other = parameters.getParameter(ParamID(i)))
                    other->setNormalized(now);
            }
        }
    } else if (id >= kQpx3MeterIdBase && id < kQpx3MidiIdBase) {
        if (meterBuffer && long(id - kQpx3MeterIdBase) < meterBuffer->GetNumVuChannels()) {
            meterBuffer->SetValue(long(id - kQpx3MeterIdBase), float(value), 0);
            meterBuffer->Update();
        }
    }
    // Loops over a copy, so a view that adds or removes views during its update does not
    // invalidate the iteration.
    for (YQpx3DependentView* view : std::vector<YQpx3DependentView*>(dependentViews))
        view->update(id, value);
    busy = false;
    return result;
}

void YQpx3ControllerWrapper::BeginEditMain(ParamID id)
{
    // Repeated begins during a drag send the host no second beginEdit; they only restart the
    // timeout, which all main edits share.
    if (!contains(mainEdits, id)) {
        mainEdits.push_back(id);
        beginEdit(id);
    }
    removeFrom(subEdits, id);
    mainEditTime = NowMs();
}

void YQpx3ControllerWrapper::BeginEditSub(ParamID id)
{
    if (!contains(mainEdits, id) && !contains(subEdits, id)) {
        subEdits.push_back(id);
        beginEdit(id);
    }
    subEditTime = NowMs();
}

void YQpx3ControllerWrapper::EndEditMain(ParamID id)
{
    if (contains(mainEdits, id)) {
        endEdit(id);
        removeFrom(mainEdits, id);
    }
    removeFrom(subEdits, id);
}

void YQpx3ControllerWrapper::EndEditSub(ParamID id)
{
    // An id without an open sub edit is ignored, so the host gets no endEdit for it.
    if (!contains(subEdits, id))
        return;
    removeFrom(subEdits, id);
    if (!contains(mainEdits, id))
        endEdit(id);
}

void YQpx3ControllerWrapper::EndEditMainAll()
{
    // Each round relies on EndEditMain removing the id it is given; an override that keeps it
    // would loop forever.
    while (!mainEdits.empty())
        EndEditMain(mainEdits.back());
}

void YQpx3ControllerWrapper::EndEditSubAll()
{
    while (!subEdits.empty())
        EndEditSub(subEdits.back());
}

void YQpx3ControllerWrapper::CheckEditTimeouts()
{
    const uint64_t now = NowMs();
    // The limit is strict: with the last begin at 10000, a tick at 12000 leaves the edits open and
    // one at 12020 closes them all.
    if (mainEditTime && now - mainEditTime > kEditTimeoutMs) {
        EndEditMainAll();
        mainEditTime = 0;
    }
    if (subEditTime && now - subEditTime > kEditTimeoutMs) {
        EndEditSubAll();
        subEditTime = 0;
    }
}

int32_t YQpx3ControllerWrapper::notify(QPXGUI::CBaseObject*, const char* message)
{
    // Compares addresses, not text, so only the toolkit's own timer constant matches.
    if (message != QPXGUI::CQPXGUITimer::kMsgTimer)
        return 0;
    CheckEditTimeouts();
    return 1;
}

ResultCode YQpx3ControllerWrapper::QRP_SetEffectParameter(long index, float value)
{
    // The effect takes the value before the host hears of it, so side effects go out as sub edits
    // ahead of this parameter's own performEdit.
    setParamNormalized(ParamID(index), value);
    return performEdit(ParamID(index), value);
}

void YQpx3ControllerWrapper::QRP_NotifyParameterChange(long index)
{
    if (!storage)
        return;
    auto push = [this](long i) {
        const float v = storage->GetNormalizedValue(i);
        beginEdit(ParamID(i));
        performEdit(ParamID(i), v);
        if (Parameter* p = parameters.getParameter(ParamID(i)))
            p->setNormalized(v);
        endEdit(ParamID(i));
    };
    // An index of -1 stands for the whole storage; only parameters whose value differs are then
    // sent, each as a complete gesture.
    if (index != -1) {
        push(index);
        return;
    }
    for (long i = 0; i < storage->GetNumParameters(); ++i) {
        Parameter* p = parameters.getParameter(ParamID(i));
        // The parameter's value is narrowed to float first: 0.1 held as a double is not equal to
        // 0.1f and would look like a change.
        if (p && float(p->getNormalized()) != storage->GetNormalizedValue(i))
            push(i);
    }
}

bool YQpx3ControllerWrapper::QRP_SetEffectProperty(long id, const void* data)
{
    return effect ? effect->SetEffectProperty(id, data) : false;
}

bool YQpx3ControllerWrapper::QRP_GetEffectProperty(long id, void* data)
{
    // Answered without the effect, so meters can be read before one is connected. The caller gets
    // a pointer to a buffer the controller still owns.
    if (id == kQRP_EffectProperty_VuBuffer) {
        if (!data)
            return false;
        *static_cast<YVuBuffer**>(data) = meterBuffer;
        return true;
    }
    return effect ? effect->GetEffectProperty(id, data) : false;
}

ResultCode YQpx3ControllerWrapper::getMidiControllerAssignment(int32, int16, int16 number, ParamID& id)
{
    if (!TheEffectBuild().identity.useMidi.get() || number < 0 || number > 129)
        return resultFalse;
    // Bus and channel play no part in the id; number 129, for example, gives 0x20000081.
    id = kQpx3MidiIdBase + ParamID(number);
    return resultOk;
}

ResultCode YQpx3ControllerWrapper::setComponentState(IBStream*)
{
    if (!storage)
        return resultOk;
    // The stream is not read: values come straight from the storage, which must already hold the
    // loaded state when the host calls this.
    for (long i = 0; i < storage->GetNumParameters(); ++i) {
        if (Parameter* p = parameters.getParameter(ParamID(i)))
            p->setNormalized(storage->GetNormalizedValue(i));
    }
    return resultOk;
}

void YQpx3ControllerWrapper::SetActive(bool state)
{
    active = state;
    // Walks the list itself, so a view must not add or remove views from inside SetPluginPower.
    for (YQpx3DependentView* view : dependentViews)
        view->SetPluginPower(state);
}

void YQpx3ControllerWrapper::addDependentView(YQpx3DependentView* view)
{
    if (view && std::find(dependentViews.begin(), dependentViews.end(), view) == dependentViews.end())
        dependentViews.push_back(view);
}

void YQpx3ControllerWrapper::removeDependentView(YQpx3DependentView* view)
{
    dependentViews.erase(std::remove(dependentViews.begin(), dependentViews.end(), view), dependentViews.end());
}
