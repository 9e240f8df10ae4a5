// The audio processing interface of a processor component, and the records
// the host hands to it.
#pragma once

#include "sdk/base/qpx/icomponent.h"
#include "sdk/component/interfaces/ievents.h"
#include "sdk/component/interfaces/iparameterchanges.h"
#include "sdk/component/interfaces/iprocesscontext.h"

namespace Ostrel {
namespace Qpx {

enum SymbolicSampleSizes : int32 { kSample32 = 0, kSample64 = 1 };
enum ProcessModes : int32 { kRealtime = 0, kPrefetch = 1, kOffline = 2 };

namespace SpeakerArr {
// Arrangements are bit masks with one bit per speaker, so the number of set bits gives the channel
// count: 0x3 has two, 0x80000 has one.
const SpeakerArrangement kEmpty = 0;
const SpeakerArrangement kMono = 0x80000;  // the centre speaker
const SpeakerArrangement kStereo = 0x3;    // left and right
} // namespace SpeakerArr

enum BusTypes : int32 { kMain = 0, kAux = 1 };
enum BusFlags : uint32 { kDefaultActive = 1 };

// processMode takes a ProcessModes value and symbolicSampleSize a SymbolicSampleSizes value; both
// are plain int32 here, so the compiler does not check them.
struct ProcessSetup {
    int32 processMode;
    int32 symbolicSampleSize;
    int32 maxSamplesPerBlock;
    double sampleRate;
};

// The channels of one bus. Both union members share the same storage, so the sample size in force
// decides which one may be read: float tables for kSample32, double tables for kSample64.
struct AudioBusBuffers {
    int32 numChannels;
    // With two channels, 0x3 marks both as silent and 0x2 only the second.
    uint64 silenceFlags;  // bit n: channel n is silent
    union {
        float** channelBuffers32;
        double** channelBuffers64;
    };
};

// What process receives for one block. inputs and outputs are arrays of numInputs and numOutputs
// bus records, and each record carries its own channel count.
struct ProcessData {
    int32 processMode;
    int32 symbolicSampleSize;
    int32 numSamples;
    int32 numInputs;   // audio input buses
    int32 numOutputs;  // audio output buses
    AudioBusBuffers* inputs;
    AudioBusBuffers* outputs;
    IParameterChanges* inputParameterChanges;
    IParameterChanges* outputParameterChanges;
    IEventList* inputEvents;
    IEventList* outputEvents;
    ProcessContext* processContext;
};

class IAudioProcessor : public FUnknown {
public:
    // The two arrays hold one arrangement per bus, numIns and numOuts entries long.
    virtual ResultCode setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                          int32 numOuts) = 0;
    virtual ResultCode getBusArrangement(int32 dir, int32 index, SpeakerArrangement& arr) = 0;
    virtual ResultCode canProcessSampleSize(int32 symbolicSampleSize) = 0;
    virtual uint32 getLatencySamples() = 0;
    virtual ResultCode setupProcessing(ProcessSetup& setup) = 0;
    virtual ResultCode setProcessing(bool state) = 0;
    virtual ResultCode process(ProcessData& data) = 0;
    virtual uint32 getTailSamples() = 0;

    QPX_INTERFACE_IID(IAudioProcessor)
};

} // namespace Qpx
} // namespace Ostrel
