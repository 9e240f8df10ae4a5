/*
 * Puts the framework's effect object behind the plug-in API's audio processor interface. The
 * initialize method builds the buses, the effect and its parameter storage, and terminate takes
 * them down. For each block, process turns the host's parameter queues, note events and transport
 * data into framework calls, runs the effect and writes the meter values back. The raw editor
 * pointer arrives from the connected peer by message, and setBusArrangements uses it to close and
 * reopen the editor around a change of channel width.
 */
#include "module/YQpx3EffectWrapper.h"

#include "module/QpxStateFloat.h"
#include "module/YM7QParameterStorage.h"
#include "module/YQpx3Stream.h"
#include "module/YQrpFactory.h"

#include "framework/gui/YGuiEditor.h"
#include "framework/model/YPluginCore.h"
#include "framework/model/YVuBuffer.h"

#include "sdk/component/interfaces/ihostapplication.h"

#include <cstring>
#include <vector>

using namespace Ostrel;
using namespace Ostrel::Qpx;

namespace {

// Reinterprets the pointer without copying, so the text must outlive its use; the string literals
// passed here do.
const char16* text16(const char16_t* s) { return reinterpret_cast<const char16*>(s); }

// Narrows to the signed bytes AddMidiEvent is given and keeps the bit pattern: status 0xB0 (176)
// is passed as -80.
signed char sc(long v) { return static_cast<signed char>(v); }

} // namespace


YQpx3EffectWrapper::YQpx3EffectWrapper() : factory(YQrpFactory::CreateFactory()) {}

YQpx3EffectWrapper::~YQpx3EffectWrapper()
{
    if (factory)
        factory->Release();
}

// The cast names the one base through which the object is turned into an FUnknown pointer. The new
// object belongs to the caller.
FUnknown* YQpx3EffectWrapper::createInstance(void*)
{
    return static_cast<IAudioProcessor*>(new YQpx3EffectWrapper);
}

// Zero channels means the effect wants no side chain and counts as success without a bus. Widths
// other than 1 and 2 are refused and leave sideChain as it was.
bool YQpx3EffectWrapper::addSideChain(long channels)
{
    if (channels == 0)
        return true;
    if (channels != 1 && channels != 2)
        return false;
    addAudioInput(text16(u"SideChain In"), channels == 1 ? SpeakerArr::kMono : SpeakerArr::kStereo, kAux, 0);
    sideChain = true;
    return true;
}

// Order matters: the main input goes in first so that it is bus 0, and the effect must exist
// before its storage and core, which are made from it.
ResultCode YQpx3EffectWrapper::initialize(FUnknown* context)
{
    ResultCode result = AudioEffect::initialize(context);
    if (result != resultOk)
        return result;
    if (!factory)
        return resultFalse;
    // A build whose monoStereo is 2 also starts out as stereo; setBusArrangements can switch it to
    // mono later.
    const bool stereo = TheEffectBuild().identity.monoStereo.get() != 0;
    if (stereo) {
        addAudioInput(text16(u"Stereo In"), SpeakerArr::kStereo);
        addAudioOutput(text16(u"Stereo Out"), SpeakerArr::kStereo);
    } else {
        addAudioInput(text16(u"Mono In"), SpeakerArr::kMono);
        addAudioOutput(text16(u"Mono Out"), SpeakerArr::kMono);
    }
    if (TheEffectBuild().identity.useMidi.get())
        addEventInput(text16(u"Midi In"), 1);

    effect = factory->CreateEffect(this);
    if (!effect)
        return resultFalse;
    storage = factory->CreateParameterStorage(effect, 1);
    YPluginCore* core = factory->CreatePluginCore(effect);
    effect->DoCreateVuBuffer(TheEffectBuild().identity.numVuChannels.get());
    if (TheEffectBuild().identity.useMidi.get())
        effect->DoCreateMidiEvent();
    effect->DoSetPluginCore(core);
    effect->DoInitialize();

    // The effect is told the main width and answers with the side chain's. The check for exactly
    // one input makes sure the side chain becomes bus 1, the index process reads it from.
    long channels = 0;
    if (effect->TellSideChainChannelToHost(stereo ? 2 : 1, &channels) != 0 || audioInputs.total() != 1 ||
        !addSideChain(channels))
        return resultFalse;

    // Room for 64 entries is reserved here, ahead of the first process call that fills the list.
    sampleAccList = new YSampleAccParamList;
    sampleAccList->Reserve(64);
    return resultOk;
}

