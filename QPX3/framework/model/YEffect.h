// The effect: the host-facing object of every effect built on the
// framework. It owns the parameter storage, the plug-in core, the meter
// buffer and the MIDI event, keeps storage and core in step, forwards host
// settings to the core and announces changes to its editor through the
// wrapper as editor properties. It does no signal processing itself.
//
// Threads: DoProcessEx runs on the host's audio thread; DoSetParameter on
// the host's control thread (and, in offline blocks, the audio thread). The
// owned objects are replaced only while building and in DoDispose. No locks.
#pragma once

#include <vector>

class YPluginCore;
class YParameterStorageBase;
class YVuBuffer;
class YMidiEvent;
class YOldMidiEvent;
class YStream;
class YFileSpec;
class YSampleAccParamList;
struct QRP_ParameterDefine;
struct QRP_BankDefine;

// Framework results.
enum {
    kQRP_Result_OK = 0,
    kQRP_Result_NotSupported = 999,
};

// Effect properties (GetEffectProperty); products add theirs from 10000.
enum {
    kQRP_EffectProperty_Effect = 0,
    kQRP_EffectProperty_PluginCore = 1,
    kQRP_EffectProperty_ParameterStorage = 2,
    kQRP_EffectProperty_VuBuffer = 3,
    kQRP_EffectProperty_MidiEvent = 4,
    kQRP_EffectProperty_SampleRate = 5,
    kQRP_EffectProperty_BlockSize = 6,
    kQRP_EffectProperty_Bypass = 9,
    kQRP_EffectProperty_OutputLatency = 10,
    kQRP_EffectProperty_TimeInfo = 11,
    kQRP_EffectProperty_HostInfo = 14,
    // bool: the last SetChunk was handed a chunk it could not read.
    kQRP_EffectProperty_ChunkRefused = 15,
    // QRP_ChunkCheck: whether the chunk is whole (SetChunk takes all of it
    // and it holds everything the effect keeps in one); changes nothing.
    // Effects that keep no chunk do not answer it.
    kQRP_EffectProperty_ChunkReadable = 16,
    kQRP_EffectProperty_Product = 10000,
};

// kQRP_EffectProperty_ChunkReadable: the chunk in, the answer out.
struct QRP_ChunkCheck {
    const void* bytes;
    long size;
    bool readable;
    char why[160];  // what is wrong with an unreadable chunk
    // A readable chunk's own copy of the parameters' normalized values,
    // values[0..valueCount); 0 for a chunk that holds none.
    long valueCount;
    float values[64];
};

// Editor properties that the effect sends (SetEditorProperty).
enum {
    kQRP_EditorProperty_PluginCore = 1,
    kQRP_EditorProperty_ParameterStorage = 2,
    kQRP_EditorProperty_VuBuffer = 3,
    kQRP_EditorProperty_MidiEvent = 4,
    kQRP_EditorProperty_SampleRate = 5,
    kQRP_EditorProperty_BlockSize = 6,
    kQRP_EditorProperty_StartProcess = 7,
    kQRP_EditorProperty_StopProcess = 8,
    kQRP_EditorProperty_Bypass = 9,
    kQRP_EditorProperty_ParameterInfoChanged = 12,
    kQRP_EditorProperty_Command = 10000,
};

// Process modes of YProcessData.
enum {
    kQRP_ProcessMode_Realtime = 0,
    kQRP_ProcessMode_Prefetch = 1,
    kQRP_ProcessMode_Offline = 2,
};

// Sample sizes of YProcessData.
enum {
    kQRP_SampleSize_32 = 0,
    kQRP_SampleSize_64 = 1,
};

// Transport flags of QRP_TimeInfo.
enum {
    kQRP_TimeInfo_Playing = 0x2,
    kQRP_TimeInfo_CycleActive = 0x4,
    kQRP_TimeInfo_Recording = 0x8,
    kQRP_TimeInfo_SystemTimeValid = 0x100,
    kQRP_TimeInfo_MusicalPositionValid = 0x200,
    kQRP_TimeInfo_TempoValid = 0x400,
    kQRP_TimeInfo_BarStartValid = 0x800,
    kQRP_TimeInfo_CycleValid = 0x1000,
    kQRP_TimeInfo_TimeSignatureValid = 0x2000,
    kQRP_TimeInfo_SmpteValid = 0x4000,
    kQRP_TimeInfo_ClockValid = 0x8000,
};

