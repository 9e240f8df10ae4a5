#include "framework/model/YConvProc.h"
#include "framework/model/YEffect.h"
#include "framework/model/YMidiEvent.h"
#include "framework/model/YParameterStorage.h"
#include "framework/model/YPluginCore.h"
#include "framework/model/YStream.h"
#include "framework/model/YVuBuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The closing nullptr ends the list, so this parameter has five items.
const char* kFive[] = {"a", "b", "c", "d", "e", nullptr};
const QRP_ConvProcTable kLinear = {Float2Str5_2, LinearConvQPXtoYLIB, LinearConvYLIBtoQPX};
// The index of a define is the parameter index used in the tests. Type gives 0 for both limits
// because its item list sets the range.
const QRP_ParameterDefine kDefines[] = {
    {0, 0.0f, 100.0f, 0.0f, "Level", "", &kLinear, nullptr, 0, 0},
    {1, 0.0f, 0.0f, 0.0f, "Type", "", &kLinear, kFive, 0, 0},
    {0, -1.0f, 1.0f, 0.0f, "Pan", "", &kLinear, nullptr, 0, 0},
};
// Bank values are plain values in the order of kDefines, one for each, so Level 50 lies in the
// middle of 0..100 and Type 1 is the item with index 1.
const float kP0[] = {50.0f, 1.0f, 0.0f};
const float kP1[] = {100.0f, 4.0f, 1.0f};
const QRP_BankDefine kBanks[] = {{"P0", kP0}, {"P1", kP1}};

// Answers the calls an effect may make on its host side. The tempo of 120 is a marker that the
// older effect's time info is later checked against, and the order of editorProperties shows what
// was announced and when.
struct RecordingWrapper : YEffectWrapper {
    bool QRP_SetEditorProperty(long id, const void*) override
    {
        editorProperties.push_back(id);
        return true;
    }
    bool QRP_GetEditorProperty(long, void*) override { return false; }
    void QRP_ParameterInfoChanged(long) override {}
    long QRP_GetTimeInfo(QRP_TimeInfo& info) override
    {
        info.tempo = 120.0;
        return 0;
    }
    long QRP_GetHostInfo(QRP_HostInfo&) override { return 999; }
    bool QRP_GetPluginFolder(YFileSpec&) override { return false; }
    std::vector<long> editorProperties;
};

// Records every call the effect makes on its core, in order.
struct RecordingCore : YPluginCore {
    // The log is held by reference, so the vector must outlive the core. The tests declare it
    // before the effect for that reason.
    RecordingCore(YEffect* e, std::vector<std::string>& log) : YPluginCore(e), log(log) {}
    // The meter, MIDI and channel setters still call the base class, so the core keeps its normal
    // state, while the setters after them only write to the log.
    void SetVuBuffer(YVuBuffer* b) override
    {
        YPluginCore::SetVuBuffer(b);
        log.push_back("vu");
    }
    void SetMidiEvent(YMidiEvent* m) override
    {
        YPluginCore::SetMidiEvent(m);
        log.push_back("midi");
    }
    void SetChannels(long i, long o) override
    {
        YPluginCore::SetChannels(i, o);
        log.push_back("channels " + std::to_string(i) + " " + std::to_string(o));
    }
    void SetSampleRate(double r) override { log.push_back("rate " + std::to_string(long(r))); }
    void SetBlockSize(long b) override { log.push_back("block " + std::to_string(b)); }
    void SetBypass(bool b) override { log.push_back(std::string("bypass ") + (b ? "1" : "0")); }
    void SetProgram(long p) override { log.push_back("program " + std::to_string(p)); }
    // The value is logged as the core receives it, which lets a test tell a plain value such as 50
    // from the normalised 0.5.
    void SetParameter(long i, float v) override { log.push_back("param " + std::to_string(i) + " " + Fmt(v)); }
    void DoProcess(float**, float**, long frames) override { log.push_back("process " + std::to_string(frames)); }
    // The %g format drops trailing zeros, so 50.0 is logged as "50" and the expected strings stay
    // short.
    static std::string Fmt(float v)
    {
        char t[32];
        std::snprintf(t, sizeof t, "%g", double(v));
        return t;
    }
    std::vector<std::string>& log;
};

