/*
 * Holds an effect's parameter storage, plug-in core, meter buffer and MIDI event, and passes host
 * calls on to them. A parameter change runs from DoSetParameter through the overridable
 * SetParameter into the storage, and the core then receives the plain value read back from there.
 * Storage and core may be attached in either order, because attaching one replays the current
 * state. Each audio block is bracketed by meter and MIDI bookkeeping around the core's processing.
 * DoDispose must run before destruction, since the destructor releases nothing.
 */
#include "framework/model/YEffect.h"

#include "framework/model/YMidiEvent.h"
#include "framework/model/YParameterStorage.h"
#include "framework/model/YPluginCore.h"
#include "framework/model/YVuBuffer.h"

#include <cstring>

// The wrapper is borrowed and is never deleted here. The channel counts, rate and block size are
// starting values that a core receives on attachment if the host has set no others.
YEffect::YEffect(YEffectWrapper* wrapper)
    : wrapper(wrapper),
      pluginCore(nullptr),
      parameterStorage(nullptr),
      vuBuffer(nullptr),
      midiEvent(nullptr),
      sweepFlag(false),
      lastSweptIndex(0),
      inputChannels(1),
      outputChannels(1),
      sampleRate(44100.0),
      blockSize(1024),
      bypass(false),
      outputLatency(0)
{
}

// The owned objects are released by DoDispose, not here.
YEffect::~YEffect() {}

YEffectWrapper* YEffect::GetEffectWrapper()
{
    return wrapper;
}

void YEffect::DoInitialize()
{
    Initialize();
}

// The Dispose hook runs first, while the owned objects still exist. The core goes before the
// buffers, so the later setters find no core to notify. Calling this again deletes nothing twice,
// because each setter returns early when null meets null.
void YEffect::DoDispose()
{
    Dispose();
    SetPluginCore(nullptr);
    SetParameterStorage(nullptr);
    SetVuBuffer(nullptr);
    SetMidiEvent(nullptr);
}

// Brings a newly attached core up to the state the effect already has, so settings made before the
// core existed are not lost. Attaching the same core again does nothing.
void YEffect::DoSetPluginCore(YPluginCore* core)
{
    if (core == pluginCore)
        return;
    SetPluginCore(core);
    if (!core)
        return;
    // Either pointer may still be null; SetVuBuffer and SetMidiEvent pass later objects on to the
    // core.
    core->SetVuBuffer(vuBuffer);
    core->SetMidiEvent(midiEvent);
    core->SetChannels(inputChannels, outputChannels);
    core->SetProcessChannels(inputChannels, outputChannels);
    core->SetSampleRate(sampleRate);
    core->SetBlockSize(blockSize);
    core->SetBypass(bypass);
    // Without a storage there are no program and no values to replay.
    if (!parameterStorage)
        return;
    core->SetProgram(parameterStorage->GetProgram());
    const long n = parameterStorage->GetNumParameters();
    // Values go straight to the core, not through DoSetParameter, so this replay neither writes
    // the storage nor triggers ProgramChange.
    for (long i = 0; i < n; ++i)
        core->SetParameter(i, parameterStorage->GetYLibValue(i));
}

void YEffect::DoSetParameterStorage(YParameterStorageBase* storage, const QRP_ParameterDefine* parameters,
                                    const QRP_BankDefine* banks, long numPrograms, long numParameters)
{
    if (storage == parameterStorage)
        return;
    if (storage) {
        // The storage is filled before SetParameterStorage announces it, so the editor is not
        // handed one without its tables.
        storage->Create(parameters, banks, numPrograms, numParameters);
        storage->GetNormalizedValueList(programValues);
        // This also fixes the size of currentValues, which is the range of indexes that
        // DoSetParameter records.
        currentValues = programValues;
    }
    SetParameterStorage(storage);
    // Replays program 0 through the new storage into the core. With a null storage, only the core
    // and the SetProgram hook hear of it.
    DoSetProgram(0);
}

void YEffect::DoCreateVuBuffer(long channels)
{
    SetVuBuffer(CreateVuBuffer(channels));
}

void YEffect::DoDisposeVuBuffer()
{
    SetVuBuffer(nullptr);
}

