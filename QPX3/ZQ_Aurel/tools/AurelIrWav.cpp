// Writes the impulse response of each reverb type at its build's first
// program ("Large Hall", "Warm Room", "Plate1") as a stereo 32-bit float
// WAV file, peak-normalised to -1 dBFS, so a person can listen to them.
//   aurel_ir_wav <folder> [sample rate] [seconds]
#include "AurelParams.h"
#include "CSReverb.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void put16(FILE* f, uint16_t v)
{
    const unsigned char b[2] = {uint8_t(v), uint8_t(v >> 8)};
    std::fwrite(b, 1, 2, f);
}

void put32(FILE* f, uint32_t v)
{
    const unsigned char b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    std::fwrite(b, 1, 4, f);
}

bool writeWav(const std::string& path, const std::vector<float>& stereo, uint32_t fs)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const uint32_t bytes = uint32_t(stereo.size() * 4);
    // Float data: an 18-byte format chunk and a fact chunk.
    std::fwrite("RIFF", 1, 4, f);
    put32(f, 4 + 26 + 12 + 8 + bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    put32(f, 18);
    put16(f, 3); // IEEE float
    put16(f, 2);
    put32(f, fs);
    put32(f, fs * 8);
    put16(f, 8);
    put16(f, 32);
    put16(f, 0);
    std::fwrite("fact", 1, 4, f);
    put32(f, 4);
    put32(f, uint32_t(stereo.size() / 2));
    std::fwrite("data", 1, 4, f);
    put32(f, bytes);
    for (float x : stereo) {
        uint32_t w;
        static_assert(sizeof(w) == sizeof(x), "float is 32 bits");
        std::memcpy(&w, &x, 4);
        put32(f, w);
    }
    return std::fclose(f) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: aurel_ir_wav <folder> [sample rate] [seconds]\n");
        return 2;
    }
    const std::string folder = argv[1];
    const uint32_t fs = argc > 2 ? uint32_t(std::strtoul(argv[2], nullptr, 10)) : 48000;
    const double seconds = argc > 3 ? std::strtod(argv[3], nullptr) : 6.0;
    if (fs < 8000 || fs > 192000 || !(seconds > 0 && seconds <= 120)) {
        std::fprintf(stderr, "aurel_ir_wav: sample rate 8000..192000, seconds 0..120\n");
        return 2;
    }
    const char* files[3] = {"aurel_hall.wav", "aurel_room.wav", "aurel_plate.wav"};
    for (int type = 0; type < 3; ++type) {
        const AurelBuild& build = AurelBuildOf(type);
        CSReverb core(nullptr, build.reverbType);
        const long block = 512;
        core.setBlockSize(block);
        core.setSampleRate(fs);
        const QRP_BankDefine& program = ProgramDefault[build.firstProgram];
        for (long i = 0; i < kAurel_NumParams; ++i)
            core.setParameter(i, program.values[i]);
        core.setProgram(build.firstProgram);

        const size_t frames = size_t(seconds * fs);
        std::vector<float> out(frames * 2);
        std::vector<float> inL(block), inR(block), outL(block), outR(block);
        float* ins[2] = {inL.data(), inR.data()};
        float* outs[2] = {outL.data(), outR.data()};
        for (size_t pos = 0; pos < frames; pos += block) {
            const long n = long(std::min<size_t>(block, frames - pos));
            std::fill(inL.begin(), inL.end(), 0.0f);
            std::fill(inR.begin(), inR.end(), 0.0f);
            if (pos == 0)
                inL[0] = inR[0] = 1.0f;
            core.ProcessBlock(ins, outs, n, 2, 2);
            for (long i = 0; i < n; ++i) {
                out[2 * (pos + i)] = outL[i];
                out[2 * (pos + i) + 1] = outR[i];
            }
        }
        float peak = 0;
        for (float x : out)
            peak = std::max(peak, std::fabs(x));
        if (peak > 0)
            for (float& x : out)
                x *= 0.891f / peak;
        const std::string path = folder + "/" + files[type];
        if (!writeWav(path, out, fs)) {
            std::perror(path.c_str());
            return 1;
        }
        std::printf("%s: %s, %u Hz, %.1f s\n", path.c_str(), program.name, fs, seconds);
    }
    return 0;
}
