// The extension's main loop (the host's idle call), the project
// notifications and the dependency messages. [host UI thread]
#include "ExtensionService.h"

#include "Text16.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace Ostrel {

namespace {

const char* const kWritesLostText =
    "Some settings did not reach the ZQ640. Once it takes settings again, the panes and the hardware setup "
    "show the values the interface holds.";

} // namespace

int32 XQF_ZVM::idle()
{
    if (inert || terminated)
        return 0;
    if (alertsOpen) {
        // Called from an alert's loop, in the middle of a step. Under the
        // alert of lost writes the device's values read back are applied,
        // so that the panes show them and a stereo pair is one again on the
        // device before the alert is answered.
        if (tellingWritesLost)
            applyDeviceValues();
        return 0;
    }
    applyDeviceValues();
    if (writesLost.exchange(0)) {
        tellWritesLost();
        // What came back while the alert was open, before anything looks
        // at the panes.
        applyDeviceValues();
    }
    settleRecall();
    if (onIdleCheckDeviceInfo())
        return 1;
    if (!IsComplateGetAllData())
        return 0;
    if (onIdleFirst() || onIdleRecallOnReturn() || onIdleProjectActivated() || onIdleProjectRecall() ||
        parts->onIdleCheckChangeBus())
        return 1;
    if (parts->hasComponent() && reopenSetupWindow && !recallSettling) {
        parts->openHWSetup();
        reopenSetupWindow = false;
    }
    if (parts->onIdleOpenCustomAurelX())
        return 1;
    CRedrawInfo4HWSetupMatrix request{nullptr, 0, 0};
    {
        FGuard guard(&redrawHWSetupMtrixLock());
        if (redrawRequests.empty())
            return onIdleCheckEditedProject() ? 1 : 0;
        request = redrawRequests.front();
        redrawRequests.erase(redrawRequests.begin());
    }
    if (request.controller)
        request.controller->RedrawMatrix(request.tag, request.row);
    return 0;
}

void XQF_ZVM::tellWritesLost()
{
    // Only about the device this run holds.
    if (!getZQDevice(true))
        return;
    std::fprintf(stderr, "zq640_extension: settings written to the device were lost; its values are read back\n");
    if (IAlert* alert = hostObject<IAlert>()) {
        alertOpens();
        tellingWritesLost = true;
        alert->showMessage(c16(u16(kWritesLostText)), nullptr, 0, 0);
        tellingWritesLost = false;
        alertCloses();
        alert->release();
    }
}

void XQF_ZVM::queueMatrixRedraw(const CRedrawInfo4HWSetupMatrix& r)
{
    FGuard guard(&redrawHWSetupMtrixLock());
    redrawRequests.push_back(r);
}

void XQF_ZVM::queueDeviceValue(bool toSetup, uint16 id, uint16 channel, uint32 value)
{
    std::lock_guard<std::mutex> g(deviceValuesMutex);
    deviceValues.push_back(DeviceValue{toSetup, id, channel, value});
}

bool XQF_ZVM::deviceValuesQueued()
{
    std::lock_guard<std::mutex> g(deviceValuesMutex);
    return !deviceValues.empty();
}

void XQF_ZVM::settleRecall()
{
    if (!recallSettling || recallPending || deviceValuesQueued())
        return;
    recallSettling = false;
    IProject* project = projectInformation ? projectInformation->getCurrentProject() : nullptr;
    if (!project || project != activeProject || !getZQDevice(true)) {
        parts->dropHeldPaneEdits();
        return;
    }
    parts->TakeHWSetupAsCash(project);
    // What the user set meanwhile is set again, and is an edit.
    if (parts->setHeldPaneEdits()) {
        FUnknownPtr<IProject2> p2(project);
        if (p2)
            p2->setDirty(true);
    }
}

void XQF_ZVM::applyDeviceValues()
{
    std::deque<DeviceValue> values;
    {
        std::lock_guard<std::mutex> g(deviceValuesMutex);
        values.swap(deviceValues);
    }
    if (values.empty())
        return;
    // One change per parameter, carrying the memory's value now. A value
    // that has moved on since it was queued would reach a page or pane as a
    // change of its own, be written back as the user's, come back from the
    // memory and be written again: two values in turn, without end.
    std::vector<DeviceValue> latest;
    for (const DeviceValue& v : values) {
        for (auto it = latest.begin(); it != latest.end(); ++it)
            if (it->toSetup == v.toSetup && it->id == v.id && it->channel == v.channel) {
                latest.erase(it);
                break;
            }
        latest.push_back(v);
    }
    CkNetDevInfo* dev = getZQDevice(true);
    IZQMemAPI* mem = dev ? dev->getMemAPI() : nullptr;
    FGuard guard(trackParamLock);
    for (DeviceValue& v : latest) {
        uint32 now = 0;
        if (mem && mem->GetPrm(v.id, v.channel, &now, 0) == 0)
            v.value = now;
        if (v.toSetup)
            parts->SetMemAPIToHWSetup(0, v.id, v.channel, v.value);
        else
            parts->SetMemAPIToCustomPane(0, v.id, v.channel, v.value);
    }
}