// Counts the ProgramChange calls, which the effect makes once parameters have been set from index
// 0 to the last without a gap or a repeat.
struct SweepEffect : YEffect {
    using YEffect::YEffect;
    void ProgramChange() override { ++programChanges; }
    int programChanges = 0;
};

TEST(EffectSweep, ProgramChangeOnlyAfterACompleteInOrderSweep)
{
    // With three parameters, 0, 1, 1, 2 is no sweep because the repeated 1 breaks the order. In 0,
    // 1, 0, 1, 2 the second 0 starts afresh, so the last three calls complete one sweep.
    struct Case {
        const char* what;
        std::vector<long> indices;
        int programChanges;
    } cases[] = {
        {"full", {0, 1, 2}, 1},
        {"skip", {0, 2}, 0},
        {"repeat", {0, 1, 1, 2}, 0},
        {"restart", {0, 1, 0, 1, 2}, 1},
        {"two sweeps", {0, 1, 2, 0, 1, 2}, 2},
        {"not from 0", {1, 2}, 0},
    };
    for (const Case& c : cases) {
        SweepEffect e(nullptr);
        e.DoSetParameterStorage(new YParameterStorageBase, kDefines, kBanks, 2, 3);
        // Installing the storage selects program 0, which is itself a sweep and has already
        // counted one change. Without this reset every expected count would be one too low.
        e.programChanges = 0;
        for (long i : c.indices)
            e.DoSetParameter(i, 0.5f);
        EXPECT_EQ(e.programChanges, c.programChanges) << c.what;
        e.DoDispose();
    }
}

TEST(EffectSweep, OneParameterEffectAlsoEndsItsSweep)
{
    SweepEffect e(nullptr);
    e.DoSetParameterStorage(new YParameterStorageBase, kDefines, kBanks, 2, 1);
    EXPECT_EQ(e.programChanges, 1); // DoSetProgram(0) sweeps
    // With a single parameter, index 0 is both the start and the end of the sweep, so each set
    // counts as a program change.
    e.DoSetParameter(0, 0.2f);
    EXPECT_EQ(e.programChanges, 2);
    e.DoDispose();
}

TEST(EffectSweep, ProgramSelectionSweepsAndStorageInstalledTwiceDoesNothing)
{
    SweepEffect e(nullptr);
    YParameterStorageBase* storage = new YParameterStorageBase;
    e.DoSetParameterStorage(storage, kDefines, kBanks, 2, 3);
    EXPECT_EQ(e.programChanges, 1);
    // The same storage pointer again must not replay the program, or the count would rise to 2.
    e.DoSetParameterStorage(storage, kDefines, kBanks, 2, 3);
    EXPECT_EQ(e.programChanges, 1);
    e.DoSetProgram(1);
    EXPECT_EQ(e.programChanges, 2);
    // Program 1 holds Level 100 in a range of 0..100, which reads back as the normalised 1.0.
    EXPECT_FLOAT_EQ(e.DoGetParameter(0), 1.0f);
    e.DoSetProgram(5); // out of range: the current program replays
    EXPECT_EQ(e.programChanges, 3);
    EXPECT_EQ(storage->GetProgram(), 1);
    e.DoDispose();
}

TEST(EffectCore, ReplayOrderWhenACoreIsInstalled)
{
    std::vector<std::string> log;
    RecordingWrapper wrapper;
    YEffect e(&wrapper);
    // The settings are made while there is no core, so the effect has to remember them and pass
    // them on when one arrives.
    e.SetChannels(2, 2);
    e.SetSampleRate(48000.0);
    e.SetBlockSize(256);
    e.SetBypass(true);
    e.DoSetParameterStorage(new YParameterStorageBase, kDefines, kBanks, 2, 3);
    e.DoCreateVuBuffer(2);
    e.DoCreateMidiEvent();
    // Installation replays meters and MIDI first, then the audio settings, then the program, and
    // the parameters last. A core can therefore rely on its sample rate and block size when the
    // first parameter reaches it.
    e.DoSetPluginCore(new RecordingCore(&e, log));
    const std::vector<std::string> expected = {
        "vu", "midi", "channels 2 2", "rate 48000", "block 256", "bypass 1", "program 0",
        "param 0 50", "param 1 1", "param 2 0",
    };
    EXPECT_EQ(log, expected);

    // Drops the replay so that the next comparison sees only the call made by SetParameter.
    log.clear();
    e.SetParameter(1, 0.6f); // itemized with five items: item 2
    EXPECT_EQ(log, std::vector<std::string>{"param 1 3"});
    e.DoDispose();
    // Core, storage, meters and MIDI are announced gone to the editor.
    const std::vector<long> tail(wrapper.editorProperties.end() - 4, wrapper.editorProperties.end());
    EXPECT_EQ(tail, (std::vector<long>{1, 2, 3, 4}));
}

