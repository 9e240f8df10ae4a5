/*
 * Runs the staged simulator as a child process for the lifetime of an object and questions it over
 * its control socket. The constructor makes a folder, forks, and polls until the daemon answers;
 * from then on pid_ above zero marks a child still to be reaped, which stop(), kill() and the
 * destructor go by. Parameter and status queries go through ctl(), so a failed exchange reaches
 * them as a reply with ok false. TakenPlaces works from the client side instead, holding greeted
 * connections open.
 */
#include "DevSimProcess.h"

#include "DevSimWire.h"
#include "Folders.h"

#ifdef ZQ_DEVSIM_CHECKS_EXIT
#include <gtest/gtest.h>
#endif

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace devsim {

namespace {

std::string makeFolder()
{
    // An empty TMPDIR counts as unset. mkdtemp replaces the X's in place, so t holds the real name
    // afterwards; an empty result tells the constructor to start nothing.
    const char* base = std::getenv("TMPDIR");
    std::string t = std::string(base && *base ? base : "/tmp") + "/zq640-devsim-XXXXXX";
    return mkdtemp(&t[0]) ? t : std::string();
}

// waitpid with a limit; the exit status, or -1.
int reap(pid_t pid, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // -2 is kept apart from the -1 of a child ended by a signal, so that stop() knows when it
        // still has to kill. WNOHANG gives 0 while the child runs, which leads to the sleep below.
        if (r < 0 || std::chrono::steady_clock::now() > end)
            return -2;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

std::string stagedDevSimPath() { return ZQStageDir() + "/bin/zq640-devsim"; }

bool waitUntil(const std::function<bool()>& cond, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The condition is tried before the clock, so it runs at least once even with a limit of 0. A
    // slow condition can overrun the limit, since the time is checked only between calls.
    while (!cond()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

DevSimProcess::DevSimProcess(const std::vector<std::string>& extraArgs, const std::string& socketPath)
    : folder_(makeFolder())
{
    if (folder_.empty())
        return;
    socket_ = socketPath.empty() ? folder_ + "/devsim.sock" : socketPath;
    // Set before the fork, so the child's environment carries it too.
    setenv("ZQ640_DEVSIM_SOCKET", socket_.c_str(), 1);

    const std::string program = stagedDevSimPath();
    std::vector<std::string> args = {program, "--socket", socket_};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    // argv points into the strings of args, which must not change from here to the execve. All of
    // it is built before the fork because allocating memory is not async-signal-safe.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);

    const std::string log = folder_ + "/devsim.log";
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0)
        return;
    if (pid == 0) {
        // Only async-signal-safe calls here. The daemon dies with the test
        // process, also when it crashes or is killed.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died between fork and prctl, no death signal would ever come; the changed
        // parent id shows that case.
        if (getppid() != parent)
            _exit(127);
        // O_CLOEXEC closes this descriptor at the execve, while the copies made by dup2 stay open
        // as the daemon's output.
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        execve(program.c_str(), argv.data(), environ);
        _exit(127);
    }
    pid_ = pid;
    const bool up = waitUntil(
        [&] {
            ControlReply reply;
            return sendControl(socket_, "status", reply, nullptr, 200) && reply.ok;
        },
        10000);
    // After this running() is false, but the folder stays until destruction, so output() can still
    // show why the start failed.
    if (!up)
        kill();
}

DevSimProcess::~DevSimProcess()
{
    if (running()) {
        const int status = stop();
#ifdef ZQ_DEVSIM_CHECKS_EXIT
        // A simulator that crashed, leaked or had to be killed fails the
        // test that ran it.
        if (status != 0) {
            const std::string log = output();
            ADD_FAILURE() << "the simulator ended with status " << status << "; the end of its output:\n"
                          << log.substr(log.size() > 4000 ? log.size() - 4000 : 0);
        }
#else
        (void)status;
#endif
    }
    if (!folder_.empty())
        std::system(("rm -rf '" + folder_ + "'").c_str());
}

std::string DevSimProcess::output() const
{
    std::ifstream f(folder_ + "/devsim.log");
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

ControlReply DevSimProcess::ctl(const std::string& command) const
{
    ControlReply reply;
    std::string error;
    if (!sendControl(socket_, command, reply, &error))
        return {false, error};
    return reply;
}

std::string DevSimProcess::text(const std::string& command) const
{
    ControlReply r = ctl(command);
    return r.ok ? r.text : "ERROR: " + r.text;
}

std::map<std::string, std::string> DevSimProcess::status() const
{
    std::map<std::string, std::string> m;
    std::istringstream in(text("status"));
    for (std::string line; std::getline(in, line);) {
        // Splits at the first equals sign, so a value may contain more of them; lines without one
        // are skipped.
        const size_t eq = line.find('=');
        if (eq != std::string::npos)
            m[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return m;
}

uint32_t DevSimProcess::get(uint16_t id, uint16_t channel, uint16_t index) const
{
    ControlReply r = ctl("get " + std::to_string(id) + " " + std::to_string(channel) + " " + std::to_string(index));
    // Parsed as signed, then cut to 32 bits: a reply of "-5" becomes 0xFFFFFFFB.
    return r.ok ? static_cast<uint32_t>(std::stol(r.text)) : 0xDEADBEEF;
}

std::string DevSimProcess::getText(uint16_t id, uint16_t channel) const
{
    std::string text;
    // The counter is wider than the 16-bit index, so it can pass 0xFFFF and end the loop.
    for (uint32_t i = 0; i <= 0xFFFF; ++i) {
        ControlReply r = ctl("get " + std::to_string(id) + " " + std::to_string(channel) + " " + std::to_string(i));
        if (!r.ok)
            break;
        const char c = static_cast<char>(std::stol(r.text) & 0xFF);
        if (c == 0)
            break;
        text.push_back(c);
    }
    return text;
}

TakenPlaces::TakenPlaces(const std::string& socket)
{
    const std::vector<uint8_t> hello = RecordWriter().u32(kProtocolVersion).frame(Rec::Hello);
    // Far more than the daemon serves; each is served (its state comes) or
    // closed by the daemon before the next one comes.
    for (int i = 0; i < 1000; ++i) {
        const int fd = connectTo(socket, nullptr, 5000);
        if (fd < 0)
            return;
        RecordParser parser;
        Record rec;
        if (!sendAll(fd, hello) || !readRecord(fd, parser, rec, 5000) || rec.type != Rec::State) {
            char b;
            // recv gives 0 only when the daemon closed the connection. One that is merely silent
            // gives -1 at once, and all_ stays false.
            all_ = recv(fd, &b, 1, MSG_DONTWAIT) == 0;
            close(fd);
            return;
        }
        fds_.push_back(fd);
    }
}

// Emptying the list makes a second call, such as the destructor's, harmless; all_ keeps its
// answer.
void TakenPlaces::free()
{
    for (int fd : fds_)
        close(fd);
    fds_.clear();
}

int DevSimProcess::stop()
{
    if (!running())
        return -1;
    ctl("stop");
    int status = reap(pid_, 10000);
    if (status == -2) {
        ::kill(pid_, SIGKILL);
        reap(pid_, 10000);
        status = -1;
    }
    // Once reaped, the pid may be reused by the system, so it is forgotten here and no later
    // signal can hit another process.
    pid_ = -1;
    return status;
}

void DevSimProcess::kill()
{
    if (!running())
        return;
    ::kill(pid_, SIGKILL);
    reap(pid_, 10000);
    pid_ = -1;
}

}  // namespace devsim