// The effect is disposed before it is deleted, and the pointers are cleared because the other
// methods test them before use. It also copes with an initialize that failed half way, since
// effect and list may be null.
ResultCode YQpx3EffectWrapper::terminate()
{
    if (effect) {
        effect->DoDispose();
        delete effect;
    }
    effect = nullptr;
    storage = nullptr;
    delete sampleAccList;
    sampleAccList = nullptr;
    return AudioEffect::terminate();
}

ResultCode YQpx3EffectWrapper::setupProcessing(ProcessSetup& setup)
{
    if (effect) {
        effect->SetSampleRate(setup.sampleRate);
        effect->SetBlockSize(setup.maxSamplesPerBlock);
    }
    return AudioEffect::setupProcessing(setup);
}

ResultCode YQpx3EffectWrapper::setActive(bool state)
{
    if (effect)
        effect->SetActive(state);
    // The first byte holds the state and the other seven are zero.
    uint8 payload[8] = {uint8(state ? 1 : 0)};
    sendBinaryMessage(QpxMsg::kActive, QpxMsg::kPtr, payload, sizeof payload);
    return resultOk;
}

// Builds with a fixed width (0 mono, 1 stereo) only check the request. A build with 2 is really
// reconfigured: storage replaced, peer told, buses rebuilt if their width changed, editor
// reopened. Only 1 in with 1 out gives mono. A request for 1 in and 2 out is set up as stereo but
// answered with resultFalse, because the result was not what was asked.
ResultCode YQpx3EffectWrapper::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                  SpeakerArrangement* outputs, int32 numOuts)
{
    if (!inputs || !outputs || numIns < 1 || numOuts < 1)
        return resultFalse;
    const int32 inCh = getChannelCount(inputs[0]);
    const int32 outCh = getChannelCount(outputs[0]);
    switch (TheEffectBuild().identity.monoStereo.get()) {
    case 1: return inCh == 2 && outCh == 2 ? resultOk : resultFalse;
    case 0: return inCh == 1 && outCh == 1 ? resultOk : resultFalse;
    case 2: break;
    default: return resultFalse;
    }
    if (!effect || !storage || !factory)
        return resultFalse;
    if (numOuts != 1 || numIns != (sideChain ? 2 : 1))
        return resultFalse;

    // The values are copied out by index now, because the storage holding them is replaced below.
    std::vector<float> saved;
    const long count = storage->GetNumParameters();
    for (long i = 0; i < count; ++i)
        saved.push_back(storage->GetNormalizedValue(i));
    // Open state and position must be read before DoClose, as ReopenGui needs them afterwards.
    const bool reopen = editor && editor->IsOpen();
    YPoint offset{0, 0};
    if (reopen)
        editor->GetOffset(offset);

    const bool mono = inCh == 1 && outCh == 1;
    const long channels = mono ? 1 : 2;
    effect->SetChannels(channels, channels);
    // The editor is closed while the old storage is still in place; ReopenGui hands it the new one
    // before opening it again.
    if (editor && editor->IsOpen())
        editor->DoClose();
    StorageReplacing(storage);
    storage = factory->CreateParameterStorage(effect, 1);
    StorageReplaced(storage);
    // The first call without a loaded state leaves the new storage at its own starting values. The
    // flag is then set, so later calls carry the values over.
    if (stateLoaded) {
        for (long i = 0; i < long(saved.size()); ++i)
            effect->DoSetParameter(i, saved[i]);
    }
    stateLoaded = true;
    sendPointer(mono ? QpxMsg::kMono : QpxMsg::kStereo, effect);

    AudioBus* in = getAudioInput(0);
    const SpeakerArrangement want = mono ? SpeakerArr::kMono : SpeakerArr::kStereo;
    // Buses of the right width are kept. Otherwise all of them go, the side chain included, so its
    // flag is cleared and the effect is asked again for the new width.
    if (!in || getChannelCount(in->getArrangement()) != channels) {
        removeAudioBusses();
        sideChain = false;
        if (mono) {
            addAudioInput(text16(u"Mono In"), want);
            addAudioOutput(text16(u"Mono Out"), want);
        } else {
            // When both sides have two channels the host's own arrangements are kept, even if they
            // are not plain stereo.
            const bool take = inCh == 2 && outCh == 2;
            addAudioInput(text16(u"Stereo In"), take ? inputs[0] : want);
            addAudioOutput(text16(u"Stereo Out"), take ? outputs[0] : want);
        }
        // This local hides the sc() helper inside the block.
        long sc = 0;
        if (effect->TellSideChainChannelToHost(channels, &sc) == 0)
            addSideChain(sc);
    }
    if (reopen)
        ReopenGui(offset.h, offset.v, channels);
    if (mono)
        return resultOk;
    return inCh == 2 && outCh == 2 ? resultOk : resultFalse;
}

