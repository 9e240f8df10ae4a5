// The plug-in core: base of every effect's DSP object. The effect owns one,
// forwards host settings and plain (YLib) parameter values to it and calls
// it once per block. Block operations run on the host's audio thread.
#pragma once

#include <vector>

class YEffect;
class YOldEffect;
class YVuBuffer;
class YMidiEvent;
class YStream;
struct YProcessData;

// The sample-accurate parameter changes of one block.
class YSampleAccParamList {
public:
    struct ParamInfo {
        unsigned long offset;
        long id;
        float value; // normalised
    };
    struct ArrParamInfo {
        long count;
        const ParamInfo* first;
    };

    long Clear();
    long Reserve(long n);
    // Appends an entry. With Reserve beforehand this does not allocate.
    long AddParameter(unsigned long offset, long id, float value);
    long GetParameterListCount(unsigned long* count) const;
    long GetParameterNormValue(unsigned long i, unsigned long* offset, long* id, float* value) const;
    long Arrange(long frames);
    long GetPameterChangedCount(unsigned long frame, long* count) const;
    long GetChangedParameter(unsigned long frame, long k, long* id, float* value) const;

private:
    std::vector<ParamInfo> entries;
    std::vector<ArrParamInfo> arranged;
};

class YPluginCore {
public:
    explicit YPluginCore(YEffect* effect);
    virtual ~YPluginCore();

    virtual void SetVuBuffer(YVuBuffer* buffer);
    virtual void SetMidiEvent(YMidiEvent* event);
    virtual void SetBypass(bool bypass);
    virtual long SetActive(bool active);
    virtual void DoProcess(float** inputs, float** outputs, long frames);
    // Copies every input channel to its output channel (in place is fine).
    virtual void DoProcessBypass(float** inputs, float** outputs, long frames);
    virtual long DoProcessEx(YProcessData* data);
    virtual long DoProcessBypassEx(YProcessData* data);
    virtual void SetParameter(long index, float value);
    virtual void SetProgram(long program);
    virtual void SetChannels(long inputs, long outputs);
    virtual void SetSampleRate(double sampleRate);
    virtual void SetBlockSize(long blockSize);
    virtual void StartProcess();
    virtual void StopProcess();
    virtual void Resume();
    virtual void Suspend();
    virtual long GetInitialDelayFrame();
    virtual long GetTailFrame();
    virtual void AddMidiEvent(signed char status, signed char data1, signed char data2, long frame);
    virtual void AddMidiSysExEvent(signed char* data, long length, long frame);
    virtual long GetDspCoef(long, long*, float**);
    virtual long GetDspAddr(long, long*, long**);
    virtual void SetCalcOnPC(bool on);
    virtual bool CalcOnPC();
    virtual long SavePrm(long, float, YStream&);
    virtual long SetParameterAtOneGo(const YSampleAccParamList* list);
    virtual long TellSideChainChannelToHost(long bus, long* channels);

    // The channels of the next DoProcessBypass (the effect and the block
    // entries set them; the base SetChannels too).
    void SetProcessChannels(long inputs, long outputs);

protected:
    YEffect* effect;
    YVuBuffer* vuBuffer;
    YMidiEvent* midiEvent;
    bool calcOnPC;

    // The channels that DoProcess sees; kept by the block entries so that
    // bypass can copy every channel.
    long blockInputChannels;
    long blockOutputChannels;

private:
    YPluginCore(const YPluginCore&) = delete;
    YPluginCore& operator=(const YPluginCore&) = delete;
};

// Adapter for cores written against the older interface.
class YOldPluginCore : public YPluginCore {
public:
    explicit YOldPluginCore(YEffect* effect);

    void DoProcess(float** inputs, float** outputs, long frames) override;
    void SetParameter(long index, float value) override;
    void SetProgram(long program) override;
    void SetSampleRate(double sampleRate) override;
    void SetBlockSize(long blockSize) override;
    void StartProcess() override;
    void StopProcess() override;
    void Resume() override;
    void Suspend() override;

    virtual void setParameter(long index, float value);
    virtual void setProgram(long program);
    virtual void setSampleRate(double sampleRate);
    virtual void setBlockSize(long blockSize);
    virtual void resume();
    virtual void suspend();

protected:
    YOldEffect* oldEffect;
};
