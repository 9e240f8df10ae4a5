// The hardware-setup part of the extension service: the window component,
// CHWSetup and the project storage, and the transfer of the hardware
// settings between device, pages and project. Hooks it does not serve go to
// the next part (the panes and the host mixer), when one is given.
#pragma once

#include "CustomPaneCash.h"
#include "HWSetup.h"
#include "ProjectFile.h"
#include "XJComponent.h"

#include "ExtensionParts.h"

#include <memory>

namespace Ostrel {

class XQF_ZVM;

// [main thread] all methods.
class HWSetupParts : public ExtensionParts,
                     public IHWSetupOwner,
                     public IProjectFileOwner,
                     public IXJComponentOwner,
                     public IReverbEditors {
public:
    // next: owned; null serves nothing more.
    HWSetupParts(XQF_ZVM* service, ExtensionParts* next = nullptr);
    ~HWSetupParts() override;

    // ExtensionParts
    void create(FUnknown* context, IHostClasses* hostClasses) override;
    void terminateComponent() override;
    bool hasComponent() override { return component != nullptr; }
    bool isSetupWindowOpen() override { return component && component->isWindowOpen(); }
    void openHWSetup() override;
    void hideSetupWindow() override;
    void closeSetupWindow() override;
    void closeReverbEditor() override;
    bool onIdleOpenCustomAurelX() override;
    void RegstHardwareSetupControllers(bool install, int32 which) override;
    void SetMemAPIToHWSetup(int32 dev, uint16 id, uint16 channel, uint32 value) override;
    void SetDefaultHDPhoneAssign(int32 phone, CkNetDevInfo* dev) override;
    void getChHpfFreq() override;
    void hpfChanged(int32 index) override;
    void RecallHardwareSetup() override;
    void bindInDefaults(IZQMemAPI* defaults, CkNetDevInfo* dev) override;
    void InitMRPages() override;
    bool hasProjectFile() override { return projectFile != nullptr; }
    void SaveHWSetupCash(IProject* project) override;
    void RecallHWSetupCash(IProject* project, bool toDevice) override;
    void CheckChangedIOmode(IProject* project) override;
    bool LoadHWSetupCash(IProject* project) override;
    void StoreHWSetupCash(IProject* project) override;
    void RemoveHWSetupCash(IProject* project) override;
    bool HWSetupDiffersFromCash(IProject* project) override;
    void TakeHWSetupAsCash(IProject* project) override;

    // Passed on to the next part.
    void makeInputChannelArray(bool withPanes, bool keep) override;
    void removeInputChannelArray() override;
    void rebuildInputChannelArray() override;
    bool refreshInputChannelArray() override;
    void removeCustomCStripPlugin() override;
    void clearAurelXPluginArray() override;
    void closeCustomPanePlugin() override;
    void makeQPXMixerDependency() override;
    void removeQPXMixerDependency() override;
    bool onIdleCheckChangeBus() override;
    bool setHeldPaneEdits() override;
    void dropHeldPaneEdits() override;
    void onPortChange(IPort* port, int32 change) override;
    void SetMemAPIToCustomPane(int32 dev, uint16 id, uint16 channel, uint32 value) override;
    void setFsToCustomPlugin() override;

    // Shared owner queries.
    void captureInputBuses(CkNetDevInfo* device, std::vector<tagCustomPaneCash*>& out) override;
    void setPaneReverbButtons(uint64 key, bool on) override;
    CkNetDevInfo* getZQDevice() override;
    // IHWSetupOwner
    bool hasSetupComponent() override { return component != nullptr; }
    IHWSetupPage* getHardwareController(uint64 key) override;
    // IProjectFileOwner
    bool GetHWSetupInfo(char8* name, size_t size, int32& tab) override;
    // IProjectFileOwner, IReverbEditors
    bool isReverbEditorOpen(uint64 key) override;
    // IReverbEditors
    void openAurelX(uint64 key, bool open) override;
    void logLine(const std::string& line) override;
    bool itemRange(uint16 id, int64& lo, int64& hi) override;
    int32 itemFallback(uint16 id, bool inputBus) override;
    void alertUser(const std::string& text) override;
    bool hasInputTrack(const char8* name) override;
    // IXJComponentOwner
    bool deferWindow() override;
    CHWSetup* getHWSetup() override { return hwSetup.get(); }
    int32 CreateTempMemAPI(IZQMemAPI** out) override;
    int32 DeleteTempMemAPI(IZQMemAPI* api) override;
    void addRedrawInfo(int32 tag, int32 row, IRedrawMatrixTarget* controller) override;
    CFBundleRef getModule() override;

    // The transfer operations.
    void getHWSetupParameter();
    void SetHWSetupParams2MemAPI();
    // The device's reverb parameters after the time (107..116) into its record.
    void setReverbPresets(CkNetDevInfo* device);
    CustomPaneCash* getPaneCash() const { return paneCash.get(); }
    PanesParts* getPanes() const { return panes; }

    KorvaneXJComponent* getComponent() const { return component; }
    CProjectFile* getProjectFile() const { return projectFile.get(); }

private:
    IZQMemAPI* memory();

    XQF_ZVM* service;
    std::unique_ptr<ExtensionParts> next;
    PanesParts* panes = nullptr;  // next, when it is the panes' part
    std::unique_ptr<CustomPaneCash> paneCash;
    std::unique_ptr<CHWSetup> hwSetup;
    std::unique_ptr<CProjectFile> projectFile;
    KorvaneXJComponent* component = nullptr;
    bool observersRegistered = false;
};

} // namespace Ostrel
