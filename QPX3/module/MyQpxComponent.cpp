#include "module/MyQpxComponent.h"

#include "module/QpxStateFloat.h"
#include "module/YM7QParameterStorage.h"
#include "module/YQpx3Stream.h"

#include "framework/model/YEffect.h"

#include "ItemIds.h"

#include <algorithm>
#include <cmath>

using namespace Ostrel;

namespace MyQpx {

Component::Component(IZQMemAPI* api, YEffect* e, YM7QParameterStorage* s, uint16_t ch)
    : memAPI(api), effect(e), storage(s), channel(ch)
{
}

ResultCode Component::queryInterface(const TUID, void** obj)
{
    if (obj)
        *obj = nullptr;
    return -1;
}

uint32 Component::release()
{
    const uint32 n = --refCount;
    if (n == 0)
        delete this;
    return n;
}

ResultCode Component::getState(IBStream* stream)
{
    if (!stream || !memAPI || !effect || !storage)
        return resultFalse;
    ResultCode result = stream->write(const_cast<char*>(kStateTag), 4);
    if (result != resultOk)
        return result;
    for (long i = 0; i < storage->GetNumParameters(); ++i) {
        uint8 bytes[4];
        QpxState::putFloat(storage->GetNormalizedValue(i), bytes);
        result = stream->write(bytes, 4);
        if (result != resultOk)
            return result;
    }
    YQpx3Stream chunk(stream);
    effect->GetChunk(chunk);
    return resultOk;
}

ResultCode Component::setState(IBStream* stream)
{
    if (!stream || !memAPI || !effect || !storage)
        return resultFalse;
    char tag[4];
    int32 done = 0;
    ResultCode result = stream->read(tag, 4, &done);
    if (result != resultOk)
        return result;
    for (long i = 0; i < storage->GetNumParameters(); ++i) {
        uint8 bytes[4];
        if (stream->read(bytes, 4, &done) != resultOk || done != 4)
            continue;
        effect->DoSetParameter(i, SaneNormalized(*storage, i, QpxState::getFloat(bytes)));
    }
    YQpx3Stream chunk(stream);
    effect->SetChunk(chunk);
    // What the effect now holds reaches the device once: a chunk that
    // carried the values may have sent them already. The morph position
    // goes first, as memory and device recompute the strip from it.
    const long morph = storage->M7QIndexToQRPIndex(FxMorphValue);
    if (morph >= 0)
        sendToMemory(morph);
    for (long i = 0; i < storage->GetNumParameters(); ++i) {
        if (i != morph)
            sendToMemory(i);
    }
    // An effect that could not read its chunk has taken only the values
    // above: the state did not load whole.
    bool refused = false;
    if (effect->GetEffectProperty(kQRP_EffectProperty_ChunkRefused, &refused) && refused)
        return resultFalse;
    return resultOk;
}

void Component::sendToMemory(long index)
{
    const uint16_t id = storage->QRPIndexToM7QIndex(index);
    if (id >= kMemPrmCount)
        return;
    const uint32_t value = uint32_t(storage->NormalizedToYLib(index, storage->GetNormalizedValue(index)) + 0.5f);
    uint32_t current = 0;
    if (memAPI->GetPrm(id, channel, &current, 0) == S_OK && current == value)
        return;
    memAPI->SetPrm(id, channel, value, 0, 0, true);
}

} // namespace MyQpx
