/*
 * Runs the extension's service inside the host: it checks the host, watches the interface and
 * hands it over between the mixer application and the host. initialize sets everything up and
 * terminate undoes it; in between, a change of the host's driver or of the listed devices leads to
 * startSwitcher or deleteSwitcher. Opening goes through createSwitcher and openDevice, closing
 * through closeDevice, which first notes whether the project must be recalled later. The switcher,
 * driverIsOurs and the recall flags are the state these steps share, and the parts object is told
 * of each step that concerns windows, panes or controllers.
 */
#include "ExtensionService.h"

#include "Text16.h"

#include "XJSwitcherHigh.h"

#include <chrono>
#include <cstdlib>
#include <cstring>


namespace Ostrel {

CFBundleRef gExtensionModule = nullptr;
std::atomic<XQF_ZVM*> pXQF_ZVM{nullptr};
std::atomic<XQF_ZVM*> sKorvaneService{nullptr};

// Built on the first call, so it doesn't depend on the order in which static objects are
// initialized.
FLock& redrawHWSetupMtrixLock()
{
    static FLock lock("Redraw ZQ640 HWSetup Matrix Lock");
    return lock;
}

// ---- host gate ------------------------------------------------------------------

int32 CheckDAWVersionText(const char16* hostName, const char16* version)
{
    if (!hostName || !version)
        return 1;
    const std::u16string name = fromC16(hostName);
    // Tested first, because this name also contains the shorter one accepted below.
    if (IsContained(name, "Stavio Lumo"))
        return 1;
    if (!IsContained(name, "Stavio") && !IsContained(name, "Calvero"))
        return 1;
    const std::u16string text = fromC16(version);
    const size_t blank = text.rfind(u' ');
    // A blank at position 0 counts as none, so the number must follow some other text.
    if (blank == std::u16string::npos || blank == 0)
        return 1;
    // The first decimal number from the last blank on.
    const std::string tail = utf8Of(text.data() + blank, text.size() - blank);
    for (size_t i = 0; i < tail.size(); ++i) {
        const char c = tail[i];
        const bool starts = (c >= '0' && c <= '9') ||
                            (c == '.' && i + 1 < tail.size() && tail[i + 1] >= '0' && tail[i + 1] <= '9');
        if (!starts)
            continue;
        // strtod stops at the second dot: "Version 5.1.2" is read as 5.1 and accepted, "Version
        // 4.9.8" as 4.9 and refused.
        const double number = std::strtod(tail.c_str() + i, nullptr);
        return number >= 5.0 ? 0 : 1;
    }
    return 1;
}

// ---- life cycle -----------------------------------------------------------------

XQF_ZVM::XQF_ZVM() : parts(new ExtensionParts)
{
    sKorvaneService = this;
    pXQF_ZVM = this;
}

XQF_ZVM::~XQF_ZVM()
{
    XQF_ZVM* self = this;
    // Cleared only if it still points here, so a newer instance's entry survives. A failed
    // exchange overwrites self with the current pointer, hence the reset before the second one.
    sKorvaneService.compare_exchange_strong(self, nullptr);
    self = this;
    pXQF_ZVM.compare_exchange_strong(self, nullptr);
    deleteSwitcher();
    // A service that was never terminated still lets its devices go.
    releaseZQDevice();
    // The locks and parts go last, since deleteSwitcher and releaseZQDevice above still use them.
    delete portHandlerLock;
    delete trackParamLock;
    parts.reset();
}

FUnknown* XQF_ZVM::newInstance(void*)
{
    return static_cast<IPluginBase*>(new XQF_ZVM);
}

void XQF_ZVM::setParts(ExtensionParts* p)
{
    // Takes ownership and deletes the previous parts. Null brings back the do-nothing base, so
    // callers can use parts without a null test.
    parts.reset(p ? p : new ExtensionParts);
}

int64 XQF_ZVM::hostTime()
{
    IPlatform* platform = hostObject<IPlatform>();
    if (!platform) {
        // Without the host's clock the waits still end.
        return int64(std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now().time_since_epoch())
                         .count());
    }
    const int64 t = platform->getTimeMs();
    platform->release();
    return t;
}

