/*
 * Turns fields into framed records and back, and moves them over a Unix socket. RecordWriter
 * collects a body and frame() puts length and type before it; at the receiving end readRecord
 * feeds what arrives to a RecordParser until a whole record comes out, whose body RecordReader
 * then takes apart. A parser belongs to one connection and must be kept between reads, because it
 * may already hold the start of the next record.
 */
#include "DevSimWire.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace devsim {

RecordWriter& RecordWriter::u8(uint8_t v)
{
    body_.push_back(v);
    return *this;
}

RecordWriter& RecordWriter::u32(uint32_t v)
{
    // Lowest byte first, whatever the host's own order: 0x01020304 goes out as 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        body_.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
}

RecordWriter& RecordWriter::bytes(const uint8_t* p, size_t n)
{
    if (p && n)
        body_.insert(body_.end(), p, p + n);
    return *this;
}

RecordWriter& RecordWriter::text(const std::string& s)
{
    return bytes(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

std::vector<uint8_t> RecordWriter::frame(Rec type) const
{
    std::vector<uint8_t> out;
    out.reserve(body_.size() + 5);
    // The length counts the type byte but not itself: a body of 3 bytes gives a length of 4 and a
    // frame of 8 bytes.
    const uint32_t len = static_cast<uint32_t>(body_.size() + 1);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(len >> (8 * i)));
    out.push_back(static_cast<uint8_t>(type));
    out.insert(out.end(), body_.begin(), body_.end());
    return out;
}

// The reader holds a bare pointer into the vector it was made from, so that vector must outlive it
// and not change meanwhile.
bool RecordReader::u8(uint8_t* v)
{
    if (left_ < 1)
        return false;
    *v = *p_++;
    --left_;
    return true;
}

bool RecordReader::u32(uint32_t* v)
{
    if (left_ < 4)
        return false;
    uint32_t x = 0;
    for (int i = 0; i < 4; ++i)
        x |= static_cast<uint32_t>(p_[i]) << (8 * i);
    *v = x;
    p_ += 4;
    left_ -= 4;
    return true;
}

bool RecordReader::i32(int32_t* v)
{
    uint32_t x;
    if (!u32(&x))
        return false;
    *v = static_cast<int32_t>(x);
    return true;
}

std::vector<uint8_t> RecordReader::rest()
{
    std::vector<uint8_t> v(p_, p_ + left_);
    p_ += left_;
    left_ = 0;
    return v;
}

std::string RecordReader::restText()
{
    std::vector<uint8_t> v = rest();
    return std::string(v.begin(), v.end());
}

void RecordParser::feed(const uint8_t* p, size_t n)
{
    // Drop what was consumed before growing the buffer.
    if (pos_ > 0 && pos_ == buf_.size()) {
        buf_.clear();
        pos_ = 0;
    } else if (pos_ > 65536) {
        // Erasing moves the unread bytes to the front, so it is put off until more than 64 KiB
        // have been consumed instead of being done for each small record.
        buf_.erase(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(pos_));
        pos_ = 0;
    }
    buf_.insert(buf_.end(), p, p + n);
}

RecordParser::Result RecordParser::next(Record& out)
{
    const size_t avail = buf_.size() - pos_;
    if (avail < 4)
        return kNeedMore;
    const uint8_t* p = buf_.data() + pos_;
    // The top byte is widened to unsigned first; as a promoted int, a value of 128 or more shifted
    // by 24 would reach the sign bit.
    const uint32_t len = p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
    // Checked before waiting for the body, so an oversized length is refused at once instead of
    // being buffered. The position stays put, so further calls give kBroken again.
    if (len == 0 || len > kMaxRecord)
        return kBroken;
    if (avail < 4 + static_cast<size_t>(len))
        return kNeedMore;
    out.type = static_cast<Rec>(p[4]);
    out.body.assign(p + 5, p + 4 + len);
    // Steps over the length field and what it counts: a length of 4 moves the position by 8, to
    // the next record's first byte.
    pos_ += 4 + len;
    return kRecord;
}

std::string toHex(const uint8_t* p, size_t n)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string s;
    s.reserve(2 * n);
    for (size_t i = 0; i < n; ++i) {
        s += kDigits[p[i] >> 4];
        s += kDigits[p[i] & 15];
    }
    return s;
}

