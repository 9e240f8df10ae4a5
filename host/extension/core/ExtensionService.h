// XQF_ZVM: the extension service, one per host run. It checks the host,
// finds the interface, takes it over from the mixer application (high side
// of the hand-over), opens its parameter memory and does all its work from
// the host's calls: initialize, the idle loop, project notifications,
// update, onPortChange and terminate. Other threads only flag or queue work
// for the idle loop.
#pragma once

#include "DeviceLib.h"
#include "ExtensionParts.h"
#include "FLock.h"
#include "korvane/KorvaneService.h"

#include "sdk/base/factory/ipluginfactory.h"
#include "sdk/base/objects/iupdatehandler.h"
#include "stavio/StavioInterfaces.h"

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class CXJSwitcherHigh;

namespace Ostrel {

DECLARE_UID(XQF_ZVM_CID, 0x07072157, 0xE32441C7, 0xA94696B2, 0x52A507FD)
DECLARE_UID(KorvaneDeviceCID, 0x244D6EAB, 0xC8BA4192, 0xB64CE581, 0xBCCE8D6A)

// The host's name of the interface's audio driver.
constexpr const char* kZQDriverName = "Ostrel ZQ640";

// Host gate: 0 accepts a host name and version text, 1 refuses.
int32 CheckDAWVersionText(const char16* hostName, const char16* version);

struct CRedrawInfo4HWSetupMatrix {
    IRedrawMatrixTarget* controller;
    int32 tag;
    int32 row;
};

// [main thread] all methods but those tagged with another thread.
class XQF_ZVM : public IPluginBase,
                public IIdleHandler,
                public IProjectNotification2,
                public IDependent,
                public IKorvaneService,
                public IProjectStorageNotification,
                public IPortRegistryNotification,
                public IKorvaneExtension,
                public IDeviceLibOwner {
public:
    XQF_ZVM();
    static FUnknown* newInstance(void*);

    // IPluginBase
    ResultCode initialize(FUnknown* context) override;
    ResultCode terminate() override;
    ResultCode queryInterface(const TUID _iid, void** obj) override;
    QPX_PLAIN_REFCOUNT(refCount)

    // IKorvaneService
    int32 RegisterPlugin(IKorvanePlugin*) override { return 4; }
    int32 UnregisterPlugin(IKorvanePlugin*) override { return 4; }
    int32 HostReadyForSetPortConnections(IKorvanePlugin*) override { return 4; }
    // The extension tells lost writes itself (its alert).
    int32 DeviceWritesLost(IKorvanePlugin*, bool) override { return 0; }
    int32 CreateTempMemAPI(IZQMemAPI** out) override;
    int32 DeleteTempMemAPI(IZQMemAPI* api) override;

    // IIdleHandler: the main loop. The host's interface answers nothing;
    // idle() answers 1 when a step did work.
    void onIdle() override { idle(); }
    int32 idle();

    // IProjectNotification2, IProjectStorageNotification
    void projectActivated(IProject* project) override;
    void projectDeactivated(IProject* project) override;
    void projectAdded(IProject* project) override;
    void projectRemoved(IProject* project) override;
    ResultCode canProjectClose(IProject*) override { return resultOk; }
    void beforeProjectActivation(IProject* project) override;
    void beforeProjectSaved(IProject* project) override;

    // IDependent
    void update(FUnknown* changed, int32 message) override;
    // IPortRegistryNotification
    void onPortChange(IPort* port, int32 change) override;
    // IKorvaneExtension
    void releaseIYUsbService() override {}

    // IDeviceLibOwner
    void closeDevice() override;
    bool isActiveDevice(CkNetDevInfo* dev) override;

    // Device operations.
    bool createZQDevice();
    CkNetDevInfo* getZQDevice(bool activeOnly);
    void releaseZQDevice();
    bool isTAVRDriver();
    bool isMacActiveDevice(const char8* name);
    void startSwitcher();
    bool createSwitcher();
    bool openDevice();
    void deleteSwitcher();
    // The device's port closed and opened again, its data asked for anew,
    // the hand-over kept: the mixer application is not given the device
    // in between.
    void reopenDevice();
    // The device's data taken as not yet in: the next dump is waited for.
    void forgetDeviceData();
    void sendGetAllDataParam();
    void CheckSelectFWDriver();
    void ChangeActiveDevice();
    void UpdateZQmenu(bool show);

    // Idle steps (each: did work).
    bool onIdleCheckDeviceInfo();
    bool IsComplateGetAllData();
    bool onIdleFirst();
    // The host's current project activated, when none is active for the
    // extension; whether it was.
    bool adoptCurrentProject();
    bool onIdleProjectActivated();
    bool onIdleProjectRecall();
    // The active project's settings captured as the device goes, so that
    // they reach it again when it is claimed anew.
    void keepProjectForReturn();
    // The kept settings sent as at an activation, once the device is back.
    bool onIdleRecallOnReturn();
    bool onIdleCheckEditedProject();
    bool isProjectDirty();
    // The active project reads as changed (an edit the person made).
    void markProjectEdited();
    void CheckEditedProject();
    // The interface's defaults (sent as a scene) and the pages that show them.
    void InitMR();

    // [receive thread] The interface's version answer after a full dump.
    void SetCompleteGetAllData();
    // [receive thread] A parameter change for the pages (toSetup) or the
    // panes; applied by the next idle call under the track-parameter lock.
    void queueDeviceValue(bool toSetup, uint16 id, uint16 channel, uint32 value);
    // [driver thread]
    void setDeviceListChanged() { ++deviceListChanged; }
    void setDeviceInfoChanged() { deviceInfoChanged = 1; }
    // [the memory's output thread] Settings written to the device were lost;
    // the memory asks for the device's values, which reach the pages and
    // panes as device values. The user is told once by the next idle call.
    void setWritesLost() { writesLost = 1; }
    // [main thread] Around an alert of the extension: the host's idle may go
    // on in the alert's loop, and idle() then does no step of its own.
    void alertOpens() { ++alertsOpen; }
    void alertCloses() { --alertsOpen; }

    // Driver-selection prompt.
    void InstallXJDriver();
    bool DoShowSetupDialog();
    void getDateFromPropertyList(char16* date);
    void SetDATEtoPool();

    // Matrix redraws queued by the pages.
    void queueMatrixRedraw(const CRedrawInfo4HWSetupMatrix& r);

    // The later parts; the service owns them. Set before initialize.
    void setParts(ExtensionParts* p);
    ExtensionParts* getParts() const { return parts.get(); }

    // State, for the parts and the tests.
    bool isInert() const { return inert; }
    bool isTerminated() const { return terminated; }
    bool isClaimed() const { return switcher != nullptr; }
    bool isDriverOurs() const { return driverIsOurs; }
    CDeviceLib* getDeviceLib() const { return deviceLib; }
    FLock* getTrackParamLock() const { return trackParamLock; }
    FLock* getPortHandlerLock() const { return portHandlerLock; }
    IHostClasses* getHostClasses() const { return hostClasses; }
    IDefaultPool* getDefaultPool() const { return defaultPool; }
    const char16* getDriverDate() const { return driverDate; }

    // The state bytes the parts read and write.
    bool busChanged = false;
    bool outputPortsChanged = false;
    bool inputPortsChanged = false;
    bool storedSettingsLoaded = false;
    bool recallOnActivation = false;
    bool cacheValid = false;
    bool recallPending = false;
    bool firstIdleDone = false;
    bool activationPending = false;
    bool reopenSetupWindow = false;
    // The active project's settings go to the device once it is back.
    bool recallOnReturn = false;
    // A recall has sent the project's settings; the values it wrote reach
    // the panes and pages through the device-value queue. Once that queue
    // is empty, what the device and the panes hold is what the recall made
    // of the project (values the device would not take, inputs without a
    // track): the project's entry. Every later difference is an edit.
    bool recallSettling = false;
    int32 hpfState = 5;
    // Notices of a changed device list not yet looked at (the driver's
    // thread adds them).
    std::atomic<uint32> deviceListChanged{0};
    // Notices still to come of changes a look at the list already saw.
    uint32 listNoticesAhead = 0;

    static constexpr int32 kDumpSettleMs = 1000;  // after the full dump
    static constexpr int32 kRecallSettleMs = 1000;  // after an activation that recalls
    static constexpr int32 kEditCheckMs = 1000;

protected:
    virtual ~XQF_ZVM();

private:
    // A new host object of interface I (the caller releases it), or null.
    template <class I>
    I* hostObject()
    {
        void* obj = nullptr;
        if (!hostClasses || hostClasses->createHostObject(I::iid, &obj) != resultOk)
            return nullptr;
        return static_cast<I*>(obj);
    }
    int64 hostTime();
    void addPortRegistry2Dependency();
    void removePortRegistry2Dependency();
    void applyDeviceValues();
    // Whether device values wait for the next idle call.
    bool deviceValuesQueued();
    // The entry of a recalled project becomes what the recall made of it.
    void settleRecall();

    int32 refCount = 1;
    int64 lastEditCheck = 0;
    // Host time from which the full dump counts as settled; -1: not yet seen.
    int64 dumpSettledAt = -1;
    // Host time before which a recall waits after an activation.
    int64 recallNotBefore = 0;

    std::atomic<uint8> deviceInfoChanged{0};
    std::atomic<uint8> writesLost{0};
    // Tells the user that settings did not reach the device.
    void tellWritesLost();
    int32 alertsOpen = 0;
    bool tellingWritesLost = false;
    bool terminated = false;
    bool driverIsOurs = false;
    bool inert = false;

    char16 driverDate[260] = {};
    FLock* trackParamLock = nullptr;
    FLock* portHandlerLock = nullptr;
    IPortRegistry2* portRegistry = nullptr;
    IUpdateHandler* updateHandler = nullptr;
    IProjectInformation* projectInformation = nullptr;
    IHostClasses* hostClasses = nullptr;
    IGuiDescription* guiDescription = nullptr;
    IDefaultPool* defaultPool = nullptr;
    IProject* activeProject = nullptr;
    CDeviceLib* deviceLib = nullptr;
    CXJSwitcherHigh* switcher = nullptr;
    std::unique_ptr<ExtensionParts> parts;
    std::map<IProject*, bool> projectsSeen;
    std::vector<CRedrawInfo4HWSetupMatrix> redrawRequests;  // under redrawHWSetupMtrixLock
    void* deviceEntry = nullptr;  // the hardware-setup entry of the device menu

    struct DeviceValue {
        bool toSetup;
        uint16 id;
        uint16 channel;
        uint32 value;
    };
    std::mutex deviceValuesMutex;
    std::deque<DeviceValue> deviceValues;
};

// The one service (set by the constructor, cleared by terminate): the
// observers reach it through this and do nothing while it is null.
extern std::atomic<XQF_ZVM*> pXQF_ZVM;
// The same for the service getter; cleared by the destructor.
extern std::atomic<XQF_ZVM*> sKorvaneService;

// The module's bundle (its resources: the alert tables); set by the module's
// entry.
extern CFBundleRef gExtensionModule;

// The module-wide queue of matrix redraws and its lock.
FLock& redrawHWSetupMtrixLock();

} // namespace Ostrel
