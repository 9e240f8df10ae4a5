// One plug-in in the host: its processor and edit controller, created from
// a module's factory, initialised with the host context, connected through
// each other's connection points, processing blocks of audio with parameter
// changes in and out, saving and restoring state (also as preset files), and
// showing its editor in a window stand-in.
//
// All calls come from one thread, as a host's user-interface thread would
// make them; process stands in for the audio thread between them.
#pragma once

#include "Module.h"

#include "sdk/base/qpx/ieditcontroller.h"
#include "sdk/component/interfaces/iaudioprocessor.h"
#include "sdk/component/interfaces/imessage.h"
#include "sdk/component/interfaces/iplugview.h"

#include <string>
#include <utility>
#include <vector>

class NSView;

namespace qpx3host {

class ComponentHandler;
class EventList;
class HostApplication;
class ParameterChanges;
class PlugFrame;

struct ProcessConfig {
    double sampleRate = 44100.0;
    int32 maxSamplesPerBlock = 512;
    int32 processMode = Qpx::kRealtime;
    int32 symbolicSampleSize = Qpx::kSample32;
};

// One block of audio, shaped for the plug-in's audio buses:
// [bus][channel][sample].
struct AudioBlock {
    int32 numSamples = 0;
    std::vector<std::vector<std::vector<float>>> inputs;
    std::vector<std::vector<std::vector<float>>> outputs;
};

class PluginInstance {
public:
    struct Options {
        bool handlerOffersHandler2 = true;
    };

    // Creates the processor of class processorClass and its controller (the
    // class the processor names, or the processor itself when it is its own
    // controller), initialises both, sets the component handler, connects
    // them and hands the controller the processor's state. Null with the
    // reason in error when any step fails (what was made is undone).
    static std::unique_ptr<PluginInstance> create(const Module& module, const ClassInfo& processorClass,
                                                  std::string& error);
    static std::unique_ptr<PluginInstance> create(const Module& module, const ClassInfo& processorClass,
                                                  const Options& options, std::string& error);
    // Closes the editor, stops processing, disconnects, terminates and releases.
    ~PluginInstance();

    Qpx::IComponent* getComponent() const { return component; }
    Qpx::IAudioProcessor* getProcessor() const { return processor; }
    Qpx::IEditController* getController() const { return controller; }
    HostApplication* getHostApplication() const { return host; }
    ComponentHandler* getComponentHandler() const { return handler; }
    const FUID& getProcessorClass() const { return processorClass; }
    bool hasSeparateController() const { return separateController; }

    // Channels of each audio bus, as the processor reports them.
    std::vector<int32> audioInputChannels() const { return busChannels(Qpx::kInput); }
    std::vector<int32> audioOutputChannels() const { return busChannels(Qpx::kOutput); }

    // setupProcessing with the config; refused while active.
    ResultCode setupProcessing(const ProcessConfig& config);
    // Activates the buses the processor marks active by default, then
    // setActive and setProcessing; the reverse when state is false.
    ResultCode setActive(bool state);
    bool isActive() const { return active; }

    // A change for the next block, at a sample offset in it.
    void setParameter(Qpx::ParamID id, Qpx::ParamValue value, int32 sampleOffset = 0);
    // A block of silence shaped for the buses.
    AudioBlock makeBlock(int32 numSamples) const;
    // Processes one block. The input changes are those set with setParameter
    // and the edits the controller performed since the last block; the
    // processor's output changes go to the controller and are kept
    // (lastOutputChanges). Refused (notInitialized) unless active, and
    // (invalidArgument) for a block of another shape or size.
    ResultCode process(AudioBlock& block);
    const std::vector<std::pair<Qpx::ParamID, Qpx::ParamValue>>& lastOutputChanges() const { return outputValues; }
    const std::vector<std::pair<Qpx::ParamID, Qpx::ParamValue>>& lastInputChanges() const { return inputValues; }
    Qpx::ProcessContext& getProcessContext() { return context; }

    // Component and controller state, as the host stores them in a project.
    bool getState(std::vector<char>& componentState, std::vector<char>& controllerState);
    // The component takes its state, the controller the component's and then
    // its own (when there is one).
    bool setState(const std::vector<char>& componentState, const std::vector<char>& controllerState);
    // A preset file of the processor class. The file is written beside its
    // place and moved there only when complete, so a failure leaves an
    // existing file as it was.
    bool savePreset(const std::string& path, const char8* metaInfo, std::string& error);
    // Refused (nothing restored) for a file of another class, and at once for
    // one that is not a regular file or is larger than kMaxPresetBytes.
    static constexpr size_t kMaxPresetBytes = size_t(4) << 20;
    bool loadPreset(const std::string& path, std::string& error);

    // The controller's view "editor" attached to a window stand-in as an
    // "NSView".
    bool openEditor(std::string& error);
    // Runs the user-interface thread's run loop (the editor's timer ticks).
    // While a plug-in of the interface cannot reach the device, its device
    // service is asked again every kDeviceRetryMs, as the window does.
    void runEditor(double seconds);
    // How the plug-in reaches the device: 0 its edits do, 1 they do not
    // (yet); -1 for a plug-in without a device link. Asking lets the device
    // service try the interface again.
    int deviceLinkState();
    // Whether writes to the device the plug-in is bound to were lost since
    // it was bound: 1 lost, 0 not (or no device), -1 for a plug-in without
    // a device link. With finish, what is queued goes to the device first
    // and nothing more does: asked as the program ends.
    int deviceWritesLost(bool finish);
    // While the device is out of reach, how often the service is asked again.
    static constexpr int kDeviceRetryMs = 1000;
    void closeEditor();
    IPlugView* getEditorView() const { return view; }
    NSView* getWindow() const { return window; }
    PlugFrame* getPlugFrame() const { return plugFrame; }

private:
    PluginInstance() = default;
    PluginInstance(const PluginInstance&) = delete;
    PluginInstance& operator=(const PluginInstance&) = delete;

    bool build(const Module& module, const ClassInfo& processorClass, const Options& options, std::string& error);
    bool syncControllerWithComponent();
    std::vector<int32> busChannels(int32 dir) const;
    void takeEditsAndQueuedChanges();

    HostApplication* host = nullptr;
    ComponentHandler* handler = nullptr;
    Qpx::IComponent* component = nullptr;
    Qpx::IAudioProcessor* processor = nullptr;
    Qpx::IEditController* controller = nullptr;
    Qpx::IConnectionPoint* componentConnection = nullptr;
    Qpx::IConnectionPoint* controllerConnection = nullptr;
    bool componentInitialized = false;
    bool controllerInitialized = false;
    bool separateController = false;
    FUID processorClass;

    ProcessConfig config;
    bool setUp = false;
    bool active = false;
    Qpx::ProcessContext context{};
    ParameterChanges* inputChanges = nullptr;
    ParameterChanges* outputChanges = nullptr;
    EventList* inputEvents = nullptr;
    EventList* outputEvents = nullptr;
    struct QueuedChange {
        Qpx::ParamID id;
        Qpx::ParamValue value;
        int32 offset;
    };
    std::vector<QueuedChange> queued;
    std::vector<std::pair<Qpx::ParamID, Qpx::ParamValue>> outputValues;
    std::vector<std::pair<Qpx::ParamID, Qpx::ParamValue>> inputValues;

    NSView* window = nullptr;
    PlugFrame* plugFrame = nullptr;
    IPlugView* view = nullptr;
};

} // namespace qpx3host
