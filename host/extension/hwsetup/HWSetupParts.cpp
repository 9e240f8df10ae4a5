/*
 * Joins the hardware setup window, the settings stored with a project and the interface's
 * parameter memory. The device record from getZQDevice is the shared state: a recall writes it to
 * the memory, registering the observers or reading the defaults fills it from there, and the
 * window's page is told of the values. The setup helper, the window component and the project file
 * exist once create has run, so the methods that need them test for null, while the pane cache
 * lives from construction to destruction. Calls that concern other parts too are handed along the
 * chain through next. Flags on the service, such as recallPending, decide how much of a recall or
 * a page update is done at once.
 */
#include "HWSetupParts.h"

#include "DeviceInfo.h"
#include "ExtensionService.h"
#include "ItemTable.h"
#include "Observers.h"
#include "Text16.h"

#include <cstdio>
#include <cstring>

namespace Ostrel {

// The panes are the next part seen through its derived type: the cast gives null when next is null
// or of another type, and then the pane work here is skipped. The panes get plain pointers to this
// object and its pane cache, which the destructor must take back.
HWSetupParts::HWSetupParts(XQF_ZVM* service, ExtensionParts* next)
    : service(service), next(next), panes(dynamic_cast<PanesParts*>(next))
{
    paneCash = std::make_unique<CustomPaneCash>(service, this, panes);
    if (panes) {
        panes->setPaneCash(paneCash.get());
        panes->setReverbEditors(this);
    }
}

HWSetupParts::~HWSetupParts()
{
    // The window goes first, while the pane cache and the panes' links are still whole. The links
    // are then cleared, because the pane cache is freed with this object and the panes would keep
    // pointers to freed memory.
    terminateComponent();
    if (panes) {
        panes->setPaneCash(nullptr);
        panes->setReverbEditors(nullptr);
    }
}

void HWSetupParts::captureInputBuses(CkNetDevInfo* device, std::vector<tagCustomPaneCash*>& out)
{
    paneCash->captureInputBuses(device, out);
}

void HWSetupParts::setPaneReverbButtons(uint64 key, bool on)
{
    if (!panes)
        return;
    // Records without a controller or a device are passed over. The key is the device's GUID, so
    // with several devices just the panes of the matching one change their button.
    for (CCustomPanData* rec : panes->getRecords())
        if (rec && rec->controller && rec->device && rec->device->GetGuid() == key)
            rec->controller->OnOffReverbButton(on);
}

// Copies the reverb items after the first from the device into its record. Index 0, the reverb
// time, is left as it is; the loop reads FxRevTime + 1 to FxRevTime + 10 into places 1 to 10. An
// item whose read leaves v untouched is stored as 0.
void HWSetupParts::setReverbPresets(CkNetDevInfo* device)
{
    IZQMemAPI* mem = device ? device->getMemAPI() : nullptr;
    if (!mem)
        return;
    for (int32 i = 1; i < 11; ++i) {
        uint32 v = 0;
        mem->GetPrm(uint16(FxRevTime + i), 0, &v, 0);
        device->reverbParams[i] = v;
    }
}

void HWSetupParts::create(FUnknown* context, IHostClasses* hostClasses)
{
    // The next part is created first. The component comes before the panes are given its window
    // description, and a component that is already there is kept, so a second call replaces the
    // setup helper and the project file but not the window.
    if (next)
        next->create(context, hostClasses);
    hwSetup.reset(new CHWSetup(this));
    if (!component) {
        component = new KorvaneXJComponent(this);
        // A failed load is logged and the component is kept, so the null tests elsewhere do not
        // tell whether the description was loaded.
        if (component->initialize(context) != resultOk)
            logLine("hardware setup: the window description \"zq640.srf\" could not be loaded");
    }
    if (panes)
        panes->setGuiDescription(component->getGuiDescription());
    projectFile.reset(new CProjectFile(this, hostClasses));
}

// Can be called more than once: the pointer is cleared after the release, so the call from the
// destructor finds nothing left to end. The panes lose the window description before the component
// that supplied it is terminated.
void HWSetupParts::terminateComponent()
{
    if (next)
        next->terminateComponent();
    if (panes)
        panes->setGuiDescription(nullptr);
    if (!component)
        return;
    component->terminate();
    component->release();
    component = nullptr;
}

CkNetDevInfo* HWSetupParts::getZQDevice()
{
    return service ? service->getZQDevice(true) : nullptr;
}

IZQMemAPI* HWSetupParts::memory()
{
    CkNetDevInfo* dev = getZQDevice();
    return dev ? dev->getMemAPI() : nullptr;
}

void HWSetupParts::openHWSetup()
{
    if (component)
        component->openHWSetup();
}

void HWSetupParts::hideSetupWindow()
{
    if (component)
        component->HideWindow();
}

void HWSetupParts::closeSetupWindow()
{
    if (component)
        component->CloseWindow();
}

void HWSetupParts::closeReverbEditor()
{
    if (component)
        component->CloseAurelX();
}

// Carries out one waiting request per call, and asks the next part when none waits. A request
// taken counts as work done, hence true, even when its controller is gone. The old plug-in is
// removed before the new one is made, and the editor and its button come back if the editor was
// open before.
bool HWSetupParts::onIdleOpenCustomAurelX()
{
    PendingAurelX p;
    if (!hwSetup || !hwSetup->takePendingAurelX(p)) {
        return next ? next->onIdleOpenCustomAurelX() : false;
    }
    KorvaneXJHardwareInstanceController* c = component ? component->GetHardwareController(p.key) : nullptr;
    if (!c)
        return true;
    c->removeAurelXPlugin();
    component->createAurelXPlugin(c);
    if (p.editorWasOpen) {
        c->openAurelXEditor();
        hwSetup->OnOffReverbButton(p.key, true);
    }
    return true;
}

IHWSetupPage* HWSetupParts::getHardwareController(uint64 key)
{
    return component ? component->GetHardwareController(key) : nullptr;
}

bool HWSetupParts::GetHWSetupInfo(char8* name, size_t size, int32& tab)
{
    return component && component->GetHWSetupInfo(name, size, &tab) == 1;
}

bool HWSetupParts::isReverbEditorOpen(uint64 key)
{
    KorvaneXJHardwareInstanceController* c = component ? component->GetHardwareController(key) : nullptr;
    return c && c->isEditorOpen();
}

void HWSetupParts::openAurelX(uint64 key, bool open)
{
    KorvaneXJHardwareInstanceController* c = component ? component->GetHardwareController(key) : nullptr;
    if (!c)
        return;
    if (open)
        c->openAurelXEditor();
    else
        c->closeAurelXEditor();
    // The button is set after the editor call and takes the requested state, not one read back
    // from the editor. Without a controller for the key neither is touched.
    if (hwSetup)
        hwSetup->OnOffReverbButton(key, open);
}

void HWSetupParts::logLine(const std::string& line)
{
    std::fprintf(stderr, "zq640_extension: %s\n", line.c_str());
}

// Gives the item's limits in 64 bits, so that signed and unsigned items can be compared alike.
// False when there is no device memory, the item is unknown to it, or the limits are reversed; lo
// and hi are unset in the first two cases.
bool HWSetupParts::itemRange(uint16 id, int64& lo, int64& hi)
{
    IZQMemAPI* mem = memory();
    uint32 min = 0, max = 0;
    bool isSigned = false;
    if (!mem || mem->GetPrmMinMax(id, &min, &max, &isSigned) != 0)
        return false;
    // The limits arrive as raw 32-bit words. 0xFFFFFFF4 becomes -12 for a signed item and
    // 4294967284 for an unsigned one.
    lo = isSigned ? int64(int32(min)) : int64(min);
    hi = isSigned ? int64(int32(max)) : int64(max);
    return lo <= hi;
}

int32 HWSetupParts::itemFallback(uint16 id, bool inputBus)
{
    IZQMemAPI* mem = memory();
    uint32 v = 0;
    bool isSigned = false;
    if (!mem)
        return 0;
    // An input bus gets the item's default, whereas the device section gets what the device holds
    // now, so that a refused value there changes nothing. Without device memory the answer is 0.
    if (inputBus)
        mem->GetPrmDef(id, &v, &isSigned, 0);
    else
        mem->GetPrm(id, 0, &v, 0);
    return int32(v);
}

bool HWSetupParts::hasInputTrack(const char8* name)
{
    HostMixer* m = panes ? panes->getMixer() : nullptr;
    if (!m || !name)
        return false;
    if (m->FindBus(true, name))
        return true;
    // A stored name may be the first bytes of a track's name that is longer
    // than the field holds.
    if (std::strlen(name) + 4 < size_t(kCashTextSize))
        return false;
    // A cut name keeps at least 256 of the 259 bytes that fit beside the terminator, since a
    // character of four bytes can lose at most three more places. A name of 255 bytes has
    // therefore been ruled out above (255 + 4 is below 260), while one of 256 to 259 is compared
    // with each title cut in the same way.
    for (IDevice* channel : m->getChannels(true))
        if (channel && channel->getTitle() &&
            cashNameOf(utf8Of(channel->getTitle()).c_str(), kCashTextSize) == name)
            return true;
    return false;
}

void HWSetupParts::alertUser(const std::string& text)
{
    IHostClasses* hc = service ? service->getHostClasses() : nullptr;
    void* obj = nullptr;
    if (!hc || hc->createHostObject(IAlert::iid, &obj) != resultOk || !obj)
        return;
    // The pointer takes over the reference that createHostObject returned, without adding one, and
    // releases it on leaving.
    IPtr<IAlert> alert(static_cast<IAlert*>(obj), false);
    // The two service calls enclose the message, so the service knows for how long it is open. An
    // early return must not come between them.
    service->alertOpens();
    alert->showMessage(c16(u16(text.c_str())), nullptr, 0, 0);
    service->alertCloses();
}

int32 HWSetupParts::CreateTempMemAPI(IZQMemAPI** out)
{
    return service ? service->CreateTempMemAPI(out) : 1;
}

int32 HWSetupParts::DeleteTempMemAPI(IZQMemAPI* api)
{
    return service ? service->DeleteTempMemAPI(api) : 1;
}

// The redraw is queued with the service, not done here. The queued entry starts with the
// controller, unlike the parameter order.
void HWSetupParts::addRedrawInfo(int32 tag, int32 row, IRedrawMatrixTarget* controller)
{
    if (service && controller)
        service->queueMatrixRedraw({controller, tag, row});
}

CFBundleRef HWSetupParts::getModule()
{
    return gExtensionModule;
}

// ---- observers and page values ---------------------------------------------

void HWSetupParts::RegstHardwareSetupControllers(bool install, int32 which)
{
    if (next)
        next->RegstHardwareSetupControllers(install, which);
    // The next part has been told before these tests, so it follows the change even when there is
    // no device, observer or window here.
    CkNetDevInfo* dev = getZQDevice();
    IZQMemAPI* mem = dev ? dev->getMemAPI() : nullptr;
    IMemObserver* observer = dev ? dev->getMemObserver() : nullptr;
    if (!mem || !observer || !component)
        return;
    if (!install) {
        if (!observersRegistered)
            return;
        // Removal walks the same table and the same four phantom power channels as the
        // registration below. An item added to one side must be added to the other, or the device
        // would keep calling an observer that was meant to be gone.
        for (size_t i = 0; i < kHardwareSetupItemCount; ++i)
            mem->UnregisterObserver(kHardwareSetupItems[i].id, kHardwareSetupItems[i].channel, observer);
        for (uint16 c = 0; c < 4; ++c)
            mem->UnregisterObserver(HaP48VOnf, c, observer);
        observersRegistered = false;
        return;
    }
    const uint64 key = dev->GetGuid();
    // While a recall waits, the record holds the project's values. Reading the reverb time or the
    // mix levels from the device now would overwrite them before they are sent.
    const bool recall = service && service->recallPending;
    // Whatever the window shows follows the device: a change on the front
    // panel reaches the page and the device record, which the project keeps.
    for (size_t i = 0; i < kHardwareSetupItemCount; ++i)
        mem->RegisterObserver(kHardwareSetupItems[i].id, kHardwareSetupItems[i].channel, observer);
    if (!recall) {
        uint32 time = 0;
        mem->GetPrm(FxRevTime, 0, &time, 0);
        dev->reverbParams[0] = time;
        mem->SetPrm(FxRevTime, 0, time, 0, 0, true);
        SetMemAPIToHWSetup(0, FxRevTime, 0, time);
    }
    for (uint16 c = 0; c < 4; ++c)
        mem->RegisterObserver(HaP48VOnf, c, observer);
    // The first flagged mix wins: with flags on places 1 and 3, the send is set to 1 and the flag
    // on 3 is passed over. With no flag the send is not written.
    bool sendSet = false;
    for (int32 m = 0; m < 4; ++m) {
        dev->mixSetup[m].prmId = uint16(FxRevBus1Level + m);
        if (!recall)
            dev->mixSetup[m].level = dev->GetCashParam(uint16(FxRevBus1Level + m), 0);
        SetMemAPIToHWSetup(0, uint16(FxRevBus1Level + m), 0, dev->mixSetup[m].level);
        // No project holds the levels: they are always the device's.
        dev->masterLevel[m] = dev->GetCashParam(uint16(SysLineOut1Level + m), 0);
        SetMemAPIToHWSetup(0, uint16(SysLineOut1Level + m), 0, dev->masterLevel[m]);
        // The send goes to the mix that carries the flag.
        if (dev->mixSetup[m].isDest && !sendSet) {
            mem->SetPrm(PatchFxSend, 0, uint32(m), 0, 0, true);
            sendSet = true;
        }
    }
    // Without a page, or without a flagged mix, the device keeps its own
    // routing: it takes the out-of-table 4 as mix 4.
    if (component->GetHardwareController(key)) {
        SetDefaultHDPhoneAssign(0, dev);
        SetDefaultHDPhoneAssign(1, dev);
    }
    observersRegistered = true;
}

void HWSetupParts::SetMemAPIToHWSetup(int32 devIndex, uint16 id, uint16 channel, uint32 value)
{
    // The next part hears of the value even when the page does not. The page is left alone while
    // an activation is pending, and devIndex is just passed on, since the page is found through
    // the current device's GUID.
    if (next)
        next->SetMemAPIToHWSetup(devIndex, id, channel, value);
    if (!component || (service && service->activationPending))
        return;
    CkNetDevInfo* dev = getZQDevice();
    if (!dev)
        return;
    if (KorvaneXJHardwareInstanceController* c = component->GetHardwareController(dev->GetGuid()))
        c->setParam2HWSetupByID(id, int32(value), dev->GetGuid());
}

// Reads the headphone's source from the device into the record. This overwrites the record, so a
// recalled source has to be written to the device before this is called. Any phone number but 1
// counts as the first headphone.
void HWSetupParts::SetDefaultHDPhoneAssign(int32 phone, CkNetDevInfo* dev)
{
    if (next)
        next->SetDefaultHDPhoneAssign(phone, dev);
    IZQMemAPI* mem = dev ? dev->getMemAPI() : nullptr;
    if (!mem)
        return;
    uint32 v = 0;
    mem->GetPrm(phone == 1 ? PatchHeadPhone2Output : PatchHeadPhone1Output, 0, &v, 0);
    dev->SetHPhonePopupIndex(HeadPhoneNo(phone == 1 ? 1 : 0), int32(v));
}

void HWSetupParts::getChHpfFreq()
{
    if (next)
        next->getChHpfFreq();
    IZQMemAPI* mem = memory();
    if (!mem || !service)
        return;
    uint32 v = 0;
    // Channel 0 stands for the others: hpfChanged writes one index to all eight channels.
    mem->GetPrm(ChHpfFreq, 0, &v, 0);
    service->hpfState = int32(v);
}

void HWSetupParts::hpfChanged(int32 index)
{
    if (next)
        next->hpfChanged(index);
    if (IZQMemAPI* mem = memory())
        for (uint16 c = 0; c < 8; ++c)
            mem->SetPrm(ChHpfFreq, c, uint32(index), 0, 0, true);
}

// ---- defaults and recall ---------------------------------------------------

void HWSetupParts::bindInDefaults(IZQMemAPI* defaults, CkNetDevInfo* dev)
{
    if (next)
        next->bindInDefaults(defaults, dev);
}

void HWSetupParts::InitMRPages()
{
    if (next)
        next->InitMRPages();
    // The track lock is taken before the device lock, and both are held until the defaults have
    // been read into the record. The next part has run before either is taken.
    FGuard trackGuard(service ? service->getTrackParamLock() : nullptr);
    CkNetDevInfo* dev = getZQDevice();
    FGuard deviceGuard(dev ? dev->getLock() : nullptr);
    getHWSetupParameter();
}

void HWSetupParts::getHWSetupParameter()
{
    CkNetDevInfo* dev = getZQDevice();
    IZQMemAPI* mem = dev ? dev->getMemAPI() : nullptr;
    if (!mem)
        return;
    uint32 type = 0;
    // A negative result ends the method before the record or the page has been changed.
    if (mem->GetPrm(FxRevType, 0, &type, 0) < 0)
        return;
    dev->reverbType = type;
    dev->reverbParams[0] = dev->GetCashParam(FxRevTime, 0);
    for (int32 m = 0; m < 4; ++m) {
        dev->mixSetup[m].prmId = uint16(FxRevBus1Level + m);
        dev->mixSetup[m].level = dev->GetCashParam(uint16(FxRevBus1Level + m), 0);
        // The defaults send the reverb to the first mix, so its flag is set and the other three
        // are cleared, whatever a project had set.
        dev->mixSetup[m].isDest = m == 0 ? 1 : 0;
        // The send to mix 1; the defaults just sent usually hold it already.
        uint32 send = 0;
        if (m == 0 && (mem->GetPrm(PatchFxSend, 0, &send, 0) != 0 || send != 0))
            mem->SetPrm(PatchFxSend, 0, 0, 0, 0, true);
        dev->masterLevel[m] = dev->GetCashParam(uint16(SysLineOut1Level + m), 0);
    }
    SetDefaultHDPhoneAssign(0, dev);
    SetDefaultHDPhoneAssign(1, dev);
    // Writes index 2 to the eight channels and tells the next part, so the filter frequency is set
    // here rather than read.
    hpfChanged(2);
    KorvaneXJHardwareInstanceController* c = component ? component->GetHardwareController(dev->GetGuid()) : nullptr;
    if (c) {
        // The page is given the type before its plug-in is replaced, and is refreshed once the new
        // plug-in is there. The change of type is announced last.
        c->setParam2HWSetupByID(FxRevType, int32(type), dev->GetGuid());
        c->removeAurelXPlugin();
        component->createAurelXPlugin(c);
        c->updateHWSetup();
        c->reverbTypeChanged(int32(type));
    }
}

namespace {

// Whether the item takes the value; the transfer sends nothing else.
bool takes(IZQMemAPI* mem, uint16 id, uint32 value)
{
    // False as well when there is no memory or the item's range cannot be read, so a value that
    // cannot be checked is not sent.
    uint32 min = 0, max = 0;
    bool isSigned = false;
    if (!mem || mem->GetPrmMinMax(id, &min, &max, &isSigned) != 0)
        return false;
    // The raw words need the item's own sign. For a range of -12 to 12 the lower limit is
    // 0xFFFFFFF4; compared unsigned it would lie above the upper one and no value would pass.
    if (isSigned)
        return int32(value) >= int32(min) && int32(value) <= int32(max);
    return value >= min && value <= max;
}

// The entry becomes what the device now has; the window's entries stay the
// project's until it reopens the window.
void takeFromDevice(CProjectFile& file, HWSetupCash& e)
{
    char8 name[kCashTextSize];
    // The capture below refills the entry, window name and tab included, so both are set aside
    // first and put back afterwards.
    std::memcpy(name, e.setupName, sizeof name);
    const int32 tab = e.setupTab;
    file.SetHWSetupCash(e);
    std::memcpy(e.setupName, name, sizeof name);
    e.setupTab = tab;
}

} // namespace

void HWSetupParts::SetHWSetupParams2MemAPI()
{
    CkNetDevInfo* dev = getZQDevice();
    IZQMemAPI* mem = dev ? dev->getMemAPI() : nullptr;
    if (!mem)
        return;
    const uint64 key = dev->GetGuid();
    // The recalled headphone sources go to the device before they are read
    // back; otherwise the device's current ones would overwrite them.
    for (int32 k = 0; k < 2; ++k) {
        // An index outside 0 to 3 is not sent. The device then keeps its source, and the read-back
        // below puts that source into the record.
        const int32 index = dev->GetHPhonePopupIndex(HeadPhoneNo(k));
        if (index >= 0 && index <= 3)
            mem->SetPrm(uint16(PatchHeadPhone1Output + k), 0, uint32(index), 0, 0, true);
    }
    SetDefaultHDPhoneAssign(0, dev);
    SetDefaultHDPhoneAssign(1, dev);
    if (hwSetup && takes(mem, FxRevType, dev->reverbType))
        hwSetup->SetReverbType(int32(dev->reverbType), key);
    SetMemAPIToHWSetup(0, FxRevType, 0, dev->reverbType);
    // Each value is checked by itself, so one that is out of range leaves its item as the device
    // has it and the other ten are still sent.
    for (int32 i = 0; i < 11; ++i)
        if (takes(mem, uint16(FxRevTime + i), dev->reverbParams[i]))
            mem->SetPrm(uint16(FxRevTime + i), 0, dev->reverbParams[i], 0, 0, true);
    SetMemAPIToHWSetup(0, FxRevTime, 0, dev->reverbParams[0]);
    for (int32 m = 0; m < 4; ++m) {
        dev->mixSetup[m].prmId = uint16(FxRevBus1Level + m);
        if (takes(mem, uint16(FxRevBus1Level + m), dev->mixSetup[m].level))
            mem->SetPrm(uint16(FxRevBus1Level + m), 0, dev->mixSetup[m].level, 0, 0, true);
        SetMemAPIToHWSetup(0, uint16(FxRevBus1Level + m), 0, dev->mixSetup[m].level);
        if (dev->mixSetup[m].isDest)
            mem->SetPrm(PatchFxSend, 0, uint32(m), 0, 0, true);
    }
}

void HWSetupParts::RecallHardwareSetup()
{
    if (next)
        next->RecallHardwareSetup();
    CkNetDevInfo* dev = getZQDevice();
    IProjectInformation* info = nullptr;
    IHostClasses* hc = service ? service->getHostClasses() : nullptr;
    void* obj = nullptr;
    if (projectFile && hc && hc->createHostObject(IProjectInformation::iid, &obj) == resultOk && obj)
        info = static_cast<IProjectInformation*>(obj);
    IPtr<IProjectInformation> infoRef(info, false);
    IProject* project = info ? info->getCurrentProject() : nullptr;
    // Stays null without a host object, a current project or an entry for it. The device record is
    // sent all the same, but the stored panes and the window are left out.
    HWSetupCash* e = project ? projectFile->find(project) : nullptr;
    // A section without its input-bus list leaves the inserts and panes.
    const bool buses = !e || e->dev.busesHeld;
    // The 28 strip patches are reset before the stored panes are sent, so that a channel without a
    // stored strip does not keep the last project's. A missing entry resets them too.
    if (IZQMemAPI* mem = dev && buses ? dev->getMemAPI() : nullptr)
        for (uint16 c = 0; c < 28; ++c)
            mem->ResetFxPatch(SMD_FX_TYPE_CHANNEL_STRIP, c);
    SetHWSetupParams2MemAPI();
    if (!projectFile || !service)
        return;
    // The stored panes go to the interface in one transfer.
    if (e && buses)
        paneCash->SetCustomPaneParams(e);
    // With a recall still pending, the work ends after the transfer. Completing the entry, the
    // window and the pane plug-ins are left to a call made when the flag is down.
    if (service->recallPending)
        return;
    // A section that did not hold everything has left the device its own
    // values there: the entry becomes what the device now has, so that the
    // project is not taken as edited and is saved whole.
    if (e && !e->dev.complete)
        takeFromDevice(*projectFile, *e);
    if (!component || !project)
        return;
    // The active project's entry decides about the window.
    if (e) {
        // An empty name means the project holds no open window, so an open one is closed.
        // Otherwise the window is asked for again, at its stored tab, if the stored name is that
        // of the connected device.
        if (!e->setupName[0]) {
            if (component->isWindowOpen())
                component->CloseWindow();
        } else if (dev) {
            char8 name[256] = {};
            dev->GetDeviceName(name, sizeof name);
            if (std::strcmp(name, e->setupName) == 0) {
                if (component->isWindowOpen())
                    component->HideWindow();
                service->reopenSetupWindow = true;
                component->setTabToOpen(e->setupTab);
            }
        } else if (!component->isWindowOpen()) {
            component->CloseWindow();
            service->reopenSetupWindow = true;
        }
    }
    paneCash->RecallCustomPaneQPXPlugin();
    // Cleared last, so a recall that returned early above leaves the flag standing.
    service->storedSettingsLoaded = false;
}

// ---- project storage -------------------------------------------------------

void HWSetupParts::SaveHWSetupCash(IProject* project)
{
    if (projectFile)
        projectFile->SaveHWSetupCash(project);
}

void HWSetupParts::RecallHWSetupCash(IProject* project, bool toDevice)
{
    if (projectFile)
        projectFile->RecallHWSetupCash(project, toDevice);
}

void HWSetupParts::CheckChangedIOmode(IProject* project)
{
    if (projectFile)
        projectFile->CheckChangedIOmode(project);
}

bool HWSetupParts::LoadHWSetupCash(IProject* project)
{
    return projectFile && projectFile->LoadHWSetupCash(project);
}

void HWSetupParts::StoreHWSetupCash(IProject* project)
{
    if (projectFile)
        projectFile->StoreHWSetupCash(project);
}

void HWSetupParts::RemoveHWSetupCash(IProject* project)
{
    if (projectFile)
        projectFile->RemoveHWSetupCash(project);
}

// Captures the present state into a temporary entry and compares it with the stored one, which is
// not changed. A project without an entry has nothing to differ from and gives false.
bool HWSetupParts::HWSetupDiffersFromCash(IProject* project)
{
    HWSetupCash* e = projectFile ? projectFile->find(project) : nullptr;
    if (!e)
        return false;
    // An entry owns its buses and frees them when it is destroyed. The waiting and input buses are
    // therefore copied one by one; sharing the pointers would free the stored entry's buses at the
    // end of this method.
    HWSetupCash now;
    now.project = project;
    now.capturedOnce = e->capturedOnce;
    // Stored inputs still without their ports, or whose ports went since,
    // are no edit.
    for (const WaitingBus& w : e->waitingBuses)
        now.waitingBuses.push_back(WaitingBus{w.index, new tagCustomPaneCash(*w.bus), w.trackless});
    for (const tagCustomPaneCash* b : e->dev.inputBuses)
        now.dev.inputBuses.push_back(new tagCustomPaneCash(*b));
    // The capture comes after the copies, since it starts from the inputs and waiting buses it
    // finds in the entry.
    projectFile->SetHWSetupCash(now);
    return cashDiffers(*e, now);
}

// Makes the device's present state the project's stored one. Settling comes second, so that later
// changes are measured against what was just taken.
void HWSetupParts::TakeHWSetupAsCash(IProject* project)
{
    HWSetupCash* e = projectFile ? projectFile->find(project) : nullptr;
    if (!e)
        return;
    takeFromDevice(*projectFile, *e);
    settleCash(*e);
}

// ---- passed on -------------------------------------------------------------

void HWSetupParts::makeInputChannelArray(bool withPanes, bool keep)
{
    if (next)
        next->makeInputChannelArray(withPanes, keep);
}
void HWSetupParts::removeInputChannelArray()
{
    if (next)
        next->removeInputChannelArray();
}
void HWSetupParts::rebuildInputChannelArray()
{
    if (next)
        next->rebuildInputChannelArray();
}
bool HWSetupParts::refreshInputChannelArray()
{
    return next && next->refreshInputChannelArray();
}
void HWSetupParts::removeCustomCStripPlugin()
{
    if (next)
        next->removeCustomCStripPlugin();
    paneCash->removeCustomCStripPlugin();
}
void HWSetupParts::clearAurelXPluginArray()
{
    if (next)
        next->clearAurelXPluginArray();
    // A request still waiting would otherwise make the next idle call build a plug-in again after
    // the array was cleared.
    if (hwSetup)
        hwSetup->clearPendingAurelX();
}
void HWSetupParts::closeCustomPanePlugin()
{
    if (next)
        next->closeCustomPanePlugin();
    paneCash->closeCustomPanePlugin();
}
void HWSetupParts::makeQPXMixerDependency()
{
    if (next)
        next->makeQPXMixerDependency();
}
void HWSetupParts::removeQPXMixerDependency()
{
    if (next)
        next->removeQPXMixerDependency();
}
bool HWSetupParts::onIdleCheckChangeBus()
{
    return next && next->onIdleCheckChangeBus();
}
// While a recall is pending or settling, notes that the window is to be opened later and returns
// true. At other times it changes nothing and returns false.
bool HWSetupParts::deferWindow()
{
    if (!service || !(service->recallPending || service->recallSettling))
        return false;
    service->reopenSetupWindow = true;
    return true;
}

bool HWSetupParts::setHeldPaneEdits()
{
    return next && next->setHeldPaneEdits();
}
void HWSetupParts::dropHeldPaneEdits()
{
    if (next)
        next->dropHeldPaneEdits();
}
void HWSetupParts::onPortChange(IPort* port, int32 change)
{
    if (next)
        next->onPortChange(port, change);
}
void HWSetupParts::setFsToCustomPlugin()
{
    if (next)
        next->setFsToCustomPlugin();
}
void HWSetupParts::SetMemAPIToCustomPane(int32 dev, uint16 id, uint16 channel, uint32 value)
{
    if (next)
        next->SetMemAPIToCustomPane(dev, id, channel, value);
}

} // namespace Ostrel