TEST(EffectCore, ItemizedValueReachesTheCoreAsItsItem)
{
    std::vector<std::string> log;
    YEffect e(nullptr);
    e.DoSetParameterStorage(new YParameterStorageBase, kDefines, kBanks, 2, 3);
    e.DoSetPluginCore(new RecordingCore(&e, log));
    log.clear();
    // Five items give a resolution of 0.2, and 0.6 / 0.2 = 3, so the core receives 3 and not the
    // normalised 0.6.
    e.DoSetParameter(1, 0.6f);
    EXPECT_EQ(log, std::vector<std::string>{"param 1 3"});
    e.DoDispose();
}

TEST(EffectCore, CoreWithoutStorageIsBroughtUpWithoutParameters)
{
    std::vector<std::string> log;
    YEffect e(nullptr);
    e.DoSetPluginCore(new RecordingCore(&e, log));
    // Bypass is the last setting of the replay here, because without storage there is no program
    // or parameter to send.
    EXPECT_EQ(log.back(), "bypass 0");
    log.clear();
    // Both ways of setting a parameter must be harmless without storage and must not reach the
    // core.
    e.DoSetParameter(0, 0.5f);
    e.SetParamNormalizedValue(0, 0.5f);
    EXPECT_TRUE(log.empty());
    long channels = -1;
    EXPECT_EQ(e.TellSideChainChannelToHost(0, &channels), 0);
    e.DoDispose();
    // The answer depends on the core: 0 while one is installed, 999 once DoDispose has removed it.
    EXPECT_EQ(e.TellSideChainChannelToHost(0, &channels), 999);
}

TEST(EffectProcess, AgesMetersWithoutACore)
{
    YEffect e(nullptr);
    e.DoCreateVuBuffer(1);
    e.SetOutputLatencyFrame(0);
    YVuBuffer* vu = e.GetVuBuffer();
    // The value is given a count of 100 frames, which the block of 512 more than covers, so it
    // must be readable after the call although no core ran.
    vu->SetValue(0, 0.8f, 100);
    YProcessData data = {};
    data.frames = 512;
    EXPECT_EQ(e.DoProcessEx(&data), 0);
    EXPECT_FLOAT_EQ(vu->GetValue(0), 0.8f);
    e.DoDispose();
}

TEST(EffectProcess, BypassCopiesEveryChannelAnd64BitBlocksAreRefused)
{
    std::vector<std::string> log;
    YEffect e(nullptr);
    e.SetChannels(2, 2);
    e.DoSetPluginCore(new RecordingCore(&e, log));
    float in0[4] = {1, 2, 3, 4}, in1[4] = {5, 6, 7, 8}, out0[4] = {}, out1[4] = {};
    float* ins[2] = {in0, in1};
    float* outs[2] = {out0, out1};
    // Zero initialisation also selects the default sample size and leaves the parameter list
    // empty.
    YProcessData data = {};
    data.inputs = ins;
    data.outputs = outs;
    data.inputChannels = data.outputChannels = 2;
    data.frames = 4;
    data.silenceFlags = 3;
    e.SetBypass(true);
    EXPECT_EQ(e.DoProcessEx(&data), 0);
    // The recording core writes no audio, so values in the outputs can only come from the effect's
    // own copy. The flags go from 3 to 0 because the copied channels carry signal.
    EXPECT_EQ(out1[3], 8.0f);
    EXPECT_EQ(out0[0], 1.0f);
    EXPECT_EQ(data.silenceFlags, 0u);

    data.sampleSize = kQRP_SampleSize_64;
    data.silenceFlags = 3;
    e.SetBypass(false);
    // Leaving bypass may itself be logged, so the log is emptied before the block whose refusal is
    // tested.
    log.clear();
    EXPECT_EQ(e.DoProcessEx(&data), 999);
    // A refused block must not reach the core and must leave the caller's silence flags as they
    // were.
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(data.silenceFlags, 3u);
    e.DoDispose();
}

