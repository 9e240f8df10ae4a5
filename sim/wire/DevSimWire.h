// The wire between the simulated ZQ640 (zq640-devsim) and its clients: the
// driver's bulk plug-in and the control command. A Unix stream socket
// carrying length-prefixed records:
//
//   u32 length (little-endian, counts the type byte and the body)
//   u8  type
//   body (fields little-endian)
//
// Buffers in, records out: the framing and field helpers are pure; the few
// socket helpers at the end do the I/O.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace devsim {

constexpr uint32_t kProtocolVersion = 1;
// A write of the library is at most 64 KiB; nothing else comes near this.
constexpr uint32_t kMaxRecord = 1u << 20;

enum class Rec : uint8_t {
    // client -> daemon
    Hello = 1,         // u32 protocol version: a driver client, wants State records
    OpenPort = 2,      // u32 seq
    ClosePort = 3,     // u32 seq (none: no reply)
    Write = 4,         // u32 seq, u8 mode, bytes
    Reset = 5,         // u32 mode
    Control = 6,       // command text
    // daemon -> client
    State = 64,          // u8 plugged, u8 state byte, u32 sample rate, u32 generation
    OpenReply = 65,      // u32 seq, i32 result, u32 generation
    WriteAccepted = 66,  // u32 seq, i32 result
    WriteDone = 67,      // u32 seq, i32 result, u32 length
    Receive = 68,        // bytes from the device
    ControlReply = 69,   // u8 ok, reply text
    CloseReply = 70,     // u32 seq, i32 result: the port is free for the next client
};

struct Record {
    Rec type = Rec::Hello;
    std::vector<uint8_t> body;
};

// Builds one record's body field by field.
class RecordWriter {
public:
    RecordWriter& u8(uint8_t v);
    RecordWriter& u32(uint32_t v);
    RecordWriter& i32(int32_t v) { return u32(static_cast<uint32_t>(v)); }
    RecordWriter& bytes(const uint8_t* p, size_t n);
    RecordWriter& text(const std::string& s);
    // The framed record (length, type, body).
    std::vector<uint8_t> frame(Rec type) const;

private:
    std::vector<uint8_t> body_;
};

// Reads a body front to back; every getter is false (value untouched) when
// too few bytes are left.
class RecordReader {
public:
    explicit RecordReader(const std::vector<uint8_t>& body) : p_(body.data()), left_(body.size()) {}
    bool u8(uint8_t* v);
    bool u32(uint32_t* v);
    bool i32(int32_t* v);
    // Everything not read yet.
    std::vector<uint8_t> rest();
    std::string restText();

private:
    const uint8_t* p_;
    size_t left_;
};

// Cuts whole records out of a byte stream.
class RecordParser {
public:
    enum Result { kRecord, kNeedMore, kBroken };
    void feed(const uint8_t* p, size_t n);
    // kBroken for a length of 0 or above kMaxRecord: the stream cannot be
    // resynchronised and the connection must go.
    Result next(Record& out);
    // Whether bytes of a record not yet whole are waiting.
    bool partial() const { return pos_ < buf_.size(); }

private:
    std::vector<uint8_t> buf_;
    size_t pos_ = 0;
};

// Bytes as hexadecimal digits, upper case, no separators (data images in
// control replies).
std::string toHex(const uint8_t* p, size_t n);

// Socket of the daemon: $XDG_RUNTIME_DIR/zq640-devsim.sock, else
// /tmp/zq640-devsim-<uid>.sock.
std::string defaultSocketPath();
// The socket the plug-in and the control command use: $ZQ640_DEVSIM_SOCKET,
// else the default.
std::string clientSocketPath();

// Connects to the daemon's socket (close-on-exec, blocking). Refuses a peer
// that runs as another user. -1 with a reason when it cannot. With
// timeoutMs >= 0 a daemon that does not take the connection (its queue is
// full) is given up after that long.
int connectTo(const std::string& path, std::string* error, int timeoutMs = -1);
// Whether the process at the other end of a Unix socket runs as this user.
bool peerIsSameUser(int fd);
// Writes all bytes (blocking; no SIGPIPE). False when the peer is gone.
bool sendAll(int fd, const uint8_t* p, size_t n);
inline bool sendAll(int fd, const std::vector<uint8_t>& v) { return sendAll(fd, v.data(), v.size()); }
// Reads until a whole record arrives or timeoutMs passes (-1: no limit).
bool readRecord(int fd, RecordParser& parser, Record& out, int timeoutMs);

}  // namespace devsim
