// CSReverb: the reverb's processing core. Owns the emulation machine and
// the coefficient calculator bound to it, converts the host's float channel
// buffers to the machine's interleaved double pairs and back, crossfades
// between the processed and the dry signal for bypass (10 ms time
// constant, reaching the target exactly) and reports two meter values.
//
// Threads: setParameter, setProgram, setSampleRate and setBlockSize on the
// thread that delivers parameters (the framework's); the block entries on
// the audio thread. The calculator runs on the parameter thread and hands
// its registers to the machine without a lock (CEmuSReverb); the bypass
// target, the crossfade coefficient and the meters' new rate are atomics
// (the audio thread owns the meters). Work buffers are sized
// by setBlockSize and setSampleRate only; a longer block is processed in
// chunks, so nothing allocates on the audio thread.
#pragma once

#include "framework/model/YPluginCore.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class CEmuSReverb;
class CFxSReverb;
class MyVuMater;
class YEffect;
struct YProcessData;

enum {
    kSReverbParamCount = 12, // 0..10 user parameters, 11 bypass
    kSReverbBypassIndex = 11,
    kSReverbHiddenCount = 32,
    kSReverbDefaultFrames = 1024,
};

class CSReverb : public YOldPluginCore {
public:
    // type: 0 hall, 1 room, 2 plate (the build's reverb type).
    explicit CSReverb(YEffect* effect, int16_t type = 0);
    ~CSReverb() override;

    long DoProcessEx(YProcessData* data) override;
    long DoProcessBypassEx(YProcessData* data) override;
    void setParameter(long index, float value) override;
    void setProgram(long program) override;
    void setSampleRate(double fs) override;
    void setBlockSize(long frames) override;
    void resume() override;
    void suspend() override;

    // [parameter thread] Hidden read-outs of the machine's registers.
    virtual uint32_t up_GetHidUsrParam(uint32_t fs, int16_t index) const;
    virtual uint32_t up_GetHidUsrParam(int16_t index) const;

    // Meter value of a peak: 1 dB steps from -50 dBFS (0) to 0 dBFS (1).
    static double PeakToDbAnim(double peak);

    // [audio thread] One block; inputs and outputs of `channels` channels.
    void ProcessBlock(float** inputs, float** outputs, long frames, long inputChannels, long outputChannels);

    // [audio thread, or after it stopped] For tests and graphs.
    double GetCrossfade() const { return crossfade; }
    long GetCapacity() const { return capacity; }
    CEmuSReverb* GetMachine() const { return machine.get(); }
    CFxSReverb* GetCalculator() const { return calc.get(); }
    int16_t GetStoredValue(int index) const { return stored[index < 0 || index >= kSReverbParamCount ? 0 : index]; }
    int16_t GetBypassTarget() const { return bypassTarget.load(std::memory_order_relaxed); }

private:
    void Resize(long frames);

    std::unique_ptr<CEmuSReverb> machine;
    std::unique_ptr<CFxSReverb> calc;
    std::vector<double> inBuf;
    std::vector<double> outBuf;
    long capacity;
    std::atomic<int16_t> bypassTarget;
    double crossfade;
    std::atomic<double> crossfadeCoef;
    // A new rate for the meters, taken by the audio thread (0: none).
    std::atomic<double> meterRate;
    int16_t stored[kSReverbParamCount];
    std::unique_ptr<MyVuMater> meterL;
    std::unique_ptr<MyVuMater> meterR;
};
