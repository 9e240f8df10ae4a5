#include "module/MyQpxComponent.h"

#include "module/QpxStateFloat.h"
#include "module/YM7QParameterStorage.h"
#include "module/YQpx3Stream.h"

#include "framework/model/YEffect.h"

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
        // A value from outside: one that is not a number is skipped, the
        // rest held to the normalised range before they reach the device.
        float v = QpxState::getFloat(bytes);
        if (std::isnan(v))
            continue;
        v = std::min(1.0f, std::max(0.0f, v));
        effect->DoSetParameter(i, v);
        const uint16_t id = storage->QRPIndexToM7QIndex(i);
        if (id < kMemPrmCount)
            memAPI->SetPrm(id, channel, uint32_t(storage->NormalizedToYLib(i, v) + 0.5f), 0, 0, true);
    }
    YQpx3Stream chunk(stream);
    effect->SetChunk(chunk);
    return resultOk;
}

} // namespace MyQpx