// Storage and channel count are set before DoOpen, so the editor opens on the new ones. The count
// is passed as the address of a parameter, valid only during the call.
long YQpx3EffectWrapper::ReopenGui(long offsetX, long offsetY, long channels)
{
    if (!editor)
        return 0;
    editor->SetEditorProperty(kQRP_EditorProperty_ParameterStorage, storage);
    editor->SetEditorProperty(kQRP_EditorProperty_NumChannels, &channels);
    if (!editor->IsOpen())
        editor->DoOpen(YPoint{offsetX, offsetY});
    return 0;
}

// Reads the value from the storage, so a caller with a new value must store it first, as setState
// does. An index out of range or without the bypass flag changes nothing. Every path returns 999,
// which the callers here ignore.
long YQpx3EffectWrapper::CheckBypassState(long index)
{
    if (storage && index >= 0 && index < storage->GetNumParameters() &&
        (storage->GetFlags(index) & kQRP_ParameterFlag_Bypass)) {
        bypassState = storage->GetYLibValue(index) != 0.f;
        if (effect)
            effect->SetBypass(bypassState);
    }
    return 999;
}

// Sorts each point by its ID: up to 0x0FFFFFFF it is a parameter index, then come 128 controller
// IDs and one for pitch bend. Other IDs are dropped.
void YQpx3EffectWrapper::readInputChanges(ProcessData& data)
{
    IParameterChanges* changes = data.inputParameterChanges;
    if (!changes)
        return;
    for (int32 q = 0; q < changes->getParameterCount(); ++q) {
        IParamValueQueue* queue = changes->getParameterData(q);
        if (!queue)
            continue;
        const ParamID id = queue->getParameterId();
        for (int32 p = 0; p < queue->getPointCount(); ++p) {
            int32 offset = 0;
            ParamValue value = 0;
            if (queue->getPoint(p, offset, value) != resultOk)
                continue;
            if (id <= 0x0FFFFFFF) {
                CheckBypassState(long(id));
                if (sampleAccList)
                    sampleAccList->AddParameter(offset < 0 ? 0 : offset, long(id), float(value));
            } else if (id >= kQpx3MidiIdBase && id <= kQpx3MidiIdBase + 127) {
                // The controller number is the distance from the base ID. The value is cut, not
                // rounded: 0.5 * 127 = 63.5 is sent as 63.
                if (effect)
                    effect->AddMidiEvent(sc(0xB0), sc(id - kQpx3MidiIdBase),
                                         sc(long(value * 127)), offset);
            } else if (id == kQpx3PitchBendId) {
                // Scales to 14 bits and sends the low seven first, as MIDI orders them. A value of
                // 0.5 gives 8191, sent as 127 and then 63.
                const uint32 v = uint32(value * 16383) & 0x3FFF;
                if (effect)
                    effect->AddMidiEvent(sc(0xE0), sc(v & 0x7F), sc((v >> 7) & 0x7F),
                                         offset);
            }
        }
    }
}

