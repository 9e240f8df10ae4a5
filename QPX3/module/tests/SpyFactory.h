// A framework factory whose effect records what the processor asks of it,
// installed as the module's factory for one test.
#pragma once

#include "module/YM7QParameterStorage.h"
#include "module/YQrpFactory.h"

#include "framework/model/YConvProc.h"
#include "framework/model/YEffect.h"
#include "framework/model/YPluginCore.h"
#include "framework/model/YStream.h"

#include "ItemTable.h"

#include <vector>

namespace moduletest {

// Supplies a minimal effect whose calls a test can inspect. SpyFactory makes the effect, a plain
// core and a storage with three fixed parameters, and keeps the newest effect in lastEffect.
// SpyEffect does no audio work; it stores counts and arguments in public fields. Wrappers find the
// factory through YQrpFactory::sQrpFactory, so installSpyFactory has to run before a wrapper asks
// for its effect.
struct MidiCall {
    int status, data1, data2;
    long frame;
};

class SpyStorage : public YM7QParameterStorage {
public:
    long GetType() const override { return 9; }
};

inline const QRP_ConvProcTable kShort = {Float2StrShort, ShortConvQPXtoYLIB, ShortConvYLIBtoQPX};
inline const char* kOnOff[] = {"Off", "On", nullptr};
// A row's position is its parameter id, and also its place among the floats of the saved state, so
// reordering rows breaks the tests.
inline const QRP_ParameterDefine kSpyDefines[3] = {
    {kQRP_ParameterKind_Continuous, 0, 100, 0, "Drive", "", &kShort, nullptr, 0, 0},
    {kQRP_ParameterKind_Continuous, 0, 100, 0, "Ratio", "", &kShort, nullptr, 0, 0},
    {kQRP_ParameterKind_Bool, 0, 1, 0, "Bypass", "", &kShort, kOnOff, kQRP_ParameterFlag_Bypass, 0},
};
inline const float kSpyValues[3] = {0, 0, 0};
inline const QRP_BankDefine kSpyBank = {"Init", kSpyValues};

class SpyEffect : public YEffect {
public:
    explicit SpyEffect(YEffectWrapper* w) : YEffect(w) {}
    long DoProcessEx(YProcessData* data) override
    {
        ++processCalls;
        lastMode = data->processMode;
        return 0;
    }
    void AddMidiEvent(signed char s, signed char d1, signed char d2, long frame) override
    {
        // The mask undoes sign extension: status 0xB0 arrives as -80 and is kept as 176.
        midi.push_back({s & 0xFF, d1 & 0xFF, d2 & 0xFF, frame});
    }
    void GetChunk(YStream& stream) override { stream.Write("CHNK", 4); }
    void SetChunk(YStream& stream) override
    {
        ++setChunkCalls;
        char buffer[16] = {};
        chunkBytes = stream.Read(buffer, sizeof buffer);
    }
    void SetBypass(bool b) override
    {
        bypassCalls.push_back(b);
        // The base call keeps the effect's real bypass state in step with the record.
        YEffect::SetBypass(b);
    }
    int processCalls = 0;
    long lastMode = -1;
    int setChunkCalls = 0;
    // -1 means SetChunk was never called, which differs from a read of 0 bytes.
    long chunkBytes = -1;
    std::vector<MidiCall> midi;
    std::vector<bool> bypassCalls;
};

class SpyFactory : public YQrpFactory {
public:
    YEffect* CreateEffect(YEffectWrapper* w) override { return lastEffect = new SpyEffect(w); }
    YPluginCore* CreatePluginCore(YEffect* e) override { return new YPluginCore(e); }
    YM7QParameterStorage* CreateParameterStorage(YEffect* e, long) override
    {
        auto* s = new SpyStorage;
        // The 1 and 3 are the bank and parameter counts and must match the arrays above;
        // kSpyValues needs one value per parameter.
        e->DoSetParameterStorage(s, kSpyDefines, &kSpyBank, 1, 3);
        return s;
    }
    YGuiEditor* CreateGuiEditor(YEditorWrapper*) override { return nullptr; }
    SpyEffect* lastEffect = nullptr;
};

// Installs a spy factory as the module's factory until the last wrapper goes.
inline SpyFactory* installSpyFactory()
{
    // The caller owns one reference and must Release it after its wrappers are gone.
    auto* f = new SpyFactory;
    YQrpFactory::sQrpFactory = f;
    return f;
}

} // namespace moduletest
