// zq640-devsim under clients that take every place it has: it rests
// instead of spinning, the control command gives up instead of hanging, and
// everything works again once the crowd leaves. Also what the traffic log
// answers after very long messages.
#include "DevSimProcess.h"
#include "DevSimWire.h"
#include "SysExCodec.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace devsim;

// Device clients the daemon serves at once.
constexpr size_t kDaemonClientLimit = 64;

int daemonPid(const std::string& socket)
{
    const int fd = connectTo(socket, nullptr, 5000);
    if (fd < 0)
        return -1;
    ucred cred{};
    socklen_t len = sizeof cred;
    const int r = getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len);
    close(fd);
    return r == 0 ? cred.pid : -1;
}

// User and system time the process has used, in seconds.
double cpuSeconds(int pid)
{
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const size_t close = all.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream in(all.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    // state is field 3; utime and stime are fields 14 and 15.
    for (int i = 3; i <= 13 && in >> field; ++i) {
    }
    in >> utime >> stime;
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

class Crowd {
public:
    ~Crowd() { leave(fds.size()); }
    void leave(size_t n)
    {
        for (size_t i = 0; i < n && !fds.empty(); ++i) {
            close(fds.front());
            fds.erase(fds.begin());
        }
    }
    std::vector<int> fds;
};

bool getsState(int fd, int timeoutMs)
{
    RecordParser parser;
    Record rec;
    return readRecord(fd, parser, rec, timeoutMs) && rec.type == Rec::State;
}

// A new connection that said Hello, as a driver's plug-in opens one; -1
// when the daemon did not take it within the time.
int newDriver(const std::string& socket, int timeoutMs)
{
    const int fd = connectTo(socket, nullptr, timeoutMs);
    if (fd >= 0 && !sendAll(fd, RecordWriter().u32(kProtocolVersion).frame(Rec::Hello))) {
        close(fd);
        return -1;
    }
    return fd;
}

TEST(DevSimHostileClients, OutOfFileHandlesTheDaemonRestsAndServesAgainLater)
{
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit few = saved;
    // The daemon inherits it: a few handles beyond its own, fewer than the
    // room it keeps for connections that are not device clients.
    few.rlim_cur = 11;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &few), 0);
    DevSimProcess dev;
    setrlimit(RLIMIT_NOFILE, &saved);
    ASSERT_TRUE(dev.running()) << dev.output();
    const int pid = daemonPid(dev.socket());
    ASSERT_GT(pid, 0);

    // More clients than it has file handles for, and a full queue behind:
    // until a connection is not taken within half a second.
    Crowd crowd;
    for (int fd; crowd.fds.size() < 200 && (fd = connectTo(dev.socket(), nullptr, 500)) >= 0;)
        crowd.fds.push_back(fd);
    ASSERT_LT(crowd.fds.size(), 200u);

    const double cpuBefore = cpuSeconds(pid);
    const auto start = std::chrono::steady_clock::now();
    ControlReply reply;
    std::string error;
    EXPECT_FALSE(sendControl(dev.socket(), "status", reply, &error, 1500));
    EXPECT_NE(error.find("did not take the connection in time"), std::string::npos) << error;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(wall, 10.0);
    EXPECT_LT(cpuSeconds(pid) - cpuBefore, 0.5 * wall) << "the daemon spins while it cannot take clients";

    crowd.leave(crowd.fds.size());
    EXPECT_TRUE(waitUntil([&] { return dev.ctl("status").ok; }, 10000));
    EXPECT_NE(dev.text("log").find("cannot take a new client"), std::string::npos) << dev.text("log");
    EXPECT_EQ(0, dev.stop());
}

// The daemon ended the connection (and sent nothing more on it).
bool closedByDaemon(int fd, int timeoutMs)
{
    RecordParser parser;
    Record rec;
    while (readRecord(fd, parser, rec, timeoutMs)) {
    }
    char b;
    return recv(fd, &b, 1, MSG_DONTWAIT) == 0;
}