void YEffect::DoCreateMidiEvent()
{
    SetMidiEvent(CreateMidiEvent());
}

void YEffect::DoDisposeMidiEvent()
{
    SetMidiEvent(nullptr);
}

bool YEffect::SetEffectProperty(long, const void*)
{
    return false;
}

// The id decides what data must point to: a pointer variable for the owned objects, a double for
// the sample rate, a long for the block size and latency, a bool for bypass. An id outside the
// list gives false and leaves data untouched, so a subclass can handle its own ids and defer to
// this method for the others.
bool YEffect::GetEffectProperty(long id, void* data)
{
    if (!data)
        return false;
    switch (id) {
    case kQRP_EffectProperty_Effect:
        *static_cast<YEffect**>(data) = this;
        return true;
    case kQRP_EffectProperty_PluginCore:
        *static_cast<YPluginCore**>(data) = pluginCore;
        return true;
    case kQRP_EffectProperty_ParameterStorage:
        *static_cast<YParameterStorageBase**>(data) = parameterStorage;
        return true;
    case kQRP_EffectProperty_VuBuffer:
        *static_cast<YVuBuffer**>(data) = vuBuffer;
        return true;
    case kQRP_EffectProperty_MidiEvent:
        *static_cast<YMidiEvent**>(data) = midiEvent;
        return true;
    case kQRP_EffectProperty_SampleRate:
        // Copying bytes puts no alignment demand on the caller's buffer.
        std::memcpy(data, &sampleRate, sizeof(sampleRate));
        return true;
    case kQRP_EffectProperty_BlockSize:
        std::memcpy(data, &blockSize, sizeof(blockSize));
        return true;
    case kQRP_EffectProperty_Bypass:
        std::memcpy(data, &bypass, sizeof(bypass));
        return true;
    case kQRP_EffectProperty_OutputLatency:
        std::memcpy(data, &outputLatency, sizeof(outputLatency));
        return true;
    case kQRP_EffectProperty_TimeInfo:
        GetTimeInfo(*static_cast<QRP_TimeInfo*>(data));
        return true;
    case kQRP_EffectProperty_HostInfo:
        GetHostInfo(*static_cast<QRP_HostInfo*>(data));
        return true;
    default:
        return false;
    }
}

bool YEffect::SetEditorProperty(long id, const void* data)
{
    // False without a wrapper. The setters in this class ignore the answer, so they work the same
    // with no editor.
    return wrapper ? wrapper->QRP_SetEditorProperty(id, data) : false;
}

bool YEffect::GetEditorProperty(long id, void* data)
{
    return wrapper ? wrapper->QRP_GetEditorProperty(id, data) : false;
}

long YEffect::DoProcessEx(YProcessData* data)
{
    if (!data)
        return kQRP_Result_NotSupported;
    // Sent anew for every block, which is how a value stored by SetOutputLatencyFrame reaches the
    // meter.
    if (vuBuffer)
        vuBuffer->SetOffsetFrame(outputLatency);
    // BeginProcess and EndProcess must enclose the core's call, and no path between them returns
    // early.
    if (midiEvent)
        midiEvent->BeginProcess();
    // Without a core the block still counts as processed: the result is OK and the outputs are not
    // written here.
    long result = kQRP_Result_OK;
    if (pluginCore)
        result = bypass ? pluginCore->DoProcessBypassEx(data) : pluginCore->DoProcessEx(data);
    if (vuBuffer)
        vuBuffer->DecFrame(data->frames);
    if (midiEvent)
        midiEvent->EndProcess();
    return result;
}

void YEffect::DoProcess(float** inputs, float** outputs, long frames)
{
    if (vuBuffer)
        vuBuffer->SetOffsetFrame(outputLatency);
    if (midiEvent)
        midiEvent->BeginProcess();
    if (pluginCore) {
        if (bypass) {
            // These bare arrays carry no channel counts, unlike YProcessData, so the bypass path
            // gives the core the effect's own counts first.
            pluginCore->SetProcessChannels(inputChannels, outputChannels);
            pluginCore->DoProcessBypass(inputs, outputs, frames);
        } else {
            pluginCore->DoProcess(inputs, outputs, frames);
        }
    }
    if (vuBuffer)
        vuBuffer->DecFrame(frames);
    if (midiEvent)
        midiEvent->EndProcess();
}

