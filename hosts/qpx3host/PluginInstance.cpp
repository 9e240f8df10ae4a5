/*
 * Runs one plug-in: it makes the processor and its controller, feeds audio blocks, moves state and
 * presets, and shows the editor. The order of calls for audio is create(), setupProcessing(),
 * setActive(true), then process() per block. Edits collected by the handler and changes from
 * setParameter() wait until the next block, and values the plug-in puts out go back to the
 * controller. separateController tells whether the controller is its own object, and so whether it
 * needs its own start, connection, state and shutdown.
 */
#include "PluginInstance.h"

#include "ComponentHandler.h"
#include "EventList.h"
#include "HostApplication.h"
#include "MemoryStream.h"
#include "ParameterChanges.h"
#include "PlugFrame.h"
#include "SafeFile.h"

#include "sdk/base/streams/presetfile.h"

#include "CFRunLoop.h"
#include "NSView.h"
#include "korvane/IKorvanePlugin.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace qpx3host {

namespace {

// Takes the pointer by reference, so the member itself becomes null and a second call does
// nothing.
template <class T>
void releaseAndClear(T*& p)
{
    if (p) {
        p->release();
        p = nullptr;
    }
}

} // namespace

std::unique_ptr<PluginInstance> PluginInstance::create(const Module& module, const ClassInfo& processorClass,
                                                       std::string& error)
{
    return create(module, processorClass, Options(), error);
}

std::unique_ptr<PluginInstance> PluginInstance::create(const Module& module, const ClassInfo& processorClass,
                                                       const Options& options, std::string& error)
{
    std::unique_ptr<PluginInstance> instance(new PluginInstance);
    if (!instance->build(module, processorClass, options, error))
        return nullptr;  // the destructor undoes what was made
    return instance;
}

// Each flag and pointer is set as its step succeeds, because create() drops a half-built instance
// and the destructor reads them to know what to undo.
bool PluginInstance::build(const Module& module, const ClassInfo& info, const Options& options, std::string& error)
{
    host = new HostApplication;
    handler = new ComponentHandler(options.handlerOffersHandler2);
    inputChanges = new ParameterChanges;
    outputChanges = new ParameterChanges;
    inputEvents = new EventList;
    outputEvents = new EventList;
    processorClass = info.cid;

    component = module.createInstance<Qpx::IComponent>(info.cid);
    if (!component) {
        error = "class \"" + info.name + "\" makes no processor component";
        return false;
    }
    if (component->initialize(static_cast<Qpx::IHostApplication*>(host)) != resultOk) {
        error = "the processor refused to initialise";
        return false;
    }
    componentInitialized = true;
    void* obj = nullptr;
    if (component->queryInterface(Qpx::IAudioProcessor::iid, &obj) == resultOk)
        processor = static_cast<Qpx::IAudioProcessor*>(obj);
    if (!processor) {
        error = "the processor has no audio processing interface";
        return false;
    }

    // Its own controller, or the class it names.
    if (component->queryInterface(Qpx::IEditController::iid, &obj) == resultOk) {
        // A component that is its own controller was initialised above, so controllerInitialized
        // stays false and terminate() is called once, through component.
        controller = static_cast<Qpx::IEditController*>(obj);
    } else {
        TUID controllerClass;
        if (component->getControllerClassId(controllerClass) == resultOk) {
            controller = module.createInstance<Qpx::IEditController>(FUID(controllerClass));
            if (!controller) {
                error = "the processor's controller class makes no controller";
                return false;
            }
            separateController = true;
            if (controller->initialize(static_cast<Qpx::IHostApplication*>(host)) != resultOk) {
                error = "the controller refused to initialise";
                return false;
            }
            controllerInitialized = true;
        }
    }
    if (!controller)
        return true;  // a processor without controller: audio only
    controller->setComponentHandler(handler);

    if (separateController) {
        if (component->queryInterface(Qpx::IConnectionPoint::iid, &obj) == resultOk)
            componentConnection = static_cast<Qpx::IConnectionPoint*>(obj);
        if (controller->queryInterface(Qpx::IConnectionPoint::iid, &obj) == resultOk)
            controllerConnection = static_cast<Qpx::IConnectionPoint*>(obj);
        // The two halves are joined directly to each other, and only when both offer a connection
        // point.
        if (componentConnection && controllerConnection) {
            componentConnection->connect(controllerConnection);
            controllerConnection->connect(componentConnection);
        }
    }
    // Gives the controller the processor's current state to start from. A refusal does not fail
    // the build.
    syncControllerWithComponent();
    return true;
}