// Answers resultOk even for a host it refuses or one lacking a service it needs; the object is
// then only marked inert, which keeps createSwitcher from opening anything.
ResultCode XQF_ZVM::initialize(FUnknown* context)
{
    if (context) {
        void* obj = nullptr;
        if (context->queryInterface(IHostClasses::iid, &obj) == resultOk)
            hostClasses = static_cast<IHostClasses*>(obj);
    }
    // Starts as refused, so a host that doesn't offer its name and version is turned away too.
    int32 gate = 1;
    if (hostClasses && context) {
        void* obj = nullptr;
        if (context->queryInterface(IHostApplicationW::iid, &obj) == resultOk && obj) {
            IHostApplicationW* app = static_cast<IHostApplicationW*>(obj);
            gate = CheckDAWVersionText(app->getApplicationName(), app->getApplicationVersion());
            app->release();
        }
    }
    if (!hostClasses || gate != 0) {
        inert = true;
        return resultOk;
    }
    // Without an interface now the device list stays watched: one that
    // appears later (plugged in, its driver reached at last) is taken then.
    createZQDevice();
    parts->create(context, hostClasses);

    defaultPool = hostObject<IDefaultPool>();
    guiDescription = hostObject<IGuiDescription>();
    if (!guiDescription) {
        inert = true;
        return resultOk;
    }
    ITranslator2* translator = hostObject<ITranslator2>();
    if (translator)
        translator->loadTable(gExtensionModule, c16(u16("extension_xj-alert-u.xml")), "Audio Hardware Setup");

    // Needs defaultPool and guiDescription from above, and must come before driverIsOurs is read,
    // because the user's answer may select another driver in the host.
    InstallXJDriver();

    driverIsOurs = isTAVRDriver();
    if (driverIsOurs)
        startSwitcher();

    projectInformation = hostObject<IProjectInformation>();
    if (projectInformation)
        projectInformation->addProjectNotification(static_cast<IProjectNotification2*>(this));
    if (IPlatform* platform = hostObject<IPlatform>()) {
        platform->addIdleHandler(static_cast<IIdleHandler*>(this));
        platform->release();
    }
    UpdateZQmenu(true);
    addPortRegistry2Dependency();

    portHandlerLock = new FLock("ZQ30M-ZQ640_PortHandler_Lock");
    if (translator)
        translator->release();
    return resultOk;
}

ResultCode XQF_ZVM::terminate()
{
    if (hostClasses) {
        if (IPlatform2* platform = hostObject<IPlatform2>()) {
            // Asked before anything is changed, so after a refusal the service carries on as it
            // was.
            if (!platform->isTerminationAllowed()) {
                platform->release();
                return resultFalse;
            }
            platform->removeIdleHandler(static_cast<IIdleHandler*>(this));
            platform->release();
        }
    }
    pXQF_ZVM = nullptr;
    // Set before the menu and switcher calls: UpdateZQmenu then adds no entry and
    // keepProjectForReturn keeps nothing.
    terminated = true;
    UpdateZQmenu(false);
    if (parts->hasComponent())
        parts->terminateComponent();

    removePortRegistry2Dependency();
    parts->removeInputChannelArray();
    parts->removeQPXMixerDependency();
    parts->removeCustomCStripPlugin();
    // The mixer application gets the interface back now, not only when the
    // host lets the module go.
    deleteSwitcher();
    releaseZQDevice();

    if (guiDescription)
        guiDescription->release();
    guiDescription = nullptr;
    if (defaultPool)
        defaultPool->release();
    defaultPool = nullptr;
    if (projectInformation) {
        projectInformation->removeProjectNotification(static_cast<IProjectNotification2*>(this));
        projectInformation->release();
        projectInformation = nullptr;
    }
    // Released after the other host objects.
    if (hostClasses)
        hostClasses->release();
    hostClasses = nullptr;
    return resultOk;
}

ResultCode XQF_ZVM::queryInterface(const TUID _iid, void** obj)
{
    if (!obj)
        return invalidArgument;
    // FUnknown is reached through IPluginBase, as in newInstance, so both hand out the same
    // pointer.
    if (queryInterfaceAs<FUnknown>(_iid, obj, static_cast<IPluginBase*>(this)) ||
        queryInterfaceAs<IPluginBase>(_iid, obj, this) ||
        queryInterfaceAs<IProjectNotification2>(_iid, obj, this) ||
        queryInterfaceAs<IProjectNotification>(_iid, obj, static_cast<IProjectNotification2*>(this)) ||
        queryInterfaceAs<IProjectStorageNotification>(_iid, obj, this) ||
        queryInterfaceAs<IDependent>(_iid, obj, this))
        return resultOk;
    *obj = nullptr;
    return noInterface;
}

// ---- device service for the effect plug-ins -------------------------------------

