// The reverb editor's display model: the envelope of each reverb type
// (RevLine) and the editor's current parameters with its display filters
// (RevShape). It imitates the reverb for the graph and turns handle times
// back into parameter indices. GUI thread only; no locks.
#pragma once

#include "framework/dsp/filter.h"

#include <cstdint>

// The rise from silence: at sample n the amplitude is n * rate, until samples is reached.
struct AttackCurve {
    int64_t samples;
    double rate; // linear amplitude per sample
};

struct ReleaseCurve {
    // Amplitude at the start of the segment; the level within it is amplitude * exp(n * rate), so
    // falling segments have negative rates.
    int64_t amplitude;
    double rate; // per sample, 4000 samples per segment
};

// A const object at namespace scope has internal linkage by default; these extern declarations
// make the definitions visible to other source files.
extern const AttackCurve HallAttackCurve, RoomAttackCurve, PlateAttackCurve;
extern const ReleaseCurve HallReleaseCurve[19], RoomReleaseCurve[5], PlateReleaseCurve[23];

// The values index the per-band arrays of RevLine, and kRevBandCount is their size.
enum {
    kRevBand100Hz = 0,
    kRevBand1kHz = 1,
    kRevBand10kHz = 2,
    kRevBandCount = 3,
};

// The envelope of one reverb type and the conversions between its parameters and times in ms.
// Set-up runs SetEnvelope, SetAtkMaxAdress, SetReleaseRate, SetBaseRevTime, SetBaseDecayInit, then
// the parameters. Handle getters include the initial delay, and the functions that take a handle
// time expect it included.
class RevLine {
public:
    RevLine();
    ~RevLine();
    // The line owns mTable and releases it in the destructor; a member-wise copy would release the
    // same block twice.
    RevLine(const RevLine&) = delete;
    RevLine& operator=(const RevLine&) = delete;

    void SetEnvelope(const AttackCurve* attack, const ReleaseCurve* release, int16_t segments);
    void SetAtkMaxAdress();
    void SetReleaseRate();
    void SetBaseRevTime(int16_t type, int16_t roomSize, int16_t index);
    void SetBaseDecayInit(int16_t decay);
    void SetReverbTime(int16_t i);
    void SetRoomSize(int16_t i);
    void SetDecayTime(int16_t i);
    // Moves the handle alone. The envelope follows the ratio through SetBandRatio, which RevShape
    // calls after updating its shelves.
    void SetHighRatio(int16_t i) { mHighRatio = i; }
    void SetLowRatio(int16_t i) { mLowRatio = i; }
    // Needs no CalcRatio: the delay is added to results and never enters the stretch.
    void SetInitialDelay(float ms) { mInitialDelay = ms; }
    // Band ratios by frequency band (kRevBand...); then CalcRatio.
    void SetBandRatio(int band, float ratio);
    void CalcRatio();

    float GetEnvelope(int band, float t) const;

    float GetReverbTimeEditNob() const;
    float GetInitialDelayEditNob() const { return mInitialDelay; }
    float GetDecayEditNob() const { return mDecayPoint + mInitialDelay; }
    float GetIRoomSizeEditNob() const;
    float GetHighRatioNob() const;
    float GetLowRatioNob() const;

    int16_t GetReverbTimeParam(float t) const;
    int16_t GetDecayParam(float t) const;
    int16_t GetRoomSizeParam(float t) const;
    int16_t GetHighRatioParam(float t) const;
    int16_t GetLowRatioParam(float t) const;
    int16_t GetInitialDelayParam(float t) const;
    float GetRoomSizeParam_Float(float t) const;
    float GetHighRatioParam_Float(float t) const;
    float GetLowRatioParam_Float(float t) const;

    void GetReverbTimeMinMax(float& lo, float& hi) const;
    void GetRoomSizeTimeMinMax(float& lo, float& hi) const;
    void GetDecayTimeMinMax(float& lo, float& hi) const;
    void GetHighRatioTimeMinMax(float& lo, float& hi) const;
    void GetLowRatioTimeMinMax(float& lo, float& hi) const;
    void GetInitialDelayTimeMinMax(float& lo, float& hi) const;

    int64_t GetTableLength() const { return mTableLength; }
    // Owned by the line and invalid after the next SetEnvelope; null if the envelope was too short
    // for a table.
    const float* GetTable() const { return mTable; }
    float GetInitialDelay() const { return mInitialDelay; }
    float GetDecayPoint() const { return mDecayPoint; }
    // Actual reverb time in ms of the current type, room size and index.
    float GetActualTime() const;
    int16_t GetType() const { return mType; }

private:
    float ActualTime(int16_t roomSize, int16_t index) const;
    float DecayPointOf(int16_t decay) const;