void YEffect::SetChannels(long inputs, long outputs)
{
    if (inputs == inputChannels && outputs == outputChannels)
        return;
    if (pluginCore) {
        pluginCore->SetChannels(inputs, outputs);
        pluginCore->SetProcessChannels(inputs, outputs);
    }
    inputChannels = inputs;
    outputChannels = outputs;
}

// The event goes both to the effect's MIDI event object and to the core, whichever of them exist.
// System-exclusive data goes to the core only.
void YEffect::AddMidiEvent(signed char status, signed char data1, signed char data2, long frame)
{
    if (midiEvent)
        midiEvent->AddEvent(status, data1, data2, frame);
    if (pluginCore)
        pluginCore->AddMidiEvent(status, data1, data2, frame);
}

void YEffect::AddMidiSysExEvent(signed char* data, long length, long frame)
{
    if (pluginCore)
        pluginCore->AddMidiSysExEvent(data, length, frame);
}

void YEffect::DoSetParameter(long index, float normalized)
{
    // An index outside the list is not recorded but is still passed to SetParameter.
    if (index >= 0 && index < long(currentValues.size()))
        currentValues[size_t(index)] = normalized;
    // Must come before the sweep check, so that ProgramChange finds the last parameter already
    // stored.
    SetParameter(index, normalized);
    if (!parameterStorage)
        return;
    // Sweep detection: 0, 1, ..., N - 1 in order ends with ProgramChange.
    // Index 0 starts a sweep; for a one-parameter effect it also ends it.
    const long last = parameterStorage->GetNumParameters() - 1;
    if (index == 0) {
        sweepFlag = true;
        lastSweptIndex = 0;
    } else {
        // With three parameters, 0, 1, 2 completes a sweep, but 0, 2 or 0, 1, 1, 2 does not. Once
        // broken, only index 0 can start another.
        if (index != lastSweptIndex + 1)
            sweepFlag = false;
        lastSweptIndex = index;
    }
    if (sweepFlag && index == last) {
        sweepFlag = false;
        ProgramChange();
    }
}

float YEffect::DoGetParameter(long index)
{
    return GetParameter(index);
}

// Order matters: the core and the storage switch program first, then the values are replayed, then
// the SetProgram hook runs. A replay that covers every parameter is itself a full sweep, so
// ProgramChange fires before that hook.
void YEffect::DoSetProgram(long program)
{
    if (pluginCore)
        pluginCore->SetProgram(program);
    if (parameterStorage) {
        parameterStorage->SetProgram(program);
        parameterStorage->GetNormalizedValueList(programValues);
        // Replay from a copy: DoSetParameter may be overridden to reach back.
        const std::vector<float> values = programValues;
        for (long i = 0; i < long(values.size()); ++i)
            DoSetParameter(i, values[size_t(i)]);
    }
    SetProgram(program);
}

// The core is told first, then the member is updated, and the editor last, so an editor that reads
// the property back gets the new rate. SetBlockSize and SetBypass keep the same order.
void YEffect::SetSampleRate(double rate)
{
    if (pluginCore)
        pluginCore->SetSampleRate(rate);
    sampleRate = rate;
    SetEditorProperty(kQRP_EditorProperty_SampleRate, &sampleRate);
}

void YEffect::SetBlockSize(long size)
{
    if (pluginCore)
        pluginCore->SetBlockSize(size);
    blockSize = size;
    SetEditorProperty(kQRP_EditorProperty_BlockSize, &blockSize);
}

void YEffect::SetBypass(bool on)
{
    if (pluginCore)
        pluginCore->SetBypass(on);
    bypass = on;
    SetEditorProperty(kQRP_EditorProperty_Bypass, &bypass);
}

// Only stored; the next processed block hands it to the meter buffer.
void YEffect::SetOutputLatencyFrame(long frames)
{
    outputLatency = frames;
}

long YEffect::SetActive(bool active)
{
    return pluginCore ? pluginCore->SetActive(active) : 0;
}

