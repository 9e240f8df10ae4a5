// A stand-in channel-strip module for the pane tests: a processor registered
// under the mono channel strip's class id and its controller. The processor
// logs every process call with the changes it got and reports a meter as
// two output points (only the last should reach the controller).
#include "PaneClassIds.h"

#include "sdk/base/factory/moduleentry.h"
#include "sdk/base/factory/pluginfactory.h"
#include "sdk/component/audioeffect.h"
#include "sdk/component/editcontrollerex1.h"
#include "sdk/component/editorview.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace panestrip {

using namespace Ostrel;

// The processor reports this id as its controller's class, and GetPluginFactory registers the
// controller under it. Both must use the same constant or the controller cannot be found from the
// processor.
const FUID kControllerClass(0x5A515453, 0x54524950, 0x434F4E54, 0x524F4C31);
constexpr Qpx::ParamID kGainId = 0;
constexpr Qpx::ParamID kSendId = 1;
constexpr Qpx::ParamID kMeterId = 100;

// Guards eventLog, which the processor, the controller and the two exported functions at the end
// all touch, possibly from different threads.
std::mutex logLock;
std::string eventLog;

void logEvent(const std::string& e)
{
    std::lock_guard<std::mutex> guard(logLock);
    eventLog += e;
    eventLog += '\n';
}

// The state is one double in the machine's own byte order. Processor::getState writes it, and both
// Processor::setState and Controller::setComponentState read it, so a change of format must be
// made in all of them. A null stream, an error or a short read gives false.
bool readDouble(IBStream* s, double& v)
{
    int32 n = 0;
    return s && s->read(&v, sizeof v, &n) == resultOk && n == int32(sizeof v);
}

bool writeDouble(IBStream* s, double v)
{
    int32 n = 0;
    return s && s->write(&v, sizeof v, &n) == resultOk && n == int32(sizeof v);
}

class Processor : public Qpx::AudioEffect {
public:
    Processor() { setControllerClass(kControllerClass); }
    // The cast selects one base through which to reach FUnknown, since the class inherits it along
    // more than one path and a direct conversion would be ambiguous.
    static FUnknown* createInstance(void*) { return static_cast<Qpx::IAudioProcessor*>(new Processor); }

    ResultCode setupProcessing(Qpx::ProcessSetup& setup) override
    {
        char line[96];
        std::snprintf(line, sizeof line, "setup mode=%d block=%d rate=%.0f", int(setup.processMode),
                      int(setup.maxSamplesPerBlock), setup.sampleRate);
        logEvent(line);
        return AudioEffect::setupProcessing(setup);
    }
    ResultCode setActive(bool state) override
    {
        logEvent(state ? "active" : "inactive");
        return AudioEffect::setActive(state);
    }
    ResultCode process(Qpx::ProcessData& data) override
    {
        // Builds one line per call, with each point as id=value@offset. For a block of 64 with
        // gain points 0.20 at 0 and 0.80 at 32 it reads "process n=64 0=0.20@0 0=0.80@32".
        std::string line = "process n=" + std::to_string(data.numSamples);
        if (Qpx::IParameterChanges* changes = data.inputParameterChanges) {
            for (int32 q = 0; q < changes->getParameterCount(); ++q) {
                Qpx::IParamValueQueue* queue = changes->getParameterData(q);
                // The test of queue inside the condition skips a null queue without ending the
                // outer loop.
                for (int32 i = 0; queue && i < queue->getPointCount(); ++i) {
                    int32 offset = 0;
                    Qpx::ParamValue v = 0;
                    queue->getPoint(i, offset, v);
                    char p[64];
                    std::snprintf(p, sizeof p, " %u=%.2f@%d", unsigned(queue->getParameterId()), v, int(offset));
                    line += p;
                    // Each gain point overwrites the one before, so the last one in the queue
                    // stays. This happens before the meter is written, so the meter shows the new
                    // gain within the same call.
                    if (queue->getParameterId() == kGainId)
                        gain = v;
                }
            }
        }
        logEvent(line);
        if (data.outputParameterChanges) {
            int32 index = 0;
            if (Qpx::IParamValueQueue* queue = data.outputParameterChanges->addParameterData(kMeterId, index)) {
                // The early point has a fixed value and the later one carries the gain. A reader
                // that took the first point would see 0.25 whatever the gain is, which makes the
                // mistake visible.
                queue->addPoint(0, 0.25, index);
                queue->addPoint(5, gain, index);
            }
        }
        return resultOk;
    }
    ResultCode setState(IBStream* s) override { return readDouble(s, gain) ? resultOk : resultFalse; }
    ResultCode getState(IBStream* s) override { return writeDouble(s, gain) ? resultOk : resultFalse; }

