// For tests of readers that must never wait on a FIFO: while it lives, a
// thread frees any reader that opened the FIFO and waits there for a writer
// (it opens the other end and closes it again), so that a reader with that
// fault fails its test instead of hanging it. waitedOn() says whether one
// had to be freed.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

class FifoRescue {
public:
    explicit FifoRescue(std::string fifo) : fifo_(std::move(fifo)), thread_([this] { run(); }) {}
    ~FifoRescue()
    {
        {
            std::lock_guard<std::mutex> g(lock_);
            done_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    FifoRescue(const FifoRescue&) = delete;
    FifoRescue& operator=(const FifoRescue&) = delete;

    bool waitedOn() const
    {
        std::lock_guard<std::mutex> g(lock_);
        return waitedOn_;
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> g(lock_);
        while (!changed_.wait_for(g, std::chrono::seconds(5), [this] { return done_; })) {
            // Opens only while a reader waits on the other end.
            const int fd = ::open(fifo_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                waitedOn_ = true;
                ::close(fd);
            }
        }
    }

    const std::string fifo_;
    mutable std::mutex lock_;
    std::condition_variable changed_;
    bool done_ = false;
    bool waitedOn_ = false;
    std::thread thread_;
};
