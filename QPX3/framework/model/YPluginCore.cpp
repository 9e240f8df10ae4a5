/*
 * Supplies the default behaviour of a processing core and the list of timed parameter changes that
 * goes with a block. Changes are added to the list, then Arrange sorts them and builds a table by
 * frame for lookup while processing. The core's Ex entry points check the block, apply the whole
 * list at once in offline mode and pass the buffers to the plain processing methods. Many of the
 * core's other methods are empty defaults. YOldPluginCore passes the capitalised calls on to
 * lower-case methods, which are empty here.
 */
#include "framework/model/YPluginCore.h"

#include "framework/model/YEffect.h"

#include <algorithm>
#include <cstring>
#include <new>

// ---- YSampleAccParamList ----

long YSampleAccParamList::Clear()
{
    // Both go together, because the frame table holds pointers into entries.
    entries.clear();
    arranged.clear();
    return kQRP_Result_OK;
}

// Allocates ahead so that adding up to n entries needs no memory. The negative test must precede
// the cast, which would turn -1 into a huge size. A failed allocation becomes a result code, so no
// standard exception leaves the call.
long YSampleAccParamList::Reserve(long n)
{
    if (n < 0)
        return kQRP_Result_NotSupported;
    try {
        entries.reserve(size_t(n));
    } catch (const std::exception&) {
        return kQRP_Result_NotSupported;
    }
    return kQRP_Result_OK;
}

// Entries may arrive in any order. Add them all before Arrange: growing the vector can move its
// contents and leave the frame table pointing at old memory.
long YSampleAccParamList::AddParameter(unsigned long offset, long id, float value)
{
    try {
        entries.push_back(ParamInfo{offset, id, value});
    } catch (const std::exception&) {
        return kQRP_Result_NotSupported;
    }
    return kQRP_Result_OK;
}

long YSampleAccParamList::GetParameterListCount(unsigned long* count) const
{
    if (!count)
        return kQRP_Result_NotSupported;
    *count = entries.size();
    return kQRP_Result_OK;
}

// Reads by position in the list, not by frame. After Arrange the order is by offset. Each output
// pointer may be null if that part isn't wanted.
long YSampleAccParamList::GetParameterNormValue(unsigned long i, unsigned long* offset, long* id,
                                                float* value) const
{
    if (i >= entries.size())
        return kQRP_Result_NotSupported;
    if (offset)
        *offset = entries[i].offset;
    if (id)
        *id = entries[i].id;
    if (value)
        *value = entries[i].value;
    return kQRP_Result_OK;
}

// Builds one row per frame with the first change and their number. Offsets 0, 0 and 2 over 4
// frames give counts 2, 0, 1, 0. Entries at or beyond the frame count get no row but stay in the
// list. Rows are appended, so call Clear before filling the list for the next block.
long YSampleAccParamList::Arrange(long frames)
{
    // The stable sort keeps changes with the same offset in the order they were added, so the last
    // one added is also applied last.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const ParamInfo& a, const ParamInfo& b) { return a.offset < b.offset; });
    size_t cursor = 0;
    for (long frame = 0; frame < frames; ++frame) {
        ArrParamInfo element{0, nullptr};
        if (cursor < entries.size() && entries[cursor].offset <= (unsigned long)frame) {
            const unsigned long offset = entries[cursor].offset;
            element.first = &entries[cursor];
            // Sorting has put equal offsets side by side, so a pointer and a count are enough to
            // describe the group.
            while (cursor < entries.size() && entries[cursor].offset == offset) {
                ++element.count;
                ++cursor;
            }
        }
        arranged.push_back(element);
    }
    return kQRP_Result_OK;
}

long YSampleAccParamList::GetPameterChangedCount(unsigned long frame, long* count) const
{
    if (frame >= arranged.size())
        return kQRP_Result_NotSupported;
    if (count)
        *count = arranged[frame].count;
    return kQRP_Result_OK;
}

// k counts the changes within one frame, from 0 to that frame's count less one. A frame without
// changes has a null first pointer, but its count of 0 rejects every k before the pointer is used.
long YSampleAccParamList::GetChangedParameter(unsigned long frame, long k, long* id, float* value) const
{
    if (frame >= arranged.size() || k < 0 || k >= arranged[frame].count)
        return kQRP_Result_NotSupported;
    const ParamInfo& info = arranged[frame].first[k];
    if (id)
        *id = info.id;
    if (value)
        *value = info.value;
    return kQRP_Result_OK;
}

// ---- YPluginCore ----

YPluginCore::YPluginCore(YEffect* effect)
    : effect(effect), vuBuffer(nullptr), midiEvent(nullptr), calcOnPC(false), blockInputChannels(1),
      blockOutputChannels(1)
{
}

YPluginCore::~YPluginCore() {}

// Keeps the pointer only; the destructor's body doesn't free it, so the owner has to.
void YPluginCore::SetVuBuffer(YVuBuffer* buffer)
{
    vuBuffer = buffer;
}

void YPluginCore::SetMidiEvent(YMidiEvent* event)
{
    midiEvent = event;
}

void YPluginCore::SetBypass(bool) {}

long YPluginCore::SetActive(bool active)
{
    if (active)
        Resume();
    else
        Suspend();
    return kQRP_Result_OK;
}

void YPluginCore::DoProcess(float**, float**, long) {}

// Copies input to output for as many channels as both sides have: with 2 inputs and 1 output only
// channel 0 is copied. The counts come from the last SetProcessChannels call.
void YPluginCore::DoProcessBypass(float** inputs, float** outputs, long frames)
{
    if (!inputs || !outputs || frames < 1)
        return;
    const long channels = std::min(blockInputChannels, blockOutputChannels);
    for (long c = 0; c < channels; ++c) {
        // Hosts may process in place, so equal pointers need no copy, and memmove allows for
        // buffers that partly overlap.
        if (inputs[c] && outputs[c] && inputs[c] != outputs[c])
            std::memmove(outputs[c], inputs[c], size_t(frames) * sizeof(float));
    }
}

