#include "DriverLink.h"

#include "UsbBulk.h"

#include <chrono>
#include <cerrno>
#include <system_error>

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace devsim {

namespace {

using Ms = std::chrono::milliseconds;

// How long the link waits for the daemon: its answers come within
// microseconds, so these only bound a daemon that hangs. A caller without a
// connection waits for the attempt under way and one more, so kConnectWait
// covers two attempts: shorter, and on a loaded machine the device went
// unlisted while the daemon was answering.
constexpr Ms kReplyTimeout{2000};
constexpr int kStateTimeoutMs = 2000;
constexpr Ms kConnectWait{2 * kStateTimeoutMs + 1000};
constexpr Ms kRetryInterval{200};


}  // namespace

std::shared_ptr<DriverLink> DriverLink::start(const std::string& socketPath)
{
    std::shared_ptr<DriverLink> link(new DriverLink(socketPath));
    link->self_ = link;
    link->wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (link->wakeFd_ < 0)
        throw std::system_error(errno, std::generic_category(), "eventfd");
    // The threads keep the link alive until they have ended.
    link->reader_ = std::thread([link] { link->readerLoop(); });
    link->callbacks_ = std::thread([link] { link->callbackLoop(); });
    return link;
}

DriverLink::DriverLink(std::string socketPath) : path_(std::move(socketPath)), inBuf_(65536) {}

DriverLink::~DriverLink()
{
    if (fd_ >= 0)
        close(fd_);
    if (wakeFd_ >= 0)
        close(wakeFd_);
    for (Registration& r : registrations_)
        r.observer->Release();
}

void DriverLink::shutdown()
{
    {
        std::lock_guard<std::mutex> g(mutex_);
        stop_ = true;
    }
    cv_.notify_all();
    eventCv_.notify_all();
    idleCv_.notify_all();
    readerCv_.notify_all();
    {
        // Wakes the thread blocked reading; the socket is closed once both
        // threads have ended.
        std::lock_guard<std::mutex> s(sendMutex_);
        if (fd_ >= 0)
            ::shutdown(fd_, SHUT_RDWR);
    }
    for (std::thread* t : {&reader_, &callbacks_}) {
        if (!t->joinable())
            continue;
        if (t->get_id() == std::this_thread::get_id())
            t->detach();  // the last object died inside an observer call
        else
            t->join();
    }
}

// ---- reader thread -----------------------------------------------------------

void DriverLink::readerLoop()
{
    pthread_setname_np(pthread_self(), "zqbulk-reader");
    for (;;) {
        {
            std::unique_lock<std::mutex> lk(mutex_);
            if (stop_)
                return;
            attempting_ = true;
        }
        const bool ok = tryConnect();
        {
            std::unique_lock<std::mutex> lk(mutex_);
            attempting_ = false;
            ++attempts_;
            cv_.notify_all();
            if (!ok) {
                cv_.wait_for(lk, kRetryInterval, [this] { return stop_ || connectNow_; });
                connectNow_ = false;
                continue;
            }
        }
        serve();
        std::unique_lock<std::mutex> lk(mutex_);
        if (stop_)
            return;
        readerCv_.wait(lk, [this] { return !reading_; });
        lostConnection();
    }
}

bool DriverLink::tryConnect()
{
    int fd = connectTo(path_, nullptr);
    if (fd < 0)
        return false;
    // A daemon that stops reading must not hold a writer for ever.
    timeval tv{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    RecordParser parser;
    Record rec;
    if (!sendAll(fd, RecordWriter().u32(kProtocolVersion).frame(Rec::Hello)) ||
        !readRecord(fd, parser, rec, kStateTimeoutMs) || rec.type != Rec::State) {
        close(fd);
        return false;
    }
    {
        std::lock_guard<std::mutex> s(sendMutex_);
        fd_ = fd;
    }
    std::lock_guard<std::mutex> g(mutex_);
    parser_ = std::move(parser);
    connected_ = true;
    broken_ = false;
    ++epoch_;
    // Decided here, not from attempts_ in applyState: the reader counts the
    // attempt only after this returns, and by then the callback thread may
    // already read a real change (a rate change right after the device was
    // opened went untold).
    startingState_ = attempts_ == 0;
    onRecord(rec);
    startingState_ = false;
    eventCv_.notify_one();  // the callback thread reads from here on
    return true;
}

void DriverLink::serve()
{
    std::unique_lock<std::mutex> lk(mutex_);
    for (;;) {
        readerCv_.wait(lk, [this] { return stop_ || broken_ || (waiters_ > 0 && !reading_); });
        if (stop_ || broken_)
            return;
        reading_ = true;
        if (!readSome(lk))
            broken_ = true;
        reading_ = false;
        eventCv_.notify_one();  // the socket is free again
    }
}

bool DriverLink::readSome(std::unique_lock<std::mutex>& lk)
{
    const int fd = fd_;
    lk.unlock();
    // Blocks until the daemon sends, the connection ends, shutdown() shuts
    // the socket down, or an event queued elsewhere needs the callback thread.
    pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
        const bool interrupted = errno == EINTR;
        lk.lock();
        return interrupted;
    }
    if (fds[1].revents & POLLIN) {
        uint64_t count;
        ssize_t ignored = ::read(wakeFd_, &count, sizeof count);
        (void)ignored;
    }
    ssize_t n = 0;
    if (fds[0].revents) {
        do {
            n = recv(fd, inBuf_.data(), inBuf_.size(), 0);
        } while (n < 0 && errno == EINTR);
    }
    lk.lock();
    if (!fds[0].revents)
        return true;
    if (n <= 0)
        return false;
    parser_.feed(inBuf_.data(), static_cast<size_t>(n));
    for (;;) {
        const RecordParser::Result r = parser_.next(record_);
        if (r == RecordParser::kBroken)
            return false;
        if (r == RecordParser::kNeedMore)
            return true;
        onRecord(record_);
    }
}

void DriverLink::onRecord(Record& rec)
{
    RecordReader r(rec.body);
    uint32_t seq = 0;
    switch (rec.type) {
    case Rec::State: {
        uint8_t plugged = 0, stateByte = 0;
        uint32_t rate = 0, generation = 0;
        if (r.u8(&plugged) && r.u8(&stateByte) && r.u32(&rate) && r.u32(&generation))
            applyState(plugged != 0, stateByte, rate, generation);
        return;
    }
    case Rec::OpenReply:
    case Rec::CloseReply:
    case Rec::WriteAccepted:
    case Rec::WriteDone: {
        int32_t result = 0;
        uint32_t extra = 0;
        if (!r.u32(&seq) || !r.i32(&result))
            return;
        r.u32(&extra);
        auto it = pending_.find(seq);
        if (it == pending_.end())
            return;  // given up on
        Pending& p = it->second;
        if (rec.type == Rec::WriteDone && p.async && p.returned) {
            events_.push_back(Event{Event::kComplete, {}, p.port, p.context, extra});
            pending_.erase(it);
            eventCv_.notify_one();
            return;
        }
        if (rec.type == Rec::OpenReply)
            p.generation = extra;
        if (rec.type == Rec::WriteDone) {
            p.done = true;
            p.length = extra;
        }
        p.accepted = true;
        p.result = result;
        cv_.notify_all();
        return;
    }
    case Rec::Receive:
        if (activePort_ && activeToken_ == tokenLocked() && presentLocked()) {
            events_.push_back(Event{Event::kReceive, r.rest(), activePort_, nullptr, 0});
            eventCv_.notify_one();
        }
        return;
    default:
        return;
    }
}

void DriverLink::applyState(bool plugged, uint8_t stateByte, uint32_t rate, uint32_t generation)
{
    const bool wasPresent = plugged_;
    const uint32_t oldRate = rate_;
    plugged_ = plugged;
    stateByte_ = stateByte;
    rate_ = rate;
    if (generation != generation_) {
        generation_ = generation;
        // Writes in flight went with the cable.
        failPending();
    }
    // The state found by the first attempt, right after the plug-in was
    // made, is where things start, not a change.
    const bool initial = startingState_;
    if (wasPresent != plugged && !initial) {
        events_.push_back(Event{Event::kList, {}, nullptr, nullptr, 0});
        if (plugged)
            events_.push_back(Event{Event::kDevice, {}, nullptr, nullptr, 0});
    } else if (plugged && rate != oldRate && !initial) {
        events_.push_back(Event{Event::kDevice, {}, nullptr, nullptr, 0});
    }
    eventCv_.notify_one();
    cv_.notify_all();
}

void DriverLink::lostConnection()
{
    {
        std::lock_guard<std::mutex> s(sendMutex_);
        if (fd_ >= 0)
            close(fd_);
        fd_ = -1;
    }
    parser_ = RecordParser();
    const bool wasPresent = presentLocked();
    connected_ = false;
    plugged_ = false;
    failPending();
    if (wasPresent) {
        events_.push_back(Event{Event::kList, {}, nullptr, nullptr, 0});
        eventCv_.notify_one();
    }
    cv_.notify_all();
}

void DriverLink::failPending()
{
    for (auto it = pending_.begin(); it != pending_.end();) {
        Pending& p = it->second;
        if (p.async && p.returned) {
            // The device is gone: its completion will never come.
            it = pending_.erase(it);
            continue;
        }
        if (!p.accepted || !p.done) {
            p.accepted = true;
            p.done = true;
            p.result = E_FAIL;
        }
        ++it;
    }
    cv_.notify_all();
}

// ---- client calls --------------------------------------------------------------

DriverLink::DeviceState DriverLink::device()
{
    std::unique_lock<std::mutex> lk(mutex_);
    if (!connected_ && !stop_) {
        // An attempt already under way may have started before the daemon.
        const int target = attempts_ + (attempting_ ? 2 : 1);
        connectNow_ = true;
        cv_.notify_all();
        cv_.wait_for(lk, kConnectWait, [&] { return stop_ || connected_ || attempts_ >= target; });
    }
    DeviceState s;
    s.present = presentLocked();
    s.stateByte = s.present ? stateByte_ : 0;
    s.sampleRate = rate_;
    return s;
}

bool DriverLink::sendRecord(const std::vector<uint8_t>& framed)
{
    std::lock_guard<std::mutex> s(sendMutex_);
    return fd_ >= 0 && sendAll(fd_, framed);
}

bool DriverLink::waitFor(std::unique_lock<std::mutex>& lk, uint32_t seq, bool untilDone)
{
    // Nobody reads while the callback thread is in an observer (this may be
    // that observer): the reader reads for us then.
    ++waiters_;
    if (!reading_)
        readerCv_.notify_one();
    const bool replied = cv_.wait_for(lk, kReplyTimeout, [&] {
        auto it = pending_.find(seq);
        return stop_ || it == pending_.end() || (untilDone ? it->second.done : it->second.accepted);
    });
    --waiters_;
    return replied;
}

HRESULT DriverLink::openPort(void* port, uint64_t* token)
{
    std::unique_lock<std::mutex> lk(mutex_);
    if (!presentLocked())
        return E_FAIL;
    if (activePort_ && activePort_ != port && activeToken_ == tokenLocked())
        return kUsbPortBusy;  // one port per plug-in instance, as per device
    const uint32_t seq = nextSeq_++;
    pending_[seq];
    lk.unlock();
    const bool sent = sendRecord(RecordWriter().u32(seq).frame(Rec::OpenPort));
    lk.lock();
    const bool replied = sent && waitFor(lk, seq, false);
    auto it = pending_.find(seq);
    HRESULT result = E_FAIL;
    if (it != pending_.end()) {
        if (replied && it->second.accepted) {
            result = it->second.result;
            if (result >= 0 && it->second.generation != generation_)
                result = E_FAIL;  // unplugged in between
        }
        pending_.erase(it);
    }
    if (result < 0) {
        lk.unlock();
        // The daemon may have given us the port after all.
        if (sent)
            sendRecord(RecordWriter().frame(Rec::ClosePort));
        return result;
    }
    activePort_ = port;
    activeToken_ = tokenLocked();
    *token = activeToken_;
    return S_OK;
}

void DriverLink::closePort(void* port)
{
    bool tell = false;
    {
        std::unique_lock<std::mutex> g(mutex_);
        for (auto it = pending_.begin(); it != pending_.end();) {
            if (it->second.port == port && it->second.async && it->second.returned)
                it = pending_.erase(it);
            else
                ++it;
        }
        if (activePort_ == port) {
            tell = activeToken_ == tokenLocked() && connected_;
            activePort_ = nullptr;
            activeToken_ = 0;
        }
        if (tell) {
            // Closed when this returns, as a driver's close is: the daemon
            // has let the port go, and the next client may open it at once.
            const uint32_t seq = nextSeq_++;
            pending_[seq];
            g.unlock();
            const bool sent = sendRecord(RecordWriter().u32(seq).frame(Rec::ClosePort));
            g.lock();
            if (sent)
                waitFor(g, seq, false);
            pending_.erase(seq);
        }
    }
}

HRESULT DriverLink::write(void* port, uint64_t token, int mode, const uint8_t* bytes, uint32_t length, void* context)
{
    std::unique_lock<std::mutex> lk(mutex_);
    if (!presentLocked() || activePort_ != port || token != tokenLocked())
        return E_FAIL;  // not attached: unplugged, closed, or another daemon
    const uint32_t seq = nextSeq_++;
    Pending& p = pending_[seq];
    p.async = mode == kUsbWriteAsync;
    p.port = port;
    p.context = context;
    lk.unlock();
    // The bytes are copied out here: the caller may free them as soon as
    // the completion arrives, or once it stops listening for it.
    const bool sent =
        sendRecord(RecordWriter().u32(seq).u8(static_cast<uint8_t>(mode)).bytes(bytes, length).frame(Rec::Write));
    lk.lock();
    bool replied = sent && waitFor(lk, seq, false);
    auto it = pending_.find(seq);
    if (it == pending_.end())
        return E_FAIL;
    HRESULT result = replied && it->second.accepted ? it->second.result : E_FAIL;
    if (result >= 0 && !it->second.async) {
        replied = waitFor(lk, seq, true);
        it = pending_.find(seq);
        if (it == pending_.end())
            return E_FAIL;
        result = replied && it->second.done ? it->second.result : E_FAIL;
    }
    if (result < 0 || !it->second.async) {
        pending_.erase(it);
        return result;
    }
    if (it->second.done) {
        // Completed before this caller woke up: report it now.
        events_.push_back(Event{Event::kComplete, {}, port, context, it->second.length});
        pending_.erase(it);
        if (callbackReads_) {
            const uint64_t one = 1;
            ssize_t ignored = ::write(wakeFd_, &one, sizeof one);
            (void)ignored;
        } else {
            eventCv_.notify_one();
        }
    } else {
        it->second.returned = true;
    }
    return result;
}

HRESULT DriverLink::reset(int mode)
{
    {
        std::lock_guard<std::mutex> g(mutex_);
        if (!presentLocked())
            return E_FAIL;
    }
    return sendRecord(RecordWriter().u32(static_cast<uint32_t>(mode)).frame(Rec::Reset)) ? S_OK : E_FAIL;
}

// ---- observers -------------------------------------------------------------------

HRESULT DriverLink::addObserver(void* owner, int kind, IUnknown* observer)
{
    if (!observer)
        return E_POINTER;
    observer->AddRef();
    std::lock_guard<std::mutex> g(mutex_);
    registrations_.push_back(Registration{owner, kind, observer});
    return S_OK;
}

HRESULT DriverLink::removeObserver(void* owner, IUnknown* observer)
{
    if (!observer)
        return E_POINTER;
    removeWhere(owner, observer);
    return S_OK;
}

void DriverLink::removeOwner(void* owner) { removeWhere(owner, nullptr); }

void DriverLink::removeWhere(void* owner, IUnknown* observer)
{
    std::vector<IUnknown*> gone;
    {
        std::unique_lock<std::mutex> lk(mutex_);
        for (auto it = registrations_.begin(); it != registrations_.end();) {
            if (it->owner == owner && (!observer || it->observer == observer)) {
                gone.push_back(it->observer);
                it = registrations_.erase(it);
            } else {
                ++it;
            }
        }
        // Once this returns the observers are not called any more (a call
        // from within a call cannot wait for itself).
        if (callbacks_.get_id() != std::this_thread::get_id())
            idleCv_.wait(lk, [this] { return !dispatching_; });
    }
    for (IUnknown* o : gone)
        o->Release();
}

// ---- callback thread ----------------------------------------------------------------

void DriverLink::callbackLoop()
{
    pthread_setname_np(pthread_self(), "zqbulk-callback");
    std::vector<Registration> targets;
    std::unique_lock<std::mutex> lk(mutex_);
    for (;;) {
        eventCv_.wait(lk, [this] { return stop_ || !events_.empty() || socketFreeLocked(); });
        if (stop_)
            return;
        if (events_.empty()) {
            // Nothing to call: read the socket here, sparing the reader a
            // wake-up per delivery.
            reading_ = callbackReads_ = true;
            const bool ok = readSome(lk);
            reading_ = callbackReads_ = false;
            if (!ok)
                broken_ = true;
            // Off to the observers: waiters need the reader meanwhile.
            if (!ok || (waiters_ > 0 && !events_.empty()))
                readerCv_.notify_one();
            continue;
        }
        Event e = std::move(events_.front());
        events_.pop_front();
        int kind = 0;
        switch (e.type) {
        case Event::kList:
            kind = kListObserver;
            break;
        case Event::kDevice:
            kind = kDeviceObserver;
            break;
        case Event::kReceive:
            kind = kPortReceive;
            break;
        case Event::kComplete:
            kind = kPortComplete;
            break;
        }
        targets.clear();
        for (const Registration& r : registrations_) {
            if (r.kind == kind && (e.port == nullptr || r.owner == e.port)) {
                r.observer->AddRef();
                targets.push_back(r);
            }
        }
        if (targets.empty())
            continue;
        dispatching_ = true;
        lk.unlock();
        deliver(e, targets);
        for (Registration& r : targets)
            r.observer->Release();
        lk.lock();
        dispatching_ = false;
        idleCv_.notify_all();
    }
}

void DriverLink::deliver(const Event& e, const std::vector<Registration>& targets)
{
    for (const Registration& r : targets) {
        switch (e.type) {
        case Event::kList:
            static_cast<IUsbBulkObserver*>(r.observer)->Event(USBBULK_EVENT_DEVICE_LIST_CHANGED);
            break;
        case Event::kDevice:
            static_cast<IUsbBulkDevObserver*>(r.observer)->Event(USBBULKDEV_EVENT_DEVICE_CHANGED);
            break;
        case Event::kReceive: {
            UbPortData data{static_cast<uint32_t>(e.bytes.size()), e.bytes.data()};
            static_cast<IUsbBulkPortObserver*>(r.observer)
                ->Event(static_cast<IUsbBulkPort*>(r.owner), USBBULKPORT_EVENT_RECEIVED,
                        reinterpret_cast<unsigned long>(&data), 0);
            break;
        }
        case Event::kComplete:
            // info: the bytes written (never 0 for a write that completed).
            static_cast<IUsbBulkPortObserver*>(r.observer)
                ->Event(static_cast<IUsbBulkPort*>(r.owner), USBBULKPORT_EVENT_WRITE_COMPLETE, e.length,
                        reinterpret_cast<unsigned long>(e.context));
            break;
        }
    }
}

}  // namespace devsim
