// 16-bit text in a buffer of fixed size that the caller owns.
#pragma once

#include "sdk/base/core/ftypes.h"

namespace Ostrel {

class UString {
public:
    // size: capacity in characters, the terminator included.
    UString(char16* buffer, int32 size) : thisBuffer(buffer), thisSize(size) {}

    int32 getSize() const { return thisSize; }
    operator const char16*() const { return thisBuffer; }

    // Characters before the first 0, at most the size.
    int32 getLength() const;
    // Copy up to n characters (all that fit when n is negative or not below
    // the size), stopping after a terminator; the last place is always 0.
    UString& assign(const char16* text, int32 n = -1);
    UString& append(const char16* text, int32 n = -1);
    const UString& copyTo(char16* out, int32 outSize) const;
    UString& fromAscii(const char8* text, int32 n = -1);
    // Keeps the low byte of each character.
    const UString& toAscii(char8* out, int32 outSize) const;

    // "%.*lf": the text is cut to the room there is.
    bool printFloat(double value, int32 precision = 4);
    bool printInt(int64 value);
    bool scanFloat(double& value) const;
    bool scanInt(int64& value) const;

protected:
    // Copies up to the smaller size, stopping after a terminator; the last
    // place of out is set to 0.
    template <class To, class Convert>
    void copyOut(To* out, int32 outSize, Convert convert) const;

    char16* thisBuffer;
    int32 thisSize;
};

template <int32 N>
class UStringBuffer : public UString {
public:
    UStringBuffer() : UString(data, N) { data[0] = 0; }
    // Empty, then filled from the ASCII text when it is not null.
    UStringBuffer(const char8* text, int32 n = -1) : UString(data, N)
    {
        data[0] = 0;
        if (text)
            fromAscii(text, n);
    }
    UStringBuffer(const UStringBuffer& other) : UString(data, N) { assign(other.data); }
    UStringBuffer& operator=(const UStringBuffer& other)
    {
        assign(other.data);
        return *this;
    }

private:
    char16 data[N];
};

typedef UStringBuffer<128> UString128;
typedef UStringBuffer<256> UString256;

} // namespace Ostrel
