// One block of stereo silence through a processor, with parameter changes
// in and out (either may be null).
#pragma once

#include "sdk/component/interfaces/iaudioprocessor.h"

#include <vector>

namespace moduletest {

// Wraps zeroed buffers in one two-channel bus each way, makes a single process call and returns
// its result. The buffers last only for the call and the output audio is dropped; in and out stay
// the caller's to release.
inline Ostrel::ResultCode processStereoSilence(Ostrel::Qpx::IAudioProcessor* processor, Ostrel::int32 samples,
                                               Ostrel::int32 mode, Ostrel::Qpx::IParameterChanges* in,
                                               Ostrel::Qpx::IParameterChanges* out)
{
    using namespace Ostrel::Qpx;
    // The extra sample keeps the vectors from being empty, so a zero-sample block still has real
    // channel pointers.
    std::vector<float> l(size_t(samples) + 1), r(size_t(samples) + 1), ol(l.size()), orr(l.size());
    float* ins[2] = {l.data(), r.data()};
    float* outs[2] = {ol.data(), orr.data()};
    AudioBusBuffers inBus{2, 0, {ins}};
    AudioBusBuffers outBus{2, 0, {outs}};
    ProcessData data{};
    data.processMode = mode;
    data.symbolicSampleSize = kSample32;
    data.numSamples = samples;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &inBus;
    data.outputs = &outBus;
    data.inputParameterChanges = in;
    data.outputParameterChanges = out;
    return processor->process(data);
}

} // namespace moduletest
