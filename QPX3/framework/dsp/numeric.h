// Numeric helpers of the DSP library: block allocation, value mappings,
// sample-rate families, and table logarithms and powers.
#pragma once

#include <cstdint>

// Thrown by GetMem when no memory is available (code -108).
struct SMacException {
    int16_t code;
};

// Never returns null: throws SMacException instead. Release with ReleaseMem.
void* GetMem(unsigned long size);
void ReleaseMem(void* p);

float float2lin(float x, float lo, float hi);
int float2int(float x, int n);
float float2expz(float x, float range);
float ExpLinCoef(float x);
// 0: 44.1 kHz, 1: 48 kHz, 2: 88.2 kHz, 3: 96 kHz and above (and NaN).
int getFSid(float fs);

// Exponent/fraction decomposition of single-precision floats.
//
// The layout is the big-endian one (byte 0: sign and the high seven exponent
// bits). We read and build the float's bits as a 32-bit integer, whose shifts
// see that layout whatever the machine's byte order, so these work on floats
// in the machine's own order (little-endian here) with no byte swapping.
// unix2float stays for data that really arrives byte-reversed.
class CFREXP {
public:
    CFREXP();
    ~CFREXP();

    // The 23-bit fraction, negated for negative v; *e the unbiased exponent.
    long kfrexp(float v, short* e) const;
    // The float with fraction |m|, exponent e and the sign of m.
    float kldexp(long m, short e) const;
    // Reverses the four bytes at p in place.
    static void unix2float(unsigned char* p);

private:
    CFREXP(const CFREXP&) = delete;
    CFREXP& operator=(const CFREXP&) = delete;
    int16_t* exponentTable; // entry i = i - 127
};

class CLOG_LIN {
public:
    enum { kTableSize = 32768 };

    CLOG_LIN();
    ~CLOG_LIN();

    // Positive x only.
    float log10(float x) const;
    float pow10(float x) const;
    // a^b = pow10(log10(a) * b).
    float ipow(float a, float b) const;

private:
    CLOG_LIN(const CLOG_LIN&) = delete;
    CLOG_LIN& operator=(const CLOG_LIN&) = delete;
    CFREXP frexp;
    float* logTable;   // log10(1 + i / 32768)
    float* powerTable; // 2^(i / 32768)
};
