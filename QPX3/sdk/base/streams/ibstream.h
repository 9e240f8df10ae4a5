// The byte stream through which component and controller states travel.
#pragma once

#include "sdk/base/core/funknown.h"

namespace Ostrel {

class IBStream : public FUnknown {
public:
    enum IStreamSeekMode : int32 { kIBSeekSet = 0, kIBSeekCur = 1, kIBSeekEnd = 2 };

    // numBytesRead and numBytesWritten may be null.
    virtual ResultCode read(void* buffer, int32 numBytes, int32* numBytesRead = nullptr) = 0;
    virtual ResultCode write(void* buffer, int32 numBytes, int32* numBytesWritten = nullptr) = 0;
    // mode: fromStart, fromCurrent or fromEnd; result (may be null) receives
    // the new position.
    virtual ResultCode seek(int64 pos, int32 mode, int64* result = nullptr) = 0;
    virtual ResultCode tell(int64* pos) = 0;

    QPX_INTERFACE_IID(IBStream)
};

namespace Qpx {
enum SeekMode : int32 { fromStart = 0, fromCurrent = 1, fromEnd = 2 };
} // namespace Qpx

} // namespace Ostrel
