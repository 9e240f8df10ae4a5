/*
 * Moves audio between WAVE files and memory through libsndfile, and turns a measured peak into
 * read-out text. In memory each channel is its own vector, while the library reads and writes
 * interleaved frames, so both directions pass through a buffer of at most 65536 frames. The reader
 * checks container and sample format before it sizes anything, and a file that ends early yields
 * the frames it had. The writer fills a ".part" file and renames it over the target after a clean
 * close; a failed write removes the partial file. Both return false with the reason in error.
 */
#include "WavFile.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace qpx3host {

std::string PeakLevel::text() const
{
    // NaN is tested first because add() never lets a NaN raise the peak, so the number alone would
    // look like an ordinary level or silence.
    if (nan)
        return "NaN";
    if (peak == 0)
        return "-inf dBFS";
    if (std::isinf(peak))
        return "+inf dBFS";
    char text[32];
    // Full scale is 1.0, so a peak of 0.5 gives 20 * log10(0.5), printed as "-6.02 dBFS".
    std::snprintf(text, sizeof text, "%.2f dBFS", 20.0 * std::log10(peak));
    return text;
}

bool readWav(const std::string& path, WavAudio& audio, std::string& error)
{
    SF_INFO info{};
    // Cleared so that an old errno is not reported when the library refuses a file without any
    // system call failing.
    errno = 0;
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        // libsndfile says "System error" for a missing file; errno is more precise.
        error = "cannot read " + path + ": " + (errno ? std::strerror(errno) : sf_strerror(nullptr));
        return false;
    }
    const int container = info.format & SF_FORMAT_TYPEMASK;
    const int sample = info.format & SF_FORMAT_SUBMASK;
    const bool wave = container == SF_FORMAT_WAV || container == SF_FORMAT_WAVEX || container == SF_FORMAT_RF64;
    const bool known = sample == SF_FORMAT_PCM_16 || sample == SF_FORMAT_PCM_24 || sample == SF_FORMAT_PCM_32 ||
                       sample == SF_FORMAT_FLOAT;
    if (!wave || !known || info.channels <= 0 || info.samplerate <= 0) {
        sf_close(file);
        error = path + ": no audio in a sample format this host reads (WAVE, 16-, 24-, 32-bit integer, 32-bit float)";
        return false;
    }
    const size_t channels = size_t(info.channels);
    // A negative count is clamped before the cast, which would otherwise turn it into an enormous
    // size.
    const size_t frames = size_t(std::max<sf_count_t>(0, info.frames));
    audio.sampleRate = info.samplerate;
    // Each channel sized once: no prototype to copy, every page touched once.
    audio.channels.assign(channels, {});
    for (auto& c : audio.channels)
        c.resize(frames);
    // In slices, so a long file needs no second copy of itself.
    const size_t slice = 65536;
    std::vector<float> interleaved(slice * channels);
    size_t done = 0;
    while (done < frames) {
        const sf_count_t got = sf_readf_float(file, interleaved.data(), sf_count_t(std::min(slice, frames - done)));
        if (got <= 0)
            break; // a cut file keeps what it has
        // Samples lie frame by frame: with two channels, frame 3 of channel 1 is at index 7.
        for (size_t f = 0; f < size_t(got); ++f)
            for (size_t c = 0; c < channels; ++c)
                audio.channels[c][done + f] = interleaved[f * channels + c];
        done += size_t(got);
    }
    sf_close(file);
    if (done < frames)
        for (auto& c : audio.channels)
            c.resize(done);
    return true;
}

bool writeWav(const std::string& path, const WavAudio& audio, std::string& error)
{
    const size_t channels = audio.channels.size();
    const size_t frames = audio.frames();
    // The negated range also rejects a NaN rate. The size test keeps the 4-byte samples within a
    // 32-bit length: stereo may have 536870910 frames. Zero frames pass.
    if (channels == 0 || channels > 256 || !(audio.sampleRate >= 1 && audio.sampleRate < 4.0e9) ||
        uint64_t(frames) * channels * 4 > 0xFFFFFFF0u) {
        error = "nothing to write to " + path;
        return false;
    }
    const std::string partial = path + ".part";
    SF_INFO info{};
    info.samplerate = int(audio.sampleRate);
    info.channels = int(channels);
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    errno = 0;
    SNDFILE* file = sf_open(partial.c_str(), SFM_WRITE, &info);
    if (!file) {
        error = "cannot write " + path + ": " + (errno ? std::strerror(errno) : sf_strerror(nullptr));
        ::unlink(partial.c_str());
        return false;
    }
    // The samples as they are: no peak chunk, no clipping of floats.
    sf_command(file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    const size_t slice = 65536;
    std::vector<float> interleaved(slice * channels);
    bool ok = true;
    for (size_t done = 0; done < frames && ok;) {
        const size_t n = std::min(slice, frames - done);
        // The first channel sets the length; a shorter one is padded with silence, a longer one
        // cut.
        for (size_t f = 0; f < n; ++f)
            for (size_t c = 0; c < channels; ++c)
                interleaved[f * channels + c] =
                    done + f < audio.channels[c].size() ? audio.channels[c][done + f] : 0.f;
        ok = sf_writef_float(file, interleaved.data(), sf_count_t(n)) == sf_count_t(n);
        done += n;
    }
    if (!ok)
        error = "cannot write " + path + ": " + sf_strerror(file);
    // Closing can still fail while finishing the file. It runs even after a failed write, whose
    // message is then kept.
    if (sf_close(file) != 0 && ok) {
        ok = false;
        error = "cannot write " + path + ": " + std::strerror(errno);
    }
    if (ok && std::rename(partial.c_str(), path.c_str()) != 0) {
        ok = false;
        error = "cannot write " + path + ": " + std::strerror(errno);
    }
    if (!ok)
        ::unlink(partial.c_str());
    return ok;
}

} // namespace qpx3host
