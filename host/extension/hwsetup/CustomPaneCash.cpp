/*
 * Keeps the input channels' strip settings, and the state of the reverb editor, while the host's
 * panes go away and come back, and moves them between the project and the device. For a removal
 * pass, cacheCustomCStripPlugin fills two lists that RecallCustomCStripPlugin plays back and
 * empties; channels that moved wait in a list of their own. For the project, captureInputBuses
 * reads the live panes, and SetCustomPaneParams sends the stored ones through a temporary memory
 * as one scene. Stored inputs without a channel are parked with the project's entry, and a later
 * recall tries them again by their port names.
 */
#include "CustomPaneCash.h"

#include "DeviceInfo.h"
#include "ExtensionService.h"
#include "HWSetupParts.h"
#include "ProjectFile.h"
#include "Text16.h"

#include "ItemTable.h"
#include "MemAPITypes.h"
#include "module/ConvSmdData.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Ostrel {

namespace {

// A stored text field as a string, bounded by the field.
std::string fieldText(const char8* field, size_t size)
{
    // A field filled to its last byte has no terminator; strnlen then stops at the field's size.
    return std::string(field, strnlen(field, size));
}

// Null for a missing record as well as for one without a device, so callers have a single pointer
// to test.
IZQMemAPI* memOf(const CCustomPanData* rec)
{
    return rec && rec->device ? rec->device->getMemAPI() : nullptr;
}

// Spot data to the memory of the strip's block; false when it does not convert.
bool sendSpotData(IZQMemAPI* memory, const char8* name, size_t nameSize, const uint8* block, uint16 blockChannel)
{
    if (!memory)
        return false;
    const std::string n = fieldText(name, nameSize);
    // Sized before the call, because ConvSmdData gets a bare pointer and no count.
    std::vector<T_SMD_PRMINFO> records(kConvSmd_RecordCount);
    if (ConvSmdData(n.c_str(), block, kConvSmd_BlockSize, blockChannel, records.data()) != kConvSmd_OK)
        return false;
    memory->SetMorphData(records.data());
    return true;
}

} // namespace

CustomPaneCash::CustomPaneCash(XQF_ZVM* service, HWSetupParts* owner, PanesParts* panes)
    : service(service), owner(owner), panes(panes)
{
}

CustomPaneCash::~CustomPaneCash()
{
    // Both lists own their entries through raw pointers, so what was cached and never recalled is
    // freed here.
    removeCustomCStripPlugin();
}

// Gives the channel's port names as UTF-8, two at most, ending at the first missing name. count is
// 0 whenever the answer is false; it can also be 0 with true, when the host names no port.
bool CustomPaneCash::channelPorts(IDevice* channel, std::string names[2], int32& count)
{
    HostMixer* m = panes ? panes->getMixer() : nullptr;
    int32 positions[2] = {0, 0};
    const char16* n[2] = {nullptr, nullptr};
    count = 0;
    if (!m || !m->GetIOBusInfo(channel, positions, n, true))
        return false;
    for (; count < 2 && n[count]; ++count)
        names[count] = utf8Of(n[count]);
    return true;
}

// ---- the in-memory cache across removal passes -----------------------------

