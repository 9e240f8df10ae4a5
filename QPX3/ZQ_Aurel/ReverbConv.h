// The reverb's value conversions: indices to seconds, milliseconds, hertz
// and percent and back, the display-text procedures of its parameters and
// the coordinate helpers of its graph. Pure functions, no state.
#pragma once

#include "Source/DMO/UpRevTbl.h" // ReverbTimeTable

#include <cstdint>

enum {
    kInitialDelayCount = 128,
    kFilterCutoffCount = 61,
};

// Tenths of a millisecond: round(1 + 1999 i / 127), 0.1 .. 200 ms (the
// calculator's initial-delay list).
extern const uint16_t* const InitialDelayTable;
// Hertz, 20 Hz .. 20 kHz (the calculator's frequency list).
extern const float* const FilterCutoffTable;

// Coordinate helpers.
double RealToReal(double x, double a, double b, double c, double d);
double IntToReal(int64_t x, int64_t a, int64_t b, double c, double d);
int64_t RealToInt(double x, double a, double b, int64_t c, int64_t d);
int64_t IntToInt(int64_t x, int64_t a, int64_t b, int64_t c, int64_t d);
double LogToReal(double x, double a, double b, double c, double d);
int64_t LogToInt(double x, double a, double b, int64_t c, int64_t d);
double RealToLog(double x, double a, double b, double c, double d);
double IntToLog(int64_t x, int64_t a, int64_t b, double c, double d);

// Reverb time in seconds (whole milliseconds) of a Reverb Time index for a
// type and Room Size: 3.5 % longer per step above the type's reference
// size, 3.5 % shorter per step below. The index is limited to 0..69.
float GetActualReverbTime(int16_t type, int16_t roomSize, int16_t index);

float ConvYLIBtoDisp_InitDly(float v);
float ConvYLIBtoDisp_HPF(float v);
float ConvYLIBtoDisp_LPF(float v);
float ConvYLIBtoDisp_LowFreq(float v);
float ConvDisptoYLIB_Freq(float hz);
float ConvDisptoYLIB_LowFreq(float hz);
float ConvDisptoYLIB_LPF(float hz);
float ConvDisptoYLIB_HPF(float hz);
float ConvDisptoYLIBInitDelay(float ms);
float ConvDisptoYLIB_InitDly(float ms);
float ConvDisptoYLIBExp(float x, float lo, float hi, float first, float last);
float ConvYLIBtoDispLog(float v, float lo, float hi, float first, float last);
float ConvDisptoYLIB_RevTime(float x);
float ConvYLIBtoDisp_RevTime(float v);
float ApfInputToYLIB(float x);
float ApfDInputToYLIB(float x);

// Display texts; text holds at least 256 bytes.
void Float2RevTimeStr(float seconds, char* text);
void Float2InitDlyStr(float value, char* text);
void Float2HPFStr(float value, char* text);
void Float2LPFStr(float value, char* text);
void Float2LowFreqStr(float value, char* text);
void Float2MixStr(float value, char* text);
void Float2TypeStr(float value, char* text);
void Float2RatioStr(float value, char* text);
void Float2ApfStr(float value, char* text);
void Float2ApfDStr(float value, char* text);
void Float2ApfDStr_InputConv(float value, char* text);
// The text of a Reverb Time index: its table time (reference Room Size).
void Float2RevTimeIndexStr(float value, char* text);