// Order matters: the editor goes while the controller still lives, processing stops before
// terminate(), and the halves are disconnected before either ends. The handler is taken from the
// controller before it is released, and the window goes last, after the view that was attached to
// it. The module must outlive the instance, since its destructor closes the library whose code is
// called here.
PluginInstance::~PluginInstance()
{
    closeEditor();
    if (active)
        setActive(false);
    if (componentConnection && controllerConnection) {
        componentConnection->disconnect(controllerConnection);
        controllerConnection->disconnect(componentConnection);
    }
    releaseAndClear(componentConnection);
    releaseAndClear(controllerConnection);
    if (controller)
        controller->setComponentHandler(nullptr);
    if (controllerInitialized)
        controller->terminate();
    if (componentInitialized)
        component->terminate();
    releaseAndClear(controller);
    releaseAndClear(processor);
    releaseAndClear(component);
    releaseAndClear(inputChanges);
    releaseAndClear(outputChanges);
    releaseAndClear(inputEvents);
    releaseAndClear(outputEvents);
    releaseAndClear(handler);
    releaseAndClear(host);
    if (window) {
        window->release();
        window = nullptr;
    }
}

// With a combined plug-in there is nothing to copy. notImplemented counts as success on both
// sides, as a plug-in without state has none to pass on.
bool PluginInstance::syncControllerWithComponent()
{
    if (!separateController)
        return true;
    auto* state = new MemoryStream;
    bool ok = false;
    ResultCode got = component->getState(state);
    if (got == resultOk) {
        // getState() left the position at the end of what it wrote; the controller has to read
        // from the start.
        state->seek(0, Qpx::fromStart);
        ResultCode taken = controller->setComponentState(state);
        ok = taken == resultOk || taken == notImplemented;
    } else {
        ok = got == notImplemented;
    }
    state->release();
    return ok;
}

std::vector<int32> PluginInstance::busChannels(int32 dir) const
{
    std::vector<int32> channels;
    const int32 count = component->getBusCount(Qpx::kAudio, dir);
    for (int32 i = 0; i < count; ++i) {
        Qpx::BusInfo info{};
        // A bus that gives no info still takes its place with 0 channels, so list positions stay
        // equal to bus indexes.
        channels.push_back(component->getBusInfo(Qpx::kAudio, dir, i, info) == resultOk ? info.channelCount : 0);
    }
    return channels;
}

// Refused while active. config changes only when the processor accepts, so the block limit and
// sample rate used by process() are those it agreed to.
ResultCode PluginInstance::setupProcessing(const ProcessConfig& newConfig)
{
    if (active)
        return resultFalse;
    Qpx::ProcessSetup setup{newConfig.processMode, newConfig.symbolicSampleSize, newConfig.maxSamplesPerBlock,
                            newConfig.sampleRate};
    ResultCode result = processor->setupProcessing(setup);
    if (result == resultOk) {
        config = newConfig;
        setUp = true;
    }
    return result;
}

ResultCode PluginInstance::setActive(bool state)
{
    if (state == active)
        return resultOk;
    if (state) {
        if (!setUp)
            return notInitialized;
        // Buses are switched on before the component is, and only those marked active by default.
        for (int32 type : {int32(Qpx::kAudio), int32(Qpx::kEvent)}) {
            for (int32 dir : {int32(Qpx::kInput), int32(Qpx::kOutput)}) {
                const int32 count = component->getBusCount(type, dir);
                for (int32 i = 0; i < count; ++i) {
                    Qpx::BusInfo info{};
                    if (component->getBusInfo(type, dir, i, info) == resultOk && (info.flags & Qpx::kDefaultActive))
                        component->activateBus(type, dir, i, true);
                }
            }
        }
        ResultCode result = component->setActive(true);
        if (result != resultOk)
            return result;
        processor->setProcessing(true);  // notImplemented is fine
        // Each activation restarts the song position at 0, with a fixed 120 beats per minute in
        // 4/4.
        context = Qpx::ProcessContext{};
        context.sampleRate = config.sampleRate;
        context.state = Qpx::ProcessContext::kPlaying | Qpx::ProcessContext::kTempoValid |
                        Qpx::ProcessContext::kTimeSigValid | Qpx::ProcessContext::kProjectTimeMusicValid;
        context.tempo = 120.0;
        context.timeSigNumerator = 4;
        context.timeSigDenominator = 4;
        active = true;
        return resultOk;
    }
    processor->setProcessing(false);
    component->setActive(false);
    active = false;
    return resultOk;
}