TEST(DevSimHostileClients, DeviceClientsBeyondTheLimitAreRefusedAndControlStillGetsIn)
{
    DevSimProcess dev;
    ASSERT_TRUE(dev.running()) << dev.output();
    const std::vector<uint8_t> hello = RecordWriter().u32(kProtocolVersion).frame(Rec::Hello);
    Crowd crowd;
    for (size_t i = 0; i < kDaemonClientLimit + 8; ++i) {
        const int fd = connectTo(dev.socket(), nullptr, 5000);
        ASSERT_GE(fd, 0) << i;
        crowd.fds.push_back(fd);
        ASSERT_TRUE(sendAll(fd, hello));
    }
    for (size_t i = 0; i < kDaemonClientLimit; ++i)
        ASSERT_TRUE(getsState(crowd.fds[i], 5000)) << "client " << i << " is served";
    for (size_t i = kDaemonClientLimit; i < crowd.fds.size(); ++i)
        EXPECT_TRUE(closedByDaemon(crowd.fds[i], 5000)) << "client " << i << " past the limit is refused";

    // The front panel is not locked out.
    ControlReply reply;
    std::string error;
    EXPECT_TRUE(sendControl(dev.socket(), "status", reply, &error, 2000)) << error;
    EXPECT_NE(dev.text("log").find("device clients are served already"), std::string::npos) << dev.text("log");

    // A plug-in that tries again once others left is served.
    crowd.leave(crowd.fds.size() - kDaemonClientLimit + 1);
    EXPECT_TRUE(waitUntil(
        [&] {
            const int fd = connectTo(dev.socket(), nullptr, 2000);
            if (fd < 0)
                return false;
            const bool served = sendAll(fd, hello) && getsState(fd, 2000);
            close(fd);
            return served;
        },
        10000));
    crowd.leave(crowd.fds.size());
    EXPECT_EQ(0, dev.stop());
}

// Connections that never say anything take every place the daemon has:
// they are closed after a while, and the front panel and the driver get in.
TEST(DevSimHostileClients, SilentConnectionsAreClosedAndEveryoneGetsInAgain)
{
    DevSimProcess dev;
    ASSERT_TRUE(dev.running()) << dev.output();
    Crowd crowd;
    for (int fd; crowd.fds.size() < 200 && (fd = connectTo(dev.socket(), nullptr, 500)) >= 0;)
        crowd.fds.push_back(fd);
    ASSERT_GE(crowd.fds.size(), kDaemonClientLimit);

    ControlReply reply;
    std::string error;
    EXPECT_TRUE(sendControl(dev.socket(), "status", reply, &error, 15000)) << error;
    EXPECT_TRUE(closedByDaemon(crowd.fds.front(), 100)) << "the first silent connection is closed";
    EXPECT_NE(dev.text("log").find("more connections than room for them"), std::string::npos) << dev.text("log");

    const int fd = newDriver(dev.socket(), 5000);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(getsState(fd, 5000)) << "a driver is served";
    close(fd);
    // Those still in the room when the crowd stops coming go in time.
    EXPECT_TRUE(closedByDaemon(crowd.fds.back(), 15000)) << "the last silent connection is closed";
    EXPECT_NE(dev.text("log").find("idle, closed"), std::string::npos) << dev.text("log");
    crowd.leave(crowd.fds.size());
    EXPECT_EQ(0, dev.stop());
}

