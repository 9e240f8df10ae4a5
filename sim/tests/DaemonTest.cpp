// zq640-devsim as a program: its socket, its control commands and the
// command-line tool, and what it does with clients that misbehave.
#include "DevSimProcess.h"
#include "DevSimWire.h"
#include "ItemIds.h"
#include "TestDirs.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <thread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace devsim;

// Runs the command-line tool; its exit status and what it printed.
int runTool(const std::string& args, std::string* output)
{
    // The path stands in single quotes so that spaces in it survive the shell; args is left bare
    // so that the shell splits it into words. 2>&1 puts error messages into the same output, where
    // the tests look for them.
    const std::string cmd = "'" + stagedDevSimPath() + "' " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return -1;
    char buf[4096];
    output->clear();
    // Reads until the tool closes its end, so pclose does not wait for a tool that is itself stuck
    // on a full pipe.
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;)
        output->append(buf, n);
    const int status = pclose(p);
    // WEXITSTATUS means something only after a normal exit; anything else becomes -1, which no
    // expected status equals.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool exists(const std::string& path)
{
    struct stat st {};
    // lstat looks at the path itself and connects to nothing, so a socket file left behind by a
    // dead daemon still counts as existing.
    return lstat(path.c_str(), &st) == 0;
}

// The pid of the daemon behind a socket, from the socket's peer; -1 when
// it does not answer.
pid_t daemonPid(const std::string& socket)
{
    const int fd = connectTo(socket, nullptr, 5000);
    if (fd < 0)
        return -1;
    struct ucred cred {};
    socklen_t len = sizeof cred;
    // The kernel supplies these credentials for a connected local socket, so no record has to be
    // exchanged to learn the pid.
    const int r = getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len);
    close(fd);
    return r == 0 ? cred.pid : -1;
}

// Ended: no such process, or one that nobody has reaped yet.
bool ended(pid_t pid)
{
    // Signal 0 delivers nothing and only asks whether the pid exists. A zombie still exists for
    // this call, which is why the state in /proc is read next.
    if (::kill(pid, 0) != 0)
        return true;
    FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    // The process can vanish between the two checks; a stat file that is gone means it has ended.
    if (!f)
        return true;
    char state = 0;
    // Skips the pid and the name in parentheses and keeps the state letter: "1234 (name) Z ..."
    // gives 'Z'. Skipped fields are not counted, so a full match returns 1.
    const int n = std::fscanf(f, "%*d (%*[^)]) %c", &state);
    std::fclose(f);
    return n == 1 && state == 'Z';
}

