/*
 * Serves the simulated device over a Unix stream socket, with a single poll loop that also drives
 * the device's timing. listen() has to succeed before run(), which goes round until signalStop()
 * wakes it. Bytes from a client pass through its record parser to handle(), and writes from the
 * port holder go on to the device; what comes back through toHost() is shaped by the fault shaper
 * and queued to that holder. The holder's id (0 for nobody), the plugged flag and the generation
 * tie these paths together. Handlers just mark a client dead; dropDeadClients() erases it later,
 * so references stay valid during a round.
 */
#include "Server.h"

#include "CrossPlatformCOM.h"
#include "UsbBulk.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace devsim {

namespace {

// A client that stops reading is dropped rather than buffered for ever.
constexpr size_t kMaxPendingOut = 32u << 20;

}  // namespace

Server::Server(const ServerOptions& options)
    : options_(options),
      log_(4000, TrafficLog::kMaxBytes, options.writesKept),
      device_(*this, log_, options.sampleRate),
      shaper_(options.faultSeed),
      start_(std::chrono::steady_clock::now()),
      plugged_(options.plugged)
{
}

Server::~Server()
{
    for (Client& c : clients_)
        close(c.fd);
    // A failed listen() leaves listenFd_ at -1, so a path this server never took over is not
    // touched here.
    if (listenFd_ >= 0) {
        close(listenFd_);
        // Only our own socket file: another simulator may have taken the path.
        struct stat st {};
        if (lstat(options_.socketPath.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_ino == socketInode_)
            unlink(options_.socketPath.c_str());
    }
    for (int fd : wakePipe_) {
        if (fd >= 0)
            close(fd);
    }
}

// Milliseconds since construction on the steady clock, so a change of the wall clock cannot move a
// deadline.
int64_t Server::now()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count();
}