// Connections that each send one byte of a record every 4 s, more than the
// daemon has places for: each is closed 5 s after its record began, so the
// front panel and a driver get in while the bytes keep coming.
TEST(DevSimHostileClients, SlowClientsAreClosedAndEveryoneGetsIn)
{
    DevSimProcess dev;
    ASSERT_TRUE(dev.running()) << dev.output();
    // The first byte of a Hello record, then one more every 4 s.
    const std::vector<uint8_t> hello = RecordWriter().u32(kProtocolVersion).frame(Rec::Hello);
    Crowd crowd;
    std::vector<size_t> sent;
    for (int fd; crowd.fds.size() < 200 && (fd = connectTo(dev.socket(), nullptr, 500)) >= 0;) {
        crowd.fds.push_back(fd);
        sent.push_back(0);
    }
    ASSERT_GE(crowd.fds.size(), kDaemonClientLimit + 8);
    std::atomic<bool> done{false};
    std::thread drip([&] {
        while (!done) {
            for (size_t i = 0; i < crowd.fds.size(); ++i)
                if (sent[i] + 1 < hello.size() && send(crowd.fds[i], &hello[sent[i]], 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1)
                    ++sent[i];
            for (int t = 0; t < 40 && !done; ++t)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });

    ControlReply reply;
    std::string error;
    const bool answered = sendControl(dev.socket(), "status", reply, &error, 15000);
    bool served = false;
    if (answered) {
        const int fd = connectTo(dev.socket(), nullptr, 15000);
        served = fd >= 0 && sendAll(fd, hello) && getsState(fd, 15000);
        if (fd >= 0)
            close(fd);
    }
    // Those still in the room when the crowd stops coming go 5 s after
    // their record began, while their bytes keep coming.
    const bool lastClosed = closedByDaemon(crowd.fds.back(), 15000);
    done = true;
    drip.join();
    EXPECT_TRUE(answered) << error;
    EXPECT_TRUE(served) << "a driver is served";
    EXPECT_TRUE(closedByDaemon(crowd.fds.front(), 100)) << "the first slow connection is closed";
    EXPECT_TRUE(lastClosed) << "the last slow connection is closed";
    const std::string log = dev.text("log");
    EXPECT_NE(log.find("completed no record in 5 s, closed"), std::string::npos) << log;
    crowd.leave(crowd.fds.size());
    EXPECT_EQ(0, dev.stop());
}

// A driver whose records each come in two pieces, one every 0.5 s, for
// longer than a record may take: each record that comes whole starts the
// count again, so it is never closed.
TEST(DevSimHostileClients, AClientCompletingEachRecordInPiecesIsKept)
{
    DevSimProcess dev;
    ASSERT_TRUE(dev.running()) << dev.output();
    const int fd = newDriver(dev.socket(), 5000);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(getsState(fd, 5000));
    RecordParser parser;
    Record rec;
    const auto start = std::chrono::steady_clock::now();
    const auto recordTime = std::chrono::milliseconds(5000);  // the daemon's limit
    uint32_t seq = 1;
    while (std::chrono::steady_clock::now() - start < recordTime + std::chrono::seconds(2)) {
        const std::vector<uint8_t> open = RecordWriter().u32(seq).frame(Rec::OpenPort);
        ASSERT_TRUE(sendAll(fd, open.data(), 3));
        std::this_thread::sleep_for(std::chrono::milliseconds(250));  // read as a piece of its own
        ASSERT_TRUE(sendAll(fd, open.data() + 3, open.size() - 3));
        bool answered = false;
        while (!answered && readRecord(fd, parser, rec, 5000))
            answered = rec.type == Rec::OpenReply;
        ASSERT_TRUE(answered) << "record " << seq << " is answered";
        RecordReader r(rec.body);
        uint32_t got = 0;
        ASSERT_TRUE(r.u32(&got));
        EXPECT_EQ(got, seq);
        ++seq;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    const std::string log = dev.text("log");
    EXPECT_EQ(log.find("completed no record"), std::string::npos) << log;
    close(fd);
    EXPECT_EQ(0, dev.stop());
}

// What `zq640-devsim ctl ARGS` prints and its exit status.
std::pair<std::string, int> runCtl(const std::string& socket, const std::string& args)
{
    const std::string command = "'" + stagedDevSimPath() + "' ctl --socket '" + socket + "' " + args + " 2>&1";
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return {"cannot run " + command, -1};
    std::string out;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
        out.append(buf, n);
    const int status = pclose(p);
    return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// More connections than the daemon has places for, each sending a whole
// `status` every 3 s and never reading the answers, and more that never say
// a word, each connecting again as soon as the daemon closed it: `ctl` is
// answered and a new driver is served all the while, and a command whose
// sender shut its side at once (`nc -N`) is answered before the connection
// goes.
TEST(DevSimHostileClients, ControlFloodsThatDoNotReadKeepNeitherCtlNorADriverOut)
{
    DevSimProcess dev;
    ASSERT_TRUE(dev.running()) << dev.output();
    const std::vector<uint8_t> status = RecordWriter().text("status").frame(Rec::Control);
    constexpr size_t kTalkers = 80;
    Crowd crowd;
    crowd.fds.assign(kTalkers + 40, -1);
    std::atomic<bool> done{false};
    std::atomic<int> rounds{0};
    std::thread flood([&] {
        while (!done) {
            for (size_t i = 0; i < crowd.fds.size(); ++i) {
                int& fd = crowd.fds[i];
                char b;
                if (fd >= 0 && (i < kTalkers ? send(fd, status.data(), status.size(), MSG_NOSIGNAL | MSG_DONTWAIT) ==
                                                   static_cast<ssize_t>(status.size())
                                             : recv(fd, &b, 1, MSG_DONTWAIT) != 0))
                    continue;
                if (fd >= 0)
                    close(fd);
                fd = connectTo(dev.socket(), nullptr, 500);
                if (fd >= 0 && i < kTalkers)
                    send(fd, status.data(), status.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            }
            ++rounds;
            for (int t = 0; t < 30 && !done; ++t)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    EXPECT_TRUE(waitUntil([&] { return rounds >= 2; }, 30000)) << "the flood is under way";

    const auto [said, exitStatus] = runCtl(dev.socket(), "status");
    EXPECT_EQ(exitStatus, 0) << said;
    EXPECT_NE(said.find("plugged=1"), std::string::npos) << said;

    const int driver = newDriver(dev.socket(), 8000);
    const bool served = driver >= 0 && getsState(driver, 8000);
    if (driver >= 0)
        close(driver);

    const int once = connectTo(dev.socket(), nullptr, 5000);
    bool answered = false;
    if (once >= 0 && sendAll(once, status) && shutdown(once, SHUT_WR) == 0) {
        RecordParser parser;
        Record rec;
        answered = readRecord(once, parser, rec, 5000) && rec.type == Rec::ControlReply;
    }
    if (once >= 0)
        close(once);

    // A connection carries one command: what waits for a client that does
    // not read is one answer, and its place is free once that is out.
    const int greedy = connectTo(dev.socket(), nullptr, 5000);
    int answers = 0;
    bool ended = false;
    if (greedy >= 0) {
        std::vector<uint8_t> three;
        for (int i = 0; i < 3; ++i)
            three.insert(three.end(), status.begin(), status.end());
        RecordParser parser;
        Record rec;
        if (sendAll(greedy, three))
            while (readRecord(greedy, parser, rec, 3000))
                ++answers;
        char b;
        ended = recv(greedy, &b, 1, MSG_DONTWAIT) == 0;
        close(greedy);
    }
    done = true;
    flood.join();
    EXPECT_TRUE(served) << "a new driver is served";
    EXPECT_TRUE(answered) << "a command followed by the end of its sender's side is answered";
    EXPECT_EQ(answers, 1);
    EXPECT_TRUE(ended) << "the connection is closed after its answer";
    crowd.leave(crowd.fds.size());
    EXPECT_EQ(0, dev.stop());
}

// More control commands than the room holds, all waiting when the daemon
// next looks: it takes a roomful a round and reads each one it took before
// it closes any of them for a newcomer, so every command is answered.
TEST(DevSimHostileClients, ABurstOfControlCommandsBeyondTheRoomIsAnsweredWhole)
{
    DevSimProcess dev;
    ASSERT_TRUE(dev.running()) << dev.output();
    const std::vector<uint8_t> status = RecordWriter().text("status").frame(Rec::Control);
    // Twice the room (8 places); the daemon's listen queue holds them all.
    constexpr size_t kBurst = 16;
    // Stopped, the daemon finds the whole burst waiting in one round.
    ASSERT_EQ(0, ::kill(dev.pid(), SIGSTOP));
    Crowd crowd;
    for (size_t i = 0; i < kBurst; ++i) {
        const int fd = connectTo(dev.socket(), nullptr, 5000);
        if (fd < 0)
            break;
        crowd.fds.push_back(fd);
        if (!sendAll(fd, status))
            break;
    }
    ASSERT_EQ(0, ::kill(dev.pid(), SIGCONT));
    ASSERT_EQ(crowd.fds.size(), kBurst);
    size_t answered = 0;
    for (size_t i = 0; i < crowd.fds.size(); ++i) {
        RecordParser parser;
        Record rec;
        const bool got = readRecord(crowd.fds[i], parser, rec, 10000) && rec.type == Rec::ControlReply;
        EXPECT_TRUE(got) << "command " << i << " of the burst is answered";
        answered += got ? 1 : 0;
    }
    EXPECT_EQ(answered, kBurst) << dev.text("log");
    crowd.leave(crowd.fds.size());
    EXPECT_EQ(0, dev.stop());
}

// Long identification messages: the log stays small, shortens them, and
// `log` always answers with the newest lines.
TEST(DevSimTrafficLog, LongMessagesAreShortenedAndLogAlwaysAnswers)
{
    DevSimProcess dev;
    ASSERT_TRUE(dev.running()) << dev.output();
    const int fd = newDriver(dev.socket(), 5000);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(sendAll(fd, RecordWriter().u32(1).frame(Rec::OpenPort)));
    RecordParser parser;
    Record rec;
    auto waitFor = [&](Rec type) {
        while (readRecord(fd, parser, rec, 5000))
            if (rec.type == type)
                return true;
        return false;
    };
    ASSERT_TRUE(waitFor(Rec::OpenReply));

    // Each fits one message; together far more than one answer can hold.
    constexpr int kMessages = 100;
    for (int i = 0; i < kMessages; ++i) {
        std::string text = "message-" + std::to_string(i) + " ";
        text.resize(15000, 'x');
        std::vector<uint8_t> msg;
        ASSERT_TRUE(SysEx::encodeCommand(IModelService::XJ_SEND_VERSION, text.data(), static_cast<int>(text.size()),
                                         msg, nullptr));
        ASSERT_TRUE(sendAll(
            fd, RecordWriter().u32(2 + i).u8(0).bytes(msg.data(), msg.size()).frame(Rec::Write)));
        ASSERT_TRUE(waitFor(Rec::WriteDone)) << i;
    }
    const ControlReply log = dev.ctl("log");
    ASSERT_TRUE(log.ok) << log.text;
    EXPECT_LT(log.text.size(), 64u << 10) << "long payloads are shortened";
    const std::string last = "message-" + std::to_string(kMessages - 1) + " ";
    const size_t at = log.text.rfind("identification");
    ASSERT_NE(at, std::string::npos) << log.text.substr(0, 3000);
    EXPECT_NE(log.text.find(last, at), std::string::npos) << "the newest message is in the answer";
    EXPECT_NE(log.text.find("characters)", at), std::string::npos);
    close(fd);
    EXPECT_EQ(0, dev.stop());
}

}  // namespace