int32 XQF_ZVM::CreateTempMemAPI(IZQMemAPI** out)
{
    if (!out)
        return 1;
    IUnknown* unknown = CreateIUnknown(kMemAPIPlugInTypeID, kMemAPIFactoryID);
    if (!unknown)
        return 1;
    void* api = nullptr;
    const HRESULT r = unknown->QueryInterface(IID_IZQMemAPI.toCFUUIDBytes(), &api);
    // The interface obtained by QueryInterface holds its own reference, so this one can go.
    unknown->Release();
    if (r != S_OK || !api)
        return 1;
    IZQMemAPI* memory = static_cast<IZQMemAPI*>(api);
    memory->Create();
    *out = memory;
    return 0;
}

int32 XQF_ZVM::DeleteTempMemAPI(IZQMemAPI* api)
{
    if (!api)
        return 1;
    api->Release();
    return 0;
}

// ---- devices --------------------------------------------------------------------

bool XQF_ZVM::createZQDevice()
{
    if (!trackParamLock)
        trackParamLock = new FLock("CTrackParamList-ZQ640-Lock");
    if (!deviceLib)
        deviceLib = new CDeviceLib(this);
    return deviceLib->getDevice(false) != nullptr;
}

CkNetDevInfo* XQF_ZVM::getZQDevice(bool activeOnly)
{
    return deviceLib ? deviceLib->getDevice(activeOnly) : nullptr;
}

void XQF_ZVM::releaseZQDevice()
{
    FGuard guard(trackParamLock);
    // Panes are removed while the device list still exists, then the list goes.
    if (deviceLib)
        parts->removeInputChannelArray();
    delete deviceLib;
    deviceLib = nullptr;
}

bool XQF_ZVM::isMacActiveDevice(const char8* name)
{
    if (!name)
        return false;
    IAudioDeviceManager* audio = hostObject<IAudioDeviceManager>();
    if (!audio)
        return false;
    const char16* current = audio->getCurrentDriverName();
    // Compared before the release, while the manager that supplied the name is still held.
    const bool same = current && fromC16(current) == u16(name);
    audio->release();
    return same;
}

bool XQF_ZVM::isTAVRDriver()
{
    return isMacActiveDevice(kZQDriverName);
}

bool XQF_ZVM::isActiveDevice(CkNetDevInfo* dev)
{
    if (!dev)
        return false;
    char8 name[256];
    dev->GetDeviceName(name, sizeof name);
    return isMacActiveDevice(name);
}

// Closes and opens the port under the same switcher, then requests all data again. If opening
// fails, openDevice has already deleted the switcher.
void XQF_ZVM::reopenDevice()
{
    if (!switcher)
        return;
    closeDevice();
    if (!openDevice())
        return;
    forgetDeviceData();
    sendGetAllDataParam();
}

void XQF_ZVM::forgetDeviceData()
{
    // Clears the received and processed marks so that data from before the reopening doesn't count
    // as current. Without an active interface nothing is reset.
    if (CkNetDevInfo* dev = getZQDevice(true)) {
        firstIdleDone = false;
        dev->allDataReceived = 0;
        dev->allDataProcessed = 0;
        dumpSettledAt = -1;
    }
}

void XQF_ZVM::startSwitcher()
{
    // Nothing to take from the mixer application yet: the device list's
    // change starts it once the interface is there.
    if (!getZQDevice(true))
        return;
    createSwitcher();
    if (firstIdleDone)
        forgetDeviceData();
    sendGetAllDataParam();
}

bool XQF_ZVM::createSwitcher()
{
    if (inert)
        return false;
    // An earlier hand-over object is given up before a new one is made, so
    // that it never lingers holding the named mutex.
    delete switcher;
    switcher = new CXJSwitcherHigh;
    // When Begin fails the object stays in switcher, to be deleted by the next createSwitcher or
    // deleteSwitcher.
    if (switcher->Begin() != 0)
        return false;
    return openDevice();
}

bool XQF_ZVM::openDevice()
{
    CkNetDevInfo* dev = getZQDevice(true);
    if (dev && dev->openPort()) {
        parts->RegstHardwareSetupControllers(true, 0);
        UpdateZQmenu(true);
        return true;
    }
    // No usable port means no reason to hold the interface, so the switcher is given up as well.
    deleteSwitcher();
    return false;
}

void XQF_ZVM::sendGetAllDataParam()
{
    if (CkNetDevInfo* dev = getZQDevice(true))
        dev->GetAllDataParam();
}

