#include "MyQpxPresetFile.h"

#include "SafeFile.h"

#include "sdk/base/streams/presetfile.h"

#include <cerrno>
#include <cstring>
#include <vector>

using Ostrel::FUID;
using Ostrel::IPtr;
using Ostrel::Qpx::PresetFile;

namespace {

using namespace Ostrel;

// A preset's bytes in memory: read from a file read whole, or written
// whole before they go to the file.
class BytesStream : public IBStream {
public:
    BytesStream() = default;
    explicit BytesStream(const std::string& bytes) : data(bytes.begin(), bytes.end()) {}

    ResultCode read(void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        if (numBytesRead)
            *numBytesRead = 0;
        if (numBytes < 0 || (!buffer && numBytes > 0))
            return invalidArgument;
        const int64 left = int64(data.size()) - position;
        const int32 count = left <= 0 ? 0 : (left < numBytes ? int32(left) : numBytes);
        if (count > 0)
            std::memcpy(buffer, data.data() + position, size_t(count));
        position += count;
        if (numBytesRead)
            *numBytesRead = count;
        return count == numBytes ? resultOk : resultFalse;
    }
    ResultCode write(void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        if (numBytesWritten)
            *numBytesWritten = 0;
        if (numBytes < 0 || (!buffer && numBytes > 0) ||
            position + numBytes > int64(MyQpxPresetFile::kMaxFileBytes))
            return resultFalse;
        if (size_t(position + numBytes) > data.size())
            data.resize(size_t(position + numBytes));
        if (numBytes > 0)
            std::memcpy(data.data() + position, buffer, size_t(numBytes));
        position += numBytes;
        if (numBytesWritten)
            *numBytesWritten = numBytes;
        return resultOk;
    }
    ResultCode seek(int64 pos, int32 mode, int64* result) override
    {
        const int64 base = mode == Qpx::fromStart ? 0 : mode == Qpx::fromCurrent ? position
                           : mode == Qpx::fromEnd ? int64(data.size()) : -1;
        if (base < 0 || pos < -int64(MyQpxPresetFile::kMaxFileBytes) || pos > int64(MyQpxPresetFile::kMaxFileBytes) ||
            base + pos < 0)
            return resultFalse;
        position = base + pos;
        if (result)
            *result = position;
        return resultOk;
    }
    ResultCode tell(int64* pos) override
    {
        if (!pos)
            return invalidArgument;
        *pos = position;
        return resultOk;
    }
    ResultCode queryInterface(const TUID _iid, void** obj) override
    {
        if (queryInterfaceAs<IBStream>(_iid, obj, this) || queryInterfaceAs<FUnknown>(_iid, obj, this))
            return resultOk;
        *obj = nullptr;
        return noInterface;
    }
    QPX_PLAIN_REFCOUNT(refCount)

    std::string bytes() const { return std::string(data.begin(), data.end()); }

private:
    virtual ~BytesStream() = default;

    int32 refCount = 1;
    std::vector<char> data;
    int64 position = 0;
};

}  // namespace

bool MyQpxPresetFile::read(const char* path, std::string& bytes, std::string& why)
{
    bytes.clear();
    if (!path) {
        errno = EINVAL;
        why = std::strerror(EINVAL);
        return false;
    }
    return safefile::readRegularFile(path, kMaxFileBytes, bytes, why);
}

int MyQpxPresetFile::checkID(const char* path, const FUID& uid)
{
    std::string bytes, why;
    return read(path, bytes, why) ? checkID(bytes, uid) : -1;
}

int MyQpxPresetFile::checkID(const std::string& bytes, const FUID& uid)
{
    try {
        IPtr<BytesStream> stream(new BytesStream(bytes), false);
        PresetFile file(stream);
        if (!file.readChunkList())
            return -1;
        return file.getClassID() == uid ? 1 : 0;
    } catch (...) {
        return -1;
    }
}

bool MyQpxPresetFile::save(const char* path, const FUID& uid)
{
    errno = 0;
    error_.clear();
    if (!path || !component_)
        return false;
    try {
        IPtr<BytesStream> stream(new BytesStream, false);
        if (!PresetFile::savePreset(stream, uid, component_))
            return false;
        const std::string bytes = stream->bytes();
        if (checkID(bytes, uid) != 1)
            return false;
        if (safefile::writeFileAtomically(path, bytes, error_))
            return true;
        // The writer's text names the file; the caller shows errno's when set.
        return false;
    } catch (...) {
        return false;
    }
}

bool MyQpxPresetFile::load(const char* path, const FUID& uid)
{
    errno = 0;
    error_.clear();
    if (!path || !component_)
        return false;
    std::string bytes;
    if (!read(path, bytes, error_))
        return false;
    return load(bytes, uid);
}

bool MyQpxPresetFile::load(const std::string& bytes, const FUID& uid)
{
    errno = 0;
    error_.clear();
    if (!component_)
        return false;
    try {
        IPtr<BytesStream> stream(new BytesStream(bytes), false);
        return PresetFile::loadPreset(stream, uid, component_);
    } catch (...) {
        return false;
    }
}
