#include "WavFile.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>

#include <unistd.h>

namespace qpx3host {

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

namespace {

const uint16_t kFormatPCM = 1;
const uint16_t kFormatFloat = 3;
const uint16_t kFormatExtensible = 0xFFFE;

uint32_t le32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t le16(const unsigned char* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

void put32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(char((v >> (8 * i)) & 0xFF));
}

void put16(std::string& out, uint16_t v)
{
    out.push_back(char(v & 0xFF));
    out.push_back(char(v >> 8));
}

float sampleAt(const unsigned char* p, uint16_t format, uint16_t bits)
{
    if (format == kFormatFloat) {
        uint32_t raw = le32(p);
        float f;
        std::memcpy(&f, &raw, sizeof(f));
        return f;
    }
    switch (bits) {
    case 16: return float(int16_t(le16(p))) / 32768.f;
    case 24: {
        const int32_t v = int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
        return float(v) / 8388608.f;
    }
    default: return float(double(int32_t(le32(p))) / 2147483648.0);
    }
}

} // namespace

bool readWav(const std::string& path, WavAudio& audio, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
        error = path + " is not a WAVE file";
        return false;
    }
    uint16_t format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    const unsigned char* samples = nullptr;
    size_t sampleBytes = 0;
    for (size_t pos = 12; pos + 8 <= bytes.size();) {
        const uint32_t size = le32(data + pos + 4);
        const size_t body = pos + 8;
        const size_t available = bytes.size() - body;
        const size_t length = size < available ? size : available;  // a cut file keeps what it has
        if (std::memcmp(data + pos, "fmt ", 4) == 0 && length >= 16) {
            format = le16(data + body);
            channels = le16(data + body + 2);
            rate = le32(data + body + 4);
            bits = le16(data + body + 14);
            if (format == kFormatExtensible && length >= 26)
                format = le16(data + body + 24);
        } else if (std::memcmp(data + pos, "data", 4) == 0) {
            samples = data + body;
            sampleBytes = length;
        }
        pos = body + length + (length & 1);
    }
    const bool known = (format == kFormatPCM && (bits == 16 || bits == 24 || bits == 32)) ||
                       (format == kFormatFloat && bits == 32);
    if (!samples || channels == 0 || rate == 0 || !known) {
        error = path + ": no audio in a sample format this host reads (16-, 24-, 32-bit integer, 32-bit float)";
        return false;
    }
    const size_t frameBytes = size_t(channels) * (bits / 8);
    const size_t frames = sampleBytes / frameBytes;
    audio.sampleRate = rate;
    audio.channels.assign(channels, std::vector<float>(frames));
    for (size_t f = 0; f < frames; ++f)
        for (size_t c = 0; c < channels; ++c) {
            const unsigned char* p = samples + f * frameBytes + c * (bits / 8);
            audio.channels[c][f] = sampleAt(p, format, bits);
        }
    return true;
}

bool writeWav(const std::string& path, const WavAudio& audio, std::string& error)
{
    const uint16_t channels = uint16_t(audio.channels.size());
    const size_t frames = audio.frames();
    const uint64_t dataBytes = uint64_t(frames) * channels * 4;
    if (channels == 0 || dataBytes > 0xFFFFFFF0u) {
        error = "nothing to write to " + path;
        return false;
    }
    std::string out;
    out.reserve(size_t(44 + dataBytes));
    out += "RIFF";
    put32(out, uint32_t(36 + dataBytes));
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, kFormatFloat);
    put16(out, channels);
    put32(out, uint32_t(audio.sampleRate));
    put32(out, uint32_t(audio.sampleRate) * channels * 4);
    put16(out, uint16_t(channels * 4));
    put16(out, 32);
    out += "data";
    put32(out, uint32_t(dataBytes));
    for (size_t f = 0; f < frames; ++f)
        for (size_t c = 0; c < channels; ++c) {
            const float v = f < audio.channels[c].size() ? audio.channels[c][f] : 0.f;
            uint32_t raw;
            std::memcpy(&raw, &v, sizeof(raw));
            put32(out, raw);
        }
    const std::string partial = path + ".part";
    {
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        file.write(out.data(), std::streamsize(out.size()));
        file.close();
        if (!file) {
            error = "cannot write " + path + ": " + std::strerror(errno);
            ::unlink(partial.c_str());
            return false;
        }
    }
    if (std::rename(partial.c_str(), path.c_str()) != 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        ::unlink(partial.c_str());
        return false;
    }
    return true;
}

} // namespace qpx3host