bool XQF_ZVM::onIdleCheckDeviceInfo()
{
    if (const uint32 notices = deviceListChanged.exchange(0)) {
        // The driver tells each change of the list once, and the list is read
        // when the idle comes: a look may already show a change whose notice
        // is still on its way. Such a notice, when it comes, is not a change.
        const uint32 early = std::min(notices, listNoticesAhead);
        listNoticesAhead -= early;
        const uint32 fresh = notices - early;
        if (deviceLib) {
            const uint32 before = deviceLib->getDriverCount();
            if (deviceLib->refreshDeviceList() == 1) {
                // A device that came or went is an odd number of changes.
                if (fresh % 2 == 0)
                    ++listNoticesAhead;
                ChangeActiveDevice();
                if (before == 0 && deviceLib->getDriverCount() != 0) {
                    inputPortsChanged = true;
                    FGuard guard(portHandlerLock);
                    busChanged = true;
                }
                return true;
            }
            // The list is as it was, yet it changed: the device was pulled
            // out and put back between two looks, and the port opened before
            // went with the cable (what was written to it since is lost).
            // Closed and opened again, as for an unplug and a plug.
            if (fresh % 2 == 1)
                ++listNoticesAhead;
            CkNetDevInfo* dev = getZQDevice(true);
            if (fresh > 0 && dev && dev->IsOpenPort()) {
                reopenDevice();
                return true;
            }
            if (!firstIdleDone)
                sendGetAllDataParam();
        }
    }
    if (!deviceInfoChanged.exchange(0) || !deviceLib)
        return false;
    switch (deviceLib->checkDevInfo()) {
    case 2:
        if (!getZQDevice(true))
            return true;
        parts->setFsToCustomPlugin();
        if (parts->hasComponent() && parts->isSetupWindowOpen()) {
            parts->hideSetupWindow();
            reopenSetupWindow = true;
        }
        return true;
    case 3:
        ChangeActiveDevice();
        return true;
    default:
        return false;
    }
}

// The full dump is acted on once it has settled for a second of host time.
// The host's thread is never put to sleep for it: the idle calls in between
// end with 0, as they do while the dump is still coming.
bool XQF_ZVM::IsComplateGetAllData()
{
    CkNetDevInfo* dev = getZQDevice(true);
    if (!dev || !dev->allDataReceived)
        return false;
    if (dev->allDataProcessed)
        return true;
    const int64 now = hostTime();
    if (dumpSettledAt < 0) {
        dumpSettledAt = now + kDumpSettleMs;
        return false;
    }
    if (now < dumpSettledAt)
        return false;
    dumpSettledAt = -1;
    dev->allDataProcessed = 1;
    InitMR();
    parts->SetDefaultHDPhoneAssign(0, dev);
    parts->SetDefaultHDPhoneAssign(1, dev);
    return true;
}

void XQF_ZVM::InitMR()
{
    if (CkNetDevInfo* dev = getZQDevice(true))
        dev->InitMR([&](IZQMemAPI* defaults) { parts->bindInDefaults(defaults, dev); });
    parts->InitMRPages();
}

void XQF_ZVM::SetCompleteGetAllData()
{
    if (deviceListChanged)
        return;
    if (CkNetDevInfo* dev = getZQDevice(true))
        dev->allDataReceived = 1;
}

bool XQF_ZVM::onIdleFirst()
{
    if (firstIdleDone)
        return false;
    firstIdleDone = true;
    // An adopted project's activation builds the input channels itself.
    if (!adoptCurrentProject()) {
        parts->removeInputChannelArray();
        parts->makeInputChannelArray(true, false);
    }
    parts->makeQPXMixerDependency();
    return true;
}