// sampleOffset counts from the start of the next block processed. Changes wait in queued until
// that block takes them.
void PluginInstance::setParameter(Qpx::ParamID id, Qpx::ParamValue value, int32 sampleOffset)
{
    queued.push_back({id, value, sampleOffset});
}

// Builds the shape process() checks for: bus, channel, sample. One stereo input and 512 samples
// give a single bus of two vectors of 512 zeros; a negative count gives empty vectors.
AudioBlock PluginInstance::makeBlock(int32 numSamples) const
{
    AudioBlock block;
    block.numSamples = numSamples < 0 ? 0 : numSamples;
    for (int32 channels : audioInputChannels())
        block.inputs.emplace_back(size_t(channels), std::vector<float>(size_t(block.numSamples), 0.f));
    for (int32 channels : audioOutputChannels())
        block.outputs.emplace_back(size_t(channels), std::vector<float>(size_t(block.numSamples), 0.f));
    return block;
}

// Edits from the handler go in first at offset 0, then the queued changes. A queued change at
// offset 0 replaces an edit of the same parameter: edit 0.3 and queued 0.8 leave one point, 0.8.
void PluginInstance::takeEditsAndQueuedChanges()
{
    inputChanges->clear();
    int32 index;
    for (const ComponentHandler::Edit& edit : handler->takePendingEdits())
        if (Qpx::IParamValueQueue* q = inputChanges->addParameterData(edit.id, index))
            q->addPoint(0, edit.value, index);
    for (const QueuedChange& change : queued)
        if (Qpx::IParamValueQueue* q = inputChanges->addParameterData(change.id, index))
            q->addPoint(change.offset, change.value, index);
    queued.clear();
    inputValues = inputChanges->lastValues();
}

// The checks come before the queues are emptied, so a refused block leaves pending edits and
// changes for the next call.
ResultCode PluginInstance::process(AudioBlock& block)
{
    if (!active)
        return notInitialized;
    if (block.numSamples < 0 || block.numSamples > config.maxSamplesPerBlock)
        return invalidArgument;
    const std::vector<int32> ins = audioInputChannels();
    const std::vector<int32> outs = audioOutputChannels();
    // Bus and channel counts must match exactly, but a channel may hold more samples than
    // numSamples.
    auto shaped = [&block](const std::vector<std::vector<std::vector<float>>>& buses, const std::vector<int32>& channels) {
        if (buses.size() != channels.size())
            return false;
        for (size_t b = 0; b < buses.size(); ++b) {
            if (buses[b].size() != size_t(channels[b]))
                return false;
            for (const std::vector<float>& samples : buses[b])
                if (samples.size() < size_t(block.numSamples))
                    return false;
        }
        return true;
    };
    if (!shaped(block.inputs, ins) || !shaped(block.outputs, outs))
        return invalidArgument;

    // These locals must live until the plug-in returns, since data points into them. They lead to
    // the block's own vectors, so output lands in block without a copy.
    std::vector<std::vector<float*>> inPointers(ins.size()), outPointers(outs.size());
    std::vector<Qpx::AudioBusBuffers> inBuses(ins.size()), outBuses(outs.size());
    for (size_t b = 0; b < ins.size(); ++b) {
        for (std::vector<float>& samples : block.inputs[b])
            inPointers[b].push_back(samples.data());
        inBuses[b].numChannels = ins[b];
        inBuses[b].silenceFlags = 0;
        // Taken after the channel pointers are complete, since push_back may move the array.
        inBuses[b].channelBuffers32 = inPointers[b].data();
    }
    for (size_t b = 0; b < outs.size(); ++b) {
        for (std::vector<float>& samples : block.outputs[b])
            outPointers[b].push_back(samples.data());
        outBuses[b].numChannels = outs[b];
        outBuses[b].silenceFlags = 0;
        outBuses[b].channelBuffers32 = outPointers[b].data();
    }

    takeEditsAndQueuedChanges();
    outputChanges->clear();
    inputEvents->clear();
    outputEvents->clear();

    Qpx::ProcessData data{};
    data.processMode = config.processMode;
    data.symbolicSampleSize = config.symbolicSampleSize;
    data.numSamples = block.numSamples;
    data.numInputs = int32(inBuses.size());
    data.numOutputs = int32(outBuses.size());
    data.inputs = inBuses.empty() ? nullptr : inBuses.data();
    data.outputs = outBuses.empty() ? nullptr : outBuses.data();
    data.inputParameterChanges = inputChanges;
    data.outputParameterChanges = outputChanges;
    data.inputEvents = inputEvents;
    data.outputEvents = outputEvents;
    data.processContext = &context;

    ResultCode result = processor->process(data);

    context.projectTimeSamples += block.numSamples;
    context.continousTimeSamples += block.numSamples;
    // Seconds times beats per minute over 60 gives quarter notes: 48000 samples at 48000 Hz and
    // tempo 120 give 1 * 120 / 60 = 2.
    context.projectTimeMusic = double(context.projectTimeSamples) / config.sampleRate * context.tempo / 60.0;

    outputValues = outputChanges->lastValues();
    // Only the final value of each parameter in the block reaches the controller.
    if (controller)
        for (const auto& change : outputValues)
            controller->setParamNormalized(change.first, change.second);
    return result;
}

