// WAVE files for the host tool and the effect tools, through libsndfile:
// read 16-, 24- and 32-bit integer and 32-bit float samples, write 32-bit
// float.
#pragma once

#include "SafeFile.h"

#include <cstdint>
#include <string>
#include <vector>

struct sf_private_tag;  // libsndfile's file

namespace audiofile {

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
    // add of n samples, without a branch per sample.
    void add(const float* v, long n);
    // "-6.02 dBFS"; "-inf dBFS" for digital silence, "+inf dBFS", "NaN".
    std::string text() const;

private:
    double peak = 0;
    bool nan = false;
};

// A WAVE file read slice by slice: interleaved frames, as many as the file
// holds (a cut file gives what it has). A read the system refused is no end:
// read gives 0 and failure() says why.
class WavReader {
public:
    WavReader() = default;
    ~WavReader();
    // False with the reason in error, as readWav.
    bool open(const std::string& path, std::string& error);
    double sampleRate() const { return rate; }
    int channels() const { return channelCount; }
    // Frames the header announces.
    long frames() const { return frameCount; }
    // Up to n frames into interleaved (n * channels() floats); 0 at the end
    // or on a failed read.
    long read(float* interleaved, long n);
    // Why the last read failed ("cannot read PATH: ..."); empty at a true end.
    const std::string& failure() const { return failed; }

private:
    WavReader(const WavReader&) = delete;
    WavReader& operator=(const WavReader&) = delete;
    ::sf_private_tag* file = nullptr;
    int fd = -1;  // the file's, given to libsndfile without its closing it
    double rate = 0;
    int channelCount = 0;
    long frameCount = 0;
    std::string path, failed;
};

// A 32-bit float WAVE file written slice by slice beside its place and
// moved there by finish; left unfinished (an error, or destroyed first) it
// leaves nothing behind. A write that would take the file past fileLimit
// bytes, header included, fails (a WAVE file's sizes are 32 bits; tests give
// a small limit).
class WavWriter {
public:
    static constexpr uint64_t kFileLimit = 0xFFFFFFFFull;
    explicit WavWriter(uint64_t fileLimit = kFileLimit) : limit(fileLimit) {}
    ~WavWriter();
    bool open(const std::string& path, double sampleRate, int channels, std::string& error);
    // Whether n frames more fit under the limit.
    bool fits(uint64_t n) const { return bytes + n * uint64_t(channelCount) * 4u <= limit; }
    // n interleaved frames.
    bool write(const float* interleaved, long n, std::string& error);
    bool finish(std::string& error);

private:
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;
    bool fail(const std::string& why, std::string& error);
    ::sf_private_tag* file = nullptr;
    safefile::AtomicFile partial;
    std::string target;
    int channelCount = 0;
    uint64_t limit;
    uint64_t bytes = 0;  // header and samples so far
    uint64_t dataStart = 0;  // the header's size: where the samples begin
};

// False with the reason in error for a file that is missing, damaged or of
// a sample format this reader does not take.
bool readWav(const std::string& path, WavAudio& audio, std::string& error);
// Written beside its place and moved there when complete.
bool writeWav(const std::string& path, const WavAudio& audio, std::string& error);

} // namespace audiofile