std::string defaultSocketPath()
{
    const char* run = std::getenv("XDG_RUNTIME_DIR");
    // A variable that is set but empty counts as unset.
    if (run && *run)
        return std::string(run) + "/zq640-devsim.sock";
    return "/tmp/zq640-devsim-" + std::to_string(getuid()) + ".sock";
}

std::string clientSocketPath()
{
    const char* p = std::getenv("ZQ640_DEVSIM_SOCKET");
    if (p && *p)
        return p;
    return defaultSocketPath();
}

bool peerIsSameUser(int fd)
{
    struct ucred cred {};
    socklen_t len = sizeof cred;
    // The kernel supplies the peer's user id, not the peer itself. If the query fails, the peer
    // counts as another user.
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == getuid();
}

int connectTo(const std::string& path, std::string* error, int timeoutMs)
{
    sockaddr_un addr{};
    // A path as long as sun_path is refused as well, because the terminating zero copied below
    // needs a place.
    if (path.empty() || path.size() >= sizeof addr.sun_path) {
        if (error)
            *error = "socket path is empty or too long: " + path;
        return -1;
    }
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        if (error)
            *error = std::string("socket: ") + std::strerror(errno);
        return -1;
    }
    // A local connect waits for room in the daemon's queue as long as a
    // send would: the send time-out bounds it.
    if (timeoutMs >= 0) {
        // Split into seconds and microseconds: 2500 ms becomes 2 s and 500000 us.
        timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    }
    int r;
    do {
        r = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    } while (r != 0 && errno == EINTR);
    if (r != 0) {
        if (error) {
            *error = errno == EAGAIN && timeoutMs >= 0
                         ? "the simulator at " + path + " did not take the connection in time (too many clients?)"
                         : "cannot connect to " + path + ": " + std::strerror(errno);
        }
        close(fd);
        return -1;
    }
    if (timeoutMs >= 0) {
        // A zero time-out lifts the bound again; otherwise later sends on this socket could fail
        // when the daemon is slow to read.
        timeval none{0, 0};
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &none, sizeof none);
    }
    // Someone else's socket in a shared folder is not our device.
    if (!peerIsSameUser(fd)) {
        if (error)
            *error = path + " belongs to another user";
        close(fd);
        return -1;
    }
    return fd;
}

bool sendAll(int fd, const uint8_t* p, size_t n)
{
    while (n > 0) {
        ssize_t w = send(fd, p, n, MSG_NOSIGNAL);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // send may take only part of the bytes, so the loop goes on with the remainder.
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

bool readRecord(int fd, RecordParser& parser, Record& out, int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    // Fixed once for the whole call, so interrupted polls and partial records use up the same time
    // instead of starting it anew.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        // The parser is asked before the socket, since one recv can bring several records; polling
        // first could wait for data that is already here.
        RecordParser::Result r = parser.next(out);
        if (r == RecordParser::kRecord)
            return true;
        if (r == RecordParser::kBroken)
            return false;
        int wait = -1;
        if (timeoutMs >= 0) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            // With a timeoutMs of 0 the call ends here, so it returns only a record that is
            // already buffered.
            if (left <= 0)
                return false;
            wait = static_cast<int>(left);
        }
        pollfd pfd{fd, POLLIN, 0};
        int pr = poll(&pfd, 1, wait);
        if (pr < 0 && errno == EINTR)
            continue;
        if (pr <= 0)
            return false;
        uint8_t buf[65536];
        ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means the peer closed the connection; a record still incomplete then is never
        // delivered.
        if (n <= 0)
            return false;
        parser.feed(buf, static_cast<size_t>(n));
    }
}

}  // namespace devsim
