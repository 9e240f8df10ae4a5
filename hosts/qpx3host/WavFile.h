// WAVE files for the host tool and the effect tools, through libsndfile:
// read 16-, 24- and 32-bit integer and 32-bit float samples, write 32-bit
// float.
#pragma once

#include <string>
#include <vector>

namespace qpx3host {

struct WavAudio {
    double sampleRate = 44100.0;
    std::vector<std::vector<float>> channels;  // [channel][frame]
    size_t frames() const { return channels.empty() ? 0 : channels[0].size(); }
};

// The peak of a signal for a read-out. A NaN or an infinity anywhere is
// shown as such (a plain maximum would drop a NaN and read silence).
class PeakLevel {
public:
    void add(float v)
    {
        const double a = v < 0 ? -double(v) : double(v);
        nan = nan || v != v;
        peak = a > peak ? a : peak;
    }
    // "-6.02 dBFS"; "-inf dBFS" for digital silence, "+inf dBFS", "NaN".
    std::string text() const;

private:
    double peak = 0;
    bool nan = false;
};

// False with the reason in error for a file that is missing, damaged or of
// a sample format this reader does not take.
bool readWav(const std::string& path, WavAudio& audio, std::string& error);
// Written beside its place and moved there when complete.
bool writeWav(const std::string& path, const WavAudio& audio, std::string& error);

} // namespace qpx3host
