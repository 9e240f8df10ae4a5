// What the extension's core calls of the parts built on it: the hardware-
// setup window and pages, the project storage, the panes and the host mixer
// integration. The core runs without them (every call does nothing and
// answers false); the later parts override what they provide.
#pragma once

#include "stavio/StavioInterfaces.h"

class IZQMemAPI;

namespace Ostrel {

class CkNetDevInfo;

// A hardware-setup matrix that can redraw one row (queued by the pages,
// drained one request per idle call).
class IRedrawMatrixTarget {
public:
    virtual ~IRedrawMatrixTarget() = default;
    virtual void RedrawMatrix(int32 tag, int32 row) = 0;
};

class ExtensionParts {
public:
    virtual ~ExtensionParts() = default;

    // initialize: setup support object, window component, project file.
    virtual void create(FUnknown* /*context*/, IHostClasses* /*hostClasses*/) {}
    // terminate: the component is terminated and released.
    virtual void terminateComponent() {}

    // Window component.
    virtual bool hasComponent() { return false; }
    virtual bool isSetupWindowOpen() { return false; }
    virtual void openHWSetup() {}
    virtual void hideSetupWindow() {}
    virtual void closeSetupWindow() {}
    virtual void closeReverbEditor() {}

    // Input channels, panes and hosted plug-ins.
    virtual void makeInputChannelArray(bool /*withPanes*/, bool /*keep*/) {}
    virtual void removeInputChannelArray() {}
    // Every pane built anew (a recall's last pass); a strip's editor open
    // then stays open, for the new pane of its channel.
    virtual void rebuildInputChannelArray()
    {
        removeInputChannelArray();
        makeInputChannelArray(true, false);
    }
    // The panes read their device's values again where they are, when every
    // input channel of the host still has the pane it was given; false when
    // they must be built again.
    virtual bool refreshInputChannelArray() { return false; }
    virtual void removeCustomCStripPlugin() {}
    virtual void clearAurelXPluginArray() {}
    virtual void closeCustomPanePlugin() {}
    virtual bool onIdleOpenCustomAurelX() { return false; }
    // Every hosted channel strip gets its device's sample rate.
    virtual void setFsToCustomPlugin() {}

    // Pane values a person set while a recall waited for its last pass or
    // settled, which the pass would take back: set again once it has
    // settled (true when there were any), or forgotten.
    virtual bool setHeldPaneEdits() { return false; }
    virtual void dropHeldPaneEdits() {}

    // Host mixer and buses.
    virtual void makeQPXMixerDependency() {}
    virtual void removeQPXMixerDependency() {}
    virtual bool onIdleCheckChangeBus() { return false; }
    virtual void onPortChange(IPort* /*port*/, int32 /*change*/) {}

    // Hardware-setup controllers and values.
    virtual void RegstHardwareSetupControllers(bool /*install*/, int32 /*which*/) {}
    virtual void SetMemAPIToHWSetup(int32 /*dev*/, uint16 /*id*/, uint16 /*channel*/, uint32 /*value*/) {}
    virtual void SetMemAPIToCustomPane(int32 /*dev*/, uint16 /*id*/, uint16 /*channel*/, uint32 /*value*/) {}
    virtual void SetDefaultHDPhoneAssign(int32 /*phone*/, CkNetDevInfo* /*dev*/) {}
    virtual void getChHpfFreq() {}
    virtual void hpfChanged(int32 /*state*/) {}
    virtual void RecallHardwareSetup() {}
    // The interface's defaults before they go: what the installed panes
    // hold of them (their channels' pairing and fader link) goes with them.
    virtual void bindInDefaults(IZQMemAPI* /*defaults*/, CkNetDevInfo* /*dev*/) {}
    // After the interface got its defaults: the pages follow.
    virtual void InitMRPages() {}

    // Project storage of the hardware settings.
    virtual bool hasProjectFile() { return false; }
    virtual void SaveHWSetupCash(IProject* /*project*/) {}
    virtual void RecallHWSetupCash(IProject* /*project*/, bool /*toDevice*/) {}
    virtual void CheckChangedIOmode(IProject* /*project*/) {}
    virtual bool LoadHWSetupCash(IProject* /*project*/) { return false; }
    virtual void StoreHWSetupCash(IProject* /*project*/) {}
    virtual void RemoveHWSetupCash(IProject* /*project*/) {}
    // Whether the interface's settings differ from the project's cache.
    virtual bool HWSetupDiffersFromCash(IProject* /*project*/) { return false; }
    // The interface's settings now become the project's cache (what a
    // recall tidied, kept for the next save): no edit of the user's.
    virtual void TakeHWSetupAsCash(IProject* /*project*/) {}
};

} // namespace Ostrel