TEST(EffectProcess, OfflineBlockAppliesTheListInOrderBeforeProcessing)
{
    std::vector<std::string> log;
    YEffect e(nullptr);
    e.DoSetParameterStorage(new YParameterStorageBase, kDefines, kBanks, 2, 3);
    e.DoSetPluginCore(new RecordingCore(&e, log));
    YSampleAccParamList list;
    // The first arguments run 10, then 0, yet the entries are applied in the order they were added
    // and not sorted by them. Normalised 1.0 on Pan is the plain value 1.
    list.AddParameter(10, 2, 1.0f);
    list.AddParameter(0, 0, 0.0f);
    YProcessData data = {};
    data.processMode = kQRP_ProcessMode_Offline;
    data.frames = 16;
    data.parameterList = &list;
    // Removes the replay from the core's installation, leaving only what the block causes.
    log.clear();
    e.DoProcessEx(&data);
    EXPECT_EQ(log, (std::vector<std::string>{"param 2 1", "param 0 0", "process 16"}));
    e.DoDispose();
}

TEST(EffectProperties, AnswersAndRefusals)
{
    YEffect e(nullptr);
    double rate = 0;
    long block = 0;
    EXPECT_TRUE(e.GetEffectProperty(kQRP_EffectProperty_SampleRate, &rate));
    EXPECT_TRUE(e.GetEffectProperty(kQRP_EffectProperty_BlockSize, &block));
    EXPECT_EQ(rate, 44100.0);
    EXPECT_EQ(block, 1024);
    // The second byte is a guard: Bypass must write exactly one byte, so a wider write would
    // destroy the 0xAA.
    unsigned char bytes[2] = {0xAA, 0xAA};
    e.SetBypass(true);
    EXPECT_TRUE(e.GetEffectProperty(kQRP_EffectProperty_Bypass, bytes));
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[1], 0xAA);
    // An unknown id and a null target are both refused with false.
    EXPECT_FALSE(e.GetEffectProperty(7, bytes));
    EXPECT_FALSE(e.GetEffectProperty(kQRP_EffectProperty_SampleRate, nullptr));
    YEffect* self = nullptr;
    EXPECT_TRUE(e.GetEffectProperty(kQRP_EffectProperty_Effect, &self));
    EXPECT_EQ(self, &e);
}

TEST(EffectOld, OldEffectKeepsTheOldMidiEventAndTimeInfo)
{
    RecordingWrapper wrapper;
    YOldEffect e(&wrapper);
    e.DoCreateMidiEvent();
    EXPECT_NE(e.GetMIDIEvent(), nullptr);
    // The tempo comes from the wrapper, so 120 proves that the older call is forwarded to it.
    EXPECT_EQ(e.getTimeInfo(0)->tempo, 120.0);
    e.DoCreateVuBuffer(2);
    e.setVuValue(1, 0.5f);
    // One frame of ageing makes the value set through the older call readable.
    e.GetVuBuffer()->DecFrame(1);
    EXPECT_EQ(e.GetVuBuffer()->GetValue(1), 0.5f);
    EXPECT_TRUE(e.DoEditorCommand(3, nullptr));
    // Editor commands reach the wrapper with 10000 added, so command 3 arrives as 10003 and stays
    // apart from the small property ids.
    EXPECT_EQ(wrapper.editorProperties.back(), 10003);
    e.DoDispose();
    EXPECT_EQ(e.GetMIDIEvent(), nullptr);
}

TEST(EffectChunk, ChunkSizeByNullStream)
{
    // The stream measures without storing, which is why null data is accepted and only the sizes
    // count: 10 + 6 = 16.
    YNullStream s;
    s.Write(nullptr, 10);
    s.Write(nullptr, 6);
    EXPECT_EQ(s.GetLength(), 16);
    s.SetMarker(4, kQRP_StreamFrom_Begin);
    // Two bytes written at marker 4 lie within the 16 already counted, so the marker moves to 6
    // and the length stays.
    s.Write(nullptr, 2);
    EXPECT_EQ(s.GetLength(), 16);
    EXPECT_EQ(s.GetMarker(), 6);
}

} // namespace
