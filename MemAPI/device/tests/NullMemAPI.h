// A parameter memory and observers that keep nothing and touch every byte
// they are given (so the sanitizers see any overrun): for fuzzers and
// benchmarks, which feed them without end.
#pragma once

#include "FakeMemAPI.h"
#include "Recorders.h"

class NullMemAPI : public FakeMemAPI {
public:
    // Nothing is stored, yet the range check stays: a prmId of kMemPrmCount or more gets E_FAIL,
    // so callers still meet the failing path.
    HRESULT SetPrm(uint16_t prmId, uint16_t, uint32_t value, uint16_t, uint16_t, bool) override
    {
        sink_ = sink_ + prmId + value;
        return prmId < kMemPrmCount ? S_OK : E_FAIL;
    }
    HRESULT SetSceneData(const uint8_t* data, uint32_t size, SEND) override { return touch(data, size); }
    HRESULT SetAllData(const uint8_t* data, uint32_t size) override { return touch(data, size); }

private:
    // Reads bytes 0 to size - 1. A size of 0 gives S_OK without dereferencing data.
    HRESULT touch(const uint8_t* data, uint32_t size)
    {
        for (uint32_t i = 0; i < size; ++i)
            sink_ = sink_ + data[i];
        return S_OK;
    }
    // Volatile makes the compiler keep every store, and with it the read that feeds it. The sum
    // may wrap, which is defined for unsigned.
    volatile uint32_t sink_ = 0;
};

class NullMeterObserver : public UncountedObserver<IMeterObserver> {
public:
    HRESULT Update(const unsigned int* values, unsigned int count) override
    {
        for (unsigned i = 0; i < count; ++i)
            sink_ = sink_ + values[i];
        return S_OK;
    }

private:
    volatile uint32_t sink_ = 0;
};

class NullStatusObserver : public UncountedObserver<IStatusObserver> {
public:
    HRESULT Notify(STATUS_TYPE type, const void* data, unsigned int length) override
    {
        if (type == STATUS_VERSION && data) {
            const auto* texts = static_cast<const uint16_t* const*>(data);
            // length counts bytes, not texts: with 8-byte pointers, 16 means two. Each text runs
            // to its zero unit, and a null entry is skipped.
            for (unsigned i = 0; i < length / sizeof(void*); ++i)
                for (const uint16_t* p = texts[i]; p && *p; ++p)
                    sink_ = sink_ + *p;
        }
        return S_OK;
    }

private:
    volatile uint32_t sink_ = 0;
};
