// The daemon of the simulated ZQ640: the Unix socket, its clients (driver
// plug-ins and control commands), the USB cable (plugged or not), the sample
// rate, the one client that holds the bulk port, and the faults on the link.
// One thread runs everything, so the device needs no lock.
#pragma once

#include "ControlCommands.h"
#include "DevSimWire.h"
#include "Device.h"
#include "FaultShaper.h"
#include "TrafficLog.h"

#include <chrono>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

namespace devsim {

struct ServerOptions {
    std::string socketPath;
    uint32_t sampleRate = 44100;
    bool plugged = true;
    uint32_t faultSeed = 0x5A640;
    // The host's writes kept for `writes`; tests lower it to lose some.
    size_t writesKept = TrafficLog::kMaxWrites;
};

class Server : public DeviceOutput, public ControlTarget {
public:
    // Clients of the device (the driver's plug-ins) served at once; one
    // more is refused (a plug-in tries again) until one leaves.
    static constexpr size_t kMaxClients = 64;
    // Places for connections that are not device clients: new ones that
    // have not said what they are, and control commands. Device clients never
    // take them. When they are all taken and another connection waits, the
    // oldest of them is closed for it (one a round, so that each newcomer is
    // read before it can be pushed out in turn): no crowd of connections
    // keeps a control command or a new driver out.
    static constexpr size_t kControlRoom = 8;
    // A connection that has not said what it is, or a control client, that
    // sends nothing for this long is closed; so is a client that takes
    // nothing of its last reply for this long.
    static constexpr int64_t kIdleMs = 5000;
    // Any connection that has not completed a record this long after its
    // first byte came is closed: a client sending a byte now and then holds
    // no place.
    static constexpr int64_t kRecordMs = 5000;
    // Pause of accepting after the system refused a new client (out of file
    // handles): the waiting connection stays queued.
    static constexpr int64_t kAcceptPauseMs = 200;

    explicit Server(const ServerOptions& options);
    ~Server() override;
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds the socket (refusing when another simulator answers on it);
    // false with the reason.
    bool listen(std::string* error);
    // Serves until `stop` or signalStop; 0, or 1 when the loop failed.
    int run();
    // Async-signal-safe.
    void signalStop();

    // DeviceOutput
    void toHost(std::vector<uint8_t> msg, bool isDump) override;
    bool hostListening() override { return plugged_ && holder() != nullptr; }

    // ControlTarget
    Device& device() override { return device_; }
    TrafficLog& trafficLog() override { return log_; }
    FaultShaper& shaper() override { return shaper_; }
    WriteFaults& writeFaults() override { return writeFaults_; }
    void setPlugged(bool plugged) override;
    bool setSampleRate(uint32_t hz, std::string* error) override;
    std::string serverStatus() override;
    void requestStop() override { stop_ = true; }
    int64_t now() override;

private:
    struct Client {
        int fd = -1;
        int id = 0;
        bool driver = false;  // said Hello: gets State records
        bool device = false;  // sent a record other than a control command
        int64_t lastHeard = 0;
        int64_t partialSince = -1;  // when the record not yet whole began
        // Takes no more records (its input ended, or its one control command
        // is answered): closed once what is queued is out.
        bool closing = false;
        bool fresh = true;  // taken in this round: not read yet, not pushed out
        bool dead = false;
        RecordParser in;
        std::vector<uint8_t> out;
        size_t outPos = 0;
    };

    void accept();
    void readFrom(Client& c);
    void flush(Client& c);
    void queue(Client& c, const std::vector<uint8_t>& framed);
    void handle(Client& c, Record& rec);
    void handleWrite(Client& c, RecordReader& r);
    void sendState(Client& c);
    void broadcastState();
    void releasePort(const char* why);
    void dropDeadClients();
    // Closes control and silent clients idle for kIdleMs, and any client
    // whose record has not come whole in kRecordMs; the time of the next
    // such check, or -1.
    int64_t dropIdleClients();
    size_t deviceClients() const;
    // Connections in the room kept beyond the device clients.
    size_t roomTaken() const;
    // The oldest connection in that room that was given a chance to be read:
    // the one to close for a newcomer; nullptr when there is none.
    Client* oldestInRoom();
    Client* holder();

    ServerOptions options_;
    TrafficLog log_;
    Device device_;
    FaultShaper shaper_;
    WriteFaults writeFaults_;
    std::chrono::steady_clock::time_point start_;
    int listenFd_ = -1;
    int wakePipe_[2] = {-1, -1};
    ino_t socketInode_ = 0;
    std::list<Client> clients_;
    int nextClientId_ = 1;
    int holderId_ = 0;  // 0: nobody holds the port
    int64_t acceptPausedUntil_ = 0;
    bool refusing_ = false;  // refusing device clients over the limit (logged once)
    bool crowded_ = false;   // closing connections to make room (logged once)
    bool plugged_;
    uint32_t generation_ = 1;
    volatile bool stop_ = false;
};

}  // namespace devsim
