/*
 * Passes stream calls on to a C file, which alone keeps the position, so reads and writes share
 * it. With a file opened for both, the C library's rule holds: seek between a write and a
 * following read.
 */
#include "sdk/base/streams/filestream.h"

namespace Ostrel {
namespace Qpx {

FileStream* FileStream::open(const char8* path, const char8* mode)
{
    if (!path || !mode)
        return nullptr;
    FILE* file = std::fopen(path, mode);
    return file ? new FileStream(file) : nullptr;
}

FileStream::~FileStream()
{
    if (file)
        std::fclose(file);
}

ResultCode FileStream::queryInterface(const TUID _iid, void** obj)
{
    if (!obj)
        return invalidArgument;
    if (FUID(_iid) == FUnknown::iid || FUID(_iid) == IBStream::iid) {
        addRef();
        *obj = static_cast<IBStream*>(this);
        return resultOk;
    }
    *obj = nullptr;
    return noInterface;
}

ResultCode FileStream::read(void* buffer, int32 numBytes, int32* numBytesRead)
{
    // A null buffer or a count of zero or less never reaches the C library. Asking for 10 bytes
    // with 6 left gives a count of 6 and resultFalse; asking for none gives resultOk.
    size_t done = (buffer && numBytes > 0) ? std::fread(buffer, 1, size_t(numBytes), file) : 0;
    if (numBytesRead)
        *numBytesRead = int32(done);
    return (numBytes >= 0 && done == size_t(numBytes)) ? resultOk : resultFalse;
}

ResultCode FileStream::write(void* buffer, int32 numBytes, int32* numBytesWritten)
{
    size_t done = (buffer && numBytes > 0) ? std::fwrite(buffer, 1, size_t(numBytes), file) : 0;
    if (numBytesWritten)
        *numBytesWritten = int32(done);
    return (numBytes >= 0 && done == size_t(numBytes)) ? resultOk : resultFalse;
}

ResultCode FileStream::seek(int64 pos, int32 mode, int64* result)
{
    static_assert(SEEK_SET == fromStart && SEEK_CUR == fromCurrent && SEEK_END == fromEnd,
                  "the seek modes are the C library's");
    // The mode is checked first, so fseeko sees only the three values matched above.
    if (mode < fromStart || mode > fromEnd || fseeko(file, off_t(pos), mode) != 0)
        return resultFalse;
    if (result)
        *result = int64(ftello(file));
    return resultOk;
}

ResultCode FileStream::tell(int64* pos)
{
    if (pos)
        *pos = int64(ftello(file));
    return resultOk;
}

} // namespace Qpx
} // namespace Ostrel
