#include "module/MyQpxComponent.h"

#include "module/QpxStateFloat.h"
#include "module/YM7QParameterStorage.h"
#include "module/YQpx3Stream.h"

#include "framework/model/YEffect.h"
#include "framework/model/YStream.h"

#include "ItemIds.h"

#include <algorithm>
#include <cmath>
#include <vector>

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

namespace {

// A chunk longer than this is refused unread to the end.
constexpr size_t kChunkLimit = 1u << 20;

// The rest of the stream; false when it runs past kChunkLimit.
bool readRest(IBStream* stream, std::vector<uint8>& out)
{
    uint8 piece[4096];
    for (;;) {
        int32 done = 0;
        // The last piece comes short, often with a result that says so.
        stream->read(piece, int32(sizeof piece), &done);
        if (done <= 0)
            return true;
        out.insert(out.end(), piece, piece + std::min<int32>(done, int32(sizeof piece)));
        if (out.size() > kChunkLimit)
            return false;
        if (done < int32(sizeof piece))
            return true;
    }
}

} // namespace

ResultCode Component::setState(IBStream* stream)
{
    if (!stream || !memAPI || !effect || !storage)
        return resultFalse;
    char tag[4];
    int32 done = 0;
    ResultCode result = stream->read(tag, 4, &done);
    if (result != resultOk)
        return result;
    std::vector<float> values(size_t(std::max(0L, storage->GetNumParameters())), 0.f);
    std::vector<bool> read(values.size(), false);
    for (size_t i = 0; i < values.size(); ++i) {
        uint8 bytes[4];
        if (stream->read(bytes, 4, &done) != resultOk || done != 4)
            continue;
        values[i] = SaneNormalized(*storage, long(i), QpxState::getFloat(bytes));
        read[i] = true;
    }
    // The whole state is checked before any of it is taken: a chunk the
    // effect would refuse leaves effect, memory and device as they were.
    std::vector<uint8> chunk;
    if (!readRest(stream, chunk))
        return resultFalse;
    QRP_ChunkCheck check{chunk.data(), long(chunk.size()), true};
    if (effect->GetEffectProperty(kQRP_EffectProperty_ChunkReadable, &check) && !check.readable)
        return resultFalse;

    for (size_t i = 0; i < values.size(); ++i) {
        if (read[i])
            effect->DoSetParameter(long(i), values[i]);
    }
    // The morph position goes first: memory and device recompute the
    // morphed values from it, which would undo those of the state.
    const long morph = storage->M7QIndexToQRPIndex(FxMorphValue);
    const auto send = [&](size_t i) {
        const uint16_t id = storage->QRPIndexToM7QIndex(long(i));
        if (read[i] && id < kMemPrmCount)
            memAPI->SetPrm(id, channel, uint32_t(storage->NormalizedToYLib(long(i), values[i]) + 0.5f), 0, 0, true);
    };
    if (morph >= 0 && size_t(morph) < values.size())
        send(size_t(morph));
    for (size_t i = 0; i < values.size(); ++i) {
        if (long(i) != morph)
            send(i);
    }
    YMemoryStream rest(chunk.data(), long(chunk.size()), long(chunk.size()));
    effect->SetChunk(rest);
    // An effect that could not read its chunk has taken only the values
    // above: the state did not load whole.
    bool refused = false;
    if (effect->GetEffectProperty(kQRP_EffectProperty_ChunkRefused, &refused) && refused)
        return resultFalse;
    return resultOk;
}

} // namespace MyQpx