void YQpx3EffectWrapper::readInputEvents(ProcessData& data)
{
    IEventList* events = data.inputEvents;
    if (!events || !effect)
        return;
    for (int32 i = 0; i < events->getEventCount(); ++i) {
        Event e{};
        if (events->getEvent(i, e) != resultOk)
            continue;
        // Notes go out with channel bits 0 whatever channel the event names. Velocity is cut to a
        // whole number: 0.8 becomes 101.
        if (e.type == Event::kNoteOnEvent)
            effect->AddMidiEvent(sc(0x90), sc(e.noteOn.pitch),
                                 sc(long(e.noteOn.velocity * 127)), e.sampleOffset);
        else if (e.type == Event::kNoteOffEvent)
            effect->AddMidiEvent(sc(0x80), sc(e.noteOff.pitch),
                                 sc(long(e.noteOff.velocity * 127)), e.sampleOffset);
    }
}

void YQpx3EffectWrapper::readProcessContext(ProcessData& data)
{
    // Reset first, so a block without a context doesn't report the previous block's position and
    // flags.
    timeInfo = QRP_TimeInfo{};
    const ProcessContext* c = data.processContext;
    if (!c)
        return;
    timeInfo.samplePosition = double(c->projectTimeSamples);
    timeInfo.sampleRate = c->sampleRate;
    timeInfo.systemTime = double(c->systemTime);
    timeInfo.musicalPosition = c->projectTimeMusic;
    timeInfo.tempo = c->tempo;
    timeInfo.barStart = c->barPositionMusic;
    timeInfo.cycleStart = c->cycleStartMusic;
    timeInfo.cycleEnd = c->cycleEndMusic;
    timeInfo.timeSigNumerator = c->timeSigNumerator;
    timeInfo.timeSigDenominator = c->timeSigDenominator;
    timeInfo.smpteOffset = c->smpteOffsetSubframes;
    timeInfo.smpteFrameRate = long(c->frameRate.framesPerSecond);
    timeInfo.samplesToNextClock = c->samplesToNextClock;
    // Only these state bits reach the framework, at their original positions; others the host sets
    // are masked out.
    const uint32 bits = ProcessContext::kPlaying | ProcessContext::kCycleActive | ProcessContext::kRecording |
                        ProcessContext::kSystemTimeValid | ProcessContext::kProjectTimeMusicValid |
                        ProcessContext::kTempoValid | ProcessContext::kBarPositionValid |
                        ProcessContext::kCycleValid | ProcessContext::kTimeSigValid | ProcessContext::kSmpteValid |
                        ProcessContext::kClockValid;
    timeInfo.flags = long(c->state & bits);
}

// Adds one point per meter channel at offset 0, so the host gets one reading per block. A channel
// for which the host gives no queue is skipped.
void YQpx3EffectWrapper::writeMeters(ProcessData& data)
{
    YVuBuffer* vu = nullptr;
    if (!data.outputParameterChanges || !effect || !effect->GetEffectProperty(kQRP_EffectProperty_VuBuffer, &vu) ||
        !vu)
        return;
    for (long i = 0; i < vu->GetNumVuChannels(); ++i) {
        int32 index = 0;
        if (IParamValueQueue* queue = data.outputParameterChanges->addParameterData(kQpx3MeterIdBase + uint32(i), index))
            queue->addPoint(0, vu->GetValue(i), index);
    }
}