// Claims the socket path and makes the wake pipe. On failure it returns false with the reason in
// *error; a pipe already made is left to the destructor.
bool Server::listen(std::string* error)
{
    const std::string& path = options_.socketPath;
    sockaddr_un addr{};
    // The path must leave one byte for the terminating NUL: with Linux's 108-byte sun_path, 107
    // characters fit and 108 are refused.
    if (path.empty() || path.size() >= sizeof addr.sun_path) {
        *error = "socket path is empty or too long: " + path;
        return false;
    }
    if (!device_.valid()) {
        *error = "out of memory";
        return false;
    }
    struct stat st {};
    // lstat does not follow links, so a symbolic link at the path counts as something other than a
    // socket and is refused.
    if (lstat(path.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode) || st.st_uid != getuid()) {
            *error = path + " exists and is not a socket of this user";
            return false;
        }
        std::string ignored;
        // A socket file outlives its process, so its presence proves nothing. Only a connection
        // that is taken shows a running simulator.
        int fd = connectTo(path, &ignored);
        if (fd >= 0) {
            close(fd);
            *error = "a simulator is already running on " + path;
            return false;
        }
        // bind refuses a path that already exists, so the stale file has to go first.
        unlink(path.c_str());  // left behind by a simulator that died
    }
    // Both ends must not block: run() reads the pipe until it is empty, and signalStop() must not
    // wait when it is full.
    if (pipe2(wakePipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        *error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    listenFd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listenFd_ < 0) {
        *error = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    // Only this user may reach the device.
    const mode_t old = umask(077);
    // The mask decides the mode of the file that bind creates. It belongs to the whole process, so
    // it is put back at once.
    const int r = bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    umask(old);
    if (r != 0 || ::listen(listenFd_, 16) != 0) {
        *error = "cannot listen on " + path + ": " + std::strerror(errno);
        close(listenFd_);
        // Keeps the destructor from closing the handle a second time and from unlinking a path
        // that may be someone else's.
        listenFd_ = -1;
        return false;
    }
    // The inode lets the destructor tell this socket file from one made later at the same path.
    if (lstat(path.c_str(), &st) == 0)
        socketInode_ = st.st_ino;
    log_.add(now(), TrafficLog::kEvent, "listening on " + path);
    return true;
}

// The flag is set before the byte is written, so the loop finds it when poll wakes. The result of
// the write can be ignored: a pipe too full to take the byte is already readable.
void Server::signalStop()
{
    stop_ = true;
    if (wakePipe_[1] >= 0) {
        const char b = 1;
        ssize_t ignored = write(wakePipe_[1], &b, 1);
        (void)ignored;
    }
}

// Returns 0 after a requested stop and 1 when poll fails. A round drops overdue clients, waits,
// serves the clients, takes new ones, ticks the device and erases the dead.
int Server::run()
{
    std::vector<pollfd> fds;
    while (!stop_) {
        // This also erases dead clients, so it must come before fds is built: entry i + 2 of fds
        // belongs to client i.
        const int64_t idleDue = dropIdleClients();
        fds.clear();
        // Out of file handles, new clients wait in the queue: a listener
        // polled then would be readable for ever. Otherwise the room beyond
        // the device clients always takes one more (see accept).
        const bool accepting = now() >= acceptPausedUntil_;
        fds.push_back({listenFd_, static_cast<short>(accepting ? POLLIN : 0), 0});
        fds.push_back({wakePipe_[0], POLLIN, 0});
        for (Client& c : clients_) {
            // A closing client's input is not read (at its end it would be
            // readable for ever).
            short events = c.closing ? 0 : POLLIN;
            // POLLOUT is asked for just while output waits; an idle socket is nearly always
            // writable and would keep poll from sleeping.
            if (c.outPos < c.out.size())
                events |= POLLOUT;
            fds.push_back({c.fd, events, 0});
        }
        // The wait lasts until the earliest of the meter, the end of the accept pause and the
        // client deadlines, where a negative time means none. At 1000, with the meter due at 1500
        // and a client at 1200, it is 200 ms; with nothing due, -1 waits without limit.
        int timeout = -1;
        int64_t due = device_.meterDue();
        if (!accepting)
            due = due >= 0 ? std::min(due, acceptPausedUntil_) : acceptPausedUntil_;
        if (idleDue >= 0)
            due = due >= 0 ? std::min(due, idleDue) : idleDue;
        if (due >= 0)
            timeout = static_cast<int>(std::max<int64_t>(0, due - now()));
        const int n = poll(fds.data(), fds.size(), timeout);
        // An interrupted poll is no failure: the round goes on without events and still ticks the
        // device.
        if (n < 0 && errno != EINTR) {
            log_.add(now(), TrafficLog::kEvent, std::string("poll failed: ") + std::strerror(errno));
            return 1;
        }
        if (n > 0) {
            if (fds[1].revents & POLLIN) {
                char buf[16];
                while (read(wakePipe_[0], buf, sizeof buf) > 0) {
                }
            }
            size_t i = 2;
            // Clients are neither added nor erased inside this loop, so the index into fds stays
            // in step with the list.
            for (Client& c : clients_) {
                const short rev = fds[i++].revents;
                // poll reports POLLHUP and POLLERR even when no events were asked for, which is
                // how a closing client's departure shows.
                if (c.closing && (rev & (POLLHUP | POLLERR)))
                    c.dead = true;  // gone without taking the rest
                else if (rev & (POLLIN | POLLHUP | POLLERR))
                    readFrom(c);
                if (!c.dead && (rev & POLLOUT))
                    flush(c);
            }
        }
        // Cleared after the reads and before accept(), so a newcomer has had a round in which to
        // be heard before it can be pushed out.
        for (Client& c : clients_)
            c.fresh = false;
        if (n > 0 && (fds[0].revents & POLLIN))
            accept();
        device_.tick(now());
        dropDeadClients();
    }
    // Say what is still queued (a `stop` reply) before closing, waiting a
    // little at most for a client that does not read.
    for (Client& c : clients_) {
        if (!c.dead && c.outPos < c.out.size()) {
            // Back to blocking mode, with each send limited to 0.2 s, so the last bytes can leave
            // without a stuck client holding up the exit for long.
            fcntl(c.fd, F_SETFL, fcntl(c.fd, F_GETFL) & ~O_NONBLOCK);
            timeval tv{0, 200000};
            setsockopt(c.fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
            sendAll(c.fd, c.out.data() + c.outPos, c.out.size() - c.outPos);
        }
    }
    return 0;
}

// Takes waiting connections until accept4 has no more. With the control room full, a newcomer
// takes the place of the oldest client there, at most once a round.
void Server::accept()
{
    for (bool madeRoom = false;;) {
        Client* pushedOut = nullptr;
        if (roomTaken() >= kControlRoom) {
            if (madeRoom)
                return;  // one newcomer a round while the room is full
            pushedOut = oldestInRoom();
            if (!pushedOut)
                return;  // all came this round: next round
        }
        // The newcomer is taken before anyone is pushed out, so a failed accept or a refused user
        // costs no client its place.
        int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // acceptPausedUntil_ goes back to 0 only when a client is taken, so the refusals
                // after the first one extend the pause without another log line.
                if (acceptPausedUntil_ == 0)  // once for each run of refusals
                    log_.add(now(), TrafficLog::kEvent,
                             std::string("cannot take a new client: ") + std::strerror(errno));
                acceptPausedUntil_ = now() + kAcceptPauseMs;
            }
            return;
        }
        if (!peerIsSameUser(fd)) {
            log_.add(now(), TrafficLog::kEvent, "refused a client of another user");
            close(fd);
            continue;
        }
        acceptPausedUntil_ = 0;
        if (pushedOut) {
            if (!crowded_)
                log_.add(now(), TrafficLog::kEvent,
                         "more connections than room for them: the oldest that is not a device client is closed "
                         "for each new one (client " + std::to_string(pushedOut->id) + " first)");
            crowded_ = true;
            // A dead client no longer counts in roomTaken(), so the count falls by one here and
            // the newcomer fills the room again. The next turn then stops at madeRoom.
            pushedOut->dead = true;
            madeRoom = true;
        } else {
            // A newcomer that found room ends the crowding, so the next crowding is logged anew.
            crowded_ = false;
        }
        Client c;
        c.fd = fd;
        c.id = nextClientId_++;
        c.lastHeard = now();
        clients_.push_back(std::move(c));
    }
}