// Accepts 32-bit blocks only and refuses others before touching anything.
long YPluginCore::DoProcessEx(YProcessData* data)
{
    if (!data || data->sampleSize != kQRP_SampleSize_32)
        return kQRP_Result_NotSupported;
    // Offline, the changes all take effect before the block's first sample, whatever their
    // offsets. The result is ignored, so a block without a list is still processed.
    if (data->processMode == kQRP_ProcessMode_Offline)
        SetParameterAtOneGo(data->parameterList);
    DoProcess(data->inputs, data->outputs, data->frames);
    // Cleared so that no output is reported as silent, since the samples aren't examined.
    data->silenceFlags = 0;
    return kQRP_Result_OK;
}

long YPluginCore::DoProcessBypassEx(YProcessData* data)
{
    if (!data || data->sampleSize != kQRP_SampleSize_32)
        return kQRP_Result_NotSupported;
    if (data->processMode == kQRP_ProcessMode_Offline)
        SetParameterAtOneGo(data->parameterList);
    // Must come before the copy, which takes its channel count from here. The counts stay set for
    // later calls.
    SetProcessChannels(data->inputChannels, data->outputChannels);
    DoProcessBypass(data->inputs, data->outputs, data->frames);
    data->silenceFlags = 0;
    return kQRP_Result_OK;
}

void YPluginCore::SetParameter(long, float) {}
void YPluginCore::SetProgram(long) {}

void YPluginCore::SetChannels(long inputs, long outputs)
{
    SetProcessChannels(inputs, outputs);
}

void YPluginCore::SetSampleRate(double) {}
void YPluginCore::SetBlockSize(long) {}
void YPluginCore::StartProcess() {}
void YPluginCore::StopProcess() {}
void YPluginCore::Resume() {}
void YPluginCore::Suspend() {}

long YPluginCore::GetInitialDelayFrame()
{
    return 0;
}

long YPluginCore::GetTailFrame()
{
    return 0;
}

void YPluginCore::AddMidiEvent(signed char, signed char, signed char, long) {}
void YPluginCore::AddMidiSysExEvent(signed char*, long, long) {}

long YPluginCore::GetDspCoef(long, long*, float**)
{
    return 0;
}

long YPluginCore::GetDspAddr(long, long*, long**)
{
    return 0;
}

void YPluginCore::SetCalcOnPC(bool on)
{
    calcOnPC = on;
}

bool YPluginCore::CalcOnPC()
{
    return calcOnPC;
}

long YPluginCore::SavePrm(long, float, YStream&)
{
    return 0;
}

// Applies every entry in list order, so the last change to a parameter wins. Values go through the
// effect's DoSetParameter and not this core's SetParameter. Without an effect the list is walked
// with nothing applied and the result is still OK.
long YPluginCore::SetParameterAtOneGo(const YSampleAccParamList* list)
{
    if (!list)
        return kQRP_Result_NotSupported;
    unsigned long count = 0;
    const long result = list->GetParameterListCount(&count);
    if (result != kQRP_Result_OK)
        return result;
    for (unsigned long i = 0; i < count; ++i) {
        unsigned long offset = 0;
        long id = 0;
        float value = 0.0f;
        if (list->GetParameterNormValue(i, &offset, &id, &value) == kQRP_Result_OK && effect)
            effect->DoSetParameter(id, value);
    }
    return kQRP_Result_OK;
}

// Answers that no side-chain channels are wanted; a null pointer is accepted.
long YPluginCore::TellSideChainChannelToHost(long, long* channels)
{
    if (channels)
        *channels = 0;
    return kQRP_Result_OK;
}

// Negative counts become 0, which makes the bypass loop copy nothing.
void YPluginCore::SetProcessChannels(long inputs, long outputs)
{
    blockInputChannels = inputs < 0 ? 0 : inputs;
    blockOutputChannels = outputs < 0 ? 0 : outputs;
}

// ---- YOldPluginCore ----

YOldPluginCore::YOldPluginCore(YEffect* effect) : YPluginCore(effect), oldEffect(dynamic_cast<YOldEffect*>(effect))
{
}

// Leaves the output buffers as they are, so a core that is to produce sound needs its own version.
void YOldPluginCore::DoProcess(float**, float**, long) {}

// This and the forwarding methods below let code written to the lower-case names be driven by the
// capitalised calls.
void YOldPluginCore::SetParameter(long index, float value)
{
    setParameter(index, value);
}

void YOldPluginCore::SetProgram(long program)
{
    setProgram(program);
}

void YOldPluginCore::SetSampleRate(double rate)
{
    setSampleRate(rate);
}

void YOldPluginCore::SetBlockSize(long size)
{
    setBlockSize(size);
}

void YOldPluginCore::StartProcess() {}
void YOldPluginCore::StopProcess() {}

// SetActive(true) calls Resume and SetActive(false) calls Suspend, so resume and suspend are where
// such a core reacts to being switched on or off.
void YOldPluginCore::Resume()
{
    resume();
}

void YOldPluginCore::Suspend()
{
    suspend();
}

void YOldPluginCore::setParameter(long, float) {}
void YOldPluginCore::setProgram(long) {}
void YOldPluginCore::setSampleRate(double) {}
void YOldPluginCore::setBlockSize(long) {}
void YOldPluginCore::resume() {}
void YOldPluginCore::suspend() {}