TEST(DevSimDaemon, ControlCommandsAnswerOrSayWhatIsWrong)
{
    DevSimProcess dev;
    ASSERT_TRUE(dev.running()) << dev.output();
    struct Case {
        const char* command;
        bool ok;
        const char* text;  // the reply starts with it
    };
    // The cases run in order against one simulator and build on each other. "get 16 3" gives 90
    // after the first set and 127 later, which shows that the refused 500 and -1 changed nothing;
    // "fault" lists split=4 because the case before armed it. Take care when moving or inserting
    // one.
    const Case cases[] = {
        {"set 16 3 90", true, "90"},
        {"get 16 3", true, "90"},
        {"set 16 3 127", true, "127"},
        {"set 16 3 500", false, "parameter 16 takes 0..127, not 500"},
        {"set 16 3 -1", false, "parameter 16 takes 0..127, not -1"},
        {"get 16 3", true, "127"},
        {"set 21 3 -7", true, "-7"},
        {"set 21 3 -100", false, "parameter 21 takes -16..16, not -100"},
        {"get 125 2 3", true, "49"},
        {"set 126 1 65 9", true, "65"},
        {"get 126 1 9", true, "65"},
        {"set 16 3", false, "usage: set"},
        {"set 16 x 1", false, "usage: set"},
        {"get 999 0", false, "no parameter 999"},
        {"set 16 28 1", false, "no parameter 16 on channel 28"},
        {"set 9999 0 1", false, "no parameter 9999 on channel 0"},
        {"set 126 1 65 999", false, "the memory refuses parameter 126 on channel 1 element 999"},
        {"rate 12345", false, "the device runs at"},
        {"rate 48000", true, ""},
        {"meter 48 100", false, "usage: meter"},
        {"meter all 100 steady", true, ""},
        {"meter 3 5000", true, ""},
        {"image nothing", false, "usage: image"},
        {"fault bogus", false, "unknown fault bogus"},
        {"fault split", false, "fault split needs N"},
        {"fault split x", false, "fault split needs N"},
        {"fault garbage maybe", false, "fault garbage needs on or off"},
        {"fault truncate 3", false, "fault truncate takes no value"},
        {"fault write-fail x", false, "fault write-fail takes at most N"},
        {"fault split 4", true, ""},
        {"fault", true, "split=4"},
        {"fault clear", true, ""},
        {"log clear", true, ""},
        {"writes", true, "now="},
        {"writes 0 1", false, "usage: writes"},
        {"writes -1", false, "usage: writes"},
        {"frobnicate", false, "unknown command"},
        {"", false, "a command is needed"},
        {"help", true, "status"},
    };
    for (const Case& c : cases) {
        ControlReply r = dev.ctl(c.command);
        EXPECT_EQ(c.ok, r.ok) << c.command << ": " << r.text;
        // Position 0 means that the reply begins with the text. An empty text therefore accepts
        // whatever reply comes, and "90" would accept "900" as well.
        EXPECT_EQ(0u, r.text.find(c.text)) << c.command << ": " << r.text;
    }
    // This state is what the table leaves behind: "rate 12345" was refused and "rate 48000" taken,
    // and the control commands alone made nobody the holder.
    auto s = dev.status();
    EXPECT_EQ("1", s["plugged"]);
    EXPECT_EQ("48000", s["rate"]);
    EXPECT_EQ("none", s["holder"]);
    EXPECT_EQ("1", dev.text("get 79 0")) << "the rate code followed the rate";
    EXPECT_EQ(0, dev.stop());
}

// Each counted fault takes 0 (off) up to 1048576 and refuses one past
// either end, keeping what was armed.
TEST(DevSimDaemon, CountedFaultsTakeZeroToTheirLimitAndRefuseBeyond)
{
    DevSimProcess dev;
    ASSERT_TRUE(dev.running()) << dev.output();
    // The fault's count as `fault` says it.
    auto armed = [&](const std::string& what) {
        // A space at both ends lets the first and last entries be found like those between. The
        // reply "split=7" becomes " split=7 ", the key " split=" matches at 0, and the value runs
        // from 7 to the next space: "7". The leading space also keeps a key from matching the tail
        // of a longer name.
        const std::string all = " " + dev.text("fault") + " ";
        const std::string key = " " + what + "=";
        const size_t at = all.find(key);
        if (at == std::string::npos)
            return std::string("(not listed)");
        const size_t from = at + key.size();
        return all.substr(from, all.find(' ', from) - from);
    };
    struct Step {
        const char* value;
        bool taken;
        const char* armedAfter;
    };
    // Each refused step follows an accepted one, so armedAfter shows that the earlier count
    // stayed: 0 after -1, and 1048576 after 1048577. The closing 0 disarms the fault before the
    // next one is tried.
    const Step steps[] = {
        {"7", true, "7"},
        {"0", true, "0"},
        {"-1", false, "0"},
        {"1048576", true, "1048576"},
        {"1048577", false, "1048576"},
        {"0", true, "0"},
    };
    for (const char* what : {"split", "write-fail", "write-hang"}) {
        for (const Step& s : steps) {
            const std::string command = std::string("fault ") + what + " " + s.value;
            const ControlReply r = dev.ctl(command);
            EXPECT_EQ(s.taken, r.ok) << command << ": " << r.text;
            EXPECT_EQ(s.armedAfter, armed(what)) << "after " << command;
        }
    }
    EXPECT_EQ(0, dev.stop());
}