void CustomPaneCash::cacheCustomCStripPlugin()
{
    HostMixer* m = panes ? panes->getMixer() : nullptr;
    if (!m)
        return;
    for (CCustomPanData* rec : panes->getRecords()) {
        // A checkBus answer of 0 counts as having a pane here, as it does in the recall and in
        // captureInputBuses.
        if (!rec || !rec->channel || m->checkBus(true, rec->channel) != 0)
            continue;
        std::string ports[2];
        int32 count = 0;
        KorvaneXJInputChannelController* c = PanesParts::GetChannelController(rec);
        if (!channelPorts(rec->channel, ports, count) || !c)
            continue;
        auto* bus = new tagINBus;
        // Zeroed because the strip values, morph name and morph block are filled in only for a
        // channel with an insert and a block.
        std::memset(bus, 0, sizeof *bus);
        bus->insertMode = c->GetControlValue(kTagInsertMode);
        bus->drive = c->GetControlValue(kTagDriveAmount);
        bus->morph = c->GetControlValue(kTagMorphFactor);
        // fxBlock counts from 1 and 0 means no block, while SetMorphParams2Cash takes an index
        // from 0: fxBlock 3 is passed as 2.
        if (bus->insertMode != 0 && memOf(rec) && rec->fxBlock != 0) {
            // SetMorphParams2Cash fills the project's form of a strip, so it goes through a
            // temporary. Three parts are copied over; drive and morph stay as read from the
            // controls.
            tagCustomPaneCash strip;
            std::memset(&strip, 0, sizeof strip);
            SetMorphParams2Cash(rec->device, int32(rec->fxBlock - 1), strip);
            std::memcpy(bus->stripValues, strip.stripValues, sizeof bus->stripValues);
            std::memcpy(bus->morphName, strip.morphTableName, sizeof bus->morphName);
            std::memcpy(bus->morphBlock, strip.morphPresets, sizeof bus->morphBlock);
        }
        bus->editInsert = c->GetControlValue(kTagEditInsert);
        copyCashName(bus->hostName, sizeof bus->hostName, rec->channel->getName());
        for (int32 k = 0; k < count; ++k)
            copyCashText(bus->portNames[k], sizeof bus->portNames[k], ports[k].c_str());
        inputBuses.push_back(bus);
    }

    KorvaneXJComponent* component = owner ? owner->getComponent() : nullptr;
    CkNetDevInfo* dev = service ? service->getZQDevice(true) : nullptr;
    if (!component || !dev)
        return;
    KorvaneXJHardwareInstanceController* page = component->GetHardwareController(dev->GetGuid());
    // The reverb is cached only while its editor is open, since the recall uses the entry to open
    // it again.
    if (!page || !page->isEditorOpen())
        return;
    owner->setReverbPresets(dev);
    // Comes after setReverbPresets, so that entry 0, copied to values[0] below, is the device's
    // own FxRevTime.
    dev->reverbParams[0] = dev->GetCashParam(FxRevTime, 0);
    auto* info = new tagAurelXBtnInfo;
    std::memset(info, 0, sizeof *info);
    info->key = dev->GetGuid();
    info->open = 1;
    // The index is the distance from FxRevTime: SetCustomAurelXParameters sends values[i] to the
    // id FxRevTime + i, so both loops must keep the same length and order.
    for (int32 i = 0; i < 11; ++i)
        info->values[i] = int32(dev->reverbParams[i]);
    reverbButtons.push_back(info);
}

// Takes a pane's settings from its controls, and the strip from the device when there is an insert
// with a block. Without a controller the pane stays all zero. Names are left empty:
// applyMovedChannels finds the channel by its pointer, not by name or ports.
void CustomPaneCash::capturePane(const CCustomPanData* rec, tagCustomPaneCash& pane)
{
    std::memset(&pane, 0, sizeof pane);
    KorvaneXJInputChannelController* c = PanesParts::GetChannelController(rec);
    if (!c)
        return;
    pane.portCount = int32(rec->portCount);
    pane.editInsert = c->GetControlValue(kTagEditInsert);
    pane.phaseInvert = c->GetControlValue(kTagPhaseInvert);
    pane.highPassFilter = c->GetControlValue(kTagHighPassFilter);
    pane.insertMode = c->GetControlValue(kTagInsertMode);
    pane.reverbSend = c->GetControlValue(kTagReverbSend);
    if (pane.insertMode != 0 && rec->fxBlock != 0)
        SetMorphParams2Cash(rec->device, int32(rec->fxBlock - 1), pane);
}

// Remembers the settings of a channel for applyMovedChannels. A record lacking its channel, device
// or controller is ignored, as there would be nothing to read or to find it by.
void CustomPaneCash::keepMovedChannel(const CCustomPanData* rec)
{
    if (!rec || !rec->channel || !rec->device || !rec->controller)
        return;
    MovedChannel m;
    m.channel = rec->channel;
    capturePane(rec, m.pane);
    for (MovedChannel& k : moved)
        if (k.channel == m.channel) {
            // One entry a channel: a second move before the recall replaces the first capture.
            k = m;
            return;
        }
    moved.push_back(m);
}

// Gives moved channels their settings back. An entry ends in one of three ways: its channel has no
// record any more and it is dropped, its pane or memory is not there yet and it stays for the next
// recall, or it is applied and removed.
void CustomPaneCash::applyMovedChannels()
{
    for (auto it = moved.begin(); it != moved.end();) {
        CCustomPanData* rec = nullptr;
        for (CCustomPanData* r : panes->getRecords())
            if (r && r->channel == it->channel)
                rec = r;
        KorvaneXJInputChannelController* c = PanesParts::GetChannelController(rec);
        IZQMemAPI* mem = memOf(rec);
        if (!rec) {
            it = moved.erase(it);
            continue;
        }
        if (!c || !mem) {
            ++it;  // until the track has its pane again
            continue;
        }
        tagCustomPaneCash pane = it->pane;
        // The ports may differ after the move, so the live count replaces the captured one.
        // SetCustomPaneParams2MemAPI sets pairing from it: 2 ports turn it on, 1 turns it off.
        pane.portCount = int32(rec->portCount);
        SetCustomPaneParams2MemAPI(mem, uint16(rec->firstChannel), &pane, rec);
        PaneValues& values = panes->getValues();
        // Runs after the parameters are sent, because the patch item names a block only once the
        // insert is patched. Mode 1 reads the post patch, any other mode but 0 the pre patch.
        if (pane.insertMode != 0)
            values.refreshFX(pane.insertMode == 1 ? ChFxInsPostPatch : ChFxInsPrePatch, rec);
        values.SetRequestToMemAPI(rec);
        // The editor is opened last, when the settings it shows have been sent.
        if (pane.editInsert == 1) {
            c->SetMemAPIToCustomPane(kTagEditInsert, 1);
            c->openCSEditor();
        }
        it = moved.erase(it);
    }
}