// Closing clients still count: they keep their place until their answer is out and they are marked
// dead.
size_t Server::roomTaken() const
{
    size_t n = 0;
    for (const Client& c : clients_)
        n += !c.device && !c.dead ? 1 : 0;
    return n;
}

// New clients are appended at the end, so the first match is the oldest. Null means that each
// client in the room is still fresh.
Server::Client* Server::oldestInRoom()
{
    for (Client& c : clients_) {
        if (!c.device && !c.dead && !c.fresh)
            return &c;
    }
    return nullptr;
}

// Reads until the socket is empty, carries out the complete records, and then settles whether the
// client is closing or in the middle of a record.
void Server::readFrom(Client& c)
{
    uint8_t buf[65536];
    bool ended = false;
    for (;;) {
        ssize_t n = recv(c.fd, buf, sizeof buf, 0);
        if (n > 0) {
            c.in.feed(buf, static_cast<size_t>(n));
            c.lastHeard = now();
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (n == 0)
            ended = true;  // what came before is still carried out and answered
        else
            c.dead = true;
        break;
    }
    Record rec;
    // Stopping at closing means that records sent after a control command on the same connection
    // are not carried out.
    while (!c.dead && !c.closing) {
        RecordParser::Result r = c.in.next(rec);
        if (r == RecordParser::kNeedMore)
            break;
        if (r == RecordParser::kBroken) {
            log_.add(now(), TrafficLog::kEvent, "client " + std::to_string(c.id) + " sent a broken record, dropped");
            c.dead = true;
            break;
        }
        // A complete record ends the time limit for it; the check at the end starts a new one if
        // part of another is left over.
        c.partialSince = -1;
        // The first record that is not a control command turns the connection into a device
        // client, which then counts against kMaxClients and no longer against the control room.
        if (rec.type != Rec::Control && !c.device) {
            // The room beyond the limit is for control commands.
            if (deviceClients() >= kMaxClients) {
                if (!refusing_)
                    log_.add(now(), TrafficLog::kEvent,
                             "client " + std::to_string(c.id) + " refused: " + std::to_string(kMaxClients) +
                                 " device clients are served already");
                refusing_ = true;
                c.dead = true;
                break;
            }
            c.device = true;
        }
        // Must run before closing is set, because queue() discards whatever is meant for a closing
        // client.
        handle(c, rec);
        // A control connection carries one command: its place is free again
        // once the answer is out.
        if (rec.type == Rec::Control && !c.device)
            c.closing = true;
    }
    if (c.dead)
        return;
    // The peer has finished sending but may still read, so pending answers are kept. The port is
    // freed now rather than after they drain, so another client can open it.
    if (ended && !c.closing) {
        c.closing = true;
        if (c.id == holderId_)
            releasePort("the port holder went away");
    }
    if (c.closing) {
        c.partialSince = -1;
        // With nothing left to send, no POLLOUT would ever lead to flush(), so the client has to
        // be marked dead here.
        if (c.outPos == c.out.size())
            c.dead = true;
        return;
    }
    // The time is set once and not moved by further bytes, so a record that trickles in cannot put
    // off its deadline.
    if (c.in.partial() && c.partialSince < 0)
        c.partialSince = now();
}

size_t Server::deviceClients() const
{
    size_t n = 0;
    for (const Client& c : clients_)
        n += c.device && !c.dead ? 1 : 0;
    return n;
}

// Marks clients whose time is up and returns the next deadline, or -1 for none. A half-received
// record is limited for device and control clients alike; silence between records is limited for
// non-device clients only. A closing client is measured from the last time it took some of its
// answer.
int64_t Server::dropIdleClients()
{
    const int64_t t = now();
    int64_t next = -1;
    auto due = [&next](int64_t at) { next = next < 0 ? at : std::min(next, at); };
    for (Client& c : clients_) {
        if (c.dead)
            continue;
        if (c.closing) {
            if (t - c.lastHeard >= kIdleMs) {
                log_.add(t, TrafficLog::kEvent, "client " + std::to_string(c.id) + " did not take its answer, closed");
                c.dead = true;
            } else {
                due(c.lastHeard + kIdleMs);
            }
            continue;
        }
        if (c.partialSince >= 0) {
            if (t - c.partialSince >= kRecordMs) {
                log_.add(t, TrafficLog::kEvent,
                         "client " + std::to_string(c.id) + " completed no record in " +
                             std::to_string(kRecordMs / 1000) + " s, closed");
                c.dead = true;
                continue;
            }
            due(c.partialSince + kRecordMs);
        }
        // A device client may stay silent for as long as it likes between records.
        if (c.device)
            continue;
        if (t - c.lastHeard >= kIdleMs) {
            log_.add(t, TrafficLog::kEvent, "client " + std::to_string(c.id) + " idle, closed");
            c.dead = true;
            continue;
        }
        due(c.lastHeard + kIdleMs);
    }
    dropDeadClients();
    return next;
}

// Appends one framed record and tries to send it at once; what the socket does not take waits for
// POLLOUT in run(). Dead and closing clients get nothing more.
void Server::queue(Client& c, const std::vector<uint8_t>& framed)
{
    if (c.dead || c.closing)
        return;
    // Only unsent bytes count towards the limit of 32 MiB: with 30 MiB waiting, a frame of 3 MiB
    // drops the client.
    if (c.out.size() - c.outPos + framed.size() > kMaxPendingOut) {
        log_.add(now(), TrafficLog::kEvent, "client " + std::to_string(c.id) + " stopped reading, dropped");
        c.dead = true;
        return;
    }
    if (c.outPos == c.out.size()) {
        c.out.clear();
        c.outPos = 0;
    }
    c.out.insert(c.out.end(), framed.begin(), framed.end());
    flush(c);
}

// Sends as much as the socket takes. outPos marks the first unsent byte, so a partial send resumes
// there; a closing client is dead once the rest is out.
void Server::flush(Client& c)
{
    while (c.outPos < c.out.size()) {
        // Without MSG_NOSIGNAL, writing to a client that has gone would raise SIGPIPE, which ends
        // the process by default.
        ssize_t n = send(c.fd, c.out.data() + c.outPos, c.out.size() - c.outPos, MSG_NOSIGNAL);
        if (n > 0) {
            c.outPos += static_cast<size_t>(n);
            if (c.closing)
                c.lastHeard = now();  // it takes its answer
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        c.dead = true;
        return;
    }
    if (c.closing)
        c.dead = true;  // all said
}

void Server::dropDeadClients()
{
    for (auto it = clients_.begin(); it != clients_.end();) {
        if (!it->dead) {
            ++it;
            continue;
        }
        // The port is released before the client is erased, so that holderId_ does not go on
        // naming a client that no longer exists.
        if (it->id == holderId_)
            releasePort("the port holder went away");
        // A place for a device client is free again, so the next refusal is logged. A refused
        // client never had device set, so its own removal does not reset this.
        if (it->device)
            refusing_ = false;
        close(it->fd);
        it = clients_.erase(it);
    }
}

// Null when nobody holds the port, and also when the holder is dead but not yet erased.
Server::Client* Server::holder()
{
    for (Client& c : clients_) {
        if (c.id == holderId_ && !c.dead)
            return &c;
    }
    return nullptr;
}

void Server::handle(Client& c, Record& rec)
{
    RecordReader r(rec.body);
    switch (rec.type) {
    case Rec::Hello: {
        uint32_t version = 0;
        if (!r.u32(&version) || version != kProtocolVersion) {
            log_.add(now(), TrafficLog::kEvent, "client " + std::to_string(c.id) + " speaks another protocol");
            c.dead = true;
            return;
        }
        // From here on the client gets a State record whenever the cable or the sample rate
        // changes.
        c.driver = true;
        sendState(c);
        return;
    }
    case Rec::OpenPort: {
        uint32_t seq = 0;
        r.u32(&seq);
        HRESULT result = S_OK;
        // An unplugged device refuses before the holder is looked at. A holder that opens the port
        // again gets S_OK without a second portOpened().
        if (!plugged_) {
            result = E_FAIL;
        } else if (holderId_ != 0 && holderId_ != c.id) {
            result = kUsbPortBusy;
            log_.add(now(), TrafficLog::kEvent,
                     "client " + std::to_string(c.id) + " refused the port: client " + std::to_string(holderId_) +
                         " holds it");
        } else if (holderId_ == 0) {
            holderId_ = c.id;
            log_.add(now(), TrafficLog::kEvent, "client " + std::to_string(c.id) + " holds the port");
            device_.portOpened(now());
        }
        queue(c, RecordWriter().u32(seq).i32(result).u32(generation_).frame(Rec::OpenReply));
        return;
    }
    case Rec::ClosePort: {
        // Only the holder's request frees the port, but any client that sent a sequence number is
        // answered with S_OK.
        if (holderId_ == c.id)
            releasePort("closed by its holder");
        uint32_t seq = 0;
        if (r.u32(&seq))
            queue(c, RecordWriter().u32(seq).i32(S_OK).frame(Rec::CloseReply));
        return;
    }
    case Rec::Write:
        handleWrite(c, r);
        return;
    case Rec::Reset: {
        uint32_t mode = 0;
        r.u32(&mode);
        log_.add(now(), TrafficLog::kEvent, "device reset, mode " + std::to_string(mode));
        return;
    }
    case Rec::Control: {
        ControlReply reply = runControl(*this, r.restText());
        queue(c, RecordWriter().u8(replyStatus(reply)).text(reply.text).frame(Rec::ControlReply));
        return;
    }
    default:
        log_.add(now(), TrafficLog::kEvent, "client " + std::to_string(c.id) + " sent an unknown record, dropped");
        c.dead = true;
        return;
    }
}

// Answers a write in two steps, both carrying the caller's seq: WriteAccepted with the verdict,
// then WriteDone once the device has the bytes. The armed faults cut this short at different
// points.
void Server::handleWrite(Client& c, RecordReader& r)
{
    uint32_t seq = 0;
    uint8_t mode = 0;
    if (!r.u32(&seq) || !r.u8(&mode)) {
        c.dead = true;
        return;
    }
    std::vector<uint8_t> bytes = r.rest();
    auto accepted = [&](HRESULT result) {
        queue(c, RecordWriter().u32(seq).i32(result).frame(Rec::WriteAccepted));
    };
    // Checked ahead of the faults, so a write that would fail anyway does not use one up.
    if (!plugged_ || holderId_ != c.id) {
        accepted(E_FAIL);
        return;
    }
    // Refusals are used up before hangs: with fail = 1 and hang = 1, the first write is refused
    // and the second hangs.
    if (writeFaults_.fail > 0) {
        --writeFaults_.fail;
        log_.add(now(), TrafficLog::kEvent, "fault: write of " + std::to_string(bytes.size()) + " bytes refused");
        accepted(E_FAIL);
        return;
    }
    if (writeFaults_.hang > 0) {
        --writeFaults_.hang;
        log_.add(now(), TrafficLog::kEvent,
                 "fault: write of " + std::to_string(bytes.size()) + " bytes taken, never completed");
        // The host sees the write accepted, but the bytes do not reach the device and no WriteDone
        // follows.
        accepted(S_OK);
        return;
    }
    if (writeFaults_.unplugMidWrite) {
        writeFaults_.unplugMidWrite = false;
        accepted(S_OK);
        log_.add(now(), TrafficLog::kEvent,
                 "fault: unplugged after " + std::to_string(bytes.size() / 2) + " of " + std::to_string(bytes.size()) +
                     " bytes");
        // Half is rounded down, so 5 bytes deliver 2. The bytes go in before the unplug, while the
        // port is still open, and no WriteDone is sent.
        device_.hostBytes(bytes.data(), bytes.size() / 2, now());
        setPlugged(false);
        return;
    }
    accepted(S_OK);
    // Whatever the device sends to the host during this call is queued ahead of WriteDone.
    device_.hostBytes(bytes.data(), bytes.size(), now());
    queue(c, RecordWriter().u32(seq).i32(S_OK).u32(static_cast<uint32_t>(bytes.size())).frame(Rec::WriteDone));
    (void)mode;  // synchronous, asynchronous and port-open writes reach the device alike
}

// A message is dropped when the device is unplugged or has no live holder. Otherwise each piece
// the shaper returns becomes a Receive record of its own, in order.
void Server::toHost(std::vector<uint8_t> msg, bool isDump)
{
    Client* h = holder();
    if (!h || !plugged_)
        return;
    std::string applied;
    std::vector<std::vector<uint8_t>> pieces = shaper_.shape(std::move(msg), isDump, &applied);
    if (!applied.empty())
        log_.add(now(), TrafficLog::kEvent, "fault: " + applied);
    for (const std::vector<uint8_t>& p : pieces)
        queue(*h, RecordWriter().bytes(p.data(), p.size()).frame(Rec::Receive));
}

void Server::sendState(Client& c)
{
    queue(c, RecordWriter()
                 .u8(plugged_ ? 1 : 0)
                 .u8(plugged_ ? 1 : 0)
                 .u32(device_.sampleRate())
                 .u32(generation_)
                 .frame(Rec::State));
}

void Server::broadcastState()
{
    for (Client& c : clients_) {
        if (c.driver)
            sendState(c);
    }
}

// Does nothing when the port is free, so callers need not check. The holder is cleared before the
// device is told, so anything it sends from portClosed() finds no holder and is dropped.
void Server::releasePort(const char* why)
{
    if (holderId_ == 0)
        return;
    log_.add(now(), TrafficLog::kEvent, "client " + std::to_string(holderId_) + " gave up the port: " + why);
    holderId_ = 0;
    device_.portClosed(now());
}

// Setting the present state again changes nothing, not even the generation. Unplugging and
// plugging back in at generation 3 gives 5, so a client can tell that its port is from before.
void Server::setPlugged(bool plugged)
{
    if (plugged == plugged_)
        return;
    plugged_ = plugged;
    // Ports opened before a change of the cable are gone.
    ++generation_;
    log_.add(now(), TrafficLog::kEvent, plugged ? "plugged in" : "unplugged");
    if (!plugged)
        releasePort("unplugged");
    // Sent last, so the State record carries the new generation and the port is already free when
    // drivers learn of an unplug.
    broadcastState();
}

// A rate the device refuses leaves the clients uninformed, with the reason in *error from the
// device.
bool Server::setSampleRate(uint32_t hz, std::string* error)
{
    if (!device_.setSampleRate(hz, now(), error))
        return false;
    broadcastState();
    return true;
}

// One key=value pair a line, such as "holder=client 3" or "holder=none"; drivers counts the
// clients that have sent a valid Hello.
std::string Server::serverStatus()
{
    int drivers = 0;
    for (const Client& c : clients_)
        drivers += c.driver ? 1 : 0;
    std::string s = "plugged=" + std::string(plugged_ ? "1" : "0") + "\n";
    s += "rate=" + std::to_string(device_.sampleRate()) + "\n";
    s += "holder=" + (holderId_ ? "client " + std::to_string(holderId_) : std::string("none")) + "\n";
    s += "drivers=" + std::to_string(drivers) + "\n";
    return s;
}

}  // namespace devsim
