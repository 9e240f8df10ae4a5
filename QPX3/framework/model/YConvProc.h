// Conversion procedures that effects put into their parameter tables:
// normalised (0..1) <-> plain ("YLib") values, display texts, and the item
// conversions of itemized parameters. Pure functions, no state.
#pragma once

// Normalised -> YLib (v, minimum, maximum).
float LinearConvQPXtoYLIB(float value, float minimum, float maximum);
float ShortConvQPXtoYLIB(float value, float minimum, float maximum);
float Int32ConvQPXtoYLIB(float value, float minimum, float maximum);
float LogConvQPXtoYLIB(float value, float minimum, float maximum);
float ToSpeedConvQPXtoYLIB(float value, float minimum, float maximum);
float ToSStoneSpeedConvQPXtoYLIB(float value, float minimum, float maximum);
float ToBiSpeedConvQPXtoYLIB(float value, float minimum, float maximum);

// YLib -> normalised (y, minimum, maximum).
float LinearConvYLIBtoQPX(float value, float minimum, float maximum);
float ShortConvYLIBtoQPX(float value, float minimum, float maximum);
float Int32ConvYLIBtoQPX(float value, float minimum, float maximum);
float LogConvYLIBtoQPX(float value, float minimum, float maximum);
float ToSpeedConvYLIBtoQPX(float value, float minimum, float maximum);
float ToSStoneSpeedConvYLIBtoQPX(float value, float minimum, float maximum);
float ToBiSpeedConvYLIBtoQPX(float value, float minimum, float maximum);

// Display texts; text holds at least 256 bytes.
void Float2Str10_3_Vol(float value, char* text);
void Float2Str5_2_Bix10(float value, char* text);
void Float2Str10_3_Bix10(float value, char* text);
void Float2Str5_2_x10(float value, char* text);
void Float2Str10_3_x10(float value, char* text);
void Float2Str5_3(float value, char* text);
void Float2Str5_1(float value, char* text);
void Float2Str5_2(float value, char* text);
void Float2Str6_2(float value, char* text);
void Float2Str10_2(float value, char* text);
void Float2Str10_3(float value, char* text);
void Float2StrInt32(float value, char* text);
void Float2StrShort2_(float value, char* text);
void Float2StrShort3_0(float value, char* text);
void Float2StrShort(float value, char* text);

// Items: item k of n items <-> normalised k / (n - 1); n = 1 / resolution,
// rounded.
float ItemizedToFloat(long item, float resolution);
long FloatToItemized(float value, float resolution);