ResultCode YQpx3EffectWrapper::process(ProcessData& data)
{
    // Offline mode lasts one block longer than the host's: the first realtime block after an
    // offline one still runs as offline, and the flag is cleared after it.
    if (lastProcessMode == kOffline || data.processMode == kOffline)
        offline = true;
    // The list holds one block's changes, so it is emptied before readInputChanges fills it.
    if (sampleAccList)
        sampleAccList->Clear();
    readInputChanges(data);
    readInputEvents(data);
    readProcessContext(data);
    if (data.numInputs == 0 || data.numOutputs == 0)
        return resultOk;

    if (effect && data.inputs && data.outputs && data.numSamples > 0) {
        // Zeroed, so with a single input bus the side chain fields stay null, 0 and false.
        YProcessData pd{};
        pd.processMode = offline ? kQRP_ProcessMode_Offline : data.processMode;
        pd.sampleSize = data.symbolicSampleSize;
        pd.inputs = data.inputs[0].channelBuffers32;
        pd.outputs = data.outputs[0].channelBuffers32;
        pd.inputChannels = data.inputs[0].numChannels;
        pd.outputChannels = data.outputs[0].numChannels;
        if (data.numInputs > 1) {
            pd.sideChainInputs = data.inputs[1].channelBuffers32;
            pd.sideChainChannels = data.inputs[1].numChannels;
            AudioBus* bus = getAudioInput(1);
            pd.sideChainActive = bus && bus->isActive();
        }
        pd.frames = data.numSamples;
        // Carries flags both ways: the input's go in, and whatever the effect leaves there becomes
        // the output's.
        pd.silenceFlags = data.inputs[0].silenceFlags;
        pd.parameterList = sampleAccList;
        effect->Idle();
        effect->DoProcessEx(&pd);
        data.outputs[0].silenceFlags = pd.silenceFlags;
    }
    writeMeters(data);
    if (data.processMode != kOffline)
        offline = false;
    lastProcessMode = data.processMode;
    return resultOk;
}

uint32 YQpx3EffectWrapper::getLatencySamples()
{
    return effect ? uint32(effect->GetInitialDelayFrame()) : 0;
}

uint32 YQpx3EffectWrapper::getTailSamples()
{
    return effect ? uint32(effect->GetTailFrame()) : 0;
}

// Layout: a 4-byte tag, 4 bytes per parameter in index order, then the effect's own chunk. With 10
// parameters the chunk starts at byte 44. The setState method reads in the same order.
ResultCode YQpx3EffectWrapper::getState(IBStream* stream)
{
    if (!stream)
        return invalidArgument;
    ResultCode result = stream->write(const_cast<char*>(QPX3_PRESET_VERSION), 4);
    if (result != resultOk)
        return result;
    if (!effect || !storage)
        return resultFalse;
    for (long i = 0; i < storage->GetNumParameters(); ++i) {
        uint8 bytes[4];
        QpxState::putFloat(storage->GetNormalizedValue(i), bytes);
        int32 done = 0;
        result = stream->write(bytes, 4, &done);
        if (result != resultOk)
            return result;
        // A short write counts as failure, since it would shift everything after it.
        if (done != 4)
            return resultFalse;
    }
    YQpx3Stream chunk(stream);
    effect->GetChunk(chunk);
    return resultOk;
}

ResultCode YQpx3EffectWrapper::setState(IBStream* stream)
{
    if (!stream)
        return invalidArgument;
    char tag[4];
    int32 done = 0;
    ResultCode result = stream->read(tag, 4, &done);
    if (result != resultOk)
        return result;
    if (!effect || !storage)
        return resultFalse;
    for (long i = 0; i < storage->GetNumParameters(); ++i) {
        uint8 bytes[4];
        // A value that can't be read in full leaves that parameter as it is, and the loop goes on.
        if (stream->read(bytes, 4, &done) != resultOk || done != 4)
            continue;
        effect->DoSetParameter(i, QpxState::getFloat(bytes));
        // Must follow DoSetParameter, because the bypass state is taken from the storage.
        CheckBypassState(i);
    }
    YQpx3Stream chunk(stream);
    effect->SetChunk(chunk);
    // From now on setBusArrangements carries the parameter values over to a new storage.
    stateLoaded = true;
    return resultOk;
}

