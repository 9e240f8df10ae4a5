// Channel_Strip: the channel strip's signal-processing core. A
// stereo-linked compressor (side-chain high-pass and peaking section, a
// log-domain envelope follower, soft/middle/hard knee, automatic make-up),
// an output gain, a three-band equaliser and a click-free bypass, with
// meters quantised at the end of every block into the editor's steps.
//
// Threads: setParameter and setSampleRate run on the control thread, the
// block entries on the audio thread. Every value the audio thread reads
// from a parameter is an atomic word; section designs cross through
// FILTER2PEQ's lock-free handover. Nothing allocates, locks or calls the
// system inside the block entries.
#pragma once

#include "DoDevazTables.h"
#include "StripSections.h"
#include "StripStages.h"

#include "framework/dsp/fastmath.h"

#include "framework/model/YPluginCore.h"

#include <atomic>
#include <memory>

class MyVuMater;
struct YProcessData;

class Channel_Strip : public YOldPluginCore {
public:
    explicit Channel_Strip(YEffect* effect);
    ~Channel_Strip() override;

    void DoProcess(float** inputs, float** outputs, long frames) override;
    long DoProcessEx(YProcessData* data) override;
    long DoProcessBypassEx(YProcessData* data) override;
    void setParameter(long index, float value) override;
    void setSampleRate(double fs) override;
    void resume() override;
    void suspend() override;
    virtual double filterPower(double f, short band);

    double GetCompCurve(double x) const;
    double GetEqFreqValue(short band) const;
    double GetEqLevValue(short band) const;
    double GetBandYLibValue(short index) const;
    double PEQCalc(double x, CEqAll* sections);
    void SetSCGainByDrive();
    long ConvParameterValToTableIndex(short index, double x) const;
    float ConvertInValue2TabIndex(long index, double x) const;

    // Meter step fractions: k / 36 of a reduction reading, k / 34 of a level.
    static double GrToImgIdxCalc(double reading);
    static double PeakToImgIdxCalc(double reading);
    static double GrToDbAnim(double gain);
    static double PeakToDbAnim(double level);

    // [control thread] Read-outs for graphs and tests.
    double GetEffectiveThreshold() const { return effThreshold.load(std::memory_order_relaxed); }
    double GetMakeupTarget() const { return makeupTarget.load(std::memory_order_relaxed); }
    double GetSlopeTarget() const { return slopeTarget.load(std::memory_order_relaxed); }
    double GetSampleRate() const { return sampleRate.load(std::memory_order_relaxed); }
    // [audio thread, or after it stopped] The bypass crossfade weight.
    double GetBypassCurrent() const { return bypassCurrent; }
    double GetEnvelope() const { return envelope; }

protected:
    double EnvFollowDBX(double a, double b);
    void CompDBX(double left, double right);
    // CompDBX after the side chains: sl and sr are the filtered samples.
    void CompFromSideChain(double left, double right, double sl, double sr);
    // Gain of the static curve for an envelope e with slope S.
    double KneeGain(double env, double slope) const;
    static double KneeGain(double env, double slope, short knee);
    // The knee in effect: hard while the threshold is 0 dB.
    short EffectiveKnee() const;
    void RecalcCoefficients();
    void RecalcThreshold();
    void RecalcMakeup();
    void DesignLow();
    void DesignMiddle();
    void DesignHigh();
    void DesignSideChain(double gain);
    void ProcessBlock(float* const* inputs, float* const* outputs, long channels, long frames);
    // [audio thread] Filters, envelope and meters back to rest.
    void ResetAudioState();
    double Smooth(double current, double target) const;

    using AtomicDouble = std::atomic<double>;

    AtomicDouble sampleRate;
    strip::Equaliser equaliser;
    double lowGain, lowFreq, lowSlope, lowScale;
    double midGain, midFreq, midQ, midBandwidth, midScale;
    double highGain, highFreq, highSlope, highScale;
    AtomicDouble outputGainTarget;
    double outputGainCurrent;
    strip::SideChain sideChain;
    AtomicDouble bypassTarget;
    double bypassCurrent;
    AtomicDouble smoothCoef;
    std::unique_ptr<MyVuMater> meterReduction;
    std::unique_ptr<MyVuMater> meterLeft;
    std::unique_ptr<MyVuMater> meterRight;  // none in the mono build
    std::atomic<short> knee;
    double attackBase;
    AtomicDouble attackCoef;
    double releaseBase;
    AtomicDouble releaseCoef;
    double driveThreshold;
    AtomicDouble effThreshold;
    AtomicDouble slopeTarget;
    double scHpfFreq;
    double thresholdOffset;
    AtomicDouble makeupTarget;
    double makeupCurrent;
    double makeupRatio;
    double scGain, scFreq, scQ, scBandwidth, scScale;
    double slopeCurrent;
    std::atomic<short> eqBypass;
    std::atomic<short> compBypass;
    double envelope;
    double compressedLeft, compressedRight, gain;

    // Per block on the audio thread: values that stay for the block.
    double blockInvThreshold;  // 1 / 10^(threshold / 20)
    strip::EnvelopeFollower follower;
    double blockSmoothCoef;
    short blockKnee;
    void PrepareBlock();

    // [audio thread] One chunk between the stages: left on the first lane
    // of a pair, right on the second; one value per frame otherwise.
    static constexpr long kChunk = 256;
    Double2 dryBuf[kChunk];
    Double2 scBuf[kChunk];
    Double2 wetBuf[kChunk];
    double levelBuf[kChunk];  // detector level, log10 units
    double envBuf[kChunk];
    double slopeBuf[kChunk];
    double gainBuf[kChunk];
    double makeupBuf[kChunk];
    double outputBuf[kChunk];
    double bypassBuf[kChunk];
    // RestingChunk's passes: level then envelope then gain, in float.
    alignas(16) float restLevel[kChunk];
    alignas(16) float restEnv[kChunk];
    double restGain[kChunk];
    // [audio thread] The chunk stages (see ProcessBlock).
    void SideChainChunk(long n, double fs);
    void LevelChunk(long n);
    void EnvelopeChunk(long n);
    void GainChunk(long n, bool slopeMoves);
    void CompressChunk(long n, double makeupTarget);
    void EqualiseChunk(long n, double fs, bool two);
    // Every stage of a chunk in one pass, two frames per step, while the
    // whole strip rests (stereo, both sections on, every filter steady,
    // every smoother at its target); false, with nothing done, otherwise.
    bool RestingChunk(const float* inL, const float* inR, float* outL, float* outR, long n, double fs);
    // The smoother's values for n samples into v; false, with nothing
    // written, while it rests at its target.
    bool SmoothChunk(double& current, double target, double* v, long n) const;

    // [audio thread] The section switches in effect (see ProcessBlock).
    short compApplied;
    short eqApplied;
};
