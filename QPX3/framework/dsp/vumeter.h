// MyVuMater: meter ballistics. Per block, a level (the block average of a
// smoothed RMS-like envelope) and a peak hold (rising at once, falling by 8 %
// of the difference per block). The processor calls setSampleframes at the
// start of each block and a setValue form per sample.
//
// Threads: fed on the audio thread. The two outputs are atomics, so any
// thread may read them.
#pragma once

#include <atomic>

class FILTER;

class MyVuMater {
public:
    MyVuMater();
    explicit MyVuMater(double sampleRate);
    MyVuMater(double cutoff, double sampleRate);
    ~MyVuMater();

    void setSampleframes(long n);
    void setValue(double x);
    // The peak and hold of setValue without the level's envelope (the level
    // reads 0), for processors that report the peak alone.
    void setPeakValue(double x);
    // setPeakValue of n samples whose largest magnitude is x, at once. The
    // block should not end before the last of them.
    void setPeakOfSamples(double x, long n);
    void setValueQ(double x);
    void setValueUpDown(double x);
    // left: samples still to come after this one.
    void setValue(double x, long left);
    void setValueQ(double x, long left);
    void setVUcutoff(double fc);
    void setSampleRate(double fs);
    void setVUDowncutoff(double fc);
    void clearVu();
    void setVuDelay();
    double peakDCF(double p);

    // [any thread] Outputs of the last completed block.
    double getLevel() const { return level.load(std::memory_order_relaxed); }
    double getPeak() const { return peak.load(std::memory_order_relaxed); }
    double getHold() const { return hold; }

private:
    MyVuMater(const MyVuMater&) = delete;
    MyVuMater& operator=(const MyVuMater&) = delete;

    void init(double cutoff, double sampleRate);
    void envelope(double x);
    void rectified(double x);
    void candidate(double x);
    void countedBlockEnd();
    void dividedBlockBegin(long left);
    void dividedBlockEnd(long left);
    void peakUpdate();

    double sampleRate;
    std::atomic<double> level;
    double sum;
    double cutoff;
    double fallCutoff;
    long blockDivisor;
    long samplesLeft;
    long blockLength;
    FILTER* filter1;
    FILTER* filter2;
    FILTER* filter3;
    std::atomic<double> peak;
    double blockMaximum;
    double lastSquare;
    double hold;
    double riseCoefficient;
    double fallCoefficient;
};
