/*
 * Serves reads and writes from a byte vector with one shared position. Seeking moves only the
 * position, even past the end; the vector grows when a write follows.
 */
#include "sdk/base/streams/memorystream.h"

#include <cstring>

namespace Ostrel {
namespace Qpx {

ResultCode MemoryStream::queryInterface(const TUID _iid, void** obj)
{
    if (queryInterfaceAs<IBStream>(_iid, obj, this) || queryInterfaceAs<FUnknown>(_iid, obj, this))
        return resultOk;
    *obj = nullptr;
    return noInterface;
}

ResultCode MemoryStream::read(void* buffer, int32 numBytes, int32* numBytesRead)
{
    if (numBytesRead)
        *numBytesRead = 0;
    if (numBytes < 0 || (!buffer && numBytes > 0))
        return invalidArgument;
    // Negative when a seek has gone past the end; the read then moves nothing.
    const int64 left = int64(data.size()) - position;
    const int32 count = left <= 0 ? 0 : (left < numBytes ? int32(left) : numBytes);
    if (count > 0)
        std::memcpy(buffer, data.data() + position, size_t(count));
    position += count;
    if (numBytesRead)
        *numBytesRead = count;
    return count == numBytes ? resultOk : resultFalse;
}

ResultCode MemoryStream::write(void* buffer, int32 numBytes, int32* numBytesWritten)
{
    if (numBytesWritten)
        *numBytesWritten = 0;
    if (numBytes < 0 || (!buffer && numBytes > 0))
        return invalidArgument;
    // The sum is made in 64 bits, so a large count cannot wrap round and slip under the limit.
    if (position + numBytes > maxSize)
        return resultFalse;
    // New bytes are zero: with 4 bytes held and the position at 10, writing 2 makes the size 12
    // and leaves bytes 4 to 9 zero.
    if (size_t(position + numBytes) > data.size())
        data.resize(size_t(position + numBytes));
    if (numBytes > 0)
        std::memcpy(data.data() + position, buffer, size_t(numBytes));
    position += numBytes;
    if (numBytesWritten)
        *numBytesWritten = numBytes;
    return resultOk;
}

ResultCode MemoryStream::seek(int64 pos, int32 mode, int64* result)
{
    int64 base;
    switch (mode) {
    case fromStart: base = 0; break;
    case fromCurrent: base = position; break;
    case fromEnd: base = int64(data.size()); break;
    default: return invalidArgument;
    }
    // Bounding the distance first keeps the sum below from overflowing, whatever the caller
    // passes.
    if (pos < -maxSize || pos > maxSize)
        return resultFalse;
    const int64 target = base + pos;
    if (target < 0 || target > maxSize)
        return resultFalse;
    position = target;
    if (result)
        *result = position;
    return resultOk;
}

ResultCode MemoryStream::tell(int64* pos)
{
    if (!pos)
        return invalidArgument;
    *pos = position;
    return resultOk;
}

} // namespace Qpx
} // namespace Ostrel
