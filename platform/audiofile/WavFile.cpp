#include "WavFile.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace audiofile {

std::string PeakLevel::text() const
{
    if (nan)
        return "NaN";
    if (peak == 0)
        return "-inf dBFS";
    if (std::isinf(peak))
        return "+inf dBFS";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f dBFS", 20.0 * std::log10(peak));
    return text;
}

void PeakLevel::add(const float* v, long n)
{
    // Magnitudes as bit patterns order as the numbers do, and every NaN lies
    // above infinity's: one integer maximum finds both.
    uint32_t top = 0;
    for (long i = 0; i < n; ++i) {
        uint32_t bits;
        std::memcpy(&bits, &v[i], sizeof bits);
        bits &= 0x7FFFFFFFu;
        top = bits > top ? bits : top;
    }
    if (top > 0x7F800000u) {
        nan = true;
        return;
    }
    float magnitude;
    std::memcpy(&magnitude, &top, sizeof magnitude);
    peak = double(magnitude) > peak ? double(magnitude) : peak;
}

namespace {

std::string systemError(const std::string& what, const std::string& path)
{
    // libsndfile says "System error" for a missing file; errno is more precise.
    return what + " " + path + ": " + (errno ? std::strerror(errno) : sf_strerror(nullptr));
}

}  // namespace

WavReader::~WavReader()
{
    if (file)
        sf_close(file);
    if (fd >= 0)
        ::close(fd);
}

bool WavReader::open(const std::string& path, std::string& error)
{
    // Only a regular file, opened without waiting (a FIFO has no writer).
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = systemError("cannot read", path);
        return false;
    }
    struct stat st {};
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        error = S_ISREG(st.st_mode) ? systemError("cannot read", path) : "cannot read " + path + ": not a regular file";
        ::close(fd);
        fd = -1;
        return false;
    }
    SF_INFO info{};
    file = sf_open_fd(fd, SFM_READ, &info, SF_FALSE);
    // A header read the system refused leaves libsndfile's guess: no file.
    if (file && sf_error(file) != SF_ERR_NO_ERROR) {
        error = "cannot read " + path + ": " + sf_strerror(file);
        sf_close(file);
        file = nullptr;
        ::close(fd);
        fd = -1;
        return false;
    }
    if (!file) {
        // The file is there and readable: what libsndfile refused is its content.
        error = "cannot read " + path + ": not a WAVE file (" + sf_strerror(nullptr) + ")";
        ::close(fd);
        fd = -1;
        return false;
    }
    const int container = info.format & SF_FORMAT_TYPEMASK;
    const int sample = info.format & SF_FORMAT_SUBMASK;
    const bool wave = container == SF_FORMAT_WAV || container == SF_FORMAT_WAVEX || container == SF_FORMAT_RF64;
    const bool known = sample == SF_FORMAT_PCM_16 || sample == SF_FORMAT_PCM_24 || sample == SF_FORMAT_PCM_32 ||
                       sample == SF_FORMAT_FLOAT;
    if (!wave || !known || info.channels <= 0 || info.samplerate <= 0) {
        sf_close(file);
        file = nullptr;
        error = path + ": no audio in a sample format this host reads (WAVE, 16-, 24-, 32-bit integer, 32-bit float)";
        return false;
    }
    rate = info.samplerate;
    channelCount = info.channels;
    this->path = path;
    frameCount = long(std::max<sf_count_t>(0, info.frames));
    return true;
}

long WavReader::read(float* interleaved, long n)
{
    if (!file || n <= 0)
        return 0;
    const sf_count_t got = sf_readf_float(file, interleaved, sf_count_t(n));
    if (got < n && sf_error(file) != SF_ERR_NO_ERROR) {
        failed = "cannot read " + path + ": " + sf_strerror(file);
        return 0;
    }
    return got > 0 ? long(got) : 0;
}

WavWriter::~WavWriter()
{
    if (file)
        sf_close(file);
}

bool WavWriter::fail(const std::string& why, std::string& error)
{
    error = "cannot write " + target + ": " + why;
    if (file) {
        sf_close(file);
        file = nullptr;
    }
    partial.abandon();
    return false;
}

