// The extension's private plug-in host: has the DAW host create an effect's
// processor and controller by class id, wires them, carries the controller's
// edits to the processor from the host's idle call (a zero-sample process
// call, never audio), builds its editor and preset views in a host pane,
// loads and saves preset files and snapshots its state for the host's preset
// browser.
#pragma once

#include "FLock.h"
#include "ParameterChanges.h"

#include "sdk/base/factory/ipluginfactory.h"
#include "sdk/base/qpx/icomponent.h"
#include "sdk/base/qpx/ieditcontroller.h"
#include "sdk/component/interfaces/iaudioprocessor.h"
#include "sdk/component/interfaces/iplugview.h"
#include "sdk/component/interfaces/icomponenthandler.h"
#include "sdk/component/interfaces/imessage.h"
#include "sdk/component/interfaces/iprocesscontext.h"
#include "stavio/StavioInterfaces.h"

#include <functional>
#include <utility>
#include <vector>

namespace Ostrel {

// A host class created through the host's component factory by attribute.
template <class I>
// [main thread] all methods.
class FComponentPtr {
public:
    FComponentPtr() = default;
    ~FComponentPtr() { terminate(true); }
    FComponentPtr(const FComponentPtr&) = delete;
    FComponentPtr& operator=(const FComponentPtr&) = delete;

    bool initialize(FUnknown* context, const char8* attributeName, const char8* attributeValue);
    bool terminate(bool force);
    I* get() const { return object; }

private:
    IComponentFactory* factory = nullptr;
    I* object = nullptr;
    // What the factory handed out: it takes back exactly that pointer, with
    // the creation reference.
    FUnknown* created = nullptr;
};

// [main thread] all methods.
class CustomPaneQpxPlugin : public FUnknown {
public:
    class Handler;

    CustomPaneQpxPlugin();
    CustomPaneQpxPlugin(const CustomPaneQpxPlugin&) = delete;
    CustomPaneQpxPlugin& operator=(const CustomPaneQpxPlugin&) = delete;

    ResultCode queryInterface(const TUID _iid, void** obj) override;
    QPX_PLAIN_REFCOUNT(refCount)

    // False only when the component cannot be created.
    bool setupPlugin(const FUID& componentClassId, const FUID& presetClassId, FUnknown* hostContext);
    bool setFs(double sampleRate);
    // The host view of the editor template, or null.
    FUnknown* createEditor(IGuiDescription* gui);
    // The host GUI template for this host and version, or null.
    const char* getTemplateName();
    // The same for a host name and version text.
    static const char* templateNameFor(const char16* appName, const char16* versionText);
    // Preset files (preset class id) through the host's file system; on
    // success the path becomes the current preset path.
    bool loadPreset(IPath* path);
    // Whether the last loadPreset refused a preset of an effect this one
    // does not load.
    bool refusedOtherEffectsPreset() const { return otherEffectsPreset; }
    bool savePreset(IPath* path);
    // Path of the preset last loaded or saved (borrowed); null at first.
    IPath* getCurrentPath() const { return currentPath; }
    // In-memory snapshot for the preset browser (component class id), with
    // the current preset path of that moment.
    bool storeState();
    bool restoreState();

    void setNames(const char* vendor, const char* name)
    {
        vendorText = vendor;
        pluginName = name;
    }
    const char* getVendorText() const { return vendorText; }
    const char* getPluginName() const { return pluginName; }

    // The controller's edits of one delivery to the processor: each
    // parameter's last value.
    using Edits = std::vector<std::pair<Qpx::ParamID, Qpx::ParamValue>>;
    using DeliveryListener = std::function<void(bool after, const Edits& edits)>;
    // Called before (false) and after (true) each delivery of the
    // controller's edits to the processor, which writes them to the device.
    void setDeliveryListener(DeliveryListener listener) { deliveryListener = std::move(listener); }
    // A value set as the user sets it in the editor: shown by the
    // controller and delivered to the processor at once.
    void editParameter(Qpx::ParamID id, Qpx::ParamValue value);
    // The controller's edits not yet delivered (made since the last idle
    // call) go to the processor now, as the idle call takes them.
    void deliverPending();

