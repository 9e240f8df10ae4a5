// Meter buffers: each meter value is stamped with its frame in the block,
// shifted by the output latency and published only when its time has come,
// so meters stay in step with the delayed output.
//
// Threads: values are written and aged on the host's audio thread; the
// editor reads GetValue on the UI thread. The current value is an atomic,
// the only field both threads touch.
#pragma once

#include <atomic>
#include <vector>

const float kQRP_VuBuffer_InitValue = 0.0f;

template <typename T, int N>
class YTemplateVuBufferInfo {
public:
    YTemplateVuBufferInfo() : curValue(T()), offsetFrame(0), readPos(0), writePos(0) {}
    virtual ~YTemplateVuBufferInfo() {}

    // [audio thread] Drops pending values; the offset frame stays.
    virtual void Initialize(const T& value)
    {
        curValue.store(value, std::memory_order_relaxed);
        readPos = 0;
        writePos = 0;
    }
    // [audio thread] With N values pending the write position meets the
    // read position and the channel reads as empty: values are lost, never
    // written out of bounds.
    virtual void SetValue(const T& value, long frame)
    {
        slots[writePos].value = value;
        slots[writePos].frame = frame + offsetFrame;
        writePos = (writePos + 1) % N;
    }
    // [any thread]
    virtual void GetCurValue(T& value) const { value = curValue.load(std::memory_order_relaxed); }
    // [audio thread] Consumes nothing.
    virtual void GetValueByFrame(T& value, long frame) const
    {
        value = curValue.load(std::memory_order_relaxed);
        for (long n = readPos; n != writePos && slots[n].frame <= frame; n = (n + 1) % N)
            value = slots[n].value;
    }
    virtual void SetOffsetFrame(long frame) { offsetFrame = frame; }
    virtual void DecFrame(long frames)
    {
        for (long n = readPos; n != writePos; n = (n + 1) % N)
            slots[n].frame -= frames;
    }
    virtual void Update()
    {
        while (readPos != writePos && slots[readPos].frame <= 0) {
            curValue.store(slots[readPos].value, std::memory_order_relaxed);
            readPos = (readPos + 1) % N;
        }
    }

private:
    struct Slot {
        T value = T();
        long frame = 0;
    };
    Slot slots[N];
    std::atomic<T> curValue;
    long offsetFrame;
    long readPos;
    long writePos;
};

class YVuBuffer {
public:
    YVuBuffer(long channels, float initValue);
    virtual ~YVuBuffer();

    // [audio thread]
    virtual void SetValue(long channel, float value, long frame);
    // [any thread]
    virtual float GetValue(long channel) const;
    // [audio thread]
    virtual void SetOffsetFrame(long frame);
    virtual void DecFrame(long frames);
    virtual void Update();
    virtual void ResetValue(long channel, float value);
    virtual void ResetAllValue(float value);
    virtual long GetNumVuChannels() const;

private:
    YVuBuffer(const YVuBuffer&) = delete;
    YVuBuffer& operator=(const YVuBuffer&) = delete;

    bool ValidChannel(long channel) const { return channel >= 0 && channel < long(channels.size()); }
    std::vector<YTemplateVuBufferInfo<float, 256>*> channels;
};