// One host block.
struct YProcessData {
    long processMode;
    long sampleSize;
    float** inputs;
    float** outputs;
    float** sideChainInputs; // null without a side chain
    long inputChannels;
    long outputChannels;
    long sideChainChannels;
    long frames;
    unsigned long long silenceFlags; // one bit per channel
    bool sideChainActive;
    YSampleAccParamList* parameterList;
};

// The host's transport: eight doubles, then six longs.
struct QRP_TimeInfo {
    double samplePosition;
    double sampleRate;
    double systemTime;
    double musicalPosition;
    double tempo;
    double barStart;
    double cycleStart;
    double cycleEnd;
    long timeSigNumerator;
    long timeSigDenominator;
    long smpteOffset;
    long smpteFrameRate;
    long samplesToNextClock;
    long flags;
};
static_assert(sizeof(QRP_TimeInfo) == 8 * sizeof(double) + 6 * sizeof(long), "QRP_TimeInfo is packed");

// The host's name (at most 128 characters, narrowed to bytes, terminated);
// the rest is zero.
enum { kQRP_HostInfo_Size = 287, kQRP_HostInfo_NameLength = 128 };
struct QRP_HostInfo {
    char hostName[kQRP_HostInfo_NameLength + 1];
    char reserved[kQRP_HostInfo_Size - kQRP_HostInfo_NameLength - 1];
};
static_assert(sizeof(QRP_HostInfo) == kQRP_HostInfo_Size, "QRP_HostInfo is 287 bytes");

// How an effect reaches its host; the module wrappers implement it.
class YEffectWrapper {
public:
    virtual ~YEffectWrapper() {}
    // False when no editor is open.
    virtual bool QRP_SetEditorProperty(long id, const void* data) = 0;
    virtual bool QRP_GetEditorProperty(long id, void* data) = 0;
    virtual void QRP_ParameterInfoChanged(long index) = 0;
    virtual long QRP_GetTimeInfo(QRP_TimeInfo& info) = 0;
    // 0, or 999 when the host cannot be asked.
    virtual long QRP_GetHostInfo(QRP_HostInfo& info) = 0;
    // The plug-in's own folder; a path-based spec stands for the folder
    // reference. No wrapper answers true.
    virtual bool QRP_GetPluginFolder(YFileSpec& folder) = 0;
};

class YEffect {
public:
    explicit YEffect(YEffectWrapper* wrapper);
    virtual ~YEffect();