bool WavWriter::open(const std::string& path, double sampleRate, int channels, std::string& error)
{
    target = path;
    channelCount = channels;
    if (channels <= 0 || channels > 256 || !(sampleRate >= 1 && sampleRate < 4.0e9)) {
        error = "nothing to write to " + path;
        return false;
    }
    if (!partial.open(path, error))
        return false;
    SF_INFO info{};
    info.samplerate = int(sampleRate);
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    errno = 0;
    file = sf_open_fd(partial.fd(), SFM_WRITE, &info, SF_FALSE);
    if (!file)
        return fail(errno ? std::strerror(errno) : sf_strerror(nullptr), error);
    // The samples as they are: no peak chunk, no clipping of floats.
    sf_command(file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    // The header is written on opening and keeps its size; a header the
    // system did not take would leave the samples in its place.
    const off_t header = ::lseek(partial.fd(), 0, SEEK_CUR);
    if (sf_error(file) != SF_ERR_NO_ERROR || header <= 0)
        return fail(sf_error(file) != SF_ERR_NO_ERROR ? sf_strerror(file) : "the header was not written", error);
    bytes = dataStart = uint64_t(header);
    if (bytes > limit)
        return fail("more than a WAVE file holds (4 GiB)", error);
    return true;
}

bool WavWriter::write(const float* interleaved, long n, std::string& error)
{
    if (!file)
        return fail("not open", error);
    if (n < 0)
        return fail("a negative number of frames", error);
    bytes += uint64_t(n) * uint64_t(channelCount) * 4u;
    if (bytes > limit)
        return fail("more than a WAVE file holds (4 GiB)", error);
    if (sf_writef_float(file, interleaved, sf_count_t(n)) != sf_count_t(n) || sf_error(file) != SF_ERR_NO_ERROR)
        return fail(sf_error(file) != SF_ERR_NO_ERROR ? sf_strerror(file) : "a write took only part of the samples",
                    error);
    return true;
}

namespace {

uint32_t le32(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// The file is `bytes` long, its RIFF size says so, and the data chunk that
// ends the header holds every sample after it.
bool sizesWritten(int fd, uint64_t bytes, uint64_t dataStart)
{
    struct stat st;
    unsigned char riff[12], data[8];
    if (dataStart < 20 || ::fstat(fd, &st) != 0 || uint64_t(st.st_size) != bytes ||
        ::pread(fd, riff, sizeof riff, 0) != ssize_t(sizeof riff) ||
        ::pread(fd, data, sizeof data, off_t(dataStart - 8)) != ssize_t(sizeof data))
        return false;
    return std::memcmp(riff, "RIFF", 4) == 0 && le32(riff + 4) == bytes - 8 && std::memcmp(riff + 8, "WAVE", 4) == 0 &&
           std::memcmp(data, "data", 4) == 0 && le32(data + 4) == bytes - dataStart;
}

}  // namespace

bool WavWriter::finish(std::string& error)
{
    if (!file)
        return fail("not open", error);
    // The final sizes go into the header now, where a failure is seen (the
    // close writes them again and says nothing).
    sf_command(file, SFC_UPDATE_HEADER_NOW, nullptr, 0);
    if (sf_error(file) != SF_ERR_NO_ERROR)
        return fail(sf_strerror(file), error);
    SNDFILE* closing = file;
    file = nullptr;
    if (sf_close(closing) != 0)
        return fail(sf_strerror(nullptr), error);
    // The library takes a write that wrote nothing for a done one: the
    // file is read back where a reader takes its sizes from.
    if (!sizesWritten(partial.fd(), bytes, dataStart))
        return fail("the header's sizes were not written", error);
    std::string why;
    if (!partial.commit(why)) {
        error = why;
        return false;
    }
    return true;
}

bool readWav(const std::string& path, WavAudio& audio, std::string& error)
{
    WavReader in;
    if (!in.open(path, error))
        return false;
    const size_t channels = size_t(in.channels());
    const size_t frames = size_t(in.frames());
    audio.sampleRate = in.sampleRate();
    // Each channel sized once: no prototype to copy, every page touched once.
    audio.channels.assign(channels, {});
    for (auto& c : audio.channels)
        c.resize(frames);
    // In slices, so a long file needs no second copy of itself.
    const size_t slice = 65536;
    std::vector<float> interleaved(slice * channels);
    size_t done = 0;
    while (done < frames) {
        const long got = in.read(interleaved.data(), long(std::min(slice, frames - done)));
        if (!in.failure().empty()) {
            error = in.failure();
            return false;
        }
        if (got <= 0)
            break; // a cut file keeps what it has
        for (size_t f = 0; f < size_t(got); ++f)
            for (size_t c = 0; c < channels; ++c)
                audio.channels[c][done + f] = interleaved[f * channels + c];
        done += size_t(got);
    }
    if (done < frames)
        for (auto& c : audio.channels)
            c.resize(done);
    return true;
}

bool writeWav(const std::string& path, const WavAudio& audio, std::string& error)
{
    const size_t channels = audio.channels.size();
    const size_t frames = audio.frames();
    if (channels == 0) {
        error = "nothing to write to " + path;
        return false;
    }
    WavWriter out;
    if (!out.open(path, audio.sampleRate, int(channels), error))
        return false;
    if (!out.fits(frames)) {
        error = "cannot write " + path + ": more than a WAVE file holds (4 GiB)";
        return false;
    }
    const size_t slice = 65536;
    std::vector<float> interleaved(slice * channels);
    for (size_t done = 0; done < frames;) {
        const size_t n = std::min(slice, frames - done);
        for (size_t f = 0; f < n; ++f)
            for (size_t c = 0; c < channels; ++c)
                interleaved[f * channels + c] =
                    done + f < audio.channels[c].size() ? audio.channels[c][done + f] : 0.f;
        if (!out.write(interleaved.data(), long(n), error))
            return false;
        done += n;
    }
    return out.finish(error);
}

} // namespace audiofile
