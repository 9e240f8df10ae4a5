// A byte stream in memory, growing as it is written.
#pragma once

#include "sdk/base/streams/ibstream.h"

#include <vector>

namespace qpx3host {

using namespace Ostrel;

class MemoryStream : public IBStream {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<char> bytes) : data(std::move(bytes)) {}

    // resultFalse when fewer bytes than asked for moved.
    ResultCode read(void* buffer, int32 numBytes, int32* numBytesRead = nullptr) override;
    ResultCode write(void* buffer, int32 numBytes, int32* numBytesWritten = nullptr) override;
    // A position before the start is refused; one past the end is allowed
    // (a write there fills the gap with zeros).
    ResultCode seek(int64 pos, int32 mode, int64* result = nullptr) override;
    ResultCode tell(int64* pos) override;

    const std::vector<char>& bytes() const { return data; }

    ResultCode queryInterface(const TUID _iid, void** obj) override;
    QPX_PLAIN_REFCOUNT(refCount)

private:
    virtual ~MemoryStream() = default;

    int32 refCount = 1;
    std::vector<char> data;
    int64 position = 0;
};

} // namespace qpx3host
