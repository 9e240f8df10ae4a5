/*
 * Applies a gain, an inversion or a mute to stereo audio and reports the peak of each block.
 * process gathers the parameter points of a block, hands them to apply at their sample offsets and
 * computes the output from the resulting state. That same state is what setState replaces and
 * getState writes. Text messages tell the connected controller about connection and activation.
 */
#include "TestGainProcessor.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace testgain {

TestGainProcessor::TestGainProcessor()
{
    // This must be the id under which the module's factory registers TestGainController, or the
    // host cannot pair the two.
    setControllerClass(kControllerClass);
    logEvent("processor created");
}

TestGainProcessor::~TestGainProcessor()
{
    logEvent("processor destroyed");
}

FUnknown* TestGainProcessor::createInstance(void*)
{
    return static_cast<Qpx::IAudioProcessor*>(new TestGainProcessor);
}

ResultCode TestGainProcessor::initialize(FUnknown* context)
{
    ResultCode result = AudioEffect::initialize(context);
    if (result != resultOk)
        return result;
    addAudioInput(reinterpret_cast<const char16*>(u"Stereo In"), Qpx::SpeakerArr::kStereo);
    addAudioOutput(reinterpret_cast<const char16*>(u"Stereo Out"), Qpx::SpeakerArr::kStereo);
    addEventInput(reinterpret_cast<const char16*>(u"Midi In"), 1);
    logEvent("processor initialized");
    return resultOk;
}

ResultCode TestGainProcessor::terminate()
{
    logEvent("processor terminated");
    return AudioEffect::terminate();
}

ResultCode TestGainProcessor::connect(Qpx::IConnectionPoint* other)
{
    ResultCode result = AudioEffect::connect(other);
    // The greeting waits for the base class to accept the connection, since it travels over that
    // connection.
    if (result == resultOk)
        sendTextMessage("hello from the processor");
    return result;
}

ResultCode TestGainProcessor::receiveText(const char8* text)
{
    logEvent(std::string("processor got: ") + text);
    return resultOk;
}

ResultCode TestGainProcessor::setActive(bool active)
{
    sendTextMessage(active ? "active" : "inactive");
    return AudioEffect::setActive(active);
}

ResultCode TestGainProcessor::setProcessing(bool)
{
    return resultOk;
}

ResultCode TestGainProcessor::setBusArrangements(Qpx::SpeakerArrangement* inputs, int32 numIns,
                                                 Qpx::SpeakerArrangement* outputs, int32 numOuts)
{
    // The counts and pointers are checked before the first elements are read, so a null array is
    // refused rather than dereferenced.
    if (numIns != 1 || numOuts != 1 || !inputs || !outputs || inputs[0] != Qpx::SpeakerArr::kStereo ||
        outputs[0] != Qpx::SpeakerArr::kStereo)
        return resultFalse;
    return AudioEffect::setBusArrangements(inputs, numIns, outputs, numOuts);
}

void TestGainProcessor::apply(Qpx::ParamID id, Qpx::ParamValue value)
{
    switch (id) {
    case kGainId: state.gain = 2.0 * std::min(1.0, std::max(0.0, value)); break;
    // Three equal steps: 0.5 * 3 = 1.5 floors to 1 (kInvert). A value of 1.0 would give 3, so the
    // result is capped at 2 (kMute).
    case kModeId: state.mode = int32(std::min(2.0, std::floor(std::max(0.0, value) * 3.0))); break;
    // Exactly 0.5 leaves the bypass off.
    case kBypassId: state.bypass = value > 0.5 ? 1 : 0; break;
    default: break;
    }
}

ResultCode TestGainProcessor::process(Qpx::ProcessData& data)
{
    // The points of every queue, in sample order, applied from their offset on.
    struct Point {
        int32 offset;
        Qpx::ParamID id;
        Qpx::ParamValue value;
    };
    std::vector<Point> points;
    if (Qpx::IParameterChanges* changes = data.inputParameterChanges) {
        for (int32 q = 0; q < changes->getParameterCount(); ++q) {
            Qpx::IParamValueQueue* queue = changes->getParameterData(q);
            if (!queue)
                continue;
            for (int32 i = 0; i < queue->getPointCount(); ++i) {
                Point p{0, queue->getParameterId(), 0};
                if (queue->getPoint(i, p.offset, p.value) == resultOk)
                    points.push_back(p);
            }
        }
    }
    // The queues arrive one parameter after another, so their points are merged by offset here.
    // The stable sort keeps points of equal offset in the order they were collected, and the last
    // one for a parameter wins.
    std::stable_sort(points.begin(), points.end(), [](const Point& a, const Point& b) { return a.offset < b.offset; });

    const bool audio = data.numInputs > 0 && data.numOutputs > 0 && data.inputs && data.outputs &&
                       data.symbolicSampleSize == Qpx::kSample32;
    // Without usable 32-bit buffers there are zero channels, but the loop below still runs and
    // applies the points.
    const int32 channels = audio ? std::min(data.inputs[0].numChannels, data.outputs[0].numChannels) : 0;
    float peak = 0.f;
    size_t next = 0;
    for (int32 s = 0; s < data.numSamples; ++s) {
        // Points due at or before sample s take effect before it is computed: one at offset 64
        // leaves samples 0..63 on the old value.
        while (next < points.size() && points[next].offset <= s) {
            apply(points[next].id, points[next].value);
            ++next;
        }
        // Bypass is tested first, so it passes the input unchanged even when the mode is kMute.
        // Otherwise a gain of 1.5 with kInvert gives -1.5.
        const float factor = state.bypass ? 1.f
                             : state.mode == kMute ? 0.f
                             : float(state.mode == kInvert ? -state.gain : state.gain);
        for (int32 c = 0; c < channels; ++c) {
            const float v = data.inputs[0].channelBuffers32[c][s] * factor;
            data.outputs[0].channelBuffers32[c][s] = v;
            peak = std::max(peak, std::fabs(v));
        }
    }
    // Points at or beyond the block's end still reach the state, as do all points of a block with
    // zero samples.
    for (; next < points.size(); ++next)
        apply(points[next].id, points[next].value);

    if (data.outputParameterChanges) {
        int32 index;
        if (Qpx::IParamValueQueue* queue = data.outputParameterChanges->addParameterData(kPeakId, index))
            queue->addPoint(0, std::min(1.f, peak), index);
    }
    return resultOk;
}

ResultCode TestGainProcessor::setState(IBStream* stream)
{
    GainState loaded;
    if (!readGainState(stream, loaded))
        return resultFalse;
    // A rejected stream returns before this assignment, so the current state stays in force.
    state = loaded;
    return resultOk;
}

ResultCode TestGainProcessor::getState(IBStream* stream)
{
    return writeGainState(stream, state) ? resultOk : resultFalse;
}

} // namespace testgain