bool XQF_ZVM::adoptCurrentProject()
{
    // A project that became active before the interface was claimed (its
    // driver chosen later in the host) is activated now, so that its
    // settings are kept and stored like those of any other project.
    if (activeProject || !projectInformation || !isClaimed())
        return false;
    IProject* project = projectInformation->getCurrentProject();
    if (!project)
        return false;
    if (projectsSeen.find(project) == projectsSeen.end())
        projectAdded(project);
    beforeProjectActivation(project);
    projectActivated(project);
    return true;
}

bool XQF_ZVM::onIdleRecallOnReturn()
{
    if (!recallOnReturn)
        return false;
    recallOnReturn = false;
    IProject* current = projectInformation ? projectInformation->getCurrentProject() : nullptr;
    if (!activeProject || current != activeProject || !parts->hasProjectFile())
        return false;
    if (parts->isSetupWindowOpen())
        parts->closeSetupWindow();
    parts->RecallHWSetupCash(current, true);
    // Its panes, strips and windows as the project's own stored settings.
    storedSettingsLoaded = true;
    cacheValid = false;
    recallPending = true;
    recallNotBefore = hostTime() + kRecallSettleMs;
    return true;
}

bool XQF_ZVM::onIdleProjectActivated()
{
    if (!activationPending)
        return false;
    if (projectInformation) {
        // Panes the project's channels already have stay, with what was set
        // in them since they appeared; a recall builds its own.
        if (recallPending || !parts->refreshInputChannelArray()) {
            parts->removeInputChannelArray();
            parts->removeCustomCStripPlugin();
            parts->makeInputChannelArray(true, false);
        } else {
            parts->removeCustomCStripPlugin();
        }
        activationPending = false;
        if (!recallPending) {
            if (IProject* project = projectInformation->getCurrentProject()) {
                if (parts->hasProjectFile())
                    parts->SaveHWSetupCash(project);
            }
            cacheValid = true;
        }
    }
    return true;
}

bool XQF_ZVM::onIdleProjectRecall()
{
    if (!recallPending)
        return false;
    if (!projectInformation || !parts->hasProjectFile())
        return true;
    IProject* project = projectInformation->getCurrentProject();
    if (!project)
        return true;
    // An activation that starts a recall gives the interface a second first.
    if (hostTime() < recallNotBefore)
        return true;
    parts->RecallHWSetupCash(project, false);
    parts->CheckChangedIOmode(project);
    parts->rebuildInputChannelArray();
    recallPending = false;
    parts->RecallHWSetupCash(project, false);
    parts->CheckChangedIOmode(project);
    parts->RecallHardwareSetup();
    if (recallPending)
        return true;
    cacheValid = true;
    recallSettling = true;
    if (hpfState != 5) {
        parts->hpfChanged(hpfState);
        hpfState = 5;
    }
    return true;
}

bool XQF_ZVM::onIdleCheckEditedProject()
{
    if (isProjectDirty())
        return false;
    IPlatform* platform = hostObject<IPlatform>();
    if (lastEditCheck == 0) {
        if (platform) {
            lastEditCheck = platform->getTimeMs();
            platform->release();
        }
        return false;
    }
    int64 now = 0;
    if (platform) {
        now = platform->getTimeMs();
        platform->release();
        if (now < lastEditCheck + kEditCheckMs)
            return false;
    }
    lastEditCheck = now;
    CheckEditedProject();
    return true;
}

bool XQF_ZVM::isProjectDirty()
{
    if (!projectInformation)
        return false;
    IProject* project = projectInformation->getCurrentProject();
    if (!project)
        return false;
    FUnknownPtr<IProject2> p2(project);
    return p2 && p2->isDirty();
}

void XQF_ZVM::markProjectEdited()
{
    IProject* project = projectInformation ? projectInformation->getCurrentProject() : nullptr;
    FUnknownPtr<IProject2> p2(project && project == activeProject ? project : nullptr);
    if (p2)
        p2->setDirty(true);
}

void XQF_ZVM::CheckEditedProject()
{
    // While the device's values asked for after lost writes are still to
    // come (or to reach the panes), the panes may show a value the device
    // did not take and is about to put back: no edit yet.
    CkNetDevInfo* dev = getZQDevice(true);
    if (!projectInformation || !parts->hasProjectFile() || recallPending || recallSettling || !dev ||
        dev->valuesAwaited() || deviceValuesQueued())
        return;
    IProject* project = projectInformation->getCurrentProject();
    if (!project)
        return;
    if (parts->HWSetupDiffersFromCash(project)) {
        FUnknownPtr<IProject2> p2(project);
        if (p2)
            p2->setDirty(true);
    }
}

// ---- project notifications --------------------------------------------------------