// The project file's entry for the host's current project. Null when the service, the host
// classes, the file or an open project is missing, so callers need just one test.
HWSetupCash* CustomPaneCash::currentEntry()
{
    IHostClasses* hc = service ? service->getHostClasses() : nullptr;
    CProjectFile* file = owner ? owner->getProjectFile() : nullptr;
    void* obj = nullptr;
    if (!hc || !file || hc->createHostObject(IProjectInformation::iid, &obj) != resultOk || !obj)
        return nullptr;
    IPtr<IProjectInformation> info(static_cast<IProjectInformation*>(obj), false);
    IProject* project = info->getCurrentProject();
    return project ? file->find(project) : nullptr;
}

// Tries the project's parked inputs again. One whose ports now match a channel with a controller
// and a memory gets its settings and leaves the list; the others stay as they are.
void CustomPaneCash::applyWaitingBuses()
{
    HWSetupCash* set = currentEntry();
    if (!set)
        return;
    for (auto it = set->waitingBuses.begin(); it != set->waitingBuses.end();) {
        CCustomPanData* rec = GetEqualInputChannel(it->bus);
        KorvaneXJInputChannelController* c = PanesParts::GetChannelController(rec);
        IZQMemAPI* mem = memOf(rec);
        if (!c || !mem) {
            ++it;  // until its ports are back with a pane
            continue;
        }
        // Copied, so the values do not depend on the list's entry, which is deleted at the end of
        // this turn.
        const tagCustomPaneCash pane = *it->bus;
        SetCustomPaneParams2MemAPI(mem, uint16(rec->firstChannel), &pane, rec);
        PaneValues& values = panes->getValues();
        if (pane.insertMode != 0)
            values.refreshFX(pane.insertMode == 1 ? ChFxInsPostPatch : ChFxInsPrePatch, rec);
        values.SetRequestToMemAPI(rec);
        // The parameters above went to the device's memory; drive and morph are set on the pane's
        // controls as well, so that it shows them.
        c->SetMemAPIToCustomPane(kTagDriveAmount, uint32(pane.drive));
        c->SetMemAPIToCustomPane(kTagMorphFactor, uint32(pane.morph));
        owner->logLine("project settings: the stored input \"" + fieldText(pane.busName, sizeof pane.busName) +
                       "\" has its ports again and gets its settings");
        // The list holds a raw pointer, so the pane is deleted before its entry is erased.
        delete it->bus;
        it = set->waitingBuses.erase(it);
    }
}

