/*
 * Supplies the audio side of a processor on top of the bus lists inherited from Component. Buses
 * are appended to those lists, read back by index and kind, and given new speaker arrangements in
 * list order. The process setup is kept for subclasses to read, and only 32-bit samples are
 * accepted. Processing itself answers notImplemented until a subclass overrides it.
 */
#include "sdk/component/audioeffect.h"

namespace Ostrel {
namespace Qpx {

namespace {

// The bus at index of a list when it is a T, else null.
template <class T>
T* busAt(BusList* list, int32 index)
{
    // FCast tests the object's type at run time, so an entry of another kind gives null and not a
    // wrongly typed pointer.
    return FCast<T>(static_cast<FObject*>(list->at(index).get()));
}

// The arrangements in order to the audio buses of a list; other buses take
// no index.
void applyArrangements(BusList& list, const SpeakerArrangement* arrangements, int32 count)
{
    // Counts audio buses only, not list positions. With count = 1 and two audio buses, the first
    // takes arrangements[0] and the second keeps its own; a null array changes none.
    int32 i = 0;
    TIterator<IPtr<Bus>>* it = list.newIterator();
    while (!it->done()) {
        AudioBus* bus = FCast<AudioBus>(static_cast<FObject*>(it->next().get()));
        // Skipping here cannot stall the loop, since next() has already moved the iterator on.
        if (!bus)
            continue;
        if (i < count && arrangements)
            bus->setArrangement(arrangements[i]);
        ++i;
    }
    delete it;
}

// Args are passed to the constructor of T in the order given, so callers put name, type and flags
// before the arrangement or channel count, unlike their own parameter order.
template <class T, class... Args>
T* appendBus(BusList& list, Args... args)
{
    T* bus = new T(args...);
    // With false the IPtr takes over the reference from new and adds none. An extra one would keep
    // the bus alive after its list is cleared.
    list.append(IPtr<Bus>(bus, false));
    return bus;
}

} // namespace

// These values answer getProcessSetup until setupProcessing accepts a setup.
AudioEffect::AudioEffect() : processSetup{kRealtime, kSample32, 1024, 44100.0} {}

ResultCode AudioEffect::queryInterface(const TUID _iid, void** obj)
{
    // Only IAudioProcessor is answered here; other ids go up through Component and its bases.
    if (queryInterfaceAs<IAudioProcessor>(_iid, obj, this))
        return resultOk;
    return Component::queryInterface(_iid, obj);
}

AudioBus* AudioEffect::addAudioInput(const char16* name, SpeakerArrangement arr, int32 busType, int32 flags)
{
    return appendBus<AudioBus>(audioInputs, name, busType, flags, arr);
}

AudioBus* AudioEffect::addAudioOutput(const char16* name, SpeakerArrangement arr, int32 busType, int32 flags)
{
    return appendBus<AudioBus>(audioOutputs, name, busType, flags, arr);
}

EventBus* AudioEffect::addEventInput(const char16* name, int32 channels, int32 busType, int32 flags)
{
    return appendBus<EventBus>(eventInputs, name, busType, flags, channels);
}

EventBus* AudioEffect::addEventOutput(const char16* name, int32 channels, int32 busType, int32 flags)
{
    return appendBus<EventBus>(eventOutputs, name, busType, flags, channels);
}

AudioBus* AudioEffect::getAudioInput(int32 index)
{
    return busAt<AudioBus>(&audioInputs, index);
}

AudioBus* AudioEffect::getAudioOutput(int32 index)
{
    return busAt<AudioBus>(&audioOutputs, index);
}

EventBus* AudioEffect::getEventInput(int32 index)
{
    return busAt<EventBus>(&eventInputs, index);
}

EventBus* AudioEffect::getEventOutput(int32 index)
{
    return busAt<EventBus>(&eventOutputs, index);
}

ResultCode AudioEffect::setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                           int32 numOuts)
{
    applyArrangements(audioInputs, inputs, numIns);
    applyArrangements(audioOutputs, outputs, numOuts);
    return resultOk;
}

ResultCode AudioEffect::getBusArrangement(int32 dir, int32 index, SpeakerArrangement& arr)
{
    // Any dir other than kInput is read as output. When no audio bus is found, arr is left
    // untouched.
    AudioBus* bus = dir == kInput ? getAudioInput(index) : getAudioOutput(index);
    if (!bus)
        return resultFalse;
    arr = bus->getArrangement();
    return resultOk;
}

ResultCode AudioEffect::canProcessSampleSize(int32 symbolicSampleSize)
{
    return symbolicSampleSize == kSample32 ? resultOk : resultFalse;
}

uint32 AudioEffect::getLatencySamples()
{
    return 0;
}

ResultCode AudioEffect::setupProcessing(ProcessSetup& setup)
{
    if (setup.symbolicSampleSize != kSample32)
        return resultFalse;
    processSetup = setup;
    return resultOk;
}

ResultCode AudioEffect::setProcessing(bool)
{
    return notImplemented;
}

ResultCode AudioEffect::process(ProcessData&)
{
    return notImplemented;
}

uint32 AudioEffect::getTailSamples()
{
    return 0;
}

} // namespace Qpx
} // namespace Ostrel
