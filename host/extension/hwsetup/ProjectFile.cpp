#include "ProjectFile.h"

#include "DeviceInfo.h"
#include "ItemTable.h"
#include "PAttributes.h"
#include "RoutingTables.h"
#include "Text16.h"

#include <algorithm>
#include <cstring>

namespace Ostrel {

std::string mixBusNameOf(CkNetDevInfo* device, int32 m)
{
    if (m < 0 || m > 3)
        return std::string();
    std::string name;
    if (device) {
        const char16* n = device->mixSetup[m].name;
        size_t length = 0;
        while (length < 64 && n[length])
            ++length;
        name = utf8Of(reinterpret_cast<const char16_t*>(n), length);
    }
    // Without names from the host the headphone assignment still has to
    // find its mix again at a recall.
    return name.empty() ? std::string(k_mixOutNames[m]) : name;
}

void SetMorphParams2Cash(CkNetDevInfo* device, int32 strip, tagCustomPaneCash& record)
{
    IZQMemAPI* mem = device ? device->getMemAPI() : nullptr;
    if (!mem || strip < 0)
        return;
    const uint16 s = uint16(strip);
    auto get = [mem](uint16 id, uint16 channel, uint16 index = 0) {
        uint32 v = 0;
        mem->GetPrm(id, channel, &v, index);
        return v;
    };
    record.drive = int32(get(FxCompDrive, s));
    record.morph = int32(get(FxMorphValue, s));
    for (int32 j = 0; j < 19; ++j)
        record.stripValues[j] = int32(get(kChannelStripIds[j], s));
    record.stereoLink = 0;
    std::memset(record.morphTableName, 0, sizeof record.morphTableName);
    for (int32 i = 0; i < kMorphTableNameSize - 1; ++i) {
        const uint32 c = get(MorphSystemName, s, uint16(i));
        if ((c & 0xFF) == 0)
            break;
        record.morphTableName[i] = char8(c & 0xFF);
    }
    uint8* p = record.morphPresets;
    std::memset(p, 0, kMorphPresetSize);
    std::memcpy(p, "FBLD", 4);
    p[8] = 1;
    for (int32 i = 0; i < 4; ++i)
        p[16 + i] = uint8(get(MorphSystemId, s, uint16(i)));
    for (int32 spot = 0; spot < 9; ++spot)
        for (int32 j = 0; j < 17; ++j) {
            const uint32 v = get(uint16(MorphCompAttack + j), uint16(strip * 9 + spot));
            const int32 at = 32 + 40 * spot + 2 * j;
            p[at] = uint8(v >> 8);
            p[at + 1] = uint8(v);
        }
}

CProjectFile::CProjectFile(IProjectFileOwner* owner, IHostClasses* hostClasses)
    : owner(owner), hostClasses(hostClasses)
{
    entries.reserve(10);
}

CProjectFile::~CProjectFile()
{
    for (HWSetupCash* e : entries)
        delete e;
}

HWSetupCash* CProjectFile::find(IProject* project) const
{
    for (HWSetupCash* e : entries)
        if (e && e->project == project)
            return e;
    return nullptr;
}

size_t CProjectFile::countEntries() const
{
    return entries.size();
}

void CProjectFile::SetHWSetupCash(HWSetupCash& entry)
{
    if (!owner)
        return;
    if (owner->hasSetupComponent()) {
        char8 name[kCashTextSize] = {};
        int32 tab = 0;
        if (owner->GetHWSetupInfo(name, sizeof name, tab)) {
            copyCashText(entry.setupName, sizeof entry.setupName, name);
            entry.setupTab = tab;
        } else {
            std::memset(entry.setupName, 0, sizeof entry.setupName);
            entry.setupTab = 0;
        }
    }
    CkNetDevInfo* dev = owner->getZQDevice();
    if (!dev)
        return;
    tagHWSetupDev& s = entry.dev;
    // What the entry held, for the inputs whose pane is gone now; and the
    // ports of each with the index it is stored under, which goes with them.
    std::vector<tagCustomPaneCash*> before;
    before.swap(s.inputBuses);
    struct Held {
        tagCustomPaneCash ports;
        int32 index;
        bool untaken;
    };
    std::vector<Held> was(before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        was[i].ports = *before[i];
        was[i].index = i < entry.busIndex.size() ? entry.busIndex[i] : -1;
        was[i].untaken = std::find(entry.untakenBuses.begin(), entry.untakenBuses.end(), int32(i)) !=
                          entry.untakenBuses.end();
    }
    IZQMemAPI* mem = dev->getMemAPI();
    // What the device holds where its memory has it (a change on the front
    // panel is the project's as much as one in a window); the record's where
    // the memory holds no mix.
    auto held = [mem](uint16 id, int32 recorded, uint32 max) {
        uint32 v = 0;
        return mem && mem->GetPrm(id, 0, &v, 0) == 0 && v <= max ? int32(v) : recorded;
    };
    for (int32 k = 0; k < 2; ++k) {
        const int32 index = held(uint16(PatchHeadPhone1Output + k), dev->GetHPhonePopupIndex(HeadPhoneNo(k)), 3);
        s.headphoneIndex[k] = index;
        copyCashText(s.headphoneAssign[k], sizeof s.headphoneAssign[k], mixBusNameOf(dev, index).c_str());
    }
    s.reverbEditorOpen = owner->isReverbEditorOpen(dev->GetGuid()) ? 1 : 0;
    char8 name[256] = {};
    dev->GetDeviceName(name, sizeof name);
    copyCashText(s.deviceName, sizeof s.deviceName, name);
    s.reverbType = int16(dev->reverbType);
    if (mem) {
        // The type the eleven values below belong to, also when it was
        // changed on the front panel.
        uint32 type = 0;
        if (mem->GetPrm(FxRevType, 0, &type, 0) == 0 && type <= 2)
            s.reverbType = int16(type);
        for (int32 i = 0; i < 11; ++i) {
            uint32 v = 0;
            mem->GetPrm(uint16(FxRevTime + i), 0, &v, 0);
            s.reverbParams[i] = int32(v);
        }
    }
    s.sendHeld = s.busesHeld = s.complete = 1;
    std::memset(s.sendBusName, 0, sizeof s.sendBusName);
    int32 dest = -1;
    for (int32 m = 0; m < 4; ++m)
        if (dev->mixSetup[m].isDest && dest < 0)
            dest = m;
    dest = held(PatchFxSend, dest, 3);
    for (int32 m = 0; m < 4; ++m) {
        const std::string busName = mixBusNameOf(dev, m);
        copyCashText(s.mixBusName[m], sizeof s.mixBusName[m], busName.c_str());
        s.mixReturn[m].level = held(uint16(FxRevBus1Level + m), int32(dev->mixSetup[m].level), 0xFFFFFFFFu);
        s.mixReturn[m].send = m == dest ? 1 : 0;
        if (s.mixReturn[m].send)
            copyCashText(s.sendBusName, sizeof s.sendBusName, busName.c_str());
    }
    owner->captureInputBuses(dev, s.inputBuses);
    auto& buses = s.inputBuses;
    auto captured = [&buses](const tagCustomPaneCash& w, bool byName) {
        return std::any_of(buses.begin(), buses.end(), [&w, byName](const tagCustomPaneCash* b) {
            return samePorts(*b, w) || (byName && std::strncmp(b->busName, w.busName, kCashTextSize) == 0);
        });
    };
    // An input whose pane went with its ports (a rate, a digital mode, the
    // cable) while its track stays keeps what it held, and waits in its
    // place for its ports again; a track with a pane elsewhere has moved.
    // One read for no track of the project waits as stored too.
    for (size_t i = 0; i < before.size(); ++i) {
        tagCustomPaneCash* b = before[i];
        // Inputs without ports are told apart by their names.
        const bool waiting = std::any_of(entry.waitingBuses.begin(), entry.waitingBuses.end(), [b](const WaitingBus& w) {
            return samePorts(*w.bus, *b) &&
                   (b->portCount > 0 || std::strncmp(w.bus->busName, b->busName, kCashTextSize) == 0);
        });
        if (waiting || captured(*b, true))
            continue;
        const bool track = owner->hasInputTrack(b->busName);
        if (track || !entry.capturedOnce) {
            entry.waitingBuses.push_back(WaitingBus{i, b, !track});
            before[i] = nullptr;
        }
    }
    for (tagCustomPaneCash* b : before)
        delete b;
    std::sort(entry.waitingBuses.begin(), entry.waitingBuses.end(),
              [](const WaitingBus& a, const WaitingBus& b) { return a.index < b.index; });
    // Stored buses whose ports are not back go on in their places; one whose
    // ports are back has just been captured from its channel, and one whose
    // track was removed goes with it (one that had none stays).
    for (auto it = entry.waitingBuses.begin(); it != entry.waitingBuses.end();) {
        const tagCustomPaneCash& w = *it->bus;
        if (captured(w, false) || (!it->trackless && !owner->hasInputTrack(w.busName))) {
            delete it->bus;
            it = entry.waitingBuses.erase(it);
            continue;
        }
        buses.insert(buses.begin() + long(std::min(it->index, buses.size())), new tagCustomPaneCash(w));
        ++it;
    }
    entry.capturedOnce = 1;
    entry.busIndex.assign(buses.size(), -1);
    entry.untakenBuses.clear();
    for (size_t j = 0; j < buses.size(); ++j)
        for (Held& h : was)
            if (h.index != -2 && samePorts(h.ports, *buses[j])) {
                entry.busIndex[j] = h.index;
                // Reserved: the capture does not set it; it stays as read.
                buses[j]->stereoLink = h.ports.stereoLink;
                if (h.untaken)
                    entry.untakenBuses.push_back(int32(j));
                h.index = -2;  // matched
                break;
            }
}

void CProjectFile::SaveHWSetupCash(IProject* project)
{
    if (!project || (owner && !owner->getZQDevice()) || keptAsRead(project))
        return;
    if (HWSetupCash* e = find(project)) {
        SetHWSetupCash(*e);
        return;
    }
    auto* e = new HWSetupCash;
    SetHWSetupCash(*e);
    e->project = project;
    entries.push_back(e);
}

bool CProjectFile::keptAsRead(IProject* project) const
{
    return std::find(keptSets.begin(), keptSets.end(), project) != keptSets.end();
}

void CProjectFile::StoreHWSetupCash(IProject* project)
{
    if (!project || !owner || !hostClasses || keptAsRead(project))
        return;
    // While the device is away the project keeps the last state it had with
    // it: its entry as it stands. A project that never met it stores
    // nothing here.
    if (owner->getZQDevice())
        SaveHWSetupCash(project);
    else if (!find(project))
        return;
    IProjectObject* object = nullptr;
    if (project->queryInterface(IProjectObject::iid, reinterpret_cast<void**>(&object)) != resultOk || !object)
        return;
    IAttributes* attributes = nullptr;
    hostClasses->createHostObject(IAttributes::iid, reinterpret_cast<void**>(&attributes));
    HWSetupCash* e = find(project);
    if (attributes && e && !cashSetFits(*e)) {
        // What the reader would refuse is not stored: the project keeps the
        // set it holds, which opens.
        const std::string bound = std::to_string(kMaxCashReadEntries);
        owner->logLine("project settings: the set would hold more than " + bound + " entries; \"Z640\" not stored");
        owner->alertUser("This project's hardware settings would hold more than " + bound + " entries, more than "
                         "this version reads back. They were not saved: the project keeps the hardware settings it "
                         "held before this save.");
    } else if (attributes && e && writeCashAttributes(attributes, *e)) {
        FVariant v(static_cast<FUnknown*>(attributes), false);
        if (object->setProjectAttribute("Z640", v, 1) == resultOk)
            cashStored(*e);
    } else if (attributes && e) {
        owner->logLine("project settings: the host refused an entry; \"Z640\" not stored");
    }
    if (attributes)
        attributes->release();
    object->release();
}

bool CProjectFile::LoadHWSetupCash(IProject* project)
{
    if (!project)
        return false;
    IProjectObject* object = nullptr;
    if (project->queryInterface(IProjectObject::iid, reinterpret_cast<void**>(&object)) != resultOk || !object)
        return false;
    FVariant value;
    const bool got = object->getProjectAttribute("Z640", value) == resultOk;
    object->release();
    if (!got)
        return false;
    IAttributes* attributes = nullptr;
    if (value.getType() & FVariant::kObject) {
        if (FUnknown* o = value.getObject())
            o->queryInterface(IAttributes::iid, reinterpret_cast<void**>(&attributes));
    }
    if (!attributes)
        return false;
    // A set larger than the reader takes is left as the file holds it: read
    // in part and stored again, it would lose what was not read; stored
    // with what the writer adds, the host might not take it.
    if (countCashEntries(attributes) > kMaxCashReadEntries) {
        attributes->release();
        RemoveHWSetupCash(project);
        keptSets.push_back(project);
        if (owner) {
            owner->logLine("project settings: " + tooManyCashEntries());
            const std::string bound = std::to_string(kMaxCashReadEntries);
            owner->alertUser("This project's hardware settings hold more than " + bound + " entries, more than "
                             "this version reads. They were not read: the interface keeps its own settings, and "
                             "the project keeps its hardware settings as they are; changes to them are not saved "
                             "in this project.");
        }
        return false;
    }
    HWSetupCash* existing = find(project);
    HWSetupCash* e = existing ? existing : new HWSetupCash;
    // Read into a scratch entry, so that a refused set leaves the cache.
    HWSetupCash scratch;
    scratch.project = project;
    std::vector<std::string> refused;
    CashItemCheck check;
    if (owner) {
        check.range = [this](uint16 id, int64& lo, int64& hi) { return owner->itemRange(id, lo, hi); };
        check.fallback = [this](uint16 id, bool bus) { return owner->itemFallback(id, bus); };
    }
    const bool ok = readCashAttributes(
        attributes, scratch, [&refused](const std::string& l) { refused.push_back(l); }, owner ? &check : nullptr);
    attributes->release();
    if (owner && !refused.empty()) {
        // Every line in the log; the user hears it once per project.
        std::string shown;
        const size_t prefix = std::strlen("project settings: ");
        for (size_t i = 0; i < refused.size(); ++i) {
            owner->logLine(refused[i]);
            if (i < 6)
                shown += "\n" + refused[i].substr(refused[i].compare(0, prefix, "project settings: ") == 0 ? prefix : 0);
        }
        if (refused.size() > 6)
            shown += "\n(and " + std::to_string(refused.size() - 6) + " more)";
        owner->alertUser("This project's hardware settings hold entries this version cannot take as they "
                         "stand. They were left out: a setting of the hardware setup keeps the interface's own "
                         "value, a setting of an input gets its default value; an input's entries stay in the project "
                         "file as they are until that input is changed, a setting's entry until that setting is "
                         "changed:" +
                         shown);
    }
    if (!ok) {
        if (!existing)
            delete e;
        return false;
    }
    e->clear();
    std::memcpy(e->setupName, scratch.setupName, sizeof e->setupName);
    e->setupTab = scratch.setupTab;
    std::vector<tagCustomPaneCash*> buses;
    buses.swap(scratch.dev.inputBuses);
    e->dev = scratch.dev;
    e->dev.inputBuses = std::move(buses);
    e->read = std::move(scratch.read);
    e->untakenKeys = std::move(scratch.untakenKeys);
    e->untakenBuses = std::move(scratch.untakenBuses);
    e->settled = std::move(scratch.settled);
    e->busIndex = std::move(scratch.busIndex);
    e->keptKeys = std::move(scratch.keptKeys);
    e->keptAt = std::move(scratch.keptAt);
    e->project = project;
    if (!existing)
        entries.push_back(e);
    return true;
}

void CProjectFile::RemoveHWSetupCash(IProject* project)
{
    keptSets.erase(std::remove(keptSets.begin(), keptSets.end(), project), keptSets.end());
    for (auto it = entries.begin(); it != entries.end(); ++it)
        if (*it && (*it)->project == project) {
            delete *it;
            entries.erase(it);
            return;
        }
}

bool CProjectFile::RecallHWSetupCash(IProject* project, bool resetPortCheck)
{
    if (!owner || !project || !owner->hasSetupComponent())
        return false;
    HWSetupCash* e = find(project);
    if (!e)
        return false;
    if (resetPortCheck)
        e->portCheckDone = 0;
    CkNetDevInfo* dev = owner->getZQDevice();
    if (!dev || SetParamsFromCash(dev, &e->dev) != 0)
        return false;
    // A headphone source stored under a name no mix has goes to the first
    // mix; its entries stay in the project as stored until it is changed.
    for (int32 k = 0; k < 2; ++k) {
        const char8* assign = e->dev.headphoneAssign[k];
        bool named = !assign[0];
        for (int32 m = 0; !named && m < 4; ++m)
            named = mixBusNameOf(dev, m) == assign;
        const std::string keys[2] = {"HPASSIGN0" + std::to_string(k), "HWPHONE0-" + std::to_string(k)};
        if (named || std::find(e->untakenKeys.begin(), e->untakenKeys.end(), keys[0]) != e->untakenKeys.end())
            continue;
        owner->logLine("project settings: \"" + keys[0] + "\" = \"" + assign +
                       "\" names no mix of the interface; the headphones listen to the first mix, and the entry is "
                       "kept in the project as stored");
        for (const std::string& key : keys)
            if (std::find(e->untakenKeys.begin(), e->untakenKeys.end(), key) == e->untakenKeys.end())
                e->untakenKeys.push_back(key);
    }
    return true;
}

int32 CProjectFile::SetParamsFromCash(CkNetDevInfo* device, const tagHWSetupDev* section)
{
    if (!device || !section || !owner)
        return 1;
    for (int32 k = 0; k < 2; ++k)
        device->SetHPhonePopupIndex(HeadPhoneNo(k), section->headphoneIndex[k]);
    device->reverbType = uint32(uint16(section->reverbType));
    for (int32 i = 0; i < 11; ++i)
        device->reverbParams[i] = uint32(section->reverbParams[i]);
    for (int32 m = 0; m < 4; ++m) {
        device->mixSetup[m].prmId = uint16(FxRevBus1Level + m);
        device->mixSetup[m].level = uint32(section->mixReturn[m].level);
        device->mixSetup[m].isDest = section->mixReturn[m].send ? 1 : 0;
    }
    // A headphone's mix found by its name; a section without the name keeps
    // the stored (or the device's own) source.
    for (int32 k = 0; k < 2; ++k) {
        if (!section->headphoneAssign[k][0])
            continue;
        device->SetHPhonePopupIndex(HeadPhoneNo(k), 0);
        for (int32 m = 0; m < 4; ++m)
            if (mixBusNameOf(device, m) == section->headphoneAssign[k]) {
                device->SetHPhonePopupIndex(HeadPhoneNo(k), m);
                break;
            }
    }
    // One send destination: the first flagged mix, else mix 1. A section
    // without send flags leaves the device's send where it is.
    int32 dest = 0;
    if (!section->sendHeld) {
        const uint32 now = device->GetCashParam(PatchFxSend, 0);
        dest = now <= 3 ? int32(now) : -1;
    } else {
        for (int32 m = 0; m < 4; ++m)
            if (section->mixReturn[m].send) {
                dest = m;
                break;
            }
    }
    for (int32 m = 0; m < 4; ++m)
        device->mixSetup[m].isDest = m == dest ? 1 : 0;
    return 0;
}

bool CProjectFile::CheckChangedIOmode(IProject* project)
{
    HWSetupCash* e = find(project);
    if (!e || e->portCheckDone)
        return true;
    if (owner && owner->getZQDevice()) {
        auto& buses = e->dev.inputBuses;
        for (size_t i = 0; i < buses.size();) {
            if (!owner->FindPort(buses[i]->portNames[0]))
                eraseInputBus(*e, i);
            else
                ++i;
        }
    }
    e->portCheckDone = 1;
    return true;
}

} // namespace Ostrel