// Puts back what the removal pass took away: first moved channels and parked inputs, then the
// cached buses, then the reverb editor. A cached bus needs the same track name, a pane and the
// same ports as before; one that fails this is given up, since the cache is emptied at the end.
void CustomPaneCash::RecallCustomCStripPlugin()
{
    if (panes) {
        applyMovedChannels();
        applyWaitingBuses();
    }
    HostMixer* m = panes ? panes->getMixer() : nullptr;
    CkNetDevInfo* first = service ? service->getZQDevice(true) : nullptr;
    // Whether a record's channel has a pane is asked once, for the stored
    // bus of its name: each answer walks the mixer's channels.
    static const std::vector<CCustomPanData*> none;
    const std::vector<CCustomPanData*>& records = m ? panes->getRecords() : none;
    // -1 is not asked yet, 0 no pane, 1 a pane.
    std::vector<int8> hasPane(records.size(), -1);
    for (const tagINBus* bus : inputBuses) {
        if (!m)
            break;
        const std::string busName = fieldText(bus->hostName, sizeof bus->hostName);
        // The scan does not stop at a match: tracks may share a name, and the ports below tell
        // them apart.
        for (size_t r = 0; r < records.size() && r < hasPane.size(); ++r) {
            CCustomPanData* rec = records[r];
            const char8* name = rec && rec->channel ? rec->channel->getName() : nullptr;
            // The live name is cut to the stored size before comparing, or a track with a longer
            // name would never match its own entry.
            if (!name || !*name || busName != cashNameOf(name, sizeof bus->hostName))
                continue;
            if (hasPane[r] < 0)
                hasPane[r] = m->checkBus(true, rec->channel) == 0 ? 1 : 0;
            std::string ports[2];
            int32 count = 0;
            if (hasPane[r] == 0 || !channelPorts(rec->channel, ports, count))
                continue;
            // Ports re-assigned since caching: not this channel's settings.
            bool same = count == int32(rec->portCount) && count > 0;
            // Compared in order: cached "In 1", "In 2" against live "In 1", "In 3" ends at the
            // second port, and the bus is left alone.
            for (int32 k = 0; same && k < count; ++k)
                same = ports[k] == fieldText(bus->portNames[k], sizeof bus->portNames[k]);
            KorvaneXJInputChannelController* c = PanesParts::GetChannelController(rec);
            if (!same || !c)
                continue;
            c->SetMemAPIToCustomPane(kTagInsertMode, uint32(bus->insertMode));
            IZQMemAPI* mem = memOf(rec);
            if (mem && bus->insertMode != 0) {
                // The removal pass took the strip out of the insert: back in.
                if (rec->fxBlock == 0 && PaneValues::checkInsertEffect(rec))
                    panes->getValues().SetCustomPaneValueToMemAPI(rec, kTagInsertMode, uint32(bus->insertMode));
                // Tested afresh, because the call above may have given the record a block. Without
                // one there is no channel to address strip parameters to.
                if (rec->fxBlock != 0) {
                    const uint16 block = uint16(rec->fxBlock - 1);
                    c->SetMemAPIToCustomPane(kTagDriveAmount, uint32(bus->drive));
                    c->SetMemAPIToCustomPane(kTagMorphFactor, uint32(bus->morph));
                    // The spot data goes out before the single values, so the cached drive, morph
                    // and strip values are the last ones written.
                    sendSpotData(first ? first->getMemAPI() : nullptr, bus->morphName, sizeof bus->morphName,
                                 bus->morphBlock, block);
                    mem->SetPrm(FxCompDrive, block, uint32(bus->drive), 0, 0, true);
                    mem->SetPrm(FxMorphValue, block, uint32(bus->morph), 0, 0, true);
                    for (int32 j = 0; j < 19; ++j)
                        mem->SetPrm(kChannelStripIds[j], block, uint32(bus->stripValues[j]), 0, 0, true);
                }
            }
            // Set after the strip is back, so the editor opens on the restored values.
            c->SetMemAPIToCustomPane(kTagEditInsert, uint32(bus->editInsert));
            if (bus->editInsert == 1)
                c->openCSEditor();
        }
    }

    KorvaneXJComponent* component = owner ? owner->getComponent() : nullptr;
    if (component && !reverbButtons.empty()) {
        owner->clearAurelXPluginArray();
        for (const tagAurelXBtnInfo* info : reverbButtons) {
            KorvaneXJHardwareInstanceController* page = component->GetHardwareController(info->key);
            // A page whose editor is open already is left as it is, and its reverb parameters are
            // not sent again.
            if (!page || page->isEditorOpen())
                continue;
            // Sent before the editor opens, so that it comes up with the cached reverb.
            SetCustomAurelXParameters(info);
            page->openAurelXEditor();
            if (CHWSetup* hw = owner->getHWSetup())
                hw->OnOffReverbButton(info->key, true);
        }
    }
    // A cache serves one recall. Without this, the next one would write old settings over newer
    // ones.
    removeCustomCStripPlugin();
}

// Frees both lists and clears them, so that no deleted pointer is left and a second call finds
// nothing to do.
void CustomPaneCash::removeCustomCStripPlugin()
{
    for (tagINBus* b : inputBuses)
        delete b;
    inputBuses.clear();
    for (tagAurelXBtnInfo* r : reverbButtons)
        delete r;
    reverbButtons.clear();
}

void CustomPaneCash::refreshCustomCStripPlugin()
{
    // With no device attached the cached reverb entries are dropped, last one first. The device is
    // asked for again on each turn, so the dropping stops if one appears; the cached input buses
    // are not touched.
    while (!reverbButtons.empty() && !(service && service->getZQDevice(true))) {
        delete reverbButtons.back();
        reverbButtons.pop_back();
    }
}

void CustomPaneCash::SetCustomAurelXParameters(const tagAurelXBtnInfo* record)
{
    CkNetDevInfo* dev = service && service->getDeviceLib() ? service->getZQDevice(true) : nullptr;
    IZQMemAPI* mem = dev ? dev->getMemAPI() : nullptr;
    // The values belong to the device they were read from, so another device's GUID makes this a
    // no-op.
    if (!record || !mem || record->key != dev->GetGuid())
        return;
    // Relies on the eleven reverb ids following FxRevTime without a gap: values[2] goes to
    // FxRevTime + 2.
    for (int32 i = 0; i < 11; ++i)
        mem->SetPrm(uint16(FxRevTime + i), 0, uint32(record->values[i]), 0, 0, true);
}

// Closes the reverb editor and the channels' strip editors. The cached lists stay, so a recall can
// open the editors again.
void CustomPaneCash::closeCustomPanePlugin()
{
    if (KorvaneXJComponent* component = owner ? owner->getComponent() : nullptr)
        component->CloseAurelX();
    if (!panes)
        return;
    for (CCustomPanData* rec : panes->getRecords())
        if (KorvaneXJInputChannelController* c = PanesParts::GetChannelController(rec))
            c->closeCSEditor(false);
}