bool YQpx3EffectWrapper::QRP_SetEditorProperty(long id, const void* data)
{
    return editor ? editor->SetEditorProperty(id, data) : false;
}

bool YQpx3EffectWrapper::QRP_GetEditorProperty(long id, void* data)
{
    return editor ? editor->GetEditorProperty(id, data) : false;
}

void YQpx3EffectWrapper::QRP_ParameterInfoChanged(long) {}

// Hands out the copy made by readProcessContext for the latest process call.
long YQpx3EffectWrapper::QRP_GetTimeInfo(QRP_TimeInfo& info)
{
    info = timeInfo;
    return 0;
}

// Returns 999 and leaves info untouched when there is no host context, no application interface or
// an empty name.
long YQpx3EffectWrapper::QRP_GetHostInfo(QRP_HostInfo& info)
{
    IHostApplication* app = nullptr;
    if (!hostContext || hostContext->queryInterface(IHostApplication::iid, reinterpret_cast<void**>(&app)) != resultOk ||
        !app)
        return 999;
    String128 name{};
    const ResultCode got = app->getName(name);
    app->release();
    if (got != resultOk || name[0] == 0)
        return 999;
    std::memset(&info, 0, sizeof info);
    // Each UTF-16 unit outside ASCII becomes one question mark.
    for (int i = 0; i < kQRP_HostInfo_NameLength && name[i]; ++i)
        info.hostName[i] = name[i] < 0x80 ? char(name[i]) : '?';
    return 0;
}

bool YQpx3EffectWrapper::QRP_GetPluginFolder(YFileSpec&)
{
    return false;
}

ResultCode YQpx3EffectWrapper::sendBinaryMessage(const char* id, const char* attribute, const void* data, uint32 size)
{
    return sendBinary(*this, id, attribute, data, size);
}

// The base connects first so that there is a peer to send to. Pending pointers come last, since
// applyPointer refuses the editor while peerConnection is null.
ResultCode YQpx3EffectWrapper::connect(IConnectionPoint* other)
{
    ResultCode result = AudioEffect::connect(other);
    if (result != resultOk)
        return result;
    sendPointer(QpxMsg::kConnectEffect, effect);
    AudioBus* in = getAudioInput(0);
    // Without an input bus the peer is told stereo.
    const bool mono = in && in->getArrangement() == SpeakerArr::kMono;
    sendPointer(mono ? QpxMsg::kMono : QpxMsg::kStereo, effect);
    applyPendingPointers();
    return resultOk;
}

ResultCode YQpx3EffectWrapper::disconnect(IConnectionPoint* other)
{
    // Sent before the base disconnects, while the peer can still be reached.
    sendPointer(QpxMsg::kDisconnectEffect, effect);
    dropPendingPointers();
    return AudioEffect::disconnect(other);
}

bool YQpx3EffectWrapper::isPointerMessage(const char* id) const
{
    return std::strcmp(id, QpxMsg::kConnectEditor) == 0;
}

ResultCode YQpx3EffectWrapper::applyPointer(const std::string& id, void* pointer)
{
    if (id == QpxMsg::kConnectEditor && peerConnection) {
        // The message carries a plain address, so both sides must live in one process. The editor
        // is not owned here.
        editor = static_cast<YGuiEditor*>(pointer);
        return resultOk;
    }
    return resultFalse;
}

// Handles the one message of its own, the editor's departure, after which the editor calls here do
// nothing or return false. Other IDs given to the lambda get resultFalse.
ResultCode YQpx3EffectWrapper::notify(IMessage* message)
{
    return notifyAs<AudioEffect>(*this, message, [this](const char* id) {
        if (std::strcmp(id, QpxMsg::kDisconnectEditor) != 0)
            return resultFalse;
        editor = nullptr;
        return resultOk;
    });
}