// controllerState stays empty when the controller is not a separate object, and setState() skips
// an empty one. The bytes are copied out before the stream is released.
bool PluginInstance::getState(std::vector<char>& componentState, std::vector<char>& controllerState)
{
    auto* stream = new MemoryStream;
    ResultCode got = component->getState(stream);
    componentState = stream->bytes();
    stream->release();
    if (got != resultOk && got != notImplemented)
        return false;
    controllerState.clear();
    if (!separateController)
        return true;
    stream = new MemoryStream;
    got = controller->getState(stream);
    controllerState = stream->bytes();
    stream->release();
    return got == resultOk || got == notImplemented;
}

// The component takes its state first, then a separate controller gets that same state, and the
// controller's own state comes last. The first refusal ends the sequence; notImplemented is not a
// refusal.
bool PluginInstance::setState(const std::vector<char>& componentState, const std::vector<char>& controllerState)
{
    auto* stream = new MemoryStream(componentState);
    ResultCode taken = component->setState(stream);
    bool ok = taken == resultOk || taken == notImplemented;
    if (ok && separateController) {
        stream->seek(0, Qpx::fromStart);
        taken = controller->setComponentState(stream);
        ok = taken == resultOk || taken == notImplemented;
    }
    stream->release();
    if (ok && separateController && !controllerState.empty()) {
        stream = new MemoryStream(controllerState);
        taken = controller->setState(stream);
        ok = taken == resultOk || taken == notImplemented;
        stream->release();
    }
    return ok;
}

bool PluginInstance::savePreset(const std::string& path, const char8* metaInfo, std::string& error)
{
    // Made in memory, then written beside the file and moved over it whole.
    auto* stream = new MemoryStream;
    // A combined plug-in passes null, so its one object is not asked for a second, controller
    // state.
    const bool saved = Qpx::PresetFile::savePreset(stream, processorClass, component,
                                                   separateController ? controller : nullptr, metaInfo, -1);
    const std::vector<char> bytes = stream->bytes();
    stream->release();
    if (!saved) {
        error = "cannot write the preset " + path;
        return false;
    }
    return safefile::writeFileAtomically(path, std::string(bytes.begin(), bytes.end()), error);
}

bool PluginInstance::loadPreset(const std::string& path, std::string& error)
{
    // Read whole first: a FIFO, a device or a file too large for a preset is
    // refused at once.
    std::string bytes, why;
    if (!safefile::readRegularFile(path, kMaxPresetBytes, bytes, why)) {
        error = safefile::readError(path, why);
        return false;
    }
    auto* stream = new MemoryStream(std::vector<char>(bytes.begin(), bytes.end()), int64(kMaxPresetBytes));
    bool loaded = false;
    {
        // The chunk list and class id are checked before the plug-in sees anything, so a preset of
        // another class changes nothing. The scope ends file before the stream under it is
        // released.
        Qpx::PresetFile file(stream);
        if (!file.readChunkList())
            error = path + " is not a preset file";
        else if (file.getClassID() != processorClass)
            error = path + " is a preset of another plug-in";
        else if (!Qpx::PresetFile::loadPreset(stream, processorClass, component,
                                              separateController ? controller : nullptr))
            error = "the plug-in refused the preset " + path;
        else
            loaded = true;
    }
    stream->release();
    return loaded;
}

