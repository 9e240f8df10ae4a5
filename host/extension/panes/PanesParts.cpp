#include "PanesParts.h"

#include "ExtensionService.h"
#include "Observers.h"

#include "module/QpxVendor.h"

#include "ItemTable.h"
#include "MemAPITypes.h"
#include "PaneClassIds.h"

#include <algorithm>
#include <utility>

namespace Ostrel {

PanesParts::PanesParts(XQF_ZVM* service)
    : service(service), values(records, [this] {
          return mixer ? mixer->getChannels(true) : std::vector<IDevice*>();
      })
{
}

PanesParts::~PanesParts()
{
    for (CCustomPanData* r : records) {
        if (auto* c = static_cast<KorvaneXJInputChannelController*>(r->controller)) {
            c->detachOwner();
            c->release();
        }
        delete r;
    }
    if (tempMemory)
        tempMemory->Release();
}

IZQMemAPI* PanesParts::GetTempMemAPI()
{
    if (!tempMemory && service && service->CreateTempMemAPI(&tempMemory) != 0)
        tempMemory = nullptr;
    return tempMemory;
}

void PanesParts::create(FUnknown* context, IHostClasses*)
{
    hostContext = context;
    getMixer();
}

void PanesParts::terminateComponent()
{
    removeInputChannelArray();
}

HostMixer* PanesParts::getMixer()
{
    if (!mixer && service && service->getHostClasses()) {
        XQF_ZVM* s = service;
        mixer = std::make_unique<HostMixer>(s->getHostClasses(), [s] { return s->getZQDevice(true); });
    }
    return mixer.get();
}

PortFlags PanesParts::flags()
{
    return PortFlags{service->getPortHandlerLock(), service->busChanged, service->outputPortsChanged,
                     service->inputPortsChanged};
}

void PanesParts::makeInputChannelArray(bool build, bool)
{
    HostMixer* m = getMixer();
    if (!m || !build)
        return;
    FGuard guard(service->getTrackParamLock());
    for (IDevice* channel : m->getChannels(true)) {
        auto* rec = new CCustomPanData;
        rec->channel = channel;
        records.push_back(rec);
    }
    installChannelControllers();
}

CCustomPanData* PanesParts::GetCCustomPanData(KorvaneXJInputChannelController* c)
{
    for (CCustomPanData* r : records)
        if (r->controller == c && c && r->device && r->device->getMemAPI())
            return r;
    return nullptr;
}

bool PanesParts::holdPaneEdit(KorvaneXJInputChannelController* c, int32 tag, int32 value)
{
    // The recall's last pass sets the stored values again: what the user
    // set before it, or before the device's answers to it came in, is set
    // once more when it has settled.
    if (!service || !(service->recallPending || service->recallSettling))
        return false;
    CCustomPanData* rec = GetCCustomPanData(c);
    if (!rec || !rec->channel)
        return false;
    for (auto it = heldEdits.begin(); it != heldEdits.end(); ++it)
        if (it->channel == rec->channel && it->tag == tag) {
            heldEdits.erase(it);
            break;
        }
    heldEdits.push_back(HeldEdit{rec->channel, tag, value});
    return true;
}

namespace {
// The items of one channel-strip block, each on the block's channel.
constexpr uint16 kFirstStripItem = FxCompBypass;
constexpr uint16 kLastStripItem = FxEqPeqGain;
} // namespace

void PanesParts::noteStripDelivery(KorvaneXJInputChannelController* c, bool after,
                                   const CustomPaneQpxPlugin::Edits& edits)
{
    if (!after)
        stripBefore.clear();
    // A strip still on the recalled memory keeps its edits until its block
    // is there, also once the recall has settled.
    const bool recalling = service && (service->recallPending || service->recallSettling);
    if (!recalling && !(c && c->isOnRecalledStrip()))
        return;
    CCustomPanData* rec = GetCCustomPanData(c);
    if (!rec || !rec->channel)
        return;
    uint16 block = 0;
    IZQMemAPI* mem = PaneValues::GetFxBlockID(rec, &block);
    if (!mem || block == 65535) {
        // A strip not yet on the device keeps its edits: they go to its
        // block once it is there (or when the recall has settled).
        if (after)
            return;
        for (const auto& e : edits) {
            for (auto it = heldStripParams.begin(); it != heldStripParams.end(); ++it)
                if (it->channel == rec->channel && it->id == e.first) {
                    heldStripParams.erase(it);
                    break;
                }
            heldStripParams.push_back(HeldParam{rec->channel, e.first, e.second});
        }
        return;
    }
    if (!recalling)
        return;
    // What the delivery changed in the memory is what the editor's edits
    // wrote; values the strip only took from the device are written as
    // they are, changing nothing.
    for (uint16 id = kFirstStripItem; id <= kLastStripItem; ++id) {
        uint32 v = 0;
        const bool read = mem->GetPrm(id, block, &v, 0) == 0;
        if (!after) {
            stripBefore.push_back(read ? v : ~0u);
            continue;
        }
        const size_t at = size_t(id - kFirstStripItem);
        if (!read || at >= stripBefore.size() || stripBefore[at] == v)
            continue;
        for (auto it = heldStripEdits.begin(); it != heldStripEdits.end(); ++it)
            if (it->channel == rec->channel && it->tag == id) {
                heldStripEdits.erase(it);
                break;
            }
        heldStripEdits.push_back(HeldEdit{rec->channel, int32(id), int32(v)});
    }
    if (after)
        stripBefore.clear();
}

IZQMemAPI* PanesParts::recalledStrip(KorvaneXJInputChannelController* c, uint16* block)
{
    if (!service || !(service->recallPending || service->recallSettling) || !paneCash || !block)
        return nullptr;
    CCustomPanData* rec = GetCCustomPanData(c);
    IZQMemAPI* temp = GetTempMemAPI();
    if (!rec || rec->fxBlock != 0 || !temp)
        return nullptr;
    *block = 0;
    if (!paneCash->storedStrip(rec, temp, *block))
        return nullptr;
    // As recalled: what differs when the strip is placed is the person's.
    recalledFor = rec->channel;
    recalledValues.clear();
    for (uint16 id = kFirstStripItem; id <= kLastStripItem; ++id) {
        uint32 v = 0;
        recalledValues.push_back(temp->GetPrm(id, *block, &v, 0) == 0 ? v : ~0u);
    }
    return temp;
}

void PanesParts::stripPlaced(KorvaneXJInputChannelController* c)
{
    CCustomPanData* rec = GetCCustomPanData(c);
    CustomPaneQpxPlugin* strip = c ? c->getCSPlugin() : nullptr;
    if (!rec || !rec->channel || !strip)
        return;
    // What its editor wrote into the recalled memory goes to the block, as
    // the person's edits (the memory shows one strip at a time: only the
    // one recalled last).
    uint16 block = 0;
    IZQMemAPI* mem = PaneValues::GetFxBlockID(rec, &block);
    IZQMemAPI* temp = recalledFor == rec->channel ? tempMemory : nullptr;
    const bool recalling = service && (service->recallPending || service->recallSettling);
    bool carried = false;
    if (mem && block != 65535 && temp) {
        for (uint16 id = kFirstStripItem; id <= kLastStripItem; ++id) {
            const size_t at = size_t(id - kFirstStripItem);
            uint32 v = 0;
            if (at >= recalledValues.size() || temp->GetPrm(id, 0, &v, 0) != 0 || v == recalledValues[at])
                continue;
            mem->SetPrm(id, block, v, 0, 0, true);
            if (recalling)
                heldStripEdits.push_back(HeldEdit{rec->channel, int32(id), int32(v)});
            carried = true;
        }
    }
    recalledFor = nullptr;
    recalledValues.clear();
    // The edits held while the strip had no block: set again when the
    // recall settles, or now when it has settled already.
    std::vector<HeldParam> placed;
    for (auto it = heldStripParams.begin(); !recalling && it != heldStripParams.end();) {
        if (it->channel == rec->channel) {
            placed.push_back(*it);
            it = heldStripParams.erase(it);
        } else {
            ++it;
        }
    }
    // As the person made them, now on the device: edits of the project.
    for (const HeldParam& e : placed)
        strip->editParameter(e.id, e.value);
    if (!recalling && (carried || !placed.empty()) && service)
        service->markProjectEdited();
}

bool PanesParts::setHeldPaneEdits()
{
    // The strip's items go to its block now, wherever the recall put it.
    std::vector<HeldEdit> stripEdits;
    stripEdits.swap(heldStripEdits);
    for (const HeldEdit& e : stripEdits) {
        for (const CCustomPanData* r : records) {
            uint16 block = 0;
            IZQMemAPI* mem = r->channel == e.channel ? PaneValues::GetFxBlockID(r, &block) : nullptr;
            uint32 now = 0;
            if (!mem || block == 65535 || (mem->GetPrm(uint16(e.tag), block, &now, 0) == 0 && now == uint32(e.value)))
                continue;
            mem->SetPrm(uint16(e.tag), block, uint32(e.value), 0, 0, true);
        }
    }
    // Edits kept in a strip that was on no block: to the strip of the same
    // channel now, as the user made them.
    std::vector<HeldParam> params;
    params.swap(heldStripParams);
    for (const HeldParam& e : params)
        for (const CCustomPanData* r : records) {
            KorvaneXJInputChannelController* controller = r->channel == e.channel ? GetChannelController(r) : nullptr;
            if (controller && controller->getCSPlugin())
                controller->getCSPlugin()->editParameter(e.id, e.value);
        }
    std::vector<HeldEdit> edits;
    edits.swap(heldEdits);
    for (const HeldEdit& e : edits) {
        IValue* v = nullptr;
        {
            FGuard guard(service ? service->getTrackParamLock() : nullptr);
            for (const CCustomPanData* r : records) {
                PValueContainer* values = r->channel == e.channel && r->device && GetChannelController(r)
                                              ? GetChannelController(r)->getValues()
                                              : nullptr;
                if (values)
                    v = values->getValueByTag(e.tag);
            }
        }
        if (!v || v->getInt() == e.value)
            continue;
        v->beginEdit();
        v->setInt(e.value, true);
        v->endEdit();
    }
    return !edits.empty() || !stripEdits.empty() || !params.empty();
}

bool PanesParts::installChannelControllers()
{
    HostMixer* m = getMixer();
    if (!m)
        return false;
    FGuard guard(service->getTrackParamLock());
    bool changed = false;
    const std::vector<IDevice*> inputs = m->getChannels(true);
    CkNetDevInfo* dev = service->getZQDevice(true);
    for (CCustomPanData* rec : records) {
        if (!rec->channel)
            continue;
        if (!HostMixer::IsUseBus(rec->channel, inputs)) {
            changed |= UninstallChannelControllers(rec, true);
            rec->channel = nullptr;
            continue;
        }
        if (!service->isDriverOurs() || m->checkBus(true, rec->channel) != 0) {
            changed |= UninstallChannelControllers(rec, false);
            continue;
        }
        FUnknownPtr<IIOChannel> io(rec->channel);
        FUnknownPtr<ISubControllerHandler> handler(rec->channel);
        uint32 triple[3] = {0, 0, 0};
        IZQMemAPI* mem = io ? m->GetMemAPI(io, triple) : nullptr;
        if (rec->device) {
            const bool moved = triple[0] != rec->portCount || triple[1] != rec->firstChannel ||
                               (triple[0] == 2 && triple[2] != rec->secondChannel);
            if (mem != rec->device->getMemAPI()) {
                changed |= UninstallChannelControllers(rec, false);
            } else if (moved) {
                // The track's former inputs are free again; its settings go
                // with it to the pane it gets for its new ports in this pass.
                if (paneCash)
                    paneCash->keepMovedChannel(rec);
                InitInputBus(rec);
                changed |= UninstallChannelControllers(rec, false);
            } else {
                continue;
            }
        }
        if (!dev || !dev->IsOpenPort() || !mem || !handler || handler->getSubController())
            continue;
        FUnknown* context = hostContext ? hostContext : service->getHostClasses();
        auto* controller = new KorvaneXJInputChannelController(this, io);
        controller->initialize(context);
        const bool accepted = handler->setSubController(controller) == resultOk;
        if (accepted) {
            rec->device = dev;
            rec->controller = controller;
            rec->portCount = triple[0];
            rec->firstChannel = triple[1];
            rec->secondChannel = triple[2];
            uint32 mode = 0;
            if (mem->GetPrm(SysDigitalMode, 0, &mode, 0) == 0)
                rec->digitalMode = mode;
            bindChannels(rec);
            values.SetRequestToMemAPI(rec);
            observeChannel(true, rec);
            // The pane shows whether its device's reverb editor is open.
            if (reverbEditors && reverbEditors->isReverbEditorOpen(dev->GetGuid()))
                controller->OnOffReverbButton(true);
            // The block of the insert point the channel uses: asking the
            // other point too would read 0 there and drop the block.
            if (const int32 at = PaneValues::getInsertPointPosition(rec))
                values.refreshFX(at == 1 ? ChFxInsPrePatch : ChFxInsPostPatch, rec);
            // The editor kept open for the channel in a rebuild, with its
            // strip; else a new strip hosted for the channel.
            auto kept = std::find_if(keptEditors.begin(), keptEditors.end(), [&](const KeptEditor& k) {
                return k.channel == rec->channel && k.device == dev && k.ports[0] == rec->portCount &&
                       k.ports[1] == rec->firstChannel && k.ports[2] == rec->secondChannel;
            });
            if (kept != keptEditors.end()) {
                controller->giveEditor(kept->editor);
                keptEditors.erase(kept);
                controller->setFsToCustomPlugin(dev->record().sampleRate);
                changed = true;
                continue;
            }
            auto* strip = new CustomPaneQpxPlugin;
            const bool stereo = rec->portCount == 2;
            if (strip->setupPlugin(FUID(stereo ? kCustomPaneChannelStripStereoComponentId
                                               : kCustomPaneChannelStripMonoComponentId),
                                   FUID(stereo ? kChannelStripStereoComponentId : kChannelStripMonoComponentId),
                                   context)) {
                strip->setNames(Get_QRP_QPX_VENDOR_STRING(), stereo ? kChannelStripStereoName : kChannelStripMonoName);
                controller->addCSPlugin(strip);
                // The strip runs at the device's rate from the start.
                controller->setFsToCustomPlugin(dev->record().sampleRate);
            }
            strip->release();
            changed = true;
        } else {
            controller->detachOwner();
            controller->release();
        }
        // An accepted controller keeps the creation reference in its record:
        // the host may drop its own at any time (a removed track).
    }
    if (paneCash) {
        if (changed)
            paneCash->RecallCustomCStripPlugin();
        else
            paneCash->refreshCustomCStripPlugin();
    }
    return changed;
}

void PanesParts::bindChannels(const CCustomPanData* rec)
{
    IZQMemAPI* mem = rec && rec->device ? rec->device->getMemAPI() : nullptr;
    if (!mem)
        return;
    // A digital input gets fader link, a two-port channel the pair.
    const uint16 first = uint16(rec->firstChannel);
    // The pairing the inputs had before a track took them, for when it
    // leaves them.
    const uint32 pair = rec->firstChannel & ~1u;
    uint32 was = 0;
    if (pairBefore.find(pair) == pairBefore.end() && mem->GetPrm(ChPairOnf, first, &was, 0) == 0)
        pairBefore[pair] = was;
    // Written only where the device holds otherwise: every installation
    // pass binds again, and two tracks may share an input.
    const std::pair<uint16, uint32> wanted[2] = {{ChFaderLinkOnf, linkOf(rec)}, {ChPairOnf, pairOf(rec)}};
    for (const auto& w : wanted) {
        uint32 held = 0;
        if (mem->GetPrm(w.first, first, &held, 0) != 0 || held != w.second)
            mem->SetPrm(w.first, first, w.second, 0, 0, true);
    }
}

void PanesParts::bindInDefaults(IZQMemAPI* defaults, CkNetDevInfo* dev)
{
    // The defaults unpair every channel; a pane installed before them keeps
    // its channels' pair, or its strip and editor reach one channel only.
    // Bound in the scene itself, the device never sees them unpaired and
    // paired again.
    if (!defaults || !dev)
        return;
    FGuard guard(service ? service->getTrackParamLock() : nullptr);
    for (CCustomPanData* rec : records)
        if (rec && rec->controller && rec->device == dev) {
            const uint16 first = uint16(rec->firstChannel);
            defaults->SetPrm(ChFaderLinkOnf, first, linkOf(rec), 0, 0, false);
            defaults->SetPrm(ChPairOnf, first, pairOf(rec), 0, 0, false);
        }
}

void PanesParts::InitInputBus(const CCustomPanData* rec)
{
    IZQMemAPI* mem = rec && rec->device ? rec->device->getMemAPI() : nullptr;
    if (!mem)
        return;
    uint32 level = 0;
    bool isSigned = false;
    mem->GetPrmDef(ChSendFxBusLevel, &level, &isSigned, 0);
    const uint32 channels[2] = {rec->firstChannel, rec->secondChannel};
    const uint32 count = rec->portCount < 2 ? rec->portCount : 2;
    for (uint32 k = 0; k < count; ++k)
        mem->SetPrm(ChSendFxBusLevel, uint16(channels[k]), level, 0, 0, true);
    if (rec->firstChannel <= 7)
        for (uint32 k = 0; k < count; ++k) {
            mem->SetPrm(ChPhaseOnf, uint16(channels[k]), 0, 0, 0, true);
            mem->SetPrm(ChHpfOnf, uint16(channels[k]), 0, 0, 0, true);
        }
    mem->ResetFxPatch(SMD_FX_TYPE_CHANNEL_STRIP, uint16(rec->firstChannel));
    // The inputs' pairing as it was before the track took them, once no
    // other track of the device is on that pair.
    const uint32 pair = rec->firstChannel & ~1u;
    auto was = pairBefore.find(pair);
    if (was == pairBefore.end())
        return;
    for (const CCustomPanData* r : records) {
        if (!r || r == rec || !r->controller || r->device != rec->device)
            continue;
        const uint32 count = r->portCount < 2 ? r->portCount : 2;
        for (uint32 k = 0; k < count; ++k)
            if (((k == 0 ? r->firstChannel : r->secondChannel) & ~1u) == pair)
                return;
    }
    mem->SetPrm(ChPairOnf, uint16(rec->firstChannel), was->second, 0, 0, true);
    pairBefore.erase(was);
}

void PanesParts::observeChannel(bool on, const CCustomPanData* rec)
{
    IZQMemAPI* mem = rec && rec->device ? rec->device->getMemAPI() : nullptr;
    IMemObserver* observer = mem ? rec->device->getMemObserver() : nullptr;
    if (!observer)
        return;
    // The insert points, and what the pane shows of the first channel: a
    // front-panel edit reaches the pane through the idle call.
    static const uint16 ids[] = {ChFxInsPrePatch, ChFxInsPostPatch, ChSendFxBusLevel, ChHpfOnf, ChPhaseOnf};
    const uint16 first = uint16(rec->firstChannel);
    for (uint16 id : ids) {
        if (on)
            mem->RegisterObserver(id, first, observer);
        else
            mem->UnregisterObserver(id, first, observer);
    }
}

bool PanesParts::isChangedPortAssign(const CCustomPanData* rec)
{
    HostMixer* m = getMixer();
    if (!m || !rec || !rec->channel)
        return false;
    FUnknownPtr<IIOChannel> io(rec->channel);
    if (!io)
        return false;
    uint32 triple[3] = {0, 0, 0};
    m->GetMemAPI(io, triple);
    return triple[0] != rec->portCount || triple[1] != rec->firstChannel || triple[2] != rec->secondChannel;
}

int32 PanesParts::findEqualBus(int32 index, const CCustomPanData* rec)
{
    HostMixer* m = getMixer();
    if (!m || !rec)
        return 0;
    for (size_t i = size_t(index) + 1; i < records.size(); ++i) {
        CCustomPanData* other = records[i];
        if (!other)
            return 0;
        if (!other->device)
            continue;
        FUnknownPtr<IIOChannel> io(other->channel);
        uint32 t[3] = {0, 0, 0};
        if (io)
            m->GetMemAPI(io, t);
        const bool equal = t[0] == rec->portCount && t[1] == rec->firstChannel && t[2] == rec->secondChannel;
        return equal ? int32(i) : 0;
    }
    return 0;
}

bool PanesParts::reassignRecord(int32 index)
{
    HostMixer* m = getMixer();
    if (!m || index < 0 || size_t(index) >= records.size() || !records[size_t(index)])
        return false;
    CCustomPanData* rec = records[size_t(index)];
    FUnknownPtr<IIOChannel> io(rec->channel);
    if (!io)
        return false;
    FGuard guard(service->getTrackParamLock());
    uint32 t[3] = {0, 0, 0};
    m->GetMemAPI(io, t);
    if (!rec->device) {
        // A channel without pane now on the ports of a later one: that one
        // gives them up.
        if (t[1] >= 256)
            return false;
        CCustomPanData wanted;
        wanted.portCount = t[0];
        wanted.firstChannel = t[1];
        wanted.secondChannel = t[2];
        const int32 j = findEqualBus(index, &wanted);
        if (j == 0)
            return false;
        InitInputBus(records[size_t(j)]);
        UninstallChannelControllers(records[size_t(j)], false);
        installChannelControllers();
        return true;
    }
    if (!isChangedPortAssign(rec))
        return false;
    // The track's settings go with it; its former inputs are reset.
    if (paneCash)
        paneCash->keepMovedChannel(rec);
    CCustomPanData moved = *rec;
    moved.portCount = t[0];
    moved.firstChannel = t[1];
    moved.secondChannel = t[2];
    moved.fxBlock = 0;
    InitInputBus(rec);
    UninstallChannelControllers(rec, false);
    // The new inputs start from neutral, and a later channel that held
    // them lets them go.
    if (moved.firstChannel < 256)
        InitInputBus(&moved);
    if (const int32 j = findEqualBus(index, &moved)) {
        InitInputBus(records[size_t(j)]);
        UninstallChannelControllers(records[size_t(j)], false);
    }
    return true;
}

bool PanesParts::UninstallChannelControllers(CCustomPanData* rec, bool channelGone)
{
    if (!rec || !rec->controller)
        return false;
    // A track that left the mixer gives its inputs back.
    if (channelGone)
        InitInputBus(rec);
    observeChannel(false, rec);
    IZQMemAPI* mem = rec->device ? rec->device->getMemAPI() : nullptr;
    if (mem) {
        if (rec->fxBlock != 0)
            values.regstFXController(false, rec);
        // The channel gives its strip back whether or not the record still
        // knows the block: a strip left behind stays on the device after
        // the pane has gone.
        mem->ResetFxPatch(SMD_FX_TYPE_CHANNEL_STRIP, uint16(rec->firstChannel));
    }
    rec->fxBlock = 0;
    // Every controller of these records is an input-channel controller.
    auto* c = static_cast<KorvaneXJInputChannelController*>(rec->controller);
    rec->controller = nullptr;
    rec->device = nullptr;
    c->detachOwner();
    if (!channelGone && rec->channel) {
        FUnknownPtr<ISubControllerHandler> handler(rec->channel);
        if (handler && handler->getSubController() == static_cast<IPlugController*>(c))
            handler->removeSubController();
    }
    c->release();
    return true;
}

void PanesParts::deliverStripEdits()
{
    // Only to the device this run holds, open: the panes of a device that
    // went, or of a service that ends, take nothing to it.
    CkNetDevInfo* dev = service && !service->isTerminated() ? service->getZQDevice(true) : nullptr;
    if (!dev || !dev->IsOpenPort())
        return;
    for (CCustomPanData* r : records)
        if (KorvaneXJInputChannelController* c = r && r->device == dev ? GetChannelController(r) : nullptr)
            if (CustomPaneQpxPlugin* strip = c->getCSPlugin())
                strip->deliverPending();
}

void PanesParts::removeInputChannelArray()
{
    // Also reached from the service's destruction (through the parts before
    // this one), when its lock is gone: with nothing left, touch nothing.
    if (records.empty())
        return;
    // An edit made in a strip's editor since the last idle call would go
    // with its strip: delivered first, before the strips are cached. In a
    // recall it is held and set again once the recall is through, as one
    // made earlier is.
    deliverStripEdits();
    FGuard guard(service ? service->getTrackParamLock() : nullptr);
    if (paneCash) {
        paneCash->dropMovedChannels();
        paneCash->cacheCustomCStripPlugin();
    }
    const std::vector<IDevice*> inputs = mixer ? mixer->getChannels(true) : std::vector<IDevice*>();
    for (CCustomPanData*& r : records) {
        const bool inUse = HostMixer::IsUseBus(r->channel, inputs);
        // A track moved to other inputs since its pane was made: the inputs
        // it left are reset, its settings go with it to its next pane.
        if (inUse && r->controller && isChangedPortAssign(r)) {
            if (paneCash)
                paneCash->keepMovedChannel(r);
            InitInputBus(r);
        }
        UninstallChannelControllers(r, !inUse);
        delete r;
        r = nullptr;  // the later ones still look at the list
    }
    records.clear();
}

void PanesParts::rebuildInputChannelArray()
{
    // Edits still in the strips reach their processors first, as at any
    // removal; then each open editor leaves its controller with its strip.
    deliverStripEdits();
    {
        FGuard guard(service ? service->getTrackParamLock() : nullptr);
        for (CCustomPanData* r : records) {
            KorvaneXJInputChannelController* c = GetChannelController(r);
            if (!c || !c->getEditorWindow() || !r->device || isChangedPortAssign(r))
                continue;
            KeptEditor kept{r->channel, r->device, {r->portCount, r->firstChannel, r->secondChannel}, c->takeEditor()};
            if (kept.editor.window)
                keptEditors.push_back(kept);
        }
    }
    removeInputChannelArray();
    makeInputChannelArray(true, false);
    // A channel that got no pane of the same device and ports: its editor
    // closes, as it would have with its controller.
    std::vector<KeptEditor> left;
    left.swap(keptEditors);
    for (const KeptEditor& k : left)
        KorvaneXJInputChannelController::closeKeptEditor(k.editor);
}

bool PanesParts::refreshInputChannelArray()
{
    HostMixer* m = getMixer();
    if (!m || records.empty())
        return false;
    FGuard guard(service->getTrackParamLock());
    const std::vector<IDevice*> inputs = m->getChannels(true);
    if (inputs.size() != records.size())
        return false;
    CkNetDevInfo* dev = service->getZQDevice(true);
    const bool driverOurs = service->isDriverOurs();
    for (size_t i = 0; i < records.size(); ++i) {
        const CCustomPanData* rec = records[i];
        if (rec->channel != inputs[i] || m->checkSystemPortName(rec->channel) != 1)
            return false;
        // A channel on the interface's ports has its pane, with the device
        // and ports it was installed for; any other has none.
        const bool wanted = driverOurs && m->checkBus(true, rec->channel) == 0;
        if (wanted != (rec->controller != nullptr))
            return false;
        if (!rec->controller)
            continue;
        FUnknownPtr<ISubControllerHandler> handler(rec->channel);
        if (!dev || !dev->IsOpenPort() || rec->device != dev || isChangedPortAssign(rec) || !handler ||
            handler->getSubController() != static_cast<IPlugController*>(GetChannelController(rec)))
            return false;
    }
    for (CCustomPanData* rec : records)
        if (rec->controller)
            values.SetRequestToMemAPI(rec);
    return true;
}

void PanesParts::openAurelX(int32 open, IIOChannel* channel)
{
    HostMixer* m = getMixer();
    if (!reverbEditors || !channel || !m)
        return;
    reverbEditors->openAurelX(m->GetGuid(channel), open != 0);
}

void PanesParts::SetMemAPIToCustomPane(int32, uint16 id, uint16 channel, uint32 value)
{
    FGuard guard(service ? service->getTrackParamLock() : nullptr);
    values.SetMemAPIToCustomPane(id, channel, value);
}

void PanesParts::setFsToCustomPlugin()
{
    FGuard guard(service ? service->getTrackParamLock() : nullptr);
    const std::vector<IDevice*> inputs = mixer ? mixer->getChannels(true) : std::vector<IDevice*>();
    for (CCustomPanData* r : records)
        if (KorvaneXJInputChannelController* c = GetChannelController(r))
            if (HostMixer::IsUseBus(r->channel, inputs))
                c->setFsToCustomPlugin(r->device ? r->device->record().sampleRate : 0);
}

void PanesParts::makeQPXMixerDependency()
{
    if (HostMixer* m = getMixer())
        m->makeQPXMixerDependency(static_cast<IDependent*>(service));
}

void PanesParts::removeQPXMixerDependency()
{
    if (mixer)
        mixer->removeQPXMixerDependency();
}

bool PanesParts::onIdleCheckChangeBus()
{
    HostMixer* m = getMixer();
    return m && m->onIdleCheckChangeBus(flags(), this) == 1;
}

void PanesParts::onPortChange(IPort* port, int32 change)
{
    if (service)
        HostMixer::onPortChange(flags(), port, change);
}

IDevice* PanesParts::recordBus(int32 index)
{
    return index >= 0 && size_t(index) < records.size() ? records[size_t(index)]->channel : nullptr;
}

void PanesParts::rebuildRecords()
{
    removeInputChannelArray();
    makeInputChannelArray(true, true);
}

void PanesParts::reinstallControllers()
{
    // Panes whose channels kept their ports and device are only refreshed:
    // taking them down would drop their strips and close their editors.
    if (refreshInputChannelArray())
        return;
    deliverStripEdits();
    FGuard guard(service->getTrackParamLock());
    if (paneCash)
        paneCash->cacheCustomCStripPlugin();
    const std::vector<IDevice*> inputs = mixer ? mixer->getChannels(true) : std::vector<IDevice*>();
    for (CCustomPanData* r : records)
        if (HostMixer::IsUseBus(r->channel, inputs) && r->device)
            UninstallChannelControllers(r, false);
    installChannelControllers();
}

} // namespace Ostrel
