// Impulse responses of the reverb machine and their decay, for the sound
// tests, the calibration tool and the WAV tool.
#pragma once

#include <cstdint>
#include <vector>

struct UpRevTypeTables;

// User parameter values 0..10 (calculator order) and the type.
struct AurelSetting {
    int type;
    uint16_t values[11];
};

// Reverb Time row, Room Size at the type's reference, the type's own
// diffusion and decay, and neutral filters and ratios (HPF 20 Hz, LPF and
// damping 20 kHz, Low Ratio 1.0), wet only.
AurelSetting AurelNeutralSetting(int type, int reverbTimeRow);

// Interleaved stereo response to a unit impulse on both inputs, seconds
// long, at fs; tables null: the built-in ones.
std::vector<double> AurelImpulseResponse(const AurelSetting& setting, uint32_t fs, double seconds,
                                         const UpRevTypeTables* tables = nullptr);

// RT60 by Schroeder backward integration of the summed channel energy,
// from a straight-line fit of the decay curve between -5 and -25 dB.
double AurelSchroederRT60(const std::vector<double>& stereo, double fs);

// Reverb time from the fit between -5 dB and `to` dB (-25: T20, -35: T30).
double AurelSchroederRT(const std::vector<double>& stereo, double fs, double to);

// Length of response that the measurement of a time t needs.
double AurelResponseSeconds(double t);
