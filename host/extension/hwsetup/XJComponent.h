// KorvaneXJComponent: the controller behind the hardware-setup window
// "AudioHardwareSetupPanel". It loads the window description, opens and
// closes the window, keeps the page selection, and owns the page
// controllers it lends to the window as "hardware<n>". KorvaneDevice is the
// host device "Audio Hardware Setup " that opens the window from the
// device menu.
#pragma once

#include "HWSetupPages.h"
#include "HardwareInstanceController.h"

#include <string>
#include <vector>

namespace Ostrel {

// What the component needs of the extension.
// [main thread] all methods.
class IXJComponentOwner {
public:
    virtual ~IXJComponentOwner() = default;
    virtual CkNetDevInfo* getZQDevice() = 0;
    virtual CHWSetup* getHWSetup() = 0;
    virtual int32 CreateTempMemAPI(IZQMemAPI** out) = 0;
    virtual int32 DeleteTempMemAPI(IZQMemAPI* api) = 0;
    virtual void addRedrawInfo(int32 tag, int32 row, IRedrawMatrixTarget* controller) = 0;
    virtual void hpfChanged(int32 index) = 0;
    // The module whose resources hold the window description.
    virtual CFBundleRef getModule() = 0;
    // Whether the window opens later, once a recall under way has settled
    // (its last pass would take back what is set in it).
    virtual bool deferWindow() { return false; }
};

// [main thread] all methods.
class KorvaneXJComponent : public IPluginBase,
                           public IPlugController,
                           public IPlugController2,
                           public IPlugController3,
                           public ICloseWindowNotification,
                           public IHardwarePageOwner {
public:
    explicit KorvaneXJComponent(IXJComponentOwner* owner);

    ResultCode queryInterface(const TUID _iid, void** obj) override;
    QPX_PLAIN_REFCOUNT(refCount)
    ResultCode initialize(FUnknown* context) override;
    ResultCode terminate() override;
    ResultCode getParameter(const char8* name, IParameter** value) override;
    ResultCode parameterChanged(IParameter* value, int32 tag) override;
    ResultCode testCondition(const char8* name) override;
    ResultCode lookupSubController(const char8* name, IPlugController** controller) override;
    void windowClosed(IWindow* window) override;

    // IHardwarePageOwner
    bool hasExtensionService() override { return owner != nullptr; }
    CkNetDevInfo* getZQDevice() override;
    CHWSetup* getHWSetup() override;
    IZQMemAPI* GetTempMemAPI(uint64) override { return tempMemory; }
    void addRedrawInfo(int32 tag, int32 row, IRedrawMatrixTarget* controller) override;
    void hpfChanged(int32 index) override;
    IGuiDescription* getGuiDescription() override { return description; }

    void openHWSetup();
    void openHWSetupDialogByTagOfTab(int32 tag);
    void CloseWindow();
    void HideWindow();
    bool isWindowOpen() const { return window != nullptr; }
    IWindow* getWindow() const { return window; }
    // 1 with the open window's device name and tab, else 0 (cleared).
    int32 GetHWSetupInfo(char8* name, size_t size, int32* tab);
    KorvaneXJHardwareInstanceController* GetHardwareController(uint64 key);
    void RefreshHWSetupByGuid(uint64 key);
    void RefreshHWSetupAllDevices();
    IPlugController* createHardwareController(uint64 key);
    void removeHardwareController(KorvaneXJHardwareInstanceController* controller);
    void removeAllHardwareController();
    // A reverb plug-in for the controller through the host's component
    // factory; false when none could be made or the type names none.
    bool createAurelXPlugin(KorvaneXJHardwareInstanceController* controller);
    void CloseAurelX();
    void SetTitle();

    int32 getTabToOpen() const { return tabToOpen; }
    void setTabToOpen(int32 tag) { tabToOpen = tag; }
    size_t countHardwareControllers() const { return pages.size(); }
    PValueContainer* getPageValues() const { return pageValues; }

    // The one component while it exists.
    static KorvaneXJComponent* instance();

protected:
    virtual ~KorvaneXJComponent();

private:
    void setupParameters();
    bool loadGuiDescription();
    CustomPaneQpxPlugin* createReverbPlugin(int32 type, bool anyType);

    int32 refCount = 1;
    int32 tabToOpen = kFirstPageTag;
    FUnknown* context = nullptr;
    IGuiDescription* description = nullptr;
    IWindow* window = nullptr;
    IXJComponentOwner* owner;
    IZQMemAPI* tempMemory = nullptr;
    PValueContainer* pageValues = nullptr;
    std::vector<KorvaneXJHardwareInstanceController*> pages;
};

// [main thread] all methods.
class KorvaneDevice : public IPluginBase, public IPlugDevice {
public:
    static FUnknown* newInstance(void*);
    ResultCode queryInterface(const TUID _iid, void** obj) override;
    QPX_PLAIN_REFCOUNT(refCount)
    ResultCode initialize(FUnknown* context) override;
    ResultCode terminate() override;
    const char8* getDeviceCategory() override { return "Hardware"; }
    ResultCode reset() override { return resultOk; }
    ResultCode loadDefaults(const char8*) override { return resultOk; }
    ResultCode storeDefaults(const char8*) override { return resultOk; }
    ResultCode createSetupView(FUnknown**) override { return resultFalse; }
    ResultCode getClassIcon(FUnknown**) override { return resultFalse; }
    ResultCode providesPanel() override { return resultOk; }
    ResultCode createPanel() override;
    ResultCode suspend() override { return resultFalse; }
    ResultCode resume() override { return resultFalse; }

protected:
    virtual ~KorvaneDevice();

private:
    int32 refCount = 1;
    IHostClasses* hostClasses = nullptr;
};

} // namespace Ostrel
