// Recording meter and status observers for tests.
#pragma once

#include "ModelService.h"
#include "UncountedObserver.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// Each delivery is copied under m_ and then announced through cv_, so a test can wait in waitFor()
// while blocks arrive from another thread and then read its own copy from blocks().
class RecordingMeterObserver : public UncountedObserver<IMeterObserver> {
public:
    HRESULT Update(const unsigned int* values, unsigned int count) override
    {
        std::lock_guard<std::mutex> g(m_);
        // The values are copied, so the block stays readable after the caller's array is gone. A
        // count of 0 is stored as an empty block and still counts in waitFor().
        blocks_.emplace_back(values, values + count);
        cv_.notify_all();
        // The callback runs while m_ is held, so it must not call blocks() or waitFor() on this
        // observer: the mutex is not recursive.
        if (onUpdate)
            onUpdate();
        return S_OK;
    }
    std::vector<std::vector<unsigned int>> blocks() const
    {
        std::lock_guard<std::mutex> g(m_);
        return blocks_;
    }
    // n is the total since construction, not the number of new blocks, so a block that came before
    // the call counts. Returns false when the time runs out first.
    bool waitFor(size_t n, int timeoutMs = 5000) const
    {
        std::unique_lock<std::mutex> l(m_);
        return cv_.wait_for(l, std::chrono::milliseconds(timeoutMs), [&] { return blocks_.size() >= n; });
    }
    std::function<void()> onUpdate;

private:
    mutable std::mutex m_;
    mutable std::condition_variable cv_;
    std::vector<std::vector<unsigned int>> blocks_;
};

class RecordingStatusObserver : public UncountedObserver<IStatusObserver> {
public:
    struct Note {
        STATUS_TYPE type;
        unsigned int length;
        std::vector<std::u16string> texts;  // type 1: the three strings ("" for null)
        std::vector<bool> present;          // type 1: which pointers were set
    };

    HRESULT Notify(STATUS_TYPE type, const void* data, unsigned int length) override
    {
        Note n{type, length, {}, {}};
        if (type == STATUS_VERSION && data) {
            const auto* texts = static_cast<const uint16_t* const*>(data);
            // The length is in bytes of the pointer array: 24 bytes hold three pointers of 8
            // bytes.
            for (unsigned i = 0; i < length / sizeof(void*); ++i) {
                n.present.push_back(texts[i] != nullptr);
                std::u16string s;
                // A null pointer yields an empty text, which only the entry in present tells apart
                // from a real empty string.
                for (const uint16_t* p = texts[i]; p && *p; ++p)
                    s.push_back(static_cast<char16_t>(*p));
                n.texts.push_back(s);
            }
        }
        {
            std::lock_guard<std::mutex> g(m_);
            notes_.push_back(n);
            cv_.notify_all();
        }
        // The lock is released by now, so the callback may call notes().
        if (onNotify)
            onNotify();
        return S_OK;
    }
    std::vector<Note> notes() const
    {
        std::lock_guard<std::mutex> g(m_);
        return notes_;
    }
    bool waitFor(size_t n, int timeoutMs = 5000) const
    {
        std::unique_lock<std::mutex> l(m_);
        return cv_.wait_for(l, std::chrono::milliseconds(timeoutMs), [&] { return notes_.size() >= n; });
    }
    std::function<void()> onNotify;

private:
    mutable std::mutex m_;
    mutable std::condition_variable cv_;
    std::vector<Note> notes_;
};