void XQF_ZVM::deleteSwitcher()
{
    if (!switcher)
        return;
    // The port is closed before the switcher that covers its use is deleted.
    closeDevice();
    delete switcher;
    switcher = nullptr;
}

void XQF_ZVM::closeDevice()
{
    // Must come first, as it needs the port still open and the panes and windows in place.
    keepProjectForReturn();
    if (parts->hasComponent()) {
        parts->closeReverbEditor();
        parts->closeSetupWindow();
    }
    parts->removeInputChannelArray();
    parts->removeCustomCStripPlugin();
    parts->RegstHardwareSetupControllers(false, 0);
    // Looks up any listed interface, because the host may already have moved to another driver by
    // now.
    if (CkNetDevInfo* dev = getZQDevice(false))
        dev->closePort();
    UpdateZQmenu(false);
}

// Sets recallOnReturn when the active project should get its settings back after the port reopens.
// This needs a project file and an active interface with its port open, and does nothing during
// termination.
void XQF_ZVM::keepProjectForReturn()
{
    CkNetDevInfo* dev = getZQDevice(true);
    if (terminated || !activeProject || !parts->hasProjectFile() || !dev || !dev->IsOpenPort())
        return;
    // A recall still to come keeps its entry; a project whose settings the
    // device holds keeps them as they are now, windows and editors with them.
    if (!recallPending) {
        // Without a valid cache, a finished activation and fully processed data, the device's
        // values may not be the project's, so they aren't saved over its entry.
        if (!cacheValid || activationPending || !dev->allDataProcessed)
            return;
        parts->SaveHWSetupCash(activeProject);
    }
    recallOnReturn = true;
}

void XQF_ZVM::CheckSelectFWDriver()
{
    const bool ours = isTAVRDriver();
    // Acts only on a change: if the driver was ours and still is, repeated calls leave the port
    // alone.
    if (ours == driverIsOurs)
        return;
    // Passing true also covers losing the driver, since UpdateZQmenu checks the current driver
    // itself and then removes the entry.
    UpdateZQmenu(true);
    driverIsOurs = ours;
    if (ours)
        startSwitcher();
    else
        deleteSwitcher();
}

// Brings the port in line with the first listed interface: opened when it is active but closed,
// given up when it is open but no longer active, otherwise left as it is.
void XQF_ZVM::ChangeActiveDevice()
{
    if (!driverIsOurs)
        return;
    CkNetDevInfo* first = getZQDevice(false);
    if (!deviceLib || !first) {
        deleteSwitcher();
        return;
    }
    if (isActiveDevice(first)) {
        if (!first->IsOpenPort()) {
            startSwitcher();
            UpdateZQmenu(true);
        }
    } else if (first->IsOpenPort()) {
        deleteSwitcher();
    }
}

void XQF_ZVM::UpdateZQmenu(bool show)
{
    IDeviceList2* list = hostObject<IDeviceList2>();
    if (!list)
        return;
    // True is only a request; if a condition fails, an existing entry is removed instead. A
    // non-null deviceEntry prevents adding a second one.
    if (show && !terminated && isTAVRDriver() && getZQDevice(true)) {
        if (!deviceEntry)
            deviceEntry = list->addDeviceEntry(KorvaneDeviceCID, 0, 0);
    } else if (deviceEntry) {
        list->removeDeviceEntry(deviceEntry);
        deviceEntry = nullptr;
    }
    list->release();
}

// ---- port registry dependency ---------------------------------------------------

void XQF_ZVM::addPortRegistry2Dependency()
{
    // A non-null portRegistry means already registered, so a second call doesn't add the
    // notification twice.
    if (portRegistry)
        return;
    portRegistry = hostObject<IPortRegistry2>();
    if (!portRegistry)
        return;
    portRegistry->addPortNotification(this);
    updateHandler = hostObject<IUpdateHandler>();
    if (updateHandler)
        updateHandler->addDependent(portRegistry, this);
}

void XQF_ZVM::removePortRegistry2Dependency()
{
    if (!portRegistry)
        return;
    // The dependency is removed while portRegistry is still held, because the handler is given
    // that pointer to identify it.
    if (updateHandler) {
        updateHandler->removeDependent(portRegistry, this);
        updateHandler->release();
        updateHandler = nullptr;
    }
    portRegistry->removePortNotification(this);
    portRegistry->release();
    portRegistry = nullptr;
}

void XQF_ZVM::onPortChange(IPort* port, int32 change)
{
    parts->onPortChange(port, change);
}

} // namespace Ostrel