// ---- the project's stored panes --------------------------------------------

bool CustomPaneCash::storedStrip(const CCustomPanData* rec, IZQMemAPI* memory, uint16 block)
{
    // Writes the strip stored in the project for this channel into the given block, and tells
    // whether there was one. The first stored pane that has an insert and matches the record by
    // its ports decides; its spot data is not sent here.
    HWSetupCash* set = rec && memory ? currentEntry() : nullptr;
    if (!set)
        return false;
    for (const tagCustomPaneCash* pane : set->dev.inputBuses) {
        // The insert is tested first because GetEqualInputChannel walks all records and asks the
        // host about their ports.
        if (!pane || pane->insertMode == 0 || GetEqualInputChannel(pane) != rec)
            continue;
        auto put = [&](uint16 id, int32 value) { memory->SetPrm(id, block, uint32(value), 0, 0, true); };
        put(FxCompDrive, pane->drive);
        put(FxMorphValue, pane->morph);
        for (int32 j = 0; j < 19; ++j)
            put(kChannelStripIds[j], pane->stripValues[j]);
        return true;
    }
    return false;
}

// Finds the record whose channel has the stored pane's ports, whatever the track is called. The
// first match wins. Null means no match, but also that a record was null or a channel could not
// describe its bus, which ends the search early.
CCustomPanData* CustomPaneCash::GetEqualInputChannel(const tagCustomPaneCash* stored)
{
    IHostClasses* hc = service ? service->getHostClasses() : nullptr;
    void* obj = nullptr;
    if (!stored || !panes || !hc || hc->createHostObject(IBusDescriptor::iid, &obj) != resultOk || !obj)
        return nullptr;
    IPtr<IBusDescriptor> bus(static_cast<IBusDescriptor*>(obj), false);
    FLock* lock = service->getTrackParamLock();
    if (!lock)
        return nullptr;
    // Held for the whole walk over the records, and released by the guard on every return below.
    FGuard guard(lock);
    for (CCustomPanData* rec : panes->getRecords()) {
        if (!rec)
            return nullptr;
        if (!rec->channel)
            continue;
        FUnknownPtr<IIOChannel> io(rec->channel);
        bus->clear();
        if (!io || io->fillBusDescriptor(bus) != resultOk)
            return nullptr;
        // Checked before the names: a mono input never matches a stored pair that shares its first
        // port.
        if (bus->countPorts() != stored->portCount)
            continue;
        bool equal = true;
        for (int32 k = 0; equal && k < stored->portCount && k < 2; ++k) {
            IPort* port = bus->getPort(k);
            // An inactive port does not count as being there, even under the right name.
            if (!port || !port->isActive()) {
                equal = false;
                break;
            }
            const char16* name = port->getName();
            // A port without a name is not compared and does not speak against the match.
            if (name && *name)
                equal = utf8Of(name) == fieldText(stored->portNames[k], sizeof stored->portNames[k]);
        }
        if (equal)
            return rec;
    }
    return nullptr;
}

