// A read-only window onto part of another stream.
#pragma once

#include "sdk/base/streams/ibstream.h"

namespace Ostrel {
namespace Qpx {

class ReadOnlyBStream : public IBStream {
public:
    // Holds one reference to the source.
    ReadOnlyBStream(IBStream* source, int64 sourceOffset, int64 sectionSize);

    // Passed on to the source (which answers with itself); resultFalse
    // without one.
    ResultCode queryInterface(const TUID _iid, void** obj) override;
    QPX_PLAIN_REFCOUNT(refCount)
    ResultCode read(void* buffer, int32 numBytes, int32* numBytesRead = nullptr) override;
    ResultCode write(void* buffer, int32 numBytes, int32* numBytesWritten = nullptr) override;
    // Always resultOk; the position stays within 0..sectionSize.
    ResultCode seek(int64 pos, int32 mode, int64* result = nullptr) override;
    ResultCode tell(int64* pos) override;

protected:
    virtual ~ReadOnlyBStream();

private:
    ReadOnlyBStream(const ReadOnlyBStream&) = delete;
    ReadOnlyBStream& operator=(const ReadOnlyBStream&) = delete;

    int32 refCount = 1;
    IBStream* source;
    int64 sourceOffset;
    int64 sectionSize;
    int64 seekPosition = 0;
};

} // namespace Qpx
} // namespace Ostrel
