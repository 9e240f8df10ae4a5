/*
 * Runs a program as a child with pipes on its standard input and output, and lets a test talk to
 * it line by line. Output is split into lines that are kept until expect hands them out, so
 * callbacks and answers may arrive in any order. The child's id is cleared once it is reaped,
 * after which kill and wait return -1.
 */
#include "Peer.h"

#include "IpcTestSupport.h"
#include "WriteAll.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ipctest {

Peer::Peer(const std::string& program, const std::vector<std::string>& args,
           const std::vector<std::string>& extraEnv)
{
    int toChild[2], fromChild[2];
    // Close-on-exec keeps these ends out of peers started later; a stray copy of the write end
    // would keep this child from seeing the end of its input.
    if (pipe2(toChild, O_CLOEXEC) != 0)
        return;
    if (pipe2(fromChild, O_CLOEXEC) != 0) {
        close(toChild[0]);
        close(toChild[1]);
        return;
    }
    // Everything the child needs is made before fork: after it only
    // async-signal-safe calls are allowed.
    std::vector<std::string> argStore{program};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into argStore's strings, so argStore must not change from here on.
    for (auto& a : argStore)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    // extraEnv's entries take the place of the same names'.
    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        // The key keeps its "=", so an entry for "PATH" is not replaced by one for "PATHS".
        const std::string key = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (const std::string& x : extraEnv)
            replaced = replaced || x.compare(0, key.size(), key) == 0;
        if (!replaced)
            envStore.push_back(entry);
    }
    envStore.insert(envStore.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> envp;
    for (auto& e : envStore)
        envp.push_back(&e[0]);
    envp.push_back(nullptr);
    const pid_t parent = getpid();

    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The death signal covers only a parent that ends after the prctl call; this catches one
        // that ended before it.
        if (getppid() != parent)
            _exit(127);
        // The copies dup2 makes do not carry close-on-exec, so they survive execve.
        dup2(toChild[0], STDIN_FILENO);
        dup2(fromChild[1], STDOUT_FILENO);
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    // With its own copy of the write end open, the parent would never see the end of the child's
    // output.
    close(toChild[0]);
    close(fromChild[1]);
    if (pid < 0) {
        close(toChild[1]);
        close(fromChild[0]);
        return;
    }
    pid_ = pid;
    in_ = toChild[1];
    out_ = fromChild[0];
}

Peer::~Peer()
{
    if (pid_ > 0)
        kill(SIGKILL);
    if (in_ >= 0)
        close(in_);
    if (out_ >= 0)
        close(out_);
}

void Peer::send(const std::string& line)
{
    if (in_ >= 0)
        WriteAll(in_, line + "\n");
}

void Peer::closeInput()
{
    if (in_ >= 0)
        close(in_);
    // Later sends become no-ops, and the destructor does not close the descriptor twice.
    in_ = -1;
}

// False means either a timeout or the end of output; callers tell them apart by out_, which is -1
// after the end.
bool Peer::readMore(double timeoutSeconds)
{
    if (out_ < 0)
        return false;
    pollfd p{out_, POLLIN, 0};
    const int n = poll(&p, 1, static_cast<int>(timeoutSeconds * 1000));
    if (n <= 0)
        return false;
    char buf[4096];
    const ssize_t r = read(out_, buf, sizeof buf);
    if (r <= 0) {
        close(out_);
        out_ = -1;
        return false;
    }
    pending_.append(buf, static_cast<size_t>(r));
    size_t nl;
    // From "ok\ncb Di", "ok" becomes a line and "cb Di" waits in pending_ for its rest.
    while ((nl = pending_.find('\n')) != std::string::npos) {
        lines_.push_back(pending_.substr(0, nl));
        taken_.push_back(false);
        pending_.erase(0, nl + 1);
    }
    return true;
}

// Takes the oldest unused line with the prefix and leaves the others for later calls. Lines
// already read are searched even with a timeout of 0 or after the child has ended; an empty string
// means none came.
std::string Peer::expect(const std::string& prefix, double timeoutSeconds)
{
    const Stopwatch watch;
    for (;;) {
        for (size_t i = 0; i < lines_.size(); ++i) {
            if (!taken_[i] && lines_[i].compare(0, prefix.size(), prefix) == 0) {
                taken_[i] = true;
                return lines_[i];
            }
        }
        const double left = timeoutSeconds - watch.seconds();
        if (left <= 0 || (!readMore(left) && out_ < 0))
            return std::string();
    }
}

std::string Peer::ask(const std::string& command, const std::string& answerPrefix, double timeoutSeconds)
{
    send(command);
    return expect(answerPrefix, timeoutSeconds);
}

// Reads without taking, so expect can still find these lines.
void Peer::drain(double seconds)
{
    const Stopwatch watch;
    double left;
    while ((left = seconds - watch.seconds()) > 0)
        if (!readMore(left) && out_ < 0)
            return;
}

int Peer::kill(int signal)
{
    if (pid_ <= 0)
        return -1;
    ::kill(pid_, signal);
    return wait(10);
}

int Peer::wait(double timeoutSeconds)
{
    if (pid_ <= 0)
        return -1;
    const Stopwatch watch;
    for (;;) {
        int status = 0;
        const pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            pid_ = -1;
            // An exit gives its own code, a death by signal 128 plus the signal: SIGKILL gives
            // 137.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        // After a timeout pid_ is kept, so the caller can wait again.
        if (r < 0 || watch.seconds() > timeoutSeconds)
            return -1;
        usleep(5000);
    }
}

}  // namespace ipctest
