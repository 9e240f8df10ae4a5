// Helpers of the SDK base tests: 16-bit literals, a stream in memory and a
// reference-counted object that reports its destruction.
#pragma once

#include "sdk/base/objects/fobject.h"
#include "sdk/base/streams/ibstream.h"

#include <cstring>
#include <string>
#include <vector>

namespace sdktest {

using namespace Ostrel;

// A terminated 16-bit text from a UTF-16 literal.
class W {
public:
    W(const char16_t* text)
    {
        for (; *text; ++text)
            units.push_back(char16(*text));
        units.push_back(0);
    }
    operator const char16*() const { return units.data(); }
    operator char16*() { return units.data(); }
    const char16* p() const { return units.data(); }

private:
    std::vector<char16> units;
};

inline std::u16string U(const char16* text)
{
    std::u16string s;
    for (; text && *text; ++text)
        s.push_back(char16_t(uint16(*text)));
    return s;
}

inline std::u16string U(const char16* text, int32 n)
{
    std::u16string s;
    for (int32 i = 0; i < n; ++i)
        s.push_back(char16_t(uint16(text[i])));
    return s;
}

inline std::string bytes(const char* text, size_t n)
{
    return std::string(text, n);
}

// Counts its destruction in a counter the test owns.
class Counted : public FObject {
public:
    explicit Counted(int* destroyed = nullptr) : destroyed(destroyed) {}
    ~Counted() override
    {
        if (destroyed)
            ++*destroyed;
    }
    QPX_OBJECT_TYPE(Counted, FObject, "Counted")

private:
    int* destroyed;
};

// A growable stream in memory. Can be made to fail seeks to the end, to act
// as a stream that cannot tell its length.
class MemoryStream : public IBStream {
public:
    MemoryStream() = default;
    explicit MemoryStream(const std::string& content) : data(content) {}

    ResultCode queryInterface(const TUID _iid, void** obj) override
    {
        if (FUID(_iid) == FUnknown::iid || FUID(_iid) == IBStream::iid) {
            addRef();
            *obj = static_cast<IBStream*>(this);
            return resultOk;
        }
        *obj = nullptr;
        return noInterface;
    }
    uint32 addRef() override { return uint32(++refCount); }
    uint32 release() override { return uint32(--refCount); }  // owned by the test

    ResultCode read(void* buffer, int32 n, int32* done) override
    {
        int64 left = int64(data.size()) - pos;
        int32 count = n < 0 ? 0 : (left < n ? int32(left < 0 ? 0 : left) : n);
        if (count)
            std::memcpy(buffer, data.data() + pos, size_t(count));
        pos += count;
        if (done)
            *done = count;
        ++reads;
        return count == n ? resultOk : resultFalse;
    }
    ResultCode write(void* buffer, int32 n, int32* done) override
    {
        if (n < 0)
            return invalidArgument;
        if (size_t(pos) + size_t(n) > data.size())
            data.resize(size_t(pos) + size_t(n));
        if (n)
            std::memcpy(&data[size_t(pos)], buffer, size_t(n));
        pos += n;
        if (done)
            *done = n;
        return resultOk;
    }
    ResultCode seek(int64 p, int32 mode, int64* result) override
    {
        if (mode == 2 && !canSeekEnd)
            return resultFalse;
        int64 base = mode == 0 ? 0 : mode == 1 ? pos : int64(data.size());
        if (base + p < 0)
            return resultFalse;
        pos = base + p;
        if (result)
            *result = pos;
        return resultOk;
    }
    ResultCode tell(int64* p) override
    {
        if (p)
            *p = pos;
        return resultOk;
    }

    std::string data;
    int64 pos = 0;
    int refCount = 1;
    int reads = 0;
    bool canSeekEnd = true;
};

} // namespace sdktest
