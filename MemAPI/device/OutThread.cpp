#include "OutThread.h"

#include "SendObserverThread.h"

#include <algorithm>
#include <cstring>
#include <new>

#include <unistd.h>

namespace {

void sleepMs(int ms) { usleep(static_cast<useconds_t>(ms) * 1000); }

IUsbBulkPortObserver* face(SendObserverThread* t) { return static_cast<IUsbBulkPortObserver*>(t); }

}  // namespace

OutThread::OutThread(IUsbBulkPort* port) : IntervalThread(20, "Out"), port_(port)
{
    if (port_) {
        sendObserver_ = new SendObserverThread(this);
        sendObserver_->start();
        port_->SetObserver(kUsbPortObserverComplete, face(sendObserver_));
    }
}

OutThread::~OutThread()
{
    stop();
    {
        MyLocker g(&outLock_);
        detachPort();
        clearBuf();
    }
    if (sendObserver_) {
        sendObserver_->detach();
        sendObserver_->Release();
        sendObserver_ = nullptr;
    }
    freeChunks();
}

bool OutThread::sendSysEx(const std::vector<unsigned char>& msg, bool async)
{
    if (msg.empty())
        return false;
    if (async) {
        bool wakeUp;
        bool first;
        {
            MyLocker g(&outLock_);
            if (!port_)
                return false;
            first = pending_ == 0;
            try {
                buffers_.push_back(msg);
            } catch (const std::bad_alloc&) {
                return false;
            }
            pending_ += static_cast<uint32_t>(msg.size());
            wakeUp = !writeInFlight_;
        }
        if (wakeUp)
            wake();
        else if (first)
            retime();  // a write is in flight: its completion or the interval lets it go
        return true;
    }

    // Written at once: let earlier output go first, but never wait for ever
    // (completions stop coming when the device is gone).
    for (int i = 0; i < kSyncWaitTries && isWriteInFlight(); ++i)
        sleepMs(kSyncWaitMs);
    for (int i = 0; i < kSyncWaitTries && bufferCount() != 0; ++i)
        sleepMs(kSyncWaitMs);
    MyLocker g(&outLock_);
    if (!port_)
        return false;
    // The driver gets its own copy: the caller's vector is const.
    std::vector<unsigned char> copy(msg);
    const uint64_t number = ++handed_;
    if (port_->Write(kUsbWriteSync, static_cast<unsigned int>(copy.size()), copy.data(), nullptr) >= 0)
        return true;
    // Told from the output thread, which is woken for it.
    lost_ = true;
    ++lostCount_;
    lostThrough_ = std::max(lostThrough_, number);
    wake();
    return false;
}

void OutThread::run()
{
    output();
    bool tell;
    bool idle;
    {
        MyLocker g(&outLock_);
        tell = lost_;
        lost_ = false;
        idle = takesMoreLocked();
    }
    std::lock_guard<std::mutex> l(listenerMutex_);
    if (tell && listener_)
        listener_();
    if (idle && idleListener_)
        idleListener_();
}

void OutThread::setLossListener(std::function<void()> listener)
{
    std::lock_guard<std::mutex> l(listenerMutex_);
    listener_ = std::move(listener);
}

void OutThread::setIdleListener(std::function<void()> listener)
{
    std::lock_guard<std::mutex> l(listenerMutex_);
    idleListener_ = std::move(listener);
}

bool OutThread::takesMore()
{
    MyLocker g(&outLock_);
    return takesMoreLocked();
}

bool OutThread::takesMoreLocked() const { return held_ || !port_ || pending_ == 0; }

void OutThread::output()
{
    MyLocker g(&outLock_);
    giveUpHungWrites();
    if (held_ || pending_ == 0 || !port_)
        return;
    if (retryMs_ != 0 && Clock::now() < retryAt_)
        return;
    while (pending_ != 0) {
        uint32_t size = std::min(pending_, kMaxWrite);
        auto* chunk = new (std::nothrow) unsigned char[size];
        if (!chunk)
            return;
        // Whole buffers while they fit; the one crossing the limit gives its
        // head and stays the oldest, shortened to its unsent tail.
        uint32_t filled = 0;
        while (filled < size) {
            std::vector<unsigned char>& b = buffers_.front();
            size_t n = std::min<size_t>(b.size() - offset_, size - filled);
            std::memcpy(chunk + filled, b.data() + offset_, n);
            filled += static_cast<uint32_t>(n);
            offset_ += n;
            if (offset_ == b.size()) {
                buffers_.pop_front();
                offset_ = 0;
            }
        }
        // Known before the write: a driver may complete it before Write returns.
        const uint64_t number = ++handed_;
        {
            std::lock_guard<std::mutex> c(chunkMutex_);
            inFlight_[chunk] = Flight{Clock::now(), false, number};
        }
        HRESULT r = port_->Write(kUsbWriteAsync, size, chunk, chunk);
        if (r == kUsbWriteBusy) {
            // Nothing was taken: the same bytes go again, later.
            {
                std::lock_guard<std::mutex> c(chunkMutex_);
                inFlight_.erase(chunk);
            }
            putBack(chunk, size);
            delete[] chunk;
            backOff();
            return;
        }
        if (r < 0 && r != kUsbWritePending) {
            // Everything buffered goes with the failed write; whoever
            // listens learns that the device may lack it.
            completed(chunk);
            clearBuf();
            lost_ = true;
            ++lostCount_;
            lostThrough_ = std::max(lostThrough_, number);
            backOff();
            return;
        }
        retryMs_ = 0;
        writeInFlight_ = true;
        pending_ -= size;
    }
}

