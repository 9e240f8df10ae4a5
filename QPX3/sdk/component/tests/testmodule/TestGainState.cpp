/*
 * Converts the gain state to and from its 20 bytes and collects the event log. The tag and integer
 * helpers build on readAll and writeAll, and the two GainState functions chain them in a fixed
 * field order that both must share. The log is one string behind a mutex, filled by logEvent and
 * read or cleared through the exported functions.
 */
#include "TestGainState.h"

#include <cstring>
#include <mutex>

namespace testgain {

namespace {

std::mutex logLock;
std::string eventLog;

// A null stream, a failed call and a short read all count as failure.
bool readAll(IBStream* stream, void* buffer, int32 size)
{
    int32 done = 0;
    return stream && stream->read(buffer, size, &done) == resultOk && done == size;
}

bool writeAll(IBStream* stream, const void* buffer, int32 size)
{
    int32 done = 0;
    return stream && stream->write(const_cast<void*>(buffer), size, &done) == resultOk && done == size;
}

} // namespace

bool readInt32(IBStream* stream, int32& value)
{
    uint8 b[4];
    if (!readAll(stream, b, 4))
        return false;
    // Each byte is widened to uint32 before shifting, so a high top byte cannot overflow a signed
    // int. The bytes 0, 1, 0, 0 give 256.
    value = int32(uint32(b[0]) | uint32(b[1]) << 8 | uint32(b[2]) << 16 | uint32(b[3]) << 24);
    return true;
}

bool writeInt32(IBStream* stream, int32 value)
{
    const uint32 v = uint32(value);
    const uint8 b[4] = {uint8(v), uint8(v >> 8), uint8(v >> 16), uint8(v >> 24)};
    return writeAll(stream, b, 4);
}

bool readTag(IBStream* stream, const char* tag)
{
    // The four characters have no terminator, hence memcmp with a fixed length.
    char read[4];
    return readAll(stream, read, 4) && std::memcmp(read, tag, 4) == 0;
}

bool writeTag(IBStream* stream, const char* tag)
{
    return writeAll(stream, tag, 4);
}

bool readGainState(IBStream* stream, GainState& state)
{
    int32 low, high, mode, bypass;
    if (!readTag(stream, kStateTag) || !readInt32(stream, low) || !readInt32(stream, high) ||
        !readInt32(stream, mode) || !readInt32(stream, bypass))
        return false;
    // The low half comes first: a gain of 1.0 is stored as 0 followed by 0x3FF00000.
    const uint64 bits = uint64(uint32(low)) | uint64(uint32(high)) << 32;
    double gain;
    std::memcpy(&gain, &bits, sizeof(gain));
    // The negated range test also rejects NaN, for which every comparison is false.
    if (!(gain >= 0.0 && gain <= 2.0) || mode < kNormal || mode > kMute || (bypass != 0 && bypass != 1))
        return false;
    state.gain = gain;
    state.mode = mode;
    state.bypass = bypass;
    return true;
}

bool writeGainState(IBStream* stream, const GainState& state)
{
    uint64 bits;
    std::memcpy(&bits, &state.gain, sizeof(bits));
    // The chain stops at the first failed write, and bytes already written stay in the stream.
    return writeTag(stream, kStateTag) && writeInt32(stream, int32(uint32(bits))) &&
           writeInt32(stream, int32(uint32(bits >> 32))) && writeInt32(stream, state.mode) &&
           writeInt32(stream, state.bypass);
}

void logEvent(const std::string& event)
{
    std::lock_guard<std::mutex> guard(logLock);
    eventLog += event;
    eventLog += '\n';
}

} // namespace testgain

// Returns the full length of the log without the terminator, even if the text was cut. With 10
// bytes logged and a size of 5, it copies 4 bytes plus the terminator and returns 10. A null
// buffer just asks for the length.
extern "C" __attribute__((visibility("default"))) int QpxGainTest_log(char* out, int size)
{
    std::lock_guard<std::mutex> guard(testgain::logLock);
    const int length = int(testgain::eventLog.size());
    if (out && size > 0) {
        const int n = length < size - 1 ? length : size - 1;
        std::memcpy(out, testgain::eventLog.data(), size_t(n));
        out[n] = 0;
    }
    return length;
}

extern "C" __attribute__((visibility("default"))) void QpxGainTest_clearLog()
{
    std::lock_guard<std::mutex> guard(testgain::logLock);
    testgain::eventLog.clear();
}