void YEffect::StartProcess()
{
    if (pluginCore)
        pluginCore->StartProcess();
    SetEditorProperty(kQRP_EditorProperty_StartProcess, nullptr);
}

void YEffect::StopProcess()
{
    if (pluginCore)
        pluginCore->StopProcess();
    SetEditorProperty(kQRP_EditorProperty_StopProcess, nullptr);
}

void YEffect::Idle() {}

long YEffect::GetInitialDelayFrame()
{
    return pluginCore ? pluginCore->GetInitialDelayFrame() : 0;
}

long YEffect::GetTailFrame()
{
    return pluginCore ? pluginCore->GetTailFrame() : 0;
}

void YEffect::ParameterInfoChanged(long index)
{
    if (wrapper)
        wrapper->QRP_ParameterInfoChanged(index);
    // The pointer refers to this call's own argument, so a receiver must copy the index and not
    // keep the address.
    SetEditorProperty(kQRP_EditorProperty_ParameterInfoChanged, &index);
}

long YEffect::GetTimeInfo(QRP_TimeInfo& info)
{
    return wrapper ? wrapper->QRP_GetTimeInfo(info) : long(kQRP_Result_NotSupported);
}

long YEffect::GetHostInfo(QRP_HostInfo& info)
{
    return wrapper ? wrapper->QRP_GetHostInfo(info) : long(kQRP_Result_NotSupported);
}

// A size of 0 goes with the two empty chunk methods below; an effect that saves its own state
// overrides the three together.
long YEffect::GetChunkSize()
{
    return 0;
}

void YEffect::GetChunk(YStream&) {}

void YEffect::SetChunk(YStream&) {}

long YEffect::GetExtData(unsigned long, unsigned long, void*)
{
    return kQRP_Result_NotSupported;
}

long YEffect::SetExtData(unsigned long, unsigned long, const void*)
{
    return kQRP_Result_NotSupported;
}

long YEffect::TellSideChainChannelToHost(long bus, long* channels)
{
    // Requires a core; without one nothing is known about side chains.
    if (!pluginCore)
        return kQRP_Result_NotSupported;
    return pluginCore->TellSideChainChannelToHost(bus, channels);
}

void YEffect::Initialize() {}

void YEffect::Dispose() {}

// Takes ownership of core. The comparison matters: without it, setting the current core again
// would delete the object about to be used.
void YEffect::SetPluginCore(YPluginCore* core)
{
    if (core == pluginCore)
        return;
    delete pluginCore;
    pluginCore = core;
    // The old core is already gone at this point, so an editor must replace its pointer without
    // using the old one.
    SetEditorProperty(kQRP_EditorProperty_PluginCore, core);
}

void YEffect::SetParameterStorage(YParameterStorageBase* storage)
{
    if (storage == parameterStorage)
        return;
    delete parameterStorage;
    parameterStorage = storage;
    SetEditorProperty(kQRP_EditorProperty_ParameterStorage, storage);
}

void YEffect::SetVuBuffer(YVuBuffer* buffer)
{
    if (buffer == vuBuffer)
        return;
    delete vuBuffer;
    vuBuffer = buffer;
    SetEditorProperty(kQRP_EditorProperty_VuBuffer, buffer);
    // The core may hold the old, deleted buffer until this call, so no block may be processed
    // during the swap. The same holds for SetMidiEvent.
    if (pluginCore)
        pluginCore->SetVuBuffer(buffer);
}

void YEffect::SetMidiEvent(YMidiEvent* event)
{
    if (event == midiEvent)
        return;
    delete midiEvent;
    midiEvent = event;
    SetEditorProperty(kQRP_EditorProperty_MidiEvent, event);
    if (pluginCore)
        pluginCore->SetMidiEvent(event);
}

YVuBuffer* YEffect::CreateVuBuffer(long channels)
{
    return new YVuBuffer(channels, kQRP_VuBuffer_InitValue);
}

YMidiEvent* YEffect::CreateMidiEvent()
{
    return new YMidiEvent;
}

// The step that subclasses override to react to a parameter; an override that does not call on to
// here leaves storage and core unchanged.
void YEffect::SetParameter(long index, float normalized)
{
    SetParamNormalizedValue(index, normalized);
}

