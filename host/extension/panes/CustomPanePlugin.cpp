/*
 * Runs an audio effect for a pane, without streaming audio through it. setupPlugin comes first and
 * creates the component and its controller through the host's factory, then links them. Edits
 * gather in the Handler's queue and reach the processor at the next idle call, in a block of zero
 * samples, and the processor's answers go back to the controller. Presets pass through host
 * streams, and one state in memory lets the preset browser undo a preview.
 * CustomPanePluginEditController connects this to the views and the browser.
 */
#include "CustomPanePlugin.h"

#include "PaneClassIds.h"
#include "PresetClasses.h"
#include "Text16.h"

#include "sdk/base/streams/presetfile.h"
#include "stavio/PresetPlaces.h"

#include <cstdlib>
#include <cstring>

namespace Ostrel {

using namespace Qpx;

namespace {

// Asks the context for its host classes and has them create the object. Callers must expect an
// empty pointer, which stands for missing host classes as well as for a refused object.
template <class I>
IPtr<I> hostObjectOf(FUnknown* context)
{
    FUnknownPtr<IHostClasses> classes(context);
    void* obj = nullptr;
    if (!classes || classes->createHostObject(I::iid, &obj) != resultOk || !obj)
        return IPtr<I>();
    // The object already comes with a reference for us; false makes the pointer take that one over
    // without adding a second.
    return IPtr<I>(static_cast<I*>(obj), false);
}

// The number after the last blank of a version text; 0 without a blank,
// -1 when the last blank is the first character.
double versionNumber(const std::string& text)
{
    // "Version 5.5.1" gives 5.5, since strtod stops at the second point. A text that ends in a
    // blank gives 0, as nothing follows to be read.
    const size_t blank = text.rfind(' ');
    if (blank == std::string::npos)
        return 0.0;
    if (blank == 0)
        return -1.0;
    return std::strtod(text.c_str() + blank + 1, nullptr);
}

} // namespace

// ---- FComponentPtr --------------------------------------------------------------------

template <class I>
bool FComponentPtr<I>::initialize(FUnknown* context, const char8* attributeName, const char8* attributeValue)
{
    // One object at a time: terminate has to succeed before another can be made.
    if (object)
        return false;
    // The factory survives a failed attempt and is used again by the next one.
    if (!factory) {
        IPtr<IComponentFactory> f = hostObjectOf<IComponentFactory>(context);
        if (!f)
            return false;
        factory = f.get();
        // The local pointer drops its reference at the end of the block, so the member needs its
        // own.
        factory->addRef();
    }
    FUnknown* made = factory->createObject(attributeName, attributeValue);
    if (!made)
        return false;
    void* obj = nullptr;
    if (made->queryInterface(I::iid, &obj) == resultOk && obj) {
        object = static_cast<I*>(obj);
        // If the object refuses to start, its interface reference is returned here, and the null
        // pointer leads on to giving the object back to the factory below.
        if (object->initialize(context) != resultOk) {
            object->release();
            object = nullptr;
        }
    }
    if (object) {
        // The pointer the factory returned is kept beside the interface, because releaseObject
        // must get that same pointer later.
        created = made;
        return true;
    }
    factory->releaseObject(made);
    return false;
}

// Without force an object that refuses to terminate stops the call, and everything stays held so
// that it can be tried again. With force the refusal is ignored.
template <class I>
bool FComponentPtr<I>::terminate(bool force)
{
    if (factory && object) {
        if (object->terminate() != resultOk && !force)
            return false;
        object->release();
        object = nullptr;
        factory->releaseObject(created);
        created = nullptr;
    }
    // Also reached when no object was made, since a failed initialize can leave the factory held.
    if (factory) {
        factory->release();
        factory = nullptr;
    }
    return true;
}

// The template bodies are visible only in this file, so the two versions in use are instantiated
// here. A further interface type needs its own line.
template class FComponentPtr<IComponent>;
template class FComponentPtr<IEditController>;

// ---- CustomPaneQpxPlugin --------------------------------------------------------------

CustomPaneQpxPlugin::CustomPaneQpxPlugin() = default;

// Takes things apart in dependency order: the two halves are disconnected while both still exist,
// the handler is cut off before processing stops, and the controller and component are terminated
// after every other interface of theirs is released.
CustomPaneQpxPlugin::~CustomPaneQpxPlugin()
{
    if (componentPoint && controllerPoint) {
        componentPoint->disconnect(controllerPoint);
        controllerPoint->disconnect(componentPoint);
    }
    if (componentPoint)
        componentPoint->release();
    if (controllerPoint)
        controllerPoint->release();
    // Makes the controller let go of the handler before the handler loses its owner.
    if (controller.get())
        controller.get()->setComponentHandler(nullptr);
    if (handler) {
        // Someone else may still hold the handler, so it must forget this object first. Later idle
        // calls then find no owner and do nothing.
        handler->detach();
        handler->release();
    }
    if (processor) {
        processor->setProcessing(false);
        processor->release();
    }
    if (component.get())
        component.get()->setActive(false);
    if (currentPath)
        currentPath->release();
    if (storedState)
        storedState->release();
    if (storedPath)
        storedPath->release();
    // Forced, because a refusal could not be retried once this object is gone.
    controller.terminate(true);
    component.terminate(true);
    if (hostContext)
        hostContext->release();
}

ResultCode CustomPaneQpxPlugin::queryInterface(const TUID _iid, void** obj)
{
    if (queryInterfaceAs<FUnknown>(_iid, obj, this))
        return resultOk;
    *obj = nullptr;
    return noInterface;
}

template <class I>
IPtr<I> CustomPaneQpxPlugin::hostObject()
{
    return hostObjectOf<I>(hostContext);
}

// Works once per object: the context is stored before the component is tried, so a second call is
// refused even after a failure. Only the component is required. Processor, controller and
// connection points may each be missing, and later code checks for them.
bool CustomPaneQpxPlugin::setupPlugin(const FUID& componentId, const FUID& presetId, FUnknown* context)
{
    if (!context || hostContext)
        return false;
    hostContext = context;
    hostContext->addRef();
    char text[33];
    componentId.toString(text);
    if (!component.initialize(hostContext, "UID", text))
        return false;
    componentClassId = componentId;
    presetClassId = presetId;
    IComponent* comp = component.get();
    comp->setActive(true);

    void* obj = nullptr;
    if (comp->queryInterface(IAudioProcessor::iid, &obj) == resultOk && obj) {
        processor = static_cast<IAudioProcessor*>(obj);
        // Mode 2 and sample size 0 appear again in the Handler's process data and 48000 in its
        // process context, so a change here has to be made there too.
        ProcessSetup setup{2, 0, 64, 48000.0};
        processor->setupProcessing(setup);
        processor->setProcessing(false);
    }

    TUID cid = {};
    if (comp->getControllerClassId(cid) == resultOk) {
        FUID(cid).toString(text);
        // The result is not checked, as an effect without a controller still loads and processes.
        controller.initialize(hostContext, "UID", text);
    }
    if (IEditController* ctrl = controller.get()) {
        handler = new Handler(this);
        ctrl->setComponentHandler(handler);  // the controller takes its own reference
    }

    obj = nullptr;
    if (comp->queryInterface(IConnectionPoint::iid, &obj) == resultOk && obj)
        componentPoint = static_cast<IConnectionPoint*>(obj);
    obj = nullptr;
    if (controller.get() && controller.get()->queryInterface(IConnectionPoint::iid, &obj) == resultOk && obj)
        controllerPoint = static_cast<IConnectionPoint*>(obj);
    // Messages have to flow both ways, so each side is told of the other, and only when both have
    // a connection point. The destructor undoes it under the same condition.
    if (componentPoint && controllerPoint) {
        componentPoint->connect(controllerPoint);
        controllerPoint->connect(componentPoint);
    }

    if (controller.get()) {
        if (IPtr<IBStream> stream = hostObject<IBStream>()) {
            // Hands the component's state to the controller, so that the controls start from the
            // values the effect really has. The stream stands at its end after writing and must be
            // rewound before it is read.
            if (comp->getState(stream) == resultOk) {
                stream->seek(0, IBStream::kIBSeekSet, nullptr);
                controller.get()->setComponentState(stream);
            }
        }
    }
    return true;
}

// Without a processor there is nothing to set up, and that counts as success.
bool CustomPaneQpxPlugin::setFs(double sampleRate)
{
    if (processor) {
        ProcessSetup setup{2, 0, 64, sampleRate};
        processor->setupProcessing(setup);
        processor->setProcessing(false);
    }
    return true;
}

const char* CustomPaneQpxPlugin::getTemplateName()
{
    IPtr<IHostApplicationW> app;
    FUnknownPtr<IHostApplicationW> direct(hostContext);
    // The context may be the application itself; only when it is not are the host classes asked
    // for one.
    if (direct)
        app = direct;
    else
        app = hostObject<IHostApplicationW>();
    if (!app)
        return nullptr;
    return templateNameFor(app->getApplicationName(), app->getApplicationVersion());
}

// The limit depends on the host: version 5.1 gets the 55 template in "Calvero", where the limit is
// 5.0, and the older one elsewhere, where it is 5.5. A version without a blank counts as 0 and
// gets the older template. A negative number means no template and so no editor.
const char* CustomPaneQpxPlugin::templateNameFor(const char16* name, const char16* version)
{
    if (!name || !version)
        return nullptr;
    const double number = versionNumber(utf8Of(version));
    if (number < 0)
        return nullptr;
    if (utf8Of(name) == "Calvero")
        return number < 5.0 ? kEditorTemplate : kEditorTemplate55;
    return number < 5.5 ? kEditorTemplate : kEditorTemplate55;
}

FUnknown* CustomPaneQpxPlugin::createEditor(IGuiDescription* gui)
{
    if (!gui)
        return nullptr;
    const char* templateName = getTemplateName();
    if (!templateName)
        return nullptr;
    // The pointer takes over the controller's first reference and drops it on return, whether or
    // not a view was built.
    IPtr<CustomPanePluginEditController> ctrl(new CustomPanePluginEditController(this, hostContext), false);
    FUnknown* view = nullptr;
    if (gui->buildView(templateName, ctrl, &view) != resultOk)
        return nullptr;
    return view;
}

// Clones first and releases the old path afterwards, so a failed clone leaves the target as it
// was. A null path is valid and clears the target.
bool CustomPaneQpxPlugin::copyPath(IPath*& target, IPath* path)
{
    IPath* copy = nullptr;
    if (path && (path->clone(&copy) != resultOk || !copy))
        return false;
    if (target)
        target->release();
    target = copy;
    return true;
}

// The file system is passed back through files because the caller has to close or discard the
// stream with it. The caller must also release the stream returned.
IBStream* CustomPaneQpxPlugin::presetStream(IPath* path, bool write, IPtr<IFileSystem>& files)
{
    if (!path || !component.get())
        return nullptr;
    files = hostObject<IFileSystem>();
    if (!files)
        return nullptr;
    IBStream* stream = nullptr;
    const ResultCode r = write ? files->createStream(path, kFileWrite, &stream)
                               : files->openStream(path, kFileRead, &stream);
    return r == resultOk ? stream : nullptr;
}

bool CustomPaneQpxPlugin::loadPreset(IPath* path)
{
    IPtr<IFileSystem> files;
    IBStream* stream = presetStream(path, false, files);
    if (!stream)
        return false;
    // A file of an effect this one does not load is refused whole; a
    // channel strip takes the presets of either width.
    FUID fileClass;
    {
        // The extra block ends the header reader before the stream is used again. If the chunk
        // list cannot be read, the class stays empty and the file is not counted as another
        // effect's.
        PresetFile header(stream);
        if (header.readChunkList())
            fileClass = header.getClassID();
    }
    // Kept in a member so that apply can tell the browser that the file belongs to another effect
    // and did not merely fail to load.
    otherEffectsPreset = fileClass != FUID() && !loadsPresetClass(presetClassId, fileClass);
    // Reading the header moved the stream, hence the rewind. The loader gets the file's own class
    // and not presetClassId, or a strip preset of the other width would fail the class comparison.
    const bool loaded = !otherEffectsPreset && stream->seek(0, IBStream::kIBSeekSet, nullptr) == resultOk &&
                        PresetFile::loadPreset(stream, fileClass, component.get(), controller.get());
    // The current path changes only after a successful load, so it keeps naming the preset that
    // was loaded last.
    if (loaded)
        copyPath(currentPath, path);
    files->closeStream(stream);
    stream->release();
    return loaded;
}

bool CustomPaneQpxPlugin::savePreset(IPath* path)
{
    IPtr<IFileSystem> files;
    IBStream* stream = presetStream(path, true, files);
    if (!stream)
        return false;
    // Written under the preset class, whereas the state in memory uses the component's class. No
    // meta information is added.
    bool saved = PresetFile::savePreset(stream, presetClassId, component.get(), controller.get(), nullptr, -1);
    // A half-written preset never replaces the old file, and the file counts
    // as saved only once the host has put it in place.
    if (saved)
        saved = files->closeStream(stream) == resultOk;
    else
        files->discardStream(stream);
    if (saved)
        copyPath(currentPath, path);
    // Closing or discarding ends the file; our reference to the stream object is a separate matter
    // and is dropped here.
    stream->release();
    return saved;
}

// Replaces the one stored state. The old one is dropped first, so after a failure there is nothing
// to restore and restoreState returns false.
bool CustomPaneQpxPlugin::storeState()
{
    if (storedState) {
        storedState->release();
        storedState = nullptr;
    }
    IPtr<IBStream> stream = hostObject<IBStream>();
    if (!stream || !component.get())
        return false;
    if (!PresetFile::savePreset(stream, componentClassId, component.get(), controller.get(), nullptr, -1))
        return false;
    storedState = stream.get();
    storedState->addRef();
    // State and path belong together: if the path cannot be copied, the state is given up as well.
    if (!copyPath(storedPath, currentPath)) {
        storedState->release();
        storedState = nullptr;
        return false;
    }
    return true;
}

bool CustomPaneQpxPlugin::restoreState()
{
    if (!storedState || !component.get())
        return false;
    // The rewind lets the same stored state be restored more than once, as it is not used up by
    // reading.
    storedState->seek(0, IBStream::kIBSeekSet, nullptr);
    if (!PresetFile::loadPreset(storedState, componentClassId, component.get(), controller.get()))
        return false;
    // The settings are already back at this point. If their path cannot be copied, no path is
    // better than one that names a different preset.
    if (!copyPath(currentPath, storedPath))
        copyPath(currentPath, nullptr);
    return true;
}

// ---- Handler --------------------------------------------------------------------------

CustomPaneQpxPlugin::Handler::Handler(CustomPaneQpxPlugin* owner)
    : owner(owner), hostContext(owner->hostContext), inputChanges(new ParameterChanges),
      outputChanges(new ParameterChanges)
{
    // The handler needs its own reference, since it can outlive its owner and its destructor still
    // has to reach the platform.
    if (hostContext)
        hostContext->addRef();
    processData.processMode = 2;
    processData.symbolicSampleSize = 0;
    // With zero samples a process call carries parameter changes and no audio, which is why no
    // buffers are set up.
    processData.numSamples = 0;
    processData.inputParameterChanges = inputChanges;
    processData.outputParameterChanges = outputChanges;
    processData.processContext = &processContext;
    processContext.sampleRate = 48000.0;
    if (IPtr<IPlatform> p = platform())
        p->addIdleHandler(this);
}

CustomPaneQpxPlugin::Handler::~Handler()
{
    // Leaves the idle list before the queues are released, so that no idle call finds them gone.
    if (IPtr<IPlatform> p = platform())
        p->removeIdleHandler(this);
    inputChanges->release();
    outputChanges->release();
    if (hostContext)
        hostContext->release();
}

IPtr<IPlatform> CustomPaneQpxPlugin::Handler::platform()
{
    return hostObjectOf<IPlatform>(hostContext);
}

ResultCode CustomPaneQpxPlugin::Handler::queryInterface(const TUID _iid, void** obj)
{
    if (queryInterfaceAs<IComponentHandler>(_iid, obj, this) ||
        queryInterfaceAs<FUnknown>(_iid, obj, static_cast<IComponentHandler*>(this)))
        return resultOk;
    *obj = nullptr;
    return noInterface;
}

// Taking the lock waits for an edit or idle call running on another thread. After that the owner
// may be destroyed, because every use of it is behind the same lock and a null check.
void CustomPaneQpxPlugin::Handler::detach()
{
    FGuard guard(&lock);
    owner = nullptr;
    inputChanges->clearQueue();
    outputChanges->clearQueue();
}

// Only queues the edit; the processor sees it at the next onIdle. After detach the edit is
// dropped, and the caller still gets resultOk.
ResultCode CustomPaneQpxPlugin::Handler::performEdit(ParamID id, ParamValue value)
{
    FGuard guard(&lock);
    if (owner && (owner->processor || owner->controller.get())) {
        int32 index = 0;
        if (IParamValueQueue* queue = inputChanges->addParameterData(id, index))
            queue->addPoint(0, value, index);
    }
    return resultOk;
}

// One round of exchange under the lock: collect the edits, tell the listener, process, tell it
// again, pass the results to the controller and empty both queues.
void CustomPaneQpxPlugin::Handler::onIdle()
{
    FGuard guard(&lock);
    if (!owner || !owner->processor)
        return;
    // The listener is copied, so both calls below reach the same one even if the owner's is
    // replaced in between. With no edits waiting the copy is empty and neither call is made.
    const DeliveryListener listener =
        inputChanges->getParameterCount() > 0 ? owner->deliveryListener : DeliveryListener();
    Edits edits;
    // Takes the last point of each queue, so every parameter appears once with its newest value.
    for (int32 i = 0; listener && i < inputChanges->getParameterCount(); ++i) {
        IParamValueQueue* queue = inputChanges->getParameterData(i);
        const int32 points = queue ? queue->getPointCount() : 0;
        int32 offset = 0;
        ParamValue value = 0;
        if (points > 0 && queue->getPoint(points - 1, offset, value) == resultOk)
            edits.emplace_back(queue->getParameterId(), value);
    }
    // False announces the edits before the processor gets them, and true reports the same list
    // after process has returned.
    if (listener)
        listener(false, edits);
    // Called without edits too, since the processor may have output changes of its own to report.
    owner->processor->process(processData);
    if (listener)
        listener(true, edits);
    // Values from the processor go straight to the controller and not into the input queue, so
    // they are not sent back as edits.
    if (IEditController* ctrl = owner->controller.get()) {
        for (int32 i = 0; i < outputChanges->getParameterCount(); ++i) {
            IParamValueQueue* queue = outputChanges->getParameterData(i);
            const int32 points = queue ? queue->getPointCount() : 0;
            int32 offset = 0;
            ParamValue value = 0;
            if (points > 0 && queue->getPoint(points - 1, offset, value) == resultOk)
                ctrl->setParamNormalized(queue->getParameterId(), value);
        }
    }
    // Both queues are emptied so that each change is delivered once. The process data points at
    // these same queues, so they are reused and not replaced.
    inputChanges->clearQueue();
    outputChanges->clearQueue();
}

// The controller is set first so that its display agrees, then the edit is queued and delivered at
// once. Edits already waiting in the queue go out in the same round.
void CustomPaneQpxPlugin::editParameter(ParamID id, ParamValue value)
{
    if (IEditController* ctrl = controller.get())
        ctrl->setParamNormalized(id, value);
    if (handler) {
        handler->performEdit(id, value);
        handler->onIdle();
    }
}

// Runs the idle step now, for callers that cannot wait for the platform's next idle call.
void CustomPaneQpxPlugin::deliverPending()
{
    if (handler)
        handler->onIdle();
}

// ---- CustomPanePluginEditController ---------------------------------------------------

CustomPanePluginEditController::CustomPanePluginEditController(CustomPaneQpxPlugin* plugin, FUnknown* hostContext)
    : hostContext(hostContext), plugin(plugin)
{
    if (hostContext)
        hostContext->addRef();
    // Keeps the plug-in alive for as long as a view still uses this controller.
    if (plugin)
        plugin->addRef();
}

CustomPanePluginEditController::~CustomPanePluginEditController()
{
    if (presetCtrl) {
        // The browser may be held longer (by its view): it forgets us first.
        presetCtrl->setCreateClient(nullptr);
        presetCtrl->setSelectClient(nullptr);
        presetCtrl->release();
    }
    if (plugin)
        plugin->release();
    if (hostContext)
        hostContext->release();
}

ResultCode CustomPanePluginEditController::queryInterface(const TUID _iid, void** obj)
{
    if (queryInterfaceAs<IPlugController>(_iid, obj, this) ||
        queryInterfaceAs<FUnknown>(_iid, obj, static_cast<IPlugController*>(this)) ||
        queryInterfaceAs<IViewBuilder>(_iid, obj, this))
        return resultOk;
    *obj = nullptr;
    return noInterface;
}

ResultCode CustomPanePluginEditController::getParameter(const char8*, IParameter** out)
{
    if (out)
        *out = nullptr;
    return resultFalse;
}

// Knows two names: "presets" gives the host's preset browser and "editor" the effect's own view.
// The result is set to null first, so an unknown name leaves no stale pointer.
ResultCode CustomPanePluginEditController::createView(const char8* name, void* rect, FUnknown** view)
{
    if (!view)
        return resultFalse;
    *view = nullptr;
    if (!name)
        return resultFalse;
    if (std::strcmp(name, "presets") == 0) {
        // The browser is made at the first request and kept, so later views share it along with
        // its clients and location.
        if (!presetCtrl) {
            if (IPtr<StMedia::IMediaPresetCtrl> ctrl = hostObjectOf<StMedia::IMediaPresetCtrl>(hostContext)) {
                presetCtrl = ctrl.get();
                presetCtrl->addRef();
                presetCtrl->setCreateClient(this);
                presetCtrl->setSelectClient(this);
                if (plugin) {
                    // A std::string must not be built from a null pointer, so missing texts become
                    // empty ones.
                    const std::string vendor = plugin->getVendorText() ? plugin->getVendorText() : "";
                    const std::string plugName = plugin->getPluginName() ? plugin->getPluginName() : "";
                    const std::u16string location = u16(stavio::panePresetLocation(vendor, plugName).c_str());
                    presetCtrl->setPresetLocation(c16(location));
                    presetCtrl->setIdentityKey(("PX512HardwarePane" + vendor + "/" + plugName).c_str());
                }
            }
        }
        return presetCtrl ? presetCtrl->createView(name, rect, view) : resultFalse;
    }
    if (std::strcmp(name, "editor") != 0 || !plugin || !plugin->getController())
        return resultFalse;
    IPlugView* v = plugin->getController()->createView("editor");
    if (!v)
        return resultFalse;
    *view = v;
    return resultOk;
}

// Returns a clone that the caller has to release, so the plug-in can change its own path
// meanwhile. Null when no preset has been loaded or saved yet.
IPath* CustomPanePluginEditController::getCurrentPath()
{
    FUnknownPtr<IHostClasses> classes(hostContext);
    IPath* copy = nullptr;
    if (!classes || !plugin || !plugin->getCurrentPath() || plugin->getCurrentPath()->clone(&copy) != resultOk)
        return nullptr;
    return copy;
}

// First step of choosing a preset: the present state is stored here, apply then loads a preset
// over it, and reset brings the stored state back.
ResultCode CustomPanePluginEditController::beforeSelect()
{
    return plugin && plugin->storeState() ? resultOk : resultFalse;
}

ResultCode CustomPanePluginEditController::apply(IPath* path)
{
    if (!plugin)
        return resultFalse;
    if (plugin->loadPreset(path))
        return resultOk;
    // The browser names the reason.
    return plugin->refusedOtherEffectsPreset() ? invalidArgument : resultFalse;
}

// Fails when beforeSelect has stored nothing.
ResultCode CustomPanePluginEditController::reset()
{
    return plugin && plugin->restoreState() ? resultOk : resultFalse;
}

// Saves the present settings as a new preset. The attributes are filled in before saving and so
// are set even when the save fails; without an attribute object the preset is saved all the same.
ResultCode CustomPanePluginEditController::create(IPath* path, StMedia::IAttributes* attributes)
{
    if (attributes) {
        const char8* none = nullptr;
        attributes->setAttribute("Fx|PX512|OnlyRT|External|DSPBased", FVariant(none), StMedia::kAttributeCopy);
        if (plugin) {
            attributes->setAttribute("PlugInName", FVariant(plugin->getPluginName()), StMedia::kAttributeCopy);
            attributes->setAttribute("PlugInVendor", FVariant(plugin->getVendorText()), StMedia::kAttributeCopy);
        }
    }
    return plugin && plugin->savePreset(path) ? resultOk : resultFalse;
}

} // namespace Ostrel
