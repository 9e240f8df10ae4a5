// A byte stream over a C file.
#pragma once

#include "sdk/base/streams/ibstream.h"

#include <cstdio>

namespace Ostrel {
namespace Qpx {

class FileStream : public IBStream {
public:
    // Opens with the C library's mode text ("rb", "wb", ...); null when the
    // file cannot be opened (errno tells why). The stream holds one
    // reference; the last release closes the file.
    static FileStream* open(const char8* path, const char8* mode);

    ResultCode queryInterface(const TUID _iid, void** obj) override;
    QPX_PLAIN_REFCOUNT(refCount)
    // resultOk when all bytes moved, else resultFalse.
    ResultCode read(void* buffer, int32 numBytes, int32* numBytesRead = nullptr) override;
    ResultCode write(void* buffer, int32 numBytes, int32* numBytesWritten = nullptr) override;
    ResultCode seek(int64 pos, int32 mode, int64* result = nullptr) override;
    ResultCode tell(int64* pos) override;

protected:
    explicit FileStream(FILE* file) : file(file) {}
    virtual ~FileStream();

private:
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    int32 refCount = 1;
    FILE* file;
};

} // namespace Qpx
} // namespace Ostrel