    int64_t mTableLength = 0;
    // Milliseconds, and at the same time the table position of the peak.
    float mAttackLength = 0;
    const AttackCurve* mAttack = nullptr;
    const ReleaseCurve* mRelease = nullptr;
    int16_t mSegments = 0;
    float* mTable = nullptr;
    // Table milliseconds per display millisecond before the peak; mSlope and mOffset do the same
    // per band after it.
    float mAttackScale = 1;
    float mSlope[kRevBandCount] = {1, 1, 1};
    float mOffset[kRevBandCount] = {0, 0, 0};
    float mDecayPoint = 0;
    // Natural exponent per millisecond of the last segment, used beyond the table.
    float mReleaseRate = 0;
    float mInitialDelay = 0;
    int16_t mReverbTime = 0, mRoomSize = 0, mDecay = 0, mHighRatio = 10, mLowRatio = 10;
    // The reverb time in ms at which the table is read unstretched.
    float mBaseRevTime = 1000;
    float mBaseDecayRatio = 0;
    double mSampleRate = 44100;
    int16_t mType = 0, mBaseIndex = 0, mBaseRoomSize = 0, mBaseDecay = 0;
    // By frequency band: 100 Hz, 1 kHz, 10 kHz.
    float mBandRatio[kRevBandCount] = {1, 1, 1};
    // ln(16) / 63, about 0.044: one decay step moves the peak position by about 4.5 %.
    float mDecayStep;
};

// One set of parameters for the three types, with the selected line and the display filters kept
// in step. The setters clamp their input, so the getters return the value in use, which may differ
// from the value passed in.
class RevShape {
public:
    RevShape();
    // mLine points into this object's own mLines; a copied pointer would still refer to the source
    // object.
    RevShape(const RevShape&) = delete;
    RevShape& operator=(const RevShape&) = delete;

    void SetReverbType(int16_t type);
    void SetReverbTime_param(int16_t i);
    void SetInitialDelay_param(int16_t i);
    void SetDecay(int16_t i);
    void SetRoomSize(int16_t i);
    void SetDiffusion(int16_t i);
    void SetMix(int16_t i);
    void SetHPF_param(int16_t i);
    void SetLPF_param(int16_t i);
    void SetHighRatio_param(int16_t i);
    void SetLowRatio_param(int16_t i);
    void SetLowFreq_param(int16_t i);
    void SetRevTimeRatio();

    float GetDecayEditNob() const;
    void GetEnvelopeLine(int band, float* values) const;
    void GetReverbTimeCurve(float* values, long n) const;
    void GetFilterCurve(float* values, long n) const;

    void SetTimeSpan(float ms) { mTimeSpan = ms; }
    float GetTimeSpan() const { return mTimeSpan; }
    // At least 1, because the time step is the span divided by this count.
    void SetNumPoints(int64_t n) { mNumPoints = n > 0 ? n : 1; }
    int64_t GetNumPoints() const { return mNumPoints; }

    // Refers to the selected type's line, so fetch it again after SetReverbType. Parameters set
    // directly on it bypass the copies held here and are overwritten at the next type change.
    RevLine& Line() { return *mLine; }
    const RevLine& Line() const { return *mLine; }
    const RevLine& LineOf(int16_t type) const { return mLines[type < 0 ? 0 : type > 2 ? 2 : type]; }

    int16_t GetReverbType() const { return mType; }
    int16_t GetReverbTime() const { return mReverbTime; }
    int16_t GetInitialDelay() const { return mInitialDelay; }
    int16_t GetDiffusion() const { return mDiffusion; }
    int16_t GetRoomSize() const { return mRoomSize; }
    int16_t GetDecay() const { return mDecay; }
    int16_t GetHPF() const { return mHPF; }
    int16_t GetLPF() const { return mLPF; }
    int16_t GetHighRatio() const { return mHighRatio; }
    int16_t GetLowRatio() const { return mLowRatio; }
    int16_t GetLowFreq() const { return mLowFreq; }
    int16_t GetMix() const { return mMix; }

private:
    // Reverb time 26, room size 30 and decay 51 are the hall line's base settings, so the first
    // graph shows the hall table unstretched.
    int16_t mType = 0, mReverbTime = 26, mInitialDelay = 0, mDiffusion = 10, mRoomSize = 30, mDecay = 51;
    int16_t mHPF = 0, mLPF = 60, mHighRatio = 10, mLowRatio = 10, mLowFreq = 20, mMix = 64;
    float mTimeSpan = 800;
    int64_t mNumPoints = 1024;
    double mSampleRate = 44100;
    // The parameters above converted to ms and Hz, refreshed by their setters.
    float mInitialDelayMs = 0, mHPFFreq = 20, mLPFFreq = 20000, mLowShelfFreq = 200;
    RevLine mLines[3];
    RevLine* mLine;
    FILTER mHighPass, mLowPass, mHighShelf, mLowShelf;
};