bool PluginInstance::openEditor(std::string& error)
{
    if (view)
        return true;
    if (!controller) {
        error = "the plug-in has no controller";
        return false;
    }
    view = controller->createView("editor");
    if (!view) {
        error = "the plug-in has no editor";
        return false;
    }
    if (view->isPlatformTypeSupported(kPlatformTypeNSView) != resultOk) {
        error = "the editor cannot live in an NSView";
        releaseAndClear(view);
        return false;
    }
    // The window is kept from one opening to the next, while the frame is made anew after
    // closeEditor().
    if (!window)
        window = NSView::create(NSMakeRect(0, 0, 0, 0));
    if (!plugFrame)
        plugFrame = new PlugFrame(window);
    ViewRect size{0, 0, 0, 0};
    if (view->getSize(&size) == resultOk)
        window->setFrame(NSMakeRect(0, 0, size.getWidth(), size.getHeight()));
    // Set before attached(), so a size request made while attaching already finds a frame.
    view->setFrame(plugFrame);
    if (view->attached(window, kPlatformTypeNSView) != resultOk) {
        error = "the editor refused to attach";
        view->setFrame(nullptr);
        releaseAndClear(view);
        return false;
    }
    return true;
}

// Runs until the time is up or the loop is stopped, and ends early when there is nothing to run
// and no device to wait for. Zero or negative seconds do not run the loop at all.
void PluginInstance::runEditor(double seconds)
{
    // The run loop's own clock, which a test may drive by hand.
    const CFAbsoluteTime end = CFAbsoluteTimeGetCurrent() + std::max(0.0, seconds);
    int link = deviceLinkState();
    for (;;) {
        const double left = end - CFAbsoluteTimeGetCurrent();
        if (left <= 0)
            break;
        // While link is 1 the wait is cut into slices so the device can be asked again in between;
        // otherwise the whole remaining time goes into one run. The last argument, false, keeps
        // the loop going after a source was handled.
        const int32_t ran =
            CFRunLoopRunInMode(kCFRunLoopDefaultMode, link == 1 ? std::min(left, kDeviceRetryMs / 1000.0) : left, false);
        if (ran == kCFRunLoopRunStopped)
            break;
        if (ran == kCFRunLoopRunFinished) {
            // Nothing to run: only the device is still waited for.
            if (link != 1 || ZQClockIsManual())
                break;
            // A loop with no sources returns at once, so the sleep keeps this from spinning. A
            // manual clock would not move during a sleep, hence the break above.
            std::this_thread::sleep_for(std::chrono::duration<double>(std::min(left, kDeviceRetryMs / 1000.0)));
        }
        if (link == 1)
            link = deviceLinkState();
    }
}

// Answers 0 when the controller reports 0, 1 for another answer, and -1 without a controller or
// the interface. runEditor() keeps asking only while it is 1.
int PluginInstance::deviceLinkState()
{
    Ostrel::IExternalEffectUsingXQF* external = nullptr;
    if (!controller ||
        controller->queryInterface(Ostrel::IExternalEffectUsingXQF::iid, reinterpret_cast<void**>(&external)) !=
            Ostrel::resultOk ||
        !external)
        return -1;
    const int ready = external->hostReadyForSetPortConnections() == 0 ? 0 : 1;
    external->release();
    return ready;
}

// Answers 1 only when the controller reports exactly 1, 0 for another answer, and -1 without a
// controller or the interface. The reference from the query is given back before returning.
int PluginInstance::deviceWritesLost(bool finish)
{
    Ostrel::IKorvanePluginController* korvane = nullptr;
    if (!controller ||
        controller->queryInterface(Ostrel::IKorvanePluginController::iid, reinterpret_cast<void**>(&korvane)) !=
            Ostrel::resultOk ||
        !korvane)
        return -1;
    const int lost = korvane->DeviceWritesLost(finish) == 1 ? 1 : 0;
    korvane->release();
    return lost;
}

// The view hears removed() while it still has its frame, and only then loses both. After a refused
// openEditor() view is null and just the frame may be left to release. The window stays for the
// next opening.
void PluginInstance::closeEditor()
{
    if (view) {
        view->removed();
        view->setFrame(nullptr);
        releaseAndClear(view);
    }
    releaseAndClear(plugFrame);
}

} // namespace qpx3host
