/*
 * Renders the reverb machine's answer to a single unit impulse and reads the decay time off it
 * with a straight-line fit to the energy still to come. A caller builds a setting, renders it for
 * a length taken from AurelResponseSeconds, then passes the interleaved result and the same rate
 * to a fit function. Each render creates its own machine and calculator, so no state passes from
 * one call to the next.
 */
#include "AurelMeasure.h"

#include "Source/DMO/EmuSReverb.h"
#include "Source/DMO/FxSReverb.h"
#include "Source/DMO/UpRevTbl.h"

#include <algorithm>
#include <cmath>
#include <memory>

AurelSetting AurelNeutralSetting(int type, int reverbTimeRow)
{
    AurelSetting s{type, {}};
    const uint16_t decay = type == kRevTypeRoom ? 15 : type == kRevTypePlate ? 5 : 27;
    const uint16_t diffusion = type == kRevTypeHall ? 10 : 8;
    const uint16_t values[11] = {uint16_t(reverbTimeRow), 2, decay, uint16_t(CUpRevTbl::ReferenceRoomSize(type)),
                                 diffusion, 0, 60, 10, 10, 32, 127};
    std::copy(values, values + 11, s.values);
    return s;
}

std::vector<double> AurelImpulseResponse(const AurelSetting& setting, uint32_t fs, double seconds,
                                         const UpRevTypeTables* tables)
{
    auto machine = std::make_unique<CEmuSReverb>();
    CFxSReverb calc(machine.get(), int16_t(setting.type), tables);
    calc.SetSampleRate(fs);
    for (uint8_t i = 0; i < 11; ++i)
        calc.up_SetUsrParam(i, setting.values[i]);
    calc.up_SetType(0);
    calc.up_SyncType();

    const long block = 4096;
    const size_t frames = size_t(seconds * fs);
    std::vector<double> out(2 * frames);
    std::vector<double> in(2 * block, 0.0), buf(2 * block);
    for (size_t pos = 0; pos < frames; pos += block) {
        const long n = long(std::min<size_t>(block, frames - pos));
        std::fill(in.begin(), in.end(), 0.0);
        // Only the very first frame carries the impulse; later blocks feed zeros and record the
        // tail.
        if (pos == 0)
            in[0] = in[1] = 1.0;
        machine->ProcessFx(in.data(), buf.data(), n);
        std::copy(buf.begin(), buf.begin() + 2 * n, out.begin() + 2 * pos);
    }
    return out;
}

double AurelSchroederRT60(const std::vector<double>& stereo, double fs)
{
    return AurelSchroederRT(stereo, fs, -25.0);
}

double AurelSchroederRT(const std::vector<double>& stereo, double fs, double to)
{
    const size_t n = stereo.size() / 2;
    if (n < 2)
        return 0;
    std::vector<double> edc(n);
    double acc = 0;
    for (size_t i = n; i-- > 0;) {
        acc += stereo[2 * i] * stereo[2 * i] + stereo[2 * i + 1] * stereo[2 * i + 1];
        edc[i] = acc;
    }
    if (acc <= 0)
        return 0;
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    long count = 0;
    for (size_t i = 0; i < n; ++i) {
        // The tiny offset keeps the logarithm finite where the tail is silent: such a point reads
        // -3000 dB and ends the loop below.
        const double db = 10.0 * std::log10(edc[i] / acc + 1e-300);
        if (db > -5.0)
            continue;
        if (db < to)
            break;
        const double t = double(i) / fs;
        sx += t, sy += db, sxx += t * t, sxy += t * db;
        ++count;
    }
    if (count < 2)
        return 0;
    const double slope = (count * sxy - sx * sy) / (count * sxx - sx * sx);
    // The slope is in dB per second, so -30 gives 2 seconds; a curve that doesn't fall gives 0.
    return slope < 0 ? -60.0 / slope : 0;
}

double AurelResponseSeconds(double t)
{
    // For t = 2 this gives 3.3 seconds; the result stops growing at 50.3.
    return std::min(1.5 * t, 50.0) + 0.3;
}
