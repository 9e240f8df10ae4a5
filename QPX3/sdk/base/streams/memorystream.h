// A byte stream in memory, growing as it is written up to a size limit.
#pragma once

#include "sdk/base/streams/ibstream.h"

#include <vector>

namespace Ostrel {
namespace Qpx {

class MemoryStream : public IBStream {
public:
    // Streams are addressed with 32-bit counts; none grows past this.
    static constexpr int64 kMaxSize = int64(1) << 31;

    MemoryStream() = default;
    // maxSize: the largest the stream may grow, and the farthest a seek goes.
    explicit MemoryStream(std::vector<char> bytes, int64 maxSize = kMaxSize)
        : data(std::move(bytes)), maxSize(maxSize)
    {
    }

    // resultFalse when fewer bytes than asked for moved.
    ResultCode read(void* buffer, int32 numBytes, int32* numBytesRead = nullptr) override;
    // resultFalse for a write that would pass the limit (nothing written).
    ResultCode write(void* buffer, int32 numBytes, int32* numBytesWritten = nullptr) override;
    // A position before the start or past the limit is refused; one past the
    // end is allowed (a write there fills the gap with zeros).
    ResultCode seek(int64 pos, int32 mode, int64* result = nullptr) override;
    ResultCode tell(int64* pos) override;

    const std::vector<char>& bytes() const { return data; }

    ResultCode queryInterface(const TUID _iid, void** obj) override;
    QPX_PLAIN_REFCOUNT(refCount)

protected:
    virtual ~MemoryStream() = default;

private:
    int32 refCount = 1;
    std::vector<char> data;
    int64 maxSize = kMaxSize;
    int64 position = 0;
};

} // namespace Qpx
} // namespace Ostrel
