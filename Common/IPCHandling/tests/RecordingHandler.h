// A hand-over handler for the low side inside the test process: it records
// its callbacks and can hold WillGetMutex or WillReleaseMutex until Term().
#pragma once

#include "XJSwitcherHandler.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace ipctest {

class RecordingHandler : public CXJSwitcherHandler {
public:
    // The log outlives the handler, which the low side deletes.
    struct Log {
        std::mutex m;
        std::condition_variable cv;
        std::vector<std::string> calls;
        bool holdGet = false;
        bool holdRelease = false;

        void add(const std::string& call)
        {
            std::lock_guard<std::mutex> l(m);
            calls.push_back(call);
            cv.notify_all();
        }
        // Waits until `call` has happened `times` times in all.
        bool waitFor(const std::string& call, int times = 1, double seconds = 5)
        {
            std::unique_lock<std::mutex> l(m);
            return cv.wait_for(l, std::chrono::duration<double>(seconds),
                               [&] { return countLocked(call) >= times; });
        }
        int count(const std::string& call)
        {
            std::lock_guard<std::mutex> l(m);
            return countLocked(call);
        }
        int countLocked(const std::string& call) const
        {
            int n = 0;
            for (const auto& c : calls)
                n += c == call;
            return n;
        }
        std::vector<std::string> snapshot()
        {
            std::lock_guard<std::mutex> l(m);
            return calls;
        }
    };

    explicit RecordingHandler(Log& log) : log_(log) {}

    void Term() override
    {
        std::lock_guard<std::mutex> l(log_.m);
        log_.holdGet = false;
        log_.holdRelease = false;
        log_.calls.push_back("Term");
        log_.cv.notify_all();
    }
    void WillGetMutex() override
    {
        log_.add("WillGetMutex");
        std::unique_lock<std::mutex> l(log_.m);
        log_.cv.wait(l, [this] { return !log_.holdGet; });
    }
    void DidGetMutex() override { log_.add("DidGetMutex"); }
    void WillReleaseMutex() override
    {
        log_.add("WillReleaseMutex");
        std::unique_lock<std::mutex> l(log_.m);
        log_.cv.wait(l, [this] { return !log_.holdRelease; });
    }
    void DidReleaseMutex() override { log_.add("DidReleaseMutex"); }

private:
    Log& log_;
};

}  // namespace ipctest