// Applies a project's stored inputs. It matches them to channels, waits once for the host if some
// are missing, then builds all matched settings in a temporary memory and sends them as one scene.
// Inputs without a channel are parked or dropped, and the person is told of the parked ones whose
// track exists.
void CustomPaneCash::SetCustomPaneParams(HWSetupCash* set)
{
    CkNetDevInfo* attached = service ? service->getZQDevice(true) : nullptr;
    if (!set || !attached)
        return;
    std::vector<const tagCustomPaneCash*> stored;
    std::vector<CCustomPanData*> found;
    bool mismatch = false;
    for (const tagCustomPaneCash* pane : set->dev.inputBuses) {
        if (!pane)
            break;
        CCustomPanData* rec = GetEqualInputChannel(pane);
        // A channel without a device cannot take settings, so its input is treated like a missing
        // one.
        if (rec && !rec->device)
            rec = nullptr;
        mismatch = mismatch || !rec;
        stored.push_back(pane);
        found.push_back(rec);
    }
    // A stored channel that is missing: the recall waits for the host's
    // channels once, so that channels the host makes meanwhile are matched.
    if (mismatch && !set->paneRetryDone) {
        // The first mismatch sends nothing and asks for another recall. The flag lets the second
        // attempt through, so an input that stays missing cannot hold up the others for good.
        set->paneRetryDone = 1;
        service->recallPending = true;
        return;
    }

    // Every matched channel gets its stored settings in one transfer; a
    // stored input without a channel stays in the project, and is stored
    // again in its place, for when its ports are back.
    IZQMemAPI* temp = nullptr;
    // The scene goes to the device of the first matched record.
    IZQMemAPI* target = nullptr;
    std::vector<tagCustomPaneCash> trackless;
    // Copied before clearWaitingBuses, because the decision below needs to know which inputs had
    // no track the last time.
    for (const WaitingBus& w : set->waitingBuses)
        if (w.trackless)
            trackless.push_back(*w.bus);
    set->clearWaitingBuses();
    std::string missing;
    std::vector<const tagCustomPaneCash*> dropped;
    for (size_t i = 0; i < stored.size(); ++i) {
        const tagCustomPaneCash* pane = stored[i];
        CCustomPanData* rec = found[i];
        if (!rec) {
            // An input of no track of the project as it was opened is kept
            // as stored, said only in the log: nothing of it is the
            // person's to see. One whose track the person removed goes.
            const bool before = std::any_of(trackless.begin(), trackless.end(), [pane](const tagCustomPaneCash& t) {
                return samePorts(t, *pane) && std::strncmp(t.busName, pane->busName, kCashTextSize) == 0;
            });
            // Dropped when no track has the name, the project has been captured before, and the
            // input was not already known as trackless.
            if (!owner->hasInputTrack(pane->busName) && set->capturedOnce && !before) {
                owner->logLine("project settings: the stored input \"" +
                               fieldText(pane->busName, sizeof pane->busName) +
                               "\" belongs to no track of the project; dropped");
                // Only noted here; the erasing waits until after the loop, because inputBuses is
                // still read by the index i further down.
                dropped.push_back(pane);
                continue;
            }
            if (!owner->hasInputTrack(pane->busName)) {
                owner->logLine("project settings: the stored input \"" +
                               fieldText(pane->busName, sizeof pane->busName) +
                               "\" belongs to no track of the project; kept in the project as stored");
                // The place counts without the inputs dropped so far: if input 1 of four is
                // dropped, a parked input 3 gets place 2. The last argument marks it trackless for
                // the next call.
                set->waitingBuses.push_back(WaitingBus{i - dropped.size(), new tagCustomPaneCash(*pane), true});
                continue;
            }
            set->waitingBuses.push_back(WaitingBus{i - dropped.size(), new tagCustomPaneCash(*pane)});
            std::string ports;
            for (int32 k = 0; k < pane->portCount && k < 2; ++k)
                ports += (k ? ", " : "") + fieldText(pane->portNames[k], sizeof pane->portNames[k]);
            const std::string name = fieldText(pane->busName, sizeof pane->busName);
            owner->logLine("project settings: the stored input \"" + name + "\" (" + ports +
                           ") matches no input channel; kept in the project for when its ports are back");
            missing += "\n\"" + name + "\" (" + ports + ")";
            continue;
        }
        // Found by its ports, the input is named as the host's track is: a
        // stored name the host does not use is no edit of the user's.
        if (rec->channel && set->dev.inputBuses[i])
            copyCashName(set->dev.inputBuses[i]->busName, sizeof set->dev.inputBuses[i]->busName,
                         rec->channel->getName());
        // Made at the first match, so a project with no matching input sends nothing. The digital
        // mode goes in ahead of the channel settings.
        if (!temp) {
            if (service->CreateTempMemAPI(&temp) != 0 || !temp) {
                temp = nullptr;
                break;
            }
            target = rec->device->getMemAPI();
            temp->SetPrm(SysDigitalMode, 0, rec->digitalMode, 0, 0, true);
        }
        SetCustomPaneParams2MemAPI(temp, uint16(rec->firstChannel), pane, rec);
        // The transfer is marked as send-only, so the pane's controls are set here by hand to the
        // stored values.
        if (KorvaneXJInputChannelController* c = PanesParts::GetChannelController(rec)) {
            c->SetMemAPIToCustomPane(kTagPhaseInvert, uint32(pane->phaseInvert));
            c->SetMemAPIToCustomPane(kTagHighPassFilter, uint32(pane->highPassFilter));
            c->SetMemAPIToCustomPane(kTagInsertMode, uint32(pane->insertMode));
            c->SetMemAPIToCustomPane(kTagDriveAmount, uint32(pane->drive));
            c->SetMemAPIToCustomPane(kTagMorphFactor, uint32(pane->morph));
            c->SetMemAPIToCustomPane(kTagReverbSend, uint32(pane->reverbSend));
        }
    }
    auto& buses = set->dev.inputBuses;
    // Looked up by pointer, because each erase shifts the places of the inputs after it.
    for (const tagCustomPaneCash* pane : dropped)
        eraseInputBus(*set, size_t(std::find(buses.begin(), buses.end(), pane) - buses.begin()));
    if (temp) {
        uint8* image = nullptr;
        uint32 size = 0;
        // Restricted to the channel strip part of the temporary memory, so its other contents do
        // not reach the device.
        if (temp->GetCustomSceneData(&image, &size, IZQMemAPI::CUSTOM_SCENE_CHANNEL_STRIP) == 0 && image) {
            if (target)
                target->SetSceneData(image, size, IZQMemAPI::SEND_ONLY);
            // The image was allocated for the caller, who gives it back with free, not delete.
            std::free(image);
        }
        service->DeleteTempMemAPI(temp);
    }
    // One message for all missing inputs, sent after the others have their settings, as its text
    // says.
    if (!missing.empty())
        owner->alertUser("These inputs of the project found no input channel on their ports:" + missing +
                         "\nTheir settings stay in the project for when those ports are back; the other inputs "
                         "have theirs.");
}

