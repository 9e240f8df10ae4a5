// The processor's state record and its bytes, read by the processor and the
// controller alike; and the module's event log.
#pragma once

#include "TestGain.h"

#include "sdk/base/streams/ibstream.h"

#include <string>

namespace testgain {

struct GainState {
    double gain = 1.0;
    int32 mode = kNormal;
    int32 bypass = 0;
};

// False (record untouched) for a short stream, a wrong tag or values out of range.
bool readGainState(IBStream* stream, GainState& state);
bool writeGainState(IBStream* stream, const GainState& state);

bool readInt32(IBStream* stream, int32& value);
bool writeInt32(IBStream* stream, int32 value);
bool readTag(IBStream* stream, const char* tag);
bool writeTag(IBStream* stream, const char* tag);

// One event a line, for the tests.
void logEvent(const std::string& event);

} // namespace testgain