void XQF_ZVM::projectAdded(IProject* project)
{
    if (!project)
        return;
    project->addStorageNotification(this);
    projectsSeen[project] = false;
}

void XQF_ZVM::beforeProjectActivation(IProject* project)
{
    if (!isClaimed()) {
        recallOnActivation = false;
        storedSettingsLoaded = false;
        return;
    }
    activeProject = project;
    recallPending = false;
    recallOnReturn = false;
    recallSettling = false;
    parts->dropHeldPaneEdits();
    cacheValid = false;
    auto seen = projectsSeen.find(project);
    if (seen == projectsSeen.end())
        return;
    if (seen->second) {
        recallOnActivation = true;
        parts->getChHpfFreq();
        return;
    }
    parts->removeCustomCStripPlugin();
    parts->clearAurelXPluginArray();
    parts->closeCustomPanePlugin();
    if (project->isLoadedFromFile() == 0)
        InitMR();
    else
        parts->getChHpfFreq();
    seen->second = true;
    if (parts->hasProjectFile() && parts->LoadHWSetupCash(project)) {
        recallOnActivation = true;
        storedSettingsLoaded = true;
    }
}

void XQF_ZVM::projectActivated(IProject*)
{
    if (!isClaimed()) {
        recallOnActivation = false;
        storedSettingsLoaded = false;
        return;
    }
    activationPending = true;
    if (!recallOnActivation)
        return;
    IProject* current = projectInformation ? projectInformation->getCurrentProject() : nullptr;
    if (current && parts->hasProjectFile()) {
        if (parts->isSetupWindowOpen())
            parts->closeSetupWindow();
        parts->RecallHWSetupCash(current, true);
    }
    recallOnActivation = false;
    recallPending = true;
    // In place of a second's sleep here: the recall step waits for it.
    recallNotBefore = hostTime() + kRecallSettleMs;
}

void XQF_ZVM::projectDeactivated(IProject* project)
{
    if (!project || project != activeProject)
        return;
    activeProject = nullptr;
    recallOnReturn = false;
    parts->dropHeldPaneEdits();
    if (cacheValid && parts->hasProjectFile() && isClaimed())
        parts->SaveHWSetupCash(project);
    parts->closeCustomPanePlugin();
    storedSettingsLoaded = false;
}

void XQF_ZVM::beforeProjectSaved(IProject* project)
{
    if (!parts->hasProjectFile() || !project || project != activeProject)
        return;
    // What is under way goes in first: the activation, a recall's last
    // pass (the project's settings, then what the user set meanwhile) and
    // the tracks the host changed since the last idle call. The file holds
    // the project's settings and their inputs, and nothing reads as edited
    // after it.
    CkNetDevInfo* dev = getZQDevice(true);
    if (dev && dev->allDataProcessed) {
        if (activationPending)
            onIdleProjectActivated();
        if (recallPending) {
            recallNotBefore = 0;
            onIdleProjectRecall();
            parts->setHeldPaneEdits();
        }
        for (int pass = 0; pass < 4 && parts->onIdleCheckChangeBus(); ++pass) {
        }
    }
    recallPending = false;
    parts->dropHeldPaneEdits();
    parts->StoreHWSetupCash(project);
    storedSettingsLoaded = false;
    cacheValid = true;
}

void XQF_ZVM::projectRemoved(IProject* project)
{
    if (!project)
        return;
    // The host deactivates a project before it removes it, so this one is
    // rarely the active project any more; whatever it was, what is kept for
    // it goes now. A project made later may come at its address, and would
    // take the entry (the inputs waiting in it among them) for its own.
    project->removeStorageNotification(this);
    parts->RemoveHWSetupCash(project);
    if (project == activeProject) {
        activeProject = nullptr;
        parts->closeCustomPanePlugin();
        recallPending = false;
        recallOnReturn = false;
        recallSettling = false;
        parts->dropHeldPaneEdits();
        cacheValid = false;
        storedSettingsLoaded = false;
    }
    // A project that was never active still goes from the map.
    projectsSeen.erase(project);
}

void XQF_ZVM::update(FUnknown* changed, int32 message)
{
    if (!changed || !portRegistry)
        return;
    FUnknownPtr<IPortRegistry2> registry(changed);
    if (!registry || registry.get() != portRegistry)
        return;
    if (message == kPortsAdded)
        CheckSelectFWDriver();
    else if (message != kPortsRemoved && message != kPortsChanged)
        return;
    FGuard guard(portHandlerLock);
    busChanged = true;
}

} // namespace Ostrel
