#include "module/MyQpxComponent.h"

#include "module/QpxStateFloat.h"
#include "module/YM7QParameterStorage.h"
#include "module/YQpx3Stream.h"

#include "framework/model/YEffect.h"
#include "framework/model/YStateIntake.h"
#include "framework/model/YStream.h"

#include "ItemIds.h"

#include <algorithm>
#include <cmath>
#include <string>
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

// The whole stream, as far as it goes; false when it runs past limit.
bool readAll(IBStream* stream, size_t limit, std::vector<uint8>& out)
{
    uint8 piece[4096];
    for (;;) {
        int32 done = 0;
        // The last piece comes short, often with a result that says so.
        stream->read(piece, int32(sizeof piece), &done);
        if (done <= 0)
            return true;
        out.insert(out.end(), piece, piece + std::min<int32>(done, int32(sizeof piece)));
        if (out.size() > limit)
            return false;
        if (done < int32(sizeof piece))
            return true;
    }
}

} // namespace

ResultCode Component::setState(IBStream* stream)
{
    refusal.clear();
    if (!stream || !memAPI || !effect || !storage)
        return resultFalse;
    // The whole state is read and checked before any of it is taken: a
    // state that is cut, mislabelled or holds a chunk the effect cannot
    // take leaves effect, memory and device as they were.
    std::vector<uint8> bytes;
    YStateIntake intake;
    const bool read = readAll(stream, YStateIntake::kMaxStateBytes, bytes);
    if (!read || !intake.Check(*effect, storage->GetNumParameters(), bytes.data(), bytes.size())) {
        refusal = read ? intake.Why()
                       : "the state is larger than " + std::to_string(YStateIntake::kMaxStateBytes) + " bytes";
        return resultFalse;
    }
    storage->NoteWrite();
    std::vector<float> values = intake.Values();
    for (size_t i = 0; i < values.size(); ++i) {
        values[i] = SaneNormalized(*storage, long(i), values[i]);
        effect->DoSetParameter(long(i), values[i]);
    }
    // The morph position goes first: memory and device recompute the
    // morphed values from it, which would undo those of the state.
    const long morph = storage->M7QIndexToQRPIndex(FxMorphValue);
    const auto send = [&](size_t i) {
        const uint16_t id = storage->QRPIndexToM7QIndex(long(i));
        if (id < kMemPrmCount)
            memAPI->SetPrm(id, channel, uint32_t(storage->NormalizedToYLib(long(i), values[i]) + 0.5f), 0, 0, true);
    };
    if (morph >= 0 && size_t(morph) < values.size())
        send(size_t(morph));
    for (size_t i = 0; i < values.size(); ++i) {
        if (long(i) != morph)
            send(i);
    }
    std::vector<uint8> chunk = intake.Chunk();
    YMemoryStream rest(chunk.data(), long(chunk.size()), long(chunk.size()));
    effect->SetChunk(rest);
    return resultOk;
}

} // namespace MyQpx
