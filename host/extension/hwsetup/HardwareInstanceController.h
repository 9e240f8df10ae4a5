// KorvaneXJHardwareInstanceController: the plug controller of the
// hardware-setup page of one interface. It owns the page's values and the
// five sub-controllers that fill them, turns value changes into device
// writes and CHWSetup calls, and device values into page values.
#pragma once

#include "HWSetup.h"
#include "LevelControllers.h"
#include "OutputRouting.h"
#include "PValueContainer.h"
#include "SettingControllers.h"

#include "CustomPanePlugin.h"
#include "FLock.h"
#include "MemAPI.h"
#include "sdk/base/factory/ipluginfactory.h"

namespace Ostrel {

class CkNetDevInfo;

// What a page needs of the window component and the extension.
// [main thread] all methods; setParam2HWSetupByID is applied from the idle
// call.
class IHardwarePageOwner {
public:
    virtual ~IHardwarePageOwner() = default;
    virtual bool hasExtensionService() = 0;
    virtual CkNetDevInfo* getZQDevice() = 0;
    virtual CHWSetup* getHWSetup() = 0;
    virtual IZQMemAPI* GetTempMemAPI(uint64 key) = 0;
    virtual void addRedrawInfo(int32 tag, int32 row, IRedrawMatrixTarget* controller) = 0;
    virtual void hpfChanged(int32 index) = 0;
    virtual IGuiDescription* getGuiDescription() = 0;
};

// [main thread] all methods.
class KorvaneXJHardwareInstanceController : public IPluginBase,
                                            public IPlugController,
                                            public ICloseWindowNotification,
                                            public IHWSetupPage {
public:
    KorvaneXJHardwareInstanceController(IHardwarePageOwner* component, uint64 key);

    // IPluginBase
    ResultCode queryInterface(const TUID _iid, void** obj) override;
    QPX_PLAIN_REFCOUNT(refCount)
    ResultCode initialize(FUnknown* context) override;
    ResultCode terminate() override;
    // IPlugController
    ResultCode getParameter(const char8* name, IParameter** value) override;
    ResultCode parameterChanged(IParameter* value, int32 tag) override;
    // ICloseWindowNotification
    void windowClosed(IWindow* window) override;
    // IHWSetupPage
    uint64 getKey() const override { return key; }
    bool isEditorOpen() const override { return editorWindow != nullptr; }
    IWindow* getEditorWindow() const { return editorWindow; }
    void RedrawMatrix(int32 tag, int32 row) override;

    void setupParameters();
    void updateHWSetup();
    void setParam2HWSetupByID(uint16 parameter, int32 value, uint64 key);
    void reverbTypeChanged(int32 type);
    void openAurelXEditor();
    void closeAurelXEditor();
    // The reverb plug-in of this page (one reference kept).
    void addAurelXPlugin(CustomPaneQpxPlugin* plugin);
    void removeAurelXPlugin();
    CustomPaneQpxPlugin* getAurelXPlugin() const { return reverbPlugin; }

    PValueContainer* getValues() const { return values; }
    IPlugController* asController() { return static_cast<IPlugController*>(this); }
    // Entry index -> source number of the routing list with tag.
    int32 convertMenuIDToSourceID(int32 tag, int32 index);
    // The device's parameter memory, null when anything is missing.
    IZQMemAPI* deviceMemory();

protected:
    virtual ~KorvaneXJHardwareInstanceController();

private:
    void setParamToMemAPIById(uint16 parameter, uint16 channel, uint32 value);
    uint32 getParamFromMemAPIById(uint16 parameter, uint16 channel);
    void SetMemAPIToHWSetup(int32 tag, uint32 value);
    uint32 getRevRoomSize();
    void updateOutputRouting();
    // The routing lists and port switches as the device has them.
    void showOutputRouting(CkNetDevInfo& dev);
    void digitalModeChanged(int32 mode, bool portA);
    void reverbDestinationChanged(int32 mix);
    void reverbRoomSizeChanged();
    void knobControlChanged(int32 k, int32 on);
    bool isValidMenuID(IValue* value);
    void refreshList(int32 tag);
    void SetMemAPItoAurelX(bool on);

    int32 refCount = 1;
    uint64 key;
    FUnknown* context = nullptr;
    IWindow* editorWindow = nullptr;
    PValueContainer* values = nullptr;
    CustomPaneQpxPlugin* reverbPlugin = nullptr;
    CHWSetupHeadphoneController* headphone = nullptr;
    CHWSetupRevRoutingController* revRouting = nullptr;
    IHardwarePageOwner* component;
    FLock* valuesLock = nullptr;
    bool refreshing = false;
    CHWSetupOutputRoutingControllerForZQ640* outputRouting = nullptr;
    CHWSetupSettingControllerForZQ640* setting = nullptr;
    CHWSetupMasterLevelController_ZQ640* masterLevel = nullptr;
};

} // namespace Ostrel