    virtual YEffectWrapper* GetEffectWrapper();
    virtual void DoInitialize();
    virtual void DoDispose();
    virtual void DoSetPluginCore(YPluginCore* core);
    // The storage is held as its base: the device-bound storage of the
    // module wrappers derives from it and is used only through it.
    virtual void DoSetParameterStorage(YParameterStorageBase* storage, const QRP_ParameterDefine* parameters,
                                       const QRP_BankDefine* banks, long numPrograms, long numParameters);
    virtual void DoCreateVuBuffer(long channels);
    virtual void DoDisposeVuBuffer();
    virtual void DoCreateMidiEvent();
    virtual void DoDisposeMidiEvent();
    virtual bool SetEffectProperty(long id, const void* data);
    virtual bool GetEffectProperty(long id, void* data);
    virtual bool SetEditorProperty(long id, const void* data);
    virtual bool GetEditorProperty(long id, void* data);
    virtual long DoProcessEx(YProcessData* data);
    virtual void DoProcess(float** inputs, float** outputs, long frames);
    virtual void SetChannels(long inputs, long outputs);
    virtual void AddMidiEvent(signed char status, signed char data1, signed char data2, long frame);
    virtual void AddMidiSysExEvent(signed char* data, long length, long frame);
    virtual void DoSetParameter(long index, float normalized);
    virtual float DoGetParameter(long index);
    virtual void DoSetProgram(long program);
    virtual void SetSampleRate(double sampleRate);
    virtual void SetBlockSize(long blockSize);
    virtual void SetBypass(bool bypass);
    virtual void SetOutputLatencyFrame(long frames);
    virtual long SetActive(bool active);
    virtual void StartProcess();
    virtual void StopProcess();
    virtual void Idle();
    virtual long GetInitialDelayFrame();
    virtual long GetTailFrame();
    virtual void ParameterInfoChanged(long index);
    virtual long GetTimeInfo(QRP_TimeInfo& info);
    virtual long GetHostInfo(QRP_HostInfo& info);
    virtual long GetChunkSize();
    virtual void GetChunk(YStream& stream);
    virtual void SetChunk(YStream& stream);
    virtual long GetExtData(unsigned long a, unsigned long b, void* data);
    virtual long SetExtData(unsigned long a, unsigned long b, const void* data);
    virtual long TellSideChainChannelToHost(long bus, long* channels);
    virtual void Initialize();
    virtual void Dispose();
    virtual void SetPluginCore(YPluginCore* core);
    virtual void SetParameterStorage(YParameterStorageBase* storage);
    virtual void SetVuBuffer(YVuBuffer* buffer);
    virtual void SetMidiEvent(YMidiEvent* event);
    virtual YVuBuffer* CreateVuBuffer(long channels);
    virtual YMidiEvent* CreateMidiEvent();
    virtual void SetParameter(long index, float normalized);
    virtual float GetParameter(long index);
    virtual void SetProgram(long program);
    virtual void ProgramChange();
    virtual void SetParamNormalizedValue(long index, float value);
    virtual void SetParamYLibValue(long index, float value);
    virtual void SetParamBoolValue(long index, bool value);
    virtual void SetParamItemizedValue(long index, long item);

    YPluginCore* GetPluginCore() const { return pluginCore; }
    YParameterStorageBase* GetParameterStorage() const { return parameterStorage; }
    YVuBuffer* GetVuBuffer() const { return vuBuffer; }
    YMidiEvent* GetMidiEvent() const { return midiEvent; }

protected:
    YEffectWrapper* wrapper;
    YPluginCore* pluginCore;
    YParameterStorageBase* parameterStorage;
    YVuBuffer* vuBuffer;
    YMidiEvent* midiEvent;
    std::vector<float> programValues;
    std::vector<float> currentValues;
    bool sweepFlag;
    long lastSweptIndex;
    long inputChannels;
    long outputChannels;
    double sampleRate;
    long blockSize;
    bool bypass;
    long outputLatency;

private:
    YEffect(const YEffect&) = delete;
    YEffect& operator=(const YEffect&) = delete;
};

// Adapter for effects written against the older effect interface.
class YOldEffect : public YEffect {
public:
    explicit YOldEffect(YEffectWrapper* wrapper);

    void SetVuBuffer(YVuBuffer* buffer) override;
    void SetMidiEvent(YMidiEvent* event) override;
    YVuBuffer* CreateVuBuffer(long channels) override;
    YMidiEvent* CreateMidiEvent() override;

    virtual YOldMidiEvent* GetMIDIEvent();
    virtual void setVuValue(long channel, float value);
    virtual void resetVuValue(long channel, float value);
    virtual bool DoEditorCommand(long command, const void* data);
    virtual long getOutputLatency();
    virtual QRP_TimeInfo* getTimeInfo(long unused);

protected:
    YOldMidiEvent* oldMidiEvent;
    QRP_TimeInfo timeInfo;
};

// Extension data of an effect; no effect of this system implements it.
class YExtDataAccessor {
public:
    explicit YExtDataAccessor(YEffect* effect) : effect(effect) {}
    long GetData(unsigned long a, unsigned long b, void* data) const;
    long SetData(unsigned long a, unsigned long b, const void* data) const;

private:
    YEffect* effect;
};
