/*
 * Turns a stream of samples into a level and a peak per block. A sample is smoothed and added to
 * sum while its magnitude competes for blockMaximum; the one that ends the block publishes the
 * average and moves hold, which is copied to peak. The end is found by the countdown that
 * setSampleframes starts, or by the caller's left argument. Both schemes share sum, blockMaximum
 * and hold, so a block should keep to one of them.
 */
#include "framework/dsp/vumeter.h"

#include "framework/dsp/filter.h"

#include <cmath>

namespace {
const double kQ = 0.707106781;
const double kRise = 1.0;
const double kFall = 0.08;
} // namespace

MyVuMater::MyVuMater()
{
    init(2.0, 44100.0);
}

MyVuMater::MyVuMater(double rate)
{
    init(2.0, rate);
}

MyVuMater::MyVuMater(double fc, double rate)
{
    init(fc, rate);
}

void MyVuMater::init(double fc, double rate)
{
    sampleRate = rate;
    cutoff = fc;
    // The fall corner starts at the rise corner until set.
    fallCutoff = fc;
    level = 0.0;
    peak = 0.0;
    sum = 0.0;
    blockDivisor = 0;
    samplesLeft = 0;
    blockLength = 0;
    blockMaximum = 0.0;
    lastSquare = 0.0;
    hold = 0.0;
    riseCoefficient = kRise;
    fallCoefficient = kFall;
    // init allocates, so it must run just once per object; the destructor frees the three. filter1
    // and filter2 smooth the squares in series, filter3 smooths magnitudes.
    filter1 = new FILTER(2);
    filter2 = new FILTER(2);
    filter3 = new FILTER(2);
    filter1->setDcfLPF(cutoff, sampleRate);
    filter2->setDcfLPF(cutoff, sampleRate);
    filter3->setCoefLPFQfct(cutoff, kQ, sampleRate);
}

MyVuMater::~MyVuMater()
{
    delete filter1;
    delete filter2;
    delete filter3;
}

// Drops what an unfinished block had gathered; hold and the filters carry on across blocks.
void MyVuMater::setSampleframes(long n)
{
    blockLength = n;
    samplesLeft = n;
    sum = 0.0;
    blockMaximum = 0.0;
}

// Peak candidates count negative samples by their magnitude.
void MyVuMater::candidate(double x)
{
    const double m = std::fabs(x);
    if (m > blockMaximum)
        blockMaximum = m;
}

void MyVuMater::envelope(double x)
{
    const double e = filter1->cal(filter2->cal(x * x));
    // A negative or NaN e counts as 0, so the square root cannot put a NaN into sum.
    sum += std::sqrt(e > 0.0 ? e : 0.0);
    candidate(x);
}

void MyVuMater::rectified(double x)
{
    sum += filter3->cal(std::fabs(x));
    candidate(x);
}

void MyVuMater::peakUpdate()
{
    riseCoefficient = kRise;
    fallCoefficient = kFall;
    // With a rise of 1 hold jumps to a larger maximum, otherwise it drops 8 % of the gap. The step
    // is per block and not per second, so shorter blocks make the peak fall faster.
    hold += (blockMaximum - hold) * (hold < blockMaximum ? riseCoefficient : fallCoefficient);
    peak.store(hold, std::memory_order_relaxed);
}

void MyVuMater::countedBlockEnd()
{
    --samplesLeft;
    // Tests for equality because samples fed past the end take the count below 0 and must not
    // publish again.
    if (samplesLeft == 0) {
        level.store(sum / double(blockLength), std::memory_order_relaxed);
        peakUpdate();
    }
}

void MyVuMater::setValue(double x)
{
    envelope(x);
    countedBlockEnd();
}

void MyVuMater::setPeakValue(double x)
{
    // sum stays at the 0 that setSampleframes gave it, so the block end publishes a level of 0.
    candidate(x);
    countedBlockEnd();
}

void MyVuMater::setPeakOfSamples(double x, long n)
{
    if (n <= 0)
        return;
    candidate(x);
    const long before = samplesLeft;
    samplesLeft -= n;
    // The block ends once, on the call that uses up the count. With 16 left and n = 20 the count
    // is -4; setting it to 1 lets countedBlockEnd reach 0 and publish. Later calls find before at
    // 0 or less and do nothing here.
    if (before > 0 && samplesLeft <= 0) {
        samplesLeft = 1;
        countedBlockEnd();
    }
}

void MyVuMater::setValueQ(double x)
{
    rectified(x);
    countedBlockEnd();
}

void MyVuMater::setValueUpDown(double x)
{
    const double square = x * x;
    // A rising square uses cutoff, an equal or falling one fallCutoff, so the coefficients are set
    // anew for each sample. filter2 keeps its corner.
    filter1->setCoefLPF(1, square > lastSquare ? cutoff : fallCutoff, sampleRate);
    envelope(x);
    lastSquare = square;
    countedBlockEnd();
}

// A block whose length the caller counts down: the first sample gives the
// divisor, the one with nothing left ends the block.
void MyVuMater::dividedBlockBegin(long left)
{
    // 0 marks that no caller-counted block is open; dividedBlockEnd puts it back so that the next
    // call starts afresh.
    if (blockDivisor == 0) {
        blockDivisor = left;
        sum = 0.0;
        blockMaximum = 0.0;
    }
}

void MyVuMater::dividedBlockEnd(long left)
{
    if (left == 0) {
        // A block opened with nothing left to count averages its one sample.
        level.store(sum / double(blockDivisor > 0 ? blockDivisor : 1), std::memory_order_relaxed);
        peakUpdate();
        blockDivisor = 0;
    }
}

void MyVuMater::setValue(double x, long left)
{
    dividedBlockBegin(left);
    envelope(x);
    dividedBlockEnd(left);
}

void MyVuMater::setValueQ(double x, long left)
{
    dividedBlockBegin(left);
    rectified(x);
    dividedBlockEnd(left);
}

void MyVuMater::setVUcutoff(double fc)
{
    cutoff = fc;
    filter1->setCoefLPF(1, fc, sampleRate);
    filter2->setCoefLPF(1, fc, sampleRate);
    filter3->setCoefLPFQfct(fc, kQ, sampleRate);
}

void MyVuMater::setSampleRate(double fs)
{
    sampleRate = fs;
    filter1->setCoefLPF(1, cutoff, sampleRate);
    filter2->setCoefLPF(1, cutoff, sampleRate);
    filter3->setCoefLPFQfct(cutoff, kQ, sampleRate);
}

void MyVuMater::setVUDowncutoff(double fc)
{
    // Read by setValueUpDown alone, so it takes effect with the next falling sample fed there.
    fallCutoff = fc;
}

void MyVuMater::clearVu()
{
    filter1->clearDelay();
    filter2->clearDelay();
    filter3->clearDelay();
    hold = 0.0;
}

void MyVuMater::setVuDelay()
{
    filter1->setDelay(1.0);
    filter2->setDelay(1.0);
    filter3->setDelay(1.0);
}

double MyVuMater::peakDCF(double p)
{
    // Shares hold with the block peaks but does not store peak, so getPeak stays as it is until a
    // block ends.
    hold += (p - hold) * (hold < p ? kRise : kFall);
    return hold;
}