// Reads the storage rather than currentValues, so it also reflects values written by the SetParam
// methods, which do not update that list.
float YEffect::GetParameter(long index)
{
    return parameterStorage ? parameterStorage->GetNormalizedValue(index) : 0.0f;
}

void YEffect::SetProgram(long) {}

void YEffect::ProgramChange() {}

void YEffect::SetParamNormalizedValue(long index, float value)
{
    // The core's value is read back from the storage: no storage, no value.
    if (!parameterStorage)
        return;
    parameterStorage->SetNormalizedValue(index, value);
    if (pluginCore)
        pluginCore->SetParameter(index, parameterStorage->GetYLibValue(index));
}

// The core gets the value exactly as given, with no reading back from the storage, and gets it
// even when there is no storage.
void YEffect::SetParamYLibValue(long index, float value)
{
    if (parameterStorage)
        parameterStorage->SetYLibValue(index, value);
    if (pluginCore)
        pluginCore->SetParameter(index, value);
}

void YEffect::SetParamBoolValue(long index, bool value)
{
    if (parameterStorage)
        parameterStorage->SetBoolValue(index, value);
    if (pluginCore)
        pluginCore->SetParameter(index, value ? 1.0f : 0.0f);
}

// The core receives the item number itself, not its normalised position: item 2 arrives as 2.0.
void YEffect::SetParamItemizedValue(long index, long item)
{
    if (parameterStorage)
        parameterStorage->SetItemizedValue(index, item);
    if (pluginCore)
        pluginCore->SetParameter(index, float(item));
}

// ---- YOldEffect ----

YOldEffect::YOldEffect(YEffectWrapper* wrapper) : YEffect(wrapper), oldMidiEvent(nullptr)
{
    // Gives getTimeInfo defined zeros to return when there is no wrapper to fill the structure.
    std::memset(&timeInfo, 0, sizeof(timeInfo));
}

void YOldEffect::SetVuBuffer(YVuBuffer* buffer)
{
    YEffect::SetVuBuffer(buffer);
}

void YOldEffect::SetMidiEvent(YMidiEvent* event)
{
    YEffect::SetMidiEvent(event);
    // Null when the event is of another type, and also when it is null, so disposing of the event
    // clears this second pointer too. It is not owned; the base class deletes the object.
    oldMidiEvent = dynamic_cast<YOldMidiEvent*>(midiEvent);
}

YVuBuffer* YOldEffect::CreateVuBuffer(long channels)
{
    return new YVuBuffer(channels, kQRP_VuBuffer_InitValue);
}

YMidiEvent* YOldEffect::CreateMidiEvent()
{
    return new YOldMidiEvent;
}

YOldMidiEvent* YOldEffect::GetMIDIEvent()
{
    return oldMidiEvent;
}

void YOldEffect::setVuValue(long channel, float value)
{
    if (vuBuffer)
        vuBuffer->SetValue(channel, value, 0);
}

void YOldEffect::resetVuValue(long channel, float value)
{
    if (vuBuffer)
        vuBuffer->ResetValue(channel, value);
}

bool YOldEffect::DoEditorCommand(long command, const void* data)
{
    // Commands are shifted into their own id range: command 5 is sent as property 10005.
    return SetEditorProperty(command + kQRP_EditorProperty_Command, data);
}

long YOldEffect::getOutputLatency()
{
    return outputLatency;
}

// Returns the effect's own structure, which the next call overwrites; the caller must not delete
// it or use it after the effect is gone.
QRP_TimeInfo* YOldEffect::getTimeInfo(long)
{
    GetTimeInfo(timeInfo);
    return &timeInfo;
}

// The effect is borrowed. A null one answers 0, while an effect that does not override GetExtData
// answers 999.
long YExtDataAccessor::GetData(unsigned long a, unsigned long b, void* data) const
{
    return effect ? effect->GetExtData(a, b, data) : 0;
}

long YExtDataAccessor::SetData(unsigned long a, unsigned long b, const void* data) const
{
    return effect ? effect->SetExtData(a, b, data) : 0;
}