// A strip's name as tests read it: the default of a unit never named, a
// name up to its end, and nothing for a unit the device does not have (a
// pane without strip), never the reader's failure value taken as bytes.
TEST(DevSimDaemon, AStripsNameReadsUpToItsEndAndAMissingUnitReadsEmpty)
{
    DevSimProcess sim;
    ASSERT_TRUE(sim.running());
    // The value comes first, then the element: 81 ('Q') at element 0, -50 at element 1, 0 at
    // element 2. As a byte, -50 is 256 - 50 = 206, or 0xCE, so the name reads "Q\xCE" and whatever
    // follows the 0 stays out of it.
    for (const char* element : {"81 0", "-50 1", "0 2"})  // "Q", a byte of a UTF-8 character, the end
        ASSERT_TRUE(sim.ctl(std::string("set 126 3 ") + element).ok) << element;
    const struct {
        uint16_t unit;
        std::string name;
    } cases[] = {{0, "01 Basic"}, {3, "Q\xCE"}, {8, ""}, {65535, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(sim.getText(MorphSystemName, c.unit), c.name) << "unit " << c.unit;
}

TEST(DevSimDaemon, TheCommandLineToolPrintsTheReplyAndFailsOnAWrongCommand)
{
    DevSimProcess dev;
    ASSERT_TRUE(dev.running());
    std::string out;
    EXPECT_EQ(0, runTool("ctl --socket " + dev.socket() + " get 48 0", &out));
    // The whole output is compared, newline included, so a stray message on either stream would
    // fail here.
    EXPECT_EQ("103\n", out);
    // The exit status tells the failures apart: 2 for a command or option that is wrong, 1 further
    // down when no simulator can be reached.
    EXPECT_EQ(2, runTool("ctl --socket " + dev.socket() + " get 999 0", &out)) << "a wrong argument";
    EXPECT_NE(std::string::npos, out.find("no parameter 999")) << out;
    EXPECT_EQ(2, runTool("--bogus", &out));
    EXPECT_NE(std::string::npos, out.find("usage:")) << out;
    EXPECT_EQ(0, dev.stop());
    EXPECT_EQ(1, runTool("ctl --socket " + dev.socket() + " status", &out));
    EXPECT_NE(std::string::npos, out.find("cannot connect")) << out;
}

TEST(DevSimDaemon, OneSimulatorPerSocketAndOnlyOnItsOwnSocket)
{
    DevSimProcess first;
    ASSERT_TRUE(first.running());
    std::string out;
    // The second simulator has to give up by itself: runTool reads until the program closes its
    // output, so one that went on serving would keep the test waiting.
    EXPECT_EQ(1, runTool("--socket " + first.socket(), &out));
    EXPECT_NE(std::string::npos, out.find("already running")) << out;
    EXPECT_TRUE(first.ctl("status").ok) << "the first one goes on";

    TempDir dir;
    // An ordinary file at the socket's path must not be removed as if it were a leftover socket;
    // its content is read back below.
    dir.write("file", "keep me");
    EXPECT_EQ(1, runTool("--socket " + (dir / "file"), &out));
    EXPECT_NE(std::string::npos, out.find("is not a socket")) << out;
    EXPECT_EQ("keep me", readTextFile(dir / "file"));
    EXPECT_EQ(0, first.stop());
}

TEST(DevSimDaemon, TakesOverTheSocketOfASimulatorThatDied)
{
    // Declared before both simulators, so the directory outlives them and the second one finds the
    // path the first one used.
    TempDir dir;
    const std::string path = dir / "dev.sock";
    {
        DevSimProcess crashed({}, path);
        ASSERT_TRUE(crashed.running());
        crashed.kill();
    }
    // Without the leftover file the second start would prove nothing about taking over, so the
    // test stops here if it is missing.
    ASSERT_TRUE(exists(path)) << "a killed simulator leaves its socket behind";
    DevSimProcess next({}, path);
    ASSERT_TRUE(next.running()) << next.output();
    EXPECT_EQ(0, next.stop());
    EXPECT_FALSE(exists(path)) << "a simulator that ends removes its socket";
}

TEST(DevSimDaemon, AClientThatBreaksTheFramingIsDroppedAndTheDeviceGoesOn)
{
    DevSimProcess dev;
    ASSERT_TRUE(dev.running());
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // The first two cases spell out the bytes, with a length of zero and a huge one. The other two
    // go through RecordWriter, so that only the record type or the protocol number is wrong.
    const Case cases[] = {
        {"zero length", {0, 0, 0, 0, 1}},
        {"longer than any record", {0xFF, 0xFF, 0xFF, 0x7F, 4}},
        {"unknown record", RecordWriter().u32(1).frame(static_cast<Rec>(200))},
        {"another protocol", RecordWriter().u32(kProtocolVersion + 1).frame(Rec::Hello)},
    };
    for (const Case& c : cases) {
        int fd = connectTo(dev.socket(), nullptr);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(sendAll(fd, c.bytes));
        char b;
        // recv returns 0 only when the other side has closed the connection; a reply would give 1
        // and an error -1.
        EXPECT_EQ(0, recv(fd, &b, 1, 0)) << c.name << ": the daemon hangs up";
        close(fd);
        // A new request after each bad client shows that only that connection was dropped.
        EXPECT_TRUE(dev.ctl("status").ok) << c.name;
    }
    EXPECT_EQ(0, dev.stop());
}

TEST(DevSimDaemon, EndsCleanlyOnSigterm)
{
    {
        DevSimProcess dev;
        ASSERT_TRUE(dev.running());
        const std::string socket = dev.socket();
        const pid_t pid = daemonPid(socket);
        // This must stop the test: kill with pid -1 would signal every process the user is allowed
        // to signal.
        ASSERT_GT(pid, 0);
        ASSERT_EQ(0, ::kill(pid, SIGTERM));
        // Waiting for the socket to go before calling stop() shows that SIGTERM alone made the
        // daemon clean up.
        EXPECT_TRUE(waitUntil([&] { return !exists(socket); }));
        EXPECT_EQ(0, dev.stop()) << "it ended with status 0";
    }
}

// A test process that crashes runs no destructor: its simulator must not
// live on.
TEST(DevSimDaemon, DiesWithTheTestProcessThatStartedIt)
{
    // The pipe carries the daemon's pid out of the forked process, which dies before it could
    // report in any other way.
    int fds[2];
    ASSERT_EQ(0, pipe(fds));
    const pid_t test = fork();
    ASSERT_GE(test, 0);
    if (test == 0) {
        close(fds[0]);
        auto* dev = new DevSimProcess();  // never stopped
        // If the simulator does not start, -1 is sent, and the parent's check for a positive pid
        // reports it.
        const pid_t pid = dev->running() ? daemonPid(dev->socket()) : -1;
        // The pid has to be written before the SIGKILL below. That signal also keeps the child
        // from running on into the parent's half of the test, and no destructor gets to stop the
        // simulator.
        ssize_t ignored = write(fds[1], &pid, sizeof pid);
        (void)ignored;
        ::kill(getpid(), SIGKILL);
    }
    // While the parent holds the write end open, read would block forever if the child died
    // without writing; once it is closed, read returns 0.
    close(fds[1]);
    pid_t daemon = -1;
    const ssize_t n = read(fds[0], &daemon, sizeof daemon);
    close(fds[0]);
    int status = 0;
    // The child is reaped before the assertions, so a failing one leaves no zombie.
    waitpid(test, &status, 0);
    ASSERT_EQ(static_cast<ssize_t>(sizeof daemon), n);
    ASSERT_GT(daemon, 0) << "the simulator started";
    EXPECT_TRUE(WIFSIGNALED(status));
    // The daemon is the child's child, so this process cannot wait for it and has to poll. ended()
    // also accepts a zombie, since whoever inherits the daemon may be slow to reap it.
    const bool gone = waitUntil([&] { return ended(daemon); });
    EXPECT_TRUE(gone) << "zq640-devsim " << daemon << " outlived the process that started it";
    // A simulator that did survive is removed here, so that a failed run leaves none behind.
    if (!gone)
        ::kill(daemon, SIGKILL);
}

}  // namespace

// A simulator that does not end as it should (here killed by a signal, as
// a crash or the leak check ends it) fails the test that ran it, when the
// test lets it go without looking.
TEST(DevSimProcessTest, ASimulatorThatDiesFailsTheTestThatRanIt)
{
    // The simulator lives inside the block so that its destructor runs there, where the macro
    // catches the failure it reports. A death by signal has no exit status and shows as -1.
    EXPECT_NONFATAL_FAILURE(
        {
            devsim::DevSimProcess dev;
            if (dev.running())
                ::kill(dev.pid(), SIGABRT);
        },
        "the simulator ended with status -1");
    // One that ends well fails nothing.
    devsim::DevSimProcess dev;
    // The destructor runs at the end of the test, outside the macro, so a failure reported there
    // would fail this test.
    EXPECT_TRUE(dev.running());
}