void CustomPaneCash::SetCustomPaneParams2MemAPI(IZQMemAPI* memory, uint16, const tagCustomPaneCash* pane,
                                                const CCustomPanData* record)
{
    // Writes one pane into a memory, which may be a device's or a temporary one. The channel
    // number in the signature is unnamed and unused; the record's firstChannel decides.
    if (!memory || !pane || !record)
        return;
    auto set = [memory](uint16 id, uint32 channel, int32 value) {
        memory->SetPrm(id, uint16(channel), uint32(value), 0, 0, true);
    };
    // ChFaderLinkOnf follows from this number alone: channel 7 gets 0, channel 8 gets 1.
    const uint32 first = record->firstChannel;
    // With portCount 2, ChPairOnf gets 1 and phase and high-pass go to both channels; with 1, it
    // gets 0 and the second channel is left alone.
    const bool pair = pane->portCount == 2;
    set(ChPairOnf, first, pane->portCount - 1);
    set(ChFaderLinkOnf, first, first > 7 ? 1 : 0);
    set(ChPhaseOnf, first, pane->phaseInvert);
    if (pair)
        set(ChPhaseOnf, first + 1, pane->phaseInvert);
    set(ChHpfOnf, first, pane->highPassFilter);
    if (pair)
        set(ChHpfOnf, first + 1, pane->highPassFilter);
    if (pane->insertMode != 0) {
        // Patched first, because the read below asks for the block that this call assigned. Mode 1
        // is the post insert, any other mode but 0 the pre insert.
        memory->SetFxPatch(SMD_FX_TYPE_CHANNEL_STRIP, uint16(first),
                           pane->insertMode == 1 ? SMD_FX_INSERT_POST : SMD_FX_INSERT_PRE);
        // The block this memory gave the channel; the live record learns
        // its block from the device once the scene is there.
        uint32 block = 0;
        memory->GetPrm(pane->insertMode == 1 ? ChFxInsPostPatch : ChFxInsPrePatch, uint16(first), &block, 0);
        // An insert stored without its strip's values leaves the block as
        // the device sets it up.
        if (block != 0 && holdsStrip(*pane)) {
            // The patch value counts blocks from 1, parameters address them from 0: a patch of 4
            // is block 3.
            const uint16 b = uint16(block - 1);
            // Ahead of the single values, as in the recall, so that the stored values are written
            // last.
            sendSpotData(memory, pane->morphTableName, sizeof pane->morphTableName, pane->morphPresets, b);
            set(FxCompDrive, b, pane->drive);
            set(FxMorphValue, b, pane->morph);
            for (int32 j = 0; j < 19; ++j)
                set(kChannelStripIds[j], b, pane->stripValues[j]);
        }
    } else {
        // Mode 0 has to be sent too, or an insert the memory already has on this channel would
        // stay.
        memory->ResetFxPatch(SMD_FX_TYPE_CHANNEL_STRIP, uint16(first));
    }
    set(ChSendFxBusLevel, first, pane->reverbSend);
}

// Restores which editors were open when the project was stored; the parameters are the business of
// SetCustomPaneParams. Does nothing until the stored settings are loaded and a device is attached.
void CustomPaneCash::RecallCustomPaneQPXPlugin()
{
    IHostClasses* hc = service ? service->getHostClasses() : nullptr;
    CProjectFile* file = owner ? owner->getProjectFile() : nullptr;
    void* obj = nullptr;
    if (!hc || !file || !service->storedSettingsLoaded ||
        hc->createHostObject(IProjectInformation::iid, &obj) != resultOk || !obj)
        return;
    IPtr<IProjectInformation> info(static_cast<IProjectInformation*>(obj), false);
    HWSetupCash* set = file->find(info->getCurrentProject());
    if (!set || !service->getZQDevice(true))
        return;
    // The reverb editor belongs to the device, not to a channel, so it is handled once, at the
    // first matched channel with a device and a controller.
    bool firstChannel = true;
    for (const tagCustomPaneCash* pane : set->dev.inputBuses) {
        if (!pane)
            break;
        CCustomPanData* rec = GetEqualInputChannel(pane);
        KorvaneXJInputChannelController* c = PanesParts::GetChannelController(rec);
        if (!rec || !rec->device || !c)
            continue;
        if (pane->editInsert == 1) {
            c->SetMemAPIToCustomPane(kTagEditInsert, 1);
            c->openCSEditor();
        }
        KorvaneXJComponent* component = owner->getComponent();
        if (!firstChannel || !component)
            continue;
        firstChannel = false;
        owner->clearAurelXPluginArray();
        const uint64 key = rec->device->GetGuid();
        if (KorvaneXJHardwareInstanceController* page = component->GetHardwareController(key)) {
            // The plug-in is taken off and made anew before its editor is opened or closed, and
            // the button on the page is set to the same state last.
            page->removeAurelXPlugin();
            component->createAurelXPlugin(page);
            if (set->dev.reverbEditorOpen)
                page->openAurelXEditor();
            else
                page->closeAurelXEditor();
            if (CHWSetup* hw = owner->getHWSetup())
                hw->OnOffReverbButton(key, set->dev.reverbEditorOpen != 0);
        }
    }
}

