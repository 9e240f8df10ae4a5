// The processor of the test module.
#pragma once

#include "TestGainState.h"

#include "sdk/component/audioeffect.h"

namespace testgain {

class TestGainProcessor : public Qpx::AudioEffect {
public:
    TestGainProcessor();
    ~TestGainProcessor() override;

    static FUnknown* createInstance(void*);

    ResultCode initialize(FUnknown* context) override;
    ResultCode terminate() override;
    // Connecting greets the controller with a text message.
    ResultCode connect(Qpx::IConnectionPoint* other) override;
    ResultCode receiveText(const char8* text) override;
    // Tells the controller "active" or "inactive".
    ResultCode setActive(bool state) override;
    ResultCode setProcessing(bool state) override;
    // Stereo in and out only.
    ResultCode setBusArrangements(Qpx::SpeakerArrangement* inputs, int32 numIns,
                                  Qpx::SpeakerArrangement* outputs, int32 numOuts) override;
    ResultCode process(Qpx::ProcessData& data) override;
    ResultCode setState(IBStream* state) override;
    ResultCode getState(IBStream* state) override;

private:
    // The change of one parameter point.
    void apply(Qpx::ParamID id, Qpx::ParamValue value);

    GainState state;
};

} // namespace testgain
