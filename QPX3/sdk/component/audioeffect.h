// The processor base of the effect modules: Component plus the audio
// processing interface, with the stored process setup and the default
// answers of processing. Modules override setProcessing and process.
#pragma once

#include "sdk/component/component.h"
#include "sdk/component/interfaces/iaudioprocessor.h"

namespace Ostrel {
namespace Qpx {

class AudioEffect : public Component, public IAudioProcessor {
public:
    AudioEffect();

    // New buses go to the end of their list, which keeps the only lasting
    // reference; the answer is borrowed.
    AudioBus* addAudioInput(const char16* name, SpeakerArrangement arr, int32 busType = kMain,
                            int32 flags = kDefaultActive);
    AudioBus* addAudioOutput(const char16* name, SpeakerArrangement arr, int32 busType = kMain,
                             int32 flags = kDefaultActive);
    EventBus* addEventInput(const char16* name, int32 channels = 16, int32 busType = kMain,
                            int32 flags = kDefaultActive);
    EventBus* addEventOutput(const char16* name, int32 channels = 16, int32 busType = kMain,
                             int32 flags = kDefaultActive);
    // The bus at index when it is of that kind, else null.
    AudioBus* getAudioInput(int32 index);
    AudioBus* getAudioOutput(int32 index);
    EventBus* getEventInput(int32 index);
    EventBus* getEventOutput(int32 index);

    // Gives the audio buses the arrangements in order (surplus entries are
    // ignored, buses beyond the arrays keep theirs); always resultOk.
    ResultCode setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                  int32 numOuts) override;
    ResultCode getBusArrangement(int32 dir, int32 index, SpeakerArrangement& arr) override;
    // 32-bit samples only.
    ResultCode canProcessSampleSize(int32 symbolicSampleSize) override;
    uint32 getLatencySamples() override;
    // Stores the setup; a setup for samples other than 32-bit is refused and
    // the previous one kept.
    ResultCode setupProcessing(ProcessSetup& setup) override;
    ResultCode setProcessing(bool state) override;
    ResultCode process(ProcessData& data) override;
    uint32 getTailSamples() override;

    const ProcessSetup& getProcessSetup() const { return processSetup; }

    ResultCode queryInterface(const TUID _iid, void** obj) override;
    QPX_FOBJECT_REFCOUNT
    QPX_OBJECT_TYPE(AudioEffect, Component, "AudioEffect")

protected:
    ProcessSetup processSetup;
};

} // namespace Qpx
} // namespace Ostrel