void OutThread::backOff()
{
    retryMs_ = retryMs_ == 0 ? kRetryFirstMs : std::min(retryMs_ * 2, kRetryMaxMs);
    retryAt_ = Clock::now() + std::chrono::milliseconds(retryMs_);
}

void OutThread::giveUpHungWrites()
{
    const Clock::time_point now = Clock::now();
    uint32_t hung = 0;
    uint64_t through = 0;
    {
        std::lock_guard<std::mutex> c(chunkMutex_);
        for (auto& f : inFlight_) {
            if (!f.second.givenUp && now - f.second.since >= std::chrono::milliseconds(kCompletionWaitMs)) {
                // Kept until its completion or the port's end: the driver
                // may still read it.
                f.second.givenUp = true;
                ++hung;
                through = std::max(through, f.second.number);
            }
        }
    }
    if (hung == 0)
        return;
    lost_ = true;
    lostCount_ += hung;
    lostThrough_ = std::max(lostThrough_, through);
    writeInFlight_ = false;
}

void OutThread::settle(const std::function<bool()>& present)
{
    for (;;) {
        {
            std::lock_guard<std::mutex> c(chunkMutex_);
            if (std::none_of(inFlight_.begin(), inFlight_.end(), [](const auto& f) { return !f.second.givenUp; }))
                return;
        }
        if (!present()) {
            MyLocker g(&outLock_);
            uint32_t out = 0;
            uint64_t through = 0;
            {
                std::lock_guard<std::mutex> c(chunkMutex_);
                for (auto& f : inFlight_) {
                    if (!f.second.givenUp) {
                        f.second.givenUp = true;
                        ++out;
                        through = std::max(through, f.second.number);
                    }
                }
            }
            if (out != 0) {
                lost_ = true;
                lostCount_ += out;
                lostThrough_ = std::max(lostThrough_, through);
            }
            writeInFlight_ = false;
            return;
        }
        // The output thread gives a hung write up within its bound.
        sleepMs(2);
    }
}

void OutThread::putBack(const unsigned char* chunk, uint32_t size)
{
    // The front buffer's sent head is the chunk's tail.
    if (offset_ != 0) {
        std::vector<unsigned char>& b = buffers_.front();
        b.erase(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(offset_));
        offset_ = 0;
    }
    buffers_.emplace_front(chunk, chunk + size);
}

bool OutThread::hasWork()
{
    {
        MyLocker g(&outLock_);
        if (pending_ != 0 && port_)
            return true;
    }
    std::lock_guard<std::mutex> c(chunkMutex_);
    for (const auto& f : inFlight_) {
        if (!f.second.givenUp)
            return true;
    }
    return false;
}

void OutThread::ready()
{
    {
        MyLocker g(&outLock_);
        writeInFlight_ = false;
    }
    wake();
}

void OutThread::lockOutput(bool hold)
{
    {
        MyLocker g(&outLock_);
        held_ = hold;
    }
    if (!hold)
        wake();
}

void OutThread::flush()
{
    wake();
    for (int i = 0; i < kSyncWaitTries * kSyncWaitMs; ++i) {
        {
            MyLocker g(&outLock_);
            if (pending_ == 0 || held_ || !port_)
                return;
        }
        sleepMs(1);
    }
}

void OutThread::setAsyncPort(IUsbBulkPort* port)
{
    MyLocker g(&outLock_);
    if (port == port_)
        return;
    // Output meant for the old port never reaches the new one: after a
    // hand-over it would overwrite the other program's settings.
    detachPort();
    clearBuf();
    port_ = port;
    if (port_ && sendObserver_)
        port_->SetObserver(kUsbPortObserverComplete, face(sendObserver_));
}

void OutThread::clearBuf()
{
    MyLocker g(&outLock_);
    buffers_.clear();
    offset_ = 0;
    pending_ = 0;
}

void OutThread::completed(void* chunk)
{
    std::lock_guard<std::mutex> g(chunkMutex_);
    auto* c = static_cast<unsigned char*>(chunk);
    if (inFlight_.erase(c))
        delete[] c;
}

uint32_t OutThread::lostWrites()
{
    MyLocker g(&outLock_);
    return lostCount_;
}

uint64_t OutThread::handedWrites()
{
    MyLocker g(&outLock_);
    return handed_;
}

uint64_t OutThread::lostThrough()
{
    MyLocker g(&outLock_);
    return lostThrough_;
}

uint32_t OutThread::pendingBytes()
{
    MyLocker g(&outLock_);
    return pending_;
}

size_t OutThread::bufferCount()
{
    MyLocker g(&outLock_);
    return buffers_.size();
}

bool OutThread::isWriteInFlight()
{
    MyLocker g(&outLock_);
    return writeInFlight_;
}

void OutThread::detachPort()
{
    if (port_ && sendObserver_)
        port_->SetObserver(kUsbObserverRemove, face(sendObserver_));
    port_ = nullptr;
    // Completions of the old port will not come any more.
    writeInFlight_ = false;
    // Its losses concern nobody now: the next port starts afresh.
    lost_ = false;
    retryMs_ = 0;
    freeChunks();
}

void OutThread::freeChunks()
{
    std::lock_guard<std::mutex> g(chunkMutex_);
    for (auto& f : inFlight_)
        delete[] f.first;
    inFlight_.clear();
}
