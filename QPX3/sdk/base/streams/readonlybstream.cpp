/*
 * Presents a section of another stream as a stream of its own, with positions counted from 0 at
 * the section's start. Seeking only moves a position kept here; read adds the section's offset to
 * it, seeks the source there and then reads. The source's own position therefore moves with a read
 * and is not put back. The position is held within 0 and the section size, which read relies on
 * when it works out what is left.
 */
#include "sdk/base/streams/readonlybstream.h"

#include <cstdint>

namespace Ostrel {
namespace Qpx {

ReadOnlyBStream::ReadOnlyBStream(IBStream* s, int64 offset, int64 size)
    : source(s), sourceOffset(offset), sectionSize(size < 0 ? 0 : size)
{
    if (source)
        source->addRef();
}

ReadOnlyBStream::~ReadOnlyBStream()
{
    if (source)
        source->release();
}

ResultCode ReadOnlyBStream::queryInterface(const TUID _iid, void** obj)
{
    if (!source)
        return resultFalse;
    return source->queryInterface(_iid, obj);
}

ResultCode ReadOnlyBStream::read(void* buffer, int32 numBytes, int32* numBytesRead)
{
    if (numBytesRead)
        *numBytesRead = 0;
    if (!source)
        return notInitialized;
    int64 left = sectionSize - seekPosition;
    int64 wanted = numBytes < 0 ? 0 : numBytes;
    // With a section of 100 bytes and the position at 90, a request for 20 becomes 10. At the end
    // nothing is left, and the read succeeds with 0 bytes.
    if (wanted > left)
        wanted = left;
    if (wanted <= 0)
        return resultOk;
    int64 at;
    if (__builtin_add_overflow(sourceOffset, seekPosition, &at))
        return resultFalse;
    ResultCode result = source->seek(at, fromStart, nullptr);
    if (result != resultOk)
        return result;
    int32 done = 0;
    result = source->read(buffer, int32(wanted), &done);
    // Advance by what the source delivered, not by what was asked, so that a short read continues
    // at the right byte.
    if (done > 0)
        seekPosition += done;
    if (numBytesRead)
        *numBytesRead = done;
    return result;
}

ResultCode ReadOnlyBStream::write(void*, int32, int32* numBytesWritten)
{
    if (numBytesWritten)
        *numBytesWritten = 0;
    return notImplemented;
}

ResultCode ReadOnlyBStream::seek(int64 pos, int32 mode, int64* result)
{
    // Sums that do not fit saturate; the position is clamped below anyway.
    auto add = [](int64 a, int64 b) {
        int64 sum;
        if (__builtin_add_overflow(a, b, &sum))
            return b < 0 ? INT64_MIN : INT64_MAX;
        return sum;
    };
    switch (mode) {
    case fromStart:
        seekPosition = pos;
        break;
    case fromCurrent:
        seekPosition = add(seekPosition, pos);
        break;
    case fromEnd:
        seekPosition = add(sectionSize, pos);
        break;
    default:
        break;
    }
    if (seekPosition < 0)
        seekPosition = 0;
    if (seekPosition > sectionSize)
        seekPosition = sectionSize;
    if (result)
        *result = seekPosition;
    return resultOk;
}

ResultCode ReadOnlyBStream::tell(int64* pos)
{
    if (pos)
        *pos = seekPosition;
    return resultOk;
}

} // namespace Qpx
} // namespace Ostrel