void CustomPaneCash::tellNameCut(const char8* name)
{
    // Once a run for each name: every capture cuts it again.
    if (!owner || !namesCut.insert(name).second)
        return;
    // The same cut as the name comparison in the recall uses, so the message shows the name the
    // settings are found by.
    const std::string kept = cashNameOf(name, kCashTextSize);
    owner->logLine("project settings: the name of the track \"" + std::string(name) + "\" is longer than " +
                   std::to_string(kCashTextSize - 1) + " bytes; stored as \"" + kept + "\"");
    // The message quotes at most 40 bytes of the kept name, while the log line above has both
    // names whole.
    owner->alertUser("The name of the track \"" + kept.substr(0, 40) + "…\" is longer than a project's hardware "
                     "settings hold (" + std::to_string(kCashTextSize - 1) + " bytes). They keep its first " +
                     std::to_string(kept.size()) + " bytes, by which the track keeps its settings; the track keeps "
                     "its whole name.");
}

// Appends one new pane for each channel of this device that has a pane in the host; the caller
// owns them. Nothing is appended without a mixer or a device.
void CustomPaneCash::captureInputBuses(CkNetDevInfo* device, std::vector<tagCustomPaneCash*>& out)
{
    HostMixer* m = panes ? panes->getMixer() : nullptr;
    if (!m || !device)
        return;
    for (CCustomPanData* rec : panes->getRecords()) {
        if (!rec || !rec->channel || rec->device != device || m->checkBus(true, rec->channel) != 0)
            continue;
        std::string ports[2];
        int32 count = 0;
        if (!channelPorts(rec->channel, ports, count))
            continue;
        // A channel the host holds no pane for is left out.
        FUnknownPtr<ISubControllerHandler> handler(rec->channel);
        // Skipped only when the channel can be asked and has no controller; a channel without the
        // interface is still captured.
        if (handler && !handler->getSubController())
            continue;
        auto* pane = new tagCustomPaneCash;
        // Zeroed, so a channel without a controller is stored with its name and ports and all
        // settings 0.
        std::memset(pane, 0, sizeof *pane);
        // False means the name did not fit and was cut.
        if (!copyCashName(pane->busName, sizeof pane->busName, rec->channel->getName()))
            tellNameCut(rec->channel->getName());
        for (int32 k = 0; k < count; ++k)
            copyCashText(pane->portNames[k], sizeof pane->portNames[k], ports[k].c_str());
        pane->portCount = count;
        if (KorvaneXJInputChannelController* c = PanesParts::GetChannelController(rec)) {
            pane->editInsert = c->GetControlValue(kTagEditInsert);
            pane->phaseInvert = c->GetControlValue(kTagPhaseInvert);
            pane->highPassFilter = c->GetControlValue(kTagHighPassFilter);
            pane->insertMode = c->GetControlValue(kTagInsertMode);
            pane->reverbSend = c->GetControlValue(kTagReverbSend);
            // The insert the device has, also when it was changed on its
            // front panel.
            if (IZQMemAPI* mem = device->getMemAPI()) {
                uint32 pre = 0, post = 0;
                // Both reads must succeed, otherwise the control's value stays. The pre insert
                // goes first: pre 3 and post 0 give mode 2, pre 0 and post 3 give mode 1, both 0
                // give mode 0.
                if (mem->GetPrm(ChFxInsPrePatch, uint16(rec->firstChannel), &pre, 0) == 0 &&
                    mem->GetPrm(ChFxInsPostPatch, uint16(rec->firstChannel), &post, 0) == 0)
                    pane->insertMode = pre != 0 ? 2 : post != 0 ? 1 : 0;
            }
            // Comes after the correction above, so an insert made on the front panel has its strip
            // stored as well. Without a block the mode is stored alone, a case
            // SetCustomPaneParams2MemAPI tells apart with holdsStrip.
            if (pane->insertMode != 0 && rec->fxBlock != 0)
                SetMorphParams2Cash(device, int32(rec->fxBlock - 1), *pane);
        }
        out.push_back(pane);
    }
}

} // namespace Ostrel