    Qpx::IComponent* getComponent() const { return component.get(); }
    Qpx::IEditController* getController() const { return controller.get(); }
    Qpx::IAudioProcessor* getProcessor() const { return processor; }
    FUnknown* getHostContext() const { return hostContext; }
    const FUID& getComponentClassId() const { return componentClassId; }
    const FUID& getPresetClassId() const { return presetClassId; }

private:
    friend class Handler;
    virtual ~CustomPaneQpxPlugin();
    template <class I>
    IPtr<I> hostObject();
    // Makes target a copy of path (null: none); false when no copy could be made.
    static bool copyPath(IPath*& target, IPath* path);
    // The host's preset stream at `path`, opened to read or created to
    // write, and the host's file system it came from; null without either.
    IBStream* presetStream(IPath* path, bool write, IPtr<IFileSystem>& files);

    int32 refCount = 1;
    FUnknown* hostContext = nullptr;
    FComponentPtr<Qpx::IComponent> component;
    FComponentPtr<Qpx::IEditController> controller;
    Qpx::IAudioProcessor* processor = nullptr;
    Qpx::IConnectionPoint* componentPoint = nullptr;
    Qpx::IConnectionPoint* controllerPoint = nullptr;
    FUID componentClassId;
    FUID presetClassId;
    bool otherEffectsPreset = false;
    IPath* currentPath = nullptr;
    IBStream* storedState = nullptr;
    IPath* storedPath = nullptr;
    // Counted: the hosted controller may keep it past this object; it is
    // detached here before this object goes.
    Handler* handler = nullptr;
    const char* vendorText = nullptr;
    const char* pluginName = nullptr;
    DeliveryListener deliveryListener;
};

// The component handler the hosted controller talks to.
// [main thread] all methods.
class CustomPaneQpxPlugin::Handler : public Qpx::IComponentHandler, public IIdleHandler {
public:
    explicit Handler(CustomPaneQpxPlugin* owner);

    ResultCode queryInterface(const TUID _iid, void** obj) override;
    QPX_PLAIN_REFCOUNT(refCount)

    ResultCode beginEdit(Qpx::ParamID) override { return resultOk; }
    ResultCode performEdit(Qpx::ParamID id, Qpx::ParamValue value) override;
    ResultCode endEdit(Qpx::ParamID) override { return resultOk; }
    ResultCode restartComponent(int32) override { return resultOk; }
    // Delivers the queued edits to the processor and its output changes to
    // the controller.
    void onIdle() override;

    // The owner goes: nothing is delivered from now on.
    void detach();

private:
    virtual ~Handler();
    IPtr<IPlatform> platform();

    int32 refCount = 1;
    CustomPaneQpxPlugin* owner;
    FUnknown* hostContext;  // one reference, for the idle registration
    Qpx::ParameterChanges* inputChanges;
    Qpx::ParameterChanges* outputChanges;
    Qpx::ProcessData processData{};
    Qpx::ProcessContext processContext{};
    FLock lock{"parameterChangesLock"};
};

// The pane's controller in the host: builds the editor view of the hosted
// plug-in and the host's preset browser, whose select and create client it
// is.
// [main thread] all methods.
class CustomPanePluginEditController : public IPlugController,
                                       public IViewBuilder,
                                       public StMedia::IMediaSelectClient,
                                       public StMedia::IMediaCreateClient {
public:
    CustomPanePluginEditController(CustomPaneQpxPlugin* plugin, FUnknown* hostContext);

    ResultCode queryInterface(const TUID _iid, void** obj) override;
    QPX_PLAIN_REFCOUNT(refCount)

    ResultCode getParameter(const char8*, IParameter** out) override;
    ResultCode parameterChanged(IParameter*, int32) override { return resultFalse; }
    // "editor": the hosted controller's view; "presets": the host's preset
    // browser (location and identity key given once, when it is made);
    // anything else: 1.
    ResultCode createView(const char8* name, void* rect, FUnknown** view) override;

    // IMediaSelectClient: a copy of the current preset path (new reference);
    // snapshot, load and back to the snapshot.
    IPath* getCurrentPath() override;
    ResultCode beforeSelect() override;
    ResultCode apply(IPath* path) override;
    ResultCode reset() override;
    // IMediaCreateClient: the preset's attributes, then the file.
    ResultCode create(IPath* path, StMedia::IAttributes* attributes) override;

private:
    virtual ~CustomPanePluginEditController();
    int32 refCount = 1;
    FUnknown* hostContext;
    CustomPaneQpxPlugin* plugin;  // counted: the host view may outlive the pane
    // Made on the first "presets" view; holds this object as its clients,
    // uncounted, until this object goes.
    StMedia::IMediaPresetCtrl* presetCtrl = nullptr;
};

} // namespace Ostrel
