// The bulk plug-in's link to the simulated ZQ640: one connection to the
// daemon per plug-in instance, kept up by a reader thread (which reconnects
// while no daemon answers), and a callback thread of its own that calls the
// observers, as the driver's callbacks come from the driver's threads.
//
// While connected, the callback thread reads the socket itself whenever it
// has nothing to call, so a delivery costs one wake-up, not two. The reader
// takes the socket over only while the callback thread is busy in an
// observer and someone (that observer too) waits for the daemon's reply.
// One thread at a time reads (`reading_`).
//
// Observers are called with no lock of the link held; taking one out waits
// for a call in progress, unless it is taken out from within a call.
#pragma once

#include "CrossPlatformCOM.h"
#include "DevSimWire.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace devsim {

class DriverLink {
public:
    // What observers watch. The port kinds are those of IUsbBulkPort::SetObserver.
    enum Kind { kPortReceive = 3, kPortComplete = 4, kListObserver = 100, kDeviceObserver = 101 };

    struct DeviceState {
        bool present = false;  // the daemon runs and the device is plugged in
        uint8_t stateByte = 0;
        uint32_t sampleRate = 0;
    };

    // Connects to the daemon at socketPath (tried again every 200 ms while
    // it does not answer) and starts both threads.
    static std::shared_ptr<DriverLink> start(const std::string& socketPath);
    ~DriverLink();
    DriverLink(const DriverLink&) = delete;
    DriverLink& operator=(const DriverLink&) = delete;

    // Ends both threads (joined, unless called on one of them).
    void shutdown();

    // [any thread] The device as the daemon last reported it. Without a
    // connection, one attempt to connect is made first.
    DeviceState device();

    // [any thread] The bulk port for `port` (an IUsbBulkPort); *token
    // identifies this opening (a port is dead after an unplug).
    HRESULT openPort(void* port, uint64_t* token);
    void closePort(void* port);
    // Mode 1 (synchronous) and 2 (port-open message) return when the device
    // has taken the bytes; mode 3 returns once the daemon accepted them and
    // reports the completion with `context` to the port's kind-4 observers.
    HRESULT write(void* port, uint64_t token, int mode, const uint8_t* bytes, uint32_t length, void* context);
    HRESULT reset(int mode);

    // Registrations hold a reference on the observer until they are taken
    // out (by observer, or every one of an owner when the owner dies).
    HRESULT addObserver(void* owner, int kind, IUnknown* observer);
    HRESULT removeObserver(void* owner, IUnknown* observer);
    void removeOwner(void* owner);

private:
    struct Pending {
        bool async = false;
        bool accepted = false;
        bool done = false;
        bool returned = false;  // an asynchronous write's caller has its answer
        HRESULT result = S_OK;
        uint32_t generation = 0;
        uint32_t length = 0;
        void* port = nullptr;
        void* context = nullptr;
    };
    struct Event {
        enum Type { kList, kDevice, kReceive, kComplete } type;
        std::vector<uint8_t> bytes;
        void* port = nullptr;
        void* context = nullptr;
        uint32_t length = 0;
    };
    struct Registration {
        void* owner;
        int kind;
        IUnknown* observer;
    };

    explicit DriverLink(std::string socketPath);

    void readerLoop();
    void callbackLoop();
    bool tryConnect();
    // [reader thread] Reads for waiters while the callback thread is busy;
    // returns once the link broke or stops.
    void serve();
    // [the thread that set reading_, mutex_ held, released while blocked]
    // Reads what the daemon sent and handles its records; false when the
    // connection is gone or the stream is broken. Returns early, true, when
    // woken through wakeFd_.
    bool readSome(std::unique_lock<std::mutex>& lk);
    // Under mutex_: whether the callback thread may take the socket.
    bool socketFreeLocked() const { return connected_ && !broken_ && !reading_; }
    void onRecord(Record& rec);
    // Under mutex_.
    void applyState(bool plugged, uint8_t stateByte, uint32_t rate, uint32_t generation);
    void lostConnection();
    // The device or the daemon went: waiting callers fail, completions of
    // accepted asynchronous writes will never come.
    void failPending();
    bool presentLocked() const { return connected_ && plugged_; }
    uint64_t tokenLocked() const { return (static_cast<uint64_t>(epoch_) << 32) | generation_; }
    bool sendRecord(const std::vector<uint8_t>& framed);
    // Waits for a reply to seq; false on time-out or a lost link.
    bool waitFor(std::unique_lock<std::mutex>& lk, uint32_t seq, bool untilDone);
    void deliver(const Event& e, const std::vector<Registration>& targets);
    // Takes out the owner's registrations of observer (every one when null).
    void removeWhere(void* owner, IUnknown* observer);

    const std::string path_;
    std::weak_ptr<DriverLink> self_;

    std::mutex mutex_;  // everything below but the socket
    std::condition_variable cv_;        // replies, connection attempts
    std::condition_variable eventCv_;   // the event queue, the socket free
    std::condition_variable idleCv_;    // no observer call in progress
    std::condition_variable readerCv_;  // the reader is wanted
    bool stop_ = false;
    bool connected_ = false;
    bool broken_ = false;        // the connection died; the reader cleans up
    bool reading_ = false;       // a thread reads the socket
    bool callbackReads_ = false; // ...and it is the callback thread
    int waiters_ = 0;            // callers waiting for a reply
    bool plugged_ = false;
    uint8_t stateByte_ = 0;
    uint32_t rate_ = 0;
    uint32_t generation_ = 0;
    uint32_t epoch_ = 0;         // counts connections
    int attempts_ = 0;           // connection attempts finished
    bool startingState_ = false; // the State being applied is the first attempt's answer
    bool attempting_ = false;
    bool connectNow_ = false;
    uint32_t nextSeq_ = 1;
    std::map<uint32_t, Pending> pending_;
    void* activePort_ = nullptr;
    uint64_t activeToken_ = 0;
    std::deque<Event> events_;
    std::vector<Registration> registrations_;
    bool dispatching_ = false;

    std::mutex sendMutex_;  // the socket: writes, and closing it
    int fd_ = -1;           // changed only while not connected_, nobody reading
    int wakeFd_ = -1;       // eventfd: wakes the callback thread from reading
    // The thread that reads only.
    RecordParser parser_;
    Record record_;
    std::vector<uint8_t> inBuf_;

    std::thread reader_;
    std::thread callbacks_;
};

}  // namespace devsim