    double gain = 0.5;
};

class Controller : public Qpx::EditControllerEx1 {
public:
    static FUnknown* createInstance(void*) { return static_cast<Qpx::IEditController*>(new Controller); }
    ResultCode initialize(FUnknown* context) override
    {
        ResultCode r = EditControllerEx1::initialize(context);
        if (r != resultOk)
            return r;
        // The default of 0.5 matches the initial value of Processor::gain, so both halves agree
        // before any state is passed between them.
        parameters.addParameter(reinterpret_cast<const char16*>(u"Gain"), nullptr, 0, 0.5, 1, kGainId, 0);
        parameters.addParameter(reinterpret_cast<const char16*>(u"Send"), nullptr, 0, 0.0, 1, kSendId, 0);
        parameters.addParameter(reinterpret_cast<const char16*>(u"Meter"), nullptr, 0, 0.0, 0, kMeterId, 0);
        return resultOk;
    }
    ResultCode setComponentState(IBStream* s) override
    {
        double g = 0;
        if (!readDouble(s, g))
            return resultFalse;
        // Reached only after a complete read, so a "controller state" line in the log proves that
        // the gain was taken over. A failed read leaves the parameter as it was.
        setParamNormalized(kGainId, g);
        logEvent("controller state");
        return resultOk;
    }
    IPlugView* createView(const char8* name) override
    {
        // Null is tested first because strcmp must not be given a null pointer.
        if (!name || std::strcmp(name, "editor") != 0)
            return nullptr;
        ViewRect size{0, 0, 200, 100};
        return new Qpx::EditorView(this, &size);
    }
};

} // namespace panestrip

bool InitModule()
{
    return true;
}

bool DeinitModule()
{
    return true;
}

Ostrel::IPluginFactory* GetPluginFactory()
{
    using namespace Ostrel;
    // There is one shared factory. Later calls add a reference for their caller, while the first
    // call hands over the reference the new object starts with.
    if (gPluginFactory) {
        gPluginFactory->addRef();
        return gPluginFactory;
    }
    PFactoryInfo info("Korvane Test", "https://korvane.example/test", "test@korvane.example", 0);
    gPluginFactory = new CPluginFactory(info);
    PClassInfo2 processor(FUID(kCustomPaneChannelStripMonoComponentId), PClassInfo::kManyInstances,
                          "Audio Module Class", kChannelStripMonoName, 1, "Fx|Test", "Korvane Test", "1.0.0",
                          "QPX 3.1.0");
    gPluginFactory->registerClass(&processor, panestrip::Processor::createInstance);
    PClassInfo2 controller(panestrip::kControllerClass, PClassInfo::kManyInstances, "Component Controller Class",
                           "Strip Controller", 0, "Fx|Test", "Korvane Test", "1.0.0", "QPX 3.1.0");
    gPluginFactory->registerClass(&controller, panestrip::Controller::createInstance);
    return gPluginFactory;
}

// Returns the text of a static copy, so the pointer outlives the lock and is not disturbed by new
// events. The next call overwrites that copy, so a caller who wants to compare two logs must save
// the first one. C linkage and default visibility let the test look the function up by its plain
// name.
extern "C" __attribute__((visibility("default"))) const char* PaneStrip_log()
{
    static std::string copy;
    std::lock_guard<std::mutex> guard(panestrip::logLock);
    copy = panestrip::eventLog;
    return copy.c_str();
}

extern "C" __attribute__((visibility("default"))) void PaneStrip_clear()
{
    std::lock_guard<std::mutex> guard(panestrip::logLock);
    panestrip::eventLog.clear();
}
